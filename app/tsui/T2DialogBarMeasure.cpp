// The measure command of the instrument bar: level and target before the
// measurement, the measurement of the current mode, the result report and
// the hand-off of a good observation.
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/setup/LevelBubbleLogic.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/ReferenceLineDlg.h"
#include "app/setup/ResectionToolbar.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/T2.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/ManualDistanceDlg.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/tsui/T2DialogBar.h"
#include "app/staking/StakeBar.h"
#include "app/tsui/T2LevelDlg.h"
#include "compute/Pnt.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr double kUnset = -99999999.0;
constexpr UINT IDS_BAR_TITLE = 35500;
constexpr UINT IDS_INTEGRATED_TITLE = 15641;
constexpr UINT IDS_MEASURING = 34912;
constexpr UINT IDS_MEASURE_CAPTION = 22803;
constexpr UINT IDS_NOT_LEVEL_ASK = 15540;
constexpr UINT IDS_NOT_LEVEL_GO_ON = 15269;
constexpr UINT IDS_VERTICAL_SIGHT = 28471;
constexpr UINT IDS_ONBOARD_BUTTON = 15579;
constexpr int kErrorNone = 1;
constexpr int kErrorNotLevel = 4096;
constexpr int kErrorOnboard = 8192;
constexpr int kKindPlain = 120;
constexpr int kKindManualDistance = 2015;
constexpr int kStakeTrackingSettleMs = 1000;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
bool Unset(double v) { return v == kUnset; }

// The modes whose measurement is reduced through the station setup (stored,
// staked, checked): every mode but those that measure without one (none,
// measure only, the setups themselves, an occupied room, a reference line)
// and the one that never measures.
bool NeedsStationSetup(int mode)
{
    switch (mode) {
    case 0:
    case 3:
    case 4:
    case 18:
    case 19:
    case 28:
    case 36: return false;
    default: return true;
    }
}

// Where the instrument is not level the surveyor may level it first; the
// page registers itself as the driver's level window while it is open.
void OfferLevelDialog(T2* t2)
{
    if (!t2)
        return;
    CSuspendRedraw quiet;
    CT2LevelDlg dlg(AfxGetMainWnd());
    dlg.SetDriver(t2);
    dlg.DoModal();
}

}  // namespace

int CT2DialogBar::SlopeFromHorizontal(double horizontal, double zenithDegrees, double* slope)
{
    const double s = std::fabs(std::sin(zenithDegrees * 3.14159265358979323846 / 180.0));
    // A vertical sight has no horizontal distance to speak of: dividing by
    // a vanishing sine would make any typed distance an endless one.
    if (!std::isfinite(s) || s < 1e-9 || Unset(zenithDegrees))
        return 0;
    *slope = horizontal / s;
    return 1;
}

