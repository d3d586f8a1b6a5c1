#include "app/tsui/T2DialogBar.h"

#include <utility>

#include "app/staking/StakeBar.h"

#include "app/setup/ReferenceLineDlg.h"
#include "app/tsui/DistOffsetDlg.h"

#include <chrono>
#include <thread>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgSkyPlot.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/setup/TargetDialogs.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "framework/CDC.h"
#include "draw/Png.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"
#include "ui/DisabledImage.h"
#include "ui/ResourceImage.h"

namespace {

constexpr int kModeStart = 36;
constexpr UINT kTitleLinkLost = 36945;
constexpr UINT kTextLinkLost = 36946;
constexpr UINT kTextGnssLinkLost = 36947;
constexpr UINT kReadoutLinkLost = 36948;
constexpr UINT kTextStillAway = 37100;
// The bar's own message: show the lost-link box with the text of the id in
// wParam.
constexpr UINT WM_SHOW_LINK_LOST = WM_APP + 106;
// The bar's own message: the total station's link is back; its instrument is
// asked who it is once the box of the loss has gone.
constexpr UINT WM_CHECK_INSTRUMENT = WM_APP + 107;
// The system's double-click time, milliseconds.
constexpr int kDoubleClickMs = 500;
constexpr int kModeGnssRover = 29;
constexpr int kModeGnssReference = 33;
constexpr UINT IDS_BAR_TITLE = 35500;
constexpr UINT IDS_SEARCH_PROGRESS = 34910;
constexpr int kImagePulsesOff = 3386;
constexpr int kImagePulsesOn = 3385;
constexpr int kImagePulsesDisabled = 3387;
constexpr int kPulsesImageSide = 24;
constexpr UINT IDS_TARGET_PROGRESS = 15834;
constexpr UINT IDS_PLEASE_WAIT = 27613;
constexpr UINT IDS_TRACKING_PROGRESS = 15812;
constexpr int kTargetImageSide = 32;  // design pixels
constexpr int kButtonGap = 4;         // pixels the button keeps at its edges and beside its picture
constexpr UINT IDS_ASK_SEARCH_NOW = 32111;
constexpr UINT IDS_NO_SEARCH_REFLECTORLESS = 32110;
constexpr UINT IDS_SEARCH_FAILED = 28448;
constexpr UINT IDS_SEARCHING = 28320;
constexpr UINT IDS_TARGET_HEIGHT = 28300;
// The radio-remote model and the relay kind of its radio.
constexpr UINT kModelRadioRemote = 0x20001;
constexpr int kRadioRelay = 3;

const UINT WM_G2_MESSAGE = RegisterWindowMessage(L"G2_Message");

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
bool IsGnssType(UINT type) { return type == 4 || type == 16 || type == 32; }
bool IsTotalStationType(UINT type) { return type == 2 || type == 3 || type == 256; }

}  // namespace

