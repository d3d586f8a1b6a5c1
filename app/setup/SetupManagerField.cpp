// Work from an oriented station: turning to and checking the backsight,
// check points, multiple sets, moving the instrument and the benchmark.
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/tsui/FieldCheckDlgs.h"
#include "app/tsui/MultiSetDlg.h"
#include "app/tsui/OrientateSetupDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "model/CgPoint.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_TURN_TITLE = 25997;
constexpr UINT IDS_NOT_ORIENTED = 25998;
constexpr UINT IDS_OBSERVE_CHECK_BS = 25999;
constexpr UINT IDS_TURN_AND_SEARCH = 15103;
constexpr UINT IDS_TURN = 25974;
constexpr UINT IDS_PROGRESS_TITLE = 15812;
constexpr UINT IDS_PROGRESS_WAIT = 27613;
constexpr UINT IDS_PICK_CHECK_POINT = 25995;
constexpr UINT IDS_CHECK_TITLE = 26084;
constexpr UINT IDS_STATION_REFUSED = 15497;
constexpr UINT IDS_OBSERVE_POINT = 25982;
constexpr UINT IDS_MULTISET_TITLE = 26007;
constexpr UINT IDS_MULTISET_USE_SETUP = 26008;
constexpr UINT IDS_MOVE_TITLE = 26000;
constexpr UINT IDS_MOVE_START = 26001;
constexpr UINT IDS_MOVE_MEASURE = 26002;
constexpr UINT IDS_MOVE_CONFIRM = 26003;
constexpr UINT IDS_MOVE_NOW = 26004;
constexpr UINT IDS_MOVE_RETRY = 26005;
constexpr UINT IDS_MOVE_SETUP = 26006;
constexpr UINT IDS_BENCHMARK = 25993;
constexpr UINT IDS_PICK_BENCHMARK = 25994;
constexpr int kPicked = 2382;
constexpr int kSearchLockOnly = 32;
constexpr int kStorePlain = 120;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }
// Null when there is no application object or its main window is of another type, so callers test
// the result before use.
CMainFrame* Frame()
{
    CKestrovaApp* app = App();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}
CT2DialogBar* Bar()
{
    CMainFrame* frame = Frame();
    return frame ? frame->GetT2DialogBar() : nullptr;
}
void Refit()
{
    if (CMainFrame* frame = Frame())
        frame->RefitWindow();
}
void RestoreBarMode()
{
    if (CT2DialogBar* bar = Bar())
        bar->RestoreMeasurementMode();
}
// The select-point tool calls back through a plain function.
CSetupManager* g_pickManager = nullptr;
void EndPickTool()
{
    if (CMainFrame* frame = Frame())
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
}
void CheckPointPicked(int code, CgPointKV* point)
{
    if (CSetupManager* manager = g_pickManager)
        manager->OnCheckPointPicked(code, point);
}
void BenchmarkPicked(int code, CgPointKV* point)
{
    if (CSetupManager* manager = g_pickManager)
        manager->OnBenchmarkPicked(code, point);
}
}  // namespace

