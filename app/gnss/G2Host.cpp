/*
 * Gives the GNSS code its way into the running program: the instrument bar, main window, map view,
 * setup manager, point store and raw file. Methods that need one of these look up the application
 * object on the call and follow pointers from it, testing for null, so without the program part
 * they do nothing or return a neutral value. A recorded point is named and classified by
 * PrepareRecordedPoint and written by StoreMeasuredPoint; AdvancePointId and AddToLinework then
 * work from the stored point. The state kept here is the pair of dialog window handles, which are
 * atomic because two threads use them; the modeless reference dialogs belong to the G2 object.
 */
#include "app/gnss/G2Host.h"

#include <atomic>
#include <cerrno>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>

#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/gnssui/GPSDlgLogCtrl.h"
#include "app/gnssui/GPSDlgRefAuto.h"
#include "app/gnssui/GPSDlgRefKnown.h"
#include "app/gnssui/GPSMeasureDlg.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "compute/StatusRecords.h"
#include "compute/crds.h"
#include "core/msgbox.h"
#include "ui/CLoadStr.h"
#include "app/mainframe/MainFrame.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/tsui/T2DialogBar.h"
#include "core/timeapi.h"

namespace {

// The cast yields null when there is no application object or it is of another class, so callers
// test the result before use.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

// Null when the application is missing, when its main window is not a CMainFrame, or when the
// frame has no bar, so callers need just one test for the whole chain.
CT2DialogBar* Bar()
{
    CKestrovaApp* app = App();
    CMainFrame* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetT2DialogBar() : nullptr;
}

}  // namespace

void G2Host::InstrumentChanged()
{
    if (CT2DialogBar* bar = Bar())
        bar->OnInstrumentChanged();
}

void G2Host::NotifyBar()
{
    CT2DialogBar* bar = Bar();
    // The bar object can exist without a window. In the Windows API a post to a null handle goes
    // to the calling thread's own queue, so the handle is tested first. Posting rather than
    // sending lets the caller go on without waiting for the layout.
    if (bar && bar->GetSafeHwnd())
        ::PostMessage(bar->GetSafeHwnd(), 3, 0, 0);
}

// Any thread: the instrument bar shows the box on the user-interface thread.
void G2Host::PostMessageBox(const CString& title, const CString& text, int openCoordSys, int openProfile)
{
    if (CT2DialogBar* bar = Bar())
        bar->PostMessageBox(title, text, openCoordSys, openProfile);
}

namespace {
// Set on the user-interface thread, read on the monitor thread.
std::atomic<HWND> g_targetWindows[3] = {};
}

// The main window has no slot, because PostRegistered finds it through the application. The test
// also keeps the index inside the array. A null window clears the slot, after which posts to that
// dialog are dropped.
void G2Host::SetTargetWindow(Target target, HWND window)
{
    if (target == MeasureDialog || target == ReferenceDialog)
        g_targetWindows[target].store(window);
}

HWND G2Host::GetTargetWindow(Target target)
{
    return target == MeasureDialog || target == ReferenceDialog ? g_targetWindows[target].load() : nullptr;
}

void G2Host::PostRegistered(Target target, const char* name)
{
    if (!name)
        return;
    // A dialog target without a window loses the message; it is not passed on to the main window
    // instead.
    if (target != MainWindow) {
        // The handle is read once into a local, so the window tested is the window posted to, even
        // when the other thread changes the slot in between. RegisterWindowMessage gives equal
        // names equal numbers, so sender and receiver need to share just the name.
        if (HWND window = GetTargetWindow(target))
            ::PostMessage(window, ::RegisterWindowMessage(CString(name)), 0, 0);
        return;
    }
    CKestrovaApp* app = App();
    CWnd* frame = app ? app->m_pMainWnd : nullptr;
    if (frame && frame->GetSafeHwnd())
        ::PostMessage(frame->GetSafeHwnd(), ::RegisterWindowMessage(CString(name)), 0, 0);
}

