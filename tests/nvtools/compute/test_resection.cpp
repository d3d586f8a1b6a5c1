#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/resect.h"
#include "core/msgbox.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

double azimuthTo(double e0, double n0, double e1, double n1)
{
    double a = std::atan2(e1 - e0, n1 - n0) / kDeg;
    return a < 0.0 ? a + 360.0 : a;
}

double wrap(double a)
{
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// A complete observation from station (e, n, z) to point p, the instrument's
// zero turned to azimuth `orient`.
Shot observe(double e, double n, double z, const Pnt& p, double orient, double targetHt)
{
    Shot s;
    s.hz = wrap(azimuthTo(e, n, p.easting, p.northing) - orient);
    const double h = std::hypot(p.easting - e, p.northing - n);
    const double dz = (defined(p.elevation) ? p.elevation : z) + targetHt - z;
    s.zenith = 90.0 - std::atan2(dz, h) / kDeg;
    s.slopeDist = std::hypot(h, dz);
    s.targetHt = targetHt;
    return s;
}

// The six observations of a three-point resection, face 2 left untaken.
std::vector<Shot> faceOne(double e, double n, const Pnt& A, const Pnt& B, const Pnt& C,
                          double orient)
{
    std::vector<Shot> shots(6);
    const Pnt* pts[3] = {&A, &B, &C};
    for (int i = 0; i < 3; ++i)
        shots[i].hz = wrap(azimuthTo(e, n, pts[i]->easting, pts[i]->northing) - orient);
    for (int i = 3; i < 6; ++i)
        shots[i].zenith = 90.0;
    return shots;
}

// True when, seen from (e, n), p and q lie in the same direction.
bool hides(double e, double n, const Pnt& p, const Pnt& q)
{
    const double pe = p.easting - e, pn = p.northing - n;
    const double qe = q.easting - e, qn = q.northing - n;
    return std::fabs(pe * qn - pn * qe) < 1e-9 && pe * qe + pn * qn > 0.0;
}

}  // namespace

class TwoPointResection : public WithTestApp {};

TEST_F(TwoPointResection, RightAngleOnEitherHand)
{
    const Pnt A(0.0, 10.0, UNSET_VALUE), B(10.0, 0.0, UNSET_VALUE);
    Shot toA, toB;
    toA.zenith = toB.zenith = 90.0;
    toA.slopeDist = toB.slopeDist = 10.0;

    struct Case {
        double hzA, hzB, e, n;
    } cases[] = {
        {0.0, 90.0, 0.0, 0.0},     // B clockwise of A
        {90.0, 0.0, 10.0, 10.0},   // B counter-clockwise: the mirror image
    };
    for (const auto& c : cases) {
        toA.hz = c.hzA;
        toB.hz = c.hzB;
        for (int plan = 0; plan <= 2; ++plan) {
            Pnt st;
            double az = 0, known = 0, calc = 0, half = 0;
            ASSERT_EQ(resect_twoPnt(&st, &az, &known, &calc, &half, &toA, &toB, &A, &B, plan, 0),
                      1);
            EXPECT_NEAR(st.easting, c.e, 1e-9);
            EXPECT_NEAR(st.northing, c.n, 1e-9);
            EXPECT_EQ(st.elevation, UNSET_VALUE);
            EXPECT_NEAR(az, 135.0, 1e-9);
            EXPECT_NEAR(known, std::sqrt(200.0), 1e-9);
            EXPECT_NEAR(calc, std::sqrt(200.0), 1e-9);
            EXPECT_EQ(half, UNSET_VALUE);
        }
    }
}

