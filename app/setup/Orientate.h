// The orientation of one instrument station: the occupied point, the
// backsight point (or only a direction) and the completion flags.
#pragma once

#include "compute/Pnt.h"
#include "compute/Shot.h"

class CgPoint;

class COrientate {
public:
    COrientate() = default;
    virtual ~COrientate() = default;
    COrientate(const COrientate&) = default;
    COrientate& operator=(const COrientate&) = default;

    // Forgets both points and the three flags; the cached points, azimuth
    // and height stay.
    void Clear();
    // 1 when a station point is held.
    int HasStation() const { return stationPoint != nullptr ? 1 : 0; }
    // 1 when the station point is known and the station and height are set
    // (and, with backsightRequired 1, the backsight observed); a backsight
    // point then gives the backsight azimuth.
    int IsReady(int backsightRequired);
    // 1 when name is, in any letter case, the station's or the backsight's
    // identifier; only total stations (types 2, 3, 256) stand on a point.
    int IsStationPoint(const CString& name, unsigned instType) const;
    // The cached copies, refreshed from the points; null without the point.
    const Pnt* GetStationPnt();
    const Pnt* GetBacksightPnt();
    // 1 when the station and the heights are set and, when required, the
    // backsight observed.
    int IsReady(int backsightRequired) const
    {
        return stationSet == 1 && heightSet == 1 && (!backsightRequired || backsightObserved == 1) ? 1 : 0;
    }

    CgPoint* stationPoint = nullptr;    // not owned
    CgPoint* backsightPoint = nullptr;  // not owned; null for a direction only
    Pnt stationPnt;
    Pnt backsightPnt;
    double backsightAzimuth = 0.0;  // degrees
    Shot backsightShot;             // the backsight observation
    double instrumentHeight = 0.0;  // job length units
    int stationSet = 0;
    int backsightObserved = 0;
    int heightSet = 0;
};
