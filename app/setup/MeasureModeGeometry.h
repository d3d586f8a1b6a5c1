// The points of the measurement modes where no prism can stand: angle and
// distance offsets, remote height, the line modes, the projection onto a
// vertical plane and the occupy-room station. Angles are decimal degrees
// (azimuths clockwise from grid north, circle readings as the instrument
// gives them), lengths are job units. A shot built from others is made so that
// the one reduction of the job's frame (curvature and refraction when it is
// on) gives the point the geometry gives: the measured shots are reduced,
// the result is not reduced twice. Every operation refuses geometry that
// has no point (parallel lines, coincident points, vertical sights) with a
// code the dialogs turn into a message, and then writes nothing.
#pragma once

#include "app/core/JobFrame.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"

namespace mmgeo {

// Results of the computations: 1 a point, anything else the reason there is none.
enum Result {
    kOk = 1,
    kMissing = 0,          // an observation or point is not there
    kParallel = -1,        // the two directions never meet
    kCoincident = -2,      // two points that must differ coincide in plan
    kVerticalSight = -3,   // a zenith angle of (nearly) 0 or 180 degrees
    kBehindStation = -4,   // the lines meet behind the instrument, not where it sights
    kNoHorizontal = -5,    // the offsets leave no horizontal distance
    kOnStation = -6,       // the point would be the station itself
};

// How observations from the occupied station are turned into directions.
struct ModeStation {
    Pnt station;                    // occupied point
    double backsightAzimuth = 0.0;  // grid azimuth station -> backsight, whatever the job shows
    double backsightHz = 0.0;       // circle reading on the backsight
    double instrumentHeight = 0.0;
    JobFrame frame{nullptr};        // the job's reduction (plain by default)
};

constexpr double kUnset = -99999999.0;

// 1 when hz and zenith are both set.
int HasAngles(const Shot& shot);
// 1 when hz, zenith and slope distance are all set.
int HasDistance(const Shot& shot);
// A face-two observation (zenith above 180) as the face-one observation of the
// same sight: hz turned by 180, zenith 360 - zenith.
Shot FaceOne(const Shot& shot);
// Grid azimuth of the sight of a circle reading.
double SightAzimuth(const ModeStation& st, double hz);
// The point an observation sights (face two reduced first, through the
// station's frame); the elevation is unset when the station has none.
int ReduceShot(const ModeStation& st, const Shot& shot, Pnt* out);

// Angle offset: the prism held square to the sight beside the wanted point.
// The result keeps the distance observation's zenith and target height, takes
// the angle observation's direction and the slope distance times the cosine of
// the angle between the two sights (measured across north the short way):
// its reduced horizontal distance is the prism's reduced one times that
// cosine.
int AngleOffsetShot(const Shot& angle, const Shot& distance, Shot* out, const JobFrame& frame = JobFrame(nullptr));
// Remote height: the distance observation's reduced horizontal distance at
// the angle observation's zenith, target height 0 (the object straight above
// the prism). kVerticalSight for an angle observation at zenith 0 or 180
// (within 1e-6 of the sine).
int RemoteHeightShot(const Shot& angle, const Shot& distance, Shot* out, const JobFrame& frame = JobFrame(nullptr));

// The signed offsets of the distance-offset dialog: a sign of 0 negates its
// magnitude, and with the surveyor at the target along and across are seen
// from the other side. Magnitudes are taken as given (absolute values).
void SignDistanceOffsets(double* hd, double* lr, double* vd, int hdSign, int lrSign, int vdSign,
                         int userAtInstrument);
// Carries the observation to the point hd further along the sight, lr to its
// right and vd higher (job units, from the prism's reduced position). Hz and
// zenith stay on the face measured; the target height is kept. kNoHorizontal
// when no horizontal distance is left, and the observation is then unchanged.
int ApplyDistanceOffset(Shot* shot, double hd, double lr, double vd, const JobFrame& frame = JobFrame(nullptr));

// Elevation at x carried along the line p1 -> p2: z1 + t (z2 - z1), t the
// projection of x onto p1 -> p2 over its length (between the points it
// interpolates, beyond them it extrapolates). kUnset when the points coincide
// in plan or either lacks an elevation.
double LineElevation(const Pnt& p1, const Pnt& p2, const Pnt& x);

// Line and angle offset: where the sight azimuth from the station meets the
// line p1 -> p2, the elevation carried along the line.
int LineAngleOffsetPoint(const Pnt& p1, const Pnt& p2, const Pnt& station, double sightAzimuth, Pnt* out);
// Line and distance offset: from p1 `along` along the line (factor +1 the way
// that turns clockwise from the station, hz1 and hz2 the circle readings of
// p1 and p2), then `across` square to it (factor +1 away from the station),
// the elevation carried along the line at the point plus vertical x factor.
int LineDistanceOffsetPoint(const Pnt& p1, const Pnt& p2, double hz1, double hz2, double along, double across,
                            double vertical, double alongFactor, double acrossFactor, double verticalFactor,
                            Pnt* out);
// Two-line intersection of p1 -> p2 with p4 -> p3; the elevation is the mean
// of the two line elevations there (unset when either is).
int LineIntersectionPoint(const Pnt& p1, const Pnt& p2, const Pnt& p3, const Pnt& p4, Pnt* out);
// Foot of the perpendicular from p3 onto the line p1 -> p2; the elevation is
// carried along the line (p3's does not enter).
int PerpendicularPoint(const Pnt& p1, const Pnt& p2, const Pnt& p3, Pnt* out);

// Carries an angles-only observation onto the vertical plane through a and
// b: the result (face one) sights the same direction with the distance to the
// plane, target height 0. The observation is unchanged unless kOk.
int ProjectShotToPlane(const ModeStation& st, const Pnt& a, const Pnt& b, Shot* shot);

// Occupy room: the station from which the origin (shot 1) has the given
// coordinates and the baseline point (shot 2) lies from the origin along
// baselineAzimuth. Writes the station (elevation = origin z + HT1 - VD1 - HI)
// and the azimuth station -> origin, the backsight of the setup.
int OccupyRoomStation(const Pnt& origin, double baselineAzimuth, const Shot& originShot,
                      const Shot& baselineShot, double instrumentHeight, Pnt* station, double* backsightAzimuth,
                      const JobFrame& frame = JobFrame(nullptr));

// Message text id of a refusal, 0 for kOk.
unsigned ResultMessage(int result);

} // namespace mmgeo
