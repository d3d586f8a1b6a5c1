/*
 * Runs a stake-out from a toolbar: a Stake... method records the target and the kind of run,
 * BeginStaking resets the readings and starts a short timer, OnTimer makes the guidance live, and
 * EndStaking closes the run and reopens the tool it came from. Much of the control flow hangs on
 * shared fields: StakeMode (1 a fixed target, 3 an alignment, 5 a surface, 6 an elevation) picks
 * the cut/fill rule and the buttons, while EntryMode picks the frame tool to close. RodPoint and
 * DesignPoint hold the two positions compared, so the target fields must be set before
 * BeginStaking, which already reads them for the title and the heads-up. StakingActive is 0 while
 * a run starts, is being closed or has settings open. Button positions are recomputed by Layout,
 * either at once or at the next paint through a pending flag.
 */
#include "app/staking/StakeBar.h"

#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/project/CgPointKV.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/tsui/T2DialogBar.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/setup/SetupManager.h"
#include "app/core/SurveyUtility.h"
#include "app/totalstation/T2.h"
#include "app/staking/StkManager.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "compute/slopestk.h"
#include "framework/CDC.h"
#include "model/Surface.h"
#include "nvsurface/nvsurface.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kStartTimerId = 4;
// What CMenu1Dlg::ShowMenu answers when an item was chosen.
constexpr int kMenuChosen = 8;
// The delay between BeginStaking and the moment OnTimer sets StakingActive. Application redraw is
// switched off for this time, so the first map update comes when the timer fires.
constexpr UINT kStartTimerMs = 500;

// The cast gives null when the running application object is of another type, which is why callers
// test the result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
StkManager* Stk() { return App() ? App()->GetStkManager() : nullptr; }
CString Res(UINT id) { return CString(CLoadStr(id)); }

// Without a scaling helper the value comes back unchanged, so layout code can call this on a
// standard screen too.
int ScaleX(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int ScaleY(int v)
{
    CKestrovaApp* app = App();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

// A distance (station 0) or a station (1) in the job's display form.
CString FormatDistance(double value, int station)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr) {
        CSurveyUtility::DistanceOptions o;
        o.mode = station;
        su->FormatDistance(out, value, o);
    } else if (station) {
        d2sta(value, &out);
    } else if (defined(value)) {
        // Fallback without the survey utility: 12.3456 becomes 12.346, and an unset distance
        // leaves the string empty instead of printing the marker value.
        out.Format(L"%.3f", value);
    }
    return out;
}

bool IsTotalStation(UINT type) { return type == 2 || type == 3 || type == 256; }

}  // namespace

IMPLEMENT_DYNAMIC(CStakeBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CStakeBar, CXGToolbar)
ON_WM_PAINT()
ON_WM_TIMER()
ON_COMMAND(CStakeBar::IDC_EXIT, OnExit)
ON_COMMAND(CStakeBar::IDC_STORE, OnStore)
ON_COMMAND(CStakeBar::IDC_TARGET_VIEW, OnTargetView)
ON_COMMAND(CStakeBar::IDC_INFO, OnStakeInfo)
ON_COMMAND(CStakeBar::IDC_VIEW, OnViewMenu)
ON_COMMAND(CStakeBar::IDC_NEXT, OnNextPoint)
ON_COMMAND(CStakeBar::IDC_SETTINGS, OnStakeSettings)
ON_COMMAND(CStakeBar::IDC_READOUT, OnReadout)
ON_COMMAND(CStakeBar::IDC_SECTION, OnSectionView)
ON_COMMAND(52, OnNothing)
ON_CBN_SELCHANGE(CStakeBar::IDC_DISPLAY, OnDisplayChange)
ON_UPDATE_COMMAND_UI_RANGE(1215, 2798, OnUpdateCommand)
END_MESSAGE_MAP()

CStakeBar::CStakeBar()
{
    LiveShot.hz = UNSET_VALUE;
    // The page the surveyor chose before the program was last closed.
    if (const StkManager* stk = Stk())
        DisplayMode = stk->m_stakeDisplay;
}

CStakeBar::~CStakeBar() = default;

BOOL CStakeBar::DestroyWindow()
{
    // Lowered before the window goes, so that staking is no longer marked active while the base
    // class tears the bar down.
    StakingActive = 0;
    return CXGToolbar::DestroyWindow();
}

BOOL CStakeBar::PreTranslateMessage(MSG* pMsg)
{
    // Enter is taken over only during a run and only when the keyboard is inside this bar. The
    // key-up is swallowed together with the key-down, so that no button or base handler sees half
    // a keystroke. An open page list keeps its Enter, because there the key picks an entry.
    if (m_running && pMsg && pMsg->wParam == VK_RETURN &&
        (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) && m_hWnd) {
        HWND focus = ::GetFocus();
        const bool inBar = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
        const bool listOpen = m_displayCombo.m_hWnd && m_displayCombo.GetDroppedState();
        if (inBar && !listOpen) {
            if (pMsg->message == WM_KEYDOWN) {
                OnStore();
                // The next Enter stores the next stake.
                if (m_running)
                    TakeKeyboard();
            }
            return TRUE;
        }
    }
    return CXGToolbar::PreTranslateMessage(pMsg);
}

// Multiplies the height the window has now, so it must run once per window: with a factor of 2 a
// height of 40 becomes 80, and a second call would make it 160.
void CStakeBar::ApplyScaling()
{
    CKestrovaApp* app = App();
    if (!app || !app->IsHD() || !m_hWnd || !app->GetHiDpi())
        return;
    CRect r;
    GetWindowRect(&r);
    // MoveWindow on a child window expects the parent's client coordinates, while GetWindowRect
    // answers in screen coordinates.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&r);
    const int height = static_cast<int>(app->GetHiDpi()->ScaleY(static_cast<double>(r.Height())));
    MoveWindow(r.left, r.top, r.Width(), height, TRUE);
    // The font object has to be released first, since a CFont that still owns a handle cannot take
    // a new one. Point sizes are given in tenths, so 80 stands for 8 points before scaling.
    m_font.DeleteObject();
    m_font.CreatePointFont(static_cast<int>(app->GetHiDpi()->ScaleY(80.0)), L"Tahoma");
}

// ---------------------------------------------------------------- entry points

