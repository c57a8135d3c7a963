/*
 * Inverts and takes determinants of square matrices. The inverse routines put a copy of A beside
 * an identity in extended precision and run EliminateGaussJordan with partial pivoting, reading
 * the inverse from the right half. Determinant instead flattens A into row-major doubles and
 * multiplies U's diagonal in LUProduct. Pivots are judged against the largest diagonal magnitude,
 * taken once before any row moves.
 */
#include "numeric/matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "numeric/float_faults.h"

namespace numbra {
namespace {

// Only the N x N top-left block of A is copied. Inverse is cleared first so it stays empty on
// failure, and *Det is written only on success.
template <class Matrix>
bool InvertGaussJordan(const Matrix& A, std::int32_t N, TExtendedMatrix& Inverse, Extended* Det) {
  Inverse.clear();
  if (N <= 0) return false;
  TExtendedMatrix a(N, std::vector<Extended>(2 * N, 0));
  for (std::int32_t i = 0; i < N; ++i) {
    for (std::int32_t j = 0; j < N; ++j) a[i][j] = A[i][j];
    a[i][N + i] = 1;
  }
  const TElimination e = EliminateGaussJordan(a, N, TPivotOrder::Partial, kSingularPivotShare);
  if (e.Singular) return false;
  Inverse.assign(N, std::vector<Extended>(N));
  for (std::int32_t i = 0; i < N; ++i)
    for (std::int32_t j = 0; j < N; ++j) Inverse[i][j] = a[i][N + j];
  if (Det) *Det = e.Determinant;
  return true;
}

// The pivot row of column C: the row on or below the diagonal of largest |A[r][C]| (the first maximum wins).
std::int32_t PartialPivotRow(const TExtendedMatrix& A, std::int32_t N, std::int32_t C) {
  std::int32_t pivot = C;
  for (std::int32_t r = C + 1; r < N; ++r)
    if (std::fabs(A[r][C]) > std::fabs(A[pivot][C])) pivot = r;
  return pivot;
}

// The row p >= i of the flat n x n matrix a with the largest |a[p][i]| (the first maximum wins; NaN never wins),
// with that magnitude in Best.
std::size_t PivotRow(const a1d& a, std::size_t n, std::size_t i, double& Best) {
  std::size_t p = i;
  Best = std::fabs(a[i * n + i]);
  for (std::size_t r = i + 1; r < n; ++r)
    if (std::isgreater(std::fabs(a[r * n + i]), Best)) {
      Best = std::fabs(a[r * n + i]);
      p = r;
    }
  return p;
}

// The product of U's diagonal in the LU factorisation of the flat n x n matrix a (overwritten), with the sign of
// the row exchanges; 0 when a whole pivot column is zero.
Extended LUProduct(a1d& A, std::size_t n) {
  auto a = [&](std::size_t i, std::size_t j) -> double& { return A[i * n + j]; };
  Extended product = 1;
  for (std::size_t i = 0; i < n; ++i) {
    double best = 0;
    const std::size_t p = PivotRow(A, n, i, best);
    // best is the largest magnitude from row i down, so zero means the remaining column is all
    // zero and 0 is returned without finishing the factorisation.
    if (best == 0) return 0;  // a whole pivot column is zero: singular
    if (p != i) {
      for (std::size_t k = 0; k < n; ++k) std::swap(a(i, k), a(p, k));
      product = -product;
    }
    const Extended pivot = a(i, i);
    product *= pivot;
    for (std::size_t j = i + 1; j < n; ++j) {
      // The multiplier is stored in place below the diagonal as L. It and the updated row are
      // formed in Extended, then rounded back to double storage.
      const Extended l = a(j, i) / pivot;
      a(j, i) = static_cast<double>(l);
      if (l == 0) continue;
      for (std::size_t k = i + 1; k < n; ++k) a(j, k) = static_cast<double>(a(j, k) - l * a(i, k));
    }
  }
  return product;
}

}  // namespace

TElimination EliminateGaussJordan(TExtendedMatrix& A, std::int32_t N, TPivotOrder Order, Extended Share) {
  TElimination e;
  Extended scale = 0;
  // For a diagonal of 2, -5 and 1 the scale is 5; with kSingularPivotShare the threshold is 5e-12.
  for (std::int32_t i = 0; i < N; ++i) scale = std::max(scale, std::fabs(A[i][i]));
  const bool partial = Order == TPivotOrder::Partial;
  auto deficient = [&](std::int32_t C) {
    TDeficientColumn d{C, {}};
    for (std::int32_t r = 0; r < N; ++r) d.Values.push_back(A[r][C]);
    e.Deficient.push_back(std::move(d));
    e.Singular = true;
  };
  for (std::int32_t c = 0; c < N; ++c) {
    const std::int32_t pivot = partial ? PartialPivotRow(A, N, c) : c;
    const Extended p = partial ? std::fabs(A[pivot][c]) : A[c][c];
    // Partial compares a magnitude, while Diagonal keeps the sign, so a negative pivot fails. The
    // !(p > ...) form makes a NaN pivot deficient. Under Partial a zero diagonal scale is singular
    // even for [[0, 1], [1, 0]].
    if (!(p > Share * scale) || (partial && !(scale > 0))) {
      deficient(c);
      if (partial) return e;
      continue;
    }
    if (pivot != c) {
      e.Determinant = -e.Determinant;
      std::swap(A[c], A[pivot]);
    }
    const Extended d = A[c][c];
    e.Determinant *= d;
    // The whole row, augmented columns included, is divided, so subtracting f times it clears
    // column c in every other row.
    for (Extended& v : A[c]) v /= d;
    for (std::int32_t r = 0; r < N; ++r) {
      if (r == c || A[r][c] == 0) continue;
      const Extended f = A[r][c];
      for (std::size_t j = 0; j < A[r].size(); ++j) A[r][j] -= f * A[c][j];
    }
  }
  return e;
}

bool InvertMatrix(const a2d& A, std::int32_t N, TExtendedMatrix& Inverse, Extended* Det) {
  return InvertGaussJordan(A, N, Inverse, Det);
}

bool InvertMatrix(const TExtendedMatrix& A, std::int32_t N, TExtendedMatrix& Inverse, Extended* Det) {
  return InvertGaussJordan(A, N, Inverse, Det);
}

bool InvertWithSolution(TExtendedMatrix& A, std::int32_t N, Extended* Det) {
  TExtendedMatrix inverse;
  if (!InvertMatrix(A, N, inverse, Det)) return false;
  for (std::int32_t i = 0; i < N; ++i) {
    Extended x = 0;
    for (std::int32_t j = 0; j < N; ++j) x += inverse[i][j] * A[j][N];
    inverse[i].push_back(x);
  }
  // Each row receives N + 1 values, the inverse row and then its solution entry, so every row of A
  // needs at least N + 1 entries.
  for (std::int32_t i = 0; i < N; ++i) std::copy(inverse[i].begin(), inverse[i].end(), A[i].begin());
  return true;
}

Extended Determinant(const a2d& A, std::int32_t N) {
  if (N < 0 || A.size() < static_cast<std::size_t>(N)) throw std::invalid_argument("Determinant: matrix too small");
  const std::size_t n = static_cast<std::size_t>(N);
  a1d flat(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (A[i].size() < n) throw std::invalid_argument("Determinant: matrix too small");
    for (std::size_t j = 0; j < n; ++j) flat[i * n + j] = A[i][j];
  }
  // N = 0 leaves flat empty and LUProduct returns 1. The Extended{0} is the value OrOnFloatFault
  // is given for a floating fault.
  return OrOnFloatFault([&] { return LUProduct(flat, n); }, Extended{0});
}

}  // namespace numbra