IMPLEMENT_DYNCREATE(CT2DialogBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CT2DialogBar, CXGToolbar)
ON_REGISTERED_MESSAGE(WM_G2_MESSAGE, OnShowMessageBox)
ON_MESSAGE(WM_SHOW_LINK_LOST, OnShowLinkLost)
ON_MESSAGE(WM_CHECK_INSTRUMENT, OnCheckInstrument)
ON_WM_MOVE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_COMMAND(IDC_T2_INSTRUMENT_MENU, OnInstrumentMenu)
ON_COMMAND(IDC_T2_SELECT_INSTRUMENT, OnInstrumentMenu)
ON_COMMAND(IDC_T2_RECONNECT, OnReconnect)
ON_COMMAND(IDC_T2_TRACKING, OnTracking)
ON_COMMAND(IDC_T2_TARGET, OnTarget)
ON_COMMAND(IDC_T2_SEARCH, OnSearch)
ON_COMMAND(IDC_T2_STORE_STAKE, OnStoreStake)
ON_COMMAND(IDC_T2_ONBOARD, OnOnboard)
ON_COMMAND(IDC_T2_MODE, OnModeButton)
ON_COMMAND(IDC_T2_MEASURE, OnMeasure)
ON_COMMAND(IDC_T2_GNSS_TASK, OnGnssTaskMenu)
ON_COMMAND(IDC_T2_GNSS_SKYPLOT, OnGnssSkyPlot)
ON_COMMAND(IDC_T2_GNSS_DISPLAY, OnGnssDisplay)
ON_COMMAND(IDC_T2_GNSS_PAN, OnGnssPan)
ON_COMMAND(IDC_T2_GNSS_MEASURE, OnGnssMeasure)
ON_COMMAND(IDC_T2_GNSS_MODE, OnGnssModeButton)
ON_UPDATE_COMMAND_UI(IDC_T2_INSTRUMENT_MENU, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_T2_SELECT_INSTRUMENT, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_T2_RECONNECT, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_T2_GNSS_TASK, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_T2_STORE_STAKE, OnUpdateConnected)
ON_UPDATE_COMMAND_UI(IDC_T2_SEARCH, OnUpdateSearch)
ON_UPDATE_COMMAND_UI(IDC_T2_TRACKING, OnUpdateTracking)
ON_UPDATE_COMMAND_UI(IDC_T2_TARGET, OnUpdateTarget)
ON_UPDATE_COMMAND_UI(IDC_T2_MEASURE, OnUpdateMeasure)
ON_UPDATE_COMMAND_UI(IDC_T2_MODE, OnUpdateModeButton)
ON_UPDATE_COMMAND_UI(IDC_T2_GNSS_MODE, OnUpdateGnssModeButton)
ON_UPDATE_COMMAND_UI(IDC_T2_GNSS_PAN, OnUpdateGnssActive)
ON_UPDATE_COMMAND_UI(IDC_T2_GNSS_DISPLAY, OnUpdateGnssDisplay)
ON_UPDATE_COMMAND_UI(IDC_T2_GNSS_SKYPLOT, OnUpdateGnssSkyPlot)
ON_UPDATE_COMMAND_UI(IDC_T2_GNSS_MEASURE, OnUpdateGnssMeasure)
END_MESSAGE_MAP()

CT2DialogBar::CT2DialogBar() { SetLayoutPending(1); }

CT2DialogBar::~CT2DialogBar() { DestroyButtons(); }

BOOL CT2DialogBar::Create(CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd() || GetSafeHwnd())
        return FALSE;
    return CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 1, 1), parent, 0);
}

void CT2DialogBar::ApplyScaling()
{
    CKVBaseApp* app = KVGetApp();
    if (!app || !app->IsHD() || !m_hWnd)
        return;
    CRect r;
    GetWindowRect(&r);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&r);
    CHiDpi* dpi = app->GetHiDpi();
    if (!dpi)
        return;
    MoveWindow(r.left, r.top, dpi->ScaleX2(r.Width()), dpi->ScaleY2(r.Height()), TRUE);
    // The bar's own font, 8-point Tahoma grown with the screen.
    if (!m_font.GetSafeHandle() && m_font.CreatePointFont(dpi->ScaleY2(80), L"Tahoma"))
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
}

CBtn* CT2DialogBar::GetButton(int command) const
{
    static const int commands[BtnCount] = {
        IDC_T2_INSTRUMENT_MENU, IDC_T2_SEARCH,        IDC_T2_TRACKING,     IDC_T2_TARGET,
        IDC_T2_MODE,            IDC_T2_MEASURE,       IDC_T2_STORE_STAKE,  IDC_T2_GNSS_TASK,
        IDC_T2_GNSS_SKYPLOT,    IDC_T2_GNSS_DISPLAY,  IDC_T2_GNSS_PAN,     IDC_T2_GNSS_MEASURE,
        IDC_T2_GNSS_MODE,       IDC_T2_ONBOARD,       IDC_T2_SELECT_INSTRUMENT, IDC_T2_RECONNECT};
    for (int i = 0; i < BtnCount; ++i)
        if (commands[i] == command)
            return m_buttons[i].get();
    return nullptr;
}

int CT2DialogBar::GetLayoutKind() const
{
    CKestrovaApp* app = App();
    if (!app)
        return LayoutNotConnected;
    if (IsGnssType(app->GetInstType())) {
        G2* g2 = app->GetG2();
        return g2 && g2->IsReceiverActive() ? LayoutGnss : LayoutNotConnected;
    }
    T2* t2 = app->GetT2();
    return t2 && t2->IsConnected() ? LayoutTotalStation : LayoutNotConnected;
}