TEST_F(TwoPointResection, SyntheticStationsAreFoundAgain)
{
    app.scale = 0.99985;  // ground distances observed, grid coordinates given
    const Pnt A(1000.0, 5000.0, 20.0), B(1130.0, 4940.0, 35.0);
    const double stations[][2] = {{1050, 4900}, {900, 5100}, {1300, 5000}, {1065, 4970},
                                  {1060, 4700}, {2000, 2000}, {1001, 5003}};
    for (const auto& s : stations) {
        for (double orient : {0.0, 97.3, 359.9}) {
            Shot toA = observe(s[0], s[1], 50.0, A, orient, 1.5);
            Shot toB = observe(s[0], s[1], 50.0, B, orient, 2.0);
            // Observed distances are ground distances.
            toA.slopeDist /= app.scale;
            toB.slopeDist /= app.scale;
            for (int plan = 0; plan <= 2; ++plan) {
                Pnt st;
                double calc = 0, known = 0;
                ASSERT_EQ(resect_twoPnt(&st, nullptr, &known, &calc, nullptr, &toA, &toB, &A, &B,
                                        plan, 0),
                          1);
                EXPECT_NEAR(st.easting, s[0], 1e-6) << s[0] << "," << s[1] << " plan " << plan;
                EXPECT_NEAR(st.northing, s[1], 1e-6) << s[0] << "," << s[1] << " plan " << plan;
                EXPECT_NEAR(calc, known, 1e-5);
            }
        }
    }
}

TEST_F(TwoPointResection, StationInLineBetweenThePoints)
{
    const Pnt A(0.0, 10.0, UNSET_VALUE), B(0.0, -30.0, UNSET_VALUE);
    Shot toA = observe(0.0, 0.0, 0.0, A, 0.0, 0.0);
    Shot toB = observe(0.0, 0.0, 0.0, B, 0.0, 0.0);
    Pnt st;
    ASSERT_EQ(resect_twoPnt(&st, nullptr, nullptr, nullptr, nullptr, &toA, &toB, &A, &B, 0, 0), 1);
    EXPECT_NEAR(st.easting, 0.0, 1e-9);
    EXPECT_NEAR(st.northing, 0.0, 1e-9);
}

TEST_F(TwoPointResection, DegenerateTrianglesWriteNothing)
{
    const Pnt A(0.0, 10.0, 0.0), B(10.0, 0.0, 0.0);
    Shot toA, toB;
    toA.zenith = toB.zenith = 90.0;
    toA.slopeDist = toB.slopeDist = 10.0;
    toA.hz = 10.0;
    toB.hz = 10.0005;
    Pnt st(1.0, 2.0, 3.0);
    double az = -5.0;
    EXPECT_EQ(resect_twoPnt(&st, &az, nullptr, nullptr, nullptr, &toA, &toB, &A, &B, 0, 0), 0);
    toB.hz = 100.0;
    toB.slopeDist = 0.0009;
    EXPECT_EQ(resect_twoPnt(&st, &az, nullptr, nullptr, nullptr, &toA, &toB, &A, &B, 0, 0), 0);
    EXPECT_EQ(az, -5.0);
    EXPECT_TRUE(st.CompareCoords(1.0, 2.0, 3.0, 1e-12));
    EXPECT_EQ(resect_twoPnt(&st, &az, nullptr, nullptr, nullptr, nullptr, &toB, &A, &B, 0, 0), 0);
}

TEST_F(TwoPointResection, StationElevation)
{
    Shot toA, toB;
    toA.hz = 0.0;
    toB.hz = 90.0;
    toA.zenith = toB.zenith = 90.0;
    toA.slopeDist = toB.slopeDist = 10.0;
    toA.targetHt = toB.targetHt = 1.5;

    struct Case {
        double zA, zB;
        int choice;
        double station, half;
    } cases[] = {
        {100.0, UNSET_VALUE, 0, 101.5, UNSET_VALUE},
        {UNSET_VALUE, 100.0, 0, 101.5, UNSET_VALUE},
        {100.0, 100.0, 0, 101.5, 0.0},
        {100.0, 98.0, 0, 100.5, 1.0},
        {100.0, 98.0, 1, 101.5, 1.0},
        {100.0, 98.0, 2, 99.5, 1.0},
        // A choice naming a point without elevation takes the other one.
        {100.0, UNSET_VALUE, 2, 101.5, UNSET_VALUE},
        {UNSET_VALUE, 98.0, 1, 99.5, UNSET_VALUE},
        {UNSET_VALUE, UNSET_VALUE, 1, UNSET_VALUE, UNSET_VALUE},
        {UNSET_VALUE, UNSET_VALUE, 2, UNSET_VALUE, UNSET_VALUE},
    };
    for (const auto& c : cases) {
        const Pnt A(0.0, 10.0, c.zA), B(10.0, 0.0, c.zB);
        Pnt st;
        double half = 12345.0;
        ASSERT_EQ(resect_twoPnt(&st, nullptr, nullptr, nullptr, &half, &toA, &toB, &A, &B, 0,
                                c.choice),
                  1);
        EXPECT_NEAR(st.elevation, c.station, 1e-9) << c.zA << " " << c.zB << " " << c.choice;
        EXPECT_NEAR(half, c.half, 1e-9);
    }
}

