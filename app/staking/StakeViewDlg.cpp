/*
 * Shows a full-window guidance view over the map while staking: distance and bearing to the
 * target, three offset rows, or a turn angle, depending on the style passed in. Open builds the
 * window and starts a wait for data. Update and SetData turn raw values into texts, directions and
 * tolerance flags, then post a registered message that invalidates the window, so drawing stays in
 * OnPaint. Three timers share the state flags: one reports missing data, one marks the rod as
 * standing still, one ends the arrival notice. The button across the top shows the reference mode
 * and changes it through the stake manager and stake bar.
 */
#include "app/staking/StakeViewDlg.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/project/CgPointKV.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "framework/CDC.h"
#include "framework/CDocument.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

// The id is known only at run time, so the map below binds it with ON_REGISTERED_MESSAGE, which
// takes the variable.
const UINT WM_STAKEVIEW_UPDATE = RegisterWindowMessage(L"StakeViewDlgUpdate_Message");

constexpr UINT IDS_NO_DATA = 27033, IDS_ARRIVAL = 27035, IDS_ANGLE = 21455;
constexpr UINT IDS_REF_PREFIX = 24946, IDS_REF_UNKNOWN = 24945, IDS_REF_MENU = 24947;
constexpr UINT IDS_REF_POINT_MENU = 24948, IDS_REF_PICK = 24949, IDS_REF_DATABASE = 24950;
constexpr UINT kNorthWord = 28265, kEastWord = 28266, kSouthWord = 28267, kWestWord = 28268;
// The ShowMenu result that counts as a choice; any other result leaves the reference as it was.
constexpr int kMenuChosen = 8;
constexpr double kRadToDeg = 57.29577951308232;

// Gives the static RefPointPickCallback a way back to the live dialog, or null when there is none.
CStakeViewDlg* g_view = nullptr;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
StkManager* Stk() { return App() ? App()->GetStkManager() : nullptr; }
CString Res(UINT id) { return CString(CLoadStr(id)); }
// An exact comparison with the sentinel, so callers must hand kUnset through without doing
// arithmetic on it.
bool Set(double v) { return v != CStakeViewDlg::kUnset; }

CString Distance(double v)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr)
        su->FormatDistance(out, v, CSurveyUtility::DistanceOptions());
    else
        out.Format(L"%.3f", v);
    return out;
}

// What a formatted distance reads back as: 0 when it shows no length.
double ReadBack(const CString& text)
{
    // Parsing the displayed text lets the zero test follow the display's rounding: in the fallback
    // form 0.0004 shows as 0.000 and reads back as 0, so no direction is given for a length the
    // user sees as nothing.
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr)
        return su->EvalDistanceInput(text, 0, 0, 0, nullptr, 1, 1);
    return std::wcstod(text.GetString(), nullptr);
}

CString Angle(double v)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr)
        su->FormatAngle(out, v, 0, 0, 0, -1);
    else
        out.Format(L"%.4f", v);
    return out;
}

// The same test for angles: a turn too small to show in the job's angle format counts as no turn.
double ReadBackAngle(const CString& text)
{
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr)
        return su->EvalDirectionInput(text, 0, 0, 0, nullptr, 1, 1, 1);
    return std::wcstod(text.GetString(), nullptr);
}

// Null when the main window is not the main frame, so callers test the result before use.
CStakeBar* Bar()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->GetStakeBar() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CStakeViewDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(WM_STAKEVIEW_UPDATE, OnUpdateMessage)
ON_COMMAND(CStakeViewDlg::IDC_REFERENCE, OnReferenceMenu)
END_MESSAGE_MAP()

CStakeViewDlg::CStakeViewDlg()
{
    g_view = this;
    wcscpy(TextFont.lfFaceName, L"Tahoma");
}

CStakeViewDlg::~CStakeViewDlg()
{
    // A newer view may have taken the pointer over, and it must not lose it here.
    if (g_view == this)
        g_view = nullptr;
    ReferenceButton.Clear();
    // The window goes before the buffers, because OnPaint draws through them.
    if (m_hWnd)
        DestroyWindow();
    delete BackgroundBuffer;
    delete DrawBuffer;
}

// ---------------------------------------------------------------- life

