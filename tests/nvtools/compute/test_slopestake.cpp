#include <cmath>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/slopestk.h"

namespace {

struct Catch {
    double e, n, z;
    int cut;
};

}  // namespace

// Right side: hinge (0, 0, 100), section azimuth 90, both gradients 1:2.
class SlopeStake : public WithTestApp {
protected:
    void SetUp() override { slopestk_done(); }
    void TearDown() override { slopestk_done(); }

    void activateRight(double cut = 0.5, double fill = 0.5)
    {
        slopestk_activate(1, &hinge, 90.0, cut, fill);
    }

    void expectCatch(const Catch& c)
    {
        Pnt p;
        ASSERT_EQ(slopestk_getCalcdCatchPnt(&p), 1);
        EXPECT_NEAR(p.easting, c.e, 1e-6);
        EXPECT_NEAR(p.northing, c.n, 1e-6);
        EXPECT_NEAR(p.elevation, c.z, 1e-6);
        EXPECT_EQ(slopestk_getUsingCutSlope(), c.cut);
    }

    Pnt hinge{0.0, 0.0, 100.0};
};

TEST_F(SlopeStake, LevelGroundCatchesAtHeightDifferenceOverGradient)
{
    struct Case {
        int side;
        double azimuth, rodE, rodZ, cut, fill;
        Catch expect;
    } cases[] = {
        {1, 90.0, 10.0, 104.0, 0.5, 0.5, {8.0, 0.0, 104.0, 1}},
        {1, 90.0, 10.0, 97.0, 0.5, 0.5, {6.0, 0.0, 97.0, 0}},   // cut meets inward: fill
        {1, 90.0, 30.0, 103.0, 0.25, 0.5, {12.0, 0.0, 103.0, 1}},
        {1, 90.0, 30.0, 94.0, 0.5, 1.0 / 3.0, {18.0, 0.0, 94.0, 0}},
        {-1, 270.0, -10.0, 104.0, 0.5, 0.5, {-8.0, 0.0, 104.0, 1}},
        {-1, 270.0, -10.0, 97.0, 0.5, 0.5, {-6.0, 0.0, 97.0, 0}},
    };
    for (const auto& c : cases) {
        slopestk_done();
        slopestk_activate(c.side, &hinge, c.azimuth, c.cut, c.fill);
        const Pnt rod(c.rodE, 0.0, c.rodZ);
        EXPECT_EQ(slopestk_pnt(&rod), 1) << c.rodE << " " << c.rodZ;
        expectCatch(c.expect);
    }
}

TEST_F(SlopeStake, SlopingGroundThroughTwoRods)
{
    // Ground z = 104 - 0.1 x meets the cut z = 100 + 0.5 x at x = 4 / 0.6.
    activateRight();
    const Pnt r1(10.0, 0.0, 103.0), r2(12.0, 0.0, 102.8);
    ASSERT_EQ(slopestk_pnt(&r1), 1);
    expectCatch({6.0, 0.0, 103.0, 1});  // one rod: taken as level
    ASSERT_EQ(slopestk_pnt(&r2), 1);
    const double x = 4.0 / 0.6;
    expectCatch({x, 0.0, 104.0 - 0.1 * x, 1});

    // Ground falling outward below the hinge: z = 99 - 0.2 x meets the fill
    // z = 100 - 0.5 x at x = 1 / 0.3.
    slopestk_done();
    activateRight();
    const Pnt f1(5.0, 0.0, 98.0), f2(15.0, 0.0, 96.0);
    slopestk_pnt(&f1);
    ASSERT_EQ(slopestk_pnt(&f2), 1);
    const double xf = 1.0 / 0.3;
    expectCatch({xf, 0.0, 99.0 - 0.2 * xf, 0});
}

TEST_F(SlopeStake, RodsAreNotProjectedOntoTheSection)
{
    // A rod 6 along the alignment and 8 out is 10 from the hinge.
    slopestk_activate(1, &hinge, 90.0, 0.5, 0.5);
    const Pnt rod(8.0, 6.0, 104.0);
    ASSERT_EQ(slopestk_pnt(&rod), 1);
    expectCatch({8.0, 0.0, 104.0, 1});
}

TEST_F(SlopeStake, GroundParallelToTheCutTakesTheFill)
{
    // Ground z = 90 + 0.5 x, parallel to the cut; meets the fill at x = 10.
    activateRight();
    const Pnt r1(10.0, 0.0, 95.0), r2(20.0, 0.0, 100.0);
    slopestk_pnt(&r1);
    ASSERT_EQ(slopestk_pnt(&r2), 1);
    expectCatch({10.0, 0.0, 95.0, 0});
}

TEST_F(SlopeStake, NoCatchPoint)
{
    // Ground z = 105 + x, above the hinge and rising faster than the cut,
    // meets either slope only inward.
    activateRight();
    const Pnt r1(10.0, 0.0, 115.0), r2(20.0, 0.0, 125.0);
    slopestk_pnt(&r1);
    EXPECT_EQ(slopestk_pnt(&r2), 0);
    EXPECT_EQ(slopestk_getCalcdCatchPnt(nullptr), 0);
    EXPECT_EQ(slopestk_getCutFillToSlope(&r2), UNSET_VALUE);
    // A rod too close to the last one still tells there is no catch point.
    const Pnt near(20.1, 0.0, 125.0);
    EXPECT_EQ(slopestk_pnt(&near), 0);
}