void CT2DialogBar::OnInstrumentChanged()
{
    CKestrovaApp* app = App();
    m_driver = app ? app->GetT2() : nullptr;
    m_status = app ? app->GetState() : nullptr;
    SetLayoutPending(1);
    DestroyButtons();
    m_searchInProgress = 0;
    SetInitialized(1);
    const UINT type = app ? app->GetInstType() : 0;
    int mode = kModeStart;
    if (IsTotalStationType(type)) {
        CSetupManager* setup = app->GetSetupManager();
        if (m_driver && setup && m_driver->IsStationOriented())
            mode = setup->GetDefaultMeasureMode();
    } else if (type == 4 || type == 32) {
        mode = kModeGnssRover;
    } else if (type == 16) {
        mode = kModeGnssReference;
    }
    SetMeasurementMode(mode);
    CreateButtons();
    m_layoutKind = GetLayoutKind();
    if (m_hWnd)
        UpdateWindow();
}

void CT2DialogBar::OnMove(int x, int y)
{
    CXGToolbar::OnMove(x, y);
    const int kind = GetLayoutKind();
    if (kind != m_layoutKind) {
        const int before = m_layoutKind;
        const int mode = m_currentMode;
        const bool lost = before != LayoutNotConnected && before != LayoutNone && kind == LayoutNotConnected &&
                          LinkLost();
        const bool back = before == LayoutNotConnected && kind != LayoutNotConnected && m_linkLostTold &&
                          m_linkLostTold == CurrentLinkKind();
        OnInstrumentChanged();
        // The same instrument losing or regaining its link keeps the
        // surveyor's measurement mode.
        if ((lost || back) && mode != kModeStart)
            SetMeasurementMode(mode);
        if (lost || back)
            ForgetObservations(lost ? 1 : 0);
        if (lost) {
            TellLinkLost();
        } else if (back) {
            TellLinkBack();
            // Picked up by itself, perhaps from another instrument on the
            // same link: asked who it is as at a connect.
            if (CurrentLinkKind() == kLinkTotalStation && GetSafeHwnd())
                ::PostMessage(GetSafeHwnd(), WM_CHECK_INSTRUMENT, 0, 0);
        } else if (kind != LayoutNotConnected && m_linkLostTold && m_linkLostTold != CurrentLinkKind()) {
            // Another instrument connected: the lost link is given up, not
            // back; its box goes, and no return is noted.
            TellLinkBack();
        }
    }
    ++m_refreshCount;
}

int CT2DialogBar::LinkLost() const
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    if (IsGnssType(app->GetInstType())) {
        G2* g2 = app->GetG2();
        return g2 && g2->IsLinkLost() ? 1 : 0;
    }
    T2* t2 = app->GetT2();
    return t2 && t2->IsLinkLost() ? 1 : 0;
}

int CT2DialogBar::LinkWaitingForDevice() const
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    if (IsGnssType(app->GetInstType())) {
        G2* g2 = app->GetG2();
        return g2 && g2->IsWaitingForDevice() ? 1 : 0;
    }
    T2* t2 = app->GetT2();
    return t2 && t2->IsWaitingForDevice() ? 1 : 0;
}

int CT2DialogBar::CurrentLinkKind() const
{
    CKestrovaApp* app = App();
    return app && IsGnssType(app->GetInstType()) ? kLinkGnss : kLinkTotalStation;
}

void CT2DialogBar::TellLinkLost()
{
    // Once per loss: the raw-data log keeps it beside the instrument's
    // selection, and the surveyor reads it once.
    m_linkLostTold = CurrentLinkKind();
    CKestrovaApp* app = App();
    const bool gnss = m_linkLostTold == kLinkGnss;
    if (app && app->GetRawFile())
        app->GetRawFile()->WriteNote(CString(gnss ? L"Instrument Link Lost: Type=GNSS" : L"Instrument Link Lost: Type=Total Station"));
    // A reconnect under way is already asking about the lost link; a second
    // box would stack on its prompt. A link lost while the handheld sleeps is
    // the resume's to take up again, and it asks if it must.
    if (CKestrovaApp::IsReconnecting() || (app && app->GetReconnectAfterResume()))
        return;
    if (HWND wnd = GetSafeHwnd())
        ::PostMessage(wnd, WM_SHOW_LINK_LOST, gnss ? kTextGnssLinkLost : kTextLinkLost, 0);
}