void CStakeViewDlg::Open(const CString& text)
{
    // The window, font and buffers are built at the first call; later calls go straight to the
    // reset.
    if (!WindowCreated) {
        WindowCreated = 1;
        if (Create(IDD, nullptr)) {
            ShowWindow(SW_SHOW);
            SetFocus();
            if (ReferenceButton.SubclassDlgItem(IDC_REFERENCE, this)) {
                ReferenceButton.Initialize(this, IDC_REFERENCE, 0, CString(), 0, 32, 1);
                ReferenceButton.ShowWindow(SW_HIDE);
            }
            CFont point;
            // The size is in tenths of a point, so this is 10 point. TextFont serves as a template
            // from here on: MakeFont replaces its height and weight and keeps the rest.
            point.CreatePointFont(100, L"Tahoma");
            point.GetLogFont(&TextFont);
            CRect frameRect(0, 0, 480, 640);
            if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
                main->GetWindowRect(&frameRect);
            BackgroundBuffer = new CSTScreenBuffer;
            DrawBuffer = new CSTScreenBuffer;
            BackgroundBuffer->Create(frameRect.Width(), frameRect.Height(), BackgroundColour);
            DrawBuffer->Create(frameRect.Width(), frameRect.Height(), BackgroundColour);
            EraseBackground = 1;
        }
    }
    // Without a text the view waits 1.2 seconds before it reports missing data; a caller's own
    // message appears after 0.3 seconds.
    if (text.IsEmpty())
        Reset(Res(IDS_NO_DATA), 1200);
    else
        Reset(text, 300);
}

// Returns to the state before the first data and restarts the wait. The message is kept until
// kDataTimer fires with HasData still 0.
void CStakeViewDlg::Reset(const CString& message, UINT timeoutMs)
{
    for (int i = 0; i < 3; ++i) {
        // A direction of -1 means none. A tolerance of 0 means not yet judged, as opposed to 1 for
        // within and -1 for outside; the turn angle branch of SetData relies on that difference.
        RowDirection[i] = -1;
        RowTolerance[i] = 0;
        RowLabel[i].Empty();
        RowValue[i].Empty();
    }
    TurnDirection = -1;
    HasData = 0;
    TargetBearing = 0;
    LastHeading = 0;
    LastSpeed = 0;
    AngleText.Empty();
    TurnText.Empty();
    DistanceText.Empty();
    TimeoutMessage = message;
    TimedOut = 0;
    Stationary = 0;
    ShowArrival = 0;
    if (m_hWnd) {
        // Running timers are stopped while their ids are still known; the ids are cleared further
        // down.
        if (StillTimer)
            KillTimer(kStillTimer);
        if (ArrivalTimer)
            KillTimer(kArrivalTimer);
        KillTimer(kDataTimer);
        DataTimer = SetTimer(kDataTimer, timeoutMs, nullptr);
    }
    StillTimer = 0;
    ArrivalTimer = 0;
}

// Posting instead of painting lets SetData and the timer handler return first, with the redraw
// following from the message queue.
void CStakeViewDlg::Post()
{
    if (m_hWnd)
        PostMessage(WM_STAKEVIEW_UPDATE, 0, 0);
}

void CStakeViewDlg::RequestUpdate() { Post(); }

void CStakeViewDlg::StopDataTimer()
{
    if (m_hWnd && DataTimer) {
        KillTimer(kDataTimer);
        DataTimer = 0;
    }
}

LRESULT CStakeViewDlg::OnUpdateMessage(WPARAM, LPARAM)
{
    ++m_repaintRequests;
    // No erase is asked for, since OnPaint covers the area below the button from its buffer;
    // erasing first would flicker.
    Invalidate(FALSE);
    return 0;
}

// ---------------------------------------------------------------- data

void CStakeViewDlg::Update(const StakeViewValues& v)
{
    m_values = v;
    SetData(v.viewMode, v.alongToGo, v.offsetToGo, v.cutFill, v.speed, v.course, v.horizontal, v.turn);
}

