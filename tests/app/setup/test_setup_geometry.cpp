// The multiple-backsight mean orientation and the length of the
// direction-only orientation ray, computed against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "app/setup/SetupManager.h"
#include "app/tsui/MultiBacksight.h"

namespace {

constexpr double kRad = M_PI / 180.0;

// A backsight at distance d and azimuth az from the station at the origin,
// observed with the circle reading that gives orientation correction t.
void AddObserved(CMultiBacksight& sets, double az, double d, double t, int used = 1)
{
    Pnt p(d * std::sin(az * kRad), d * std::cos(az * kRad), 0.0);
    sets.points.push_back(p);
    Shot shot;
    shot.hz = az - t;
    shot.zenith = 90.0;
    shot.slopeDist = d;
    sets.shots.push_back(shot);
    sets.use.push_back(used);
    sets.primary.push_back(sets.primary.empty() ? 1 : 0);
}

TEST(MultiBacksight, DistanceWeightedMeanResidualsAndSpread)
{
    CMultiBacksight sets;
    sets.station = Pnt(0.0, 0.0, 0.0);
    AddObserved(sets, 30.0, 100.0, 10.0000);
    AddObserved(sets, 100.0, 300.0, 10.0020);
    double mean = 0, sigma = 0;
    EXPECT_EQ(sets.ComputeMeanOrientation(&mean, &sigma), 1);
    EXPECT_NEAR(mean, 10.0015, 1e-9);
    ASSERT_EQ(sets.residuals.size(), 2u);
    EXPECT_NEAR(sets.residuals[0], 0.0015, 1e-9);
    EXPECT_NEAR(sets.residuals[1], -0.0005, 1e-9);
    EXPECT_NEAR(sigma, std::sqrt(0.00000125), 1e-9);
    EXPECT_NEAR(sigma, 0.001118, 1e-6);
}

TEST(MultiBacksight, KnownCircleOffsetWithReadingErrorsAtThreePoints)
{
    // Circle offset 123.4567; reading errors +2", -3" and +1" at 80, 150 and
    // 270 m: the mean moves by the distance-weighted errors, computed here
    // by hand.
    const double offset = 123.4567;
    const double e[3] = {2.0 / 3600, -3.0 / 3600, 1.0 / 3600};
    const double d[3] = {80.0, 150.0, 270.0};
    const double az[3] = {12.0, 200.0, 300.0};
    CMultiBacksight sets;
    sets.station = Pnt(0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        AddObserved(sets, az[i], d[i], offset - e[i]);
    double expected = 0.0;
    for (int i = 0; i < 3; ++i)
        expected += (offset - e[i]) * d[i] / 500.0;
    double mean = 0, sigma = 0;
    sets.ComputeMeanOrientation(&mean, &sigma);
    EXPECT_NEAR(mean, expected, 1e-9);
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
        q += std::pow(expected - (offset - e[i]), 2);
    EXPECT_NEAR(sigma, std::sqrt(q / 3.0), 1e-9);
}

TEST(MultiBacksight, CorrectionsEitherSideOfNorthAndSouthAverageToTheirMiddle)
{
    struct Case {
        double t1, t2, mean;
    } cases[] = {{359.999, 0.001, 0.0}, {179.999, 180.001, 180.0}, {0.001, 359.999, 0.0}};
    for (const Case& c : cases) {
        CMultiBacksight sets;
        sets.station = Pnt(0.0, 0.0, 0.0);
        AddObserved(sets, 45.0, 100.0, c.t1);
        AddObserved(sets, 210.0, 100.0, c.t2);
        double mean = -1, sigma = -1;
        sets.ComputeMeanOrientation(&mean, &sigma);
        const double wrapped = std::fabs(mean - 360.0) < 1e-6 ? 0.0 : mean;
        EXPECT_NEAR(wrapped, c.mean, 1e-9) << c.t1 << " " << c.t2;
        EXPECT_NEAR(sigma, 0.001, 1e-9);
        for (double r : sets.residuals)
            EXPECT_NEAR(std::fabs(r), 0.001, 1e-9);
    }
}

TEST(MultiBacksight, OneOrNoUsedPoint)
{
    CMultiBacksight sets;
    sets.station = Pnt(0.0, 0.0, 0.0);
    AddObserved(sets, 45.0, 100.0, 20.0);
    AddObserved(sets, 135.0, 50.0, 20.5, 0);
    double mean = 0, sigma = 1;
    EXPECT_EQ(sets.ComputeMeanOrientation(&mean, &sigma), 0);
    EXPECT_NEAR(mean, 20.0, 1e-9);
    EXPECT_EQ(sigma, 0.0);
    // The excluded point still gets its orientation and residual.
    EXPECT_NEAR(sets.residuals[1], -0.5, 1e-9);

    sets.use[0] = 0;
    EXPECT_EQ(sets.ComputeMeanOrientation(&mean, &sigma), 0);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(sigma, 0.0);
    EXPECT_NEAR(sets.residuals[0], -20.0, 1e-9);
}

TEST(MultiBacksight, AzimuthIsClockwiseFromNorth)
{
    EXPECT_NEAR(CMultiBacksight::Azimuth(0, 0, 0, 10), 0.0, 1e-12);
    EXPECT_NEAR(CMultiBacksight::Azimuth(0, 0, 10, 0), 90.0, 1e-12);
    EXPECT_NEAR(CMultiBacksight::Azimuth(0, 0, 0, -10), 180.0, 1e-12);
    EXPECT_NEAR(CMultiBacksight::Azimuth(0, 0, -10, 0), 270.0, 1e-12);
}

TEST(OrientationRay, ReachesTheEdgeOfTheExtentsWithATwentyMetreFloor)
{
    // north-max, north-min, east-min, east-max
    const double box[4] = {100.0, -50.0, -200.0, 100.0};
    struct Case {
        double e, n, azimuth;
        int valid;
        double length;
    } cases[] = {
        {0, 0, 0.0, 1, 100.0},                    // top
        {0, 0, 90.0, 1, 100.0},                   // right
        {0, 0, 180.0, 1, 50.0},                   // bottom
        {0, 0, 270.0, 1, 200.0},                  // left
        {0, 0, 45.0, 1, 100.0 * std::sqrt(2.0)},  // the top-right corner: right edge
        {0, 0, 30.0, 1, 100.0 / std::cos(30.0 * kRad)},
        {95, 0, 90.0, 1, 20.0},                   // 5 m to the edge
        {300, 0, 90.0, 1, 20.0},                  // station outside
        {100, 0, 270.0, 1, 20.0},                 // on the edge is not inside
        {0, 0, 90.0, 0, 20.0},                    // no extents
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CSetupManager::OrientationRayLength(c.e, c.n, c.azimuth, box, c.valid, 20.0), c.length, 1e-9)
            << c.e << "," << c.n << " az " << c.azimuth;
}

}  // namespace
