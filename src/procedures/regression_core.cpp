#include "procedures/regression_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/f_distribution.h"
#include "numeric/matrix.h"
#include "numeric/t_distribution.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

using ExtMatrix = std::vector<std::vector<Extended>>;

// A column about its weighted mean must keep more than this share of its raw norm to count as independent of
// the columns before it (Householder's diagonal against the column's own norm).
constexpr Extended kCollinearTolerance = 1e-10L;

Extended Sum(const a1d& v, std::size_t n) {
  Extended s = 0;
  for (std::size_t t = 0; t < n; ++t) s += v[t];
  return s;
}

}  // namespace

// --- cross products, covariances, correlations ------------------------------------------------------------

namespace {

// Row and column p of a bordered matrix: the sums of the variables and n.
void SetBorder(const a2d& Data, a2d& Matrix) {
  const std::size_t p = Data.size();
  const std::size_t n = p ? Data[0].size() : 0;
  for (std::size_t i = 0; i <= p; ++i) Matrix[p][i] = Matrix[i][p] = 0;
  for (std::size_t i = 0; i < p; ++i)
    Matrix[p][i] = Matrix[i][p] = static_cast<double>(Sum(Data[i], std::min(n, Data[i].size())));
  Matrix[p][p] = static_cast<double>(n);
}

}  // namespace

void CalcSSCP(const a2d& Data, a2d& Matrix, bool Bordered) {
  const std::size_t p = Data.size();
  const std::size_t n = p ? Data[0].size() : 0;
  // Each product once: the sum over t of Data[i][t] * Data[j][t] is that of Data[j][t] * Data[i][t].
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i; j < p; ++j) {
      const std::size_t m = std::min({n, Data[i].size(), Data[j].size()});
      Extended s = 0;
      for (std::size_t t = 0; t < m; ++t) s += static_cast<Extended>(Data[i][t]) * Data[j][t];
      Matrix[i][j] = Matrix[j][i] = static_cast<double>(s);
    }
  if (Bordered) SetBorder(Data, Matrix);
}

bool CalcCovarianceMatrix(const a2d& Data, a2d& Cov, a1d& StdDevs, a1d& Variances, a1d& Means) {
  const std::size_t p = Data.size();
  const std::size_t n = p ? Data[0].size() : 0;
  std::fill(StdDevs.begin(), StdDevs.end(), 0.0);
  std::fill(Variances.begin(), Variances.end(), 0.0);
  std::fill(Means.begin(), Means.end(), 0.0);
  SetBorder(Data, Cov);
  bool failed = false;
  std::vector<Extended> mean(p);
  for (std::size_t i = 0; i < p; ++i) mean[i] = n ? Sum(Data[i], n) / static_cast<Extended>(n) : 0;
  // The deviations are taken about the means in extended precision: the same result as the raw sums in exact
  // arithmetic, without their cancellation.
  const Extended divisor = static_cast<Extended>(n) - 1;
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i; j < p; ++j) {
      Extended s = 0;
      for (std::size_t t = 0; t < n; ++t) s += (Data[i][t] - mean[i]) * (Data[j][t] - mean[j]);
      const Extended cov = divisor > 0 ? s / divisor : 0;
      Cov[i][j] = Cov[j][i] = static_cast<double>(cov);
    }
  for (std::size_t i = 0; i < p; ++i) {
    Means[i] = static_cast<double>(mean[i]);
    Variances[i] = Cov[i][i];
    if (std::isgreater(Variances[i], 0.0)) {
      StdDevs[i] = std::sqrt(Variances[i]);
    } else {
      StdDevs[i] = 0;
      failed = true;
    }
  }
  return failed;
}

namespace {

// The Count x Count block of covariances turned into correlations; a pair with a deviation that is not positive
// gets 0 (then True).
bool CorrelationsInPlace(std::int32_t Count, const a1d& StdDevs, a2d& Matrix) {
  bool failed = false;
  for (std::int32_t i = 0; i < Count; ++i)
    for (std::int32_t j = 0; j < Count; ++j) {
      if (StdDevs[i] > 0 && StdDevs[j] > 0) {
        Matrix[i][j] = static_cast<double>(Matrix[i][j] / (static_cast<Extended>(StdDevs[i]) * StdDevs[j]));
      } else {
        Matrix[i][j] = 0;
        failed = true;
      }
    }
  return failed;
}

}  // namespace

bool CorrFromCovariance(const a2d& Data, std::int32_t Count, a1d& StdDevs, a1d& Variances, a1d& Means, a2d& Matrix) {
  const bool failed = CalcCovarianceMatrix(Data, Matrix, StdDevs, Variances, Means);
  return CorrelationsInPlace(Count, StdDevs, Matrix) || failed;
}

// --- labelled matrix block --------------------------------------------------------------------------------

// --- checked inversion ------------------------------------------------------------------------------------

bool InvertChecked(const a2d& A, std::int32_t N, ExtMatrix& Inverse) { return InvertMatrix(A, N, Inverse); }
bool InvertChecked(const ExtMatrix& A, std::int32_t N, ExtMatrix& Inverse) { return InvertMatrix(A, N, Inverse); }

// --- least squares by Householder QR ----------------------------------------------------------------------

