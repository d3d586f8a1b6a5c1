/*
 * Checks turning direction and the signed short and long arc lengths, given start point, centre
 * and end point. Positive means clockwise, and the long arc runs the opposite way round to the
 * short one. The fixture's application supplies the scale for ground lengths.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/cogo_arc.h"

class ArcDirectionAndLength : public WithTestApp {};

// With radius 10 a quarter is 10 * pi / 2 = 15.708 and the remaining three quarters 47.124;
// swapping the end points flips every sign.
TEST_F(ArcDirectionAndLength, QuarterCircleBothWays) {
    Pnt PC(0, 10, 0), C(0, 0, 0), PT(10, 0, 0);
    EXPECT_EQ(crvdir(&PC, &C, &PT), 1);
    EXPECT_NEAR(arc_len(&PC, &C, &PT), 15.707963267946, 1e-9);
    EXPECT_NEAR(arc_longLen(&PC, &C, &PT), -47.12388980385, 1e-9);
    EXPECT_EQ(crvdir(&PT, &C, &PC), -1);
    EXPECT_NEAR(arc_len(&PT, &C, &PC), -15.707963267946, 1e-9);
    EXPECT_NEAR(arc_longLen(&PT, &C, &PC), 47.12388980385, 1e-9);
}

TEST_F(ArcDirectionAndLength, ShortAndLongMakeTheWholeCircle) {
    const double r = 25.0;
    for (double a : {5.0, 60.0, 135.0, 179.0, 181.0, 250.0, 355.0}) {
        Pnt C(100, 200, 0);
        Pnt PC(100 + r * std::sin(30 * M_PI / 180), 200 + r * std::cos(30 * M_PI / 180), 0);
        Pnt PT(100 + r * std::sin((30 + a) * M_PI / 180), 200 + r * std::cos((30 + a) * M_PI / 180),
               0);
        double s = arc_len(&PC, &C, &PT), l = arc_longLen(&PC, &C, &PT);
        // Past a half circle the short way is the other way round: 250 becomes -110.
        double shortTurn = a < 180 ? a : a - 360;
        EXPECT_NEAR(s, r * shortTurn * M_PI / 180, 1e-6) << a;
        EXPECT_NEAR(std::fabs(s) + std::fabs(l), 2 * M_PI * r, 1e-6) << a;
        EXPECT_LT(s * l, 0.0) << a;
        EXPECT_EQ(crvdir(&PC, &C, &PT), a < 180 ? 1 : -1) << a;
    }
}

// At exactly 180 degrees neither way is shorter, so only magnitudes are compared. Coincident ends
// give a zero short arc and a full circle as the long one; a start on the centre has no radius and
// no length.
TEST_F(ArcDirectionAndLength, DegenerateArcs) {
    Pnt PC(0, 10, 0), C(0, 0, 0), opposite(0, -10, 0);
    EXPECT_EQ(crvdir(&PC, &C, &opposite), 0);
    EXPECT_NEAR(std::fabs(arc_len(&PC, &C, &opposite)), 31.415926535898, 1e-9);
    EXPECT_NEAR(std::fabs(arc_longLen(&PC, &C, &opposite)), 31.415926535898, 1e-9);

    EXPECT_EQ(crvdir(&PC, &C, &PC), 0);
    EXPECT_EQ(arc_len(&PC, &C, &PC), 0.0);
    EXPECT_NEAR(arc_longLen(&PC, &C, &PC), -62.831853071796, 1e-9);

    EXPECT_EQ(crvdir(&C, &C, &PC), -1);
    EXPECT_EQ(arc_len(&C, &C, &PC), 0.0);
    EXPECT_EQ(arc_longLen(&C, &C, &PC), 0.0);
}

TEST_F(ArcDirectionAndLength, LengthsAreGroundLengths) {
    // Lengths are divided by the scale, so 0.5 doubles them.
    app.scale = 0.5;
    Pnt PC(0, 10, 0), C(0, 0, 0), PT(10, 0, 0);
    EXPECT_NEAR(arc_len(&PC, &C, &PT), 2 * 15.707963267946, 1e-9);
    EXPECT_NEAR(arc_longLen(&PC, &C, &PT), -2 * 47.12388980385, 1e-9);
}
