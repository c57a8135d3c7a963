#include "numeric/least_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numeric/matrix.h"

namespace numbra {

namespace {

using ExtMatrix = std::vector<std::vector<Extended>>;

// A column about its weighted mean must keep more than this share of its raw norm to count as independent of
// the columns before it (Householder's diagonal against the column's own norm).
constexpr Extended kCollinearTolerance = 1e-10L;

}  // namespace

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

TLeastSquaresFit SolveLeastSquares(const a2d& X, const a1d& Y, const a1d& W, bool Intercept,
                                   TConstantTest NearConstant) {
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
  if (!Reduce(h, rawNorm, Intercept && NearConstant == TConstantTest::Refuse, fit)) return fit;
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
  fit.TotalWeight = totalWeight;
  fit.Means = std::move(means);
  fit.ResidualSS = h.Residual;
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

Extended Sum(const a1d& v, std::size_t n) {
  Extended s = 0;
  for (std::size_t t = 0; t < n; ++t) s += v[t];
  return s;
}

Extended DeviationSS(const a1d& V) {
  const std::size_t n = V.size();
  if (n == 0) return 0;
  const Extended mean = Sum(V, n) / static_cast<Extended>(n);
  Extended ss = 0;
  for (double v : V) ss += (v - mean) * (v - mean);
  return ss;
}

Extended SnapPerfectFit(Extended R2) {
  return 1 - R2 <= 16 * std::numeric_limits<double>::epsilon() ? 1 : R2;
}

}  // namespace numbra