LRESULT CT2DialogBar::OnShowLinkLost(WPARAM text, LPARAM)
{
    // Back before the box came up: nothing to tell any more.
    if (!m_linkLostTold || m_linkLostBox)
        return 0;
    CPrompt prompt(CString(CLoadStr(kTitleLinkLost)), 4);
    m_linkLostBox = &prompt;
    const HWND self = m_hWnd;
    prompt.ShowMessage(CString(CLoadStr(static_cast<UINT>(text))));
    // The program may have been closed while the box was up: the bar is
    // then gone with its window.
    if (::IsWindow(self))
        m_linkLostBox = nullptr;
    return 0;
}

LRESULT CT2DialogBar::OnCheckInstrument(WPARAM, LPARAM)
{
    // A measurement under way asks before it measures.
    if (m_measuring)
        return 0;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2 || !t2->IsConnected() || !t2->IsIdentityStale())
        return 0;
    // Another instrument is the host's to ask about the setup in force; with
    // none nothing it measures lands in a setup. One that did not answer is
    // asked again before the next measurement.
    if (!t2->CheckInstrument(nullptr))
        t2->SetLastError(0, 0);
    return 0;
}

void CT2DialogBar::ForgetObservations(int lost)
{
    constexpr double kUnsetValue = -99999999.0;
    Shot none;
    none.hz = none.zenith = none.slopeDist = kUnsetValue;
    none.targetHt = 0.0;
    m_lastShot = none;
    m_liveShot = none;
    if (m_status) {
        m_status->stake.shot.hz = kUnsetValue;
        m_status->stake.shot.zenith = kUnsetValue;
        m_status->stake.shot.slopeDist = kUnsetValue;
    }
    CKestrovaApp* app = App();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    CObservationToolbar* readout = frame ? frame->GetObservationToolbar() : nullptr;
    if (!readout)
        return;
    if (IsGnssType(app->GetInstType())) {
        // A snapshot without a solution: every page shows its placeholder.
        readout->ShowGnssPosition(G2Data());
        return;
    }
    const CString mark = CString(CLoadStr(kReadoutLinkLost));
    readout->ShowTotalStationObservation(none, none, lost ? mark.GetString() : nullptr);
}

void CT2DialogBar::TellLinkBack()
{
    if (!m_linkLostTold)
        return;
    const int lost = std::exchange(m_linkLostTold, 0);
    const bool gnss = lost == kLinkGnss;
    // The box saying the link was lost would now say what is no longer so.
    if (m_linkLostBox && m_linkLostBox->GetSafeHwnd())
        if (auto* box = dynamic_cast<CDialog*>(m_linkLostBox))
            box->EndDialog(IDCANCEL);
    // What connected now is another instrument: the lost one is not back.
    if (lost != CurrentLinkKind())
        return;
    CKestrovaApp* app = App();
    if (app && app->GetRawFile())
        app->GetRawFile()->WriteNote(
            CString(gnss ? L"Instrument Link Restored: Type=GNSS" : L"Instrument Link Restored: Type=Total Station"));
}

void CT2DialogBar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CT2DialogBar::PostMessageBox(const CString& title, const CString& text, int openCoordSys,
                                  int openGnssProfile)
{
    {
        std::lock_guard<std::mutex> lock(m_messageLock);
        m_messageTitle = title;
        m_messageText = text;
        m_openCoordSysAfter = openCoordSys;
        m_openGnssProfileAfter = openGnssProfile;
    }
    if (HWND wnd = GetSafeHwnd())
        ::PostMessage(wnd, WM_G2_MESSAGE, 0, 0);
}