void CStakeBar::MakeControls()
{
    // BeginStaking calls this on each run. The flag makes later calls do nothing, and without a
    // window there is no parent to create the children in.
    if (m_controlsMade || !m_hWnd)
        return;
    struct ButtonSpec {
        // A pointer to member, not to a button, so that the one static table can serve whichever
        // bar instance is being built.
        CBtn CStakeBar::*button;
        int command, image;
        // Used when literal is null. An id of 0 with no literal gives the button an empty tip.
        UINT tooltip;
        const wchar_t* literal;
        int check;
    };

    static const ButtonSpec kButtons[] = {
        {&CStakeBar::m_targetView, CStakeBar::IDC_TARGET_VIEW, 630, 24600, nullptr, 0},
        {&CStakeBar::m_store, CStakeBar::IDC_STORE, 594, 24601, nullptr, 0},
        {&CStakeBar::m_exit, CStakeBar::IDC_EXIT, 595, 24602, nullptr, 0},
        {&CStakeBar::m_section, CStakeBar::IDC_SECTION, 643, 24603, nullptr, 1},
        {&CStakeBar::m_settings, CStakeBar::IDC_SETTINGS, 589, 24604, nullptr, 0},
        {&CStakeBar::m_info, CStakeBar::IDC_INFO, 2741, 24606, nullptr, 0},
        {&CStakeBar::m_view, CStakeBar::IDC_VIEW, 0, 0, L"Select Staking Method", 0},
        {&CStakeBar::m_readout, CStakeBar::IDC_READOUT, 0, 26283, nullptr, 0},
        {&CStakeBar::m_next, CStakeBar::IDC_NEXT, 697, 0, L"Select Next Point", 0},
    };
    // A placeholder rectangle: the real positions depend on the kind of staking and are set by
    // Layout.
    const CRect none(0, 0, 1, 1);
    m_title.Create(L"", WS_CHILD | WS_VISIBLE | SS_LEFT, none, this, 0xffff);
    m_displayLabel.Create(Res(24605), WS_CHILD | SS_LEFT, none, this, 0xffff);
    m_displayCombo.Create(WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 1, 120), this, IDC_DISPLAY);
    for (const ButtonSpec& s : kButtons) {
        CRect r = none;
        const CString tip = s.literal ? CString(s.literal) : (s.tooltip ? Res(s.tooltip) : CString());
        CBtn& button = this->*s.button;
        button.AddButton(this, s.command, 0, r, s.image, tip, s.check, 32, 0);
        // The image above the caption, but for the store and view buttons.
        if (button.m_hWnd && s.button != &CStakeBar::m_store && s.button != &CStakeBar::m_view)
            button.SetAlign(CCeButtonST::ST_ALIGN_VERT, FALSE);
    }
    // Captions under the images, so that each button says what it does.
    const struct {
        CBtn* button;
        UINT caption;
    } captions[] = {{&m_targetView, 24739}, {&m_info, 24736}, {&m_next, 24737}, {&m_section, 24738}};
    for (const auto& c : captions)
        if (c.button->m_hWnd)
            c.button->SetWindowText(Res(c.caption));
    if (m_view.m_hWnd)
        m_view.SetWindowText(Res(21456));
    if (m_store.m_hWnd)
        m_store.ShowWindow(SW_HIDE);
    SetFocusCmd(&m_store, IDC_STORE);
    // Command 52 is the one the message map routes to OnNothing, so it must stay different from
    // IDC_EXIT if Escape is not to end the run.
    SetEscapeCmd(52);
    m_controlsMade = 1;
}

void CStakeBar::FillDisplayCombo()
{
    // The mask is cleared on each refill, so SetViewMode, which sets it for the readout view, has
    // to run after BeginStaking and not before.
    DisplayMask = 0;
    if (!m_displayCombo.m_hWnd)
        return;
    m_displayCombo.ResetContent();
    struct Item {
        UINT text;
        int page;
    };
    std::vector<Item> items;
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    if (StakeMode == 1) {
        const UINT type = app ? app->GetInstType() : 0;
        const bool gnss = IsGnss(type);
        T2* t2 = app ? app->GetT2() : nullptr;
        // Page 1 is offered for an instrument that is neither GNSS nor a robot following the
        // prism. SetViewMode uses a similar test when it decides whether to add mask bit 1.
        const bool tracking = stk && stk->m_roboticMode == 1 && t2 && t2->HasTrackingCommand();
        if (!gnss && !tracking)
            items.push_back({24598, 1});
        items.push_back({24599, 2});
        items.push_back({24607, 4});
        // Pages 8 and 16 need a station and offset to compare with, which a plain point does not
        // have.
        if (HasDesignStaOff) {
            items.push_back({24608, 8});
            items.push_back({24609, 16});
        }
    } else if (StakeMode == 3) {
        items = {{24599, 2}, {24608, 8}, {24609, 16}};
    }
    // Picks the page whose number is closest to the one in use, so a choice survives as well as
    // the new list allows. If DisplayMode is 32 after elevation staking and the list holds 1, 2
    // and 4, the gaps are 31, 30 and 28 and page 4 wins. On a tie the earlier entry stays, because
    // the comparison is strict.
    int best = -1, bestGap = 1 << 30;
    for (const Item& it : items) {
        const int index = m_displayCombo.AddString(Res(it.text));
        // The page number travels as item data because the index shifts with the list: page 4 has
        // index 2 when page 1 is offered and index 1 when it is not.
        m_displayCombo.SetItemData(index, static_cast<DWORD_PTR>(it.page));
        if (std::abs(it.page - DisplayMode) < bestGap) {
            bestGap = std::abs(it.page - DisplayMode);
            best = index;
        }
    }
    // With an empty list, as for surface and elevation staking, nothing is selected and
    // DisplayMode keeps the 32 set by the caller.
    if (best >= 0) {
        m_displayCombo.SetCurSel(best);
        DisplayMode = static_cast<int>(m_displayCombo.GetItemData(best));
    }
}

// The common start of the runs. Title, design id, description and display page are read here, so
// callers fill them in first; calling this during a run restarts it, for example when the next
// point is chosen.
void CStakeBar::BeginStaking(int stakeMode, int entryMode)
{
    // From here on PreTranslateMessage treats Enter as the store key.
    m_running = 1;
    StakeMode = stakeMode;
    EntryMode = entryMode;
    MakeControls();
    StkManager* stk = Stk();
    CKestrovaApp* app = App();
    if (m_store.m_hWnd)
        m_store.SetWindowText(Res(stk && stk->IsStakeType(6) ? 15670 : 24610));
    FillDisplayCombo();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CT2DialogBar* instrumentBar = frame ? frame->GetT2DialogBar() : nullptr)
        instrumentBar->SetMeasurementMode(17);
    if (!SlopeOffsetStaking && m_section.m_hWnd)
        m_section.SetCheck(0);
    // Reference mode 6 may stand only during alignment staking. RefreshTarget applies the same
    // rule, since the mode can change while a run is open.
    if (stk && StakeMode != 3 && stk->GetRefMode() == 6)
        stk->SetRefMode(0);
    // A robot tracks the prism while staking; tracking the surveyor had on
    // already is switched on again after each stored stake.
    T2* t2 = app ? app->GetT2() : nullptr;
    if (stk && stk->m_roboticMode == 1 && t2 && t2->GetTrackingMode() == 0 && t2->IsConnected()) {
        t2->SetTrackingMode(1, 0, nullptr);
        m_restartTracking = 0;
    } else {
        m_restartTracking = 1;
    }
    MapRotation = 999.0;
    // Unset and not zero: a zero distance would read as standing on the target, while OnTargetView
    // and the cut/fill code test for defined values.
    OffsetToGo = AlongToGo = CutFill = DistanceToGo = UNSET_VALUE;
    SetLayoutPending(1);
    CrossingCount = -1;
    NearCrossingDist = 0.0;
    SetInitialized(1);
    StakingActive = 0;
    LiveShot.hz = UNSET_VALUE;
    // A shot held for an earlier target must not be played back by OnTimer against the new one.
    m_heldRodSet = false;
    m_shotComing = false;
    if (m_hWnd && GuidanceTimer)
        KillTimer(GuidanceTimer);
    // The returned id is kept because OnTimer compares against it, and 0 means that no start is
    // pending.
    GuidanceTimer = m_hWnd ? SetTimer(kStartTimerId, kStartTimerMs, nullptr) : 0;
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        view->ClearHud();
        // The heads-up names the point staked now and nothing else.
        CString hud;
        if (StakeMode == 1 && !DesignId.IsEmpty())
            hud.Format(L"%s  %s", DesignId.GetString(), DesignPoint.GetDesc().GetString());
        // Trimming removes the two separating spaces when the point has no description, so "101  "
        // is shown as "101".
        view->SetHudMessage(hud.TrimRight(), 0);
    }
    // Switched on again by OnTimer, or by EndStaking if the run is closed before the timer fires.
    if (app)
        app->SetRedraw(0);
    DrawStakeSketch(0);
    RefreshGuidance(UNSET_VALUE, UNSET_VALUE, UNSET_VALUE, 0.0, 0.0);
    UpdateTitle();
    ShowGuidance();
    // The buttons of this kind of staking at once; a later resize lays them
    // out again at the next paint.
    if (m_hWnd && m_controlsMade)
        Layout();
    if (m_hWnd)
        Invalidate(FALSE);
    TakeKeyboard();
}

