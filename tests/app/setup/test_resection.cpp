// Least-squares resection against observations computed here from a known
// station: exact readings must give the station back, noise must stay small,
// and geometry that fixes no station must fail with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../nvtools/support/TestApp.h"
#include "app/setup/Resection.h"

namespace {

// Observe computes the shot that a station at kE, kN, kZ would take to a known point, and the
// tests hand such shots to CResection and compare its solution with that station. Observations are
// added first, their use flags may then be changed, and Solve fills in the coordinates, the
// residuals and a message id. The first observation used horizontally is the reference for the
// angles and has no angle residual of its own. A quantity that cannot be found is UNSET_VALUE, not
// 0. The later tests feed in geometry that must make Solve return 0 with a fitting reason.
constexpr double kPi = 3.14159265358979323846;
constexpr double kE = 5000.0, kN = 3000.0, kZ = 100.0, kHI = 1.6, kHT = 1.8;
constexpr double kCircle = 211.3456;  // azimuth minus circle reading

// A value-initialised Known has a null name, which the degenerate cases use to mean that no
// special station is given.
struct Known {
    const wchar_t* name;
    double e, n, z;
};
// The points lie in all four quadrants around the station, at 111 to 131 m, so the geometry is
// strong and the tight tolerances below are fair.
const Known kPoints[] = {{L"P1", 5100.0, 3050.0, 101.2},
                         {L"P2", 4950.0, 3120.0, 99.5},
                         {L"P3", 4900.0, 2920.0, 100.8},
                         {L"P4", 5060.0, 2890.0, 98.7}};

double Norm360(double a)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become
    // 330.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// The observation the instrument at the station would make: horizontal
// ground distance = grid distance / k, heights unscaled.
Shot Observe(const Known& p, double k, bool distance, bool faceTwo, double readingNoise = 0.0)
{
    const double dE = p.e - kE, dN = p.n - kN;
    const double az = std::atan2(dE, dN) * 180.0 / kPi;
    // The resection multiplies by the scale, so the reading is divided by it: a grid distance of
    // 111.803 at 0.9996 is read as 111.848.
    const double hd = std::hypot(dE, dN) / k;
    const double dz = (p.z + kHT) - (kZ + kHI);
    Shot s;
    // Subtracting kCircle leaves the orientation unknown to the solver. The noise is in degrees
    // and is added before wrapping, so the reading stays within 0 to 360.
    s.hz = Norm360(az - kCircle + readingNoise);
    s.zenith = std::atan2(hd, dz) * 180.0 / kPi;
    // Without a distance the shot still carries its zenith angle, but gives neither a length nor a
    // height difference.
    s.slopeDist = distance ? std::hypot(hd, dz) : UNSET_VALUE;
    s.targetHt = kHT;
    // Face two reads the same ray from the other side of both circles: 350 and 88 become 170 and
    // 272.
    if (faceTwo) {
        s.hz = Norm360(s.hz + 180.0);
        s.zenith = 360.0 - s.zenith;
    }
    return s;
}

class Resection : public WithTestApp {};

struct RoundTrip {
    const char* what;
    int count;          // points P1.. used
    int distances;      // the first this many carry a distance
    bool faceTwoHalf;   // P2 and P4 in face two
    double scale;
    bool p1High;        // P1 31 m higher
    bool expectZ;
};

TEST_F(Resection, ExactReadingsGiveTheStationBack)
{
    // Angles are taken from the reference, so n directions give n - 1 of them. Two points with
    // distances give 1 + 2 = 3 values for the two unknown coordinates and four directions give 3
    // as well, one more than needed. An elevation is expected in just those cases that have a
    // distance.
    const RoundTrip cases[] = {
        {"four with distances", 4, 4, false, 1.0, false, true},
        {"four directions only", 4, 0, false, 1.0, false, false},
        {"two distances only", 2, 2, false, 1.0, false, true},
        {"half in face two", 4, 4, true, 1.0, false, true},
        {"scale 0.9996, one point 31 m higher", 4, 4, false, 0.9996, true, true},
        {"scale 0.9996, directions only", 4, 0, false, 0.9996, false, false},
        {"three directions and one distance", 4, 1, false, 1.0, false, true},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        // The scale belongs to the application object and has to match the one used in Observe, or
        // the distances would disagree with the coordinates.
        app.scale = c.scale;
        CResection r;
        r.instrumentHeight = kHI;
        for (int i = 0; i < c.count; ++i) {
            Known p = kPoints[i];
            // A steep ray shows whether the scale leaks into heights: the rise of 32.4 times
            // 0.0004 would be 13 mm, far above the tolerance of 0.2 mm.
            if (i == 0 && c.p1High)
                p.z += 31.0;
            const bool face2 = c.faceTwoHalf && (i % 2 == 1);
            r.AddObservation(p.name, p.e, p.n, p.z, Observe(p, c.scale, i < c.distances, face2));
        }
        // A fatal check, since after a failed solve the values below would mean nothing.
        ASSERT_EQ(r.Solve(), 1) << r.GetMessageId();
        EXPECT_EQ(r.GetMessageId(), CResection::kSolved);
        EXPECT_NEAR(r.easting, kE, 0.0002);
        EXPECT_NEAR(r.northing, kN, 0.0002);
        if (c.expectZ)
            EXPECT_NEAR(r.elevation, kZ, 0.0002);
        else
            EXPECT_EQ(r.elevation, UNSET_VALUE);
        for (int i = 0; i < r.GetCount(); ++i) {
            const ResectionObs* o = r.GetAt(i);
            if (i == 0)
                EXPECT_EQ(o->angleResidual, UNSET_VALUE);
            else
                EXPECT_NEAR(o->angleResidual, 0.0, 1e-7);
            if (i < c.distances) {
                EXPECT_NEAR(o->distanceResidual, 0.0, 0.0002);
                EXPECT_NEAR(o->elevationResidual, 0.0, 0.0002);
            } else {
                // Observations without a distance report the unset value, so a residual of 0 means
                // a perfect fit and not missing data.
                EXPECT_EQ(o->distanceResidual, UNSET_VALUE);
            }
        }
        // Exact readings leave almost no residuals, so the estimated error must be close to zero
        // too.
        EXPECT_LT(r.sigmaEasting, 0.001);
    }
}

// A point nearly in line with the reference, read a little to the other
// side of it: the observed angle is just below 0 while the computed one is
// just above, which must not count as a 360 degree misclosure.
TEST_F(Resection, DirectionNearTheReferenceConverges)
{
    CResection r;
    r.instrumentHeight = kHI;
    for (const Known& p : kPoints)
        r.AddObservation(p.name, p.e, p.n, p.z, Observe(p, 1.0, true, false));
    // The azimuth to P1, which lies 100 east and 50 north, plus 0.0001 degrees. It stays in
    // radians for the sine and cosine on the next line.
    const double az1 = std::atan2(100.0, 50.0) + 0.0001 * kPi / 180.0;
    const Known p5{L"P5", kE + 200.0 * std::sin(az1), kN + 200.0 * std::cos(az1), 100.0};
    // The reading is 0.0003 low, so the angle from the reference is observed as -0.0002 against a
    // computed +0.0001. The residual is observed minus computed, -0.0003; a missed wrap would make
    // it about 360.
    r.AddObservation(p5.name, p5.e, p5.n, p5.z, Observe(p5, 1.0, true, false, -0.0003));
    ASSERT_EQ(r.Solve(), 1) << r.GetMessageId();
    EXPECT_NEAR(r.easting, kE, 0.001);
    EXPECT_NEAR(r.northing, kN, 0.001);
    EXPECT_NEAR(r.GetAt(4)->angleResidual, -0.0003, 0.0001);
}

TEST_F(Resection, TwoSecondsOfNoiseStayWithinFiveMillimetres)
{
    for (int distances : {4, 0}) {
        for (double sign : {1.0, -1.0}) {
            SCOPED_TRACE(distances);
            CResection r;
            r.instrumentHeight = kHI;
            for (int i = 0; i < 4; ++i) {
                // The sign alternates from point to point, so neighbours differ by 4 seconds. The
                // same error on each reading would only turn the circle and leave the angles
                // unchanged.
                const double noise = (i % 2 ? sign : -sign) * 2.0 / 3600.0;
                r.AddObservation(kPoints[i].name, kPoints[i].e, kPoints[i].n, kPoints[i].z,
                                 Observe(kPoints[i], 1.0, i < distances, false, noise));
            }
            ASSERT_EQ(r.Solve(), 1);
            EXPECT_NEAR(r.easting, kE, 0.005);
            EXPECT_NEAR(r.northing, kN, 0.005);
        }
    }
}

TEST_F(Resection, VerticalDistanceIsNotScaled)
{
    app.scale = 0.9996;
    CResection r;
    Shot s;
    s.zenith = 60.0;
    s.slopeDist = 100.0;
    // The cosine of 60 degrees times 100 is 50 with no scale applied, while the horizontal part is
    // 100 * 0.9996 * 0.8660 = 86.568.
    EXPECT_NEAR(r.VerticalDistance(s), 50.0, 1e-9);
    EXPECT_NEAR(r.HorizontalDistance(s), 100.0 * 0.9996 * std::sin(kPi / 3.0), 1e-12);
    // The sine of 300 degrees is negative, yet the horizontal distance must stay positive; the
    // cosine is the same as at 60.
    s.zenith = 300.0;  // face two
    EXPECT_NEAR(r.VerticalDistance(s), 50.0, 1e-9);
    EXPECT_NEAR(r.HorizontalDistance(s), 100.0 * 0.9996 * std::sin(kPi / 3.0), 1e-12);
}

TEST(ResectionAngles, AngleBetweenAndReverse)
{
    EXPECT_DOUBLE_EQ(CResection::AngleBetween(10.0, 10.0), 0.0);
    EXPECT_DOUBLE_EQ(CResection::AngleBetween(10.0, 30.0), -20.0);
    // The result is the first angle minus the second, moved to 0 or below: 30 - 10 = 20 becomes
    // -340. Callers that compare two such angles must allow for a full turn between values near 0
    // and near -360.
    EXPECT_DOUBLE_EQ(CResection::AngleBetween(30.0, 10.0), -340.0);
    EXPECT_DOUBLE_EQ(CResection::AngleBetween(-5.0, 355.0), 0.0);
    EXPECT_DOUBLE_EQ(CResection::ReverseDirection(10.0), 190.0);
    // 190 + 180 = 370 is brought back to 10, so the result stays a valid direction.
    EXPECT_DOUBLE_EQ(CResection::ReverseDirection(190.0), 10.0);
    EXPECT_DOUBLE_EQ(CResection::NormalizeAngle(-30.0), 330.0);
    EXPECT_DOUBLE_EQ(CResection::NormalizeAngle(720.0), 0.0);
    EXPECT_DOUBLE_EQ(CResection::Dist2D(0, 0, 3, 4), 5.0);
}

// Points without elevation stay out of the station elevation; an
// observation used neither way still gets residuals but adds nothing.
TEST_F(Resection, ElevationOnlyFromPointsThatHaveOne)
{
    CResection r;
    r.instrumentHeight = kHI;
    for (int i = 0; i < 4; ++i) {
        const Known& p = kPoints[i];
        // P2 has no elevation but keeps its direction and distance, so it still helps to fix the
        // position.
        r.AddObservation(p.name, p.e, p.n, i == 1 ? UNSET_VALUE : p.z, Observe(p, 1.0, true, false));
    }
    Known wrong = kPoints[3];
    wrong.z += 5.0;
    // The shot goes to the real P4 while the stated elevation is 5 m too high. Used vertically it
    // would pull the station elevation away from kZ. The pointer refers to the record held by the
    // resection, so its flag can be changed before Solve and its residual read afterwards.
    ResectionObs* off = r.AddObservation(L"P4", wrong.e, wrong.n, wrong.z, Observe(kPoints[3], 1.0, true, false));
    off->useVertical = 0;
    ASSERT_EQ(r.Solve(), 1);
    EXPECT_NEAR(r.elevation, kZ, 0.0002);
    EXPECT_EQ(r.GetAt(1)->elevationResidual, UNSET_VALUE);
    // The residual is known minus observed elevation, hence +5.
    EXPECT_NEAR(off->elevationResidual, 5.0, 0.0002);

    // With no vertical use left the second solve still finds the position, and it must clear the
    // elevation found by the first.
    for (int i = 0; i < r.GetCount(); ++i)
        r.GetAt(i)->useVertical = 0;
    ASSERT_EQ(r.Solve(), 1);
    EXPECT_EQ(r.elevation, UNSET_VALUE);
}

TEST_F(Resection, ReferenceIsTheFirstUsedObservation)
{
    CResection r;
    // No instrument height is set here; the horizontal solution does not depend on it.
    for (const Known& p : kPoints)
        r.AddObservation(p.name, p.e, p.n, p.z, Observe(p, 1.0, true, false));
    EXPECT_EQ(r.GetAt(0)->isBacksight, 1);
    EXPECT_EQ(r.GetAt(1)->isBacksight, 0);
    // Taking the first observation out moves the reference to the second. The unused one still
    // gets an angle residual, now measured from the new reference.
    r.GetAt(0)->useHorizontal = 0;
    ASSERT_EQ(r.Solve(), 1);
    EXPECT_EQ(r.GetAt(1)->angleResidual, UNSET_VALUE);
    EXPECT_NEAR(r.GetAt(0)->angleResidual, 0.0, 1e-7);
    EXPECT_NEAR(r.easting, kE, 0.0002);
}

TEST_F(Resection, DistinctIteration)
{
    CResection r;
    r.AddObservation(L"A", 1, 2, 3, Shot());
    r.AddObservation(L"B", 4, 5, 6, Shot());
    r.AddObservation(L"A", 1, 2, 3, Shot());
    r.AddObservation(L"C", 7, 8, 9, Shot());
    // C is used neither way and is left out of the walk, while the repeated A comes up once.
    r.GetAt(3)->useHorizontal = 0;
    r.GetAt(3)->useVertical = 0;
    std::vector<CString> names;
    // The position of the walk is kept inside the resection, so two walks over the same object
    // cannot be nested.
    for (ResectionObs* o = r.GetFirstDistinct(); o; o = r.GetNextDistinct())
        names.push_back(o->name);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], CString(L"A"));
    EXPECT_EQ(names[1], CString(L"B"));
}