// Offers to turn the instrument to the stored backsight angles, then prepares the bar for the
// check observation whether or not it turned. The result therefore says only that a turn
// succeeded, not that the check mode is active.
int CSetupManager::TurnToBacksight()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2 || !t2->IsStationOriented()) {
        CPrompt(Text(IDS_TURN_TITLE)).ShowNotice(Text(IDS_NOT_ORIENTED));
        return 0;
    }
    CTargetCollection* targets = t2->GetTargets();
    CTarget* target = targets ? targets->GetCurrentTarget(2, 1) : nullptr;
    const int edmMode = target ? target->GetEdmMode() : 0;
    const Shot& bs = m_orientate.backsightShot;
    int turned = 0;
    // Shared by both offers below; search adds a prism search after a successful turn. It writes
    // turned through the reference capture, so a failed turn leaves the result at 0.
    auto turn = [&](bool search) {
        CWnd* progress = static_cast<CWnd*>(t2->ShowProgress(0, 4, Text(IDS_PROGRESS_TITLE), Text(IDS_PROGRESS_WAIT)));
        // The distance mode of the current target is set before the turn and the search; it is 0
        // when there is no target.
        t2->SetEdmMode(edmMode, 1, progress);
        int status = 0;
        if (t2->TurnTo(bs.hz, bs.zenith, 1, progress, &status) == 1) {
            turned = 1;
            if (search) {
                // The search is narrowed to the lock-only mode for this one call. The settings
                // read beforehand are written back afterwards, so the surveyor's own search mode
                // survives.
                CSearchSettings saved;
                t2->GetSearchSettings(&saved);
                CSearchSettings lockOnly = saved;
                lockOnly.searchMode = kSearchLockOnly;
                t2->SetSearchSettings(lockOnly);
                t2->SearchPrism(1, progress, nullptr, nullptr);
                t2->SetSearchSettings(saved);
            }
        }
        // Outside the success branch, so the progress window also goes when the turn failed.
        t2->HideProgress();
    };
    // A prism search makes no sense in a reflectorless mode, so such a target gets the plain turn
    // below. Answering no here does not lead to the second question, since the else belongs to
    // this outer condition.
    if (t2->HasPositioning() && t2->HasSearch() && !t2->IsReflectorlessMode(edmMode)) {
        if (CPrompt(Text(IDS_TURN_TITLE)).AskYesNo(Text(IDS_TURN_AND_SEARCH), 1) == 1)
            turn(true);
    } else if (t2->HasPositioning()) {
        // An integrated model turns without being asked, because the test before the || already
        // settles the condition.
        if (t2->IsIntegratedModel(1) || CPrompt(Text(IDS_TURN_TITLE)).AskYesNo(Text(IDS_TURN), 1) == 1)
            turn(false);
    }
    SetHud(Text(IDS_OBSERVE_CHECK_BS));
    SetBarMode(22);
    Refit();
    // Posted rather than sent, so the measurement starts from the message loop after this method
    // has returned.
    if (t2->IsIntegratedModel(1))
        if (CT2DialogBar* bar = Bar(); bar && bar->m_hWnd)
            bar->PostMessage(WM_COMMAND, IDC_T2_MEASURE, 0);
    return turned;
}

// Receives the observation that mode 22 produced. The bar and message are reset first, so a null
// observation simply ends the mode without a dialog.
void CSetupManager::CheckBacksight(Shot* observation)
{
    SetHud(CString());
    RestoreBarMode();
    if (observation) {
        CDlgCheckBs dialog;
        dialog.SetCheckShot(observation);
        dialog.DoModal();
    }
    Refit();
}

void CSetupManager::PickCheckPoint()
{
    m_checkPointPicked = 0;
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    // The callback is a plain function without a context argument, so the manager has to be in
    // this global before the tool can call back.
    g_pickManager = this;
    // The prompt is the tool's title; no name is offered.
    frame->ActivateSelectPointTool(1, Text(IDS_PICK_CHECK_POINT).GetString(), nullptr, &CheckPointPicked, 0,
                                   nullptr);
}

// Either ends the pick, restarts it, or arms mode 23 for the chosen point. MeasureCheckPoint then
// takes over and starts the next pick, so the cycle runs until a pick is cancelled or
// ClearCheckPoint is called.
void CSetupManager::OnCheckPointPicked(int code, CgPoint* picked)
{
    // The tool is ended before anything else because a refused station starts a new pick below;
    // ending it later would close that new pick.
    EndPickTool();
    if (code != kPicked || !picked) {
        RestoreBarMode();
        return;
    }
    if (m_orientate.IsStationPoint(picked->getName())) {
        CPrompt(Text(IDS_CHECK_TITLE)).ShowMessage(Text(IDS_STATION_REFUSED));
        PickCheckPoint();
        return;
    }
    // The flag makes IsCheckPointPicked hand out m_workPoint. The benchmark steps use the same
    // point object, so the flag, not the point's content, tells whether a check point is waiting.
    m_checkPointPicked = 1;
    picked->getPnt(&m_workPoint);
    CString hud;
    hud.Format(Text(IDS_OBSERVE_POINT).GetString(), m_workPoint.GetIdTxt().GetString());
    SetHud(hud);
    SetBarMode(23);
}

