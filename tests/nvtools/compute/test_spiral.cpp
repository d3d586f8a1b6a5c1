#include <cmath>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"
#include "compute/spiral.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

double dmsToDeg(int d, int m, double s) { return d + m / 60.0 + s / 3600.0; }

// The published example: Rc 300 ft, Ls 200 ft, delta 77 deg 47' 44.8".
constexpr double Rc = 300.0, Ls = 200.0;
const double Delta = dmsToDeg(77, 47, 44.8);
const struct {
    double thetaS = dmsToDeg(19, 5, 54.9);
    double Xc = 197.79, Yc = 22.05, Lc = 207.34, LC = 199.01, P = 5.53, K = 99.63;
    double Ts = 346.15, LT = 134.12, ST = 67.38;
} book;
// The table is given to 0.01 ft and 0.1".
constexpr double FT = 0.006, SEC = 0.06 / 3600.0;

// Clothoid by numerical integration of the tangent direction (a second method
// to the series): x = int cos(t^2/2RL) dt, y = int sin(t^2/2RL) dt.
void integratedClothoid(double l, double R, double L, double* x, double* y) {
    const int n = 20000;
    double h = l / n, sx = 0, sy = 0;
    for (int i = 0; i <= n; ++i) {
        double t = i * h, phi = t * t / (2 * R * L);
        double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        sx += w * std::cos(phi);
        sy += w * std::sin(phi);
    }
    *x = sx * h / 3;
    *y = sy * h / 3;
}

// Symmetric spiral-arc-spiral turning right, TS at (E0, N0), back tangent
// running north; built from the closed forms of the clothoid.
struct FivePoints {
    Pnt TS, SC, CC, CS, ST, PI;
};
FivePoints buildRightTurn(double E0, double N0, double R, double L, double delta) {
    double xc, yc;
    integratedClothoid(L, R, L, &xc, &yc);
    double th = L / (2 * R);
    double p = yc - R * (1 - std::cos(th)), k = xc - R * std::sin(th);
    double T = (R + p) * std::tan(delta * kDeg / 2) + k;
    FivePoints f;
    f.TS = Pnt(E0, N0, 100);
    f.PI = Pnt(E0, N0 + T, 0);
    f.SC = Pnt(E0 + yc, N0 + xc, 101);
    f.CC = Pnt(E0 + R + p, N0 + k, 0);
    // The exit half mirrors the entry half about the bisector through the PI.
    double ahead = delta * kDeg;
    auto along = [&](double dT, double dS) {  // from the PI: back along ahead by dT, then dS right of it
        return Pnt(f.PI.easting + (T - dT) * std::sin(ahead) + dS * std::sin(ahead + M_PI / 2),
                   f.PI.northing + (T - dT) * std::cos(ahead) + dS * std::cos(ahead + M_PI / 2), 0);
    };
    f.ST = along(0, 0);
    f.ST.elevation = 104;
    f.CS = along(xc, yc);
    f.CS.elevation = 103;
    return f;
}

}  // namespace

class Spiral : public WithTestApp {};

TEST_F(Spiral, DesignValuesReproduceThePublishedTable) {
    Pnt PI(5000, 10000, 0);
    ASSERT_EQ(spiral_calcFromDesignPars(&PI, 180.0, Delta, 5729.578 / Rc, Ls), 1);
    double ls = 0, lc = 0;
    double total = spiral_getLengths(&ls, &lc);
    EXPECT_NEAR(ls, Ls, 1e-9);
    EXPECT_NEAR(lc, book.Lc, FT);
    EXPECT_NEAR(total, 2 * Ls + book.Lc, FT);
    // The spiral angle the arc length was reduced by.
    double D = 5729.578 / Rc;
    EXPECT_NEAR((Delta - lc * D / 100) / 2, book.thetaS, SEC);
}