void CT2DialogBar::OnMeasure()
{
    static bool busy = false;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (busy || !t2)
        return;
    // Without a station setup nothing measured here could be stored: the
    // surveyor is told so and offered the setup, before the instrument
    // measures for nothing.
    // The button a tap pressed stands up again when nothing is measured.
    auto release = [this] {
        if (CBtn* button = GetButton(IDC_T2_MEASURE))
            button->SetCheck(0);
    };
    if (t2->IsConnected() && NeedsStationSetup(m_currentMode) && !t2->IsStationOriented()) {
        if (CSetupManager* setup = app->GetSetupManager())
            setup->EnsureStationSetup(0);
        release();
        return;
    }
    // Measuring is off: without a setup the surveyor is told that one is
    // needed and offered it, with one the modes to measure in are offered.
    if (m_currentMode == 36) {
        release();
        if (!t2->IsStationOriented()) {
            if (CSetupManager* setup = app->GetSetupManager())
                setup->EnsureStationSetup(0);
        } else {
            ShowModeMenu();
        }
        return;
    }
    // An instrument that cannot be told from another of its model is
    // confirmed before anything is sent to it for this measurement.
    if (!t2->ConfirmInstrument()) {
        release();
        return;
    }
    busy = true;
    m_measuring = true;
    m_driver = t2;
    int result = 0, status = 0;
    {
        // The map waits while the instrument measures; what the result leads
        // to (storing the point, a mode's own dialog) is shown.
        CSuspendRedraw suspend;
        t2->SetPulseMode(0);
        if (CBtn* button = GetButton(IDC_T2_MEASURE))
            button->UpdateWindow();
        auto* progress = static_cast<CWnd*>(t2->ShowProgress(0, 4, CString(CLoadStr(IDS_MEASURING)), CString()));
        m_measureProgress = progress;

        const CProfileT2* profile = t2->GetProfile();
        if (t2->HasLevelCommand() && profile && profile->GetCheckLevel() == 1 && !CheckLevel(progress)) {
            t2->HideProgress();
            CPrompt ask(CString(CLoadStr(IDS_BAR_TITLE)), 4);
            const CString goOn = CString(CLoadStr(IDS_NOT_LEVEL_GO_ON));
            if (ask.AskYesNo(CString(CLoadStr(IDS_NOT_LEVEL_ASK)), 1, CString(), nullptr, goOn.GetString()) == 1)
                OfferLevelDialog(t2);
            progress = static_cast<CWnd*>(t2->ShowProgress(0, 4, CString(CLoadStr(IDS_MEASURING)), CString()));
            m_measureProgress = progress;
        }

        const int kind = GetTargetKindForMode(m_currentMode);
        CTargetCollection* targets = t2->GetTargets();
        const int side = kind == 2 ? CTargetCollection::kBacksight : CTargetCollection::kForesight;
        if (const CTarget* target = targets ? targets->GetCurrentTarget(side) : nullptr)
            if (target->GetEdmMode() >= 0)
                t2->SetEdmMode(target->GetEdmMode(), 1, progress);
        int prism = 1;
        if (kind == 2) {
            t2->SetTargetType(2);
            prism = t2->SetPrism(2, 1, progress);
        } else {
            prism = t2->SetPrism(1, 1, progress);
            if (t2->GetTargetType() != 3)
                t2->SetTargetType(1);
        }
        if (prism) {
            if (auto* bar = dynamic_cast<CProgressWnd*>(progress))
                bar->SetText(L"");
            if (!m_closeAfterMeasurement)
                result = RunModeMeasurement(progress, &status);
        }
        m_measureProgress = nullptr;
        t2->HideProgress();
        if (!m_closeAfterMeasurement)
            OnMeasured(m_lastShot, result, status);
        if (CBtn* button = GetButton(IDC_T2_MEASURE))
            button->SetCheck(0);
    }
    const bool closing = std::exchange(m_closeAfterMeasurement, false);
    // The instrument is done: what the observation leads to may carry on
    // for long (a backsight accepted resumes the staking that asked for the
    // setup, with its own dialogs and measurements), so the button measures
    // again from here on.
    m_measuring = false;
    busy = false;
    if (result == 1 && !closing)
        HandOff();
    if (T2* now = app ? app->GetT2() : nullptr)
        now->SetTargetType(1);
    if (closing && app) {
        // The program was closed meanwhile: nothing of this observation is
        // kept, and the window goes through the queue, once this returns.
        app->FinishShutdown(1);
    }
}

int CT2DialogBar::CloseAfterMeasurement()
{
    if (!m_measuring)
        return 0;
    m_closeAfterMeasurement = true;
    if (auto* bar = dynamic_cast<CProgressWnd*>(m_measureProgress))
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 1;
}

