/*
 * Lets the surveyor pick the point to stake, by id, by stepping through the points or by nearness
 * to the rod, and shift it by a direction and distance before it goes to the stake bar.
 * ChosenPoint is the stored point and StakedPoint the position to set out; UpdateDisplay derives
 * the second from the first plus the held offset, so the handlers change the inputs and then call
 * it. The searches belong to StkManager. m_ready is zero while controls are built or written,
 * which keeps their notifications from re-entering the handlers. Accepting hands over StakedPoint,
 * while cancelling clears both points and the offset.
 */
#include "app/staking/StkPntDlg.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "compute/cogo_angles.h"
#include "compute/crds.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 24730;
constexpr UINT IDS_OK = 24792;
constexpr UINT IDS_PREV = 24793, IDS_NEXT = 24794, IDS_NEAREST = 24795, IDS_LIST = 24796;
constexpr UINT IDS_NO_LIST_POINT = 15072, IDS_NO_POINT = 24742;
constexpr UINT kEntryId = 312, kEntryDirection = 258, kEntryDistance = 260;
constexpr int kPointToolMode = 5;  // the user-interface mode of the point tool bar

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
StkManager* Stk() { return App() ? App()->GetStkManager() : nullptr; }
CSurveyUtility* Util() { return App() ? App()->GetSurveyUtility() : nullptr; }
CString Res(UINT id) { return CString(CLoadStr(id)); }

// StkManager::CheckPointStakeable turns down the same two status values, and its table walk steps
// on only from a point with a status below 2. That is why stepping and the staking list are
// switched off for such a point.
bool ForeignPoint(const Pnt& p) { return p.status == 2 || p.status == 3; }

}  // namespace

IMPLEMENT_DYNAMIC(CStkPntDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CStkPntDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CStkPntDlg::IDC_SP_PREV, OnPrevious)
ON_BN_CLICKED(CStkPntDlg::IDC_SP_NEXT, OnNext)
ON_BN_CLICKED(CStkPntDlg::IDC_SP_NEAREST, OnNearest)
ON_BN_CLICKED(CStkPntDlg::IDC_SP_LIST, OnStakeList)
ON_BN_CLICKED(CStkPntDlg::IDC_SP_USE_LIST, OnUseListClicked)
ON_EN_CHANGE(CStkPntDlg::IDC_SP_ID, OnIdChange)
ON_EN_KILLFOCUS(CStkPntDlg::IDC_SP_ID, OnIdKillFocus)
ON_EN_KILLFOCUS(CStkPntDlg::IDC_SP_DIRECTION, OnDirectionKillFocus)
ON_EN_KILLFOCUS(CStkPntDlg::IDC_SP_DISTANCE, OnDistanceKillFocus)
END_MESSAGE_MAP()

CStkPntDlg::CStkPntDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
    // StkManager::StakePoints shows the window before it calls SetPoint, so UpdateDisplay can run
    // on these values first.
    ChosenPoint.InitPnt();
    StakedPoint.InitPnt();
}

CStkPntDlg::~CStkPntDlg() = default;

int CStkPntDlg::ShowModeless(int show)
{
    SetHelpFile(L"stake_points.htm");
    return CXGDialog::ShowModeless(show);
}

void CStkPntDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SP_ID, PointIdText);
    // An offset field holding a refused entry keeps it while the fields are
    // written anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_SP_DIRECTION, DirectionText);
    kv::entry::DDX_Entry(pDX, IDC_SP_DISTANCE, DistanceText);
    // The caption and value controls are paired by index, and the same index is the coordinate
    // number UpdateDisplay passes to GetUnitName and FormatCoordField. Reordering one array alone
    // would put a coordinate under the wrong caption.
    const int captions[3] = {IDC_SP_CAPTION1, IDC_SP_CAPTION2, IDC_SP_CAPTION3};
    const int values[3] = {IDC_SP_VALUE1, IDC_SP_VALUE2, IDC_SP_VALUE3};
    for (int i = 0; i < 3; ++i) {
        DDX_Text(pDX, captions[i], CoordCaptions[i]);
        DDX_Text(pDX, values[i], CoordTexts[i]);
    }
    DDX_Text(pDX, IDC_SP_DESC, DescText);
    DDX_Check(pDX, IDC_SP_USE_LIST, UseListFlag);
    DDX_Check(pDX, IDC_SP_HIDE, HideNextTimeFlag);
}

