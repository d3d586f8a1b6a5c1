#include "app/setup/Orientate.h"

#include "model/CgPoint.h"

#include <cmath>

void COrientate::Clear()
{
    stationPoint = nullptr;
    backsightPoint = nullptr;
    stationSet = 0;
    backsightObserved = 0;
    heightSet = 0;
}

namespace {

// The record takes what the point's own class fills in, then the resolved
// coordinates, which every point class answers even where its record copy
// leaves them out.
void Refresh(CgPoint& point, Pnt& out)
{
    out.InitPnt();
    point.getPnt(out);
    out.SetCoords(point.getEasting(), point.getNorthing(), point.getElevation());
}

}  // namespace

const Pnt* COrientate::GetStationPnt()
{
    if (!stationPoint)
        return nullptr;
    Refresh(*stationPoint, stationPnt);
    return &stationPnt;
}

const Pnt* COrientate::GetBacksightPnt()
{
    if (!backsightPoint)
        return nullptr;
    Refresh(*backsightPoint, backsightPnt);
    return &backsightPnt;
}

int COrientate::IsReady(int backsightRequired)
{
    if (!stationPoint || !stationSet || !heightSet)
        return 0;
    if (backsightRequired == 1 && !backsightObserved)
        return 0;
    const Pnt* station = GetStationPnt();
    const Pnt* backsight = GetBacksightPnt();
    constexpr double kUnset = -99999999.0;
    if (station && backsight && station->easting != kUnset && station->northing != kUnset &&
        backsight->easting != kUnset && backsight->northing != kUnset) {
        const double de = backsight->easting - station->easting;
        const double dn = backsight->northing - station->northing;
        if (de != 0.0 || dn != 0.0) {
            double azimuth = std::atan2(de, dn) * 180.0 / M_PI;
            if (azimuth < 0.0)
                azimuth += 360.0;
            backsightAzimuth = azimuth;
        }
    }
    return 1;
}

int COrientate::IsStationPoint(const CString& name, unsigned instType) const
{
    if (instType != 2 && instType != 3 && instType != 256)
        return 0;
    for (const CgPoint* point : {stationPoint, backsightPoint})
        if (point && point->getName().CompareNoCase(name) == 0)
            return 1;
    return 0;
}