void CSetupManager::MeasureCheckPoint(Shot* observation)
{
    Pnt* known = IsCheckPointPicked();
    if (!known || !observation) {
        PickCheckPoint();
        return;
    }
    // The dialog gets a copy, so whatever it does to the point leaves m_workPoint unchanged.
    Pnt knownCopy = *known;
    CDlgCheckShot dialog;
    // The shot is stored under the next identifier, not under the name of the known point.
    // Cancelling stores nothing, but the next pick starts either way.
    if (dialog.DoCheck(&knownCopy, observation, nullptr) == IDOK)
        StoreShot(observation, kStorePlain, GetNextPointId());
    PickCheckPoint();
}

void CSetupManager::ClearCheckPoint()
{
    m_checkPointPicked = 0;
    SetHud(CString());
    RestoreBarMode();
}

CMultiSetListDlg* CSetupManager::GetMultiSetListDialog()
{
    if (!m_multiSetListDialog)
        m_multiSetListDialog = std::make_unique<CMultiSetListDlg>();
    return m_multiSetListDialog.get();
}

// Works as a small state machine: step 0 begins a run, 1 takes over a finished setup, 2 adds an
// observation and 3 shows the list. The first three lead to step 3 by recursion, and OK there
// waits in bar mode 3 for the observation that step 2 receives.
void CSetupManager::RunMultiSet(int step, Shot* observation)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CMultiSetListDlg* list = GetMultiSetListDialog();
    switch (step) {
    case 0: {
        if (t2 && t2->IsStationOriented()) {
            CPrompt ask(Text(IDS_MULTISET_TITLE));
            ask.SetHelpFile(L"measurement_mode_muti_set.htm");
            if (ask.AskYesNo(Text(IDS_MULTISET_USE_SETUP), 1) == 1) {
                // Reusing the present setup turns its backsight shot into the first observation of
                // the series, so the backsight need not be measured again. Declining falls through
                // to a new setup.
                const Pnt* bs = m_orientate.GetBacksightPnt();
                const CString name = bs ? bs->GetIdTxt() : CString();
                list->StartSeries(name);
                list->AddObservation(name, m_orientate.backsightShot);
                m_multiSetOrientation = m_orientate;
                RunMultiSet(3);
                return;
            }
        }
        RunBacksightSetup(1);
        return;
    }
    case 1: {
        if (m_setupDialog)
            m_setupDialog->GetSummary(m_workSummary);
        // Copied because the next call cancels the running setup, while its orientation is still
        // needed afterwards.
        const SetupSummary summary = m_workSummary;
        RunBacksightSetup(3);
        m_multiSetOrientation = summary.setupOrientation;
        // Shows the orientation of this run on the map; when the list is closed, step 3 draws the
        // current one again.
        DrawOrientation(&m_multiSetOrientation);
        const Pnt* bs = m_multiSetOrientation.GetBacksightPnt();
        list->StartSeries(bs ? bs->GetIdTxt() : CString());
        RunMultiSet(3);
        return;
    }
    case 2: {
        SetHud(CString());
        const CString name = list->GetCurrentPointName();
        // Without a current point or an observation the run stops here: the list is not shown
        // again.
        if (name.IsEmpty() || !observation)
            return;
        list->AddObservation(name, *observation);
        RunMultiSet(3);
        return;
    }
    case 3: {
        // OK means that another observation follows. Any other result ends the run and puts back
        // the map drawing, the bar mode and the message.
        if (list->DoModal() == IDOK) {
            SetBarMode(3);
            CString hud;
            hud.Format(Text(IDS_OBSERVE_POINT).GetString(), list->GetCurrentPointName().GetString());
            SetHud(hud);
            return;
        }
        DrawOrientation(&m_orientate);
        RestoreBarMode();
        SetHud(CString());
        if (NDCView* view = app ? app->GetNDCView() : nullptr)
            view->UpdateDisplay(0);
        return;
    }
    default: return;
    }
}

void CSetupManager::ApplyBacksightSet(SetupSummary* summary)
{
    if (summary)
        ApplyReciprocalAdjustment(summary);
}

