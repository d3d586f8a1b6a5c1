/*
 * Checks the area module, which builds a figure course by course in state shared between calls. A
 * figure begins with cogoArea_init on its first point, grows by lines and arcs that each start at
 * the last point, and is closed back to the first point to yield area, perimeter, centroid easting
 * and direction. Expected values come from independent formulas: the shoelace sum for polygons and
 * circular segments for arcs.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/cogo_area.h"

namespace {

// The area is a magnitude; the direction of travel is reported only in clockwise.
struct Closed {
    double area, perimeter, centroidE;
    int clockwise;
};

// Closing ends the current figure and restarts the module, so call it once per figure and keep the
// returned copy.
Closed closeFigure() {
    Closed c{};
    area_closeArea(&c.area, &c.perimeter, &c.centroidE, &c.clockwise);
    return c;
}

// Area and centroid easting of a polygon by the textbook formulas, for
// comparison with the course-by-course sums.
struct Poly {
    double signedArea;  // positive counter-clockwise
    double centroidE;
};

// The modulo joins the last vertex to the first, so the list must not repeat the first point at
// its end.
Poly shoelace(const std::vector<Pnt>& v) {
    double a = 0, cx = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Pnt& p = v[i];
        const Pnt& q = v[(i + 1) % v.size()];
        const double cross = p.easting * q.northing - q.easting * p.northing;
        a += cross;
        cx += (p.easting + q.easting) * cross;
    }
    // The running sum a is twice the area, so the usual divisor of six areas becomes 3 * a. The
    // polygon must enclose some area, or this divides by zero.
    return {a / 2, cx / (3 * a)};
}

// Area between a chord and its shorter arc. For r = sqrt(5) and chord 2 the angle is 0.9273 and
// its sine 0.8, giving 2.5 * 0.1273 = 0.318. The arcsine yields at most a half circle, so larger
// segments are found by subtracting this from the disc.
double minorSegment(double r, double chord) {
    const double theta = 2 * std::asin(chord / (2 * r));
    return r * r / 2 * (theta - std::sin(theta));
}

// The first vertex only starts the figure, and the course from the last vertex back to it is added
// by closing. Needs at least one vertex.
Closed polygon(const std::vector<Pnt>& v) {
    cogoArea_init(&v[0]);
    for (size_t i = 1; i < v.size(); ++i) {
        cogoArea_addLine(&v[i]);
    }
    return closeFigure();
}

}  // namespace

class AreaFigure : public WithTestApp {};

// Going round the other way changes only the direction flag; area, perimeter and centroid stay the
// same.
TEST_F(AreaFigure, UnitSquareBothWays) {
    const Closed cw = polygon({Pnt(0, 0, 0), Pnt(0, 1, 0), Pnt(1, 1, 0), Pnt(1, 0, 0)});
    EXPECT_DOUBLE_EQ(cw.area, 1.0);
    EXPECT_DOUBLE_EQ(cw.perimeter, 4.0);
    EXPECT_DOUBLE_EQ(cw.centroidE, 0.5);
    EXPECT_EQ(cw.clockwise, 1);

    const Closed ccw = polygon({Pnt(0, 0, 0), Pnt(1, 0, 0), Pnt(1, 1, 0), Pnt(0, 1, 0)});
    EXPECT_DOUBLE_EQ(ccw.area, 1.0);
    EXPECT_DOUBLE_EQ(ccw.perimeter, 4.0);
    EXPECT_DOUBLE_EQ(ccw.centroidE, 0.5);
    EXPECT_EQ(ccw.clockwise, 0);
}

TEST_F(AreaFigure, PolygonsAgainstShoelaceAndCentroidFormula) {
    const std::vector<std::vector<Pnt>> polys = {
        // West of E = 0: the centroid keeps its sign.
        {Pnt(-2, 0, 0), Pnt(-2, 1, 0), Pnt(-1, 1, 0), Pnt(-1, 0, 0)},
        // Crossing both axes, irregular and concave.
        {Pnt(-3, -2, 0), Pnt(-4, 5, 0), Pnt(1, 2, 0), Pnt(6, 7, 0), Pnt(5, -4, 0), Pnt(0, -1, 0)},
        // Far from the origin, as grid coordinates are.
        {Pnt(5000.25, 2000.5, 0), Pnt(5010.75, 2030.0, 0), Pnt(5040.0, 2025.5, 0), Pnt(5035.5, 1995.0, 0)},
        // Entirely south and west.
        {Pnt(-50, -60, 0), Pnt(-20, -65, 0), Pnt(-25, -90, 0), Pnt(-55, -80, 0)},
    };
    for (size_t k = 0; k < polys.size(); ++k) {
        for (bool reversed : {false, true}) {
            std::vector<Pnt> v = polys[k];
            if (reversed) {
                // The first vertex stays put, so the same figure is walked in the opposite
                // direction from the same start.
                std::reverse(v.begin() + 1, v.end());
            }
            const Poly ref = shoelace(v);
            const Closed got = polygon(v);
            EXPECT_NEAR(got.area, std::fabs(ref.signedArea), 1e-7) << k << " " << reversed;
            EXPECT_NEAR(got.centroidE, ref.centroidE, 1e-7) << k << " " << reversed;
            // The shoelace sum is positive counter-clockwise, so a negative one has to match the
            // clockwise flag.
            EXPECT_EQ(got.clockwise, ref.signedArea < 0 ? 1 : 0) << k << " " << reversed;
        }
    }
}

// Adding a line returns 1 when it lands on the figure's first point and 0 otherwise. That return
// does not close the figure; the closing call is still needed.
TEST_F(AreaFigure, ClosingAndRestarting) {
    const Pnt a(0, 0, 0), b(0, 1, 0), c(1, 1, 0);
    cogoArea_init(&a);
    EXPECT_EQ(cogoArea_addLine(&b), 0);
    EXPECT_EQ(cogoArea_addLine(&c), 0);
    EXPECT_EQ(cogoArea_addLine(&a), 1);  // back on the first point
    Closed first = closeFigure();      // a zero-length closing course
    EXPECT_DOUBLE_EQ(first.area, 0.5);
    EXPECT_NEAR(first.perimeter, 2 + std::sqrt(2.0), 1e-12);

    // Closing restarted the module at the same first point.
    EXPECT_EQ(cogoArea_addLine(&b), 0);
    EXPECT_EQ(cogoArea_addLine(&c), 0);
    Closed again = closeFigure();
    EXPECT_DOUBLE_EQ(again.area, first.area);
    EXPECT_DOUBLE_EQ(again.perimeter, first.perimeter);

    // With a start but no course there is nothing to average, so the centroid is unset while area
    // and perimeter are zero.
    cogoArea_init(&c);
    Closed empty = closeFigure();
    EXPECT_EQ(empty.area, 0.0);
    EXPECT_EQ(empty.perimeter, 0.0);
    EXPECT_EQ(empty.centroidE, UNSET_VALUE);

    double area = -1;
    cogoArea_init(&a);
    cogoArea_addLine(&b);
    cogoArea_addLine(&c);
    // Results the caller does not want may be passed as null.
    cogoArea_closeArea(&area, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(area, 0.5);
}

TEST_F(AreaFigure, KeyholeWithLongAndShortArc) {
    // (4,0) -> (4,10) -> arc about (5,12) to (6,10) -> (6,0) -> close.
    const Pnt p0(4, 0, 0), p1(4, 10, 0), centre(5, 12, 0), p2(6, 10, 0), p3(6, 0, 0);
    const double r = std::sqrt(5.0);
    const double minor = minorSegment(r, 2.0);
    // The centre lies 2 above the chord, so the long arc passes over the top and adds the major
    // segment, while the short one dips below the chord and cuts the minor segment out of the
    // rectangle.
    const double major = M_PI * r * r - minor;
    const double minorLen = r * 2 * std::asin(1.0 / r);
    const double rect = std::fabs(shoelace({p0, p1, p2, p3}).signedArea);

    struct Case {
        int isLong;
        double area, arcLength;
    } cases[] = {{1, rect + major, 2 * M_PI * r - minorLen}, {0, rect - minor, minorLen}};
    for (const Case& c : cases) {
        cogoArea_init(&p0);
        cogoArea_addLine(&p1);
        EXPECT_EQ(cogoArea_addArc(&centre, &p2, c.isLong), 0);
        cogoArea_addLine(&p3);
        const Closed got = closeFigure();
        EXPECT_NEAR(got.area, c.area, 1e-9) << c.isLong;
        EXPECT_NEAR(got.perimeter, 10 + c.arcLength + 10 + 2, 1e-9) << c.isLong;
        EXPECT_NEAR(got.centroidE, 5.0, 1e-9) << c.isLong;  // symmetric about E = 5
        EXPECT_EQ(got.clockwise, 1);
    }
    // The rectangle is 2 by 10: 20 + 15.39 = 35.39 with the long arc, 20 - 0.32 = 19.68 with the
    // short one. These literals guard the test's own formulas.
    EXPECT_NEAR(cases[0].area, 35.39, 0.005);
    EXPECT_NEAR(cases[1].area, 19.68, 0.005);

    // The same arcs through a point on them.
    const Pnt top(5, 12 + r, 0), bottom(5, 12 - r, 0);
    for (const Case& c : cases) {
        cogoArea_init(&p0);
        cogoArea_addLine(&p1);
        // No long or short flag is needed here: the point on the arc decides, the top one lying on
        // the long way round and the bottom one on the short.
        EXPECT_EQ(cogoArea_add3ptArc(c.isLong ? &top : &bottom, &p2), 0);
        cogoArea_addLine(&p3);
        const Closed got = closeFigure();
        EXPECT_NEAR(got.area, c.area, 1e-6) << c.isLong;
        EXPECT_NEAR(got.perimeter, 22 + c.arcLength, 1e-6) << c.isLong;
    }
}

TEST_F(AreaFigure, HalfCircle) {
    // Chord along E = 0 from (0,-r) to (0,r), centre on the chord: the short
    // arc bulges west and adds the half disc, the long one takes it away.
    const double r = 3;
    const Pnt south(0, -r, 0), centre(0, 0, 0), north(0, r, 0);
    cogoArea_init(&south);
    cogoArea_addArc(&centre, &north, 0);
    const Closed shortArc = closeFigure();
    EXPECT_NEAR(shortArc.area, M_PI * r * r / 2, 1e-9);
    EXPECT_EQ(shortArc.clockwise, 1);
    // The closing course runs back along the diameter, which adds 2 * r to the half circumference.
    EXPECT_NEAR(shortArc.perimeter, M_PI * r + 2 * r, 1e-9);
    EXPECT_NEAR(shortArc.centroidE, -4 * r / (3 * M_PI), 1e-9);

    cogoArea_init(&south);
    cogoArea_addArc(&centre, &north, 1);
    const Closed longArc = closeFigure();
    EXPECT_NEAR(longArc.area, M_PI * r * r / 2, 1e-9);
    // Same area on the other side of the chord, so only the direction changes.
    EXPECT_EQ(longArc.clockwise, 0);
}

TEST_F(AreaFigure, ScaleFactorScalesAreaAndLengths) {
    app.scale = 2.0;
    const Pnt p0(4, 0, 0), p1(4, 10, 0), centre(5, 12, 0), p2(6, 10, 0), p3(6, 0, 0);
    const double r = std::sqrt(5.0);
    cogoArea_init(&p0);
    cogoArea_addLine(&p1);
    cogoArea_addArc(&centre, &p2, 1);
    cogoArea_addLine(&p3);
    const Closed got = closeFigure();
    const double plan = 20 + M_PI * r * r - minorSegment(r, 2.0);
    // Lengths are divided by the scale and areas by its square, so a scale of 2 quarters the area
    // and halves the perimeter.
    EXPECT_NEAR(got.area, plan / 4, 1e-9);
    const double planPerimeter = 22 + 2 * M_PI * r - r * 2 * std::asin(1.0 / r);
    EXPECT_NEAR(got.perimeter, planPerimeter / 2, 1e-9);
    EXPECT_NEAR(got.centroidE, 5.0, 1e-9);  // a position, not a length
}

// A refused arc returns 0, as an accepted course does, so only the finished figure shows that
// nothing was added. The last point must still be b: the line to c then makes a 10 by 10 right
// triangle of area 50.
TEST_F(AreaFigure, RefusedArcsLeaveTheFigureAlone) {
    const Pnt a(0, 0, 0), b(0, 10, 0), c(10, 10, 0), mid(5, 10, 0);
    cogoArea_init(&a);
    cogoArea_addLine(&b);
    EXPECT_EQ(cogoArea_addArc(&b, &c, 0), 0);             // last point is the centre
    EXPECT_EQ(cogoArea_addArc(&c, &c, 0), 0);             // end is the centre
    EXPECT_EQ(cogoArea_add3ptArc(&mid, &c), 0);           // collinear
    EXPECT_EQ(cogoArea_add3ptArc(&b, &c), 0);             // point on arc is the last point
    cogoArea_addLine(&c);
    const Closed got = closeFigure();
    EXPECT_DOUBLE_EQ(got.area, 50.0);
    EXPECT_NEAR(got.perimeter, 20 + std::sqrt(200.0), 1e-12);
}