LRESULT CT2DialogBar::OnShowMessageBox(WPARAM, LPARAM)
{
    CString title, text;
    int openCoordSys = 0, openProfile = 0;
    {
        std::lock_guard<std::mutex> lock(m_messageLock);
        title = m_messageTitle;
        text = m_messageText;
        openCoordSys = m_openCoordSysAfter;
        openProfile = m_openGnssProfileAfter;
    }
    {
        CPrompt prompt(title, 4);
        prompt.ShowMessage(text);
    }
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    // A first fix outside the project's system: the surveyor chooses the
    // system at once, or cancels and keeps the one the project has.
    if (openCoordSys == 1)
        CGeoSelectDlg::ChooseForApplication();
    if (openProfile == 1)
        if (G2* g2 = app->GetG2())
            g2->GetConfig()->EditProfile();
    return 0;
}

void CT2DialogBar::OnInstrumentMenu()
{
    CKestrovaApp* app = App();
    if (T2* t2 = app ? app->GetT2() : nullptr)
        t2->ShowInstrumentMenu();
}

void CT2DialogBar::OnReconnect()
{
    // A lost link still waiting for its device (the cable out, the receiver
    // or the instrument's service away) is left waiting: a new connection
    // could only fail, and tearing the waiting one down would end the
    // pick-up the loss message promised.
    if (m_linkLostTold && LinkWaitingForDevice()) {
        ::SendMessage(GetSafeHwnd(), WM_SHOW_LINK_LOST, kTextStillAway, 0);
        return;
    }
    // The same instrument connected again goes on in the surveyor's mode.
    const int mode = m_currentMode;
    auto dialog = std::make_unique<CInstProfDlg>(nullptr);
    const int connected = dialog->ConnectSelected(1);
    dialog.reset();
    OnInstrumentChanged();
    if (connected == 1 && GetLayoutKind() != LayoutNotConnected) {
        if (mode != kModeStart)
            SetMeasurementMode(mode);
        // Told once: the bar may have seen the link come back already while
        // the connection was made.
        TellLinkBack();
    }
}

void CT2DialogBar::OnTracking()
{
    CBtn* button = GetButton(IDC_T2_TRACKING);
    if (!m_driver || !button)
        return;
    const int on = button->GetCheck() ? 1 : 0;
    if (m_driver->UsesHeightPresets()) {
        m_driver->SetPulseMode(on);
    } else if (m_driver->HasTrackingCommand()) {
        CProgressWnd* progress = m_driver->ShowProgress(0, 4, CString(CLoadStr(IDS_TRACKING_PROGRESS)), CString());
        m_driver->SetTrackingMode(on, 1, static_cast<CWnd*>(progress));
        m_driver->HideProgress();
    } else {
        // Every good measurement then centres the map on its point.
        m_driver->SetFollowOnMap(on);
    }
}

void CT2DialogBar::OnTarget()
{
    if (CBtn* button = GetButton(IDC_T2_TARGET))
        button->SetCheck(0);
    if (!m_driver || m_driver->UsesHeightPresets())
        return;
    CSuspendRedraw suspend;
    CTargetManager dialog(nullptr, m_driver->GetTargetType() == 2 ? 1 : 0);
    if (dialog.DoModal() != IDOK)
        return;
    CProgressWnd* progress =
        m_driver->ShowProgress(1, 100, CString(CLoadStr(IDS_TARGET_PROGRESS)), CString(CLoadStr(IDS_PLEASE_WAIT)));
    ApplyModeTarget(1, static_cast<CWnd*>(progress));
    m_driver->HideProgress();
}

void CT2DialogBar::UpdateSearchButton()
{
    CBtn* button = GetButton(IDC_T2_SEARCH);
    if (!button || !m_driver)
        return;
    static const struct {
        UINT tip;
        int image, disabled, sound;
    } states[] = {{28317, 2970, 3205, 3}, {28318, 2971, 3206, 1}, {28319, 2972, 3207, 5}};
    int state = m_searchInProgress ? 2 : m_driver->GetLockState();
    if (state < 0 || state > 2)
        state = 0;
    if (button->GetIcon() == states[state].image)
        return;
    button->SetTooltipText(CString(CLoadStr(states[state].tip)));
    button->SetIcon(states[state].image, CSize(32, 32));
    button->SetAlign(CCeButtonST::ST_ALIGN_VERT, FALSE);
    if (CKestrovaApp* app = App())
        app->playSound(states[state].sound);
    button->Invalidate(FALSE);
    button->UpdateWindow();
}