TEST_F(Spiral, PointsAlongAnEntrySpiralReproduceThePublishedTable) {
    // The given spiral: TS, its own PI at LT along the tangent, SC on the arc.
    Pnt TS(5000, 10000, 50), sPI(5000, 10000 + book.LT, 0), SC(5000 + book.Yc, 10000 + book.Xc, 0);
    ASSERT_EQ(spiral_calcFromLxmlParams(&TS, &sPI, &SC, Ls, 1, 0, 0, Rc, 1, 1), 2);

    Pnt sc, centre;
    ASSERT_EQ(spiral_pntAlong(1, Ls, 0, &sc), 1);
    ASSERT_EQ(spiral_pntAlong(1, Ls, Rc, &centre), 1);  // square to the SC, inside the turn
    EXPECT_NEAR(sc.northing - TS.northing, book.Xc, FT);
    EXPECT_NEAR(sc.easting - TS.easting, book.Yc, FT);
    EXPECT_NEAR(dist(&TS, &sc, 0), book.LC, FT);
    double thetaS = azm(&sc, &centre) - 90.0;
    EXPECT_NEAR(thetaS, book.thetaS, SEC);
    double K = centre.northing - TS.northing, P = centre.easting - TS.easting - Rc;
    EXPECT_NEAR(K, book.K, FT);
    EXPECT_NEAR(P, book.P, FT);
    EXPECT_NEAR(K + (Rc + P) * std::tan(Delta / 2 * kDeg), book.Ts, FT);
    // Long and short tangents: the TS tangent meets the tangent at the SC.
    Pnt meet, scratch;
    ASSERT_EQ(intersect(&TS, &sc, 1, &meet, &scratch, 0.0, thetaS), 1);
    EXPECT_NEAR(meet.northing - TS.northing, book.LT, FT);
    EXPECT_NEAR(dist(&sc, &meet, 0), book.ST, FT);
    // The series agrees with the integrated clothoid.
    double x, y;
    integratedClothoid(Ls, Rc, Ls, &x, &y);
    EXPECT_NEAR(sc.northing - TS.northing, x, 0.001);
    EXPECT_NEAR(sc.easting - TS.easting, y, 0.001);
}

TEST_F(Spiral, ExitSpiralFromLandXmlIsMeasuredFromItsStart) {
    // The published spiral run backwards: from the CS on the arc to the ST,
    // heading north at the ST and turning right on the way.
    Pnt ST(1000, 1000, 0), sPI(1000, 1000 - book.LT, 0), CS(1000 + book.Yc, 1000 - book.Xc, 0);
    ASSERT_EQ(spiral_calcFromLxmlParams(&CS, &sPI, &ST, Ls, 0, Rc, 1, 0, 1, 1), 3);
    Pnt p;
    ASSERT_EQ(spiral_xy(Ls, 0, &p), 1);  // the element's end
    EXPECT_NEAR(p.easting, ST.easting, 1e-6);
    EXPECT_NEAR(p.northing, ST.northing, 1e-6);
    ASSERT_EQ(spiral_xy(0, 0, &p), 1);   // its start on the arc
    EXPECT_NEAR(p.easting, CS.easting, FT);
    EXPECT_NEAR(p.northing, CS.northing, FT);
    ASSERT_EQ(spiral_xy(Ls, 2, &p), 1);  // right of travel (north) is east
    EXPECT_NEAR(p.easting, ST.easting + 2, 1e-6);
}

TEST_F(Spiral, FivePointsGiveBackTheirEnds) {
    FivePoints f = buildRightTurn(2000, 3000, Rc, Ls, Delta);
    ASSERT_EQ(spiral_calcFromPnts(&f.TS, &f.SC, &f.CC, &f.CS, &f.ST), 1);
    double ls = 0, lc = 0;
    spiral_getLengths(&ls, &lc);
    // The set-up takes the chord's deflection at the TS as a third of the
    // spiral angle (6.366 deg here against 6.360), so it finds the spiral a
    // little long: 200.10 ft.
    EXPECT_NEAR(ls, Ls, 0.15);
    EXPECT_NEAR(lc, book.Lc, 0.15);

    Pnt p(0, 0, 77);
    ASSERT_EQ(spiral_pntAlong(1, 0, 0, &p), 1);
    EXPECT_NEAR(p.easting, f.TS.easting, 1e-6);
    EXPECT_NEAR(p.northing, f.TS.northing, 1e-6);
    EXPECT_EQ(p.elevation, 77.0);  // no offset: the elevation is left alone
    ASSERT_EQ(spiral_pntAlong(0, ls, 0, &p), 1);
    EXPECT_NEAR(p.easting, f.ST.easting, 1e-6);
    EXPECT_NEAR(p.northing, f.ST.northing, 1e-6);
    ASSERT_EQ(spiral_pntAlong(1, ls, 0, &p), 1);
    EXPECT_NEAR(p.easting, f.SC.easting, 0.15);
    EXPECT_NEAR(p.northing, f.SC.northing, 0.15);

    // A positive offset lies right of travel on both spirals.
    Pnt on, right;
    spiral_pntAlong(1, 50, 0, &on);
    spiral_pntAlong(1, 50, 3, &right);
    EXPECT_GT(right.easting, on.easting);
    EXPECT_NEAR(dist(&on, &right, 0), 3, 1e-9);
    EXPECT_EQ(right.elevation, 100.0);  // taken from the TS by the traverse
    Pnt on2, right2, ahead;
    spiral_pntAlong(0, 150, 0, &on2);
    spiral_pntAlong(0, 150, 3, &right2);
    spiral_pntAlong(0, 151, 0, &ahead);
    double travel = azm(&on2, &ahead), side = azm(&on2, &right2);
    EXPECT_NEAR(difazm(travel, side), 90.0, 0.5);
    EXPECT_EQ(spiral_xy(10, 0, &p), 0);  // not a single LandXML spiral
}

