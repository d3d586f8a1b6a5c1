// The setup manager's part in the measurement modes where no prism can stand.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/setup/MeasureModeGeometry.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/AngleOffsetDlg.h"
#include "app/tsui/T2DialogBar.h"

namespace {
constexpr double kUnset = -99999999.0;
constexpr int kMeasureCommand = 2587;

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
    st.backsightAzimuth = m_orientate.backsightAzimuth;
    // As the reduction of every stored observation reads the orientation.
    st.backsightHz = m_orientate.backsightShot.hz == kUnset ? 0.0 : m_orientate.backsightShot.hz;
    st.instrumentHeight = m_orientate.instrumentHeight;
    return mmgeo::ProjectShotToPlane(st, a, b, shot);
}