void CT2DialogBar::OnSearch()
{
    static bool busy = false;
    if (busy || !m_driver)
        return;
    busy = true;
    CSuspendRedraw suspend;
    // A second press within the double-click time asks for a search at once.
    bool doublePress = false;
    for (int pass = 0; pass < 10 && !doublePress; ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kDoubleClickMs / 10));
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_LBUTTONDBLCLK)
                doublePress = true;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    const int lock = m_driver->GetLockState();
    const CString title = CString(CLoadStr(IDS_BAR_TITLE));
    CSearchSettings search;
    m_driver->GetSearchSettings(&search);
    const int searchMode = search.searchMode;
    if (lock == 1 && doublePress && (searchMode == 64 || searchMode == 128)) {
        CPrompt ask(title, 4);
        if (ask.AskYesNo(CString(CLoadStr(IDS_ASK_SEARCH_NOW)), 1) == 1) {
            m_searchInProgress = 1;
            UpdateSearchButton();
            CProgressWnd* progress = m_driver->ShowProgress(1, 100, CString(CLoadStr(IDS_SEARCH_PROGRESS)),
                                                            CString(CLoadStr(IDS_PLEASE_WAIT)));
            int cancelled = 0;
            const int found = m_driver->SearchPrism(2, static_cast<CWnd*>(progress), &cancelled, nullptr);
            m_driver->HideProgress();
            if (!found && !cancelled) {
                CPrompt tell(title, 4);
                tell.ShowMessage(CString(CLoadStr(IDS_SEARCH_FAILED)));
            }
        }
        m_searchInProgress = 0;
        m_nextSearchLockFirst = 0;
    } else if (lock == 0 || (lock == 2 && !m_searchInProgress)) {
        CProgressWnd* progress = m_driver->ShowProgress(1, 100, CString(CLoadStr(IDS_SEARCH_PROGRESS)),
                                                        CString(CLoadStr(IDS_PLEASE_WAIT)));
        ApplyModeTarget(1, static_cast<CWnd*>(progress));
        if (m_driver->IsReflectorlessMode(m_driver->GetEdmModeIndex())) {
            m_driver->HideProgress();
            CPrompt tell(title, 4);
            tell.ShowMessage(CString(CLoadStr(IDS_NO_SEARCH_REFLECTORLESS)));
        } else {
            m_searchInProgress = 1;
            UpdateSearchButton();
            CString text = CString(CLoadStr(IDS_SEARCHING));
            int cancelled = 0;
            const int found =
                m_driver->SearchPrism(m_nextSearchLockFirst, static_cast<CWnd*>(progress), &cancelled, &text);
            m_driver->HideProgress();
            if (!found && !cancelled) {
                CPrompt tell(title, 4);
                tell.ShowMessage(text);
            }
            m_searchInProgress = 0;
            m_nextSearchLockFirst = 0;
        }
    } else if (lock == 1) {
        // A single press while locked lets the prism go; the next search
        // then tries to regain the lock before searching.
        m_driver->SetLock(0, nullptr);
        m_nextSearchLockFirst = 1;
    }
    UpdateSearchButton();
    busy = false;
}

// The staking bar stores the rod where it stands now.
void CT2DialogBar::OnStoreStake()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CStakeBar* bar = frame ? frame->GetStakeBar() : nullptr)
        bar->StoreRodPosition();
}

void CT2DialogBar::OnOnboard() {}

void CT2DialogBar::OnGnssTaskMenu()
{
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr)
        g2->ShowTaskMenu();
}

void CT2DialogBar::OnGnssSkyPlot()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame || !frame->GetMapView())
        return;
    CGPSDlgSkyPlot dialog(nullptr);
    dialog.DoModal();
}

void CT2DialogBar::OnGnssDisplay()
{
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr)
        g2->NextDisplayMode();
}

void CT2DialogBar::OnGnssPan()
{
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr)
        g2->OnTick();
}