TEST_F(Spiral, DistanceAndOffsetInvertPointsAlong) {
    // On a small grid and at grid coordinates of real size (UTM metres,
    // state-plane feet): the search settles to the coordinates' resolution,
    // far inside a millimetre, wherever the spiral lies.
    const double origins[][2] = {{2000, 3000}, {500000, 6000000}, {6000000, 2000000}};
    for (const auto& origin : origins) {
        FivePoints f = buildRightTurn(origin[0], origin[1], Rc, Ls, Delta);
        ASSERT_EQ(spiral_calcFromPnts(&f.TS, &f.SC, &f.CC, &f.CS, &f.ST), 1);
        for (int fromStart : {1, 0}) {
            for (double l : {0.5, 40.0, 120.0, 199.0}) {
                for (double o : {-12.0, 0.0, 7.5}) {
                    SCOPED_TRACE(testing::Message() << "E " << origin[0] << " N " << origin[1] << " from start "
                                                    << fromStart << " " << l << " " << o);
                    Pnt p;
                    ASSERT_EQ(spiral_pntAlong(fromStart, l, o, &p), 1);
                    double gl = -1, go = -1;
                    ASSERT_EQ(spiral_distAlongAndOff(fromStart, &p, &gl, &go), 1);
                    EXPECT_NEAR(gl, l, 1e-5);
                    EXPECT_NEAR(go, o, 1e-5);
                }
            }
        }
    }
}

TEST_F(Spiral, PointsOnTheTangentsBeyondTheSpiral) {
    FivePoints f = buildRightTurn(0, 0, Rc, Ls, Delta);
    ASSERT_EQ(spiral_calcFromPnts(&f.TS, &f.SC, &f.CC, &f.CS, &f.ST), 1);
    double ls = 0;
    spiral_getLengths(&ls, nullptr);
    Pnt before(2, -30, 0);  // 30 behind the TS, 2 right of the tangent
    double l = 0, o = 0;
    EXPECT_EQ(spiral_distAlongAndOff(1, &before, &l, &o), 0);
    // On the back tangent as the set-up found it (a few seconds off, see above).
    EXPECT_NEAR(l, -30, 0.01);
    EXPECT_NEAR(o, 2, 0.01);
    // 25 beyond the ST along the ahead tangent, 1 left of it.
    double a = Delta * kDeg;
    Pnt beyond(f.ST.easting + 25 * std::sin(a) - std::sin(a + M_PI / 2),
               f.ST.northing + 25 * std::cos(a) - std::cos(a + M_PI / 2), 0);
    EXPECT_EQ(spiral_distAlongAndOff(0, &beyond, &l, &o), 0);
    EXPECT_NEAR(l, ls + 25, 0.01);
    EXPECT_NEAR(o, -1, 0.01);
}