namespace {

// (X'WX)^-1 = R^-1 R^-T from the triangular factor R of the QR of the design, the one inversion every user of the
// solver takes its covariances from. With a constant (Root, the root of the total weight, above 0) the factor is
// that of the design with the constant first, the step that centres the columns: R = [[Root, Root mx'], [0, Rc]],
// where Rc (RC(i, m), i <= m < K) is the factor of the centred columns. Its inverse is [[1 / Root, u'], [0, Rc^-1]]
// with u' = -mx' Rc^-1, so the constant's factor 1 / W + u'u is a sum of squares, free of the cancellation of the
// quadratic form 1 / W + mx' (Rc' Rc)^-1 mx. Returns the diagonal (the predictors, then the constant at K, NaN
// without one); Inverse receives the predictors' block and ConstantCov the constant's row against them.
template <class Factor>
std::vector<Extended> CovarianceFactors(const Factor& RC, std::size_t K, Extended Root, const std::vector<Extended>& Mx,
                                        ExtMatrix& Inverse, std::vector<Extended>& ConstantCov) {
  ExtMatrix rinv(K, std::vector<Extended>(K, 0));
  for (std::size_t c = 0; c < K; ++c) {
    rinv[c][c] = 1 / RC(c, c);
    for (std::size_t i = c; i-- > 0;) {
      Extended s = 0;
      for (std::size_t m = i + 1; m <= c; ++m) s += RC(i, m) * rinv[m][c];
      rinv[i][c] = -s / RC(i, i);
    }
  }
  Inverse.assign(K, std::vector<Extended>(K, 0));
  for (std::size_t i = 0; i < K; ++i)
    for (std::size_t j = 0; j < K; ++j) {
      Extended s = 0;
      for (std::size_t m = std::max(i, j); m < K; ++m) s += rinv[i][m] * rinv[j][m];
      Inverse[i][j] = s;
    }
  std::vector<Extended> factor(K + 1, 0);
  for (std::size_t i = 0; i < K; ++i) factor[i] = Inverse[i][i];
  ConstantCov.assign(K, kNaN);
  if (!(Root > 0)) {
    factor[K] = kNaN;
    return factor;
  }
  // Row 0 of the whole inverse: 1 / Root, then u = -mx' Rc^-1 column by column; its products with the rows of
  // Rc^-1 are the constant's covariances with the predictors.
  std::vector<Extended> u(K, 0);
  Extended s = 1 / (Root * Root);
  for (std::size_t c = 0; c < K; ++c) {
    for (std::size_t m = 0; m <= c; ++m) u[c] -= Mx[m] * rinv[m][c];
    s += u[c] * u[c];
  }
  factor[K] = s;
  for (std::size_t i = 0; i < K; ++i) {
    Extended cov = 0;
    for (std::size_t c = i; c < K; ++c) cov += u[c] * rinv[i][c];
    ConstantCov[i] = cov;
  }
  return factor;
}

}  // namespace

namespace {

// The share of its raw length a column about its mean must keep not to be rounding noise: below it the column
// has no variance at all.
constexpr Extended kRoundingShare = 64 * std::numeric_limits<double>::epsilon();

// The Householder reduction every solve shares. A holds the prepared columns (about their means, rows scaled by
// the roots of their weights), B the target treated alike; RawNorm the length of each column as given and
// AgainstConstant whether a column that keeps no more than the collinearity share of that length counts as
// collinear with the constant (the test of a fit with a constant on the columns as given). A column whose
// pivot keeps no more than that share of its own length is a combination of those before it. On success the
// coefficients (Coef[0..k-1]), the factor's diagonal, the determinant's product of squared pivots and the
// covariance factors without the constant are in Fit; R (the factor) and B (reduced) are left for the caller.
struct THouseholder {
  ExtMatrix A;
  std::vector<Extended> B, Diag, Beta;
  Extended Residual = 0;  // the sum of squares of B left after the reduction
  Extended DiagProduct = 1;
  Extended R(std::size_t I, std::size_t M) const { return I == M ? Diag[I] : A[M][I]; }
};

bool Reduce(THouseholder& H, const std::vector<Extended>& RawNorm, bool AgainstConstant, TLeastSquaresFit& Fit) {
  const std::size_t k = H.A.size();
  const std::size_t n = H.B.size();
  for (std::size_t j = 0; j < k; ++j) {
    Extended norm = 0;
    for (std::size_t t = 0; t < n; ++t) norm += H.A[j][t] * H.A[j][t];
    norm = std::sqrt(norm);
    // A column that is constant (about its mean) or zero to the rounding of its values: no variance to explain
    // anything with; one that keeps its variance but too little of its length to be told from the constant.
    const bool zero = !(norm > kRoundingShare * RawNorm[j]);
    if (zero || (AgainstConstant && !(norm > kCollinearTolerance * RawNorm[j]))) {
      Fit.Failure = zero ? TFitFailure::ZeroVariance : TFitFailure::ConstantCollinear;
      Fit.FailedColumn = static_cast<std::int32_t>(j);
      return false;
    }
  }
  H.Diag.assign(k, 0);
  for (std::size_t j = 0; j < k; ++j) {
    std::vector<Extended>& a = H.A[j];
    Extended colNorm = 0;
    for (std::size_t t = 0; t < n; ++t) colNorm += a[t] * a[t];
    colNorm = std::sqrt(colNorm);
    Extended sigma = 0;
    for (std::size_t t = j; t < n; ++t) sigma += a[t] * a[t];
    sigma = std::sqrt(sigma);
    Fit.MinRelativePivot = std::min(Fit.MinRelativePivot, sigma / colNorm);
    if (!(sigma > kCollinearTolerance * colNorm)) {
      Fit.Failure = TFitFailure::Collinear;
      Fit.FailedColumn = static_cast<std::int32_t>(j);
      return false;
    }
    const Extended alpha = a[j] >= 0 ? -sigma : sigma;
    std::vector<Extended> v(a.begin() + static_cast<std::ptrdiff_t>(j), a.end());
    v[0] -= alpha;
    Extended vv = 0;
    for (Extended e : v) vv += e * e;
    auto reflect = [&](std::vector<Extended>& col) {
      Extended s = 0;
      for (std::size_t t = j; t < n; ++t) s += v[t - j] * col[t];
      const Extended f = 2 * s / vv;
      for (std::size_t t = j; t < n; ++t) col[t] -= f * v[t - j];
    };
    if (vv > 0) {
      for (std::size_t m = j + 1; m < k; ++m) reflect(H.A[m]);
      reflect(H.B);
    }
    H.Diag[j] = alpha;
    a[j] = alpha;
  }
  // R[i][m] = A[m][i] for i <= m: back substitution for the coefficients.
  H.Beta.assign(k, 0);
  for (std::size_t i = k; i-- > 0;) {
    Extended s = H.B[i];
    for (std::size_t m = i + 1; m < k; ++m) s -= H.R(i, m) * H.Beta[m];
    H.Beta[i] = s / H.R(i, i);
  }
  for (std::size_t t = k; t < n; ++t) H.Residual += H.B[t] * H.B[t];
  for (std::size_t j = 0; j < k; ++j) H.DiagProduct *= H.Diag[j] * H.Diag[j];
  return true;
}

// The triangle R (P x P, R'R the cross products of the rows) of the rows Root(t) * (Columns[j][t] - Means[j]),
// formed in one pass over the cases: each row is rotated into the triangle (Givens), never stored.
template <class Root>
ExtMatrix RotateRowsIn(const std::vector<const a1d*>& Columns, const std::vector<Extended>& Means, std::size_t N,
                       Root&& RootWeight) {
  const std::size_t p = Columns.size();
  ExtMatrix R(p, std::vector<Extended>(p, 0));
  std::vector<Extended> row(p);
  for (std::size_t t = 0; t < N; ++t) {
    const Extended root = RootWeight(t);
    if (root == 0) continue;
    for (std::size_t j = 0; j < p; ++j) row[j] = root * ((*Columns[j])[t] - Means[j]);
    for (std::size_t j = 0; j < p; ++j) {
      if (row[j] == 0) continue;
      std::vector<Extended>& r = R[j];
      const Extended h = std::hypot(r[j], row[j]);
      const Extended c = r[j] / h, s = row[j] / h;
      r[j] = h;
      for (std::size_t m = j + 1; m < p; ++m) {
        const Extended a = r[m], b = row[m];
        r[m] = c * a + s * b;
        row[m] = c * b - s * a;
      }
    }
  }
  return R;
}

// The Householder problem of the columns Subset of a triangle R (and its column Target, -1 for none): the
// columns of R stand for the columns it was formed from, with the same lengths and products.
THouseholder TriangleProblem(const ExtMatrix& R, const a1i& Subset, std::int32_t Target) {
  THouseholder h;
  const std::size_t p = R.size();
  for (std::int32_t c : Subset) {
    std::vector<Extended> col(p);
    for (std::size_t i = 0; i < p; ++i) col[i] = R[i][c];
    h.A.push_back(std::move(col));
  }
  h.B.assign(p, 0);
  if (Target >= 0)
    for (std::size_t i = 0; i < p; ++i) h.B[i] = R[i][Target];
  return h;
}

}  // namespace