void CStakeBar::TakeKeyboard()
{
    // Enter stores the stake: the store button is the bar's focus command,
    // so it holds the keyboard while the stake-out runs (the bar itself may
    // be shown only at the frame's next idle layout).
    if (m_store.m_hWnd)
        m_store.SetFocus();
}

namespace {


// Station staking and the other design targets widen the readout.
void ExpandObservationBar(int on, int pages)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CObservationToolbar* obs = frame ? frame->GetObservationToolbar() : nullptr;
    if (!obs)
        return;
    // A bar that has shown no reading yet (the first stake-out after a
    // start, before any measurement) has no layout to widen, and the
    // guidance rows would go nowhere: it takes the instrument's own first.
    if (on && obs->GetLayout() == 0) {
        CKestrovaApp* app = App();
        obs->SetLayout(app && IsGnss(app->GetInstType()) ? 3 : 1, 0);
    }
    obs->SetExpanded(on, pages);
}

void LockMapColours()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->SetMapColors(0);
}

}  // namespace

// Drops the pointers kept to an alignment so that no later method follows them. The two fields are
// tested separately because they can name different alignments, and null clears both whatever they
// hold.
void CStakeBar::ForgetAlignment(const AlignmentKV* alignment)
{
    if (!alignment || Alignment == alignment)
        Alignment = nullptr;
    if (!alignment || SlopeOffsetAlignment == alignment)
        SlopeOffsetAlignment = nullptr;
}

CString CStakeBar::StationWithSide(double station, int side)
{
    return FormatDistance(station, 1) + StationSideSuffix(side);
}

// Turns the design station and its side into a distance along the alignment, the unambiguous
// measure when a station value occurs twice. The result is unset when there is no alignment or no
// station, which UpdateTitle tests before it passes the value on as a hint.
double CStakeBar::DesignDistance() const
{
    if (!Alignment || !defined(DesignStation))
        return UNSET_VALUE;
    return Alignment->StationToDistance(DesignStation, DesignSide);
}

// A null point clears the previous target and returns 0 without starting a run. Otherwise the run
// starts whatever TurnToDesign answers, and that answer is returned; with GNSS it stays 1, as no
// turn is made.
int CStakeBar::StakePoint(const Pnt* point)
{
    RodPoint.InitPnt();
    DesignPoint.InitPnt();
    // Copied after the clearing above, so the argument must not be the bar's own DesignPoint: it
    // would be wiped before it is read. OnNextPoint passes a local or found point for this target.
    if (point)
        DesignPoint = *point;
    Alignment = nullptr;
    FromPointStaking = 1;
    FromLineStaking = 0;
    StakeMode = 1;
    EntryMode = 1;
    DesignStation = 0.0;
    DesignSide = kStationOnce;
    DesignOffset = 0.0;
    HasDesignStaOff = 0;
    SlopeStaking = 0;
    if (!point)
        return 0;
    DesignId = point->GetIdTxt();
    const CString desc = point->GetDesc();
    if (desc.IsEmpty())
        StakeTitle.Format(Res(24596), DesignId.GetString());
    else
        StakeTitle.Format(Res(24595), DesignId.GetString(), desc.GetString());
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    int result = 1;
    if (!IsGnss(type))
        result = TurnToDesign();
    UpdateTitle();
    LockMapColours();
    BeginStaking(1, 1);
    StkManager* stk = Stk();
    // The view is chosen after BeginStaking, which has reset the display mask. Instruments using
    // height presets get the readout, a total station that is not tracking gets view 3, and the
    // rest return to the view last picked from the menu.
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && t2->UsesHeightPresets())
        SetViewMode(0);
    else if (IsTotalStation(type) && ((stk && stk->m_roboticMode == 0) || !t2 || !t2->HasTrackingCommand()))
        SetViewMode(3);
    else
        SetViewMode(LastViewMode);
    return result;
}

int CStakeBar::StakePoint(const Pnt& point) { return StakePoint(&point); }

// Stakes a station and offset on an alignment. A given point is taken as the target; without one
// the position is computed from the alignment. Without an alignment the fields are still set, but
// no run starts and the answer is 0.
int CStakeBar::StakeStation(::Alignment* alignment, const Pnt* point, int line, double station, double offset,
                            int stationSide)
{
    RodPoint.InitPnt();
    DesignPoint.InitPnt();
    if (point)
        DesignPoint = *point;
    DesignStation = station;
    DesignOffset = offset;
    // An alignment of another class casts to null and is then treated like a missing one.
    Alignment = dynamic_cast<AlignmentKV*>(alignment);
    // The side counts only where the road gives the station twice.
    DesignSide = Alignment && Alignment->StationPlaces(station) == 2 ? stationSide : kStationOnce;
    FromPointStaking = 0;
    FromLineStaking = line == 1 ? 1 : 0;
    StakeMode = 1;
    EntryMode = 2;
    HasDesignStaOff = 1;
    SlopeStaking = 0;
    // A station and offset is guided by the readout rows: a graphical view
    // chosen for points before does not carry over to it.
    ViewMode = 0;
    if (!Alignment)
        return 0;
    // DesignDistance reads Alignment, DesignStation and DesignSide, so all three must be set by
    // this point.
    if (!point)
        Alignment->PointAtDistance(&DesignPoint, DesignDistance(), offset, 0);
    DesignId.Empty();
    const int catchPoints = Alignment->stakeCatchPoint == 1;
    // The sign of the offset is carried by the text and the number is printed without it: -2.5
    // selects 24593 and shows the distance 2.5. Anything smaller than 0.001 counts as being on the
    // line.
    const UINT side = std::fabs(offset) < 0.001 ? 24591 : (offset > 0 ? 24592 : 24593);
    StakeTitle.Format(L"%s%s %s %s", catchPoints ? Res(24594).GetString() : L"",
                      StationWithSide(station, DesignSide).GetString(), Res(side).GetString(),
                      FormatDistance(std::fabs(offset), 0).GetString());
    if (catchPoints) {
        SlopeStaking = 1;
        // The section the catch point is searched on is the one at the
        // stake's station.
        Alignment->stakeStation = station;
        // The station is converted twice, first to a distance along the alignment and then to the
        // internal measure in which the cross sections are looked up.
        Alignment->currentCrossSect = Alignment->getCrossSects().FindAtStation(Alignment->DistanceToInternal(DesignDistance()));
        // The final 1 keeps the station and side set above, which StakeAlignment would otherwise
        // clear. The run continues in mode 3 with DesignPoint cleared, so there is no fixed target
        // to turn to and TurnToDesign is not called on this path.
        StakeAlignment(Alignment, -1, 0, 1);
        return 1;
    }
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    int result = 1;
    if (!IsGnss(type))
        result = TurnToDesign();
    UpdateTitle();
    LockMapColours();
    BeginStaking(1, 2);
    ExpandObservationBar(1, 1);
    // The observation bar just shown does not keep the keyboard from the bar.
    TakeKeyboard();
    return result;
}

