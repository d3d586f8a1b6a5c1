/*
 * Compares intersect and intersect_offx with independent solutions and hand-worked figures. The
 * third argument of intersect selects the type: 1 direction-direction, 2 direction-distance, 3
 * distance-distance, 4 distance-direction, 5 tangent points; the last two arguments are the values
 * in that order. The result is 0 on failure, 1 for two directions and 2 where a circle is
 * involved, even if both points coincide. Directions are in degrees clockwise from north, and
 * app.scale turns given ground distances into grid distances.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "../support/TestApp.h"
#include "compute/cogo_intersect.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double TOL = 1e-6;

struct Xy {
    double e, n;
};

// Independent line-line solution: A + t(sin a1, cos a1) = B + u(sin a2, cos a2).
Xy solveLines(Xy A, double a1, Xy B, double a2) {
    // With angles counted clockwise from north, the sine is the east part and the cosine the north
    // part: 90 degrees is (1, 0).
    double d1e = std::sin(a1 * kDeg), d1n = std::cos(a1 * kDeg);
    double d2e = std::sin(a2 * kDeg), d2n = std::cos(a2 * kDeg);
    // Cramer's rule for t and u. For (0, 0) at 45 and (10, 0) at 315 degrees, det is -1 and t is
    // 7.071, which gives (5, 5). Parallel lines make det 0, so this helper may only be used for
    // directions that cross.
    double det = d1e * (-d2n) - d1n * (-d2e);
    double re = B.e - A.e, rn = B.n - A.n;
    double t = (re * (-d2n) - rn * (-d2e)) / det;
    return {A.e + t * d1e, A.n + t * d1n};
}

}  // namespace

class Intersect : public WithTestApp {};

TEST_F(Intersect, DirectionDirectionMatchesALinearSolve) {
    struct Case {
        Xy A, B;
        double a1, a2;
    } cases[] = {
        {{0, 0}, {10, 0}, 45, 315},
        {{0, 0}, {10, 0}, 225, 135},      // both lines given pointing away
        {{0, 0}, {10, 0}, 10, 20},        // meets behind B
        {{0, 0}, {10, 0}, 200, 190},      // meets behind A
        {{100, 200}, {153.2, 171.7}, 72.25, 341.125},
        {{-5, 3}, {7, -11}, 359.9, 90.5},
        {{1000, 1000}, {1000, 1050}, 30, 150},
    };
    for (const auto& c : cases) {
        Pnt A(c.A.e, c.A.n, 12.0), B(c.B.e, c.B.n, 13.0), P1, P2;
        // The lines extend both ways from their base points, so a meeting point behind either of
        // them also counts as a solution.
        ASSERT_EQ(intersect(&A, &B, 1, &P1, &P2, c.a1, c.a2), 1) << c.a1 << " " << c.a2;
        Xy want = solveLines(c.A, c.a1, c.B, c.a2);
        EXPECT_NEAR(P1.easting, want.e, TOL) << c.a1 << " " << c.a2;
        EXPECT_NEAR(P1.northing, want.n, TOL) << c.a1 << " " << c.a2;
        // The base points' elevations of 12 and 13 do not carry over.
        EXPECT_EQ(P1.elevation, 0.0);
        EXPECT_EQ(P1.GetDesc(), CString(L"Inter Pt"));
    }
}

TEST_F(Intersect, OnlyCoordinatesAndDescriptionOfTheResultAreWritten) {
    Pnt A(0, 0, 5), B(10, 0, 5), P1, P2;
    // These values have to survive the call; assigning a whole new point to the result would lose
    // them.
    P1.key = 42;
    P1.SetIdTxt(CString(L"X1"));
    P1.SetNote(CString(L"kept"));
    P1.status = 3;
    ASSERT_EQ(intersect(&A, &B, 1, &P1, &P2, 45, 315), 1);
    EXPECT_NEAR(P1.easting, 5.0, TOL);
    EXPECT_NEAR(P1.northing, 5.0, TOL);
    EXPECT_EQ(P1.key, 42);
    EXPECT_EQ(P1.GetIdTxt(), CString(L"X1"));
    EXPECT_EQ(P1.GetNote(), CString(L"kept"));
    EXPECT_EQ(P1.status, 3);
}

TEST_F(Intersect, ParallelDirectionsHaveNoIntersection) {
    Pnt A(0, 0, 0), B(10, 0, 0), P1, P2;
    // 30 and 210 are opposite directions along one line, and 0 and 360 are the same direction, so
    // comparing the two numbers for equality would not find these cases.
    for (auto [a1, a2] : {std::pair{30.0, 30.0}, {30.0, 210.0}, {0.0, 360.0}, {90.0, 270.0}}) {
        EXPECT_EQ(intersect(&A, &B, 1, &P1, &P2, a1, a2), 0) << a1 << " " << a2;
        EXPECT_EQ(P1.easting, UNSET_VALUE);
        EXPECT_EQ(P1.northing, UNSET_VALUE);
    }
}

TEST_F(Intersect, CoincidentBasePointsCopyTheFirstButMissingCoordinatesFail) {
    Pnt A(3, 4, 5), B(3, 4, 9), P1, P2;
    A.SetIdTxt(CString(L"A"));
    A.SetDesc(CString(L"IP"));
    // When both base points share their east and north, the answer is a full copy of the first
    // one, including its name, description and elevation, whatever the directions are.
    ASSERT_EQ(intersect(&A, &B, 1, &P1, &P2, 10, 80), 1);
    EXPECT_EQ(P1.GetIdTxt(), CString(L"A"));
    EXPECT_EQ(P1.GetDesc(), CString(L"IP"));
    EXPECT_EQ(P1.elevation, 5.0);

    Pnt noNorth(3, UNSET_VALUE, 0), Q1, Q2;
    Q1.SetIdTxt(CString(L"Q"));
    // Either base point lacking a coordinate is refused, and the result keeps the name it had.
    EXPECT_EQ(intersect(&noNorth, &B, 1, &Q1, &Q2, 10, 80), 0);
    EXPECT_EQ(intersect(&B, &noNorth, 1, &Q1, &Q2, 10, 80), 0);
    EXPECT_EQ(Q1.GetIdTxt(), CString(L"Q"));
    EXPECT_EQ(Q1.easting, UNSET_VALUE);
}

TEST_F(Intersect, DirectionDistanceMatchesTheQuadratic) {
    // Line from A along az, circle radius r about B, solved as a quadratic in
    // the distance t along the line: t^2 - 2t(u.AB) + |AB|^2 - r^2 = 0.
    struct Case {
        Xy A, B;
        double az, r;
    } cases[] = {
        {{0, 0}, {10, 0}, 90, 5},
        {{0, 0}, {10, 0}, 60, 8},
        {{50, 20}, {40, 45}, 340, 12.5},
        {{0, 0}, {10, 0}, 180, 11},  // second solution behind A
    };
    for (const auto& c : cases) {
        Pnt A(c.A.e, c.A.n, 0), B(c.B.e, c.B.n, 0), P1, P2;
        ASSERT_EQ(intersect(&A, &B, 2, &P1, &P2, c.az, c.r), 2);
        double ue = std::sin(c.az * kDeg), un = std::cos(c.az * kDeg);
        double de = c.B.e - c.A.e, dn = c.B.n - c.A.n;
        // bq is the projection of AB on the line and cq the constant term. In the first row bq =
        // 10 and cq = 100 - 25 = 75, so t is 10 + 5 = 15 or 10 - 5 = 5. P1 must be the solution
        // further along the direction.
        double bq = ue * de + un * dn, cq = de * de + dn * dn - c.r * c.r;
        double t1 = bq + std::sqrt(bq * bq - cq), t2 = bq - std::sqrt(bq * bq - cq);
        EXPECT_NEAR(P1.easting, c.A.e + t1 * ue, TOL);
        EXPECT_NEAR(P1.northing, c.A.n + t1 * un, TOL);
        EXPECT_NEAR(P2.easting, c.A.e + t2 * ue, TOL);
        EXPECT_NEAR(P2.northing, c.A.n + t2 * un, TOL);
        EXPECT_EQ(P2.GetDesc(), CString(L"Inter Pt"));
        EXPECT_EQ(P2.elevation, 0.0);
    }
}

TEST_F(Intersect, DirectionDistanceTangentAndMiss) {
    Pnt A(0, 0, 0), B(10, 0, 0), P1, P2;
    // The line runs north through A and B lies 10 to the east, so radius 10 just touches it at A
    // and yields that point twice, while radius 9 misses.
    ASSERT_EQ(intersect(&A, &B, 2, &P1, &P2, 0, 10), 2);
    EXPECT_NEAR(P1.easting, 0, TOL);
    EXPECT_NEAR(P1.northing, 0, TOL);
    EXPECT_NEAR(P2.easting, 0, TOL);
    EXPECT_NEAR(P2.northing, 0, TOL);
    EXPECT_EQ(intersect(&A, &B, 2, &P1, &P2, 0, 9), 0);
    // The points held the previous solution; a miss has to unset them so that stale coordinates
    // are not taken for a result.
    EXPECT_EQ(P1.easting, UNSET_VALUE);
    EXPECT_EQ(P2.easting, UNSET_VALUE);
}

TEST_F(Intersect, DistanceDirectionIsTheMirrorOfDirectionDistance) {
    Pnt A(0, 0, 0), B(10, 0, 0), P1, P2, Q1, Q2;
    // Type 4 takes the distance around A first and the direction from B second. Going west from B,
    // the circle of radius 5 is met after 15 at east -5 and after 5 at east 5, the further one
    // again first.
    ASSERT_EQ(intersect(&A, &B, 4, &P1, &P2, 5, 270), 2);
    ASSERT_EQ(intersect(&B, &A, 2, &Q1, &Q2, 270, 5), 2);
    EXPECT_NEAR(P1.easting, -5, TOL);
    EXPECT_NEAR(P2.easting, 5, TOL);
    EXPECT_NEAR(P1.easting, Q1.easting, TOL);
    EXPECT_NEAR(P2.northing, Q2.northing, TOL);
    // The line north through B stays 10 away from A, so radius 3 does not reach it.
    EXPECT_EQ(intersect(&A, &B, 4, &P1, &P2, 3, 0), 0);
}

TEST_F(Intersect, DistanceDistanceGivesTheRightHandSolutionFirst) {
    Pnt A(0, 0, 0), B(10, 0, 0), P1, P2;
    // The foot on AB lies at (36 - 64 + 100) / 20 = 3.6, and the height is sqrt(36 - 12.96) = 4.8.
    // Looking from A to B, south is on the right, hence -4.8 comes first.
    ASSERT_EQ(intersect(&A, &B, 3, &P1, &P2, 6, 8), 2);
    EXPECT_NEAR(P1.easting, 3.6, TOL);
    EXPECT_NEAR(P1.northing, -4.8, TOL);
    EXPECT_NEAR(P2.easting, 3.6, TOL);
    EXPECT_NEAR(P2.northing, 4.8, TOL);
    // Both solutions lie on both circles.
    for (const Pnt* p : {&P1, &P2}) {
        EXPECT_NEAR(std::hypot(p->easting, p->northing), 6, TOL);
        EXPECT_NEAR(std::hypot(p->easting - 10, p->northing), 8, TOL);
    }
    // Touching circles: one point twice.
    ASSERT_EQ(intersect(&A, &B, 3, &P1, &P2, 4, 6), 2);
    EXPECT_NEAR(P1.easting, 4, TOL);
    EXPECT_NEAR(P2.northing, 0, TOL);
}

TEST_F(Intersect, DistanceDistanceFailures) {
    Pnt A(0, 0, 0), B(10, 0, 0), P1, P2;
    EXPECT_EQ(intersect(&A, &B, 3, &P1, &P2, 2, 3), 0);    // apart
    EXPECT_EQ(intersect(&A, &B, 3, &P1, &P2, 30, 3), 0);   // one inside the other
    EXPECT_EQ(intersect(&A, &B, 3, &P1, &P2, 0, 10), 0);   // no radius around A
    EXPECT_EQ(P1.easting, UNSET_VALUE);
    EXPECT_EQ(intersect(&A, &A, 3, &P1, &P2, 5, 5), 0);    // concentric
}

TEST_F(Intersect, TangentPointsFromAPointOutsideTheCircle) {
    Pnt A(0, 0, 0), B(10, 0, 0), P1, P2;
    // The circle lies around A and the tangents come from B. The foot is 25 / 10 = 2.5 from A and
    // the height sqrt(25 - 6.25) = 4.330127. Here the left-hand point comes first, unlike in the
    // distance-distance type.
    ASSERT_EQ(intersect(&A, &B, 5, &P1, &P2, 5, 0), 2);
    EXPECT_NEAR(P1.easting, 2.5, TOL);
    EXPECT_NEAR(P1.northing, 4.330127, 1e-6);
    EXPECT_NEAR(P2.easting, 2.5, TOL);
    EXPECT_NEAR(P2.northing, -4.330127, 1e-6);
    // Radius 11 puts B inside the circle, from where no tangent exists.
    EXPECT_EQ(intersect(&A, &B, 5, &P1, &P2, 11, 0), 0);
    EXPECT_EQ(intersect(&A, &A, 5, &P1, &P2, 0, 0), 0);
    EXPECT_EQ(intersect(&A, &B, 9, &P1, &P2, 1, 1), 0);  // no such type
}

TEST_F(Intersect, GivenDistancesAreGroundDistances) {
    app.scale = 0.5;
    Pnt A(0, 0, 0), B(10, 0, 0), P1, P2;
    // Scaled by 0.5, 12 and 16 become 6 and 8 on the grid, so the solutions equal those of the
    // unscaled test with 6 and 8.
    ASSERT_EQ(intersect(&A, &B, 3, &P1, &P2, 12, 16), 2);
    EXPECT_NEAR(P1.easting, 3.6, TOL);
    EXPECT_NEAR(P1.northing, -4.8, TOL);
    ASSERT_EQ(intersect(&A, &B, 2, &P1, &P2, 90, 10), 2);
    EXPECT_NEAR(P1.easting, 15, TOL);
    EXPECT_NEAR(P2.easting, 5, TOL);
    ASSERT_EQ(intersect(&A, &B, 5, &P1, &P2, 10, 0), 2);  // radius 5 on the grid
    EXPECT_NEAR(P1.easting, 2.5, TOL);
    EXPECT_NEAR(P1.northing, 4.330127, 1e-6);
    // Directions are not scaled.
    ASSERT_EQ(intersect(&A, &B, 1, &P1, &P2, 45, 315), 1);
    EXPECT_NEAR(P1.easting, 5, TOL);
    EXPECT_NEAR(P1.northing, 5, TOL);
}

TEST_F(Intersect, OffsetLines) {
    Pnt A(0, 0, 7), B(10, 0, 8), R;
    // Each line shifts to the right of its direction by its offset: the one north through A moves
    // to east 2, the one east through B to north -3.
    ASSERT_EQ(intersect_offx(&R, &A, 0, 2, &B, 90, 3), 1);
    EXPECT_NEAR(R.easting, 2, TOL);
    EXPECT_NEAR(R.northing, -3, TOL);
    EXPECT_EQ(R.GetDesc(), CString(L"Inter Pt"));

    Pnt named;
    named.SetDesc(CString(L"CORNER"));
    // A negative offset shifts to the left, and UNSET_VALUE counts as no offset, so the second
    // line stays at north 0.
    ASSERT_EQ(intersect_offx(&named, &A, 0, -2, &B, 90, UNSET_VALUE), 1);
    EXPECT_NEAR(named.easting, -2, TOL);
    EXPECT_NEAR(named.northing, 0, TOL);
    // A description that is already there is kept, while R above had none set and received the
    // standard one.
    EXPECT_EQ(named.GetDesc(), CString(L"CORNER"));

    app.scale = 0.5;  // offsets are ground distances
    ASSERT_EQ(intersect_offx(&R, &A, 0, 2, &B, 90, 3), 1);
    EXPECT_NEAR(R.easting, 1, TOL);
    EXPECT_NEAR(R.northing, -1.5, TOL);
}

TEST_F(Intersect, OffsetLinesRefuseMissingInputAndLeaveTheResult) {
    Pnt A(0, 0, 0), B(10, 0, 0), noEast(UNSET_VALUE, 5, 0), R(1, 2, 3);
    EXPECT_EQ(intersect_offx(&R, &noEast, 0, 1, &B, 90, 1), 0);
    // An unset direction is refused, although an unset offset is accepted.
    EXPECT_EQ(intersect_offx(&R, &A, UNSET_VALUE, 1, &B, 90, 1), 0);
    // R keeps its coordinates after a refused call, whereas a miss in intersect unsets them.
    EXPECT_EQ(R.easting, 1.0);
    EXPECT_EQ(R.northing, 2.0);
    EXPECT_EQ(intersect_offx(&R, &A, 0, 1, &B, 180, 1), 0);  // parallel
}
