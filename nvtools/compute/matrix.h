// Dense matrices and vectors of doubles for the least-squares computations:
// allocation, products and in-place inversion of symmetric positive-definite
// matrices. A matrix is an array of row pointers into one row-major block;
// it does not know its sizes, so every call is given them.
#pragma once

// A new rows x cols matrix, not cleared. Zero sizes or no memory end the
// process through materror (code 5).
double** dalloc2d(unsigned rows, unsigned cols);
// Frees the block and the row pointers; null is allowed.
void dfree2d(double** m);
// Sets every element to 0.
void dclear2d(double** m, unsigned rows, unsigned cols);

// C := A^T B (mode 1), A B^T (mode 2) or A B (any other mode); C must have
// the product's size and is cleared first. Sizes that do not fit the mode
// end the process through materror (code 10).
void dmult2d(double** A, unsigned rowsA, unsigned colsA, double** B, unsigned rowsB, unsigned colsB,
             double** C, unsigned mode);
// y := A x, y having rows elements. cols != n ends the process (code 10).
void dmult2d1d(double** A, unsigned rows, unsigned cols, const double* x, unsigned n, double* y);

// Inverts a symmetric positive-definite n x n matrix in place by Cholesky
// factorisation, reading only its lower triangle. 0 on success (the whole
// matrix holds the inverse); 10 for n = 0, 20 for a negative and 21 for a
// zero diagonal element, 22 when not positive definite, 23 for a zero pivot
// (singular). On a non-zero status the matrix content is not usable.
int dinvert2d(double** M, unsigned n);

// A new vector of n doubles, not cleared; n = 0 or no memory end the process
// through materror (code 5).
double* dalloc1d(unsigned n);
void dclear1d(double* v, unsigned n);
// Null is allowed.
void dfree1d(double* v);

// Writes the message and the code to the standard error stream and ends the
// process with the code as its exit status.
[[noreturn]] void materror(const char* message, int code);