// Starts a run along an alignment, or towards a catch point when the alignment asks for one. A
// non-zero designStation means that the caller has already set DesignStation and DesignSide and
// wants them kept.
void CStakeBar::StakeAlignment(::Alignment* alignment, int hingeIndex, int line, int designStation)
{
    HasDesignStaOff = designStation ? 1 : 0;
    // A design station of an earlier run is no hint for this one.
    if (!HasDesignStaOff) {
        DesignStation = UNSET_VALUE;
        DesignSide = kStationOnce;
    }
    Alignment = dynamic_cast<AlignmentKV*>(alignment);
    HingeIndex = hingeIndex;
    StakeMode = 3;
    EntryMode = 3;
    SlopeRestart = 1;
    ViewMode = 0;
    FromPointStaking = 0;
    FromLineStaking = line == 1 ? 1 : 0;
    SlopeStaking = Alignment && Alignment->stakeCatchPoint == 1 ? 1 : 0;
    // A catch-point run keeps the title in place, such as the one StakeStation has just built with
    // station and offset.
    if (!SlopeStaking)
        StakeTitle = Res(24597);
    RodPoint.InitPnt();
    AlignmentPoint.InitPnt();
    DesignPoint.InitPnt();
    NearCrossing.InitPnt();
    DrawAlignmentGeometry();
    UpdateTitle();
    LockMapColours();
    ExpandObservationBar(1, 1);
    BeginStaking(3, 3);
}

void CStakeBar::StakeElevation(double elevation)
{
    // Kept apart from DesignPoint, which is cleared below; ComputeCutFill copies the value back
    // into DesignPoint.elevation when it works out the difference.
    DesignElevation = elevation;
    // Set before BeginStaking: the page list is empty in this mode, so FillDisplayCombo leaves the
    // value alone.
    DisplayMode = 32;
    HasDesignStaOff = 0;
    FromLineStaking = 0;
    FromPointStaking = 0;
    StakeTitle = Res(15071) + FormatDistance(elevation, 0);
    RodPoint.InitPnt();
    DesignPoint.InitPnt();
    ExpandObservationBar(1, 1);
    BeginStaking(6, 6);
    UpdateTitle();
}

void CStakeBar::StakeSurface()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    // A total station measures no position without an oriented station:
    // the surveyor is told so and staking is left, rather than a measure
    // button that does nothing and says nothing.
    if (t2 && t2->IsConnected() && IsTotalStation(app->GetInstType()) && !t2->IsStationOriented()) {
        // No run is started here, but both fields are still needed: the posted exit command
        // reaches EndStaking, which uses EntryMode to close the surface tool and not the point
        // tool.
        StakeMode = 5;
        EntryMode = StakingSurface;
        if (CSetupManager* setup = app->GetSetupManager())
            setup->EnsureStationSetup(1);
        // Left once the main frame has finished entering surface staking.
        if (m_hWnd)
            PostMessage(WM_COMMAND, IDC_EXIT, 0);
        return;
    }
    HasDesignStaOff = 0;
    FromLineStaking = 0;
    FromPointStaking = 0;
    DesignPoint.InitPnt();
    RodPoint.InitPnt();
    DisplayMode = 32;
    Surface* surface = app ? app->GetActiveSurface() : nullptr;
    // The run also starts without an active surface. The title then ends after its label, and
    // ComputeCutFill gives unset values.
    StakeTitle = Res(15070) + (surface ? surface->getName() : CString());
    ExpandObservationBar(1, 1);
    BeginStaking(5, 5);
    UpdateTitle();
}

// Switches between the readout (0), which puts guidance into the widened observation bar, and the
// graphical views (1 to 3), which show the stake view and shrink that bar again. Called by the
// menu, by StakePoint and when the view gives way by itself.
void CStakeBar::SetViewMode(int mode)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    T2* t2 = app ? app->GetT2() : nullptr;
    const UINT type = app ? app->GetInstType() : 0;
    ViewMode = mode;
    if (mode == 0) {
        // The bits are the page numbers used in FillDisplayCombo. Pages 2 and 4 give 6, and page 1
        // makes it 7 when angles are useful.
        DisplayMask = 2 | 4;
        const bool angles = IsTotalStation(type) && ((stk && stk->m_roboticMode == 0) || !t2 || !t2->HasTrackingCommand());
        if (angles)
            DisplayMask |= 1;
        if (frame)
            frame->ShowStakeView(0, CString());
        // The page count follows the mask: 7 has three bits set and asks for 3 pages, 6 has two
        // and asks for 2.
        ExpandObservationBar(1, angles ? 3 : 2);
    } else if (mode >= 1 && mode <= 3) {
        DisplayMask = 0;
        if (frame)
            frame->ShowStakeView(1, CString());
        ExpandObservationBar(0, 1);
    } else {
        return;
    }
    // Feeds the current rod position through again, so that the new view does not have to wait for
    // the next shot.
    RefreshGuidance(RodPoint.northing, RodPoint.easting, RodPoint.elevation, 0.0, 0.0);
    SetLayoutPending(1);
    // The view button names the view at once: a change the stake view makes
    // by itself (turn or navigation giving way to offsets) comes with no
    // input that would refresh it later.
    UpdateViewCaption();
    // The buttons of the view at once (readout or target view).
    if (m_hWnd && m_controlsMade)
        Layout();
    if (m_hWnd)
        Invalidate(FALSE);
    // The stake view just shown does not keep the keyboard from the bar.
    TakeKeyboard();
}

