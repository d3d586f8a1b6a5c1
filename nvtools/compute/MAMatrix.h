// A small dense matrix of doubles: element and row access, transpose, the
// inverse of a symmetric positive-definite matrix and matrix arithmetic.
#pragma once

#include <vector>

// Indexes out of range and operands of the wrong size are refused with
// std::out_of_range and std::invalid_argument; only the read-only at()
// answers 0.0 outside the matrix.
class MAMatrix {
public:
    MAMatrix();
    // rows x cols, every element 0.0.
    MAMatrix(unsigned rows, unsigned cols);
    MAMatrix(const MAMatrix& other);
    ~MAMatrix();
    MAMatrix& operator=(const MAMatrix& other);

    // Elements inside both the old and the new size keep their values; new
    // ones are 0.0.
    void resize(unsigned rows, unsigned cols);
    unsigned getrows() const { return m_rows; }
    unsigned getcols() const { return m_cols; }

    double& at(unsigned r, unsigned c);
    // 0.0 when r or c lies outside the matrix.
    double at(unsigned r, unsigned c) const;
    // Row r (cols elements). The writable row must keep its length.
    std::vector<double>& operator[](unsigned r);
    std::vector<double> operator[](unsigned r) const;

    MAMatrix trans() const;
    // The determinant of the top-left 2 x 2 block, whatever the size
    // (elements outside a smaller matrix count as 0).
    double det() const;
    // The inverse of a symmetric positive-definite matrix (only the lower
    // triangle is read) by Cholesky factorisation. A matrix that is not
    // square and positive definite gives a 0 x 0 matrix and *ok false.
    MAMatrix inv(bool* ok = nullptr) const;

    // Element by element; the operands must have the same size.
    MAMatrix operator+(const MAMatrix& m) const;
    MAMatrix operator-(const MAMatrix& m) const;
    // Matrix product; m must have cols rows.
    MAMatrix operator*(const MAMatrix& m) const;
    MAMatrix operator*(int a) const;
    // Floating-point division of every element (0 gives infinities or NaN).
    MAMatrix operator/(int a) const;
    MAMatrix operator/(double a) const;

    // Kept for callers of the library's interface; they print and read
    // nothing.
    void print(int width, int precision) const;
    void print(const char* title, int width, int precision) const;
    void read(const char* path);

private:
    template <class F>
    MAMatrix map(F f) const;

    unsigned m_rows = 0;
    unsigned m_cols = 0;
    std::vector<std::vector<double>> m_data;
};

// A scalar with every element: s + m, m + s, s - m (each element subtracted
// from s), m - s.
MAMatrix operator+(int s, const MAMatrix& m);
MAMatrix operator+(double s, const MAMatrix& m);
MAMatrix operator+(const MAMatrix& m, int s);
MAMatrix operator+(const MAMatrix& m, double s);
MAMatrix operator-(int s, const MAMatrix& m);
MAMatrix operator-(double s, const MAMatrix& m);
MAMatrix operator-(const MAMatrix& m, int s);
MAMatrix operator-(const MAMatrix& m, double s);
