// The setup manager's part in the measurement modes where no prism can stand.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/setup/MeasureModeGeometry.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/AngleOffsetDlg.h"
#include "app/tsui/LineModeDlg.h"
#include "app/tsui/OccupyRoomDlg.h"
#include "app/tsui/PlanarProjDlg.h"
#include "app/project/CgPointKV.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"
#include "app/tsui/T2DialogBar.h"

namespace {
constexpr double kUnset = -99999999.0;
constexpr int kMeasureCommand = 2587;
constexpr int kPicked = 2382;

// The select-point tool calls back through a plain function: the manager
// whose perpendicular point is being picked waits here.
CSetupManager* g_perpendicularManager = nullptr;

// Which plane point is being picked (3 A, 4 B) and for which manager.
CSetupManager* g_planeManager = nullptr;
int g_planePick = 0;

void PlanePicked(int result, CgPointKV* point)
{
    CSetupManager* manager = g_planeManager;
    g_planeManager = nullptr;
    if (manager)
        manager->OnPlanePointPicked(result, point);
}

void PerpendicularPicked(int result, CgPointKV* point)
{
    CSetupManager* manager = g_perpendicularManager;
    g_perpendicularManager = nullptr;
    if (manager)
        manager->OnPerpendicularPointPicked(result, point);
}

CT2DialogBar* ModeBar()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetT2DialogBar() : nullptr;
}
}

int CSetupManager::EndModeDialog(int result)
{
    CT2DialogBar* bar = ModeBar();
    if (result == IDCANCEL) {
        if (bar)
            bar->RestoreMeasurementMode();
        return 0;
    }
    // The next observation starts at once, without a tap on the bar.
    if (m_quickMeasureMode == 1 && bar && bar->m_hWnd)
        bar->PostMessage(WM_COMMAND, MAKEWPARAM(kMeasureCommand, 0), 0);
    return 1;
}

int CSetupManager::RunAngleOffset(Shot* shot, int remoteHeight, int reset)
{
    if (!angleOffsetDialog)
        angleOffsetDialog = std::make_unique<CAngleOffsetDlg>();
    angleOffsetDialog->SetObservation(shot, remoteHeight, reset);
    return EndModeDialog(static_cast<int>(angleOffsetDialog->DoModal()));
}

int CSetupManager::StartAngleOffset() { return RunAngleOffset(nullptr, 0, 1); }
int CSetupManager::AddAngleOffsetShot(Shot* shot) { return RunAngleOffset(shot, 0, 0); }
int CSetupManager::StartRemoteHeight() { return RunAngleOffset(nullptr, 1, 1); }
int CSetupManager::AddRemoteHeightShot(Shot* shot) { return RunAngleOffset(shot, 1, 0); }

int CSetupManager::ProjectShotToPlane(Shot* shot)
{
    if (!shot)
        return mmgeo::kMissing;
    const Pnt& a = m_status.pntA;
    const Pnt& b = m_status.pntB;
    // Both plane points must be stored points, and two different ones.
    if (a.key == 0 || b.key == 0)
        return mmgeo::kMissing;
    if (a.key == b.key)
        return mmgeo::kCoincident;
    const Pnt* station = m_orientate.GetStationPnt();
    if (!station)
        return mmgeo::kMissing;
    mmgeo::ModeStation st;
    st.station = *station;
    st.backsightAzimuth = m_orientate.GridBacksightAzimuth();
    // As the reduction of every stored observation reads the orientation.
    st.backsightHz = m_orientate.backsightShot.hz == kUnset ? 0.0 : m_orientate.backsightShot.hz;
    st.instrumentHeight = m_orientate.instrumentHeight;
    st.frame = JobFrame::Current();
    return mmgeo::ProjectShotToPlane(st, a, b, shot);
}

CLineModeDlg* CSetupManager::GetLineDialog(int mode) const
{
    switch (mode) {
    case 11: return lineIntersectDialog.get();
    case 12: return lineAngleOffsetDialog.get();
    case 13: return lineDistanceOffsetDialog.get();
    case 14: return linePerpendicularDialog.get();
    default: return nullptr;
    }
}

