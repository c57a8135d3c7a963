#pragma once
// The inverse and the determinant of a square matrix (indexed [row][column]).
//
// The inverse is the one of the whole library: EliminateGaussJordan (below) in extended precision on [A | I] with
// partial pivoting. A is taken as singular, and no inverse is given, when a pivot's magnitude is not above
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

// The one Gauss-Jordan elimination of the library, in place on the N x M matrix A (M >= N, indexed [row][column]):
// columns 0..N-1 in turn take a pivot, its row is scaled to a unit pivot and the column is cleared in every other
// row. The pivot order:
//   Partial   the entry of largest magnitude in the column on or below the diagonal (the first on a tie), its row
//             exchanged into place; the elimination stops at the first pivot whose magnitude is not above Share
//             of the largest diagonal magnitude of A (or when that diagonal is zero): the matrix is singular.
//   Diagonal  the diagonal entry, rows in their own order (a symmetric positive semi-definite matrix): a pivot not
//             above Share of the largest diagonal magnitude (a negative one is rounding) leaves its column
//             deficient, and the elimination goes on with the columns after it.
// A NaN pivot is never above the share.
enum class TPivotOrder { Partial, Diagonal };
struct TDeficientColumn {
  std::int32_t Column = 0;
  // The column as it stood when its turn came: in the rows of the columns pivoted before it, its coefficients on
  // those columns.
  std::vector<Extended> Values;
};
struct TElimination {
  bool Singular = false;                  // some column was deficient
  Extended Determinant = 1;               // the product of the pivots, negated at each row exchange (not Singular)
  std::vector<TDeficientColumn> Deficient;  // ascending columns (Partial: the one it stopped at)
};
TElimination EliminateGaussJordan(TExtendedMatrix& A, std::int32_t N, TPivotOrder Order, Extended Share);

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
