#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_line.h"
#include "compute/spiral.h"
#include "compute/stacalc.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double TOL = 1e-6;

struct StaOff {
    double sta, off;
};

StaOff staoff(const Pnt& p) {
    StaOff r{-1, -1};
    EXPECT_EQ(stacalc_staoff(&p, &r.sta, &r.off), 1);
    return r;
}

Pnt xy(double s, double o) {
    Pnt p;
    EXPECT_EQ(stacalc_xy(s, o, &p), 1);
    return p;
}

// Station -> point -> station round trip over a set of stations and offsets.
void expectRoundTrips(std::initializer_list<double> stations, std::initializer_list<double> offsets,
                      double tol) {
    for (double s : stations) {
        for (double o : offsets) {
            Pnt p = xy(s, o);
            StaOff so = staoff(p);
            EXPECT_NEAR(so.sta, s, tol) << "station " << s << " offset " << o;
            EXPECT_NEAR(so.off, o, tol) << "station " << s << " offset " << o;
        }
    }
}

}  // namespace

class LineOperations : public WithTestApp {};

TEST_F(LineOperations, PointsAlongAndBesideALine) {
    Pnt p1(0, 0, 5), p2(0, 100, 9);
    struct Case {
        double d, o, e, n;
    } cases[] = {
        {50, 10, 10, 50}, {50, -10, -10, 50}, {-20, 0, 0, -20}, {0, 5, 5, 0}, {0, -5, -5, 0},
        {0, 0, 0, 0},     {-20, 3, 3, -20},
    };
    for (const auto& c : cases) {
        Pnt out;
        out.SetIdTxt(CString(L"K"));
        stacalc_lineXYZ(c.d, c.o, &p1, &p2, &out);
        EXPECT_NEAR(out.easting, c.e, TOL) << c.d << " " << c.o;
        EXPECT_NEAR(out.northing, c.n, TOL) << c.d << " " << c.o;
        EXPECT_EQ(out.elevation, 5.0);
        EXPECT_EQ(out.GetIdTxt(), CString(L"K"));
        double d = 0, o = 0;
        stacalc_lineDistOff(&p1, &p2, &out, &d, &o);
        EXPECT_NEAR(d, c.d, TOL);
        EXPECT_NEAR(o, c.o, TOL);
    }
    double d = 7;
    Pnt q(10, 50, 0);
    stacalc_lineDistOff(&p1, &p2, &q, &d, nullptr);
    EXPECT_NEAR(d, 50, TOL);
}

TEST_F(LineOperations, AnObliqueLine) {
    Pnt p1(100, 200, 0), p2(100 + 30 * std::sin(123 * kDeg), 200 + 30 * std::cos(123 * kDeg), 0);
    Pnt out;
    stacalc_lineXYZ(12, 4, &p1, &p2, &out);
    double e = 100 + 12 * std::sin(123 * kDeg) + 4 * std::sin(213 * kDeg);
    double n = 200 + 12 * std::cos(123 * kDeg) + 4 * std::cos(213 * kDeg);
    EXPECT_NEAR(out.easting, e, TOL);
    EXPECT_NEAR(out.northing, n, TOL);
}

TEST_F(LineOperations, DistancesAreGroundDistances) {
    app.scale = 0.5;
    Pnt p1(0, 0, 0), p2(0, 100, 0), out;
    stacalc_lineXYZ(10, 0, &p1, &p2, &out);
    EXPECT_NEAR(out.northing, 5, TOL);
    double d = 0, o = 0;
    stacalc_lineDistOff(&p1, &p2, &out, &d, &o);
    EXPECT_NEAR(d, 10, TOL);
    EXPECT_NEAR(o, 0, TOL);
}

class Stationing : public WithTestApp {};