void G2Host::PlaySound(int event)
{
    if (CKestrovaApp* app = App())
        app->playSound(event);
}

DWORD G2Host::TickCount() { return ::GetTickCount(); }

UINT G2Host::InstrumentType()
{
    CKestrovaApp* app = App();
    return app ? app->GetInstType() : 0;
}

int G2Host::IsOnboard()
{
    CKestrovaApp* app = App();
    return app ? app->GetOnboardMode() : 0;
}

// This one program drives total stations as well as receivers, so the
// surveyor may always go from one to the other.
int G2Host::CanSwitchInstrument() { return 1; }

// Changes the three values in place. Lengths are converted first and the localisation runs on the
// result, so its parameters apply to job units; swapping the steps would feed it metres. Without
// an application the values stay as they came.
void G2Host::ToJobGrid(double& north, double& east, double& elevation)
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    if (const CSurveyUtility* units = app->GetSurveyUtility()) {
        // Unit code 1 is metres and 0 the job's unit, the same pair that MetresToJob passes.
        north = units->ConvertLength(north, 1, 0);
        east = units->ConvertLength(east, 1, 0);
        elevation = units->ConvertLength(elevation, 1, 0);
    }
    // TransformPoint takes east before north, the reverse of this method's own parameters.
    if (const CLTParamDlg* localisation = app->GetLTParamDlg())
        localisation->TransformPoint(&east, &north, &elevation);
}

// The inverse of MetresToJob. Without a survey utility the value comes back unchanged.
double G2Host::JobToMetres(double value)
{
    CKestrovaApp* app = App();
    const CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr;
    return units ? units->ConvertLength(value, units->GetLengthUnit(0), 1) : value;
}

void G2Host::ShowTrack(double north, double east, double elevation, double speed, double course)
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateTrackedPosition(north, east, elevation, speed, course);
}

void G2Host::CenterMap(double north, double east, double elevation)
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        // Pnt is built with east first, so the two coordinates change places here.
        view->CenterOnPoint(Pnt(east, north, elevation), 0);
    }
}

// Goes through the virtual RedrawMap, so a subclass that overrides that one changes this one as
// well.
void G2Host::RefreshMap() { RedrawMap(); }

void G2Host::RedrawMap()
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

void G2Host::ShowReadout(const G2Data& data)
{
    CKestrovaApp* app = App();
    CMainFrame* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (CObservationToolbar* readout = frame ? frame->GetObservationToolbar() : nullptr)
        readout->ShowGnssPosition(data);
}

// The sky plot is a modal dialog of the bar here: while it shows, the map
// is not behind it to be panned.
int G2Host::IsSkyPlotShown() { return 0; }

void G2Host::SetFollowButton(int pressed)
{
    CT2DialogBar* bar = Bar();
    if (CBtn* button = bar ? bar->GetButton(IDC_T2_GNSS_PAN) : nullptr)
        if (button->m_hWnd)
            button->SetCheck(pressed ? BST_CHECKED : BST_UNCHECKED);
}