// Each style needs its own inputs. When they are missing the previous texts stay, and the wait
// timer is stopped only if data has been shown before, so a view that never got any can still time
// out.
void CStakeViewDlg::SetData(int style, double along, double offset, double cutFill, double speed, double course,
                            double designAngle, double turnAngle)
{
    ViewStyle = style;
    StkManager* stk = Stk();
    const bool all = Set(along) && Set(offset) && Set(cutFill);
    if (style == 1) {
        if (!all) {
            if (HasData == 1)
                StopDataTimer();
            return;
        }
        const double distance = std::sqrt(offset * offset + along * along);
        // Close to the target the bar is switched to view mode 2 and the arrival notice hides the
        // data for three seconds. Setting a timer with the same id restarts it, so another sample
        // inside the threshold begins the three seconds again.
        if (stk && distance < stk->GetCompassThreshold(0)) {
            if (CStakeBar* bar = Bar())
                bar->SetViewMode(2);
            if (m_hWnd)
                ArrivalTimer = SetTimer(kArrivalTimer, 3000, nullptr);
            ShowArrival = 1;
        }
        DistanceText = Distance(distance);
        // At a displayed distance of zero a bearing has no meaning, so both angles take the -1
        // marker.
        if (ReadBack(DistanceText) == 0.0) {
            TargetBearing = -1;
            LastHeading = -1;
        } else {
            // The course is taken over only at a speed of 0.3 or more; below that the last heading
            // stays in use. The still timer is started once and not restarted by further slow
            // samples, so ten seconds without a faster one set Stationary.
            if (speed >= 0.3) {
                if (m_hWnd && StillTimer)
                    KillTimer(kStillTimer);
                StillTimer = 0;
                LastHeading = course;
                Stationary = 0;
            } else if (!Stationary && !StillTimer && m_hWnd) {
                StillTimer = SetTimer(kStillTimer, 10000, nullptr);
            }
            // The bearing is relative to the direction of travel. With along 4, offset 3 and
            // heading 90, the arctangent gives 36.87, less 90 is -53.13, and the loop brings it to
            // 306.87.
            TargetBearing = std::atan2(offset, along) * kRadToDeg - LastHeading;
            while (TargetBearing < 0.0)
                TargetBearing += 360.0;
            while (LastHeading < 0.0)
                LastHeading += 360.0;
            LastSpeed = speed;
        }
        HasData = 1;
        Post();
        StopDataTimer();
        return;
    }
    if (style == 2) {
        if (!all) {
            // An incomplete sample after good ones repaints the last rows instead of blanking
            // them.
            if (HasData == 1) {
                Post();
                StopDataTimer();
            }
            return;
        }
        const double tol = stk ? stk->GetTolerance(0) : 0.0;
        const double values[3] = {along, offset, cutFill};
        for (int i = 0; i < 3; ++i) {
            const double v = values[i];
            // The text holds the size alone; the sign goes into direction and label. An along
            // value of -1.25 shows as 1.25 with direction 180 and the kSouthWord label.
            RowValue[i] = Distance(std::fabs(v));
            // A value equal to the tolerance counts as within.
            RowTolerance[i] = std::fabs(v) <= tol ? 1 : -1;
            if (ReadBack(RowValue[i]) == 0.0) {
                RowDirection[i] = -1;
                continue;
            }
            switch (i) {
            case 0:
                RowDirection[i] = v > 0.0 ? 0 : 180;
                RowLabel[i] = Res(v > 0.0 ? kNorthWord : kSouthWord);
                break;
            case 1:
                RowDirection[i] = v > 0.0 ? 90 : 270;
                RowLabel[i] = Res(v > 0.0 ? kEastWord : kWestWord);
                break;
            default:
                // A cut points down onto the grade, a fill up to it.
                RowDirection[i] = v > 0.0 ? 180 : 0;
                break;
            }
        }
        HasData = 1;
        Post();
        StopDataTimer();
        return;
    }
    if (style == 3) {
        // A complete position makes the turn angle unnecessary, so the bar moves on to view mode
        // 2. An angle of exactly 0 is treated as no angle.
        if (all || designAngle == 0.0) {
            if (all)
                if (CStakeBar* bar = Bar())
                    bar->SetViewMode(2);
            if (HasData == 1)
                StopDataTimer();
            return;
        }
        AngleText = Res(IDS_ANGLE) + Angle(designAngle);
        if (Set(turnAngle)) {
            TurnText = Angle(std::fabs(turnAngle));
            // The turn gets a direction only while the offset row has not been judged since the
            // last reset. A turn of -12.5 shows as its absolute value with direction 270.
            if (RowTolerance[1] == 0)
                TurnDirection = ReadBackAngle(TurnText) == 0.0 ? -1 : (turnAngle > 0.0 ? 90 : 270);
        }
        HasData = 1;
        Post();
        StopDataTimer();
        return;
    }
    if (HasData == 1)
        StopDataTimer();
}

// Windows timers repeat, so each of the three is killed at its first tick to act as a one-shot.
void CStakeViewDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kDataTimer:
        KillTimer(kDataTimer);
        DataTimer = 0;
        // Data may have arrived before this tick was handled; the timeout message is then not
        // wanted.
        if (HasData == 0) {
            TimedOut = 1;
            Post();
        }
        break;
    case kStillTimer:
        KillTimer(kStillTimer);
        StillTimer = 0;
        Stationary = 1;
        Post();
        break;
    case kArrivalTimer:
        KillTimer(kArrivalTimer);
        ArrivalTimer = 0;
        ShowArrival = 0;
        Post();
        break;
    default:
        CDialog::OnTimer(id);
        break;
    }
}