TEST_F(Stationing, LineElement) {
    Pnt a(0, 0, 10), b(0, 100, 20);
    ASSERT_EQ(stacalc_initWithPnts(0, 0, 1000, &a, nullptr, nullptr, nullptr, &b), 1);
    EXPECT_NEAR(stacalc_getArclen(), 100, TOL);
    EXPECT_EQ(stacalc_getSpirallen(), 0.0);
    EXPECT_NEAR(stacalc_getEndStation(), 1100, TOL);
    EXPECT_EQ(stacalc_endStation(), stacalc_getEndStation());

    Pnt p = xy(1050, 10);
    EXPECT_NEAR(p.easting, 10, TOL);
    EXPECT_NEAR(p.northing, 50, TOL);
    EXPECT_NEAR(p.elevation, 15, TOL);
    p = xy(1050, -10);
    EXPECT_NEAR(p.easting, -10, TOL);
    p = xy(980, 0);
    EXPECT_NEAR(p.northing, -20, TOL);
    p = xy(1000, 5);  // square to the line at its start
    EXPECT_NEAR(p.easting, 5, TOL);
    EXPECT_NEAR(p.northing, 0, TOL);

    EXPECT_GT(staoff(Pnt(3, 40, 0)).off, 0);
    EXPECT_LT(staoff(Pnt(0, -5, 0)).sta, 1000);
    expectRoundTrips({950, 1000, 1033.3, 1100, 1180}, {-7, 0, 7}, 1e-6);
}

TEST_F(Stationing, ElevationsSnapToTheEndsAndStayUnsetFromAnUnsetEnd) {
    Pnt a(0, 0, 10), b(0, 100, 20);
    ASSERT_EQ(stacalc_initWithPnts(0, 0, 0, &a, nullptr, nullptr, nullptr, &b), 1);
    EXPECT_EQ(xy(0.00009, 0).elevation, 10.0);
    EXPECT_EQ(xy(99.99991, 0).elevation, 20.0);
    EXPECT_NEAR(xy(25, 0).elevation, 12.5, TOL);
    EXPECT_NEAR(xy(150, 0).elevation, 25, TOL);  // runs on past the end

    b.elevation = UNSET_VALUE;
    ASSERT_EQ(stacalc_initWithPnts(0, 0, 0, &a, nullptr, nullptr, nullptr, &b), 1);
    EXPECT_EQ(xy(0, 0).elevation, 10.0);
    EXPECT_EQ(xy(25, 0).elevation, UNSET_VALUE);
    EXPECT_EQ(xy(100, 0).elevation, UNSET_VALUE);
    a.elevation = UNSET_VALUE;
    b.elevation = 20;
    ASSERT_EQ(stacalc_initWithPnts(0, 0, 0, &a, nullptr, nullptr, nullptr, &b), 1);
    EXPECT_EQ(xy(60, 0).elevation, UNSET_VALUE);
    EXPECT_EQ(xy(100, 0).elevation, 20.0);
}

TEST_F(Stationing, ArcByCentreTurningRight) {
    // Radius 50 about the origin, from north to east: a quarter circle.
    Pnt pc(0, 50, 100), c(0, 0, 0), pt(50, 0, 110);
    ASSERT_EQ(stacalc_initWithPnts(1, 0, 200, &pc, nullptr, &c, nullptr, &pt), 1);
    const double quarter = 50 * 90 * 0.01745329251994;
    EXPECT_NEAR(stacalc_getRadius(), 50, TOL);
    EXPECT_EQ(stacalc_getDir(), 1);
    EXPECT_NEAR(stacalc_getArclen(), quarter, TOL);
    EXPECT_NEAR(stacalc_getEndStation() - 200, stacalc_getTotallen(), TOL);

    Pnt mid = xy(200 + quarter / 2, 0);
    EXPECT_NEAR(mid.easting, 50 * std::sin(45 * kDeg), TOL);
    EXPECT_NEAR(mid.northing, 50 * std::cos(45 * kDeg), TOL);
    EXPECT_NEAR(mid.elevation, 105, TOL);
    Pnt inside = xy(200 + quarter / 2, 5);  // right of travel is the inside
    EXPECT_NEAR(std::hypot(inside.easting, inside.northing), 45, TOL);

    EXPECT_GT(staoff(Pnt(10, 30, 0)).off, 0);
    EXPECT_NEAR(staoff(c).off, 50, TOL);  // the centre: one radius right
    EXPECT_NEAR(staoff(pt).sta, 200 + quarter, TOL);
    expectRoundTrips({200, 210, 200 + quarter, 290}, {-6, 0, 6}, 1e-6);

    // A little before the start the angle from the start is nearly a whole turn.
    Pnt before(50 * std::sin(-2 * kDeg), 50 * std::cos(-2 * kDeg), 0);
    EXPECT_NEAR(staoff(before).sta, 200 + 50 * 358 * 0.01745329251994, 1e-6);
}