int CT2DialogBar::RunModeMeasurement(CWnd* progress, int* status)
{
    T2* t2 = m_driver;
    Shot shot = m_lastShot;
    int result = 0;
    // The measure option of a workflow mode as the driver's kind: 2 angles
    // only, 1 with distance, 0 an option the mode does not know.
    auto kindOf = [](int option) { return option == kAnglesOnly ? 2 : option == kAnglesAndDistance ? 1 : 0; };
    switch (m_currentMode) {
    case 0:
    case 1:
    case 2:
    case 11:
    case 13:
    case 14:
    case 19:
    case 21:
    case 24:
    case 28:
        result = t2->Measure(&shot, 1, progress, status);
        break;
    case 3:
    case 4: {
        const int kind = kindOf(m_currentMode == 3 ? m_multiSetMeasureKind : m_resectionMeasureKind);
        if (!kind)
            return 0;
        result = t2->Measure(&shot, kind, progress, status);
        break;
    }
    case 5:
    case 6:
    case 12:
        // The dialogs choose what the next observation holds; the driver
        // measures its preset kind.
        t2->SetDefaultMeasureMode(
            (m_currentMode == 12 ? m_lineAngleMeasureKind : m_offsetMeasureKind) == kAnglesOnly ? 2 : 1);
        result = t2->Measure(&shot, 0, progress, status);
        break;
    case 7:
        result = MeasureDistanceOffset(&shot, progress, status);
        break;
    case 8:
        result = MeasureManualDistance(&shot, progress, status);
        break;
    case 9:
        result = EnterManualObservation(&shot, progress, status);
        break;
    case 10:
        result = MeasurePlanarProjection(&shot, progress, status);
        break;
    case 16:
        result = MeasureAnglesToForesight(&shot, progress, status);
        break;
    case 17:
        AdjustStakeTracking(progress);
        result = MeasureStakeShot(&shot, progress, status);
        break;
    case 18:
    case 22:
        // The backsight: angles only when the setup asks for a direction.
        if (m_setupMeasureKind == kAnglesOnly)
            result = MeasureAnglesToForesight(&shot, progress, status);
        else if (m_setupMeasureKind == kAnglesAndDistance)
            result = t2->Measure(&shot, 1, progress, status);
        else
            return 0;
        break;
    case 23: {
        CKestrovaApp* app = App();
        CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
        if (setup && setup->IsCheckPointPicked()) {
            result = t2->Measure(&shot, 1, progress, status);
            break;
        }
        // Nothing to check against yet: the pick starts and the last
        // observation is shown again.
        if (setup)
            setup->PickCheckPoint();
        return 1;
    }
    default:
        // Modes without a measurement of their own fail.
        return 0;
    }
    m_lastShot = shot;
    return result;
}

void CT2DialogBar::AdjustStakeTracking(CWnd* progress)
{
    T2* t2 = m_driver;
    if (!t2)
        return;
    // The stake shot follows the EDM mode the surveyor chose: a tracking
    // mode measures continuously, any other does not; the instrument needs
    // a moment to settle after the switch.
    const int trackingMode = t2->IsTrackingEdmMode(t2->GetEdmModeIndex()) ? 1 : 0;
    const int trackingOn = t2->GetTrackingMode() ? 1 : 0;
    if (trackingMode == trackingOn)
        return;
    t2->SetTrackingMode(trackingMode, 1, progress);
    std::this_thread::sleep_for(std::chrono::milliseconds(kStakeTrackingSettleMs));
}

namespace {

// The resection tool bar of the main window, when there is one.
CResectionToolbar* ResectionBar()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CResectionToolbar*>(frame->GetBar(CMainFrame::BarResection)) : nullptr;
}

} // namespace

void CT2DialogBar::HandOff()
{
    CKestrovaApp* app = App();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!setup)
        return;
    Shot shot = m_lastShot;
    switch (m_currentMode) {
    case 1: setup->QuickStoreShot(shot); break;
    case 2:
    case 9:
    case 16: setup->StoreShot(&shot, kKindPlain, setup->GetNextPointId()); break;
    case 8: setup->StoreShot(&shot, kKindManualDistance, setup->GetNextPointId()); break;
    case 7: setup->StoreShot(&shot, 2008, CString()); break;
    case 5: setup->AddAngleOffsetShot(&shot); break;
    case 6: setup->AddRemoteHeightShot(&shot); break;
    case 11: setup->AddLineIntersectionShot(&shot); break;
    case 19: setup->AddOccupyRoomShot(&shot); break;
    case 12: setup->AddLineAngleOffsetShot(&shot); break;
    case 13: setup->AddLineDistanceOffsetShot(&shot); break;
    case 14: setup->AddPerpendicularShot(&shot); break;
    case 10: setup->StoreShot(&shot, 2009, CString()); break;
    case 4:
        if (CResectionToolbar* bar = ResectionBar())
            bar->AddMeasurement(shot);
        break;
    case 28:
        if (m_referenceLine)
            m_referenceLine->OnMeasured(shot);
        break;
    case 17:
        // The staking bar guides from the observation (ProcessMeasuredShot);
        // the surveyor stores the stake with the store-stake button.
        break;
    case 3: setup->RunMultiSet(2, &shot); break;
    case 21: setup->ShootBenchmark(&shot); break;
    case 22: setup->CheckBacksight(&shot); break;
    case 23:
        // Without a picked point the measurement only started the pick.
        if (setup->IsCheckPointPicked())
            setup->MeasureCheckPoint(&shot);
        break;
    case 24: {
        Pnt stored;
        const int ok = setup->StoreShot(&shot, kKindPlain, setup->GetNextPointId(), &stored);
        setup->MoveInstrument(0);
        if (ok)
            setup->MoveInstrument(2, &stored);
        break;
    }
    case 18:
        setup->SuspendPrismLock();
        setup->RunBacksightSetup(4, nullptr, &shot);
        break;
    default: break;
    }
}

