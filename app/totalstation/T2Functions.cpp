// The instrument functions the key map and the menus switch.
#include "app/core/KestrovaApp.h"
#include "app/setup/Orientate.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"

int T2::HasTargetRecognition() const { return (m_capabilities & CapTargetRecognition) ? 1 : 0; }
int T2::HasLaserPointer() const { return (m_capabilities & CapLaserPointer) ? 1 : 0; }
int T2::HasGuideLight() const { return (m_capabilities & CapGuideLight) ? 1 : 0; }
int T2::HasTrackingCommand() const { return (m_capabilities & CapTracking) ? 1 : 0; }
int T2::HasLevelCommand() const { return (m_capabilities & CapLevel) ? 1 : 0; }
int T2::SupportsJoystick() const { return (m_capabilities & CapJoystick) ? 1 : 0; }
int T2::HasPositioning() const { return (m_capabilities & CapPositioning) ? 1 : 0; }
int T2::UsesHeightPresets() const { return (m_capabilities & CapHeightPresets) ? 1 : 0; }
int T2::GetOnboardLinkType() const { return 0; }

int T2::IsStationOriented() const
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    return setup && setup->GetOrientate()->IsReady(1) ? 1 : 0;
}

int T2::SetTargetRecognition(int on, CWnd*)
{
    if (!HasTargetRecognition() || !IsConnected())
        return 0;
    m_targetRecognition = on ? 1 : 0;
    return 1;
}

int T2::SetLaserPointer(int on, CWnd*)
{
    if (!HasLaserPointer() || !IsConnected())
        return 0;
    m_laserPointer = on ? 1 : 0;
    return 1;
}

int T2::SetGuideLight(int on, CWnd*)
{
    if (!HasGuideLight() || !IsConnected())
        return 0;
    m_guideLight = on ? 1 : 0;
    return 1;
}

int T2::SetTrackingMode(int on, int, CWnd*)
{
    if (!HasTrackingCommand() || !IsConnected())
        return 0;
    m_trackingMode = on ? 1 : 0;
    return 1;
}