TEST_F(Stationing, ArcByCentreTurningLeftAndTheLongWay) {
    Pnt pc(50, 0, 0), c(0, 0, 0), pt(0, 50, 0);
    ASSERT_EQ(stacalc_initWithPnts(1, 0, 0, &pc, nullptr, &c, nullptr, &pt), 1);
    EXPECT_EQ(stacalc_getDir(), -1);
    expectRoundTrips({0, 10, 40, 78}, {-6, 0, 6}, 1e-6);
    // Square to the start, off the arc: still at the start, not a turn on.
    StaOff so = staoff(Pnt(60, 0, 0));
    EXPECT_NEAR(so.sta, 0, 1e-9);
    EXPECT_NEAR(so.off, 10, 1e-9);  // outside a left turn is its right

    ASSERT_EQ(stacalc_initWithPnts(1, 1, 0, &pc, nullptr, &c, nullptr, &pt), 1);
    EXPECT_EQ(stacalc_getDir(), 1);
    EXPECT_NEAR(stacalc_getArclen(), 50 * 270 * 0.01745329251994, TOL);
    Pnt mid = xy(50 * 135 * 0.01745329251994, 0);  // half way round the long way: south-west
    EXPECT_NEAR(mid.easting, -50 * std::sin(45 * kDeg), TOL);
    EXPECT_NEAR(mid.northing, -50 * std::cos(45 * kDeg), TOL);

    // Start and end on one diameter: the long-arc flag decides.
    Pnt south(0, -50, 0), north(0, 50, 0);
    ASSERT_EQ(stacalc_initWithPnts(1, 0, 0, &north, nullptr, &c, nullptr, &south), 1);
    EXPECT_EQ(stacalc_getDir(), 1);
    ASSERT_EQ(stacalc_initWithPnts(1, 1, 0, &north, nullptr, &c, nullptr, &south), 1);
    EXPECT_EQ(stacalc_getDir(), -1);
}

TEST_F(Stationing, ArcThroughThreePoints) {
    Pnt pc(0, 50, 100), middle(50 * std::sin(30 * kDeg), 50 * std::cos(30 * kDeg), 130),
        pt(50, 0, 120);
    ASSERT_EQ(stacalc_initWithPnts(2, 0, 500, &pc, nullptr, &middle, nullptr, &pt), 1);
    const double rad = 50 * 0.01745329251994;
    EXPECT_NEAR(stacalc_getRadius(), 50, 1e-6);
    EXPECT_EQ(stacalc_getDir(), 1);
    EXPECT_NEAR(stacalc_getArclen(), 90 * rad, 1e-5);
    expectRoundTrips({500, 520, 500 + 90 * rad}, {-4, 0, 4}, 1e-5);
    // Elevations run through the middle point in two pieces.
    EXPECT_NEAR(xy(500 + 30 * rad, 0).elevation, 130, 1e-3);
    EXPECT_NEAR(xy(500 + 15 * rad, 0).elevation, 115, 1e-3);
    EXPECT_NEAR(xy(500 + 60 * rad, 0).elevation, 125, 1e-3);
}

TEST_F(Stationing, CollinearThreePointsFallBackToALine) {
    Pnt a(0, 0, 10), middle(0, 30, 40), b(0, 100, 20);
    ASSERT_EQ(stacalc_initWithPnts(2, 0, 250, &a, nullptr, &middle, nullptr, &b), 1);
    EXPECT_EQ(stacalc_getRadius(), UNSET_VALUE);
    EXPECT_EQ(stacalc_getDir(), 1);
    EXPECT_NEAR(stacalc_getArclen(), 100, TOL);
    EXPECT_NEAR(xy(265, 0).elevation, 25, TOL);
    EXPECT_NEAR(xy(280, 0).elevation, 40, TOL);
    EXPECT_NEAR(xy(315, 0).elevation, 30, TOL);
    EXPECT_NEAR(xy(350, 0).elevation, 20, TOL);
    expectRoundTrips({240, 250, 290, 350, 360}, {-3, 3}, 1e-6);
}