TLeastSquaresFit SolveLeastSquares(const a2d& X, const a1d& Y, const a1d& W, bool Intercept) {
  TLeastSquaresFit fit;
  const std::size_t k = X.size();
  const std::size_t n = Y.size();
  const std::size_t coefCount = k + (Intercept ? 1 : 0);
  // A case of weight 0 takes no part in the fit.
  const std::size_t taking =
      W.empty() ? n : static_cast<std::size_t>(std::count_if(W.begin(), W.begin() + std::min(n, W.size()),
                                                             [](double w) { return w > 0; }));
  if (taking < coefCount || coefCount == 0) {
    fit.Failure = TFitFailure::TooFewCases;
    return fit;
  }
  auto weight = [&W](std::size_t t) -> Extended { return W.empty() ? 1 : W[t]; };
  Extended totalWeight = 0;
  for (std::size_t t = 0; t < n; ++t) totalWeight += weight(t);

  // Columns about their weighted means (with a constant), each row scaled by the root of its weight.
  std::vector<Extended> mx(k, 0);
  Extended my = 0;
  if (Intercept && totalWeight > 0) {
    for (std::size_t j = 0; j < k; ++j) {
      Extended s = 0;
      for (std::size_t t = 0; t < n; ++t) s += weight(t) * X[j][t];
      mx[j] = s / totalWeight;
    }
    Extended s = 0;
    for (std::size_t t = 0; t < n; ++t) s += weight(t) * Y[t];
    my = s / totalWeight;
  }
  // The columns (and the dependent) about their weighted means, each row scaled by the root of its weight, are
  // rotated into a triangle in one pass; the solve works on the triangle.
  std::vector<Extended> rawNorm(k, 0);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t t = 0; t < n; ++t) rawNorm[j] += weight(t) * static_cast<Extended>(X[j][t]) * X[j][t];
    rawNorm[j] = std::sqrt(rawNorm[j]);
  }
  std::vector<const a1d*> columns;
  for (const a1d& x : X) columns.push_back(&x);
  columns.push_back(&Y);
  std::vector<Extended> means = mx;
  means.push_back(my);
  const ExtMatrix triangle = RotateRowsIn(columns, means, n, [&weight](std::size_t t) { return std::sqrt(weight(t)); });
  a1i all(k);
  for (std::size_t j = 0; j < k; ++j) all[j] = static_cast<std::int32_t>(j);
  THouseholder h = TriangleProblem(triangle, all, static_cast<std::int32_t>(k));
  if (!Reduce(h, rawNorm, Intercept, fit)) return fit;
  fit.Coef.assign(k + 1, 0);
  for (std::size_t j = 0; j < k; ++j) fit.Coef[j] = h.Beta[j];
  if (Intercept) {
    Extended constant = my;
    for (std::size_t i = 0; i < k; ++i) constant -= h.Beta[i] * mx[i];
    fit.Coef[k] = constant;
  }
  fit.Determinant = (Intercept ? totalWeight : 1) * h.DiagProduct;
  auto R = [&h](std::size_t i, std::size_t m) { return h.R(i, m); };
  fit.CovFactor = CovarianceFactors(R, k, Intercept ? std::sqrt(totalWeight) : 0, mx, fit.Inverse, fit.ConstantCov);
  return fit;
}