int CT2DialogBar::MeasureAnglesToForesight(Shot* shot, CWnd* progress, int* status)
{
    m_driver->SetPrism(1, 0, nullptr);
    return m_driver->Measure(shot, 2, progress, status);
}

int CT2DialogBar::MeasureManualDistance(Shot* shot, CWnd* progress, int* status)
{
    m_driver->SetPrism(1, 0, nullptr);
    if (m_driver->Measure(shot, 2, progress, status) != 1)
        return 0;
    m_driver->HideProgress();
    CManualDistanceDlg dialog;
    int result = 0;
    if (dialog.DoModal() == IDOK) {
        double slope = dialog.GetDistance();
        if (dialog.GetDistanceKind() == 0 && !SlopeFromHorizontal(dialog.GetDistance(), shot->zenith, &slope)) {
            CPrompt tell(CString(CLoadStr(IDS_BAR_TITLE)), 4);
            tell.ShowMessage(CString(CLoadStr(IDS_VERTICAL_SIGHT)));
        } else {
            shot->slopeDist = slope;
            result = 1;
        }
    }
    // The surveyor ended the entry; the driver has nothing to report.
    if (!result)
        m_driver->SetLastError(kErrorNone, 0);
    if (auto* bar = dynamic_cast<CProgressWnd*>(progress))
        bar->ShowWindow(SW_SHOW);
    return result;
}

int CT2DialogBar::EnterManualObservation(Shot* shot, CWnd* progress, int* status)
{
    (void)status;
    m_driver->HideProgress();
    CDlgManualShot dialog;
    dialog.m_entryMode = 1;
    CDlgManualShot::SetLastValues(m_lastShot.hz, m_lastShot.zenith, m_lastShot.slopeDist);
    const INT_PTR answer = dialog.DoModal();
    // The typed values stay the bar's last observation even when cancelled.
    shot->hz = dialog.m_hz;
    shot->zenith = dialog.m_zenith;
    shot->slopeDist = dialog.m_slope;
    CKestrovaApp* app = App();
    shot->targetHt = app->GetSurveyUtility()->ConvertLength(m_driver->GetTargetHeight(m_driver->GetTargetType()), 1, 0);
    if (auto* bar = dynamic_cast<CProgressWnd*>(progress))
        bar->ShowWindow(SW_SHOW);
    const int result = answer == IDOK && shot->slopeDist != 0.0 && !Unset(shot->slopeDist) ? 1 : 0;
    // No instrument was asked: a cancelled entry has no driver text to show.
    if (!result)
        m_driver->SetLastError(kErrorNone, 0);
    return result;
}

int CT2DialogBar::MeasureStakeShot(Shot* shot, CWnd* progress, int* status)
{
    const int result = m_driver->Measure(shot, 1, progress, status);
    if (m_status) {
        if (result == 1) {
            m_status->stake.shot = *shot;
        } else {
            m_status->stake.shot.hz = kUnset;
            m_status->stake.shot.zenith = kUnset;
            m_status->stake.shot.slopeDist = kUnset;
        }
    }
    if (m_driver->UsesHeightPresets())
        shot->targetHt = 0.0;
    return result;
}

int CT2DialogBar::CheckLevel(CWnd* progress)
{
    T2* t2 = m_driver;
    if (!t2 || !t2->HasLevelCommand())
        return 1;
    const int wasTracking = t2->SetTrackingMode(0, 1, progress);
    t2->ReadLevelOnce(progress);
    CLevelBubbleLogic level;
    const int ok = level.Update(nullptr);
    if (wasTracking == 1)
        t2->SetTrackingMode(1, 1, progress);
    return ok;
}