// ---------------------------------------------------------------- painting

BOOL CStakeViewDlg::OnEraseBkgnd(CDC* dc)
{
    // The background is filled once per request; returning TRUE at other times tells Windows that
    // there is nothing left to erase.
    if (!EraseBackground)
        return TRUE;
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, BackgroundColour);
    EraseBackground = 0;
    return TRUE;
}

CFont* CStakeViewDlg::MakeFont(CFont& font, int height, int weight)
{
    TextFont.lfHeight = height;
    TextFont.lfWeight = weight;
    // The caller's font object is reused, and it must let go of an old handle before a new one is
    // attached. The caller keeps ownership and must deselect the font before it is destroyed.
    font.DeleteObject();
    font.CreateFontIndirect(&TextFont);
    return &font;
}

void CStakeViewDlg::DrawArea(CDC* dc, const CRect& area, int B)
{
    const int W = area.Width();
    if (HasData == 1 && ShowArrival == 0) {
        switch (ViewStyle) {
        case 1:
            DrawNavigation(dc, area);
            break;
        case 2:
            DrawOffsets(dc, area);
            break;
        case 3:
            DrawTurnAngle(dc, area);
            break;
        default:
            break;
        }
    } else if (TimedOut == 1 || ShowArrival == 1) {
        // Restoring the saved state takes the local font out of the device context before its
        // destructor runs.
        const int saved = dc->SaveDC();
        CFont font;
        // The area excludes the button band, so adding B gives back the client height. For a
        // client 600 high, B is 60, the letters are 48 high and the text runs from 120 to 540.
        const int Hc = area.Height() + B;
        dc->SelectObject(MakeFont(font, static_cast<int>(B * 0.8), FW_BOLD));
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkMode(TRANSPARENT);
        CRect r(B / 2, 2 * B, W - B / 2, Hc - B);
        const CString text = TimedOut == 1 ? TimeoutMessage : (ShowArrival == 1 ? Res(IDS_ARRIVAL) : L"Unknown error.");
        dc->DrawText(text, &r, DT_CENTER | DT_WORDBREAK | TextFormat);
        dc->RestoreDC(saved);
    }
}

void CStakeViewDlg::OnPaint()
{
    // Constructed ahead of the early return, because it validates the update region; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC paint(this);
    if (!m_hWnd || !BackgroundBuffer || !DrawBuffer)
        return;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CView* map = frame ? frame->GetMapView() : nullptr;
    CRect own;
    GetWindowRect(&own);
    if (map && map->m_hWnd) {
        CRect mapRect;
        map->GetWindowRect(&mapRect);
        // The dialog follows the map view's place and size at paint time, and a move calls for one
        // fresh background fill.
        if (mapRect.Width() != own.Width() || mapRect.Height() != own.Height() || mapRect.TopLeft() != own.TopLeft()) {
            MoveWindow(&mapRect, TRUE);
            EraseBackground = 1;
        }
    }
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), Hc = client.Height();
    // The button band is a tenth of the height but at least 20 pixels: 640 gives 64, while 150
    // gives 20 instead of 15.
    const int B = std::max(20, static_cast<int>(Hc * 0.1));
    if (ReferenceButton.m_hWnd) {
        ReferenceButton.MoveWindow(1, 1, W - 2, B - 2);
        UpdateReferenceCaption();
        ReferenceButton.ShowWindow(SW_SHOW);
    }
    CDC* dc = DrawBuffer->GetDC();
    CDC* bg = BackgroundBuffer->GetDC();
    const CRect area(0, 0, W, Hc - B);
    if (dc && bg) {
        // Copying the background wipes the previous frame. The new one is then composed off screen
        // and reaches the window in a single copy, placed B pixels down to clear the button.
        dc->BitBlt(0, 0, W, Hc - B, bg, 0, 0, SRCCOPY);
        BackgroundBuffer->ReleaseDC();
        DrawArea(dc, area, B);
        paint.BitBlt(0, B, W, Hc - B, dc, 0, 0, SRCCOPY);
        DrawBuffer->ReleaseDC();
    }
    UpdateReferenceCaption();
}