void G2Host::RunGnssDialog(int mode)
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    if (!g2)
        return;
    switch (mode) {
    case 23:
        // A check shot needs its known point first: the surveyor picks it,
        // and the next measure command runs the occupation.
        if (CSetupManager* setup = app->GetSetupManager())
            if (!setup->IsCheckPointPicked()) {
                setup->PickCheckPoint();
                break;
            }
        [[fallthrough]];
    // The occupation modes share one dialog built on the stack, so nothing of it outlives the
    // call.
    case 17:
    case 29:
    case 31:
    case 32: {
        CGPSMeasureDlg dlg;
        dlg.DoModalForMode(mode);
        break;
    }
    case 33: {
        // Created on first use and then kept by the G2 object, since a modeless dialog has to
        // outlive this call. The static_cast below relies on this holder being filled with this
        // one type.
        if (!g2->m_referenceKnownDlg)
            g2->m_referenceKnownDlg = std::make_unique<CGPSDlgRefKnown>();
        auto* dlg = static_cast<CGPSDlgRefKnown*>(g2->m_referenceKnownDlg.get());
        dlg->ShowModeless(1);
        dlg->ResetPosition();
        break;
    }
    case 34:
    case 35: {
        if (!g2->m_referenceAutoDlg)
            g2->m_referenceAutoDlg = std::make_unique<CGPSDlgRefAuto>();
        auto* dlg = static_cast<CGPSDlgRefAuto*>(g2->m_referenceAutoDlg.get());
        dlg->ShowModeless(1);
        // Mode 35 passes 1 and mode 34 passes 0; the two modes differ in nothing else here.
        dlg->StartAveraging(mode == 35 ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

void G2Host::ShowNoPositionMessage()
{
    ::MessageBox(nullptr, CLoadStr(15620), CLoadStr(15606), MB_OK | MB_ICONEXCLAMATION);
}

// The handheld keeps the toolbox in its own program folder; anywhere else
// there is none and nothing starts.
int G2Host::RunToolbox()
{
    const std::filesystem::path program = "/Program Files/GNSS Toolbox/Toolbox.exe";
    std::error_code error;
    // The overload with an error code answers false for a path that cannot be examined instead of
    // throwing.
    if (!std::filesystem::is_regular_file(program, error))
        return 0;
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, nullptr) != 0)
        return 0;
    int status = 0;
    // Blocks until the toolbox exits and collects the child process; a signal that interrupts the
    // wait just restarts it. The exit status is not looked at, so a result of 1 means started and
    // ended, not succeeded.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 1;
}

namespace {
constexpr UINT IDS_CONNECT_TITLE = 26418;
constexpr UINT IDS_REFERENCE_CONNECTED = 26419;
constexpr UINT IDS_ASK_RAW_LOGGING = 15141;
constexpr UINT IDS_DO_NOT_ASK_AGAIN = 15455;
}  // namespace

int G2Host::SetDictionaryFolder(CGPSPosition& service, const CString& title)
{
    return service.SetDictionaryFolder(title);
}

int G2Host::InitCoordSys(CGPSPosition& service) { return service.InitCoordSys(1, 0); }

int G2Host::AskRawLogging()
{
    // The braces matter: with parentheses this line would be read as the declaration of a
    // function.
    CPrompt prompt{CString(CLoadStr(IDS_CONNECT_TITLE))};
    return prompt.AskYesNo(CString(CLoadStr(IDS_ASK_RAW_LOGGING)), 1) == 1 ? 1 : 0;
}

void G2Host::ShowRawLogging()
{
    CGPSDlgLogCtrl dlg;
    dlg.DoModal();
}

void G2Host::EditProfile(CGPSConfig& profiles) { profiles.EditProfile(); }

int G2Host::ShowReferenceNotice()
{
    CPrompt prompt{CString(CLoadStr(IDS_CONNECT_TITLE))};
    prompt.ShowNotice(CString(CLoadStr(IDS_REFERENCE_CONNECTED)), CString(CLoadStr(IDS_DO_NOT_ASK_AGAIN)), nullptr,
                      594, 628);
    // Read after ShowNotice, when the surveyor has had the chance to tick the box.
    return prompt.GetCheck();
}

void G2Host::ShowObservationToolbar(int show)
{
    CKestrovaApp* app = App();
    if (CMainFrame* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr)
        frame->ShowObservationToolbar(show);
}

void G2Host::WaitCursor(int on)
{
    // The calls are counted, so an "on" must be matched by one "off" or the wait cursor stays.
    if (CKestrovaApp* app = App())
        app->DoWaitCursor(on ? 1 : -1);
}

namespace {
constexpr int kLineCommandLine = 2332;
constexpr int kLineCommandSpline = 2333;
constexpr int kLineCommandArc = 2334;
constexpr int kKindFigure = 2;
constexpr int kKindPlain = 12;
constexpr UINT IDS_RECORDING_STOPPED = 26987;
}  // namespace

int G2Host::PrepareRecordedPoint(Pnt& point)
{
    CKestrovaApp* app = App();
    if (!app)
        return kKindPlain;
    CSetupManager* setup = app->GetSetupManager();
    if (setup && setup->GetNextPointId().IsEmpty())
        setup->SetNextPointId(CString());
    point.SetIdTxt(setup ? setup->GetNextPointId() : CString());
    CString description;
    app->GetCurrentDescription(description);
    point.SetDesc(description);
    // Keeps a note left in a reused point object from being stored with the new point.
    point.note.Empty();
    const FeatureControl* feature = app->GetCurrentFeature();
    return feature && (feature->c.lineFlag == L'y' || feature->c.lineFlag == L'Y') ? kKindFigure : kKindPlain;
}

int G2Host::StoreMeasuredPoint(Pnt& point, int kind, const std::function<void(const Pnt&)>& record)
{
    CKestrovaApp* app = App();
    auto* store = app ? dynamic_cast<CSvPnts*>(app->GetPointsBase()) : nullptr;
    if (!store)
        return 0;
    const int command = app->GetLineCommand();
    // Arc (2334) and spline (2333) commands give geometry 2; a plain line, or no command at all,
    // gives 1.
    const int geometry = command == kLineCommandArc || command == kLineCommandSpline ? 2 : 1;
    // A named local, so that it is still alive while StorePoint runs below; a temporary would be
    // gone at the end of its own statement.
    const CSvPnts::LogAs log(store, record);
    // Never over a stored point: another tool may have taken the name since
    // the identifier was set.
    return store->StorePoint(&point, 0, 1, crds_roleMeas(), kind, 0, geometry, 0, command, 1) == 1 ? 1 : 0;
}

void G2Host::AdvancePointId(const CString& stored)
{
    CKestrovaApp* app = App();
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        setup->SetNextPointId(stored, 0, 1);
}

double G2Host::MetresToJob(double metres)
{
    CKestrovaApp* app = App();
    const CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr;
    return units ? units->ConvertLength(metres, 1, 0) : metres;
}

void G2Host::WriteGnssPoint(const Pnt& point, double l1Height, double measuredHeight, double timeOfDay,
                            const G2DataStatistics& stats)
{
    CKestrovaApp* app = App();
    if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
        raw->WriteGnssPoint(point, l1Height, measuredHeight, timeOfDay, stats, CTDSRaw::GnssOffset(), 0, 0);
}

void G2Host::AddToLinework(const Pnt& point)
{
    CKestrovaApp* app = App();
    const int command = app ? app->GetLineCommand() : 0;
    // A command other than 0 implies that the application was found, so the pointer needs no
    // second test here or below.
    CFigures* figures = command != 0 ? app->GetFigures() : nullptr;
    if (!figures)
        return;
    // The figure returned need not be the one that was active, so its number is written back to
    // both the state record and the figure list.
    if (FigInfo* figure = figures->AddPoint(&point, command, app->GetCurrentFeature(), figures->GetActiveFigure(), 0, 0)) {
        if (TscStat* state = app->GetState())
            state->figureId = figure->num;
        figures->SetActiveFigure(figure->num);
    }
    // Done even when no figure came back: an arc command covers one arc, and the next point
    // continues with lines.
    if (command == kLineCommandArc)
        app->SetLineCommand(kLineCommandLine);
}

void G2Host::ShowRecordingStopped(const CString& id)
{
    CString text;
    // The identifier goes in as a plain character pointer, because a CString object cannot pass
    // through variable arguments portably.
    text.Format(CString(CLoadStr(IDS_RECORDING_STOPPED)), id.GetString());
    ::MessageBox(nullptr, text, CXGDialog::GetAppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

G2Host& G2Host::System()
{
    static G2Host host;
    return host;
}
