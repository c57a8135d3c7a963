#pragma once
// The inverse and the determinant of a square matrix (indexed [row][column]).
//
// The inverse is the one of the whole library: Gauss-Jordan elimination in extended precision on [A | I]. Column c
// takes as its pivot the entry of largest magnitude in column c on or below the diagonal (partial pivoting; the
// first such entry on a tie), that row is exchanged into row c and scaled to a unit pivot, and column c is cleared
// in every other row. A is taken as singular, and no inverse is given, when a pivot's magnitude is not above
// 1e-12 of the largest magnitude on the diagonal of A (a test relative to the scale of A, so that the unit of the
// data does not decide), or when that diagonal is zero; a NaN pivot counts as singular. The determinant of an
// inverted matrix is the product of its pivots, negated at each row exchange.
#include <cstdint>
#include <vector>

#include "numeric/arrays.h"

namespace numbra {

using TExtendedMatrix = std::vector<std::vector<Extended>>;

// A pivot must be larger in magnitude than this share of the largest diagonal magnitude.
inline constexpr Extended kSingularPivotShare = 1e-12L;

// Inverse := the inverse of the N x N top-left block of A, in extended precision, and *Det (when given) its
// determinant. False, with Inverse empty and *Det unchanged, when the block is singular as above or N <= 0.
bool InvertMatrix(const a2d& A, std::int32_t N, TExtendedMatrix& Inverse, Extended* Det = nullptr);
bool InvertMatrix(const TExtendedMatrix& A, std::int32_t N, TExtendedMatrix& Inverse, Extended* Det = nullptr);

// The Newton step of an N x (N + 1) system [H | g]: H (the top-left block) is replaced by its inverse (InvertMatrix)
// and g by the solution H^-1 g, in extended precision, and *Det (when given) is the determinant of H. False, with A
// and *Det unchanged, when H is singular.
bool InvertWithSolution(TExtendedMatrix& A, std::int32_t N, Extended* Det = nullptr);

// Determinant by LU factorisation with partial pivoting in double storage; 0 for a singular matrix or a floating
// fault. A is not changed.
Extended Determinant(const a2d& A, std::int32_t N);

}  // namespace numbra

namespace numbra {

// The weighted least-squares line Y = Intercept + Slope X (weights W, all of one length): its sums are taken of
// the values centred on their weighted means, so an offset of X or Y moves the intercept alone and no digits
// cancel. Slope is NaN when the X have no weighted spread (Sxx = 0).
struct TWeightedLine {
  Extended SumW = 0, MeanX = 0, MeanY = 0;
  Extended Sxx = 0, Sxy = 0, Syy = 0;  // weighted sums of centred squares and products
  Extended Slope = 0, Intercept = 0;
};
TWeightedLine FitWeightedLine(const a1d& X, const a1d& Y, const a1d& W);

}  // namespace numbra
