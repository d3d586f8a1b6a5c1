// The instrument functions the key map and the menus switch.
#include "app/totalstation/T2.h"

// Four switches that only record an on/off state and send nothing to the instrument: each needs
// its capability and a connection first, otherwise it returns 0 and leaves the recorded state as
// it was.
int T2::SetTargetRecognition(int on, CWnd*)
{
    if (!HasTargetRecognition() || !IsConnected())
        return 0;
    m_targetRecognitionOn = on ? 1 : 0;
    return 1;
}

int T2::SetLaserPointer(int on, CWnd*)
{
    if (!HasLaserPointer() || !IsConnected())
        return 0;
    m_laserPointerOn = on ? 1 : 0;
    return 1;
}

int T2::SetGuideLight(int on, CWnd*)
{
    if (!HasGuideLight() || !IsConnected())
        return 0;
    m_guideLightSwitch = on ? 1 : 0;
    return 1;
}

int T2::SetTrackingMode(int on, int, CWnd*)
{
    if (!HasTrackingCommand() || !IsConnected())
        return 0;
    m_trackingModeOn = on ? 1 : 0;
    return 1;
}