void CT2DialogBar::OnGnssMeasure()
{
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr) {
        g2->Measure(m_currentMode);
        app->playSound(2);
    }
}

void CT2DialogBar::OnGnssModeButton()
{
    if (m_currentMode == 17)
        return;
    CSuspendRedraw suspend;
    ShowModeMenu();
}

CT2DialogBar::KeepFocus::KeepFocus() : m_focus(::GetFocus()) {}

CT2DialogBar::KeepFocus::~KeepFocus()
{
    if (m_focus && ::GetFocus() != m_focus && ::IsWindow(m_focus) && ::IsWindowEnabled(m_focus) &&
        ::IsWindowVisible(m_focus))
        ::SetFocus(m_focus);
}

void CT2DialogBar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CT2DialogBar::OnUpdateConnected(CCmdUI* pCmdUI)
{
    KeepFocus keep;
    pCmdUI->Enable(m_driver && m_driver->IsConnected());
}

int CT2DialogBar::IsSearchLinkUp() const
{
    if (!m_driver)
        return 0;
    // Behind the relay radio the search is what finds the instrument
    // again: the open port is all the link it needs.
    if (m_driver->GetModelCode() == kModelRadioRemote) {
        CRadio* radio = m_driver->GetRadio();
        if (radio && radio->GetEffectiveConnection(kModelRadioRemote) == kRadioRelay) {
            CGPSSerial* port = m_driver->GetPort();
            return port && port->IsOpen() ? 1 : 0;
        }
    }
    return m_driver->IsConnected() ? 1 : 0;
}

void CT2DialogBar::OnUpdateSearch(CCmdUI* pCmdUI)
{
    KeepFocus keep;
    pCmdUI->Enable(IsSearchLinkUp() && m_driver->HasSearch());
    UpdateSearchButton();
}

void CT2DialogBar::OnUpdateTracking(CCmdUI* pCmdUI)
{
    KeepFocus keep;
    const bool connected = m_driver && m_driver->IsConnected();
    pCmdUI->Enable(connected && m_driver->IsStationOriented());
    if (!m_driver)
        return;
    // A model with a tracking command tells its state only through its
    // tracking switch: the button stays as pressed.
    int check = m_driver->GetFollowOnMap();
    if (m_driver->UsesHeightPresets())
        check = m_driver->GetPulseMode();
    else if (m_driver->HasTrackingCommand())
        check = -1;
    CBtn* button = GetButton(IDC_T2_TRACKING);
    if (button && check >= 0 && button->GetCheck() != check)
        button->SetCheck(check);
    // The height-preset instrument's button swaps its picture while pulses run.
    if (button && m_driver->UsesHeightPresets()) {
        const int image = button->GetCheck() ? kImagePulsesOn : kImagePulsesOff;
        if (button->GetIcon() != image) {
            button->SetIcon(image, CSize(kPulsesImageSide, kPulsesImageSide));
            kv::nvui::SetDisabledImage(*button, kImagePulsesDisabled, kPulsesImageSide);
            button->Invalidate(FALSE);
        }
    }
}