// Geometry that fixes no station fails with its reason and never claims a
// result.
TEST_F(Resection, DegenerateGeometryFails)
{
    struct Case {
        const char* what;
        std::vector<Known> points;
        std::vector<bool> distance;
        Known station;
        // Several reasons can be listed because rounding decides which check meets the bad
        // geometry first.
        std::vector<unsigned> allowed;
    };
    // The points lie on a circle of radius 100 around 5000, 3000. Seen from places on the same
    // arc, two points of a circle subtend the same angle, so directions alone cannot tell where on
    // it the station is.
    auto onCircle = [](const wchar_t* name, double deg) {
        return Known{name, 5000.0 + 100.0 * std::sin(deg * kPi / 180.0),
                     3000.0 + 100.0 * std::cos(deg * kPi / 180.0), 100.0};
    };
    const Known sOnCircle = onCircle(L"S", 50.0);
    // Too few is a matter of counting: three directions give 2 angles, and two points with one
    // distance give 1 + 1 = 2, neither more than the two unknowns. The later cases have enough
    // values but bad geometry. In the line case points and station share northing 3000, so the
    // angles are just 0 or 180, and four directions to two distinct points carry only one
    // independent angle.
    const std::vector<Case> cases = {
        {"one observation", {kPoints[0]}, {true}, {}, {CResection::kTooFew}},
        {"two, one distance", {kPoints[0], kPoints[1]}, {true, false}, {}, {CResection::kTooFew}},
        {"three directions", {kPoints[0], kPoints[1], kPoints[2]}, {false, false, false}, {},
         {CResection::kTooFew}},
        {"danger circle",
         {onCircle(L"A", 10), onCircle(L"B", 100), onCircle(L"C", 200), onCircle(L"D", 280)},
         {false, false, false, false},
         sOnCircle,
         {CResection::kSingular, CResection::kNoStart, CResection::kNoConverge}},
        {"station in line with the points",
         {{L"A", 5100, 3000, 100}, {L"B", 5200, 3000, 100}, {L"C", 4900, 3000, 100}, {L"D", 4700, 3000, 100}},
         {false, false, false, false},
         {},
         {CResection::kSingular, CResection::kNoStart}},
        {"one point observed twice, directions only",
         {kPoints[0], kPoints[1], kPoints[0], kPoints[1]},
         {false, false, false, false},
         {},
         {CResection::kNoStart}},
        {"two distances to one point",
         {kPoints[0], kPoints[0], kPoints[1]},
         {true, true, false},
         {},
         {CResection::kSingular, CResection::kNoStart, CResection::kTooFew}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CResection r;
        r.instrumentHeight = kHI;
        for (size_t i = 0; i < c.points.size(); ++i) {
            Shot s = Observe(c.points[i], 1.0, c.distance[i], false);
            if (c.station.name) {
                // Observed from the station on the circle instead.
                const double az = std::atan2(c.points[i].e - c.station.e, c.points[i].n - c.station.n);
                // Only the direction is replaced. The zenith angle still belongs to the usual
                // station, which does no harm because the circle case has no distances.
                s.hz = Norm360(az * 180.0 / kPi - kCircle);
            }
            r.AddObservation(c.points[i].name, c.points[i].e, c.points[i].n, c.points[i].z, s);
        }
        EXPECT_EQ(r.Solve(), 0);
        // The stored result must agree with the return value, so code that looks at the object
        // later does not take old coordinates for a solution.
        EXPECT_EQ(r.result, 0);
        bool ok = false;
        for (unsigned id : c.allowed)
            ok = ok || id == r.GetMessageId();
        EXPECT_TRUE(ok) << r.GetMessageId();
        EXPECT_FALSE(r.GetMessage().IsEmpty());
    }
}

// Equal readings to distinct points give no start, not NaN.
TEST_F(Resection, EqualReadingsGiveNoStart)
{
    CResection r;
    Shot s;
    // Each angle between the points is 0, although no place sees these four corners and centre in
    // one direction.
    s.hz = 10.0;
    s.zenith = 90.0;
    r.AddObservation(L"A", 0, 100, 0, s);
    r.AddObservation(L"B", 100, 100, 0, s);
    r.AddObservation(L"C", 100, 0, 0, s);
    r.AddObservation(L"D", 50, 50, 0, s);
    EXPECT_EQ(r.Solve(), 0);
    EXPECT_EQ(r.GetMessageId(), CResection::kNoStart);
    double e = 0, n = 0;
    // The start routine is also called directly, to show that it reports the failure itself and
    // does not leave it to the iteration.
    EXPECT_EQ(r.StartFromDirections(&e, &n), 0);
}

} // namespace
