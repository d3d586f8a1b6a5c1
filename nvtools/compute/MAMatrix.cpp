/*
 * Keeps a matrix of doubles as a vector of rows and provides arithmetic, transposition and an
 * inverse for symmetric positive definite matrices. The row and column counts are stored beside
 * the data and the loops run on them, so resize changes both together. Arithmetic builds its
 * result in a new matrix and leaves the operands as they were. Operands whose sizes do not fit
 * throw, while inv reports failure through its flag and an empty matrix.
 */
#include "compute/MAMatrix.h"

#include <cmath>
#include <stdexcept>

MAMatrix::MAMatrix() = default;

MAMatrix::MAMatrix(unsigned rows, unsigned cols)
    : m_rows(rows), m_cols(cols), m_data(rows, std::vector<double>(cols, 0.0)) {}

MAMatrix::MAMatrix(const MAMatrix& other) = default;
MAMatrix::~MAMatrix() = default;

MAMatrix& MAMatrix::operator=(const MAMatrix& other) {
    if (this == &other) return *this;
    resize(other.m_rows, other.m_cols);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c) m_data[r][c] = other.m_data[r][c];
    return *this;
}

// Cells inside both the old and the new size keep their values and new cells are 0: growing 2 by 2
// to 3 by 3 adds five zeros.
void MAMatrix::resize(unsigned rows, unsigned cols) {
    m_data.resize(rows);
    for (auto& row : m_data) row.resize(cols, 0.0);
    m_rows = rows;
    m_cols = cols;
}

double& MAMatrix::at(unsigned r, unsigned c) {
    if (r >= m_rows || c >= m_cols) throw std::out_of_range("MAMatrix::at: index outside the matrix");
    return m_data[r][c];
}

// Unlike the writable form, which throws, a read outside the matrix gives 0.
double MAMatrix::at(unsigned r, unsigned c) const {
    if (r >= m_rows || c >= m_cols) return 0.0;
    return m_data[r][c];
}

// The row is the matrix's own, so writes reach it. Its length must not be changed, as m_cols would
// not follow.
std::vector<double>& MAMatrix::operator[](unsigned r) {
    if (r >= m_rows) throw std::out_of_range("MAMatrix: row outside the matrix");
    return m_data[r];
}

// This returns a copy of the row: changing it leaves the matrix alone, and each call costs a copy.
std::vector<double> MAMatrix::operator[](unsigned r) const {
    if (r >= m_rows) throw std::out_of_range("MAMatrix: row outside the matrix");
    return m_data[r];
}

MAMatrix MAMatrix::trans() const {
    MAMatrix t(m_cols, m_rows);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c) t.m_data[c][r] = m_data[r][c];
    return t;
}

double MAMatrix::det() const { return at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1); }

// Inverts by Cholesky factors, all within one copy. Only the lower triangle is read, so the matrix
// must be symmetric. For rows (4, 2) and (2, 3), L has 2, 1 and 1.414, and the result has rows
// (0.375, -0.25) and (-0.25, 0.5).
MAMatrix MAMatrix::inv(bool* ok) const {
    if (ok) *ok = false;
    const unsigned n = m_rows;
    if (m_cols != n) return MAMatrix();
    MAMatrix A(*this);
    auto a = [&A](unsigned r, unsigned c) -> double& { return A.m_data[r][c]; };

    // A = L * L^T, L in the lower triangle. A pivot that is not positive
    // means the matrix is not positive definite: stop before the square root
    // or the division turns it into NaN.
    for (unsigned j = 0; j < n; ++j) {
        double d = a(j, j);
        for (unsigned k = 0; k < j; ++k) d -= a(j, k) * a(j, k);
        // Written as a negation so that a NaN pivot fails as well.
        if (!(d > 0.0) || !std::isfinite(d)) return MAMatrix();
        a(j, j) = std::sqrt(d);
        for (unsigned i = j + 1; i < n; ++i) {
            double s = a(i, j);
            for (unsigned k = 0; k < j; ++k) s -= a(i, k) * a(j, k);
            a(i, j) = s / a(j, j);
        }
    }
    // L^-1 in place, column by column.
    for (unsigned j = 0; j < n; ++j) {
        a(j, j) = 1.0 / a(j, j);
        for (unsigned i = j + 1; i < n; ++i) {
            // Column j is inverted by now from the diagonal down to row i - 1, while the columns
            // to its right still hold L. That is why columns go from left to right.
            double s = a(i, j) * a(j, j);
            for (unsigned k = j + 1; k < i; ++k) s += a(i, k) * a(k, j);
            a(i, j) = -s / a(i, i);
        }
    }
    // (L^-1)^T * L^-1 into the lower triangle.
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = j; i < n; ++i) {
            double s = 0.0;
            // Summing from row i down lets the result overwrite its source: later steps read only
            // rows below i in this column, and columns not yet replaced.
            for (unsigned k = i; k < n; ++k) s += a(k, i) * a(k, j);
            a(i, j) = s;
        }
    }
    // The upper triangle still holds the input, so the result is mirrored into it.
    for (unsigned r = 0; r < n; ++r)
        for (unsigned c = 0; c < r; ++c) a(c, r) = a(r, c);
    for (unsigned r = 0; r < n; ++r)
        for (unsigned c = 0; c < n; ++c)
            if (!std::isfinite(a(r, c))) return MAMatrix();
    if (ok) *ok = true;
    return A;
}