void CStakeViewDlg::UpdateReferenceCaption()
{
    const CString caption = ReferenceCaption();
    if (ReferenceButton.m_hWnd) {
        CString have;
        ReferenceButton.GetWindowText(have);
        // OnPaint calls this on every pass, so the text is set only when it differs; setting it
        // regardless would redraw the button each time.
        if (have != caption) {
            ReferenceButton.SetWindowText(caption);
            ReferenceButton.Invalidate(FALSE);
        }
    }
}

// ---------------------------------------------------------------- reference banner

CString CStakeViewDlg::ReferenceCaption()
{
    StkManager* stk = Stk();
    // Without a stake manager the caption falls back to that of mode 0.
    const int mode = stk ? stk->GetRefMode() : 0;
    switch (mode) {
    case 0:
        return Res(IDS_REF_PREFIX) + Res(27931);
    case 1:
        return Res(IDS_REF_PREFIX) + Res(28933);
    case 2:
        return Res(IDS_REF_PREFIX) + Res(28934);
    case 4:
        return Res(IDS_REF_PREFIX) + Res(28935) + L" (" + (stk ? stk->GetRefPnt() : CString()) + L")";
    case 5:
        return Res(IDS_REF_PREFIX) + Res(24814);
    case 6:
        return Res(IDS_REF_PREFIX) + Res(28936);
    case 8:
        return Res(IDS_REF_PREFIX) + Res(27932);
    default:
        return Res(IDS_REF_UNKNOWN);
    }
}

void CStakeViewDlg::OnReferenceMenu()
{
    CKestrovaApp* app = App();
    StkManager* stk = Stk();
    if (!app || !stk)
        return;
    CMenu1Dlg menu(this);
    menu.SetTitle(Res(IDS_REF_MENU));
    std::vector<UINT> texts;
    std::vector<int> modes;
    // The instrument type decides which modes are offered; a type in neither group adds no items.
    const UINT type = app->GetInstType();
    if (type == 2 || type == 3 || type == 256)
        StkManager::GetReferenceModesTS(texts, modes);
    else if (type == 4 || type == 32)
        StkManager::GetReferenceModesGS(texts, modes);
    for (size_t i = 0; i < texts.size() && i < modes.size(); ++i)
        menu.AddItem(texts[i], modes[i], -1);
    if (menu.ShowMenu(0) != kMenuChosen)
        return;
    const int mode = menu.GetSelectedCommand();
    if (mode < 0)
        return;
    // Mode 4 needs a named point first. Choosing from the database returns 1 and carries on here;
    // a pick on the map returns 0, and RefPointPickCallback sets the mode later.
    if (mode == 4 && !ChooseReferencePoint())
        return;
    stk->SetRefMode(mode);
    // The bar recomputes its target after the mode is stored, so the order matters.
    if (CStakeBar* bar = Bar())
        bar->RefreshTarget(0);
    Post();
}

int CStakeViewDlg::ChooseReferencePoint()
{
    CMenu1Dlg menu(this);
    menu.SetTitle(Res(IDS_REF_POINT_MENU));
    menu.AddItem(IDS_REF_PICK, 0, -1);
    menu.AddItem(IDS_REF_DATABASE, 1, -1);
    if (menu.ShowMenu(0) != kMenuChosen)
        return 0;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return 0;
    if (menu.GetSelectedCommand() == 0) {
        // Hidden so that the map underneath can be tapped; the callback shows the dialog again.
        ShowWindow(SW_HIDE);
        frame->ActivateSelectPointTool(1, nullptr, nullptr, &CStakeViewDlg::RefPointPickCallback, 0, nullptr);
        return 0;
    }
    if (menu.GetSelectedCommand() != 1)
        return 0;
    CgPoint* point = frame->DBFBrowseSelect();
    if (!point)
        return 0;
    if (StkManager* stk = Stk())
        stk->SetRefPnt(point->getName());
    return 1;
}

void CStakeViewDlg::RefPointPickCallback(int code, CgPointKV* point)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // The tool is switched off and the view shown again before the result is examined, so an
    // abandoned pick also returns to the dialog.
    if (frame)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
    if (g_view && g_view->m_hWnd)
        g_view->ShowWindow(SW_SHOW);
    // A pick without a point, or with another code, leaves mode and reference point unchanged.
    if (!point || code != kMapPickCode)
        return;
    if (StkManager* stk = Stk()) {
        stk->SetRefMode(4);
        stk->SetRefPnt(point->getName());
    }
    // Refreshed after mode and point are both set, so the target is not computed from a
    // half-changed reference.
    if (CStakeBar* bar = Bar())
        bar->RefreshTarget(0);
}