// --- the factor of centred columns, formed once ------------------------------------------------------------

TCentredFactor FactorCentredColumns(const a2d& Columns) {
  TCentredFactor f;
  const std::size_t p = Columns.size();
  const std::size_t n = p ? Columns[0].size() : 0;
  f.Cases = static_cast<std::int32_t>(n);
  f.Means.assign(p, 0);
  f.RawNorms.assign(p, 0);
  f.Norms.assign(p, 0);
  for (std::size_t j = 0; j < p; ++j) {
    f.Means[j] = n ? Sum(Columns[j], n) / static_cast<Extended>(n) : 0;
    Extended raw = 0, ss = 0;
    for (double v : Columns[j]) {
      raw += static_cast<Extended>(v) * v;
      ss += (v - f.Means[j]) * (v - f.Means[j]);
    }
    f.RawNorms[j] = std::sqrt(raw);
    f.Norms[j] = std::sqrt(ss);
  }
  // R'R is the matrix of deviation cross products, formed without ever forming it.
  std::vector<const a1d*> columns;
  for (const a1d& c : Columns) columns.push_back(&c);
  f.R = RotateRowsIn(columns, f.Means, n, [](std::size_t) { return Extended(1); });
  return f;
}

TLeastSquaresFit SubsetFactor(const TCentredFactor& F, const a1i& Subset, std::int32_t Target,
                              Extended* ResidualSS) {
  TLeastSquaresFit fit;
  const std::size_t k = Subset.size();
  if (static_cast<std::size_t>(F.Cases) < k + 1 || k == 0) {
    fit.Failure = TFitFailure::TooFewCases;
    return fit;
  }
  THouseholder h = TriangleProblem(F.R, Subset, Target);
  std::vector<Extended> rawNorm;
  for (std::int32_t c : Subset) rawNorm.push_back(F.RawNorms[c]);
  if (!Reduce(h, rawNorm, false, fit)) return fit;
  fit.Coef.assign(k + 1, 0);
  for (std::size_t j = 0; j < k; ++j) fit.Coef[j] = h.Beta[j];
  fit.Determinant = F.Cases * h.DiagProduct;
  std::vector<Extended> means;
  for (std::int32_t c : Subset) means.push_back(F.Means[c]);
  auto R = [&h](std::size_t i, std::size_t m) { return h.R(i, m); };
  fit.CovFactor = CovarianceFactors(R, k, std::sqrt(static_cast<Extended>(F.Cases)), means, fit.Inverse,
                                    fit.ConstantCov);
  if (Target >= 0) {
    Extended constant = F.Means[Target];
    for (std::size_t i = 0; i < k; ++i) constant -= h.Beta[i] * means[i];
    fit.Coef[k] = constant;
  }
  if (ResidualSS) *ResidualSS = h.Residual;
  return fit;
}

Extended SubsetR2(const TCentredFactor& F, const a1i& Subset, std::int32_t Target, std::vector<Extended>& Coef) {
  Extended sse = 0;
  const TLeastSquaresFit fit = SubsetFactor(F, Subset, Target, &sse);
  Coef = fit.Coef;
  if (fit.Failure != TFitFailure::None) return kNaN;
  return SnapPerfectFit(1 - sse / (F.Norms[Target] * F.Norms[Target]));
}

a1i AllColumns(std::int32_t Count) {
  a1i all(Count);
  for (std::int32_t i = 0; i < Count; ++i) all[i] = i;
  return all;
}

bool SingularColumns(const a2d& Columns) { return ColumnsFactor(Columns).Failure != TFitFailure::None; }

TLeastSquaresFit ColumnsFactor(const a2d& Columns) {
  return SubsetFactor(FactorCentredColumns(Columns), AllColumns(static_cast<std::int32_t>(Columns.size())));
}

namespace {

template <class Matrix>
TInverseRoute InvertFromFactorImpl(const TCentredFactor& F, const a1i& Subset, const Matrix& Block,
                                   bool Correlations, ExtMatrix& Inverse) {
  const auto p = static_cast<std::int32_t>(Subset.size());
  const TLeastSquaresFit qr = SubsetFactor(F, Subset);
  if (qr.Failure != TFitFailure::None) {
    Inverse.clear();
    return TInverseRoute::Singular;
  }
  if (qr.MinRelativePivot > kDirectInverseLimit && InvertChecked(Block, p, Inverse)) return TInverseRoute::Direct;
  Inverse = qr.Inverse;
  if (!Correlations) return TInverseRoute::Factor;
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < p; ++j) Inverse[i][j] *= F.Norms[Subset[i]] * F.Norms[Subset[j]];
  return TInverseRoute::Factor;
}

}  // namespace

TInverseRoute InvertFromColumns(const a2d& Columns, const a2d& Block, bool Correlations, ExtMatrix& Inverse) {
  return InvertFromFactor(FactorCentredColumns(Columns), AllColumns(static_cast<std::int32_t>(Columns.size())),
                          Block, Correlations, Inverse);
}
TInverseRoute InvertFromColumns(const a2d& Columns, const ExtMatrix& Block, bool Correlations, ExtMatrix& Inverse) {
  return InvertFromFactor(FactorCentredColumns(Columns), AllColumns(static_cast<std::int32_t>(Columns.size())),
                          Block, Correlations, Inverse);
}
TInverseRoute InvertFromFactor(const TCentredFactor& F, const a1i& Subset, const a2d& Block, bool Correlations,
                               ExtMatrix& Inverse) {
  return InvertFromFactorImpl(F, Subset, Block, Correlations, Inverse);
}
TInverseRoute InvertFromFactor(const TCentredFactor& F, const a1i& Subset, const ExtMatrix& Block,
                               bool Correlations, ExtMatrix& Inverse) {
  return InvertFromFactorImpl(F, Subset, Block, Correlations, Inverse);
}