int CSetupManager::RunLineDialog(int mode, Shot* shot, int reset, CgPoint* picked)
{
    CLineModeDlg* dialog = GetLineDialog(mode);
    if (!dialog) {
        switch (mode) {
        case 11: dialog = (lineIntersectDialog = std::make_unique<CLineIntersectDlg>()).get(); break;
        case 12: dialog = (lineAngleOffsetDialog = std::make_unique<CLineAngOffsetDlg>()).get(); break;
        case 13: dialog = (lineDistanceOffsetDialog = std::make_unique<CLineDistOffsetDlg>()).get(); break;
        case 14: dialog = (linePerpendicularDialog = std::make_unique<CLinePerpPntDlg>()).get(); break;
        default: return 0;
        }
    }
    if (mode == 14 && picked) {
        Pnt p;
        p.InitPnt();
        picked->getPnt(&p);
        linePerpendicularDialog->ResetShots(nullptr, &p, 0);
    } else {
        dialog->ResetShots(shot, reset);
    }
    const int result = static_cast<int>(dialog->DoModal());
    if (mode == 14 && result == 3) {
        // The point off the line from the map; the pick comes back here.
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
        if (frame) {
            g_perpendicularManager = this;
            const CString prompt = CLoadStr(25983);
            frame->ActivateSelectPointTool(1, prompt.GetString(), nullptr, &PerpendicularPicked, 0, nullptr);
            return 1;
        }
    }
    return EndModeDialog(result);
}

void CSetupManager::OnPerpendicularPointPicked(int code, CgPoint* picked)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (frame) {
        if (code != kPicked)
            frame->ResetPickMode();
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    }
    AddPerpendicularShot(nullptr, code == kPicked ? picked : nullptr);
}

int CSetupManager::StartLineIntersection() { return RunLineDialog(11, nullptr, 1); }
int CSetupManager::AddLineIntersectionShot(Shot* shot) { return RunLineDialog(11, shot, 0); }
int CSetupManager::StartLineAngleOffset() { return RunLineDialog(12, nullptr, 1); }
int CSetupManager::AddLineAngleOffsetShot(Shot* shot) { return RunLineDialog(12, shot, 0); }
int CSetupManager::StartLineDistanceOffset() { return RunLineDialog(13, nullptr, 1); }
int CSetupManager::AddLineDistanceOffsetShot(Shot* shot) { return RunLineDialog(13, shot, 0); }
int CSetupManager::StartPerpendicular() { return RunLineDialog(14, nullptr, 1); }
int CSetupManager::AddPerpendicularShot(Shot* shot, CgPoint* picked) { return RunLineDialog(14, shot, 0, picked); }

void CSetupManager::RunPlanarProjection()
{
    CT2DialogBar* bar = ModeBar();
    int result = 0;
    {
        CPlanarProjDlg dialog;
        result = static_cast<int>(dialog.DoModal());
    }
    if (result == IDOK) {
        const bool ready = m_status.pntA.key != 0 && m_status.pntB.key != 0 && m_status.pntA.key != m_status.pntB.key;
        if (bar) {
            if (ready)
                bar->SetMeasurementMode(10);
            else
                bar->RestoreMeasurementMode();
        }
        return;
    }
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if ((result == CPlanarProjDlg::kPickA || result == CPlanarProjDlg::kPickB) && frame) {
        g_planeManager = this;
        g_planePick = result;
        const CString prompt = CLoadStr(result == CPlanarProjDlg::kPickA ? 25978 : 25979);
        frame->ActivateSelectPointTool(1, prompt.GetString(), nullptr, &PlanePicked, 0, nullptr);
        return;
    }
    if (bar)
        bar->RestoreMeasurementMode();
}

void CSetupManager::OnPlanePointPicked(int code, CgPoint* picked)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (frame && code != kPicked)
        frame->ResetPickMode();
    if (picked && code == kPicked)
        picked->getPnt(g_planePick == CPlanarProjDlg::kPickA ? &m_status.pntA : &m_status.pntB);
    if (frame)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    RunPlanarProjection();
}

void CSetupManager::StartOccupyRoom()
{
    if (!occupyRoomDialog)
        occupyRoomDialog = std::make_unique<COccupyRoomDlg>();
    occupyRoomDialog->AddShot(nullptr, 1);
    if (occupyRoomDialog->DoModal() == IDCANCEL)
        if (CT2DialogBar* bar = ModeBar())
            bar->RestoreMeasurementMode();
}

void CSetupManager::AddOccupyRoomShot(Shot* shot)
{
    if (!occupyRoomDialog)
        return;
    if (occupyRoomDialog->AddShot(shot, 0) != 1)
        return;
    if (occupyRoomDialog->DoModal() == IDCANCEL)
        if (CT2DialogBar* bar = ModeBar())
            bar->RestoreMeasurementMode();
}
