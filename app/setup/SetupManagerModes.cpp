// The setup manager's part in the measurement modes where no prism can stand.
#include "app/setup/MeasureModeGeometry.h"
#include "app/setup/SetupManager.h"

namespace {
constexpr double kUnset = -99999999.0;
}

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