TEST_F(Stationing, RefusedSetUpsLeaveNoElement) {
    Pnt a(0, 0, 0), b(0, 100, 0), c(10, 50, 0);
    EXPECT_EQ(stacalc_initWithPnts(0, 0, 0, nullptr, nullptr, nullptr, nullptr, &b), 0);
    Pnt out(1, 2, 3);
    EXPECT_EQ(stacalc_xy(10, 0, &out), 0);
    EXPECT_EQ(out.easting, 1.0);
    double s = -1, o = -1;
    EXPECT_EQ(stacalc_staoff(&c, &s, &o), 0);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(stacalc_initWithPnts(1, 0, 0, &a, nullptr, nullptr, nullptr, &b), 0);
    EXPECT_EQ(stacalc_initWithPnts(3, 0, 0, &a, nullptr, &c, nullptr, &b), 0);
    EXPECT_EQ(stacalc_initWithPnts(7, 0, 0, &a, nullptr, &c, nullptr, &b), 0);
    EXPECT_EQ(stacalc_xy(10, 0, &out), 0);
}

TEST_F(Stationing, APointWithoutPlanCoordinatesHasNoStation) {
    Pnt a(0, 0, 0), c(50, 0, 0), b(50, 50, 0);
    for (int type : {0, 1}) {
        ASSERT_EQ(stacalc_initWithPnts(type, 0, 0, &a, nullptr, &c, nullptr, &b), 1);
        Pnt noPlan(UNSET_VALUE, UNSET_VALUE, 5);
        double s = -1, o = -1;
        EXPECT_EQ(stacalc_staoff(&noPlan, &s, &o), 0);
        EXPECT_EQ(s, -1);
        EXPECT_EQ(o, -1);
    }
}

TEST_F(Stationing, TheElementOutlivesTheCallersPoints) {
    auto a = std::make_unique<Pnt>(0, 0, 0);
    auto mid = std::make_unique<Pnt>(50 * std::sin(30 * kDeg), 50 - 50 * std::cos(30 * kDeg), 0);
    auto b = std::make_unique<Pnt>(50, 50, 0);
    ASSERT_EQ(stacalc_initWithPnts(2, 0, 0, a.get(), nullptr, mid.get(), nullptr, b.get()), 1);
    stacalc_initPrevNext(a.get(), b.get());
    a.reset();
    mid.reset();
    b.reset();
    Pnt end = xy(stacalc_getEndStation(), 0);
    EXPECT_NEAR(end.easting, 50, 1e-6);
    EXPECT_NEAR(end.northing, 50, 1e-6);
    expectRoundTrips({0, 40}, {-2, 2}, 1e-5);
}

// A symmetric spiral-arc-spiral turning right, built from the clothoid
// series: Rc 300, Ls 200, deflection 77 deg 47' 44.8", TS at (E0, N0) with the
// back tangent heading north.
struct SpiralCurve {
    Pnt TS, SC, CC, CS, ST;
};
SpiralCurve spiralCurve(double E0, double N0) {
    const double R = 300, L = 200, delta = (77 + 47 / 60.0 + 44.8 / 3600.0) * kDeg;
    double th = L / (2 * R);
    double xc = L * (1 - th * th / 10 + std::pow(th, 4) / 216);
    double yc = L * (th / 3 - std::pow(th, 3) / 42 + std::pow(th, 5) / 1320);
    double p = yc - R * (1 - std::cos(th)), k = xc - R * std::sin(th);
    double T = (R + p) * std::tan(delta / 2) + k;
    Pnt PI(E0, N0 + T, 0);
    auto fromPI = [&](double back, double right) {
        return Pnt(PI.easting + (T - back) * std::sin(delta) + right * std::sin(delta + M_PI / 2),
                   PI.northing + (T - back) * std::cos(delta) + right * std::cos(delta + M_PI / 2),
                   0);
    };
    SpiralCurve s{Pnt(E0, N0, 100), Pnt(E0 + yc, N0 + xc, 110), Pnt(E0 + R + p, N0 + k, 0),
                  fromPI(xc, yc), fromPI(0, 0)};
    s.CS.elevation = 120;
    s.ST.elevation = 130;
    return s;
}