Extended DeviationSS(const a1d& V) {
  const std::size_t n = V.size();
  if (n == 0) return 0;
  const Extended mean = Sum(V, n) / static_cast<Extended>(n);
  Extended ss = 0;
  for (double v : V) ss += (v - mean) * (v - mean);
  return ss;
}

void ShowFitFailure(const TLeastSquaresFit& Fit, const a1s& Names) {
  ShowFitFailure(Fit.Failure, Fit.FailedColumn, Names);
}

void ShowFitFailure(TFitFailure Failure, std::int32_t FailedColumn, const a1s& Names) {
  auto name = [&]() -> std::string {
    if (FailedColumn >= 0 && FailedColumn < static_cast<std::int32_t>(Names.size())) return Names[FailedColumn];
    return platform::Format("#%d", FailedColumn + 1);
  };
  switch (Failure) {
    case TFitFailure::None:
      return;
    case TFitFailure::ZeroVariance:
      MsgBoxKey("qnt.glm.error.2", platform::MB_OK, platform::MB_ICONINFORMATION);
      return;
    case TFitFailure::Collinear:
      MsgBoxText(FormatLangText("qnt.reg.err.collinear", {name()}, true), "", platform::MB_ICONINFORMATION);
      return;
    case TFitFailure::ConstantCollinear:
      MsgBoxText(FormatLangText("qnt.reg.err.const_collinear", {name()}, true), "", platform::MB_ICONINFORMATION);
      return;
    case TFitFailure::TooFewCases:
      MsgBoxKey("qnt.reg.err.few_cases", platform::MB_OK, platform::MB_ICONINFORMATION);
      return;
  }
}

bool ShowFitNotes(const qnt_lin_reg_data& d, const a1s& Names) {
  if (d.Failure != TFitFailure::None) {
    ShowFitFailure(d.Failure, d.FailedColumn, Names);
    return true;
  }
  for (std::int32_t i = 0; i < d.UnestimableCount; ++i)
    MsgBoxKey("qnt.reg.err.0", platform::MB_OK, platform::MB_ICONINFORMATION);
  return false;
}

// --- the fit ----------------------------------------------------------------------------------------------

Extended SnapPerfectFit(Extended R2) {
  return 1 - R2 <= 16 * std::numeric_limits<double>::epsilon() ? 1 : R2;
}

void CompleteFitStatistics(qnt_lin_reg_data& d, const TLeastSquaresFit& Fit, bool ZeroIntercept, a1s& Warnings) {
  const std::int32_t k = d.PredictorCount;
  // Residuals at the level of the data's own rounding are no residuals: the fit is exact.
  constexpr Extended kRounding = 64 * std::numeric_limits<double>::epsilon();
  if (d.SSE <= kRounding * kRounding * d.SST) d.SSE = 0;
  d.SSR = d.SST - d.SSE;
  d.R2 = d.SST > 0 ? d.SSR / d.SST : kNaN;
  d.MSE = d.DFE > 0 ? d.SSE / d.DFE : -1;
  d.MSR = d.DFR > 0 ? d.SSR / d.DFR : kNaN;
  if (d.MSE > 0) {
    d.StdError = std::sqrt(d.MSE);
  } else {
    Warnings.push_back("$qnt.glm.error.1");
    d.StdError = 0;
  }
  // Without residual degrees of freedom there is no F test and no adjusted R2; an exact fit has no F either.
  if (d.DFE > 0 && d.DFR > 0 && std::isless(d.R2, 1.0L)) {
    d.FStat = (d.R2 / d.DFR) / ((1 - d.R2) / d.DFE);
  } else {
    d.FStat = kNaN;
  }
  d.ProbF = std::isgreater(d.FStat, 0.0L) ? FProbability(d.FStat, TNumeratorDf(d.DFR), TDenominatorDf(d.DFE), TTail::Upper) : kNaN;
  const Extended centred = ZeroIntercept ? 0 : 1;
  d.AdjR2 = d.DFE > 0 && !std::isnan(d.R2) ? 1 - (d.FitCaseCount - centred) * (1 - d.R2) / d.DFE : kNaN;

  const std::int32_t last = ZeroIntercept ? k - 1 : k;
  for (std::int32_t i = 0; i <= k; ++i) {
    d.CoefStdErrors[i] = d.CoefT[i] = d.CoefP[i] = kNaN;
    if (i > last) continue;
    const Extended c = Fit.CovFactor[i];
    if (std::isgreater(c, 0.0L) && d.MSE > 0) {
      const Extended se = std::sqrt(d.MSE * c);
      const Extended t = d.Coefficients[i] / se;
      d.CoefStdErrors[i] = static_cast<double>(se);
      d.CoefT[i] = static_cast<double>(t);
      d.CoefP[i] = static_cast<double>(FProbability(t * t, TNumeratorDf(1), TDenominatorDf(d.DFE), TTail::Upper));
    } else {
      ++d.UnestimableCount;
    }
  }
}

void SizeFitArrays(qnt_lin_reg_data& d) {
  const std::int32_t p = d.VarCount;
  const std::int32_t n = d.CaseCount;
  d.PredictorCount = p - 1;
  d.FitCaseCount = n;
  for (a1d* v : {&d.Coefficients, &d.CoefStdErrors, &d.VIF, &d.Tolerance, &d.CoefT, &d.CoefP}) v->assign(p, 0);
  for (a1d* v : {&d.Residuals, &d.Predicted, &d.StdResiduals}) v->assign(n, 0);
  for (a1d* v : {&d.Means, &d.Variances, &d.StdDevs}) v->assign(p, 0);
  if (static_cast<std::int32_t>(d.WorkMatrix.size()) < p + 1) d.WorkMatrix.assign(p + 1, a1d(p + 1, 0));
}

