#include "numeric/matrix.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "numeric/float_faults.h"

namespace numbra {
namespace {

constexpr double kGaussJordanTol = 1e-12;
constexpr double kInvertTol = 1e-6;

void RequireSquare(const a2d& A, std::int32_t n, const char* who) {
  if (n < 0 || A.size() < static_cast<std::size_t>(n)) throw std::invalid_argument(std::string(who) + ": matrix too small");
  for (std::int32_t i = 0; i < n; ++i)
    if (A[i].size() < static_cast<std::size_t>(n)) throw std::invalid_argument(std::string(who) + ": matrix too small");
}

// |x| >= tol, with NaN counting as below the tolerance.
bool AtLeast(double x, double tol) { return std::isgreaterequal(std::fabs(x), tol); }

// Partial pivoting in the flat n x n matrix a: the row p >= i with the largest |a[p][i]| (the first maximum
// wins; NaN never wins), with that magnitude in best.
std::size_t PivotRow(const a1d& a, std::size_t n, std::size_t i, double& best) {
  std::size_t p = i;
  best = std::fabs(a[i * n + i]);
  for (std::size_t r = i + 1; r < n; ++r)
    if (std::isgreater(std::fabs(a[r * n + i]), best)) {
      best = std::fabs(a[r * n + i]);
      p = r;
    }
  return p;
}

}  // namespace

std::int32_t GaussJordan(a2d& A, a1d& B, std::int32_t Lo, std::int32_t Hi, Extended& Det) {
  Det = 1;
  if (Hi < Lo) return 1;
  if (Lo < 0) throw std::invalid_argument("GaussJordan: negative index");
  RequireSquare(A, Hi + 1, "GaussJordan");
  if (B.size() < static_cast<std::size_t>(Hi) + 1) throw std::invalid_argument("GaussJordan: right-hand side too short");

  const std::size_t len = static_cast<std::size_t>(Hi) + 1;
  std::vector<std::int32_t> pivotRow(len), pivotCol(len);
  std::vector<double> column(len);
  for (std::int32_t k = Lo; k <= Hi; ++k) {
    // Full pivot search; the first strictly larger element wins, so A[k][k] wins ties.
    std::int32_t r = k, c = k;
    double best = std::fabs(A[k][k]);
    for (std::int32_t i = k; i <= Hi; ++i)
      for (std::int32_t j = k; j <= Hi; ++j)
        if (std::isgreater(std::fabs(A[i][j]), best)) {
          best = std::fabs(A[i][j]);
          r = i;
          c = j;
        }
    const double pivot = A[r][c];
    pivotRow[k] = r;
    pivotCol[k] = c;
    Det *= pivot;
    if (r != k) Det = -Det;
    if (c != k) Det = -Det;
    if (!AtLeast(pivot, kGaussJordanTol)) return 0;

    if (r != k) {
      for (std::int32_t j = Lo; j <= Hi; ++j) std::swap(A[r][j], A[k][j]);
      std::swap(B[r], B[k]);
    }
    if (c != k)
      for (std::int32_t i = Lo; i <= Hi; ++i) std::swap(A[i][c], A[i][k]);

    for (std::int32_t j = Lo; j <= Hi; ++j) {
      column[j] = j == k ? 0.0 : A[j][k];
      A[j][k] = 0;
    }
    A[k][k] = 1;
    for (std::int32_t j = Lo; j <= Hi; ++j) A[k][j] /= pivot;
    B[k] /= pivot;
    for (std::int32_t l = Lo; l <= Hi; ++l) {
      if (l == k || column[l] == 0) continue;
      const double f = column[l];
      for (std::int32_t j = Lo; j <= Hi; ++j) A[l][j] -= f * A[k][j];
      B[l] -= f * B[k];
    }
  }
  // Undo the exchanges, last step first: row exchanges of the inverse and of the solution follow the pivot
  // columns, column exchanges of the inverse follow the pivot rows.
  for (std::int32_t j = Hi; j >= Lo; --j) {
    const std::int32_t c = pivotCol[j];
    if (c != j) {
      for (std::int32_t i = Lo; i <= Hi; ++i) std::swap(A[j][i], A[c][i]);
      std::swap(B[j], B[c]);
    }
  }
  for (std::int32_t j = Hi; j >= Lo; --j) {
    const std::int32_t r = pivotRow[j];
    if (r != j)
      for (std::int32_t i = Lo; i <= Hi; ++i) std::swap(A[i][j], A[i][r]);
  }
  return 1;
}

void FlattenMatrix(const a2d& A, a1d& Flat, std::int32_t N) {
  RequireSquare(A, N, "FlattenMatrix");
  Flat.resize(static_cast<std::size_t>(N) * N);
  for (std::int32_t i = 0; i < N; ++i)
    for (std::int32_t j = 0; j < N; ++j) Flat[static_cast<std::size_t>(i) * N + j] = A[i][j];
}

void UnflattenMatrix(a2d& A, const a1d& Flat, std::int32_t N) {
  if (N < 0 || Flat.size() < static_cast<std::size_t>(N) * N) throw std::invalid_argument("UnflattenMatrix: flat matrix too small");
  A.assign(N, a1d(N));
  for (std::int32_t i = 0; i < N; ++i)
    for (std::int32_t j = 0; j < N; ++j) A[i][j] = Flat[static_cast<std::size_t>(i) * N + j];
}

std::int16_t GaussSolve(a1d& A, a1d& B, std::int32_t N, double Tol, std::int32_t NRhs) {
  if (N <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(N);
  const std::size_t m = NRhs > 0 ? static_cast<std::size_t>(NRhs) : 0;
  if (A.size() < n * n || B.size() < n * m) throw std::invalid_argument("GaussSolve: matrix too small");
  auto a = [&](std::size_t i, std::size_t j) -> double& { return A[i * n + j]; };
  auto b = [&](std::size_t i, std::size_t j) -> double& { return B[i * m + j]; };

  for (std::size_t i = 0; i + 1 < n; ++i) {
    double best = 0;
    const std::size_t p = PivotRow(A, n, i, best);
    if (!std::isgreaterequal(best, Tol)) return -2;
    if (p != i) {
      for (std::size_t k = i; k < n; ++k) std::swap(a(i, k), a(p, k));
      for (std::size_t k = 0; k < m; ++k) std::swap(b(i, k), b(p, k));
    }
    const Extended pivot = a(i, i);
    for (std::size_t j = i + 1; j < n; ++j) {
      const Extended f = a(j, i) / pivot;
      if (f == 0) continue;
      for (std::size_t k = i + 1; k < n; ++k) a(j, k) = static_cast<double>(a(j, k) - a(i, k) * f);
      for (std::size_t k = 0; k < m; ++k) b(j, k) = static_cast<double>(b(j, k) - b(i, k) * f);
    }
  }
  // The last pivot is tested too: a singular matrix must not reach the back substitution.
  if (!AtLeast(a(n - 1, n - 1), Tol)) return -2;

  for (std::size_t c = 0; c < m; ++c) {
    b(n - 1, c) = b(n - 1, c) / a(n - 1, n - 1);
    for (std::size_t r = n - 1; r-- > 0;) {
      Extended s = b(r, c);
      for (std::size_t k = r + 1; k < n; ++k) s -= static_cast<Extended>(b(k, c)) * a(r, k);
      b(r, c) = static_cast<double>(s / a(r, r));
    }
  }
  return 0;
}

std::int16_t InvertFlat(const a1d& A, a1d& Work, a1d& X, std::int32_t N) {
  const std::size_t n = N > 0 ? static_cast<std::size_t>(N) : 0;
  if (A.size() < n * n) throw std::invalid_argument("InvertFlat: matrix too small");
  Work.assign(A.begin(), A.begin() + static_cast<std::ptrdiff_t>(n * n));
  X.assign(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) X[i * n + i] = 1;
  return GaussSolve(Work, X, N, kInvertTol, N);
}

bool InvertMatrix(a2d& A, std::int32_t N) {
  RequireSquare(A, N, "InvertMatrix");
  if (N == 0) return true;
  if (N == 1) {
    if (!AtLeast(A[0][0], kInvertTol)) return false;
    A[0][0] = 1 / A[0][0];
    return true;
  }
  a1d flat, work, inverse;
  FlattenMatrix(A, flat, N);
  if (InvertFlat(flat, work, inverse, N) != 0) return false;
  UnflattenMatrix(A, inverse, N);
  return true;
}

bool InvertMatrixByCopy(a2d& A, std::int32_t N) {
  RequireSquare(A, N, "InvertMatrixByCopy");
  a2d copy(N, a1d(N));
  for (std::int32_t i = 0; i < N; ++i)
    for (std::int32_t j = 0; j < N; ++j) copy[i][j] = A[i][j];
  const bool ok = InvertMatrix(copy, N);
  A.resize(N);
  for (std::int32_t i = 0; i < N; ++i) {
    A[i].resize(N);
    for (std::int32_t j = 0; j < N; ++j) A[i][j] = copy[i][j];
  }
  return ok;
}

Extended LUProduct(a1d& A, std::int32_t N) {
  if (N <= 0) return 1;
  const std::size_t n = static_cast<std::size_t>(N);
  if (A.size() < n * n) throw std::invalid_argument("LUProduct: matrix too small");
  auto a = [&](std::size_t i, std::size_t j) -> double& { return A[i * n + j]; };
  Extended product = 1;
  for (std::size_t i = 0; i < n; ++i) {
    double best = 0;
    const std::size_t p = PivotRow(A, n, i, best);
    if (best == 0) return 0;  // a whole pivot column is zero: singular
    if (p != i) {
      for (std::size_t k = 0; k < n; ++k) std::swap(a(i, k), a(p, k));
      product = -product;
    }
    const Extended pivot = a(i, i);
    product *= pivot;
    for (std::size_t j = i + 1; j < n; ++j) {
      const Extended l = a(j, i) / pivot;
      a(j, i) = static_cast<double>(l);
      if (l == 0) continue;
      for (std::size_t k = i + 1; k < n; ++k) a(j, k) = static_cast<double>(a(j, k) - l * a(i, k));
    }
  }
  return product;
}

Extended Determinant(const a2d& A, std::int32_t N) {
  a1d flat;
  FlattenMatrix(A, flat, N);
  return OrOnFloatFault([&] { return LUProduct(flat, N); }, Extended{0});
}

}  // namespace numbra