TEST_F(Stationing, SpiralArcSpiralElement) {
    SpiralCurve s = spiralCurve(1000, 5000);
    ASSERT_EQ(stacalc_initWithPnts(3, 0, 10000, &s.TS, &s.SC, &s.CC, &s.CS, &s.ST), 1);
    const double ls = stacalc_getSpirallen(), lc = stacalc_getArclen();
    EXPECT_NEAR(ls, 200, 0.15);
    EXPECT_NEAR(lc, 207.34, 0.15);
    EXPECT_NEAR(stacalc_getRadius(), 300, 1e-6);
    EXPECT_EQ(stacalc_getDir(), 1);
    EXPECT_NEAR(stacalc_getEndStation() - 10000, stacalc_getTotallen(), 1e-9);

    Pnt ts = xy(10000, 0), st = xy(10000 + 2 * ls + lc, 0);
    EXPECT_NEAR(ts.easting, s.TS.easting, 1e-6);
    EXPECT_NEAR(ts.northing, s.TS.northing, 1e-6);
    EXPECT_EQ(ts.elevation, 100.0);
    EXPECT_NEAR(st.easting, s.ST.easting, 1e-6);
    EXPECT_NEAR(st.northing, s.ST.northing, 1e-6);
    EXPECT_EQ(st.elevation, 130.0);
    EXPECT_NEAR(xy(10000 + ls / 2, 0).elevation, 105, 1e-6);
    EXPECT_NEAR(xy(10000 + ls + lc / 2, 0).elevation, 115, 1e-6);

    // Before the TS, on the entry spiral, on the arc, on the exit spiral and
    // beyond the ST; left and right.
    expectRoundTrips({9970, 10000.5, 10100, 10000 + ls + 1, 10000 + ls + lc / 2,
                      10000 + ls + lc + 1, 10000 + ls + lc + 150, 10000 + 2 * ls + lc + 20},
                     {-8, 0, 8}, 0.01);
}

TEST_F(Stationing, SpiralElementNeedsItsFivePoints) {
    SpiralCurve s = spiralCurve(0, 0);
    EXPECT_EQ(stacalc_initWithPnts(3, 0, 0, &s.TS, nullptr, &s.CC, &s.CS, &s.ST), 0);
    EXPECT_EQ(stacalc_initWithPnts(3, 0, 0, &s.TS, &s.SC, nullptr, &s.CS, &s.ST), 0);
    EXPECT_EQ(stacalc_initWithPnts(3, 0, 0, &s.TS, &s.SC, &s.CC, nullptr, &s.ST), 0);
    // A spiral the spiral module refuses: no length between TS and SC.
    EXPECT_EQ(stacalc_initWithPnts(3, 0, 0, &s.TS, &s.TS, &s.CC, &s.CS, &s.ST), 0);
}

TEST_F(Stationing, NoSpiralStationWithoutTheSpiral) {
    SpiralCurve s = spiralCurve(0, 0);
    ASSERT_EQ(stacalc_initWithPnts(3, 0, 0, &s.TS, &s.SC, &s.CC, &s.CS, &s.ST), 1);
    Pnt onEntry = xy(100, 3), onArc = xy(stacalc_getSpirallen() + 50, 3);
    // Another caller's refused set-up leaves the spiral module without a spiral.
    Pnt pi(0, 0, 0);
    ASSERT_EQ(spiral_calcFromDesignPars(&pi, 180, 60, 0.00001, 200), 0);
    double sta = -1, off = -1;
    EXPECT_EQ(stacalc_staoff(&onEntry, &sta, &off), 0);
    EXPECT_EQ(sta, -1);
    EXPECT_EQ(off, -1);
    Pnt out(1, 2, 3);
    EXPECT_EQ(stacalc_xy(100, 0, &out), 0);
    EXPECT_EQ(out.easting, 1.0);
    // The arc needs no spiral.
    StaOff so = staoff(onArc);
    EXPECT_NEAR(so.sta, stacalc_getSpirallen() + 50, 1e-6);
    EXPECT_NEAR(so.off, 3, 1e-6);
}
