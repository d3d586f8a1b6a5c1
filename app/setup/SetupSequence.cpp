// The station setup sequence: method, setup dialog, one or several backsight
// observations, the result, and the prism lock and setup checks around it.
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "app/tsui/DlgBacksightMethod.h"
#include "app/tsui/DlgMultiBacksight.h"
#include "app/tsui/OrientateResultDlg.h"
#include "app/tsui/OrientateSetupDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_OBSERVE_BACKSIGHT = 25953;
constexpr UINT IDS_NOT_SET_UP_TITLE = 25989;
constexpr UINT IDS_ASK_SET_UP = 25990;
constexpr UINT IDS_NOT_SET_UP = 25991;
constexpr UINT kRadioModel = 0x20001;
constexpr int kBacksightMode = 18;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }

CT2DialogBar* Bar(CKestrovaApp* app)
{
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetT2DialogBar() : nullptr;
}

bool Connected(CKestrovaApp* app)
{
    T2* t2 = app ? app->GetT2() : nullptr;
    return t2 && t2->IsConnected();
}
}  // namespace

void CSetupManager::SetHud(const CString& text)
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(text, 0);
}

void CSetupManager::ClearTargetArrow()
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->ClearTargetArrow();
}

void CSetupManager::SetBarMode(int mode)
{
    if (CT2DialogBar* bar = Bar(App()))
        bar->SetMeasurementMode(mode);
}

void CSetupManager::EndBacksightMode(int toDefaultMode)
{
    SetHud(CString());
    ClearTargetArrow();
    if (toDefaultMode)
        if (CT2DialogBar* bar = Bar(App()))
            bar->RestoreMeasurementMode();
}

void CSetupManager::DeleteSetupDialog()
{
    if (!m_setupDialog)
        return;
    if (m_setupDialog->m_hWnd)
        m_setupDialog->DestroyWindow();
    m_retiredSetupDialog = std::move(m_setupDialog);
}

void CSetupManager::DestroyMultiBacksightDialog()
{
    if (!m_multiBacksightDialog)
        return;
    if (m_multiBacksightDialog->m_hWnd)
        m_multiBacksightDialog->DestroyWindow();
    m_retiredMultiBacksightDialog = std::move(m_multiBacksightDialog);
}

void CSetupManager::ReleaseMultiBacksightDialog() { DestroyMultiBacksightDialog(); }

int CSetupManager::RunResultDialog(SetupSummary* summary)
{
    COrientateResultDlg dialog;
    dialog.SetSummary(*summary);
    const INT_PTR result = dialog.DoModal();
    if (result != IDCANCEL)
        dialog.GetSummary(*summary);
    return result == IDOK ? 1 : result == IDCANCEL ? 2 : static_cast<int>(result);
}