class ThreePointResection : public WithTestApp {
protected:
    void SetUp() override { kv::msgbox::clear(); }

    // The text of the only error box shown, or empty when none.
    std::wstring onlyMessage()
    {
        const auto shown = kv::msgbox::shown();
        if (shown.size() != 1)
            return shown.empty() ? L"" : L"(several)";
        return shown[0].text;
    }
};

TEST_F(ThreePointResection, StationsAllAroundTheTriangle)
{
    // The middle point bulges towards the stations above the triangle, where
    // the station and the middle point lie on the same side of the outer line.
    const Pnt A(0.0, 100.0, 12.0), B(100.0, 120.0, 15.0), C(200.0, 100.0, 11.0);
    // Circle through A, B and C: centre (100, -140), radius 260.
    int tried = 0;
    for (double e = -400.0; e <= 600.0; e += 50.0) {
        for (double n = -500.0; n <= 700.0; n += 50.0) {
            const double r = std::hypot(e - 100.0, n + 140.0);
            if (std::fabs(r - 260.0) < 20.0)
                continue;  // too close to the danger circle to be determined
            if (std::hypot(e - A.easting, n - A.northing) < 1.0 ||
                std::hypot(e - B.easting, n - B.northing) < 1.0 ||
                std::hypot(e - C.easting, n - C.northing) < 1.0)
                continue;
            // One point behind another is a bad sequence when it is the first
            // or the last pair; A behind C is still solved.
            if (hides(e, n, A, B) || hides(e, n, B, C)) {
                const auto shots = faceOne(e, n, A, B, C, 0.0);
                Pnt st;
                EXPECT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &B, &C, &st), 0);
                continue;
            }
            for (double orient : {0.0, 231.7}) {
                const auto shots = faceOne(e, n, A, B, C, orient);
                Pnt st;
                st.SetIdTxt(L"STN");
                ASSERT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &B, &C, &st), 1)
                    << e << "," << n;
                EXPECT_NEAR(st.easting, e, 0.001) << e << "," << n;
                EXPECT_NEAR(st.northing, n, 0.001) << e << "," << n;
                EXPECT_EQ(st.GetIdTxt(), L"STN");
                ++tried;
            }
        }
    }
    EXPECT_GT(tried, 700);
}

TEST_F(ThreePointResection, NamedConfigurations)
{
    const Pnt A(0.0, 100.0, UNSET_VALUE), B(100.0, 120.0, 15.0), C(200.0, 100.0, 11.0);
    const double stations[][2] = {
        {100.0, 300.0},   // beyond the middle point, same side of A-C
        {100.0, 600.0},   // further out on that side
        {100.0, 110.0},   // inside the triangle
        {100.0, 50.0},    // below the outer line, inside the circle
        {100.0, -500.0},  // beyond the circle's far side
        {50.0, 110.0},    // on the line A-B
        {-100.0, 100.0},  // on the line A-C extended, A hiding C
        {-100.0, 80.0},   // on the line A-B extended, A hiding B
    };
    for (const auto& s : stations) {
        // Points given in every order, station turned every which way.
        const Pnt* orders[][3] = {{&A, &B, &C}, {&C, &B, &A}, {&B, &A, &C}, {&A, &C, &B}};
        for (const auto& o : orders) {
            const auto shots = faceOne(s[0], s[1], *o[0], *o[1], *o[2], 359.5);
            Pnt st;
            if (hides(s[0], s[1], *o[0], *o[1]) || hides(s[0], s[1], *o[1], *o[2])) {
                EXPECT_EQ(cogoResect_3ptResect2d(shots.data(), o[0], o[1], o[2], &st), 0);
                continue;
            }
            ASSERT_EQ(cogoResect_3ptResect2d(shots.data(), o[0], o[1], o[2], &st), 1)
                << s[0] << "," << s[1];
            EXPECT_NEAR(st.easting, s[0], 0.001) << s[0] << "," << s[1];
            EXPECT_NEAR(st.northing, s[1], 0.001) << s[0] << "," << s[1];
        }
    }
}