// Redraws target, section and guidance for the rod position already held. With restart 1 it also
// picks up settings that may have changed, meaning the slopes and the reference mode.
void CStakeBar::RefreshTarget(int restart)
{
    StkManager* stk = Stk();
    if (restart == 1) {
        StakingActive = 1;
        RefreshGuidance(RodPoint.northing, RodPoint.easting, RodPoint.elevation, 0.0, 0.0);
        // Compared with the slopes OnStakeSettings noted before its dialog opened. If 2.0 was
        // noted and 1.5 is set now, SlopeRestart is raised as at the start of an alignment run.
        if (stk && (stk->GetCutSlope() != LastCutSlope || stk->GetFillSlope() != LastFillSlope))
            SlopeRestart = 1;
        if (stk && StakeMode != 3 && stk->GetRefMode() == 6)
            stk->SetRefMode(0);
    }
    // Repeated outside the branch so that other restart values make staking active too, for
    // instance after OnStakeSettings has lowered the flag.
    StakingActive = 1;
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        view->ForceTrackedRedraw();
        view->DrawTarget(1, RodPoint.northing, RodPoint.easting, RodPoint.elevation, 0.0, 0.0);
        view->UpdateDisplay(0);
    }
    DrawCrossSection();
    RefreshGuidance(RodPoint.northing, RodPoint.easting, RodPoint.elevation, 0.0, 0.0);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->BringStakeViewToTop();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CStakeBar::ClearStakeSketch()
{
    StakingActive = 0;
    m_guidanceRefresh = 0;
    DrawStakeSketch(1);
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        const CString none;
        view->SetMapRotation(0.0, &none);
    }
}

// Closes the run, restores map, instrument bar and observation bar, then reopens the tool the run
// came from. A keepMenu other than 0 brings back the staking menu after a plain point, in place of
// the point dialog.
void CStakeBar::EndStaking(int keepMenu)
{
    // Guards against a nested call: the frame is told below to hide its staking tools, and a call
    // coming back from there returns at once instead of closing the run twice.
    static int busy = 0;
    if (busy)
        return;
    busy = 1;
    CKestrovaApp* app = App();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    StakingActive = 0;
    m_running = 0;
    if (app)
        app->SetRedraw(0);
    ClearStakeSketch();
    slopestk_done();
    if (frame && frame->IsStakeViewShown())
        frame->ShowStakeView(0, CString());
    if (NDCModel* model = NDCModel::Get())
        model->DeleteSketch(L"navtool");
    const int kind = EntryMode;
    // With Restaking at 1 the frame tool stays open and, further down, no follow-up tool is
    // started, because another target comes next.
    if (Restaking != 1 && frame) {
        switch (kind) {
        case StakingStation:
            frame->ShowStakeStation(0, nullptr, nullptr, 0, 0.0, 0.0);
            break;
        case StakingAlignment:
            frame->ShowStakeAlignment(0, nullptr, 0.0);
            break;
        case StakingSurface:
            frame->ShowStakeSurface(0);
            break;
        case StakingObject:
            frame->ShowStakeBar(0, 0.0, nullptr);
            break;
        default:
            frame->ShowStakePoint(0, nullptr);
            break;
        }
    }
    // A start timer still pending would otherwise fire after the end and set StakingActive again.
    if (m_hWnd && GuidanceTimer)
        KillTimer(GuidanceTimer);
    GuidanceTimer = 0;
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        view->ClearHud();
        view->SetHudMessage(CString(), 0);
    }
    if (app) {
        if (NDCView* view = app->GetNDCView()) {
            const CString none;
            view->SetMapRotation(0.0, &none);
        }
        // Also undoes the redraw lock of BeginStaking when the run ends before its timer has
        // fired.
        app->SetRedraw(1);
        if (NDCView* view = app->GetNDCView())
            view->UpdateDisplay(0);
    }
    if (CT2DialogBar* instrumentBar = frame ? frame->GetT2DialogBar() : nullptr)
        instrumentBar->RestoreMeasurementMode();
    ExpandObservationBar(0, 1);
    StkManager* stk = Stk();
    // The order of the branches decides where the user lands, since several flags can be set
    // together. Nothing is reopened after a declined turn, and a surface run without slope offset
    // staking matches no branch and simply closes.
    if (Restaking != 1 && TurnCancelled != 1 && app && stk) {
        if (HasDesignStaOff == 0 && FromPointStaking == 1 && StakeMode == 1 && SlopeOffsetStaking == 0) {
            if (keepMenu == 0)
                stk->StakePoints(nullptr, 1);
            else if (frame && frame->m_hWnd)
                // The staking menu opens again when staking came from it.
                frame->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
        } else if (FromLineStaking == 1) {
            // Tested before HasDesignStaOff because a station staked on a line sets both flags and
            // has to go back to the line, not to the alignment.
            stk->StakeLine(stk->GetLineFigure(), 0);
        } else if (SlopeOffsetStaking == 1) {
            // Cleared before the tool is opened, or the end of the next run would come through
            // this branch again.
            SlopeOffsetStaking = 0;
            stk->StakeAlignment(SlopeOffsetAlignment, 0);
        } else if (HasDesignStaOff == 1) {
            SlopeOffsetStaking = 0;
            stk->StakeAlignment(Alignment, 0);
        } else if (StakeMode == 6) {
            SlopeOffsetStaking = 0;
            app->ShowStakeHeight(nullptr);
        }
    }
    // The flag covers one closing only; left set, the next normal end would keep its tool open.
    Restaking = 0;
    // A declined turn belongs to the run it was declined in.
    TurnCancelled = 0;
    busy = 0;
}

void CStakeBar::OnExit()
{
    StkManager* stk = Stk();
    // When the point layout dialog is not in use, keepMenu is 1 and the staking menu is what
    // reopens after a point.
    EndStaking(stk && stk->m_showPointLayoutDlg == 0 ? 1 : 0);
}

void CStakeBar::OnStore()
{
    // PreTranslateMessage calls this directly on Enter, without passing through any button state,
    // so the guidance check has to be made here.
    if (IsCommandEnabled(IDC_STORE))
        StoreRodPosition();
}

// Zooms the map to the rod and its target. It needs a rod position and keeps staking inactive
// while the view is being changed.
void CStakeBar::OnTargetView()
{
    static int busy = 0;
    if (busy || !crds_xyDefined(&RodPoint))
        return;
    busy = 1;
    StakingActive = 0;
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (auto* view = dynamic_cast<CKestrovaView*>(frame ? frame->GetMapView() : nullptr))
        view->SaveRestoreCamera(1);
    // Along an alignment the target is the point on it, which moves with the rod; DesignPoint
    // serves when that point has no coordinates yet.
    const Pnt target = StakeMode == 3 && crds_xyDefined(&AlignmentPoint) ? AlignmentPoint : DesignPoint;
    const double tol = stk ? stk->GetTolerance(0) : 0.0;
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        if (crds_xyDefined(&target)) {
            // Close to the target the two points would nearly coincide, so a small north-south
            // window is used: with a tolerance of 0.05 and a target northing of 100 it runs from
            // 99.95 to 100.05. An unset distance takes this route as well.
            if (defined(DistanceToGo) && DistanceToGo > tol) {
                view->ZoomToPoints(RodPoint, target, 0.2);
            } else {
                Pnt north = target, south = target;
                north.northing += tol;
                south.northing -= tol;
                view->ZoomToPoints(north, south, 0.2);
            }
        }
        view->DrawTarget(1, RodPoint.northing, RodPoint.easting, RodPoint.elevation, 0.0, 0.0);
    }
    RefreshGuidance(RodPoint.northing, RodPoint.easting, RodPoint.elevation, 0.0, 0.0);
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        view->ForceTrackedRedraw();
        view->UpdateDisplay(0);
    }
    StakingActive = 1;
    busy = 0;
}