BOOL CStkPntDlg::OnInitDialog()
{
    // Subclassing and the first data exchange can raise change and focus notifications. They are
    // ignored until the controls are all attached, and the UpdateDisplay at the end then fills
    // them once.
    m_ready = 0;
    SetTitle(Res(IDS_TITLE));
    SetButtonLayout(1);
    SetOkButton(Res(IDS_OK), 637);
    SetHelpFile(L"stake_points.htm");
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT caption;
    } buttons[] = {
        {m_prev, IDC_SP_PREV, IDS_PREV},
        {m_next, IDC_SP_NEXT, IDS_NEXT},
        {m_nearest, IDC_SP_NEAREST, IDS_NEAREST},
        {m_list, IDC_SP_LIST, IDS_LIST},
    };
    for (auto& b : buttons) {
        // A control that could not be attached keeps a null m_hWnd, which is why later code tests
        // the handle before it uses a button or entry.
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        b.button.Initialize(this, b.id, 0, Res(b.caption), 0, 0, 1);
        b.button.SetWindowText(Res(b.caption));
    }
    if (m_id.SubclassDlgItem(IDC_SP_ID, this)) {
        m_id.Init(kEntryId, this);
        m_id.SetOnChange(1);
    }
    if (m_direction.SubclassDlgItem(IDC_SP_DIRECTION, this))
        m_direction.Init(kEntryDirection, this);
    if (m_distance.SubclassDlgItem(IDC_SP_DISTANCE, this))
        m_distance.Init(kEntryDistance, this);
    m_ready = 1;
    UpdateDisplay();
    return TRUE;
}

BOOL CStkPntDlg::DestroyWindow()
{
    for (CBtn* b : {&m_prev, &m_next, &m_nearest, &m_list})
        b->Clear();
    // Cleared before the window goes, so that a field losing focus during destruction does not
    // read or redraw controls.
    m_ready = 0;
    return CXGDialog::DestroyWindow();
}

void CStkPntDlg::OnPaint()
{
    CXGDialog::OnPaint();
}

// ---------------------------------------------------------------- state

int CStkPntDlg::HasOffset() const
{
    // Either value alone counts: distance 0 with direction 45 returns 1 although nothing moves,
    // while distance 0.000004 with direction 0 returns 0.
    constexpr double kZero = 1e-05;
    return std::fabs(OffsetDistance) < kZero && std::fabs(OffsetDirection) < kZero ? 0 : 1;
}

// A null point keeps the one chosen earlier, so the dialog reopens where it was. A kept point of
// status 2 or 3 is not offered again, and the dialog closes through OnCancel instead.
void CStkPntDlg::SetPoint(const Pnt* point)
{
    if (point) {
        ChosenPoint = *point;
    } else if (ForeignPoint(ChosenPoint)) {
        OnCancel();
        return;
    }
    StakedPoint = ChosenPoint;
    PointIdText = ChosenPoint.GetIdTxt();
    // The dialog works on its own copy of the option. The manager's value changes only in OnOK, so
    // cancelling leaves it as it was.
    if (StkManager* stk = Stk())
        UseListFlag = stk->m_useStakeList;
    UpdateDisplay();
    if (m_id.m_hWnd) {
        m_id.SetFocus();
        m_id.SetSel(0, -1);
    }
}

