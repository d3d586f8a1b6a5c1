// The points of the offset, remote-height, line, plane and occupy-room modes
// against one scene worked out in the test: a station at E 500, N 500, Z 20
// (instrument height 1.5) whose circle reads 71.25 degrees less than the grid
// azimuth, a wall from (520, 540) to (560, 520), and observations generated
// by plain trigonometry from known points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/setup/MeasureModeGeometry.h"

using namespace mmgeo;

namespace {

constexpr double kRad = M_PI / 180.0;
constexpr double kCircle = 71.25;  // grid azimuth minus circle reading
constexpr double kMm = 0.001;

struct V {
    double e, n, z;
};

ModeStation Scene()
{
    ModeStation st;
    st.station = Pnt(500.0, 500.0, 20.0);
    st.backsightAzimuth = 30.0;
    st.backsightHz = 30.0 - kCircle + 360.0;
    st.instrumentHeight = 1.5;
    return st;
}

double Norm(double a)
{
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

double Azimuth(const V& from, const V& to) { return Norm(std::atan2(to.e - from.e, to.n - from.n) / kRad); }

// The observation from a station (instrument height hi, circle offset c) of
// a target point carrying target height ht; face two on request.
Shot Observe(const V& station, double hi, double c, const V& target, double ht, bool faceTwo = false)
{
    const double hd = std::hypot(target.e - station.e, target.n - station.n);
    const double dz = target.z + ht - (station.z + hi);
    Shot s;
    s.hz = Norm(Azimuth(station, target) - c);
    s.zenith = std::atan2(hd, dz) / kRad;
    s.slopeDist = std::hypot(hd, dz);
    s.targetHt = ht;
    if (faceTwo) {
        s.hz = Norm(s.hz + 180.0);
        s.zenith = 360.0 - s.zenith;
    }
    return s;
}

const V kStation{500.0, 500.0, 20.0};
Shot See(const V& target, double ht, bool faceTwo = false) { return Observe(kStation, 1.5, kCircle, target, ht, faceTwo); }

Pnt P(const V& v) { return Pnt(v.e, v.n, v.z); }

void ExpectAt(const Pnt& got, const V& want, const char* what)
{
    EXPECT_NEAR(got.easting, want.e, kMm) << what;
    EXPECT_NEAR(got.northing, want.n, kMm) << what;
    EXPECT_NEAR(got.elevation, want.z, kMm) << what;
}

Pnt Reduce(const Shot& s)
{
    Pnt p;
    p.InitPnt();
    EXPECT_EQ(ReduceShot(Scene(), s, &p), kOk);
    return p;
}

// The wall and points along it: t = 0 at (520, 540), t = 1 at (560, 520).
V Wall(double t, double z) { return V{520.0 + 40.0 * t, 540.0 - 20.0 * t, z}; }

// A point at azimuth az and horizontal distance d from p.
V From(const V& p, double az, double d, double z) { return V{p.e + d * std::sin(az * kRad), p.n + d * std::cos(az * kRad), z}; }

} // namespace

TEST(MeasureModeGeometry, SceneObservationsReduceToTheirPoints)
{
    for (bool faceTwo : {false, true}) {
        const V w = Wall(0.3, 23.25);
        ExpectAt(Reduce(See(w, 1.8, faceTwo)), w, faceTwo ? "face two" : "face one");
    }
}

TEST(MeasureModeGeometry, AngleOffsetPrismSquareToTheSight)
{
    struct Case {
        const char* what;
        V wanted;
        double side;  // prism beside the point, + right of the sight
        bool angleFaceTwo;
    } cases[] = {
        {"corner, prism right", {520.0, 540.0, 21.5 - 1.8}, 0.80, false},
        {"corner, prism left", {520.0, 540.0, 21.5 - 1.8}, -0.65, false},
        {"angle on face two", {560.0, 520.0, 21.5 - 1.8}, 0.5, true},
        // The wanted sight reads 359.5, the prism's 0.5: one degree, not 359.
        {"across north", From(V{500, 500, 0}, 70.75, 30.0, 21.5 - 1.8), 30.0 * std::tan(1.0 * kRad), false},
    };
    for (const Case& c : cases) {
        const double az = Azimuth(kStation, c.wanted);
        const V prism = From(c.wanted, az + 90.0, c.side, c.wanted.z);
        const Shot angle = See(c.wanted, 1.8, c.angleFaceTwo);
        const Shot distance = See(prism, 1.8);
        Shot result;
        ASSERT_EQ(AngleOffsetShot(angle, distance, &result), kOk) << c.what;
        ExpectAt(Reduce(result), c.wanted, c.what);
        EXPECT_NEAR(result.targetHt, 1.8, 1e-12);
    }
    // The reading across north really is the case asked for.
    const Shot a = See(From(V{500, 500, 0}, 70.75, 30.0, 0), 0);
    EXPECT_NEAR(a.hz, 359.5, 1e-9);
    // A sloping sight: the point lies on the sight to the prism where its plan
    // distance is reached, HD x cos of the angle between the sights.
    const V prism{530.0, 560.0, 25.0};
    const double az = Azimuth(kStation, prism) - 3.0;
    const double hdPrism = std::hypot(30.0, 60.0);
    const double hdWanted = hdPrism * std::cos(3.0 * kRad);
    const double rise = prism.z + 1.3 - 21.5;
    const V wanted = From(kStation, az, hdWanted, 21.5 + rise * hdWanted / hdPrism - 1.3);
    Shot result;
    ASSERT_EQ(AngleOffsetShot(See(wanted, 1.3), See(prism, 1.3), &result), kOk);
    ExpectAt(Reduce(result), wanted, "sloping sight");
    // Same Hz: the slope distance stays.
    ASSERT_EQ(AngleOffsetShot(See(prism, 1.3), See(prism, 1.3), &result), kOk);
    EXPECT_DOUBLE_EQ(result.slopeDist, See(prism, 1.3).slopeDist);
}

TEST(MeasureModeGeometry, RemoteHeightOverThePrism)
{
    const V ground{540.0, 530.0, 19.42};
    const V object{540.0, 530.0, 19.42 + 7.30};
    for (bool faceTwo : {false, true}) {
        Shot result;
        ASSERT_EQ(RemoteHeightShot(See(object, 0.0, faceTwo), See(ground, 1.6), &result), kOk);
        EXPECT_EQ(result.targetHt, 0.0);
        const Pnt top = Reduce(result);
        ExpectAt(top, object, "object");
        EXPECT_NEAR(top.elevation - Reduce(See(ground, 1.6)).elevation, 7.30, kMm);
    }
    // A level sight to the object: the slope equals the prism's horizontal distance.
    Shot level = See(object, 0.0);
    level.zenith = 90.0;
    Shot result;
    ASSERT_EQ(RemoteHeightShot(level, See(ground, 1.6), &result), kOk);
    EXPECT_NEAR(result.slopeDist, std::hypot(40.0, 30.0), 1e-9);
    // Straight up or straight down there is no height: nothing comes back.
    for (double z : {0.0, 180.0, 360.0, 1e-9}) {
        Shot up = See(object, 0.0);
        up.zenith = z;
        Shot untouched;
        untouched.hz = 1.0;
        EXPECT_EQ(RemoteHeightShot(up, See(ground, 1.6), &untouched), kVerticalSight) << z;
        EXPECT_EQ(untouched.hz, 1.0);
    }
}

TEST(MeasureModeGeometry, DistanceOffsetEachSignAndSide)
{
    const V prism{545.0, 535.0, 19.8};
    const double ht = 1.7;
    const double az = Azimuth(kStation, prism);
    struct Case {
        double hd, lr, vd;
        int hdSign, lrSign, vdSign, atInstrument;
        bool faceTwo;
    } cases[] = {
        {2.0, 1.0, 0.5, 1, 1, 1, 1, false}, {2.0, 1.0, 0.5, 0, 1, 1, 1, false},
        {2.0, 1.0, 0.5, 1, 0, 1, 1, false}, {2.0, 1.0, 0.5, 1, 1, 0, 1, false},
        {2.0, 1.0, 0.5, 0, 0, 0, 1, false}, {2.0, 1.0, 0.5, 1, 1, 1, 0, false},
        {-2.0, 0.0, 0.0, 1, 1, 1, 0, false},  // typed negative: its magnitude
        {2.0, 1.0, 0.5, 1, 1, 1, 1, true},    {3.5, 2.25, 1.0, 0, 1, 0, 0, true},
        {0.0, 0.0, 0.0, 1, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        double hd = c.hd, lr = c.lr, vd = c.vd;
        SignDistanceOffsets(&hd, &lr, &vd, c.hdSign, c.lrSign, c.vdSign, c.atInstrument);
        // Independently: further along the sight, to its right, and up, as
        // the surveyor at the instrument sees it; from the target the
        // along and across senses turn round.
        const double view = c.atInstrument ? 1.0 : -1.0;
        const double along = std::fabs(c.hd) * (c.hdSign ? 1 : -1) * view;
        const double right = std::fabs(c.lr) * (c.lrSign ? 1 : -1) * view;
        const double up = std::fabs(c.vd) * (c.vdSign ? 1 : -1);
        EXPECT_DOUBLE_EQ(hd, along);
        EXPECT_DOUBLE_EQ(lr, right);
        EXPECT_DOUBLE_EQ(vd, up);
        V wanted = From(prism, az, along, prism.z + up);
        wanted = From(wanted, az + 90.0, right, wanted.z);
        Shot shot = See(prism, ht, c.faceTwo);
        ASSERT_EQ(ApplyDistanceOffset(&shot, hd, lr, vd), kOk);
        EXPECT_EQ(shot.zenith > 180.0, c.faceTwo);
        EXPECT_EQ(shot.targetHt, ht);
        ExpectAt(Reduce(shot), wanted, "distance offset");
    }
    // The user at the target with HD sign 1 and HD 2: 2 nearer the instrument.
    double hd = 2, lr = 0, vd = 0;
    SignDistanceOffsets(&hd, &lr, &vd, 1, 1, 1, 0);
    Shot near = See(prism, ht);
    const double before = std::hypot(45.0, 35.0);
    ASSERT_EQ(ApplyDistanceOffset(&near, hd, lr, vd), kOk);
    EXPECT_NEAR(near.slopeDist * std::sin(near.zenith * kRad), before - 2.0, 1e-9);
    // An along offset that brings the point to the instrument leaves no
    // direction: refused, the observation unchanged.
    Shot under = See(prism, ht);
    const Shot kept = under;
    EXPECT_EQ(ApplyDistanceOffset(&under, -before, 0.0, 0.0), kNoHorizontal);
    EXPECT_EQ(under.hz, kept.hz);
    EXPECT_EQ(under.slopeDist, kept.slopeDist);
    // Carried past the instrument the point lies behind it.
    Shot past = See(prism, ht);
    ASSERT_EQ(ApplyDistanceOffset(&past, -before - 5.0, 1.0, 0.0), kOk);
    V behind = From(prism, az, -before - 5.0, prism.z);
    behind = From(behind, az + 90.0, 1.0, behind.z);
    ExpectAt(Reduce(past), behind, "behind the instrument");
}

TEST(MeasureModeGeometry, ElevationCarriedAlongTheLine)
{
    struct Case {
        const char* what;
        V p1, p2, x;
        double z;
    } cases[] = {
        // X beyond P2 seen from P1: d(P1) 15, d(P2) 5.
        {"beyond the second", {0, 0, 0}, {10, 0, 1}, {15, 0, 0}, 1.5},
        // The mirror: X beyond P1 seen from P2.
        {"beyond the first", {10, 0, 1}, {0, 0, 0}, {15, 0, 0}, 1.5},
        // Between the points: Z 0 at 3 m, Z 1 at 7 m from X.
        {"between", {0, 0, 0}, {10, 0, 1}, {3, 0, 0}, 0.3},
        {"equal distances", {0, 0, 2}, {10, 0, 4}, {5, 7, 0}, 3.0},
        {"off the line", {520, 540, 21}, {560, 520, 23}, {540, 540, 0}, 21.0 + 2.0 * 0.4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LineElevation(P(c.p1), P(c.p2), P(c.x)), c.z, 1e-12) << c.what;
    EXPECT_EQ(LineElevation(P({5, 5, 1}), P({5, 5, 2}), P({9, 9, 0})), kUnset);
    Pnt flat(5, 6, kUnset);
    EXPECT_EQ(LineElevation(P({0, 0, 1}), flat, P({9, 9, 0})), kUnset);
}

TEST(MeasureModeGeometry, LineAngleOffsetCornerOnTheExtension)
{
    const ModeStation st = Scene();
    auto z = [](double t) { return 20.5 + 2.0 * t; };
    const V p1 = Wall(0.25, z(0.25)), p2 = Wall(0.75, z(0.75));
    for (double t : {-0.25, 0.0, 0.5, 1.0, 1.3}) {
        const V corner = Wall(t, z(t));
        for (bool faceTwo : {false, true}) {
            Shot sight = FaceOne(See(corner, 0.0, faceTwo));
            Pnt x;
            ASSERT_EQ(LineAngleOffsetPoint(Reduce(See(p1, 1.8)), Reduce(See(p2, 1.8)), st.station,
                                           SightAzimuth(st, sight.hz), &x),
                      kOk);
            ExpectAt(x, corner, "line angle offset");
        }
    }
    Pnt x;
    x.easting = 1.0;
    // A sight along the wall never meets it.
    EXPECT_EQ(LineAngleOffsetPoint(P(Wall(0, 0)), P(Wall(1, 0)), P({480, 550, 0}), Azimuth(Wall(0, 0), Wall(1, 0)), &x),
              kParallel);
    // Turned away from the wall the sight meets it only behind the instrument.
    EXPECT_EQ(LineAngleOffsetPoint(P(p1), P(p2), st.station, Norm(Azimuth(kStation, p1) + 180.0), &x),
              kBehindStation);
    EXPECT_EQ(LineAngleOffsetPoint(P(p1), P(p1), st.station, 40.0, &x), kCoincident);
    EXPECT_EQ(x.easting, 1.0);
}

TEST(MeasureModeGeometry, LineDistanceOffsetFactors)
{
    const V p1 = Wall(0.25, 21.0), p2 = Wall(0.75, 22.0);
    const Shot s1 = See(p1, 1.8), s2 = See(p2, 1.8);
    const Pnt q1 = Reduce(s1), q2 = Reduce(s2);
    // Independently: the unit along the line that turns clockwise seen from
    // the station, the unit square to it that points away from the station.
    const double le = p2.e - p1.e, ln = p2.n - p1.n, len = std::hypot(le, ln);
    double de = le / len, dn = ln / len;
    const double ve = p1.e - kStation.e, vn = p1.n - kStation.n;
    if (ve * dn - vn * de > 0) {  // counter-clockwise: turn round
        de = -de;
        dn = -dn;
    }
    double ne = dn, nn = -de;
    if (ne * ve + nn * vn < 0) {
        ne = -ne;
        nn = -nn;
    }
    for (bool swap : {false, true}) {
        for (double fa : {1.0, -1.0})
            for (double fc : {1.0, -1.0})
                for (double fv : {1.0, -1.0}) {
                    const double along = 3.0, across = 1.5, vertical = 0.4;
                    // Swapping the rows keeps "clockwise" and "away" the same.
                    const V from = swap ? p2 : p1;
                    V want{from.e + fa * along * de + fc * across * ne, from.n + fa * along * dn + fc * across * nn, 0};
                    const double t = ((want.e - p1.e) * le + (want.n - p1.n) * ln) / (len * len);
                    want.z = 21.0 + t * 1.0 + fv * vertical;
                    Pnt x;
                    ASSERT_EQ(LineDistanceOffsetPoint(swap ? q2 : q1, swap ? q1 : q2, swap ? s2.hz : s1.hz,
                                                      swap ? s1.hz : s2.hz, along, across, vertical, fa, fc, fv, &x),
                              kOk);
                    ExpectAt(x, want, "line distance offset");
                }
    }
    Pnt x;
    ASSERT_EQ(LineDistanceOffsetPoint(q1, q2, s1.hz, s2.hz, 0, 0, 0, 1, 1, 1, &x), kOk);
    ExpectAt(x, p1, "all offsets zero");
    EXPECT_EQ(LineDistanceOffsetPoint(q1, q1, s1.hz, s2.hz, 1, 1, 0, 1, 1, 1, &x), kCoincident);
}

TEST(MeasureModeGeometry, TwoLineIntersectionAtTheCorner)
{
    // Line 1 along the wall, line 2 square to it through the corner (520, 540).
    const double az = Azimuth(Wall(0, 0), Wall(1, 0));
    const V corner{520.0, 540.0, 0.0};
    const V p1 = Wall(0.3, 21.3), p2 = Wall(0.8, 21.8);        // line 1: z = 21 + t
    const V p3 = From(corner, az - 90.0, 6.0, 20.6);            // line 2 rising 0.1 per metre to the corner
    const V p4 = From(corner, az - 90.0, 12.0, 20.0);
    Pnt x;
    ASSERT_EQ(LineIntersectionPoint(Reduce(See(p1, 1.8)), Reduce(See(p2, 1.8)), Reduce(See(p3, 1.8)),
                                    Reduce(See(p4, 1.8)), &x),
              kOk);
    ExpectAt(x, V{520.0, 540.0, (21.0 + 21.2) * 0.5}, "corner");
    EXPECT_EQ(LineIntersectionPoint(P(p1), P(p2), P(From(p3, az, 1, 0)), P(From(p3, az, 9, 0)), &x), kParallel);
    EXPECT_EQ(LineIntersectionPoint(P(p1), P(p2), P(p3), P(p3), &x), kCoincident);
}

TEST(MeasureModeGeometry, PerpendicularFoot)
{
    const V p1 = Wall(0.2, 21.2), p2 = Wall(0.9, 21.9);  // z = 21 + t
    const double az = Azimuth(Wall(0, 0), Wall(1, 0));
    for (double t : {0.5, -0.4, 1.6})
        for (double off : {-4.0, 0.0, 7.5}) {
            const V foot = Wall(t, 21.0 + t);
            const V p3 = From(foot, az + 90.0, off, 30.0);  // its elevation never enters
            Pnt x;
            // Measured, or the stored point typed or picked: the same point.
            ASSERT_EQ(PerpendicularPoint(Reduce(See(p1, 1.8)), Reduce(See(p2, 1.8)), Reduce(See(p3, 1.8)), &x), kOk);
            ExpectAt(x, foot, "measured");
            ASSERT_EQ(PerpendicularPoint(P(p1), P(p2), P(p3), &x), kOk);
            ExpectAt(x, foot, "typed");
        }
    Pnt x;
    ASSERT_EQ(PerpendicularPoint(P(p1), P(p2), P(p1), &x), kOk);
    ExpectAt(x, p1, "P3 on P1");
    EXPECT_EQ(PerpendicularPoint(P(p1), P(p1), P(p2), &x), kCoincident);
}

TEST(MeasureModeGeometry, PlanarProjectionOntoTheWall)
{
    const ModeStation st = Scene();
    const Pnt a = P(Wall(0, 0)), b = P(Wall(1, 0));
    for (double t : {0.1, 0.5, 1.2})
        for (double z : {21.5, 24.75, 18.2})
            for (bool faceTwo : {false, true}) {
                const V w = Wall(t, z);
                Shot shot = See(w, 1.3, faceTwo);
                shot.slopeDist = kUnset;
                ASSERT_EQ(ProjectShotToPlane(st, a, b, &shot), kOk);
                EXPECT_EQ(shot.targetHt, 0.0);
                ExpectAt(Reduce(shot), V{w.e, w.n, w.z + 1.3}, faceTwo ? "face two" : "face one");
            }
    // A level sight: no rise, the slope is the plan distance to the wall.
    Shot level = See(Wall(0.5, 21.5), 0.0);
    level.zenith = 90.0;
    ASSERT_EQ(ProjectShotToPlane(st, a, b, &level), kOk);
    EXPECT_NEAR(level.slopeDist, std::hypot(40.0 - 0.0, 30.0), kMm);
    EXPECT_NEAR(level.zenith, 90.0, 1e-6);
    // Refusals leave the observation as it was.
    const Shot kept = See(Wall(0.5, 22.0), 0.0);
    Shot along = kept;
    along.hz = Norm(Azimuth(Wall(0, 0), Wall(1, 0)) - kCircle);
    EXPECT_EQ(ProjectShotToPlane(st, a, b, &along), kParallel);
    Shot up = kept;
    up.zenith = 0.05;
    EXPECT_EQ(ProjectShotToPlane(st, a, b, &up), kVerticalSight);
    EXPECT_EQ(up.slopeDist, kept.slopeDist);
    Shot away = kept;
    away.hz = Norm(away.hz + 180.0);
    EXPECT_EQ(ProjectShotToPlane(st, a, b, &away), kBehindStation);
    Shot same = kept;
    EXPECT_EQ(ProjectShotToPlane(st, a, a, &same), kCoincident);
}

TEST(MeasureModeGeometry, OccupyRoomForEachAxisAndCircle)
{
    const V origin{10.0, 20.0, 100.0};
    const double hi = 1.45, ht1 = 0.0, ht2 = 1.2;
    const V stations[] = {{14.0, 12.0, 98.7}, {3.5, 27.25, 101.1}};
    for (double axis : {0.0, 90.0, 180.0, 270.0})
        for (double circle : {0.0, 123.4567, 271.2, -50.0})
            for (const V& s : stations)
                for (bool faceTwo : {false, true}) {
                    const V base = From(origin, axis, 8.5, 100.3);
                    const Shot s1 = Observe(s, hi, circle, origin, ht1, faceTwo);
                    const Shot s2 = Observe(s, hi, circle, base, ht2);
                    Pnt station;
                    double back = 0;
                    ASSERT_EQ(OccupyRoomStation(P(origin), axis, s1, s2, hi, &station, &back), kOk);
                    ExpectAt(station, s, "station");
                    EXPECT_NEAR(back, Azimuth(s, origin), 1e-7);
                    // Oriented on the origin, the baseline point lies along the axis.
                    ModeStation st;
                    st.station = station;
                    st.backsightAzimuth = back;
                    // The backsight reading of the setup is that of face one.
                    st.backsightHz = FaceOne(s1).hz;
                    st.instrumentHeight = hi;
                    Pnt o, bp;
                    ASSERT_EQ(ReduceShot(st, s1, &o), kOk);
                    ASSERT_EQ(ReduceShot(st, s2, &bp), kOk);
                    ExpectAt(o, origin, "origin");
                    EXPECT_NEAR(Azimuth(V{o.easting, o.northing, 0}, V{bp.easting, bp.northing, 0}), axis,
                                axis == 0.0 ? 360.0 : 1e-7);
                    EXPECT_NEAR(std::sin((Azimuth(origin, V{bp.easting, bp.northing, 0}) - axis) * kRad), 0.0, 1e-9);
                }
    // The baseline point on the origin gives no direction.
    const V s{14.0, 12.0, 98.7};
    Pnt station;
    double back = 0;
    EXPECT_EQ(OccupyRoomStation(P(origin), 90.0, Observe(s, hi, 10, origin, 0), Observe(s, hi, 10, origin, 0), hi,
                                &station, &back),
              kCoincident);
    // Standing over the origin gives no backsight.
    const V over{10.0, 20.0, 98.0};
    EXPECT_EQ(OccupyRoomStation(P(origin), 90.0, Observe(over, hi, 10, origin, 0), Observe(over, hi, 10, From(origin, 90, 5, 100), 0),
                                hi, &station, &back),
              kOnStation);
}