void CStakeBar::OnViewMenu()
{
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    T2* t2 = app ? app->GetT2() : nullptr;
    const UINT type = app ? app->GetInstType() : 0;
    const int robotic = stk ? stk->m_roboticMode : 0;
    CMenu1Dlg menu(this);
    menu.SetTitle(Res(21461));
    // The second argument is the view number: GetSelectedCommand hands it back and it goes to
    // SetViewMode unchanged. Views 3 and 1 are listed only for the instrument types and robotic
    // modes tested below.
    menu.AddItem(21458, 2, -1);
    if ((type == 2 || type == 3) && robotic == 0)
        menu.AddItem(21459, 3, -1);
    if ((type == 2 && robotic == 1 && t2 && t2->HasTrackingCommand()) || type == 4 || type == 32)
        menu.AddItem(21460, 1, -1);
    menu.AddItem(21456, 0, -1);
    if (menu.ShowMenu(0) != kMenuChosen)
        return;
    const int choice = menu.GetSelectedCommand();
    if (choice < 0)
        return;
    // View 3 begins without a rod position, so SetViewMode does not refresh the guidance from an
    // earlier shot.
    if (choice == 3)
        RodPoint.InitPnt();
    SetViewMode(choice);
    // Only a choice from the menu is remembered for the next point; a view set by StakePoint
    // itself does not replace it.
    LastViewMode = choice;
}

void CStakeBar::OnNextPoint()
{
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!app || !stk || !frame)
        return;
    CMenu1Dlg menu(this);
    menu.SetTitle(Res(24951));
    for (int i = 0; i < 6; ++i)
        menu.AddItem(static_cast<UINT>(24952 + i), i, -1);
    if (menu.ShowMenu(0) != kMenuChosen)
        return;
    const auto say = [](UINT text) {
        CPrompt prompt(CXGDialog::GetAppTitle(), 4);
        prompt.ShowMessage(Res(text), CString(), nullptr, 594, 628);
    };
    Pnt next;
    // Filled by FindStakePoint and owned by this method. StakePoint copies the point, so it can be
    // deleted at the end, and deleting null is harmless for the choices that never set it.
    Pnt* found = nullptr;
    switch (menu.GetSelectedCommand()) {
    case 0:
        if (stk->NextStakePoint(DesignPoint, &next, 1, 0))
            StakePoint(next);
        else
            say(15072);
        break;
    case 1:
        if (stk->FindStakePoint(&RodPoint, &DesignPoint, 1, 1, 0, &found) && found)
            StakePoint(*found);
        else
            say(15300);
        break;
    case 2:
        if (stk->NextStakePoint(DesignPoint, &next, 0, 0))
            StakePoint(next);
        break;
    case 3:
        if (stk->FindStakePoint(&RodPoint, &DesignPoint, 1, 0, 0, &found) && found)
            StakePoint(*found);
        break;
    case 4:
        if (auto* picked = dynamic_cast<CgPointKV*>(frame->DBFBrowseSelect())) {
            picked->getPnt(next);
            StakePoint(next);
        }
        break;
    case 5:
        // The stake view is taken away so that the map can be used for picking.
        if (frame->IsStakeViewShown())
            frame->ShowStakeView(0, CString());
        // This call only arms the tool. The current run goes on until OnPointPicked receives a
        // point and starts the next one.
        frame->ActivateSelectPointTool(1, nullptr, nullptr, &CStakeBar::OnPointPicked, 0, nullptr);
        break;
    default:
        break;
    }
    delete found;
}

// Receives no bar as an argument, so it finds the bar through the main frame and does nothing
// further if there is none.
void CStakeBar::OnPointPicked(int result, CgPointKV* point)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    // Switched off before the result is looked at, so that a cancelled or empty pick leaves the
    // tool as well.
    frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
    CStakeBar* bar = frame->GetStakeBar();
    if (!bar || result != kMapPickCode || !point)
        return;
    Pnt p;
    point->getPnt(p);
    bar->StakePoint(p);
}

// ---------------------------------------------------------------- title, cut/fill

void CStakeBar::UpdateTitle()
{
    // The title of the run is the default. It is replaced only for a catch point with known
    // coordinates, and it also stays when the position cannot be projected onto the alignment.
    TitleText = StakeTitle;
    const bool wanted = (StakeMode == 3 && SlopeStaking == 1) || HasDesignStaOff == 1;
    if (wanted && crds_xyDefined(&RodPoint) && crds_xyDefined(&DesignPoint) && SlopeStaking == 1 && Alignment) {
        double station = UNSET_VALUE, offset = UNSET_VALUE, along = UNSET_VALUE;
        // Taken before the fields are overwritten below, so it is the previous place of the catch
        // point that guides the projection where an alignment offers more than one answer.
        const double hint = DesignDistance();
        if (Alignment->PointToDistanceOffset(&along, &offset, DesignPoint, 0, defined(hint) ? &hint : nullptr)) {
            station = Alignment->DistanceToStation(along);
            // This method does more than write text: station, side and offset are stored back, and
            // the next DesignDistance and the next hint start from them.
            DesignStation = station;
            DesignSide = Alignment->SideAtDistance(along);
            DesignOffset = offset;
            const UINT side = std::fabs(offset) < 0.001 ? 24591 : (offset > 0 ? 24592 : 24593);
            CString sta;
            if (CSurveyUtility* su = App() ? App()->GetSurveyUtility() : nullptr) {
                CSurveyUtility::DistanceOptions o;
                o.mode = 1;
                su->FormatDistance(sta, station, o);
            } else {
                d2sta(station, &sta);
            }
            sta += StationSideSuffix(DesignSide);
            TitleText.Format(L"Stk: CP %s %s %.3f", sta.GetString(), Res(side).GetString(), std::fabs(offset));
        }
    }
    if (m_title.m_hWnd)
        m_title.SetWindowText(TitleText);
}

// Chooses the surface that cut and fill refer to. Null means that a design elevation is used
// instead, except in surface staking, where it means that no surface is active.
Surface* CStakeBar::GetStakingSurface() const
{
    CKestrovaApp* app = App();
    Surface* active = app ? app->GetActiveSurface() : nullptr;
    if (StakeMode == 5)
        return active;
    // A design elevation keyed for elevation staking is the design.
    if (StakeMode == 6)
        return nullptr;
    // A road decides by its own Surface box: the design of its template or
    // profile otherwise, whatever surface the map shows.
    if (Alignment && (StakeMode == 3 || HasDesignStaOff == 1)) {
        if (Alignment->roadSurfaceFlag != 1)
            return nullptr;
        return Alignment->roadSurface ? Alignment->roadSurface : active;
    }
    const StkManager* stk = Stk();
    return stk && stk->m_stakeToSurface == 1 ? active : nullptr;
}

