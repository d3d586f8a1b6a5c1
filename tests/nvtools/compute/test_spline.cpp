#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/spline.h"

namespace {

struct Xyz {
    double e, n, z;
};

std::vector<Xyz> takeAll() {
    std::vector<Xyz> out;
    Xyz p;
    while (spline_getNextXY(&p.e, &p.n, &p.z) == 1) {
        out.push_back(p);
    }
    return out;
}

}  // namespace

class Spline : public WithTestApp {};

TEST_F(Spline, PointCountByDensity) {
    const Pnt P1(0, 0, 0), P2(10, 0, 0);
    struct Case {
        double density;
        size_t count;
    } cases[] = {
        {1, 11},     // a step of 1 over 10
        {0.5, 21},   // a step of 0.5
        {2, 3},      // two intervals
        {20, 21},    // twenty intervals
        {0, 0},      // no step: no points rather than a division by zero
        {-2, 0},
    };
    for (const Case& c : cases) {
        spline_init(nullptr, &P1, &P2, nullptr, c.density);
        EXPECT_EQ(takeAll().size(), c.count) << c.density;
    }
    // A number of intervals gives about that many points on any span.
    for (double length : {0.37, 10.0, 1234.5}) {
        const Pnt end(length, 0, 0);
        spline_init(nullptr, &P1, &end, nullptr, 10);
        const size_t n = takeAll().size();
        EXPECT_TRUE(n == 10 || n == 11) << length << " " << n;
    }
}

TEST_F(Spline, MissingNeighboursMakeAStraightSpan) {
    // The reflected controls are (-10, 0) and (20, 0): the span is the
    // straight line from P1 towards P2 at even spacing, P2 never handed out.
    // The controls take the ends' elevations, so the elevation follows
    // -2 t^3 + 3 t^2 + t + 5 from 5 towards 7.
    const Pnt P1(0, 0, 5), P2(10, 0, 7);
    spline_init(nullptr, &P1, &P2, nullptr, 1);
    const std::vector<Xyz> pts = takeAll();
    ASSERT_EQ(pts.size(), 11u);
    EXPECT_EQ(pts[0].e, 0.0);
    EXPECT_EQ(pts[0].n, 0.0);
    EXPECT_EQ(pts[0].z, 5.0);
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].e, 10.0 * i / 11, 1e-9) << i;
        EXPECT_NEAR(pts[i].n, 0.0, 1e-9) << i;
        const double t = i / 11.0;
        EXPECT_NEAR(pts[i].z, -2 * t * t * t + 3 * t * t + t + 5, 1e-9) << i;
    }
    EXPECT_EQ(spline_getNextXY(nullptr, nullptr, nullptr), 0);  // stays exhausted
}

TEST_F(Spline, CurvedSpanThroughGivenNeighbours) {
    // Halfway along a span Catmull-Rom gives (-c0 + 9 c1 + 9 c2 - c3) / 16.
    const Pnt P0(0, 0, 0), P1(1, 1, 10), P2(2, 1, 20), P3(3, 0, 30);
    spline_init(&P0, &P1, &P2, &P3, 1);  // length 1, step 1: t = 0 and 0.5
    const std::vector<Xyz> pts = takeAll();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].e, 1.0);
    EXPECT_EQ(pts[0].n, 1.0);
    EXPECT_EQ(pts[0].z, 10.0);
    EXPECT_NEAR(pts[1].e, 1.5, 1e-12);
    EXPECT_NEAR(pts[1].n, 1.125, 1e-12);
    EXPECT_NEAR(pts[1].z, 15.0, 1e-12);
}

TEST_F(Spline, StepIsAGroundLengthAndReflectionIsInPlan) {
    app.scale = 2.0;  // the 10-unit grid span is 5 on the ground
    const Pnt P1(0, 0, 0), P2(10, 0, 0);
    spline_init(nullptr, &P1, &P2, nullptr, 1);
    const std::vector<Xyz> pts = takeAll();
    ASSERT_EQ(pts.size(), 6u);
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].e, 10.0 * i / 6, 1e-9) << i;
    }
}

TEST_F(Spline, UnsetElevations) {
    Pnt P0(-10, 0, 0), P1(0, 0, 0), P2(10, 0, 0), P3(20, 0, 0);
    P1.elevation = UNSET_VALUE;
    spline_init(&P0, &P1, &P2, &P3, 2);
    for (const Xyz& p : takeAll()) {
        EXPECT_EQ(p.z, UNSET_VALUE);
        EXPECT_TRUE(defined(p.e));
    }
    // An unset neighbour elevation is as good as a missing neighbour.
    P1.elevation = 4;
    P2.elevation = 8;
    P0.elevation = UNSET_VALUE;
    P3.elevation = UNSET_VALUE;
    spline_init(&P0, &P1, &P2, &P3, 5);
    std::vector<Xyz> withUnset = takeAll();
    spline_init(nullptr, &P1, &P2, nullptr, 5);
    std::vector<Xyz> missing = takeAll();
    ASSERT_EQ(withUnset.size(), missing.size());
    for (size_t i = 0; i < missing.size(); ++i) {
        EXPECT_NEAR(withUnset[i].z, missing[i].z, 1e-12);
        EXPECT_GE(withUnset[i].z, 4.0);
        EXPECT_LT(withUnset[i].z, 8.0);
    }
}

TEST_F(Spline, DegenerateSpans) {
    const Pnt P1(3, 4, 1);
    spline_init(nullptr, &P1, &P1, nullptr, 10);  // coincident ends
    std::vector<Xyz> pts = takeAll();
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].e, 3.0);
    EXPECT_EQ(pts[0].n, 4.0);

    // A step far below the span's length is bounded rather than unending.
    const Pnt P2(1003, 4, 1);
    spline_init(nullptr, &P1, &P2, nullptr, 1e-9);
    size_t n = 0;
    while (spline_getNextXY(nullptr, nullptr, nullptr) == 1) {
        ++n;
    }
    EXPECT_EQ(n, 1000000u);
}
