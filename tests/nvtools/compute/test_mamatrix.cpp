/*
 * Exercises the MAMatrix class on small matrices with known results. make fills a matrix from a
 * list of values and expectNear compares two matrices, sizes first and then element by element,
 * where a tolerance of 0 asks for exact equality. Refusals take two forms: sizes that do not fit
 * an operation throw, while an inverse that cannot be formed clears a flag and gives an empty
 * matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "compute/MAMatrix.h"

namespace {

// The values are taken row by row, and the list must hold at least rows x cols of them because the
// iterator is not compared with its end.
MAMatrix make(unsigned rows, unsigned cols, std::initializer_list<double> values) {
    MAMatrix m(rows, cols);
    auto it = values.begin();
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c) m.at(r, c) = *it++;
    return m;
}

void expectNear(const MAMatrix& got, const MAMatrix& want, double tol) {
    // A size mismatch leaves this helper at once, so the loops below do not index past the smaller
    // matrix. The calling test itself carries on.
    ASSERT_EQ(got.getrows(), want.getrows());
    ASSERT_EQ(got.getcols(), want.getcols());
    for (unsigned r = 0; r < want.getrows(); ++r)
        for (unsigned c = 0; c < want.getcols(); ++c) EXPECT_NEAR(got.at(r, c), want.at(r, c), tol) << r << "," << c;
}

TEST(MAMatrix, ConstructionResizeAndAccess) {
    MAMatrix empty;
    EXPECT_EQ(empty.getrows(), 0u);
    EXPECT_EQ(empty.getcols(), 0u);

    MAMatrix m = make(2, 2, {1, 2, 3, 4});
    const MAMatrix& cm = m;
    // Read through a const reference, at gives 0 outside the matrix; the non-const at throws for
    // the same kind of index.
    EXPECT_EQ(cm.at(5, 0), 0.0);
    EXPECT_EQ(cm.at(0, 2), 0.0);
    EXPECT_EQ(cm[1][0], 3.0);
    m[0][1] = 7.0;
    EXPECT_EQ(m.at(0, 1), 7.0);

    m.resize(3, 3);
    // Elements keep their row and column when the matrix grows, so 3 stays at (1,0), and the new
    // places are filled with 0.
    expectNear(m, make(3, 3, {1, 7, 0, 3, 4, 0, 0, 0, 0}), 0);
    m.resize(1, 2);
    expectNear(m, make(1, 2, {1, 7}), 0);
}

TEST(MAMatrix, OutOfRangeIsRefused) {
    MAMatrix m(2, 2);
    EXPECT_THROW(m.at(2, 0), std::out_of_range);
    EXPECT_THROW(m.at(0, 2), std::out_of_range);
    EXPECT_THROW(m[2], std::out_of_range);
    const MAMatrix& cm = m;
    // Const row access throws, unlike the const at, which reads 0.
    EXPECT_THROW(cm[5], std::out_of_range);
}

TEST(MAMatrix, CopyAndAssignment) {
    MAMatrix a = make(2, 3, {1, 2, 3, 4, 5, 6});
    MAMatrix b(a);
    b.at(0, 0) = 9;
    EXPECT_EQ(a.at(0, 0), 1.0);
    MAMatrix c(5, 5);
    c = a;
    expectNear(c, a, 0);
    // Assigning a matrix to itself must not release or clear the elements before they are copied.
    c = c;
    expectNear(c, a, 0);
}

TEST(MAMatrix, TransposeAndDeterminant) {
    MAMatrix a = make(2, 3, {1, 2, 3, 4, 5, 6});
    expectNear(a.trans(), make(3, 2, {1, 4, 2, 5, 3, 6}), 0);
    // 3 * 6 - 8 * 4 = -14.
    EXPECT_EQ(make(2, 2, {3, 8, 4, 6}).det(), -14.0);
    // Only the top-left 2 x 2 block of a larger matrix.
    EXPECT_EQ(make(3, 3, {3, 8, 100, 4, 6, 100, 100, 100, 100}).det(), -14.0);
    // A matrix without a 2 x 2 block gives 0, not its single element.
    EXPECT_EQ(make(1, 1, {5}).det(), 0.0);
}

TEST(MAMatrix, InverseOfSymmetricPositiveDefinite) {
    bool ok = false;
    // The determinant is 4 * 3 - 2 * 2 = 8, so the inverse is {3, -2, -2, 4} / 8.
    expectNear(make(2, 2, {4, 2, 2, 3}).inv(&ok), make(2, 2, {0.375, -0.25, -0.25, 0.5}), 1e-15);
    EXPECT_TRUE(ok);

    MAMatrix a = make(3, 3, {25, 15, -5, 15, 18, 0, -5, 0, 11});
    MAMatrix ai = a.inv(&ok);
    ASSERT_TRUE(ok);
    expectNear(a * ai, make(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), 1e-12);
    // Only the lower triangle is read.
    MAMatrix lower = make(3, 3, {25, 0, 0, 15, 18, 0, -5, 0, 11});
    expectNear(lower.inv(), ai, 1e-15);
}

TEST(MAMatrix, InverseRefusesWhatIsNotPositiveDefinite) {
    const MAMatrix cases[] = {
        make(2, 2, {1, 2, 2, 1}),   // indefinite
        make(2, 2, {0, 0, 0, 1}),   // zero pivot
        make(2, 2, {-4, 0, 0, 1}),  // negative
        make(2, 3, {1, 0, 0, 0, 1, 0}),
    };
    for (const MAMatrix& m : cases) {
        // Starts as true so that inv has to clear the flag itself.
        bool ok = true;
        MAMatrix r = m.inv(&ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(r.getrows(), 0u);
        EXPECT_EQ(r.getcols(), 0u);
    }
}

TEST(MAMatrix, Arithmetic) {
    MAMatrix a = make(2, 2, {1, 2, 3, 4});
    MAMatrix b = make(2, 2, {5, 6, 7, 8});
    expectNear(a + b, make(2, 2, {6, 8, 10, 12}), 0);
    expectNear(a - b, make(2, 2, {-4, -4, -4, -4}), 0);
    expectNear(a * b, make(2, 2, {19, 22, 43, 50}), 0);
    expectNear(a * 3, make(2, 2, {3, 6, 9, 12}), 0);
    expectNear(a / 2, make(2, 2, {0.5, 1, 1.5, 2}), 0);
    expectNear(a / 0.5, make(2, 2, {2, 4, 6, 8}), 0);
    expectNear(make(2, 3, {1, 2, 3, 4, 5, 6}) * make(3, 1, {1, 1, 1}), make(2, 1, {6, 15}), 0);
    // The scalar goes to every element, not just the diagonal.
    expectNear(1 + a, make(2, 2, {2, 3, 4, 5}), 0);
    expectNear(a + 0.5, make(2, 2, {1.5, 2.5, 3.5, 4.5}), 0);
    expectNear(10 - a, make(2, 2, {9, 8, 7, 6}), 0);
    expectNear(a - 1.0, make(2, 2, {0, 1, 2, 3}), 0);
    // Division by zero is not refused but follows floating-point rules: 1 / 0 gives infinity.
    MAMatrix inf = a / 0;
    EXPECT_TRUE(std::isinf(inf.at(0, 0)));
}

TEST(MAMatrix, SizeMismatchIsRefused) {
    MAMatrix a(2, 2), b(2, 3), c(3, 2);
    EXPECT_THROW(a + b, std::invalid_argument);
    EXPECT_THROW(a - c, std::invalid_argument);
    EXPECT_THROW(a * c, std::invalid_argument);
    // The inner sizes agree here, 2 and 2, while a * c above sets 2 columns against 3 rows.
    EXPECT_NO_THROW(a * b);
}

}  // namespace