double CStakeBar::ComputeCutFill(const Pnt& rod)
{
    double result = UNSET_VALUE;
    CKestrovaApp* app = App();
    Surface* surface = GetStakingSurface();
    CutFillFromSurface = surface ? 1 : 0;
    if (surface && StakeMode == 1 && crds_xyDefined(&DesignPoint)) {
        // A target of its own (a point, a station and offset) is staked to
        // the surface's height at the target, as the stake records pair it
        // with the target's position. A station and offset comes with that
        // height from alignment staking (its vertical offset added); a point
        // takes it here.
        if (HasDesignStaOff != 1 || !defined(DesignPoint.elevation)) {
            // Easting goes in before northing. An answer other than 1 means that no height was
            // found at the target, and the elevation is then made unset so that an old one cannot
            // be used.
            double z = UNSET_VALUE;
            DesignPoint.elevation =
                dmGetZ(surface->getNameChar(), DesignPoint.easting, DesignPoint.northing, &z) == 1 ? z : UNSET_VALUE;
        }
        return defined(rod.elevation) && defined(DesignPoint.elevation) ? rod.elevation - DesignPoint.elevation
                                                                         : UNSET_VALUE;
    }
    if (surface) {
        // Surface staking has no target: the surface under the rod.
        double z = UNSET_VALUE;
        if (crds_xyDefined(&rod) && dmGetZ(surface->getNameChar(), rod.easting, rod.northing, &z) == 1) {
            DesignPoint.elevation = z;
            if (defined(rod.elevation))
                result = rod.elevation - z;
        } else {
            // Off the surface the design height is cleared too, so the last height found does not
            // linger beside an unset cut/fill.
            DesignPoint.elevation = UNSET_VALUE;
        }
        return result;
    }
    // A missing design elevation gives no cut/fill rather than a number
    // made from the unset value.
    const auto diff = [](double a, double b) { return defined(a) && defined(b) ? a - b : UNSET_VALUE; };
    switch (StakeMode) {
    case 6:
        DesignPoint.elevation = DesignElevation;
        result = diff(rod.elevation, DesignElevation);
        break;
    case 1:
        result = diff(rod.elevation, DesignPoint.elevation);
        break;
    case 3:
        if (SlopeStaking == 1) {
            const double toSlope = slopestk_getCutFillToSlope(&RodPoint);
            // The slope routine counts in the opposite direction, so its sign is turned to match
            // the other modes: 0.40 becomes -0.40. An unset answer is passed on as unset and never
            // negated.
            result = defined(toSlope) ? -toSlope : UNSET_VALUE;
        } else if (Alignment && crds_xyDefined(&rod)) {
            result = diff(rod.elevation, AlignmentPoint.elevation);
        }
        break;
    default:
        break;
    }
    // A total station derives the rod's height from the height of its own station. When that is
    // unknown, the difference computed above has no common reference and is withdrawn.
    if (app && IsTotalStation(app->GetInstType())) {
        CSetupManager* setup = app->GetSetupManager();
        const Pnt* station = setup ? setup->GetOrientate()->GetStationPnt() : nullptr;
        if (!station || !defined(station->elevation))
            result = UNSET_VALUE;
    }
    return result;
}

int CStakeBar::GetSectionPoint(int index, Pnt* out)
{
    if (!Alignment || !Alignment->activeSectionSurf || !out)
        return 0;
    // Cleared first, so that coordinates from an earlier call are not mistaken for an answer. The
    // return value 1 says that a section surface was there to ask.
    out->InitPnt();
    Alignment->activeSectionSurf->GetElevationAt(out, index, 0, 0);
    return 1;
}

// ---------------------------------------------------------------- commands

int CStakeBar::IsCommandEnabled(int command) const
{
    const StkManager* stk = Stk();
    const int stakeType = stk ? stk->GetStakeType() : 0;
    switch (command) {
    case IDC_STORE:
        // Both the store command and the Enter key depend on this flag.
        return GuidanceValid == 1;
    case IDC_TARGET_VIEW:
        // Surface and elevation staking have a height but no target position to zoom to.
        return crds_xyDefined(&RodPoint) && StakeMode != 5 && StakeMode != 6;
    case IDC_INFO:
        return StakeMode != 5 && StakeMode != 6 && stakeType != 5;
    case IDC_SECTION:
        return Alignment != nullptr;
    case IDC_READOUT: {
        CKestrovaApp* app = App();
        const UINT type = app ? app->GetInstType() : 0;
        return type != 1 && type != 64;
    }
    default:
        // Exit, settings, view and next point have no condition of their own and stay available.
        return 1;
    }
}

void CStakeBar::OnUpdateCommand(CCmdUI* pCmdUI)
{
    const int enabled = IsCommandEnabled(static_cast<int>(pCmdUI->m_nID));
    // The hidden store button keeps the keyboard for Enter: disabled, it
    // would lose it; a store without guidance is refused by OnStore.
    if (pCmdUI->m_nID == IDC_STORE)
        return;
    pCmdUI->Enable(enabled ? TRUE : FALSE);
    if (pCmdUI->m_nID == IDC_READOUT) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        CWnd* obs = frame ? frame->GetBar(CMainFrame::BarObservation) : nullptr;
        const bool shown = obs && obs->m_hWnd && obs->IsWindowVisible();
        // An instrument for which the readout command is disabled also loses an observation bar
        // that is still showing from before.
        if (!enabled && shown && frame)
            frame->ShowObservationToolbar(0);
        // The value of shown predates a possible hiding just above, so enabled is tested too; a
        // bar hidden there gets the image for "not shown".
        const int image = shown && enabled ? 3116 : 424;
        // Command updates run again and again while the program is idle, so the icon is replaced
        // only when it differs, which avoids constant repainting.
        if (m_readout.m_hWnd && m_readout.GetIcon() != image) {
            m_readout.SetIcon(image, CSize(32, 32));
            m_readout.Invalidate(FALSE);
        }
    }
    if (pCmdUI->m_nID == IDC_VIEW)
        UpdateViewCaption();
}

void CStakeBar::UpdateViewCaption()
{
    if (!m_view.m_hWnd)
        return;
    // Indexed by ViewMode: 0 picks 21456 and 2 picks 21458, the same texts the view menu shows for
    // these two. A mode outside 0 to 3 gives an empty caption.
    const UINT ids[] = {21456, 21457, 21458, 21459};
    const CString want = ViewMode >= 0 && ViewMode <= 3 ? Res(ids[ViewMode]) : CString();
    CString have;
    m_view.GetWindowText(have);
    // Compared first because OnUpdateCommand calls this repeatedly, and setting the same text
    // again would redraw the button each time.
    if (have != want)
        m_view.SetWindowText(want);
}

void CStakeBar::OnStakeSettings()
{
    static int busy = 0;
    if (busy)
        return;
    // Stays 0 after the dialog closes; RefreshTarget raises it again.
    StakingActive = 0;
    if (StkManager* stk = Stk()) {
        // Noted before the dialog can change them, as RefreshTarget detects new slopes by
        // comparing with these two values.
        LastCutSlope = stk->GetCutSlope();
        LastFillSlope = stk->GetFillSlope();
    }
    busy = 1;
    if (CKestrovaApp* app = App())
        app->ShowSettingsDlg(1);
    busy = 0;
}

void CStakeBar::OnReadout()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    CWnd* bar = frame->GetBar(CMainFrame::BarObservation);
    const int shown = bar && bar->m_hWnd && bar->IsWindowVisible();
    frame->ShowObservationToolbar(shown ? 0 : 1);
}

