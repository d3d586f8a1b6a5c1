#include "app/setup/MeasureModeGeometry.h"

#include <cmath>

#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"

namespace mmgeo {

namespace {

constexpr double kDtr = 0.01745329251994;
constexpr double kRtd = 57.295779513093144;
// Below this (job units) two points are one point and a distance is none.
constexpr double kPlanTolerance = 0.0005;

bool Set(double v) { return v != kUnset; }
bool HasPlan(const Pnt& p) { return Set(p.easting) && Set(p.northing); }
double PlanDistance(const Pnt& a, const Pnt& b) { return std::hypot(b.easting - a.easting, b.northing - a.northing); }

// The ground horizontal distance (face one) and height difference of a
// measured shot, reduced as every measured shot is.
void Reduced(const JobFrame& frame, const Shot& shot, double* h, double* v)
{
    frame.Reduce(shot.zenith, shot.slopeDist, h, v);
    *h = std::fabs(*h);
}

// The two lines meet ahead of `from` along azimuth (not behind it).
bool Ahead(const Pnt& from, double azimuth, const Pnt& x)
{
    const double de = x.easting - from.easting;
    const double dn = x.northing - from.northing;
    return de * std::sin(azimuth * kDtr) + dn * std::cos(azimuth * kDtr) > 0.0;
}

// Intersection of two directions through two points, refusing parallels.
int Cross(const Pnt& a, double azA, const Pnt& b, double azB, Pnt* out)
{
    Pnt x;
    x.InitPnt();
    if (intersect(&a, &b, 1, &x, nullptr, azA, azB) != 1 || !HasPlan(x))
        return kParallel;
    // A nearly parallel pair gives a point far off where round-off decides;
    // the sine of the crossing angle bounds that (1e-6 is 0.2 seconds).
    if (std::fabs(std::sin((azA - azB) * kDtr)) < 1e-6)
        return kParallel;
    out->easting = x.easting;
    out->northing = x.northing;
    return kOk;
}

} // namespace

int HasAngles(const Shot& shot) { return Set(shot.hz) && Set(shot.zenith) ? 1 : 0; }

int HasDistance(const Shot& shot) { return HasAngles(shot) && Set(shot.slopeDist) ? 1 : 0; }

Shot FaceOne(const Shot& shot)
{
    Shot s = shot;
    if (Set(s.zenith) && s.zenith > 180.0) {
        s.zenith = 360.0 - s.zenith;
        if (Set(s.hz))
            s.hz = normang(s.hz + 180.0);
    }
    return s;
}

double SightAzimuth(const ModeStation& st, double hz) { return normang(st.backsightAzimuth - st.backsightHz + hz); }

int ReduceShot(const ModeStation& st, const Shot& shot, Pnt* out)
{
    if (!out || !HasDistance(shot) || !HasPlan(st.station))
        return kMissing;
    const Shot s = FaceOne(shot);
    double h = 0.0, v = 0.0;
    Reduced(st.frame, s, &h, &v);
    const double az = SightAzimuth(st, s.hz);
    Pnt p;
    p.InitPnt();
    Pnt from = st.station;
    dcalc_trav(&from, az, h, &p, 1);
    out->easting = p.easting;
    out->northing = p.northing;
    out->elevation = Set(st.station.elevation) ? st.station.elevation + st.instrumentHeight + v - s.targetHt : kUnset;
    return kOk;
}

int AngleOffsetShot(const Shot& angle, const Shot& distance, Shot* out, const JobFrame& frame)
{
    if (!out || !HasAngles(angle) || !HasDistance(distance))
        return kMissing;
    // Readings of the two faces differ by 180 degrees: compare like with like.
    const Shot a = FaceOne(angle);
    const Shot d = FaceOne(distance);
    double h = 0.0, v = 0.0;
    Reduced(frame, d, &h, &v);
    const double wanted = h * std::cos(std::fabs(difazm(a.hz, d.hz)) * kDtr);
    // A quarter turn or more between the sights puts the point at or behind
    // the instrument: no prism held square to the sight stands there.
    if (wanted < kPlanTolerance)
        return kNoHorizontal;
    const double slope = frame.SlopeToHorizontal(d.zenith, wanted);
    if (slope < 0.0)
        return kVerticalSight;
    Shot r = d;
    r.hz = a.hz;
    r.slopeDist = slope;
    *out = r;
    return kOk;
}

int RemoteHeightShot(const Shot& angle, const Shot& distance, Shot* out, const JobFrame& frame)
{
    if (!out || !HasAngles(angle) || !HasDistance(distance))
        return kMissing;
    const Shot a = FaceOne(angle);
    const Shot d = FaceOne(distance);
    const double sa = std::sin(a.zenith * kDtr);
    // Straight up or down the object is at no finite height.
    if (std::fabs(sa) < 1e-6)
        return kVerticalSight;
    // Straight above the prism: the prism's reduced horizontal distance,
    // reached along the object's sight.
    double h = 0.0, v = 0.0;
    Reduced(frame, d, &h, &v);
    const double slope = frame.SlopeToHorizontal(a.zenith, h);
    if (slope < 0.0)
        return kVerticalSight;
    Shot r = d;
    r.zenith = a.zenith;
    r.slopeDist = slope;
    r.targetHt = 0.0;
    *out = r;
    return kOk;
}

void SignDistanceOffsets(double* hd, double* lr, double* vd, int hdSign, int lrSign, int vdSign,
                         int userAtInstrument)
{
    double h = std::fabs(*hd), l = std::fabs(*lr), v = std::fabs(*vd);
    if (hdSign == 0)
        h = -h;
    if (lrSign == 0)
        l = -l;
    if (vdSign == 0)
        v = -v;
    if (userAtInstrument == 0) {
        h = -h;
        l = -l;
    }
    *hd = h;
    *lr = l;
    *vd = v;
}

int ApplyDistanceOffset(Shot* shot, double hd, double lr, double vd, const JobFrame& frame)
{
    if (!shot || !HasDistance(*shot))
        return kMissing;
    double h = 0.0, v = 0.0;
    Reduced(frame, *shot, &h, &v);
    const double h2 = std::sqrt((h + hd) * (h + hd) + lr * lr);
    // The offsets bring the point under the instrument: no direction is left.
    if (h2 < kPlanTolerance)
        return kNoHorizontal;
    // Beyond the instrument the along offset turns the sight round.
    const double along = h + hd;
    double turn = std::asin(lr / h2) * kRtd;
    if (along < 0.0)
        turn = 180.0 - turn;
    const double v2 = v + vd;
    double z = 90.0, s2 = 0.0;
    if (frame.Observation(h2, v2, &z, &s2) != 1)
        return kNoHorizontal;
    if (shot->zenith > 180.0)
        z = 360.0 - z;
    shot->hz = normang(shot->hz + turn);
    shot->zenith = z;
    shot->slopeDist = s2;
    return kOk;
}

double LineElevation(const Pnt& p1, const Pnt& p2, const Pnt& x)
{
    if (!HasPlan(p1) || !HasPlan(p2) || !HasPlan(x) || !Set(p1.elevation) || !Set(p2.elevation))
        return kUnset;
    const double de = p2.easting - p1.easting;
    const double dn = p2.northing - p1.northing;
    const double len2 = de * de + dn * dn;
    if (len2 < kPlanTolerance * kPlanTolerance)
        return kUnset;
    const double t = ((x.easting - p1.easting) * de + (x.northing - p1.northing) * dn) / len2;
    return p1.elevation + t * (p2.elevation - p1.elevation);
}

int LineAngleOffsetPoint(const Pnt& p1, const Pnt& p2, const Pnt& station, double sightAzimuth, Pnt* out)
{
    if (!out || !HasPlan(p1) || !HasPlan(p2) || !HasPlan(station))
        return kMissing;
    if (PlanDistance(p1, p2) < kPlanTolerance)
        return kCoincident;
    Pnt x = p1;
    if (int r = Cross(p1, azm(&p1, &p2), station, sightAzimuth, &x); r != kOk)
        return r;
    if (PlanDistance(station, x) < kPlanTolerance)
        return kOnStation;
    if (!Ahead(station, sightAzimuth, x))
        return kBehindStation;
    x.elevation = LineElevation(p1, p2, x);
    out->easting = x.easting;
    out->northing = x.northing;
    out->elevation = x.elevation;
    return kOk;
}

int LineDistanceOffsetPoint(const Pnt& p1, const Pnt& p2, double hz1, double hz2, double along, double across,
                            double vertical, double alongFactor, double acrossFactor, double verticalFactor,
                            Pnt* out)
{
    if (!out || !HasPlan(p1) || !HasPlan(p2) || !Set(hz1) || !Set(hz2))
        return kMissing;
    if (PlanDistance(p1, p2) < kPlanTolerance)
        return kCoincident;
    const double s = difazm(hz1, hz2);
    double a = azm(&p1, &p2);
    if ((s >= 0.0 && alongFactor < 0.0) || (s < 0.0 && alongFactor > 0.0))
        a = azm(&p2, &p1);
    Pnt from = p1;
    Pnt onLine;
    onLine.InitPnt();
    dcalc_trav(&from, a, std::fabs(along), &onLine, 1);
    const double c = a + (acrossFactor < 0.0 ? -1.0 : 1.0) * (alongFactor > 0.0 ? -90.0 : 90.0);
    Pnt x;
    x.InitPnt();
    dcalc_trav(&onLine, normang(c), std::fabs(across), &x, 1);
    double z = LineElevation(p1, p2, x);
    if (Set(z))
        z += (verticalFactor < 0.0 ? -1.0 : 1.0) * std::fabs(vertical);
    out->easting = x.easting;
    out->northing = x.northing;
    out->elevation = z;
    return kOk;
}

int LineIntersectionPoint(const Pnt& p1, const Pnt& p2, const Pnt& p3, const Pnt& p4, Pnt* out)
{
    if (!out || !HasPlan(p1) || !HasPlan(p2) || !HasPlan(p3) || !HasPlan(p4))
        return kMissing;
    if (PlanDistance(p1, p2) < kPlanTolerance || PlanDistance(p3, p4) < kPlanTolerance)
        return kCoincident;
    Pnt x = p1;
    if (int r = Cross(p1, azm(&p1, &p2), p4, azm(&p4, &p3), &x); r != kOk)
        return r;
    const double z1 = LineElevation(p1, p2, x);
    const double z2 = LineElevation(p3, p4, x);
    out->easting = x.easting;
    out->northing = x.northing;
    out->elevation = Set(z1) && Set(z2) ? (z1 + z2) * 0.5 : kUnset;
    return kOk;
}

int PerpendicularPoint(const Pnt& p1, const Pnt& p2, const Pnt& p3, Pnt* out)
{
    if (!out || !HasPlan(p1) || !HasPlan(p2) || !HasPlan(p3))
        return kMissing;
    // Coincident line points give no direction; an east-west guess would
    // store a point on a line nobody measured.
    if (PlanDistance(p1, p2) < kPlanTolerance)
        return kCoincident;
    const double a = azm(&p1, &p2);
    Pnt x = p1;
    if (PlanDistance(p1, p3) < kPlanTolerance) {
        x.easting = p1.easting;
        x.northing = p1.northing;
    } else if (int r = Cross(p1, a, p3, normang(a + 90.0), &x); r != kOk) {
        return r;
    }
    out->easting = x.easting;
    out->northing = x.northing;
    out->elevation = LineElevation(p1, p2, x);
    return kOk;
}

int ProjectShotToPlane(const ModeStation& st, const Pnt& a, const Pnt& b, Shot* shot)
{
    if (!shot || !HasAngles(*shot) || !HasPlan(a) || !HasPlan(b) || !HasPlan(st.station))
        return kMissing;
    if (PlanDistance(a, b) < kPlanTolerance)
        return kCoincident;
    // A face-two reading points 180 degrees away and its zenith lies beyond
    // 180: the face-one sight is the one that meets the plane.
    Shot s = FaceOne(*shot);
    if (s.zenith <= 0.1 || s.zenith >= 179.9)
        return kVerticalSight;
    const double q = SightAzimuth(st, s.hz);
    Pnt x = a;
    if (int r = Cross(a, azm(&a, &b), st.station, q, &x); r != kOk)
        return r;
    Pnt station = st.station;
    const double h = dist(&station, &x, 1);
    if (h < kPlanTolerance * 2)
        return kOnStation;
    if (!Ahead(st.station, q, x))
        return kBehindStation;
    // The plane's ground distance reached along the sight as it was taken.
    const double slope = st.frame.SlopeToHorizontal(s.zenith, h);
    if (slope < 0.0)
        return kVerticalSight;
    s.slopeDist = slope;
    s.targetHt = 0.0;
    *shot = s;
    return kOk;
}

int OccupyRoomStation(const Pnt& origin, double baselineAzimuth, const Shot& originShot,
                      const Shot& baselineShot, double instrumentHeight, Pnt* station, double* backsightAzimuth,
                      const JobFrame& frame)
{
    if (!station || !backsightAzimuth || !HasDistance(originShot) || !HasDistance(baselineShot) || !HasPlan(origin))
        return kMissing;
    const Shot s1 = FaceOne(originShot);
    const Shot s2 = FaceOne(baselineShot);
    double h1 = 0.0, v1 = 0.0, h2 = 0.0, v2 = 0.0;
    Reduced(frame, s1, &h1, &v1);
    Reduced(frame, s2, &h2, &v2);
    // Over the origin the backsight gives no direction; at the origin the
    // baseline point gives none.
    if (h1 < kPlanTolerance)
        return kOnStation;
    Pnt o = origin;
    double back = rvrs_azm(&s1.hz);
    Pnt s1p;
    s1p.InitPnt();
    dcalc_trav(&o, back, h1, &s1p, 1);
    Pnt b1;
    b1.InitPnt();
    dcalc_trav(&s1p, s2.hz, h2, &b1, 1);
    if (PlanDistance(o, b1) < kPlanTolerance)
        return kCoincident;
    const double d = azm(&o, &b1);
    const double r = baselineAzimuth - d;
    Pnt s;
    s.InitPnt();
    dcalc_trav(&o, normang(back + r), h1, &s, 1);
    station->easting = s.easting;
    station->northing = s.northing;
    station->elevation = Set(origin.elevation)
                             ? origin.elevation + s1.targetHt - v1 - instrumentHeight
                             : kUnset;
    *backsightAzimuth = azm(&s, &o);
    return kOk;
}

unsigned ResultMessage(int result)
{
    switch (result) {
    case kOk: return 0;
    case kParallel: return 22952;
    case kCoincident: return 22953;
    case kVerticalSight: return 22954;
    case kBehindStation: return 22955;
    case kNoHorizontal: return 22956;
    case kOnStation: return 22957;
    default: return 22958;
    }
}

} // namespace mmgeo