TEST_F(SlopeStake, CloseRodsRecomputeNothing)
{
    activateRight();
    const Pnt r1(10.0, 0.0, 104.0);
    slopestk_pnt(&r1);
    // 0.2 away (and 2 lower): kept.
    const Pnt r2(10.2, 0.0, 102.0);
    EXPECT_EQ(slopestk_pnt(&r2), 1);
    expectCatch({8.0, 0.0, 104.0, 1});
    // 0.3 away: ground through both rods, z = 104 + (x - 10) / 0.3 * -2.
    const Pnt r3(10.3, 0.0, 102.0);
    EXPECT_EQ(slopestk_pnt(&r3), 1);
    Pnt p;
    ASSERT_EQ(slopestk_getCalcdCatchPnt(&p), 1);
    const double g = -2.0 / 0.3;
    const double x = (104.0 - 10.0 * g - 100.0) / (0.5 - g);
    EXPECT_NEAR(p.easting, x, 1e-6);
}

TEST_F(SlopeStake, CloseRodThresholdInFeet)
{
    app.units = 0;  // international foot: 0.25 m is 0.8202 ft
    activateRight();
    const Pnt r1(10.0, 0.0, 104.0);
    slopestk_pnt(&r1);
    const Pnt r2(10.8, 0.0, 102.0);
    slopestk_pnt(&r2);
    expectCatch({8.0, 0.0, 104.0, 1});
    const Pnt r3(10.85, 0.0, 102.0);
    slopestk_pnt(&r3);
    Pnt p;
    ASSERT_EQ(slopestk_getCalcdCatchPnt(&p), 1);
    const double g = -2.0 / 0.85;
    EXPECT_NEAR(p.easting, (4.0 - 10.0 * g) / (0.5 - g), 1e-6);
}

TEST_F(SlopeStake, GroundDistancesWithAScaleFactor)
{
    app.scale = 2.0;  // grid 10 is ground 5
    activateRight();
    const Pnt rod(10.0, 0.0, 104.0);
    ASSERT_EQ(slopestk_pnt(&rod), 1);
    expectCatch({16.0, 0.0, 104.0, 1});  // 8 on the ground
}

TEST_F(SlopeStake, CutOrFillToTheSlope)
{
    const Pnt rod(4.0, 0.0, 101.0);
    EXPECT_EQ(slopestk_getCutFillToSlope(&rod), UNSET_VALUE);  // not active
    activateRight();
    const Pnt r1(10.0, 0.0, 104.0);
    slopestk_pnt(&r1);
    EXPECT_NEAR(slopestk_getCutFillToSlope(&rod), 1.0, 1e-9);
    const Pnt atCatch(8.0, 0.0, 104.0);
    EXPECT_NEAR(slopestk_getCutFillToSlope(&atCatch), 0.0, 1e-9);
    EXPECT_EQ(slopestk_getCutFillToSlope(nullptr), UNSET_VALUE);
    const Pnt noEasting(UNSET_VALUE, 0.0, 101.0);
    EXPECT_EQ(slopestk_getCutFillToSlope(&noEasting), UNSET_VALUE);
    const Pnt noElevation(4.0, 0.0, UNSET_VALUE);
    EXPECT_EQ(slopestk_getCutFillToSlope(&noElevation), UNSET_VALUE);
}

TEST_F(SlopeStake, ReactivationStartsFromTheLastCatchPoint)
{
    activateRight();
    const Pnt r1(10.0, 0.0, 104.0);
    slopestk_pnt(&r1);
    // Steeper cut: ground through the last rod and the catch point is level at 104.
    activateRight(1.0, 0.5);
    expectCatch({4.0, 0.0, 104.0, 1});

    // A hinge moved by more than 0.1 forgets the last rod; the old catch
    // point, solved again, becomes the ground's first position.
    const Pnt moved(0.0, 0.5, 100.0);
    slopestk_activate(1, &moved, 90.0, 0.5, 0.5);
    const Pnt r2(10.2, 0.5, 102.0);
    EXPECT_EQ(slopestk_pnt(&r2), 1);
    const double lx = std::hypot(4.0, 0.5);
    const double g = (102.0 - 104.0) / (10.2 - lx);
    const double x = (104.0 - g * lx - 100.0) / (0.5 - g);
    expectCatch({x, 0.5, 100.0 + 0.5 * x, 1});
}

TEST_F(SlopeStake, InactiveAndBadInput)
{
    const Pnt rod(10.0, 0.0, 104.0);
    EXPECT_EQ(slopestk_pnt(&rod), 0);
    EXPECT_EQ(slopestk_pnt(nullptr), 0);
    slopestk_activate(0, &hinge, 90.0, 0.5, 0.5);  // no side: nothing happens
    EXPECT_EQ(slopestk_pnt(&rod), 0);
    slopestk_activate(1, nullptr, 90.0, 0.5, 0.5);
    EXPECT_EQ(slopestk_pnt(&rod), 0);

    activateRight();
    ASSERT_EQ(slopestk_pnt(&rod), 1);
    // A rod without elevation finds nothing and keeps the catch point.
    const Pnt flat(20.0, 0.0, UNSET_VALUE);
    EXPECT_EQ(slopestk_pnt(&flat), 0);
    expectCatch({8.0, 0.0, 104.0, 1});
    // The next good rod is solved on its own (level), not against the flat one.
    const Pnt r3(12.0, 0.0, 103.0);
    EXPECT_EQ(slopestk_pnt(&r3), 1);
    expectCatch({6.0, 0.0, 103.0, 1});

    slopestk_done();
    EXPECT_EQ(slopestk_getCalcdCatchPnt(nullptr), 0);
    EXPECT_EQ(slopestk_pnt(&r3), 0);
}
