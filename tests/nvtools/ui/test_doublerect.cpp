/*
 * Checks a rectangle in job coordinates, where northing grows upward and the top edge is therefore
 * the larger number. Validity comes first, because corner and line queries refuse an invalid
 * rectangle and then leave the caller's points alone. Line snapping returns the two places where a
 * line meets the edges, with elevations interpolated along it, and those tests run with an
 * application installed. The other tests need none.
 */
#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "ui/CDoubleRect.h"

namespace {

class DoubleRectTest : public WithTestApp {};

// A difference equal to the tolerance is already outside. The value and the tolerance are the same
// literal compared with zero, so rounding cannot blur that boundary.
TEST(DblsWithinTol, StrictOnBothSides) {
    const double zero = 0.0;
    const struct {
        double a;
        bool within;
    } cases[] = {{0.0, true}, {1e-13, true}, {-1e-13, true}, {1e-12, false}, {-1e-12, false}, {1.0, false}};
    for (const auto& c : cases) EXPECT_EQ(dblsWithinTol(&c.a, &zero, 1e-12), c.within) << c.a;
}

TEST(DoubleRect, DefaultIsUnsetAndInvalid) {
    CDoubleRect r;
    EXPECT_EQ(r.left, UNSET_VALUE);
    EXPECT_EQ(r.bottom, UNSET_VALUE);
    EXPECT_EQ(r.IsValid(), 0);
    Pnt c;
    c.SetCoords(5, 5, 5);
    // Null may be passed for corners that are not wanted. The 5 checked below shows that a refused
    // call does not touch the one that was.
    EXPECT_EQ(r.GetCornerPnts(&c, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(c.easting, 5.0);
}

TEST(DoubleRect, NormalisesSwappedEdges) {
    // The order is left, top, right, bottom. Each pair is swapped when needed: 10 and 0 become
    // left 0 and right 10, and 0 and 5 become top 5 and bottom 0.
    CDoubleRect r(10, 0, 0, 5);
    EXPECT_EQ(r.left, 0.0);
    EXPECT_EQ(r.top, 5.0);
    EXPECT_EQ(r.right, 10.0);
    EXPECT_EQ(r.bottom, 0.0);
    EXPECT_EQ(r.IsValid(), 1);
    CDoubleRect s;
    EXPECT_EQ(s.SetRect(3, 1, 1, 4), 1);
    EXPECT_EQ(s.left, 1.0);
    EXPECT_EQ(s.top, 4.0);
}

TEST(DoubleRect, ValidityNeedsAreaAndSetEdges) {
    // No width, no height and a single unset edge are each enough to make the rectangle invalid.
    EXPECT_EQ(CDoubleRect(2, 5, 2, 0).IsValid(), 0);
    EXPECT_EQ(CDoubleRect(0, 5, 10, 5).IsValid(), 0);
    EXPECT_EQ(CDoubleRect(UNSET_VALUE, 5, 10, 0).IsValid(), 0);
    CDoubleRect flat(2, 5, 2, 0);
    Pnt c1;
    EXPECT_EQ(flat.GetCornerPnts(&c1, nullptr, nullptr, nullptr), 0);
}

TEST(DoubleRect, CornersInOrder) {
    CDoubleRect r(0, 5, 10, 0);
    Pnt c[4];
    ASSERT_EQ(r.GetCornerPnts(&c[0], &c[1], &c[2], &c[3]), 1);
    // Clockwise from the top left, as easting and northing.
    const double want[4][2] = {{0, 5}, {10, 5}, {10, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i].easting, want[i][0]) << i;
        EXPECT_EQ(c[i].northing, want[i][1]) << i;
        EXPECT_EQ(c[i].elevation, 0.0) << i;
    }
}

TEST(DoubleRect, PointInsideWithMargin) {
    CDoubleRect r(0, 5, 10, 0);
    // Points on an edge are inside, and so are points slightly beyond it: 0.00009 outside still
    // counts, 0.001 does not. The margin applies on every side.
    const struct {
        double e, n;
        int in;
    } cases[] = {{5, 2, 1},         {10.00005, 2, 1}, {10.001, 2, 0}, {0, 0, 1},     {-0.001, 2, 0},
                 {5, 5.00009, 1},   {5, 5.001, 0},    {5, -0.001, 0}, {5, -0.00005, 1}};
    for (const auto& c : cases) {
        Pnt p(c.e, c.n, 0);
        EXPECT_EQ(r.PtInRect(&p), c.in) << c.e << "," << c.n;
    }
}

TEST_F(DoubleRectTest, LineThroughOppositeEdgesGivesCrossingsInEdgeOrder) {
    CDoubleRect r(0, 10, 10, 0);
    // Rising from west to east: 1 m per 1 m of easting.
    Pnt a(-5, 5, 100), b(15, 5, 120);
    Pnt o1, o2;
    // The line runs 20 in easting and climbs from 100 to 120. It meets the left edge after 5 of
    // 20, at 100 + 5 = 105, and the right edge after 15 of 20, at 115.
    ASSERT_EQ(r.SnapLineToEdge(&a, &b, &o1, &o2), 1);
    EXPECT_NEAR(o1.easting, 0, 1e-9);
    EXPECT_NEAR(o1.northing, 5, 1e-9);
    EXPECT_NEAR(o1.elevation, 105, 1e-9);
    EXPECT_NEAR(o2.easting, 10, 1e-9);
    EXPECT_NEAR(o2.elevation, 115, 1e-9);

    // Given east to west the ends are the same; the west end still leads.
    Pnt o3, o4;
    ASSERT_EQ(r.SnapLineToEdge(&b, &a, &o3, &o4), 1);
    EXPECT_NEAR(o3.easting, 0, 1e-9);
    EXPECT_NEAR(o3.elevation, 105, 1e-9);
    EXPECT_NEAR(o4.elevation, 115, 1e-9);
}

TEST_F(DoubleRectTest, SteepLineCrossesTopAndBottom) {
    CDoubleRect r(0, 10, 10, 0);
    Pnt a(4, -10, 0), b(6, 20, 30);
    Pnt o1, o2;
    ASSERT_EQ(r.SnapLineToEdge(&a, &b, &o1, &o2), 1);
    // Top edge before bottom edge.
    EXPECT_NEAR(o1.northing, 10, 1e-9);
    // From northing -10 to 20 is 30. The top edge lies 20 along, two thirds of the way, so the
    // easting is about 5.33 and the elevation 20. The bottom edge lies 10 along, which gives
    // elevation 10.
    EXPECT_NEAR(o1.easting, 4 + 2.0 * 20 / 30, 1e-9);
    EXPECT_NEAR(o1.elevation, 20, 1e-9);
    EXPECT_NEAR(o2.northing, 0, 1e-9);
    EXPECT_NEAR(o2.elevation, 10, 1e-9);
}

TEST_F(DoubleRectTest, DiagonalThroughCornerCountsItForBothEdges) {
    CDoubleRect r(0, 10, 10, 0);
    // Touches only the top-left corner.
    Pnt a(-5, 5, 0), b(5, 15, 0);
    Pnt o1, o2;
    // The one shared point meets the left edge and the top edge, so it fills both outputs. A
    // caller can therefore get two equal points from a successful call.
    ASSERT_EQ(r.SnapLineToEdge(&a, &b, &o1, &o2), 1);
    EXPECT_NEAR(o1.easting, 0, 1e-9);
    EXPECT_NEAR(o1.northing, 10, 1e-9);
    EXPECT_NEAR(o2.easting, 0, 1e-9);
    EXPECT_NEAR(o2.northing, 10, 1e-9);
}

TEST_F(DoubleRectTest, RefusedLinesLeaveOutputsAlone) {
    CDoubleRect r(0, 10, 10, 0);
    // Distinct starting values, so that a write by any of the refused calls below would show.
    Pnt o1(1, 2, 3), o2(4, 5, 6);
    Pnt a(20, 0, 0), b(30, 10, 0);  // misses
    EXPECT_EQ(r.SnapLineToEdge(&a, &b, &o1, &o2), 0);
    Pnt c(5, 5, 0), d(5, 5, 0);  // same point
    EXPECT_EQ(r.SnapLineToEdge(&c, &d, &o1, &o2), 0);
    Pnt e(5, 5, 0), f(5, 5, 10);  // one plan position, two elevations
    EXPECT_EQ(r.SnapLineToEdge(&e, &f, &o1, &o2), 0);
    CDoubleRect bad;
    Pnt g(-5, 5, 0), h(15, 5, 0);
    EXPECT_EQ(bad.SnapLineToEdge(&g, &h, &o1, &o2), 0);
    EXPECT_EQ(o1.easting, 1.0);
    EXPECT_EQ(o2.elevation, 6.0);
}

TEST_F(DoubleRectTest, ElevationFollowsGroundDistanceAtJobScale) {
    app.scale = 2.0;
    CDoubleRect r(0, 10, 10, 0);
    Pnt a(-10, 5, 0), b(20, 5, 30);
    Pnt o1, o2;
    // The line is 30 long in plan, with the left edge 10 along and the right edge 20 along. The
    // climb of 30 is shared out in that proportion: 10 and 20.
    ASSERT_EQ(r.SnapLineToEdge(&a, &b, &o1, &o2), 1);
    // Both distances scale alike, so the proportion stands.
    EXPECT_NEAR(o1.elevation, 10, 1e-9);
    EXPECT_NEAR(o2.elevation, 20, 1e-9);
}

}  // namespace