void TakeFitCoefficients(qnt_lin_reg_data& d, const TLeastSquaresFit& Fit, bool ZeroIntercept) {
  const std::int32_t k = d.PredictorCount;
  for (std::int32_t i = 0; i <= k; ++i) d.Coefficients[i] = static_cast<double>(Fit.Coef[i]);
  d.Intercept = ZeroIntercept ? 0 : Fit.Coef[k];
  d.Coefficients[k] = static_cast<double>(d.Intercept);
}

void SetInflationFactors(qnt_lin_reg_data& d, const TLeastSquaresFit& Fit) {
  const std::int32_t k = d.PredictorCount;
  d.Determinant = Fit.Determinant;
  ExtMatrix inverse;
  const bool inverted = k > 0 && InvertChecked(d.WorkMatrix, k, inverse);
  for (std::int32_t i = 0; i < k; ++i) {
    d.VIF[i] = inverted ? static_cast<double>(inverse[i][i]) : kNaN;
    d.Tolerance[i] = inverted ? static_cast<double>(1 / inverse[i][i]) : kNaN;
  }
}

bool FitLinearRegression(qnt_lin_reg_data& d, bool ZeroIntercept, a1s& Warnings) {
  const std::int32_t p = d.VarCount;
  const std::int32_t k = p - 1;
  const std::int32_t n = d.CaseCount;
  SizeFitArrays(d);

  // Moments and correlations of all variables (the dependent included); a variable without variance stops here.
  if (CorrFromCovariance(d.DataMatrix, p, d.StdDevs, d.Variances, d.Means, d.WorkMatrix)) {
    d.Failure = TFitFailure::ZeroVariance;
    return true;
  }
  const a2d predictors(d.DataMatrix.begin(), d.DataMatrix.begin() + k);
  const a1d& y = d.DataMatrix[k];
  const TLeastSquaresFit fit = SolveLeastSquares(predictors, y, {}, !ZeroIntercept);
  if (fit.Failure != TFitFailure::None) {
    d.Failure = fit.Failure;
    d.FailedColumn = fit.FailedColumn;
    return true;
  }
  TakeFitCoefficients(d, fit, ZeroIntercept);
  // Variance inflation from the predictors' correlation matrix.
  SetInflationFactors(d, fit);

  d.DFR = k;
  d.DFE = ZeroIntercept ? n - k : n - k - 1;
  d.SSE = d.MeanPredicted = d.MeanResidual = 0;
  Extended meanY = 0;
  for (std::int32_t t = 0; t < n; ++t) meanY += y[t];
  meanY /= n;
  d.SST = 0;
  for (std::int32_t t = 0; t < n; ++t) {
    Extended f = d.Intercept;
    for (std::int32_t i = 0; i < k; ++i) f += fit.Coef[i] * d.DataMatrix[i][t];
    const Extended e = y[t] - f;
    d.Predicted[t] = static_cast<double>(f);
    d.Residuals[t] = static_cast<double>(e);
    d.SSE += e * e;
    d.MeanPredicted += f;
    d.MeanResidual += e;
    d.SST += ZeroIntercept ? static_cast<Extended>(y[t]) * y[t] : (y[t] - meanY) * (y[t] - meanY);
  }
  d.MeanPredicted /= n;
  d.MeanResidual /= n;
  CompleteFitStatistics(d, fit, ZeroIntercept, Warnings);
  for (std::int32_t t = 0; t < n; ++t) d.StdResiduals[t] = static_cast<double>(d.Residuals[t] - d.MeanResidual);
  return false;
}

// --- options and rows -------------------------------------------------------------------------------------