void CStkPntDlg::UpdateDisplay()
{
    if (!m_hWnd || !m_ready)
        return;
    m_ready = 0;  // writing the controls must not come back here
    CKestrovaApp* app = App();
    CSurveyUtility* su = Util();
    // Starting from the chosen point each time keeps offsets from adding up: two refreshes with a
    // distance of 10 still give 10, not 20.
    StakedPoint = ChosenPoint;
    if (OffsetDistance != 0.0 && crds_xyDefined(&ChosenPoint)) {
        // The direction is held as typed, in the job's reference.
        const double azimuth = su ? su->FromDisplayDirection(OffsetDirection) : OffsetDirection;
        // The shift is horizontal, so the design elevation is put back afterwards. A direction
        // without a distance does not get here and leaves StakedPoint equal to ChosenPoint.
        dcalc_trav(&ChosenPoint, azimuth, OffsetDistance, &StakedPoint, 1);
        StakedPoint.elevation = ChosenPoint.elevation;
    }
    for (int k = 0; k < 3; ++k) {
        CoordCaptions[k].Empty();
        if (su)
            su->GetUnitName(CoordCaptions[k], k, 0, 1, -1);
    }
    if (!crds_xyDefined(&ChosenPoint)) {
        for (CString& t : CoordTexts)
            t.Empty();
        DescText.Empty();
    } else {
        if (su) {
            // The coordinates shown are those of the shifted position, but the description stays
            // that of the stored point.
            su->SetCoordValuesFromPnt(StakedPoint);
            for (int k = 0; k < 3; ++k)
                su->FormatCoordField(CoordTexts[k], k, 0, 0, -1);
        }
        DescText = ChosenPoint.GetDesc();
    }
    // Both texts are rebuilt from the held numbers, so an accepted entry reappears in the job's
    // format. ReadOffset relies on this same formatting to tell whether a field was edited.
    DistanceText.Empty();
    DirectionText.Empty();
    if (su) {
        su->FormatDistance(DistanceText, OffsetDistance, CSurveyUtility::DistanceOptions());
        su->FormatAngle(DirectionText, OffsetDirection, 1, 0, 0, -1);
    }
    const bool foreign = ForeignPoint(ChosenPoint);
    if (m_prev.m_hWnd)
        m_prev.EnableWindow(foreign ? FALSE : TRUE);
    if (m_next.m_hWnd)
        m_next.EnableWindow(foreign ? FALSE : TRUE);
    if (m_list.m_hWnd)
        m_list.ShowWindow(foreign ? SW_HIDE : SW_SHOW);
    if (CWnd* useList = GetDlgItem(IDC_SP_USE_LIST))
        useList->ShowWindow(foreign ? SW_HIDE : SW_SHOW);
    if (m_nearest.m_hWnd)
        m_nearest.EnableWindow(NearestAvailable() ? TRUE : FALSE);
    bool ok = false;
    // A point of status 0 or 1 must exist under the id shown, so a half-typed id disables the
    // button. With another status a non-empty id is enough.
    if (ChosenPoint.status == 0 || ChosenPoint.status == 1)
        ok = su && !PointIdText.IsEmpty() && su->CheckPointExists(PointIdText, 0) == 1;
    else
        ok = !PointIdText.IsEmpty();
    if (CBtn* button = GetOkButton(); button && button->m_hWnd)
        button->EnableWindow(ok ? TRUE : FALSE);
    if (CWnd* hide = GetDlgItem(IDC_SP_HIDE)) {
        // With an offset held the dialog must come up again, so the tick is removed as well as
        // disabled. Otherwise OnOK would still act on a tick made earlier.
        if (HasOffset()) {
            hide->EnableWindow(FALSE);
            HideNextTimeFlag = 0;
        } else {
            hide->EnableWindow(TRUE);
        }
    }
    // The id entry keeps what is being typed and where the caret is.
    CString typed;
    if (m_id.m_hWnd)
        m_id.GetWindowText(typed);
    if (typed == PointIdText) {
        // GetSel packs the selection into one value, start in the low word and end in the high
        // word: a caret after the third character is 0x00030003. Writing the text resets it, so
        // without this each keystroke would lose the caret's place.
        DWORD sel = m_id.m_hWnd ? static_cast<DWORD>(m_id.GetSel()) : 0;
        UpdateData(FALSE);
        if (m_id.m_hWnd)
            m_id.SetSel(static_cast<int>(LOWORD(sel)), static_cast<int>(HIWORD(sel)));
    } else {
        UpdateData(FALSE);
    }
    (void)app;
    m_ready = 1;
}

void CStkPntDlg::ReadChosen()
{
    CSurveyUtility* su = Util();
    Pnt p;
    p.InitPnt();
    // OnIdChange runs this for each keystroke, so typing 125 looks up 1, 12 and 125 in turn. A
    // step that names no point resets ChosenPoint, so the previous point cannot be staked under a
    // different id.
    if (su && !PointIdText.IsEmpty() && su->ReadPointById(PointIdText, &p, 0) == 1)
        ChosenPoint = p;
    else
        ChosenPoint.InitPnt();
}