TEST_F(Spiral, RefusedSetUpsLeaveNoSpiral) {
    Pnt PI(0, 0, 0), noPlan(UNSET_VALUE, 5, 0);
    const double D = 5729.578 / Rc;
    struct Case {
        const Pnt* pi;
        double back, ahead, D, Ls;
    } cases[] = {
        {&PI, 180, 60, 0.00009, 200},
        {&noPlan, 180, 60, D, 200},
        {&PI, UNSET_VALUE, 60, D, 200},
        {&PI, 180, UNSET_VALUE, D, 200},
        {&PI, 180, 60, D, -1},
        {&PI, 180, 60, D, 0},          // no length: nothing to place points on
        {&PI, 180, 180.00005, D, 200},  // back equals ahead
        {&PI, 180, 0.00005, D, 200},    // a straight line
        {nullptr, 180, 60, D, 200},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(spiral_calcFromDesignPars(&PI, 180, 60, D, 200), 1);
        EXPECT_EQ(spiral_calcFromDesignPars(c.pi, c.back, c.ahead, c.D, c.Ls), 0)
            << c.back << " " << c.ahead << " " << c.D << " " << c.Ls;
        double ls = 0, lc = 0;
        EXPECT_EQ(spiral_getLengths(&ls, &lc), UNSET_VALUE);
        EXPECT_EQ(ls, UNSET_VALUE);
        EXPECT_EQ(lc, UNSET_VALUE);
        Pnt p(1, 2, 3);
        EXPECT_EQ(spiral_pntAlong(1, 10, 0, &p), 0);
        EXPECT_EQ(p.easting, 1.0);
        double l = 0, o = 0;
        EXPECT_EQ(spiral_distAlongAndOff(1, &p, &l, &o), 0);
        EXPECT_EQ(l, UNSET_VALUE);
        EXPECT_EQ(o, UNSET_VALUE);
    }
    EXPECT_EQ(spiral_calcFromDesignPars(&PI, 180, 60, 0.0001, 200), 1);
}

TEST_F(Spiral, RefusedLandXmlSpirals) {
    Pnt TS(0, 0, 0), sPI(0, book.LT, 0), SC(book.Yc, book.Xc, 0);
    EXPECT_EQ(spiral_calcFromLxmlParams(&TS, &sPI, &SC, Ls, 1, 0, 1, 0, 1, 1), 0);    // both infinite
    EXPECT_EQ(spiral_calcFromLxmlParams(&TS, &sPI, &SC, Ls, 0, -500, 0, Rc, 1, 1), 0);  // two arcs, one radius < 0
    EXPECT_EQ(spiral_calcFromLxmlParams(&TS, &TS, &SC, Ls, 0, 500, 0, Rc, 1, 1), 0);   // no start tangent
    EXPECT_EQ(spiral_calcFromLxmlParams(&TS, &sPI, &SC, Ls, 1, 0, 0, Rc, 1, 0), 0);   // not clothoid
    EXPECT_EQ(spiral_calcFromLxmlParams(&TS, nullptr, &SC, Ls, 1, 0, 0, Rc, 1, 1), 0);
    EXPECT_EQ(spiral_calcFromLxmlParams(&TS, &sPI, &SC, Ls, 1, 0, 0, 0.0, 1, 1), 0);    // no radius
    // The design step refuses a spiral of no length: no spiral, and result 0.
    EXPECT_EQ(spiral_calcFromLxmlParams(&TS, &sPI, &SC, 0.0, 1, 0, 0, Rc, 1, 1), 0);
    Pnt p;
    EXPECT_EQ(spiral_xy(10, 0, &p), 0);
    EXPECT_EQ(spiral_getLengths(nullptr, nullptr), UNSET_VALUE);
}

TEST_F(Spiral, LengthsAreGroundLengths) {
    app.scale = 0.5;
    // On the grid, a spiral of 100 ft of ground is 50 units long.
    FivePoints f = buildRightTurn(0, 0, Rc / 2, Ls / 2, Delta);
    ASSERT_EQ(spiral_calcFromPnts(&f.TS, &f.SC, &f.CC, &f.CS, &f.ST), 1);
    double ls = 0, lc = 0;
    spiral_getLengths(&ls, &lc);
    EXPECT_NEAR(ls, Ls, 0.15);
    EXPECT_NEAR(lc, book.Lc, 0.15);
    Pnt p;
    ASSERT_EQ(spiral_pntAlong(0, ls, 0, &p), 1);
    EXPECT_NEAR(p.easting, f.ST.easting, 1e-6);
    EXPECT_NEAR(p.northing, f.ST.northing, 1e-6);
}