void CStakeBar::OnSectionView()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    // The answer of the frame is kept and not the state of the button, and the section is drawn
    // only when that answer is non-zero.
    SectionView = static_cast<int>(frame->ShowSectionViewbar(m_section.m_hWnd && m_section.GetCheck() ? 1 : 0));
    if (SectionView)
        DrawCrossSection();
}

void CStakeBar::OnTimer(UINT_PTR id)
{
    if (id == GuidanceTimer && GuidanceTimer != 0) {
        // A window timer repeats until it is killed, while the start is to happen once per run.
        // Zeroing the id also stops a late message from matching.
        KillTimer(GuidanceTimer);
        GuidanceTimer = 0;
        StakingActive = 1;
        m_guidanceRefresh = 1;
        CKestrovaApp* app = App();
        if (app)
            app->SetRedraw(1);
        if (NDCView* view = app ? app->GetNDCView() : nullptr) {
            view->ForceTrackedRedraw();
            view->UpdateDisplay(0);
        }
        // A shot measured while the stake-out started comes once and is not
        // sent again: its guidance is given now.
        if (m_heldRodSet) {
            // Cleared before use so that the held shot is given once. StakingActive is already 1
            // at this point.
            m_heldRodSet = false;
            RefreshGuidance(m_heldRod[0], m_heldRod[1], m_heldRod[2], m_heldRod[3], m_heldRod[4]);
        }
    }
    CXGToolbar::OnTimer(id);
}

// ---------------------------------------------------------------- layout

void CStakeBar::Layout()
{
    const StkManager* stk = Stk();
    const int stakeType = stk ? stk->GetStakeType() : 0;
    const bool plainPoint = StakeMode == 1 && HasDesignStaOff == 0;
    // The page list has a row only where there are pages to choose from: plain points use the view
    // button instead, and surface and elevation staking leave the list empty.
    const bool displayRow = !(plainPoint || (stakeType >= 2 && stakeType <= 5) || StakeMode == 5 || StakeMode == 6);
    // The array order is the order on screen from left to right; settings and exit always follow
    // after it.
    struct Optional {
        CBtn* button;
        bool shown;
    } optional[] = {
        {&m_view, plainPoint},
        {&m_info, (StakeMode != 3 || HasDesignStaOff == 1) && StakeMode != 5 && StakeMode != 6},
        {&m_readout, ViewMode >= 1 && ViewMode <= 3 && plainPoint},
        {&m_targetView, ViewMode == 0 && StakeMode != 5 && StakeMode != 6},
        {&m_section, (HasDesignStaOff == 1 && FromLineStaking == 0) || SlopeStaking == 1},
        {&m_next, plainPoint},
    };
    // Starts at 2 for settings and exit. A plain point in the readout view adds view, info, target
    // view and next, which makes 6.
    int k = 2;
    for (const Optional& o : optional)
        k += o.shown ? 1 : 0;
    const int b = ScaleY(32);
    int t = ScaleY(13);
    if (m_title.m_hWnd) {
        // The title row is as tall as one line in the bar's own font. The previous font is
        // selected back before the device context goes, as a font must not stay selected in it.
        CClientDC dc(&m_title);
        CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
        t = std::max(1, static_cast<int>(dc.GetTextExtent(CString(L"X")).cy));
        if (old)
            dc.SelectObject(old);
    }
    const int r = ScaleY(21);
    // Unscaled, with a text line of 13, this gives 32 + 13 + 25 = 70 with the page row and 32 + 13
    // + 3 = 48 without it.
    const int height = b + t + (displayRow ? r + 4 : 3);
    // The frame is asked to rearrange its bars only when the height really changes, and the new
    // height is stored before the call so that a layout started by it finds nothing left to
    // change.
    if (m_sizeDefault.cy != height) {
        m_sizeDefault.cy = height;
        if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
            frame->RecalcLayout();
    }
    // Read after the frame's layout, which may have given the bar a new size.
    CRect client;
    GetClientRect(&client);
    if (client.Width() > ScaleX(400))
        client.right = client.left + ScaleX(400);
    const int W = client.Width();
    // One unit per button is set aside for the gaps: a width of 306 with 6 buttons gives (306 - 6)
    // / 6 = 50.
    const int w = (W - k) / k;
    int x = client.left + ScaleX(3);
    int y = client.top + ScaleY(1);
    if (m_title.m_hWnd)
        m_title.MoveWindow(x, y, client.right - ScaleX(1) - x, t, TRUE);
    y = client.top + ScaleY(1) + t + ScaleY(1);
    if (displayRow) {
        m_displayLabel.MoveWindow(x, y + 2, ScaleX(90), r - ScaleY(2), TRUE);
        const int cx = ScaleX(90) + ScaleX(4);
        // The combo's height is its dropped height: every page in the list.
        const int pages = std::max(1, m_displayCombo.GetCount());
        // For example, 5 pages of 16 under an edit field of 21 give 21 + 80 + 4 = 105. The maximum
        // of 1 keeps a usable height for an empty list.
        const int dropped = r + pages * std::max(1, static_cast<int>(m_displayCombo.GetItemHeight(0))) + ScaleY(4);
        m_displayCombo.MoveWindow(cx, y, client.right - ScaleX(1) - cx, dropped, TRUE);
        m_displayLabel.ShowWindow(SW_SHOW);
        m_displayCombo.ShowWindow(SW_SHOW);
        x = client.left + ScaleX(1);
        y += ScaleY(1) + r;
    } else {
        if (m_displayLabel.m_hWnd)
            m_displayLabel.ShowWindow(SW_HIDE);
        if (m_displayCombo.m_hWnd)
            m_displayCombo.ShowWindow(SW_HIDE);
    }
    for (const Optional& o : optional) {
        if (!o.button->m_hWnd)
            continue;
        if (o.shown) {
            o.button->MoveWindow(x, y, w, b, TRUE);
            o.button->ShowWindow(SW_SHOW);
            // The position moves on only for a shown button, so hidden ones leave no hole in the
            // row.
            x += w + ScaleX(1);
        } else {
            o.button->ShowWindow(SW_HIDE);
        }
    }
    if (m_settings.m_hWnd) {
        m_settings.MoveWindow(x, y, w, b, TRUE);
        m_settings.ShowWindow(SW_SHOW);
        x += w + ScaleX(1);
    }
    if (m_exit.m_hWnd) {
        // Exit takes whatever width is left, which absorbs the remainder of the integer division.
        m_exit.MoveWindow(x, y, client.right - ScaleX(1) - x, b, TRUE);
        m_exit.ShowWindow(SW_SHOW);
    }
    if (m_store.m_hWnd)
        m_store.ShowWindow(SW_HIDE);
    // Cleared last, so that paints caused by the moves above do not lay the bar out again once
    // this returns.
    SetLayoutPending(0);
}

void CStakeBar::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    // A layout requested by SetLayoutPending is carried out here, once a run has been initialised
    // and the controls exist. Before that there is nothing to place, and the bar shows just its
    // background.
    if (GetLayoutPending() && GetInitialized() && m_hWnd && m_controlsMade)
        Layout();
}