// Returns 0 and leaves out untouched when neither instrument gives a position.
int CStkPntDlg::CurrentPosition(Pnt* out) const
{
    CKestrovaApp* app = App();
    if (!app || !out)
        return 0;
    int found = 0;
    // A receiver's fix first; a total station's measured position, when it has one, is the nearer truth.
    G2* g2 = app->GetG2();
    G2Data data;
    if (g2 && g2->IsReceiverActive() && g2->GetData(data) == 1 && data.valid == 1 &&
        static_cast<int>(data.position.solutionType) != 2) {
        const G2DataPosGeod& g = data.position.position;
        double north = 0.0, east = 0.0, elevation = 0.0;
        // 4 is a failed conversion; 2 only warns that the fix is outside the system's useful range.
        if (g2->GetGPSPosition()->GeodeticToGrid(g.latitude, g.longitude, g.height, &north, &east, &elevation) != 4) {
            if (const CSurveyUtility* su = app->GetSurveyUtility()) {
                // The grid values are converted from metres to the job's unit before the
                // localisation is applied, the same order as in StkManagerStart.cpp.
                // TransformPoint takes easting first, unlike GeodeticToGrid.
                north = su->ConvertLength(north, UNIT_METRE, 0);
                east = su->ConvertLength(east, UNIT_METRE, 0);
                elevation = su->ConvertLength(elevation, UNIT_METRE, 0);
            }
            if (const CLTParamDlg* localisation = app->GetLTParamDlg())
                localisation->TransformPoint(&east, &north, &elevation);
            out->InitPnt();
            out->northing = north;
            out->easting = east;
            out->elevation = elevation;
            found = 1;
        }
    }
    T2* t2 = app->GetT2();
    Pnt p;
    // A measured point lacking an elevation is not used, and a receiver position found above then
    // stands.
    if (t2 && t2->IsConnected() && t2->GetComputedPoint(&p) == 1 && crds_xyDefined(&p) && defined(p.elevation)) {
        *out = p;
        found = 1;
    }
    return found;
}

int CStkPntDlg::NearestAvailable() const
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    // An active receiver is enough here, even without a fix. OnNearest can therefore be pressed
    // and still find no position, in which case it does nothing.
    if (G2* g2 = app->GetG2(); g2 && g2->IsReceiverActive())
        return 1;
    T2* t2 = app->GetT2();
    Pnt p;
    return t2 && t2->IsConnected() && t2->GetComputedPoint(&p) == 1 && crds_xyDefined(&p) && defined(p.elevation) ? 1
                                                                                                                : 0;
}

// ---------------------------------------------------------------- entries

void CStkPntDlg::OnIdChange()
{
    // UpdateDisplay writes this same field, which raises the change notification again; the flag
    // ends that loop.
    if (!m_ready)
        return;
    UpdateData(TRUE);
    ReadChosen();
    UpdateDisplay();
}

void CStkPntDlg::OnIdKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    ReadChosen();
    // A point held by the entry control itself takes precedence over the lookup by text, and the
    // id is then rewritten from that point.
    if (CgPoint* picked = m_id.GetPoint()) {
        Pnt p;
        picked->getPnt(p);
        ChosenPoint = p;
        PointIdText = p.GetIdTxt();
    }
    UpdateDisplay();
}

bool CStkPntDlg::ReadOffset(int id)
{
    // False means a refused entry and nothing else: a missing control, an unchanged text and a
    // blank field all return true.
    CSurveyUtility* su = Util();
    CEditEx& edit = id == IDC_SP_DIRECTION ? m_direction : m_distance;
    if (!su || !edit.m_hWnd)
        return true;
    CString text, written;
    edit.GetWindowText(text);
    // The text written for the offset held stands for it, with all its
    // decimals.
    if (id == IDC_SP_DIRECTION)
        su->FormatAngle(written, OffsetDirection, 1, 0, 0, -1);
    else
        su->FormatDistance(written, OffsetDistance, CSurveyUtility::DistanceOptions());
    // If 10.12345 is held and shown as 10.12, merely passing through the field ends here and keeps
    // 10.12345. Reading the text back would cut the offset to 10.12.
    if (text == written)
        return true;
    // An offset that does not read is refused in its field: no point is
    // staked by an offset the surveyor did not give.
    if (text.Trim().IsEmpty()) {
        (id == IDC_SP_DIRECTION ? OffsetDirection : OffsetDistance) = 0.0;
        // A blank field is a valid way to remove the offset, not an entry to refuse.
        return true;
    }
    return id == IDC_SP_DIRECTION ? kv::entry::ReadDirection(*su, &edit, GetTitle(), &OffsetDirection)
                                  : kv::entry::ReadDistance(*su, &edit, GetTitle(), &OffsetDistance);
}

void CStkPntDlg::OnDirectionKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    // The result can be ignored here because OnOK goes through the pending entries again before
    // anything is staked.
    ReadOffset(IDC_SP_DIRECTION);
    UpdateDisplay();
}

void CStkPntDlg::OnDistanceKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    ReadOffset(IDC_SP_DISTANCE);
    UpdateDisplay();
}

void CStkPntDlg::OnUseListClicked()
{
    // Reads the tick into UseListFlag at once, so the next search follows it while the manager's
    // option stays unchanged.
    if (m_ready)
        UpdateData(TRUE);
}

// ---------------------------------------------------------------- buttons