int CT2DialogBar::OnMeasured(const Shot& shot, int result, int status)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (result == 1) {
        ProcessMeasuredShot(shot);
        app->playSound(2);
        return 1;
    }
    if (!t2)
        return 1;
    // Cut off by a lost link: the surveyor is told of that once, by the
    // bar, and the measurement's own time-out or cancel adds nothing to it;
    // what it measured before the loss is not kept.
    const bool linkLost = t2->IsLinkLost() != 0;
    if (linkLost)
        ForgetObservations(1);
    int code = 0;
    const int error = linkLost ? kErrorNone : t2->GetLastError(&code);
    CString text;
    int symbol = 4;
    int callerStatus = status;
    if (error != kErrorNone && t2->GetStatusText(error, &callerStatus, code, &text, &symbol) && !text.IsEmpty()) {
        const bool integrated = t2->IsIntegratedModel(1) != 0;
        CPrompt prompt(CString(CLoadStr(integrated ? IDS_INTEGRATED_TITLE : IDS_BAR_TITLE)), symbol);
        if (integrated && error == kErrorOnboard)
            prompt.ShowMessage(text, CString(), CString(CLoadStr(IDS_ONBOARD_BUTTON)).GetString(), 3283);
        else
            prompt.ShowMessage(text);
        const CProfileT2* profile = t2->GetProfile();
        if (t2->GetLastError(nullptr) == kErrorNotLevel && t2->HasLevelCommand() && profile &&
            profile->GetCheckLevel() == 0)
            OfferLevelDialog(t2);
    }
    t2->SetLastError(0, 0);
    if (NDCView* view = app->GetNDCView())
        if (view->ClearTargetArrow())
            view->UpdateDisplay(0);
    return 1;
}

void CT2DialogBar::ProcessMeasuredShot(const Shot& shot)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (CObservationToolbar* readout = frame ? frame->GetObservationToolbar() : nullptr)
        readout->ShowTotalStationObservation(shot, shot, nullptr);
    if (!t2 || Unset(shot.slopeDist) || !t2->IsStationOriented())
        return;
    Pnt point;
    point.InitPnt();
    if (!t2->ComputeShotCoordinates(shot.hz, shot.zenith, shot.slopeDist, shot.targetHt, &point, 0, nullptr))
        return;
    if (CStakeBar* stake = frame ? frame->GetStakeBar() : nullptr)
        stake->SetLivePosition(shot);
    if (NDCView* view = app->GetNDCView()) {
        view->UpdateTrackedPosition(point.northing, point.easting, point.elevation, 0.0, 0.0);
        if (t2->GetFollowOnMap())
            view->CenterOnPoint(point, 0);
    }
}

int CT2DialogBar::ComputeLastShotPoint(Pnt* out)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2 || !out || Unset(m_lastShot.hz) || Unset(m_lastShot.zenith) || Unset(m_lastShot.slopeDist))
        return 0;
    return t2->ComputeShotCoordinates(m_lastShot.hz, m_lastShot.zenith, m_lastShot.slopeDist, m_lastShot.targetHt,
                                      out, 0, nullptr);
}

void CT2DialogBar::OnUpdateMeasure(CCmdUI* pCmdUI)
{
    KeepFocus keep;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    bool ready = false;
    if (t2 && t2->IsConnected()) {
        switch (m_currentMode) {
        case 0:
        case 3:
        case 18:
        case 19:
        case 28: ready = true; break;
        case 4: ready = ResectionBar() && ResectionBar()->HasSelectedPoint(); break;
        // Without a station setup, or with measuring off (36), the button
        // stays at hand so that a tap says why it cannot measure and offers
        // what it needs (OnMeasure) instead of doing nothing.
        default: ready = true; break;
        }
    }
    pCmdUI->Enable(ready);
    // Automatic target recognition shows on the button it aims for.
    // The button keeps its "Measure" caption otherwise, so that it reads
    // as what it does in every mode.
    SetCaption(GetButton(IDC_T2_MEASURE),
               ready && t2->GetAtrMode() == 1 ? CString(L"ATR") : CString(CLoadStr(IDS_MEASURE_CAPTION)));
}
