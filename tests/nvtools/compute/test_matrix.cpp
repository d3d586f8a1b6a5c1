/*
 * Exercises the matrix functions that work on plain double** tables: allocation, clearing,
 * products and inversion. Mat holds a table from dalloc2d for the length of a test, and its m
 * pointer is what the functions receive. Products write into a table the caller has already sized,
 * while dinvert2d replaces its input with the inverse and reports through a status code. Size
 * errors in allocation and products end the process instead, so they are checked as death tests.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "compute/matrix.h"

namespace {

// A matrix filled from rows given as a table, freed with the test.
struct Mat {
    Mat(unsigned r, unsigned c) : rows(r), cols(c), m(dalloc2d(r, c)) {}
    // The first row sets the column count, so the table must not be empty and no row may be longer
    // than the first.
    Mat(std::initializer_list<std::initializer_list<double>> values)
        : Mat(static_cast<unsigned>(values.size()), static_cast<unsigned>(values.begin()->size())) {
        unsigned i = 0;
        for (const auto& row : values) {
            unsigned j = 0;
            for (double v : row) {
                m[i][j++] = v;
            }
            ++i;
        }
    }
    ~Mat() { dfree2d(m); }
    // A copy would hold the same pointer, and both destructors would free it.
    Mat(const Mat&) = delete;
    Mat& operator=(const Mat&) = delete;
    unsigned rows, cols;
    double** m;
};

}  // namespace

TEST(MatrixAllocation, RowsPointIntoOneRowMajorBlock) {
    Mat a(3, 4);
    for (unsigned i = 0; i < 3; ++i) {
        // Row i starts 4 elements after the row before it, which lets the loop below walk all 12
        // elements through m[0].
        EXPECT_EQ(a.m[i], a.m[0] + i * 4);
    }
    dclear2d(a.m, 3, 4);
    for (unsigned k = 0; k < 12; ++k) {
        EXPECT_EQ(a.m[0][k], 0.0);
    }
    double* v = dalloc1d(5);
    for (unsigned k = 0; k < 5; ++k) {
        v[k] = 7;
    }
    dclear1d(v, 5);
    for (unsigned k = 0; k < 5; ++k) {
        EXPECT_EQ(v[k], 0.0);
    }
    dfree1d(v);
    // Both free functions must accept a null pointer.
    dfree1d(nullptr);
    dfree2d(nullptr);
}

TEST(MatrixProducts, AllThreeModes) {
    Mat A{{1, 2}, {3, 4}, {5, 6}};                    // 3 x 2
    Mat B{{1, 0, 2, -1}, {0, 1, 1, 2}, {3, 1, 0, 1}};  // 3 x 4
    Mat C(2, 4);
    C.m[0][0] = 99;  // the product clears first
    // Mode 1 forms A^T B, so the row counts must agree and the result is 2 x 4. Its first element
    // is 1 * 1 + 3 * 0 + 5 * 3 = 16.
    dmult2d(A.m, 3, 2, B.m, 3, 4, C.m, 1);
    const double atb[2][4] = {{16, 8, 5, 10}, {20, 10, 8, 12}};
    for (unsigned i = 0; i < 2; ++i) {
        for (unsigned j = 0; j < 4; ++j) {
            EXPECT_DOUBLE_EQ(C.m[i][j], atb[i][j]) << i << "," << j;
        }
    }

    Mat D{{1, 1}, {2, -1}};  // 2 x 2
    Mat E(3, 2);
    dmult2d(A.m, 3, 2, D.m, 2, 2, E.m, 2);  // A D^T
    // Rows of A meet rows of D: the first row gives 1 * 1 + 2 * 1 = 3 and 1 * 2 + 2 * -1 = 0.
    const double adt[3][2] = {{3, 0}, {7, 2}, {11, 4}};
    Mat F(3, 2);
    dmult2d(A.m, 3, 2, D.m, 2, 2, F.m, 0);  // A D
    // Mode 0 is the plain product, with first row 1 * 1 + 2 * 2 = 5 and 1 * 1 + 2 * -1 = -1.
    const double ad[3][2] = {{5, -1}, {11, -1}, {17, -1}};
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 2; ++j) {
            EXPECT_DOUBLE_EQ(E.m[i][j], adt[i][j]);
            EXPECT_DOUBLE_EQ(F.m[i][j], ad[i][j]);
        }
    }

    const double x[2] = {1, -1};
    double y[3];
    dmult2d1d(A.m, 3, 2, x, 2, y);
    EXPECT_DOUBLE_EQ(y[0], -1);
    EXPECT_DOUBLE_EQ(y[1], -1);
    EXPECT_DOUBLE_EQ(y[2], -1);
}

TEST(MatrixInverse, KnownInverses) {
    Mat one{{4}};
    EXPECT_EQ(dinvert2d(one.m, 1), 0);
    EXPECT_DOUBLE_EQ(one.m[0][0], 0.25);

    // The upper triangle is never read: garbage there gives the same result.
    for (double upper : {2.0, -1e6, std::nan("")}) {
        Mat m{{4, upper}, {2, 3}};
        ASSERT_EQ(dinvert2d(m.m, 2), 0);
        EXPECT_NEAR(m.m[0][0], 0.375, 1e-15);
        // The inverse is written to both triangles, so whatever stood in the upper one, NaN
        // included, is replaced by the mirrored value.
        EXPECT_NEAR(m.m[0][1], -0.25, 1e-15);
        EXPECT_NEAR(m.m[1][0], -0.25, 1e-15);
        EXPECT_NEAR(m.m[1][1], 0.5, 1e-15);
    }

    // A 3 x 3 whose inverse is its adjugate over the determinant 36.
    Mat m{{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}};
    const double adj[3][3] = {{1777, -488, 76}, {-488, 136, -20}, {76, -20, 4}};
    ASSERT_EQ(dinvert2d(m.m, 3), 0);
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j) {
            EXPECT_NEAR(m.m[i][j], adj[i][j] / 36.0, 1e-10) << i << "," << j;
        }
    }
}

TEST(MatrixInverse, TimesOriginalIsIdentity) {
    // A^T A of a well-conditioned 6 x 5 design matrix, as a normal-equation
    // system would give.
    const unsigned n = 5;
    Mat A(6, n);
    for (unsigned i = 0; i < 6; ++i) {
        for (unsigned j = 0; j < n; ++j) {
            // The sine term alone has rank 2, because sin(a + b) splits into two products, and A^T
            // A would then be singular. The 2 added on the diagonal prevents that.
            A.m[i][j] = std::sin(1.0 + i * 1.7 + j * 0.9) + (i == j ? 2.0 : 0.0);
        }
    }
    Mat N(n, n), Ninv(n, n), I(n, n);
    dmult2d(A.m, 6, n, A.m, 6, n, N.m, 1);
    // The same product is formed twice because dinvert2d overwrites its argument and the original
    // is needed for the check.
    dmult2d(A.m, 6, n, A.m, 6, n, Ninv.m, 1);
    ASSERT_EQ(dinvert2d(Ninv.m, n), 0);
    dmult2d(N.m, n, n, Ninv.m, n, n, I.m, 0);
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = 0; j < n; ++j) {
            EXPECT_NEAR(I.m[i][j], i == j ? 1.0 : 0.0, 1e-10) << i << "," << j;
            // The two triangles have to match exactly, not just within a tolerance.
            EXPECT_EQ(Ninv.m[i][j], Ninv.m[j][i]);
        }
    }
}

TEST(MatrixInverse, StatusCodes) {
    struct Case {
        std::vector<std::vector<double>> rows;
        int status;
    } cases[] = {
        {{{0, 0}, {0, 1}}, 21},      // zero diagonal
        {{{1, 0}, {0, -2}}, 20},     // negative diagonal
        {{{-1, 0}, {0, 0}}, 20},     // the first offending element decides
        {{{1, 2}, {2, 1}}, 22},      // not positive definite
        {{{1, 1}, {1, 1}}, 23},      // singular: zero last pivot
        {{{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}, 0},
    };
    for (const Case& c : cases) {
        const unsigned n = static_cast<unsigned>(c.rows.size());
        Mat m(n, n);
        for (unsigned i = 0; i < n; ++i) {
            for (unsigned j = 0; j < n; ++j) {
                m.m[i][j] = c.rows[i][j];
            }
        }
        // The last two failures differ in the pivot left after elimination: {1, 2}, {2, 1} leaves
        // 1 - 2 * 2 = -3 and gives 22, while {1, 1}, {1, 1} leaves 1 - 1 * 1 = 0 and gives 23.
        EXPECT_EQ(dinvert2d(m.m, n), c.status) << "first row " << c.rows[0][0] << " " << c.rows[0][1];
    }
    Mat any(1, 1);
    // Size 0 comes back as a status, whereas a size error in the products ends the process.
    EXPECT_EQ(dinvert2d(any.m, 0), 10);
}

using MatrixDeathTest = ::testing::Test;

// EXPECT_EXIT runs each call in a child process and matches both its exit code and its error
// output, so the test itself survives the exit.
TEST_F(MatrixDeathTest, SizeErrorsEndTheProcessWithTheirCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(dalloc2d(0, 3), ::testing::ExitedWithCode(5), "\ndalloc2d: invalid parameters\nError: 5");
    EXPECT_EXIT(dalloc2d(3, 0), ::testing::ExitedWithCode(5), "dalloc2d: invalid parameters");
    EXPECT_EXIT(dalloc1d(0), ::testing::ExitedWithCode(5), "dalloc1d: invalid parameters");
    // The element count does not fit in 32 bits, where it would wrap to 1, so the request has to
    // fail as an allocation error and not succeed with a tiny block.
    EXPECT_EXIT(dalloc2d(0xFFFFFFFFu, 0xFFFFFFFFu), ::testing::ExitedWithCode(5),
                "dalloc2d: memory allocation error");

    Mat A(3, 2), B(2, 4), C(2, 4);
    // Mode 1 needs equal row counts, here 3 and 2.
    EXPECT_EXIT(dmult2d(A.m, 3, 2, B.m, 2, 4, C.m, 1), ::testing::ExitedWithCode(10),
                "dmult2d: incompatible array sizes\nError: 10");
    // Mode 2 needs equal column counts, here 2 and 4.
    EXPECT_EXIT(dmult2d(A.m, 3, 2, B.m, 2, 4, C.m, 2), ::testing::ExitedWithCode(10),
                "dmult2d: incompatible array sizes");
    // Mode 0 needs the first column count to equal the second row count, here 4 and 3.
    EXPECT_EXIT(dmult2d(B.m, 2, 4, A.m, 3, 2, C.m, 0), ::testing::ExitedWithCode(10),
                "dmult2d: incompatible array sizes");
    double x[3] = {}, y[3];
    EXPECT_EXIT(dmult2d1d(A.m, 3, 2, x, 3, y), ::testing::ExitedWithCode(10),
                "dmult2d1d: incompatible array sizes");
}