void CStkPntDlg::Step(int next)
{
    StkManager* stk = Stk();
    if (!stk)
        return;
    if (CBtn& other = next ? m_prev : m_next; other.m_hWnd)
        other.EnableWindow(TRUE);
    UpdateData(TRUE);
    Pnt found = ChosenPoint;
    // With the list in use, the manager falls back to the point table when the list gives no
    // further point. If both fail, the current point stays chosen.
    const int ok = next ? stk->NextStakePoint(ChosenPoint, &found, UseListFlag, 0)
                        : stk->PreviousStakePoint(ChosenPoint, &found, UseListFlag, 0);
    if (ok) {
        ChosenPoint = found;
        PointIdText = ChosenPoint.GetIdTxt();
    }
    // UpdateDisplay applies the held offset to the new point, so an offset once entered carries
    // over from point to point.
    StakedPoint = ChosenPoint;
    UpdateDisplay();
}

void CStkPntDlg::OnPrevious() { Step(0); }

void CStkPntDlg::OnNext() { Step(1); }

void CStkPntDlg::OnNearest()
{
    StkManager* stk = Stk();
    Pnt here;
    if (!stk || !CurrentPosition(&here))
        return;
    UpdateData(TRUE);
    Pnt* found = nullptr;
    int ok = 0;
    ok = stk->FindStakePoint(&here, nullptr, 1, UseListFlag, 0, &found);
    // FindStakePoint returns 1 without setting a point for stake types 4 and 5, so both values are
    // tested. A point it does return was allocated with new and belongs to this method, which
    // deletes it on either path.
    if (ok && found) {
        ChosenPoint = *found;
        StakedPoint = ChosenPoint;
        PointIdText = ChosenPoint.GetIdTxt();
        delete found;
        UpdateDisplay();
        return;
    }
    delete found;
    CPrompt prompt(GetAppTitle(), 4);
    prompt.ShowMessage(Res(UseListFlag == 1 ? IDS_NO_LIST_POINT : IDS_NO_POINT));
}

void CStkPntDlg::OnStakeList()
{
    if (CKestrovaApp* app = App())
        app->ShowStakeList(this, ChosenPoint.GetIdTxt());
    // Hidden rather than cancelled, so the chosen point and the offset survive the visit to the
    // list.
    HideModeless();
}

void CStkPntDlg::OnOK()
{
    StkManager* stk = Stk();
    UpdateData(TRUE);
    // The offset still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    const bool read = kv::entry::ReadPendingEntries(this, {IDC_SP_DIRECTION, IDC_SP_DISTANCE}, [this](int id) {
        if (!ReadOffset(id))
            return false;
        // The entry just read changes only the offset; StakedPoint, which is compared and handed
        // over below, is recalculated here.
        UpdateDisplay();
        return true;
    });
    // The dialog stays open, and neither the manager's options nor the stake bar have been touched
    // yet.
    if (!read)
        return;
    // An offset point is a new position, not the stored point it came from.
    if (std::fabs(StakedPoint.easting - ChosenPoint.easting) > 1e-07 ||
        std::fabs(StakedPoint.northing - ChosenPoint.northing) > 1e-07 ||
        (defined(StakedPoint.elevation) != defined(ChosenPoint.elevation)) ||
        (defined(StakedPoint.elevation) && std::fabs(StakedPoint.elevation - ChosenPoint.elevation) > 1e-07))
        StakedPoint.key = 0;
    if (stk) {
        // With this option off, StkManager::StakePoints skips the dialog and sends its choice
        // straight to the stake bar.
        if (HideNextTimeFlag == 1)
            stk->m_showPointLayoutDlg = 0;
        if (UseListFlag != stk->m_useStakeList)
            stk->m_useStakeList = UseListFlag;
    }
    const Pnt staked = StakedPoint;
    HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowStakePoint(1, &staked);
    // The surveyor's consent to restake holds for one point. It is dropped only after the
    // hand-over, so it is still set while ShowStakePoint runs.
    if (stk)
        stk->m_restakeConfirmed = 0;
}

void CStkPntDlg::OnCancel()
{
    // The dialog object outlives its hiding, so an offset left here would shift the next point
    // offered.
    OffsetDirection = 0.0;
    OffsetDistance = 0.0;
    ChosenPoint.InitPnt();
    StakedPoint.InitPnt();
    HideModeless();
    // The point offered here was named on the map's heads-up by the point
    // tool; nothing is staked now, so the name goes with the dialog unless
    // the point tool is open and owns it.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CKestrovaApp* app = App(); app && (!frame || frame->GetUIMode() != kPointToolMode))
        if (NDCView* view = app->GetNDCView())
            view->SetHudMessage(CString(), 0);
    // Posted rather than sent, so the main window handles the command after this handler has
    // returned.
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}