TEST_F(ThreePointResection, StationTakesTheMiddlePointsElevation)
{
    const Pnt A(0.0, 100.0, 12.0), B(100.0, 120.0, 15.0), C(200.0, 100.0, 11.0);
    auto shots = faceOne(100.0, 300.0, A, B, C, 0.0);
    Pnt st(0.0, 0.0, 7.0);
    ASSERT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &B, &C, &st), 1);
    EXPECT_EQ(st.elevation, 15.0);
    const Pnt flatB(100.0, 120.0, UNSET_VALUE);
    Pnt st2(0.0, 0.0, 7.0);
    ASSERT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &flatB, &C, &st2), 1);
    EXPECT_EQ(st2.elevation, 7.0);
}

TEST_F(ThreePointResection, FaceTwoIsMeanedWithFaceOne)
{
    const Pnt A(0.0, 100.0, 0.0), B(100.0, 120.0, 0.0), C(200.0, 100.0, 0.0);
    const double e = 80.0, n = -60.0;
    // Face 1 reads 0.001 low and face 2 0.001 high; A sits right on the zero,
    // so its readings straddle north (359.999 and 0.001 reversed).
    const double orient = azimuthTo(e, n, A.easting, A.northing);
    auto shots = faceOne(e, n, A, B, C, orient);
    for (int i = 0; i < 3; ++i) {
        const double truth = shots[i].hz;
        shots[i].hz = wrap(truth - 0.001);
        shots[5 - i].hz = wrap(truth + 180.001);
        shots[5 - i].zenith = 270.0;
    }
    EXPECT_NEAR(shots[0].hz, 359.999, 1e-9);
    Pnt st;
    ASSERT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &B, &C, &st), 1);
    EXPECT_NEAR(st.easting, e, 1e-6);
    EXPECT_NEAR(st.northing, n, 1e-6);

    // Face 2 is ignored unless its zenith says face 2.
    for (int i = 3; i < 6; ++i)
        shots[i].zenith = 90.0;
    ASSERT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &B, &C, &st), 1);
    EXPECT_NEAR(st.easting, e, 1e-6);  // every direction is 0.001 low: same station
    EXPECT_NEAR(st.northing, n, 1e-6);
}

TEST_F(ThreePointResection, IndeterminateCasesShowTheirBox)
{
    const Pnt A(0.0, 100.0, 0.0), B(100.0, 120.0, 0.0), C(200.0, 100.0, 0.0);

    // On the circle through the three points.
    const double t = 250.0 * kDeg;
    auto shots = faceOne(100.0 + 260.0 * std::cos(t), -140.0 + 260.0 * std::sin(t), A, B, C, 0.0);
    Pnt st(1.0, 2.0, 3.0);
    EXPECT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &B, &C, &st), 0);
    EXPECT_EQ(onlyMessage(), L"No Solution\nPoints Lie on\nOne Circle");
    EXPECT_TRUE(st.CompareCoords(1.0, 2.0, 3.0, 1e-12));

    // Two targets in the same direction.
    kv::msgbox::clear();
    shots = faceOne(100.0, 300.0, A, B, C, 0.0);
    shots[1].hz = shots[0].hz;
    EXPECT_EQ(cogoResect_3ptResect2d(shots.data(), &A, &B, &C, &st), 0);
    EXPECT_EQ(onlyMessage(), L"No Solution\nBad Sequence\n");

    // Three known points in a line seen with the station on that line.
    kv::msgbox::clear();
    const Pnt L1(0.0, 0.0, 0.0), L2(10.0, 0.0, 0.0), L3(30.0, 0.0, 0.0);
    shots = faceOne(15.0, 0.0, L1, L2, L3, 0.0);
    EXPECT_EQ(cogoResect_3ptResect2d(shots.data(), &L1, &L2, &L3, &st), 0);
    EXPECT_FALSE(kv::msgbox::shown().empty());
    EXPECT_TRUE(st.CompareCoords(1.0, 2.0, 3.0, 1e-12));
}