// Step 0 cancels, step 1 asks and starts measuring the new station in mode 24, and step 2
// reconnects the instrument there and begins a setup on it.
void CSetupManager::MoveInstrument(int step, Pnt* newStation)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    auto ask = [](UINT text) {
        CPrompt prompt(Text(IDS_MOVE_TITLE));
        prompt.SetHelpFile(L"Move_Instrument.htm");
        return prompt.AskOkCancel(Text(text)) == 1;
    };
    switch (step) {
    case 0:
        RestoreBarMode();
        SetHud(CString());
        return;
    case 1:
        SetHud(CString());
        if (!ask(IDS_MOVE_START))
            return;
        SetBarMode(24);
        SetHud(Text(IDS_MOVE_MEASURE));
        return;
    case 2: {
        SetHud(CString());
        // The questions are asked one after the other, and a refusal skips the rest. The
        // instrument is tested last, so both are asked even when there is none.
        if (!ask(IDS_MOVE_CONFIRM) || !ask(IDS_MOVE_NOW) || !t2)
            return;
        // Every try is the surveyor's: the loop ends when the instrument
        // answers or the surveyor gives up.
        for (;;) {
            // Each try drops the old connection before connecting again. Giving up returns at
            // once, with the instrument disconnected and no setup started.
            t2->Disconnect(1);
            if (t2->Connect(nullptr) == 1)
                break;
            CPrompt retry(Text(IDS_MOVE_TITLE));
            retry.SetHelpFile(L"Move_Instrument.htm");
            if (retry.AskYesNo(Text(IDS_MOVE_RETRY), 1) != 1)
                return;
        }
        if (!ask(IDS_MOVE_SETUP) || !newStation)
            return;
        // A temporary orientation serves only to look up the stored point that carries the new
        // station's identifier.
        COrientate lookup;
        lookup.SetStationPointId(newStation->GetIdTxt());
        // The station being left becomes the backsight of the new setup, so it is read before that
        // setup starts. For a move from A to B, the dialog is offered station B and backsight A.
        CgPoint* oldStation = m_orientate.stationPoint;
        RunBacksightSetup(0, nullptr, nullptr, lookup.stationPoint, oldStation);
        return;
    }
    default: return;
    }
}

// Starts mode 21 with an empty benchmark point and the target height converted from metres.
// ShootBenchmark later passes both to its dialog by address.
void CSetupManager::StartBenchmark()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    SetHud(Text(IDS_BENCHMARK));
    SetBarMode(21);
    m_workPoint.InitPnt();
    const double metres = t2 ? t2->GetTargetHeight(4) : 0.0;
    m_benchmarkHeight = util ? util->ConvertLength(metres, 1, 0) : metres;
}

void CSetupManager::ShootBenchmark(Shot* observation)
{
    SetHud(CString());
    RestoreBarMode();
    if (!observation)
        return;
    // Kept in a member because choosing a point on the map ends this method; OnBenchmarkPicked
    // needs the shot to reopen the dialog.
    m_benchmarkShot = *observation;
    CDlgShootBm dialog;
    dialog.SetBenchmarkPoint(&m_workPoint);
    dialog.SetObservation(&m_benchmarkShot);
    dialog.SetInstrumentHeight(&m_benchmarkHeight);
    // Only the pick result continues to the map; any other way of closing the dialog finishes the
    // benchmark.
    if (dialog.DoModal() != CDlgShootBm::kPick)
        return;
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    g_pickManager = this;
    frame->ActivateSelectPointTool(1, Text(IDS_PICK_BENCHMARK).GetString(), nullptr, &BenchmarkPicked, 0, nullptr);
}

void CSetupManager::OnBenchmarkPicked(int code, CgPoint* picked)
{
    EndPickTool();
    // A cancelled pick keeps the point picked before.
    if (code == kPicked && picked)
        picked->getPnt(&m_workPoint);
    // A separate copy, since ShootBenchmark assigns its argument to m_benchmarkShot. The dialog
    // then reopens with the same shot and the point just picked, so dialog and map can alternate
    // as often as needed.
    Shot again = m_benchmarkShot;
    ShootBenchmark(&again);
}
