/*
 * Checks the reduction of instrument observations to distances and coordinates, and the
 * computation of the observation that would sight a given point. Angles are in degrees: a zenith
 * of 0 is straight up, 90 is level, and the face 2 readings lie above 180. calc_pt places a point
 * from a shot, the setup's orientation, the occupied point and the heights, and shotcalc_shotToPnt
 * goes the other way. Both directions are also chained to confirm that they undo each other. The
 * fixture's app holds the scale factor that applies between ground and coordinate distances.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/tscalc.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

Shot makeShot(double hz, double zenith, double slope, double targetHt)
{
    Shot s;
    s.hz = hz;
    s.zenith = zenith;
    s.slopeDist = slope;
    s.targetHt = targetHt;
    return s;
}

}  // namespace

TEST(ObservationReduction, VerticalAndHorizontalFromZenithAndSlope)
{
    struct Case {
        double zenith, slope, v, h;
    } cases[] = {
        {90.0, 100.0, 0.0, 100.0},
        {45.0, 100.0, 70.7107, 70.7107},
        {135.0, 100.0, -70.7107, 70.7107},
        {270.0, 100.0, 0.0, 100.0},       // face 2, level
        {300.0, 50.0, 25.0, 43.3013},     // face 2, looking up
        {0.0, 12.0, 12.0, 0.0},           // plumb up
        {90.0, 0.00005, 0.0, 0.0},        // no distance
        {37.25, -0.00009, 0.0, 0.0},
    };
    // The horizontal distance stays positive on face 2: a zenith of 300 with slope 50 gives 50 *
    // cos 300 = 25 up and 43.3013 across, not -43.3013.
    for (const auto& c : cases) {
        double v = -1.0, h = -1.0;
        tscalc_VHfromZS(&v, &h, c.zenith, c.slope);
        EXPECT_NEAR(v, c.v, 1e-4) << c.zenith << " " << c.slope;
        EXPECT_NEAR(h, c.h, 1e-4) << c.zenith << " " << c.slope;
        const Shot s = makeShot(0.0, c.zenith, c.slope, 1.7);
        // Exact equality is wanted: both shortcuts must agree with tscalc_VHfromZS to the last
        // bit, and the target height of 1.7 must play no part.
        EXPECT_EQ(vdist(&s), v);
        EXPECT_EQ(hdist(&s), h);
    }

    // A level sight is exactly level and exactly the slope distance.
    double v = 1.0, h = 0.0;
    tscalc_VHfromZS(&v, &h, 90.0, 123.456);
    // Worked out in radians, the cosine of 90 degrees is about 6e-17 and not 0, so an exact 0 here
    // needs more than the plain formula. At 270 a tiny remainder is allowed.
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(h, 123.456);
    tscalc_VHfromZS(&v, nullptr, 270.0, 100.0);
    EXPECT_LT(std::fabs(v), 1e-9);
    // Either output pointer may be null when the caller does not need that value.
    tscalc_VHfromZS(nullptr, nullptr, 45.0, 10.0);
    EXPECT_EQ(hdist(nullptr), 0.0);
    EXPECT_EQ(vdist(nullptr), 0.0);
}

TEST(ObservationReduction, ZenithAndSlopeFromHorizontalAndVertical)
{
    double s = 0.0, z = 0.0;
    tscalc_zenithAndSlopeFromHV(&s, &z, 100.0, 10.0);
    // The slope is sqrt(100^2 + 10^2) = 100.4988, and the zenith is the angle whose tangent is 100
    // / 10.
    EXPECT_NEAR(z, 84.2894, 1e-4);
    EXPECT_NEAR(s, 100.4988, 1e-4);

    tscalc_zenithAndSlopeFromHV(&s, &z, 0.0005, 3.0);
    // With almost no horizontal distance the result is slope 0 and a level zenith, and the height
    // of 3 is dropped.
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(z, 90.0);
    tscalc_zenithAndSlopeFromHV(nullptr, &z, 10.0, 0.0);
    EXPECT_NEAR(z, 90.0, 1e-9);

    // There and back: reducing the result gives the distances it came from.
    const double zeniths[] = {1.0, 30.0, 60.5, 89.9999, 90.0, 91.0, 120.0, 179.0};
    const double slopes[] = {0.01, 1.0, 57.3, 1000.0, 25000.0};
    for (double zen : zeniths) {
        for (double sd : slopes) {
            double v = 0.0, h = 0.0;
            tscalc_VHfromZS(&v, &h, zen, sd);
            // Such short horizontal distances do not survive the way back: zenith 1 with slope
            // 0.01 gives about 0.00017.
            if (h < 0.001)
                continue;
            double s2 = 0.0, z2 = 0.0;
            tscalc_zenithAndSlopeFromHV(&s2, &z2, h, v);
            EXPECT_NEAR(z2, zen, 1e-6) << zen << " " << sd;
            // The tolerance grows with distances above 1, so a slope of 25000 may be off by 0.025.
            EXPECT_NEAR(s2, sd, 1e-6 * std::max(1.0, sd)) << zen << " " << sd;
        }
    }
}

class ObservedPoint : public WithTestApp {};

TEST_F(ObservedPoint, CoordinatesOfASideShotOnBothFaces)
{
    const Pnt occupied(1000.0, 2000.0, 50.0);
    Pnt out;
    out.SetIdTxt(L"7");
    const Shot face1 = makeShot(90.0, 90.0, 10.0, 2.0);
    // The arguments after the shot are the azimuth from backsight to occupied point, the backsight
    // reading, the occupied point and the instrument height. The new line runs at 180 + 180 + 90 -
    // 0 = 450, that is 90 or due east, and the elevation is 50 + 1.5 - 2.0 = 49.5.
    EXPECT_EQ(calc_pt(&face1, 180.0, 0.0, &occupied, 1.5, &out), 1);
    EXPECT_NEAR(out.easting, 1010.0, 1e-9);
    EXPECT_NEAR(out.northing, 2000.0, 1e-9);
    EXPECT_NEAR(out.elevation, 49.5, 1e-9);
    // The result is written into the existing point without clearing its id.
    EXPECT_EQ(out.GetIdTxt(), L"7");

    // The same sight taken on face 2 has both circles turned, to 270 and 270, and must give the
    // same point.
    const Shot face2 = makeShot(270.0, 270.0, 10.0, 2.0);
    Pnt out2;
    EXPECT_EQ(calc_pt(&face2, 180.0, 0.0, &occupied, 1.5, &out2), 1);
    EXPECT_NEAR(out2.easting, 1010.0, 1e-9);
    EXPECT_NEAR(out2.northing, 2000.0, 1e-9);
    EXPECT_NEAR(out2.elevation, 49.5, 1e-9);

    // Backsight on azimuth 30 (backsight -> occupied) read as 100: the line
    // read 100 points to 210, the line read 145 to 255.
    const Shot turned = makeShot(145.0, 60.0, 20.0, 0.0);
    EXPECT_EQ(calc_pt(&turned, 30.0, 100.0, &occupied, 0.0, &out), 1);
    const double h = 20.0 * std::sin(60.0 * kDeg);
    EXPECT_NEAR(out.easting, 1000.0 + h * std::sin(255.0 * kDeg), 1e-6);
    EXPECT_NEAR(out.northing, 2000.0 + h * std::cos(255.0 * kDeg), 1e-6);
    // 50 + 20 * cos 60 = 60, with both heights 0.
    EXPECT_NEAR(out.elevation, 60.0, 1e-6);

    const Pnt noElev(0.0, 0.0, UNSET_VALUE);
    EXPECT_EQ(calc_pt(&face1, 180.0, 0.0, &noElev, 1.5, &out), 1);
    // An unknown elevation stays unknown in the result, and the call still reports success.
    EXPECT_EQ(out.elevation, UNSET_VALUE);
    EXPECT_EQ(calc_pt(nullptr, 180.0, 0.0, &occupied, 1.5, &out), 0);
    EXPECT_EQ(calc_pt(&face1, 180.0, 0.0, &occupied, 1.5, nullptr), 0);
}

TEST_F(ObservedPoint, GroundDistanceIsLaidOffTimesTheScaleFactor)
{
    app.scale = 0.9996;
    const Pnt occupied(0.0, 0.0, 0.0);
    const Shot s = makeShot(0.0, 90.0, 1000.0, 0.0);
    Pnt out;
    calc_pt(&s, 180.0, 0.0, &occupied, 0.0, &out);
    // 1000 * 0.9996 = 999.6, laid off due north.
    EXPECT_NEAR(out.northing, 999.6, 1e-9);
}

TEST_F(ObservedPoint, ShotToAPoint)
{
    Shot s;
    const Pnt occ(0.0, 0.0, 100.0);
    const Pnt tgt(0.0, 10.0, 101.0);
    // The reading comes before the azimuth here, the reverse of calc_pt, and the azimuth runs from
    // the occupied point to the backsight.
    shotcalc_shotToPnt(&s, 0.0, 0.0, &occ, 1.5, 1.5, &tgt);
    EXPECT_NEAR(s.hz, 0.0, 1e-9);
    // Equal instrument and target heights cancel out, leaving 1 up over 10 across: the slope is
    // sqrt(101) = 10.0499.
    EXPECT_NEAR(s.zenith, 84.2894, 1e-4);
    EXPECT_NEAR(s.slopeDist, 10.0499, 1e-4);
    EXPECT_EQ(s.targetHt, 1.5);

    const Pnt tgtFlat(0.0, 10.0, UNSET_VALUE);
    shotcalc_shotToPnt(&s, 0.0, 0.0, &occ, 1.5, 1.5, &tgtFlat);
    // Without a target elevation the sight is taken as level, so the slope equals the horizontal
    // distance.
    EXPECT_EQ(s.zenith, 90.0);
    EXPECT_NEAR(s.slopeDist, 10.0, 1e-12);
    shotcalc_shotToPnt(nullptr, 0.0, 0.0, &occ, 1.5, 1.5, &tgt);
}

TEST_F(ObservedPoint, ShotToAPointWithoutOrientationOrPositionHasNoAngle)
{
    // No backsight yet: the reading or the azimuth is unset, and the angle
    // must stay unset rather than be the unset value turned into degrees;
    // the distance and zenith need no orientation.
    const Pnt occ(0.0, 0.0, 100.0);
    const Pnt tgt(30.0, 40.0, 100.0);
    // Each pair is the reading followed by the azimuth; one of them unset is enough to leave the
    // angle unset.
    const double refs[][2] = {{UNSET_VALUE, 0.0}, {0.0, UNSET_VALUE}, {UNSET_VALUE, UNSET_VALUE}};
    for (const auto& r : refs) {
        Shot s;
        shotcalc_shotToPnt(&s, r[0], r[1], &occ, 1.5, 1.5, &tgt);
        EXPECT_FALSE(defined(s.hz)) << s.hz;
        EXPECT_NEAR(s.slopeDist, 50.0, 1e-9);
        EXPECT_NEAR(s.zenith, 90.0, 1e-9);
    }
    // A point with no plan position: nothing to sight.
    const Pnt nowhere(UNSET_VALUE, UNSET_VALUE, 100.0);
    Shot s;
    shotcalc_shotToPnt(&s, 0.0, 0.0, &occ, 1.5, 1.5, &nowhere);
    EXPECT_FALSE(defined(s.hz));
    // The zenith stays unset as well, even though both elevations are known.
    EXPECT_FALSE(defined(s.zenith));
    EXPECT_FALSE(defined(s.slopeDist));
}

TEST_F(ObservedPoint, ShotToAPointSightsItAgain)
{
    // The observation computed for a target, reduced from the same setup,
    // lands on the target; the setup reads refReading on azimuth refAzimuth.
    app.scale = 1.0002;
    const Pnt occ(5000.0, 3000.0, 210.0);
    const Pnt targets[] = {{5030.0, 3040.0, 215.0}, {4900.0, 2950.0, 190.0},
                           {5000.0, 2000.0, 210.0}, {4999.0, 3001.0, 250.0}};
    const double refs[][2] = {{0.0, 0.0}, {123.4, 317.25}, {359.99, 0.02}};
    for (const auto& t : targets) {
        for (const auto& r : refs) {
            Shot s;
            shotcalc_shotToPnt(&s, r[0], r[1], &occ, 1.6, 2.0, &t);
            // The sum may pass 360, as 317.25 + 180 = 497.25 does, and is handed over without
            // being wrapped.
            double back = r[1] + 180.0;  // backsight -> occupied
            Pnt out;
            calc_pt(&s, back, r[0], &occ, 1.6, &out);
            EXPECT_NEAR(out.easting, t.easting, 1e-6);
            EXPECT_NEAR(out.northing, t.northing, 1e-6);
            EXPECT_NEAR(out.elevation, t.elevation, 1e-6);
        }
    }
}

TEST(ObservationReduction, CopyOfAnObservation)
{
    const Shot src = makeShot(1.0, 2.0, 3.0, 4.0);
    Shot dst;
    tscalc_corrShot(&dst, &src);
    EXPECT_EQ(dst.hz, 1.0);
    EXPECT_EQ(dst.zenith, 2.0);
    EXPECT_EQ(dst.slopeDist, 3.0);
    EXPECT_EQ(dst.targetHt, 4.0);
    // A null on either side copies nothing, and dst keeps what it had.
    tscalc_corrShot(nullptr, &src);
    tscalc_corrShot(&dst, nullptr);
    EXPECT_EQ(dst.hz, 1.0);
}