bool ReadRegressionInput(const TRunContext& Context, TRegressionInput& In, bool PredictorList, bool WithWeights) {
  const std::string depRef = Context.Reference(0);
  Context.ReadSeries(0, In.Y, In.YName, true);
  if (In.YName.empty() || In.YName == depRef) In.YName = "Y";
  if (In.Y.size() < 2) {
    ShowDataReadError();
    return false;
  }
  In.X.clear();
  In.XNames.clear();
  if (PredictorList) {
    if (!Context.ReadSeriesList(1, In.X, In.XNames, false, true)) {
      Context.Out().CancelRun();
      return false;
    }
    if (EndsOnEmptyColumn(Context, 1, In.X, In.XNames)) return false;
  } else {
    In.X.emplace_back();
    In.XNames.emplace_back();
    Context.ReadSeries(1, In.X[0], In.XNames[0], true);
    if (In.XNames[0] == Context.Reference(1)) In.XNames[0].clear();
  }
  if (In.X.empty() || In.X[0].empty()) {
    ShowDataReadError();
    return false;
  }
  In.XNames.resize(In.X.size());
  for (std::size_t i = 0; i < In.XNames.size(); ++i)
    if (In.XNames[i].empty())
      In.XNames[i] = In.X.size() == 1 && !PredictorList ? "X" : platform::Format("X%d", static_cast<int>(i + 1));
  std::size_t cases = 0;
  if (WithWeights) {
    std::string weightName;
    Context.ReadSeries(2, In.W, weightName, true);
    cases = static_cast<std::size_t>(RemoveMissingXYZ(In.X, In.Y, In.W));
  } else {
    cases = static_cast<std::size_t>(RemoveMissingXY(In.X, In.Y));
  }
  if (cases < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

std::int32_t JoinDependentLast(TRegressionInput& In, a2d& Variables, a1s& Names) {
  Variables = std::move(In.X);
  Names = std::move(In.XNames);
  Variables.push_back(std::move(In.Y));
  Names.push_back(In.YName);
  return static_cast<std::int32_t>(Variables.back().size());
}

// --- blocks of the correlation-based procedures -------------------------------------------------------------

TCorrelationBlocks ComputeCorrelationBlocks(const a2d& X) {
  TCorrelationBlocks b;
  TMoments& m = b.M;
  const auto p = static_cast<std::int32_t>(X.size());
  a2d matrix(p + 1, a1d(p + 1, 0));
  m.Means.assign(p, 0);
  m.Variances.assign(p, 0);
  m.StdDevs.assign(p, 0);
  CalcSSCP(X, matrix, true);
  b.CrossProducts = matrix;
  const bool zero = CalcCovarianceMatrix(X, matrix, m.StdDevs, m.Variances, m.Means);
  b.Covariances = matrix;
  b.ZeroVariance = CorrelationsInPlace(p, m.StdDevs, matrix) || zero;
  m.Corr = std::move(matrix);
  return b;
}

TCorrelationBlocks CorrelationSubBlocks(const TCorrelationBlocks& All, const a1i& Keep) {
  TCorrelationBlocks b;
  const auto p = static_cast<std::int32_t>(Keep.size());
  const auto border = static_cast<std::int32_t>(All.M.Means.size());
  a1i rows = Keep;
  rows.push_back(border);
  auto take = [&](const a2d& M) {
    a2d sub(p + 1, a1d(p + 1, 0));
    for (std::int32_t i = 0; i <= p; ++i)
      for (std::int32_t j = 0; j <= p; ++j) sub[i][j] = M[rows[i]][rows[j]];
    return sub;
  };
  b.CrossProducts = take(All.CrossProducts);
  b.Covariances = take(All.Covariances);
  b.M.Corr = take(All.M.Corr);
  for (std::int32_t v : Keep) {
    b.M.Means.push_back(All.M.Means[v]);
    b.M.Variances.push_back(All.M.Variances[v]);
    b.M.StdDevs.push_back(All.M.StdDevs[v]);
    if (!(All.M.StdDevs[v] > 0)) b.ZeroVariance = true;
  }
  return b;
}

void WriteCorrelationBlocks(IOutBufSheet& Out, const TCorrelationBlocks& B, const a1s& Names) {
  const auto p = static_cast<std::int32_t>(Names.size());
  auto block = [&](const char* Title, const a2d& Matrix) {
    Out.NextRow(1);
    WriteRegHeading(Out, Title, 6, 1, 0);
    WriteLabelledMatrix(Out, Matrix, p, p, "", Names, Names);
  };
  block("$qnt.reg.crossprod_mx", B.CrossProducts);
  block("$qnt.reg.var_covar", B.Covariances);
  block("$qnt.reg.prod_mom", B.M.Corr);
}

void WriteVariableSummary(IOutBufSheet& Out, const a1s& Names, const TMoments& M) {
  WriteCentredHeader(Out, {"$qnt.indvar", "$DS_AVERAGE", "$DS_VAR", "$DS_STDDEV"});
  for (std::size_t i = 0; i < Names.size(); ++i)
    WriteNamedRow(Out, Names[i], {M.Means[i], M.Variances[i], M.StdDevs[i]});
  Out.SetRowBorder(1, 0, bsTop);
}

void EndWithZeroVariance(IOutBufSheet& Out) {
  Out.NextRow(1);
  Out.WriteRow({TCellValue("@6@$qnt.reg.err.nocorr")}, 0, true);
  ShowAfterReport([] { MsgBoxKey("qnt.glm.error.2", platform::MB_OK, platform::MB_ICONINFORMATION); });
}

void EndWithSingularMatrix(IOutBufSheet& Out) {
  Out.NextRow(1);
  ShowAfterReport([] { MsgBoxKey("qnt.reg.err.sing_mat", platform::MB_OK, platform::MB_ICONINFORMATION); });
}

// --- report blocks ----------------------------------------------------------------------------------------

void WriteNamedRow(IOutBufSheet& Out, const std::string& Name, const std::vector<TCellValue>& Values) {
  std::vector<TCellValue> row{TCellValue()};
  row.insert(row.end(), Values.begin(), Values.end());
  Out.WriteRow(row, 0, false);
  WriteNameCell(Out, 0, 0, Name);
  Out.NextRow(1);
}

void WriteRegHeading(IOutBufSheet& Out, const std::string& Text, std::int32_t Span, std::uint8_t Weight,
                     std::int32_t Color) {
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(Weight, Color, bsBottom);
  Out.WriteRow({TCellValue("@" + std::to_string(Span) + "@" + Text)}, 0, true);
}

void WriteCentredHeader(IOutBufSheet& Out, const std::vector<TCellValue>& Cells) {
  Out.SetNextAlign(haCenter);
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(1, 0, bsBottom);
  Out.WriteRow(Cells, 0, true);
}

void WriteRegWarnings(IOutBufSheet& Out, const a1s& Warnings) {
  if (Warnings.empty()) return;
  WriteRegHeading(Out, "$qnt.warn", 6, 1, 0);
  for (const std::string& w : Warnings) Out.WriteRow({TCellValue("@6@" + w)}, 0, true);
  Out.SetRowBorder(1, 0, bsTop);
}

void WriteRegStatistics(IOutBufSheet& Out, const qnt_lin_reg_data& d, bool Lead) {
  if (Lead) {
    Out.NextRow(1);
    Out.SetNextFontStyle(fsBold);
  }
  Out.WriteRow({TCellValue("$qnt.reg.stat")}, 0, true);
  const Extended r = std::isgreaterequal(d.R2, 0.0L) ? std::sqrt(d.R2) : kNaN;
  Out.WriteRow({"R", r}, 0, true);
  Out.WriteRow({"$qnt.reg.R2", d.R2}, 0, true);
  Out.WriteRow({"$qnt.reg.R2A", d.AdjR2}, 0, true);
  Out.WriteRow({"$STDERR", d.StdError}, 0, true);
  Out.WriteRow({"$qnt.nps.chi.total", d.FitCaseCount}, 0, true);
}

void WriteRegAnova(IOutBufSheet& Out, const qnt_lin_reg_data& d, bool IntegerDF) {
  auto df = [IntegerDF](Extended v) {
    return IntegerDF ? TCellValue(static_cast<std::int64_t>(v)) : TCellValue(static_cast<double>(v));
  };
  Out.NextRow(1);
  Out.SetNextFontStyle(fsBold);
  Out.WriteRow({TCellValue("$ANOVA_SHORT")}, 0, true);
  Out.WriteTitle("", 6);
  Out.WriteRow({TCellValue(), "d.f.", "SS", "MS", "F", "$PROB"}, 0, true);
  Out.WriteRow({"$qnt.reg", df(d.DFR), d.SSR, d.MSR, d.FStat, d.ProbF}, 0, true);
  Out.WriteRow({"$qnt.reg.residual", df(d.DFE), d.SSE, d.MSE >= 0 ? d.MSE : static_cast<Extended>(kNaN)}, 0, true);
  Out.WriteRow({"$TOTAL", df(d.DFR + d.DFE), d.SST}, 0, true);
  if (ExactFit(d.SSE, d.DFE)) WriteExactFitNote(Out);
}

bool ExactFit(Extended SSE, Extended DFE) { return SSE == 0 && DFE > 0; }

void WriteExactFitNote(IOutBufSheet& Out) { Out.WriteRow({TCellValue("@6@$qnt.reg.exact_fit")}, 0, true); }

// The residual table: case number, fitted value, residual and, when asked, the standardised residual.
void WriteRegResiduals(IOutBufSheet& Out, const qnt_lin_reg_data& d, bool Standardised, std::uint8_t BorderWeight) {
  Out.NextRow(1);
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(BorderWeight, 0, bsBottom);
  Out.WriteRow({TCellValue("$qnt.reg.residuals")}, 0, true);
  Out.WriteTitle("", Standardised ? 4 : 3);
  std::vector<TCellValue> header{"$qnt.obs", "$qnt.reg.predY", "$qnt.reg.residual"};
  if (Standardised) header.emplace_back("$qnt.reg.res.std");
  Out.WriteRow(header, 0, true);
  for (std::int32_t t = 0; t < d.CaseCount; ++t) {
    std::vector<TCellValue> row{t + 1, d.Predicted[t], d.Residuals[t]};
    if (Standardised) row.emplace_back(d.StdResiduals[t]);
    Out.WriteRow(row, 0, true);
  }
  Out.SetRowBorder(BorderWeight, 0, bsTop);
  Out.NextRow(1);
}

std::string LinearEquationText(const std::string& DepName, const a1s& Names, const qnt_lin_reg_data& d,
                               bool ZeroIntercept) {
  const std::int32_t k = d.PredictorCount;
  std::string text = DepName + " =";
  auto term = [&](std::int32_t i) { return platform::Format(" %.4f * %s", std::fabs(d.Coefficients[i]), Names[i]); };
  auto sign = [](double b) { return std::string(1, SignChar(b < 0 ? -1 : 1)); };
  if (!ZeroIntercept) {
    if (d.Intercept < 0) text += "-";
    text += platform::Format(" %.4f", std::fabs(static_cast<double>(d.Intercept)));
    for (std::int32_t i = 0; i < k; ++i) text += " " + sign(d.Coefficients[i]) + term(i);
  } else {
    for (std::int32_t i = 0; i < k; ++i)
      text += " " + (i == 0 ? std::string(d.Coefficients[i] < 0 ? "-" : "") : sign(d.Coefficients[i])) + term(i);
  }
  return text;
}

void WriteRegCoefficients(IOutBufSheet& Out, const qnt_lin_reg_data& d, const a1s& Names, bool ZeroIntercept,
                          double Alpha) {
  const double alpha = Alpha;
  const double percent = alpha * 100;
  const Extended tCrit = d.DFE > 0 ? TQuantile(1 - alpha / 2, TDf(d.DFE)) : static_cast<Extended>(kNaN);
  Out.NextRow(1);
  Out.WriteTitle("", 8);
  Out.WriteRow({TCellValue(), "$qnt.coeffs", "$STDERR", "LCL", "UCL", "$qnt.tstat", "$PROB",
                platform::Format("H0 (%g%%) %s?", percent, GetLangText("REJECTED", true))},
               0, true);
  auto statsRow = [&](std::int32_t i) -> std::vector<TCellValue> {
    const Extended b = d.Coefficients[i];
    const Extended se = d.CoefStdErrors[i];
    const bool known = !std::isnan(d.CoefP[i]);
    const Extended lcl = known && !std::isnan(tCrit) ? b - tCrit * se : static_cast<Extended>(kNaN);
    const Extended ucl = known && !std::isnan(tCrit) ? b + tCrit * se : static_cast<Extended>(kNaN);
    TCellValue verdict =
        known ? TCellValue(GetLangText(std::isless(d.CoefP[i], alpha) ? "dlg_yes" : "dlg_no", true)) : TCellValue();
    return {b, se, lcl, ucl, d.CoefT[i], d.CoefP[i], verdict};
  };
  const std::int32_t k = d.PredictorCount;
  if (!ZeroIntercept) {
    Out.WriteRow({TCellValue("@VAL|@$qnt.reg.intercept")}, 0, false);
    std::vector<TCellValue> row{TCellValue()};
    for (TCellValue& v : statsRow(k)) row.push_back(std::move(v));
    Out.WriteRow(row, 0, true);
  } else {
    Out.WriteRow({TCellValue("@VAL|@$qnt.reg.intercept"), 0}, 0, true);
  }
  for (std::int32_t i = 0; i < k; ++i) WriteNamedRow(Out, Names[i], statsRow(i));
  Out.WriteRow({platform::Format("T (%g%%)", percent), tCrit}, 0, true);
  Out.WriteRow({TCellValue("@4@LCL - " + GetLangText("DS_LCL", true))}, 0, true);
  Out.WriteRow({TCellValue("@4@UCL - " + GetLangText("DS_UCL", true))}, 0, true);
}

}  // namespace numbra
