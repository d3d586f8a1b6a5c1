// The orientation of one instrument station (the occupied point, the
// backsight point or only a direction, the backsight observation and the
// completion flags), and the summary of one setup run built around it.
#pragma once

#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"

class CgPoint;

class COrientate {
public:
    COrientate() = default;
    virtual ~COrientate() = default;
    COrientate(const COrientate&) = default;
    COrientate& operator=(const COrientate&) = default;

    // Forgets both points, the three flags, the measuring instrument and
    // where the setup came from; the cached points, azimuth, observation and
    // height stay.
    void Clear();
    // 1 when a station point is held.
    int HasStation() const { return stationPoint != nullptr ? 1 : 0; }
    // The job's stored point of that name (null when none).
    void SetStationPointId(const CString& name);
    void SetBacksightPointId(const CString& name);
    // 1 when the station point is known and the station and height are set
    // (and, with backsightRequired 1, the backsight observed); the backsight
    // azimuth is then recomputed from the points when both are known.
    int IsReady(int backsightRequired);
    // The same test on a record that may not change: no recomputation.
    int IsReady(int backsightRequired) const
    {
        return stationPoint && stationSet == 1 && heightSet == 1 && (!backsightRequired || backsightObserved == 1)
                   ? 1
                   : 0;
    }
    // The azimuth station -> backsight (degrees, the job's direction
    // reference) when both points are known; otherwise unchanged.
    void ComputeAzimuth();
    // backsightAzimuth as a grid azimuth (degrees clockwise from grid
    // north), whatever the job's direction reference: what every reduction
    // of a circle reading to a direction starts from.
    double GridBacksightAzimuth() const;
    // 1 when the current instrument stands on points (types 2, 3, 256) and
    // name is, in any letter case, the station's (the backsight's)
    // identifier.
    int IsStationPoint(const CString& name) const;
    int IsBacksightPoint(const CString& name) const;
    // 1 when name is, in any letter case, the station's or the backsight's
    // identifier and instType (2, 3, 256) stands on points: such a point may
    // not be deleted or relabelled without a warning.
    int IsSetupPoint(const CString& name, unsigned instType) const;
    // The cached copies, refreshed from the points; null without the point.
    const Pnt* GetStationPnt();
    const Pnt* GetBacksightPnt();

    CgPoint* stationPoint = nullptr;    // not owned
    CgPoint* backsightPoint = nullptr;  // not owned; null for a direction only
    Pnt stationPnt;
    Pnt backsightPnt;
    double backsightAzimuth = 0.0;  // degrees, as the job shows directions
    Shot backsightShot;             // the backsight observation
    double instrumentHeight = 0.0;  // job length units
    int stationSet = 0;
    int backsightObserved = 0;
    int heightSet = 0;
    // Set when the orientation was shifted after the setup (a circle set while staking).
    int changed = 0;
    // The instrument that measured the setup, as its driver reported it
    // (T2::GetInstrumentIdentity); empty when it said nothing or the log
    // holds no word of it. Its circle is oriented; another's is not.
    CString instrument;
    // 1 while the setup is one a reading of the raw log put back and the
    // surveyor has not been offered yet: it is offered before any total
    // station measures from it, whichever way the instrument comes (a
    // start, a switch from a receiver, a pick-up of the link). 0 once it is
    // taken, and for a setup made in this run.
    int fromLog = 0;
};

// One setup run: its orientation, how the circle is to be set, the checks
// against the backsight point and the reciprocal shot of a traverse leg.
// Copied by value between the setup manager and its dialogs; the copy shares
// the point elements.
struct SetupSummary {
    static constexpr double kUnset = -99999999.0;

    // 1: the backsight is a direction without a known point.
    int directionOnly = 0;
    COrientate setupOrientation;
    // 0 circle to the backsight azimuth, 1 circle to zero, 2 left alone.
    int circleMode = 2;
    double computedDistance = kUnset;  // job units, from coordinates
    // Measured horizontal distance minus computedDistance (job units); unset
    // whenever computedDistance is.
    double distanceDifference = kUnset;
    double measuredElevation = kUnset;
    double elevationDifference = kUnset;       // measured minus stored
    double measuredHeightDifference = kUnset;  // HI + vertical distance - HT
    // The station is the point the last traverse shot stored.
    int backsightIsPreviousStation = 0;
    // The surveyor chose the reciprocal adjustment of that traverse leg.
    int applyReciprocal = 0;
    // The observation the previous station would have made to this one.
    Shot reciprocalShot;

    void CopyFrom(const SetupSummary& other) { *this = other; }
};
