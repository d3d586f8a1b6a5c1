#include "compute/matrix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kTol = 1e-12;

}  // namespace

void materror(const char* message, int code) {
    std::fprintf(stderr, "\n%s\nError: %d", message != nullptr ? message : "", code);
    std::fflush(stderr);
    std::exit(code);
}

double** dalloc2d(unsigned rows, unsigned cols) {
    if (rows == 0 || cols == 0) {
        materror("dalloc2d: invalid parameters", 5);
    }
    // A block whose size cannot be expressed is as unobtainable as one the
    // system refuses.
    const size_t count = static_cast<size_t>(rows) * cols;
    if (count / cols != rows || count > std::numeric_limits<size_t>::max() / sizeof(double)) {
        materror("dalloc2d: memory allocation error", 5);
    }
    auto** m = static_cast<double**>(std::malloc(rows * sizeof(double*)));
    if (m == nullptr) {
        materror("dalloc2d: memory allocation error", 5);
    }
    auto* block = static_cast<double*>(std::malloc(count * sizeof(double)));
    if (block == nullptr) {
        std::free(m);
        materror("dalloc2d: memory allocation error", 5);
    }
    for (unsigned i = 0; i < rows; ++i) {
        m[i] = block + static_cast<size_t>(i) * cols;
    }
    return m;
}

void dfree2d(double** m) {
    if (m == nullptr) {
        return;
    }
    std::free(m[0]);
    std::free(m);
}

void dclear2d(double** m, unsigned rows, unsigned cols) {
    for (unsigned i = 0; i < rows; ++i) {
        for (unsigned j = 0; j < cols; ++j) {
            m[i][j] = 0.0;
        }
    }
}

void dmult2d(double** A, unsigned rowsA, unsigned colsA, double** B, unsigned rowsB, unsigned colsB,
             double** C, unsigned mode) {
    if (mode == 1) {
        if (rowsA != rowsB) {
            materror("dmult2d: incompatible array sizes", 10);
        }
        dclear2d(C, colsA, colsB);
        for (unsigned i = 0; i < colsA; ++i) {
            for (unsigned j = 0; j < colsB; ++j) {
                for (unsigned k = 0; k < rowsA; ++k) {
                    C[i][j] += A[k][i] * B[k][j];
                }
            }
        }
    } else if (mode == 2) {
        if (colsA != colsB) {
            materror("dmult2d: incompatible array sizes", 10);
        }
        dclear2d(C, rowsA, rowsB);
        for (unsigned i = 0; i < rowsA; ++i) {
            for (unsigned j = 0; j < rowsB; ++j) {
                for (unsigned k = 0; k < colsA; ++k) {
                    C[i][j] += A[i][k] * B[j][k];
                }
            }
        }
    } else {
        if (colsA != rowsB) {
            materror("dmult2d: incompatible array sizes", 10);
        }
        dclear2d(C, rowsA, colsB);
        for (unsigned i = 0; i < rowsA; ++i) {
            for (unsigned j = 0; j < colsB; ++j) {
                for (unsigned k = 0; k < colsA; ++k) {
                    C[i][j] += A[i][k] * B[k][j];
                }
            }
        }
    }
}

void dmult2d1d(double** A, unsigned rows, unsigned cols, const double* x, unsigned n, double* y) {
    if (cols != n) {
        materror("dmult2d1d: incompatible array sizes", 10);
    }
    for (unsigned i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (unsigned k = 0; k < cols; ++k) {
            sum += A[i][k] * x[k];
        }
        y[i] = sum;
    }
}

int dinvert2d(double** M, unsigned n) {
    if (n == 0) {
        return 10;
    }
    for (unsigned j = 0; j < n; ++j) {
        if (M[j][j] < 0.0) {
            return 20;
        }
        if (std::fabs(M[j][j]) < kTol) {
            return 21;
        }
    }

    // Cholesky factor L in the lower triangle.
    for (unsigned j = 0; j < n; ++j) {
        double d = M[j][j];
        for (unsigned k = 0; k < j; ++k) {
            d -= M[j][k] * M[j][k];
        }
        if (d < 0.0) {
            return 22;
        }
        M[j][j] = std::sqrt(d);
        // The last pivot is tested too: a zero there means a singular matrix,
        // which would otherwise come back as an "inverse" of infinities.
        if (std::fabs(M[j][j]) < kTol) {
            return 23;
        }
        for (unsigned i = j + 1; i < n; ++i) {
            double s = M[i][j];
            for (unsigned l = 0; l < j; ++l) {
                s -= M[i][l] * M[j][l];
            }
            M[i][j] = s / M[j][j];
        }
    }

    // L^-1 in place, column by column; columns to the right still hold L.
    for (unsigned j = 0; j < n; ++j) {
        M[j][j] = 1.0 / M[j][j];
        for (unsigned i = j + 1; i < n; ++i) {
            double s = M[i][j] * M[j][j];
            for (unsigned l = j + 1; l < i; ++l) {
                s += M[i][l] * M[l][j];
            }
            M[i][j] = -s / M[i][i];
        }
    }

    // (L^-1)^T L^-1 into the lower triangle; entries still to be overwritten
    // hold L^-1.
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = j; i < n; ++i) {
            double s = 0.0;
            for (unsigned l = i; l < n; ++l) {
                s += M[l][i] * M[l][j];
            }
            M[i][j] = s;
        }
    }

    for (unsigned k = 0; k < n; ++k) {
        for (unsigned j = k + 1; j < n; ++j) {
            M[k][j] = M[j][k];
        }
    }
    return 0;
}

double* dalloc1d(unsigned n) {
    if (n == 0) {
        materror("dalloc1d: invalid parameters", 5);
    }
    auto* v = static_cast<double*>(std::malloc(static_cast<size_t>(n) * sizeof(double)));
    if (v == nullptr) {
        materror("dalloc1d: memory allocation error", 5);
    }
    return v;
}

void dclear1d(double* v, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        v[i] = 0.0;
    }
}

void dfree1d(double* v) { std::free(v); }
