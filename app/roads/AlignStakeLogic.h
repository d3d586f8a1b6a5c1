// The numbers behind alignment staking, kept apart from the dialog so they run
// headless: the target point at a station and offset, its design elevation
// from the road's design source (a cross-section, the road template, a
// surface or the vertical profile), stepping along the road and across its
// section, and the stake values kept in the road for the staking bar.
#pragma once

#include <functional>

#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/StationSide.h"

class AlignmentKV;
class CrossSect;
class CrossSectKV;
class CrossSectSurf;

// Stations are equated stations, as the surveyor reads and types them (the
// road converts the internal stations of its sections); stations, offsets and
// elevations in job units. Offsets typed by the
// surveyor are signed (negative left); the design offset is kept as a size
// with a side factor (+1 right, -1 left).
class AlignStakeLogic {
public:
    // Elevation of a surface at a plan position: 1 with *z, 0 off the surface.
    using SurfaceZ = std::function<int(double easting, double northing, double* z)>;

    AlignStakeLogic() = default;
    AlignStakeLogic(const AlignStakeLogic&) = delete;
    AlignStakeLogic& operator=(const AlignStakeLogic&) = delete;
    // Frees the section built from the template.
    ~AlignStakeLogic();

    // Opening on a road. fresh 1: offsets 0, first vertex, the road's start
    // station; fresh 0: the road's stake values. interval: the program's
    // station interval. Then the section at the station (unless the surface
    // is the source); for the surface source the target at once.
    void SetAlignment(AlignmentKV* road, int fresh, double interval);
    AlignmentKV* Road() const { return m_road; }
    // Drops every pointer into road (it is being deleted) or into any road
    // when road is null.
    void ForgetAlignment(const AlignmentKV* road);

    // The section surface at the station from the road's source; then the
    // target.
    void LoadSection();
    // Stake point, design point and elevations from the current values.
    void ComputeTarget();
    // Writes the stake values into the road; 1 when a centreline elevation
    // was found (the road keeps its old one otherwise).
    int StoreStakeValues();

    // The surveyor's edits; each recomputes the target.
    void SetOffset(double signedOffset);
    void SetTotalOffset(double total);
    void SetStakeElevation(double elevation);
    void SetVerticalOffset(double offset);
    void SetExtraOffset(double offset);
    // 0, and nothing changes, for a station in the gap of one of the road's
    // station equations, or one where the road has no point (NoPointText);
    // the dialog says so. side: which place of a station
    // an overlapping equation gives twice (StationSide.h); kStationOnce
    // there takes the ahead one. For a station that exists once the side
    // is dropped.
    int SetStation(double station, int side = kStationOnce);
    // The place staked: the distance along the road from its start.
    double Distance() const;

    // Across the section (or to the right and left side without one).
    void NextPoint();
    void PreviousPoint();
    // Along the road, by distance, so that both sides of an overlapping
    // equation are offered: to the neighbouring cross-section holding the
    // chosen surface, or by the station interval, negative stations
    // included, stopping at the road's ends and stepping over an element
    // that cannot be computed: never to a station the road has no point at.
    // A step that would pass an equation's point stops there (named by the
    // station of the side stepped towards); from the point the next step
    // goes on past it, so that the point is staked once.
    void NextStation();
    void PreviousStation();

    // 1 when there is a section to show and step across.
    int HasSectionView() const;
    // Design elevation source without a section: the active surface.
    SurfaceZ surfaceZ;

    // Current values, read by the dialog and set by its edits.
    double station = 0.0;
    // kStationBack or kStationAhead where the station exists twice, else
    // kStationOnce.
    int stationSide = kStationOnce;
    int vertexIndex = -1;
    double sideFactor = 1.0;
    double verticalOffset = 0.0;
    double totalOffset = 0.0;
    double designOffset = 0.0;
    // Unset until a design source gives one at the station.
    double designElevation = UNSET_VALUE;
    double extraOffset = 0.0;
    double stakeElevation = UNSET_VALUE;
    // The offset lies past the section's last point on its side: there is
    // no design height there (designElevation and stakeElevation unset).
    bool beyondDesign = false;
    // The offset of the section's last point on the side staked.
    double designEdge = 0.0;
    double stationInterval = 0.0;
    int designIncomplete = 1;
    Pnt stakePoint;
    Pnt designPoint;
    CString sectionName;
    CrossSect* currentSect = nullptr;
    CrossSectSurf* currentSurf = nullptr;

    // Why the road has no point at the station staked (past its start or
    // end, inside an element that cannot be computed); empty when it has
    // one. There is then no stake point and no design height.
    CString offRoad;
    // The same for a station and side.
    CString NoPointText(double station, int side) const;

    // The road surface's elevation at a plan point; 1 when it has one.
    int SurfaceElevation(const Pnt& at, double* z) const;

private:
    void FindVertex();
    // Station and side of the place at distance along the road.
    void PlaceAtDistance(double distance);
    // A step of the station interval along the road, forward or back.
    void StepByInterval(int forward);

    AlignmentKV* m_road = nullptr;
    // The template's section at the station; owned, replaced as the
    // station moves.
    CrossSectKV* m_built = nullptr;
};