void CT2DialogBar::OnUpdateTarget(CCmdUI* pCmdUI)
{
    KeepFocus keep;
    pCmdUI->Enable(m_driver && m_driver->IsConnected());
    CBtn* button = GetButton(IDC_T2_TARGET);
    CKestrovaApp* app = App();
    if (!button || !m_driver || !app)
        return;
    CString caption;
    int image = 0;
    if (m_driver->UsesHeightPresets()) {
        // The rod height comes from the profile's preset in use, so the
        // button names that preset and offers no target library.
        if (const CProfileT2* profile = m_driver->GetProfile()) {
            const CTH_Data& presets = profile->GetHeightPresets();
            presets.Describe(caption, presets.GetMode());
        }
        if (button->GetCheck())
            button->SetCheck(0);
    } else {
        int kind = GetTargetKindForMode(m_currentMode);
        if (kind == 1 && m_driver->GetTargetType() == 3)
            kind = 3;
        CString height;
        CSurveyUtility::DistanceOptions options;
        options.fromUnit = 1;
        app->GetSurveyUtility()->FormatDistance(height, m_driver->GetTargetHeight(kind), options);
        caption = CString(CLoadStr(IDS_TARGET_HEIGHT)) + height + L"\n";
        const int side = m_driver->GetTargetType() == 2 ? CTargetCollection::kBacksight : CTargetCollection::kForesight;
        CTargetCollection* targets = m_driver->GetTargets();
        const CTarget* target = targets ? targets->GetCurrentTarget(side) : nullptr;
        if (target)
            caption += m_driver->GetEdmModeShortName(target->GetEdmMode());
        image = static_cast<int>(CTargetCollection::GetPrismKindIcon(targets ? targets->GetCurrentPrismKind(side) : 1, 1));
    }
    CRect client;
    if (button->m_hWnd)
        button->GetClientRect(&client);
    // This runs on every idle update: the caption is measured only when the
    // caption, the picture or the button's width changed.
    CString shown;
    button->GetWindowText(shown);
    if (shown == caption && button->GetIcon() == image && client.Width() == m_targetButtonWidth)
        return;
    m_targetButtonWidth = client.Width();
    CHiDpi* dpi = KVGetApp() ? KVGetApp()->GetHiDpi() : nullptr;
    const int imageSide = dpi ? dpi->ScaleX(kTargetImageSide) : kTargetImageSide;
    // The picture stands right of the caption where both fit across the
    // button; the button would otherwise drop the picture for the words, so
    // on a narrow bar it goes above them.
    BYTE align = CCeButtonST::ST_ALIGN_HORIZ_RIGHT;
    if (image && button->m_hWnd) {
        CClientDC dc(button);
        CRect text(0, 0, 10000, 0);
        dc.DrawText(caption, &text, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        if (text.Width() + imageSide + 3 * kButtonGap > client.Width())
            align = CCeButtonST::ST_ALIGN_VERT;
    }
    button->SetWindowText(caption);
    button->SetAlign(align, FALSE);
    button->SetIcon(image, CSize(kTargetImageSide, kTargetImageSide));
    // The bar's set has one picture per kind: a disabled button shows it too.
    kv::draw::PngPicture disabled;
    if (image && kv::nvui::LoadResourceImage(image, disabled)) {
        button->SetDisabledIcon(disabled.pixels(), imageSide, dpi ? dpi->ScaleY(kTargetImageSide) : kTargetImageSide);
    } else {
        button->SetDisabledIcon(kv::draw::Image{}, 0, 0);
    }
    button->Invalidate(FALSE);
}

void CT2DialogBar::OnUpdateGnssActive(CCmdUI* pCmdUI)
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    pCmdUI->Enable(g2 && g2->IsReceiverActive());
}

void CT2DialogBar::SetCaption(CBtn* button, const CString& caption)
{
    if (!button)
        return;
    CString shown;
    button->GetWindowText(shown);
    if (shown != caption) {
        button->SetWindowText(caption);
        button->Invalidate(FALSE);
    }
}

void CT2DialogBar::OnUpdateGnssSkyPlot(CCmdUI* pCmdUI)
{
    OnUpdateGnssActive(pCmdUI);
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr)
        SetCaption(GetButton(IDC_T2_GNSS_SKYPLOT), g2->GetSatelliteCountText());
}

void CT2DialogBar::OnUpdateGnssDisplay(CCmdUI* pCmdUI)
{
    OnUpdateGnssActive(pCmdUI);
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr)
        SetCaption(GetButton(IDC_T2_GNSS_DISPLAY), g2->GetQualityText());
}

void CT2DialogBar::OnUpdateGnssMeasure(CCmdUI* pCmdUI)
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    pCmdUI->Enable(g2 && g2->IsReceiverActive() && g2->CanMeasure());
    CBtn* button = GetButton(IDC_T2_GNSS_MEASURE);
    if (!g2 || !button)
        return;
    const int check = g2->IsMeasuring() ? 1 : 0;
    if (button->GetCheck() != check)
        button->SetCheck(check);
    SetCaption(button, g2->GetSolutionText());
}

void CT2DialogBar::OnLiveObservation(const Shot& shot)
{
    m_liveShot = shot;
    ProcessMeasuredShot(shot);
}
