#pragma once
// Dense linear algebra on square matrices (a2d indexed [row][column]) and flat row-major copies (a1d of n*n).
#include <cstdint>

#include "numeric/arrays.h"

namespace numbra {

// Gauss-Jordan elimination with full pivoting over rows and columns Lo..Hi: inverts A in place, solves A x = B
// into B and returns the determinant in Det. Returns 1 when done, 0 when a pivot's magnitude is below 1e-12
// (A, B and Det are then partly transformed and must not be used).
std::int32_t GaussJordan(a2d& A, a1d& B, std::int32_t Lo, std::int32_t Hi, Extended& Det);

// Replaces A (N x N) by its inverse (Gaussian elimination with partial pivoting, pivot tolerance 1e-6).
// Returns false and leaves A unchanged when a pivot, the last one included, is below the tolerance.
bool InvertMatrix(a2d& A, std::int32_t N);

// As InvertMatrix, working on a copy that is copied back.
bool InvertMatrixByCopy(a2d& A, std::int32_t N);

// Determinant by LU factorisation with partial pivoting; 0 for a singular matrix or a floating fault. A is not
// changed.
Extended Determinant(const a2d& A, std::int32_t N);

// Flat copies: element (i, j) at i*n + j.
void FlattenMatrix(const a2d& A, a1d& Flat, std::int32_t N);
void UnflattenMatrix(a2d& A, const a1d& Flat, std::int32_t N);

// Solves A X = B for NRhs right-hand columns (both flat, row stride N; B is N x NRhs stored with stride NRhs)
// by elimination with partial pivoting; A is overwritten. Returns 0 when solved (X in B), -2 when a pivot,
// the last one included, is below Tol.
std::int16_t GaussSolve(a1d& A, a1d& B, std::int32_t N, double Tol, std::int32_t NRhs);

// Inverse of the flat A into X (Work receives the eliminated copy); GaussSolve's result with tolerance 1e-6.
std::int16_t InvertFlat(const a1d& A, a1d& Work, a1d& X, std::int32_t N);

// Overwrites the flat A with its LU factors (rows exchanged for partial pivoting) and returns the determinant,
// the product of U's diagonal with the sign of the row exchanges; 0 when a whole pivot column is zero.
Extended LUProduct(a1d& A, std::int32_t N);

}  // namespace numbra