void CSetupManager::RunBacksightSetup(int step, SetupSummary* summary, Shot* observation, CgPoint* station,
                                      CgPoint* backsight)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    SetupSummary& s = m_workSummary;
    COrientate& o = s.setupOrientation;
    switch (step) {
    case 0:
    case 1: {
        if (!Connected(app)) {
            CInstProfDlg profile;
            profile.DoModal();
            if (!Connected(app))
                return;
        }
        m_afterSetup = nullptr;
        CDlgBacksightMethod method;
        if (method.DoModal() != IDOK)
            return;
        const int multiple = method.m_single ? 0 : 1;
        DestroyMultiBacksightDialog();
        DeleteSetupDialog();
        m_setupDialog = std::make_unique<COrientateSetupDlg>();
        if (multiple) {
            m_multiBacksightDialog = std::make_unique<CDlgMultiBacksight>();
            if (CT2DialogBar* bar = Bar(app))
                bar->m_setupMeasureKind =
                    method.m_multiAngles ? CT2DialogBar::kAnglesOnly : CT2DialogBar::kAnglesAndDistance;
        }
        o.Clear();
        o.stationPoint = station;
        o.backsightPoint = backsight;
        o.instrumentHeight = 0.0;
        o.heightSet = 1;
        o.backsightAzimuth = 0.0;
        o.stationSet = 1;
        s.directionOnly = 0;
        s.backsightIsPreviousStation = 0;
        if (!station && m_orientate.stationPoint) {
            o.stationPoint = m_orientate.stationPoint;
            const double metres = t2 ? t2->GetTargetHeight(4) : 0.0;
            o.instrumentHeight = util ? util->ConvertLength(metres, 1, 0) : metres;
            o.backsightAzimuth = m_orientate.backsightAzimuth;
            s.directionOnly = 1;
        }
        if (o.backsightPoint) {
            s.directionOnly = 0;
        } else if (m_orientate.backsightPoint) {
            o.backsightPoint = m_orientate.backsightPoint;
            s.directionOnly = 0;
        }
        // Moved forward along a traverse: the last traverse station becomes
        // the backsight and the point it shot the station.
        {
            const TravStat& trav = m_status.trav;
            COrientate lookup;
            lookup.SetStationPointId(trav.pnt4.GetIdTxt());
            lookup.SetBacksightPointId(trav.pnt5.GetIdTxt());
            if (lookup.stationPoint && lookup.backsightPoint && o.stationPoint &&
                o.stationPoint->getName() == lookup.stationPoint->getName()) {
                o.backsightPoint = lookup.stationPoint;
                o.stationPoint = lookup.backsightPoint;
                s.directionOnly = 0;
            }
        }
        if (multiple)
            s.directionOnly = 0;
        ClearTargetArrow();
        m_setupDialog->SetSummary(s);
        m_setupDialog->SetMultiSet(step == 1 ? 1 : 0);
        if (m_multiBacksightDialog) {
            m_multiBacksightDialog->ShowMode(1, 0);
            m_multiBacksightDialog->SetDisplayMode();
            m_backsightCounter = 0;
        } else {
            m_setupDialog->ShowModeless(1);
        }
        return;
    }
    case 2: {
        if (m_multiBacksightDialog) {
            CDlgMultiBacksight& multi = *m_multiBacksightDialog;
            if (m_backsightCounter == 0) {
                if (m_setupDialog)
                    m_setupDialog->GetSummary(s);
                o.heightSet = 1;
                o.instrumentHeight = multi.GetInstrumentHeight();
                o.stationPoint = multi.GetStationPoint();
            }
            if (m_backsightCounter >= multi.GetPointCount())
                return;
            o.backsightPoint = multi.GetStoredPoint(m_backsightCounter);
            SetHud(L"Observe BS: " + multi.GetPointId(m_backsightCounter));
            ++m_backsightCounter;
        } else {
            if (m_setupDialog)
                m_setupDialog->GetSummary(s);
            DeleteSetupDialog();
            SetHud(Text(IDS_OBSERVE_BACKSIGHT));
        }
        {
            CSuspendRedraw suspend;
            DrawOrientation(&o);
            ClearTargetArrow();
        }
        CT2DialogBar* bar = Bar(app);
        if (m_multiBacksightDialog && bar)
            bar->m_setupMeasureKind = s.directionOnly == 1 ? CT2DialogBar::kAnglesOnly : CT2DialogBar::kAnglesAndDistance;
        if (bar)
            bar->SetMeasurementMode(kBacksightMode);
        return;
    }
    case 3: {
        m_afterSetup = nullptr;
        if (m_setupDialog) {
            m_multiBacksightIndex = 0;
            DeleteSetupDialog();
        }
        CSuspendRedraw suspend;
        DrawOrientation(nullptr);
        SetHud(CString());
        ClearTargetArrow();
        return;
    }
    case 4: {
        EndBacksightMode(1);
        if (!observation)
            return;
        if (summary)
            s = *summary;
        o.backsightShot = *observation;
        o.backsightObserved = 1;
        ComputeCheckValues(&s);
        if (m_multiBacksightDialog) {
            CDlgMultiBacksight& multi = *m_multiBacksightDialog;
            const int reobserved = multi.StoreObservation(*observation);
            if (!reobserved && m_multiBacksightIndex + 1 < multi.GetPointCount()) {
                ++m_multiBacksightIndex;
                RunBacksightSetup(2);
            } else {
                multi.ShowMode(1, 1);
                multi.SetDisplayMode();
            }
            return;
        }
        const int result = RunResultDialog(&s);
        if (result == 1) {
            ApplyOrientation();
            DeleteSetupDialog();
            RunAfterSetup();
        } else if (result == 2) {
            RunBacksightSetup(3);
        } else {
            RunBacksightSetup(2);
        }
        return;
    }
    case 5: {
        EndBacksightMode(1);
        if (summary)
            s = *summary;
        if (!m_multiBacksightDialog)
            return;
        CDlgMultiBacksight& multi = *m_multiBacksightDialog;
        Shot oriented;
        multi.GetAdjustedPrimaryShot(oriented);
        s.directionOnly = 0;
        o.stationPoint = multi.GetStationPoint();
        o.backsightPoint = multi.GetPrimaryBacksightPoint();
        o.backsightShot = oriented;
        o.backsightObserved = 1;
        o.ComputeAzimuth();
        ComputeCheckValues(&s);
        const int result = RunResultDialog(&s);
        if (result == 1) {
            o.stationPoint = multi.GetStationPoint();
            o.backsightAzimuth = oriented.hz;
            o.stationSet = 1;
            // A refused circle has run this step again for the surveyor.
            if (!ApplyOrientation())
                return;
            DrawOrientation(&o);
            DestroyMultiBacksightDialog();
            m_multiBacksightIndex = 0;
            DeleteSetupDialog();
            RunAfterSetup();
        } else if (result == 2) {
            RunBacksightSetup(3);
            m_multiBacksightIndex = 0;
        } else {
            RunBacksightSetup(2);
        }
        return;
    }
    default:
        return;
    }
}

void CSetupManager::SuspendPrismLock()
{
    m_lockWasOn = 0;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!t2)
        return;
    if (t2->GetModelCode() == kRadioModel && t2->GetProfile() &&
        t2->GetProfile()->GetRadio().GetEffectiveConnection(t2->GetModelCode()) == 3)
        return;
    if (t2->GetLockState() == 1) {
        m_lockWasOn = 1;
        t2->SetLock(0, nullptr);
    }
}

void CSetupManager::RunAfterSetup()
{
    std::function<void()> next = std::move(m_afterSetup);
    m_afterSetup = nullptr;
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (next && t2 && t2->IsStationOriented())
        next();
}

int CSetupManager::EnsureStationSetup(int flag, std::function<void()> afterSetup)
{
    CKestrovaApp* app = App();
    const UINT type = app ? app->GetInstType() : 0;
    if (type == 4 || type == 16 || type == 32)
        return 1;
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && t2->IsStationOriented())
        return 1;
    if (flag == 1) {
        CPrompt notice(Text(IDS_NOT_SET_UP_TITLE), 4);
        notice.ShowNotice(Text(IDS_NOT_SET_UP));
    } else {
        CPrompt ask(Text(IDS_NOT_SET_UP_TITLE), 4);
        if (ask.AskYesNo(Text(IDS_ASK_SET_UP), 1) == 1) {
            RunBacksightSetup(0);
            // The setup runs on through its dialogs and the backsight shot;
            // the task that asked for it goes on when it is accepted.
            if (m_setupDialog || m_multiBacksightDialog)
                m_afterSetup = std::move(afterSetup);
        }
    }
    return t2 && t2->IsStationOriented() ? 1 : 0;
}