MAMatrix MAMatrix::operator+(const MAMatrix& m) const {
    if (m.m_rows != m_rows || m.m_cols != m_cols) throw std::invalid_argument("MAMatrix +: sizes differ");
    MAMatrix s(m_rows, m_cols);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c) s.m_data[r][c] = m_data[r][c] + m.m_data[r][c];
    return s;
}

MAMatrix MAMatrix::operator-(const MAMatrix& m) const {
    if (m.m_rows != m_rows || m.m_cols != m_cols) throw std::invalid_argument("MAMatrix -: sizes differ");
    MAMatrix s(m_rows, m_cols);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c) s.m_data[r][c] = m_data[r][c] - m.m_data[r][c];
    return s;
}

MAMatrix MAMatrix::operator*(const MAMatrix& m) const {
    // A 2 by 3 matrix times a 3 by 4 one gives 2 by 4; the shared 3 is what must agree.
    if (m.m_rows != m_cols) throw std::invalid_argument("MAMatrix *: inner sizes differ");
    MAMatrix p(m_rows, m.m_cols);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m.m_cols; ++c) {
            double s = 0.0;
            for (unsigned k = 0; k < m_cols; ++k) s += m_data[r][k] * m.m_data[k][c];
            p.m_data[r][c] = s;
        }
    return p;
}

template <class F>
MAMatrix MAMatrix::map(F f) const {
    MAMatrix out(m_rows, m_cols);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c) out.m_data[r][c] = f(m_data[r][c]);
    return out;
}

MAMatrix MAMatrix::operator*(int a) const {
    return map([a](double v) { return v * a; });
}

MAMatrix MAMatrix::operator/(int a) const {
    // Division is in floating point, so a divisor of 0 gives infinities or NaN and not an integer
    // fault.
    return map([a](double v) { return v / static_cast<double>(a); });
}

MAMatrix MAMatrix::operator/(double a) const {
    return map([a](double v) { return v / a; });
}

void MAMatrix::print(int, int) const {}
void MAMatrix::print(const char*, int, int) const {}
void MAMatrix::read(const char*) {}

MAMatrix operator+(const MAMatrix& m, double s) {
    MAMatrix out(m);
    for (unsigned r = 0; r < out.getrows(); ++r)
        for (double& v : out[r]) v += s;
    return out;
}
// The cast selects the double overload; without it the function would call itself without end.
MAMatrix operator+(const MAMatrix& m, int s) { return m + static_cast<double>(s); }
MAMatrix operator+(double s, const MAMatrix& m) { return m + s; }
MAMatrix operator+(int s, const MAMatrix& m) { return m + static_cast<double>(s); }

MAMatrix operator-(const MAMatrix& m, double s) { return m + (-s); }
MAMatrix operator-(const MAMatrix& m, int s) { return m - static_cast<double>(s); }
// Subtraction does not commute, so this needs its own loop: 10 minus a cell of 3 gives 7.
MAMatrix operator-(double s, const MAMatrix& m) {
    MAMatrix out(m);
    for (unsigned r = 0; r < out.getrows(); ++r)
        for (double& v : out[r]) v = s - v;
    return out;
}
MAMatrix operator-(int s, const MAMatrix& m) { return static_cast<double>(s) - m; }
