#pragma once
// The least-squares solver of the library, and the tests of singularity built on it.
//
// Accuracy: no solve forms the raw normal equations. The columns are taken about their (weighted) means in
// extended precision, rotated into a triangle in one pass over the cases, and the least-squares problem is solved
// by Householder QR on that triangle, also in extended precision, so coefficients, standard errors and R-squared
// keep well over 9 correct digits on ill-conditioned designs such as Longley's data or high-degree polynomials,
// and an offset of a column moves only the constant. In exact arithmetic the results are those of the normal
// equations.
#include <cstdint>
#include <vector>

#include "numeric/arrays.h"

namespace numbra {

// Why a design could not be solved.
// ZeroVariance: a predictor constant to the rounding of its values; ConstantCollinear: one that varies, but by
// too little of its size to be told apart from the constant (the test of a fit with a constant).
enum class TFitFailure { None, ZeroVariance, Collinear, TooFewCases, ConstantCollinear };

// Inverse of the N x N top-left block of A in extended precision: InvertMatrix of numeric/matrix.h. False, and
// Inverse left empty, when a pivot falls below 1e-12 times the largest diagonal element of A.
bool InvertChecked(const a2d& A, std::int32_t N, std::vector<std::vector<Extended>>& Inverse);
bool InvertChecked(const std::vector<std::vector<Extended>>& A, std::int32_t N,
                   std::vector<std::vector<Extended>>& Inverse);

// The solution of a (weighted) least-squares problem by QR. Columns of X are the predictors [k][n]; with
// Intercept a constant is fitted as well. Coef and CovFactor (the diagonal of the inverse of the normal matrix,
// scaled so that the variance of a coefficient is MSE * CovFactor) hold the predictors and then the constant at
// index k (0 without a constant).
struct TLeastSquaresFit {
  TFitFailure Failure = TFitFailure::None;
  std::int32_t FailedColumn = -1;  // the predictor found collinear or constant
  std::vector<Extended> Coef;
  std::vector<Extended> CovFactor;
  std::vector<std::vector<Extended>> Inverse;  // (X'WX)^-1 of the predictors (about their means with a constant)
  std::vector<Extended> ConstantCov;           // the constant's covariance factor with each predictor
  Extended Determinant = 0;  // of the normal matrix (the constant included)
  Extended MinRelativePivot = 1;  // the smallest share of its length a column keeps against those before it
  // SolveLeastSquares only: the total weight, the weighted means the columns were centred on (the predictors,
  // then the dependent at k; 0 without a constant) and the weighted residual sum of squares.
  Extended TotalWeight = 0;
  std::vector<Extended> Means;
  Extended ResidualSS = 0;
};
// W empty: every weight 1. With Intercept a predictor that keeps no more than 1e-10 of its length about its mean
// cannot be told from the constant (ConstantCollinear) unless the test is Kept off (a line whose X are far from 0
// beside their spread, as log doses with an offset are, is still solved about its mean); one within the rounding of
// its values is constant (ZeroVariance) in any case.
enum class TConstantTest { Refuse, Keep };
TLeastSquaresFit SolveLeastSquares(const a2d& X, const a1d& Y, const a1d& W, bool Intercept,
                                   TConstantTest NearConstant = TConstantTest::Refuse);

// The triangular factor of a set of columns about their means, formed in one pass over the cases (Givens
// rotations in extended precision): R'R is the matrix of deviation cross products. Every model on a subset of
// the columns is solved from R alone, at the cost of the number of columns, not of the cases.
struct TCentredFactor {
  std::int32_t Cases = 0;
  std::vector<Extended> Means;
  std::vector<Extended> RawNorms;  // the length of each column as given
  std::vector<Extended> Norms;     // the length of each column about its mean (the root of its DeviationSS)
  std::vector<std::vector<Extended>> R;
};
TCentredFactor FactorCentredColumns(const a2d& Columns);
// 0, 1, ..., Count - 1.
a1i AllColumns(std::int32_t Count);

// The singularity test every correlation-based procedure shares, made on the columns about their means: the
// Subset's columns (0-based positions in the factor) are reduced by Householder QR in extended precision, and a
// column whose pivot keeps no more than 1e-10 of its own length is a linear combination of the columns before
// it; a column about its mean within the rounding of its values is constant. Fewer cases than columns plus one
// fail as well. The fit holds the failure (and the failing column), the smallest relative pivot and the inverse
// of the Subset's deviation cross products; with a Target column also its coefficients on the Subset (the
// constant at the end) and, when asked, the residual sum of squares.
TLeastSquaresFit SubsetFactor(const TCentredFactor& F, const a1i& Subset, std::int32_t Target = -1,
                              Extended* ResidualSS = nullptr);
// That test on columns given as data: SubsetFactor over all of them.
bool SingularColumns(const a2d& Columns);
TLeastSquaresFit ColumnsFactor(const a2d& Columns);
// R2 of the Target on a constant and the Subset from the factor (NaN when the solve fails; within rounding of 1
// it is 1), with the coefficients (the constant at the end).
Extended SubsetR2(const TCentredFactor& F, const a1i& Subset, std::int32_t Target, std::vector<Extended>& Coef);

// The inverse of Block, the p x p correlations (Correlations) or deviation cross products of the Subset's
// columns, with singularity judged by the QR test alone (Singular, Inverse empty). Direct: Gauss-Jordan on
// Block, where every column keeps more than 1e-4 of its length against those before it (variance inflation
// below 1e8) and Block's rounding still leaves the inverse about eight digits; Factor: otherwise, the inverse
// from the QR factor. On the Factor route the coefficients and R2 of a model are to come from SubsetR2 too, not
// from products with the inverse, which cancel.
enum class TInverseRoute { Singular, Direct, Factor };
inline constexpr Extended kDirectInverseLimit = 1e-4L;
TInverseRoute InvertFromFactor(const TCentredFactor& F, const a1i& Subset, const a2d& Block, bool Correlations,
                               std::vector<std::vector<Extended>>& Inverse);
TInverseRoute InvertFromFactor(const TCentredFactor& F, const a1i& Subset,
                               const std::vector<std::vector<Extended>>& Block, bool Correlations,
                               std::vector<std::vector<Extended>>& Inverse);
// The same on columns given as data (all of them).
TInverseRoute InvertFromColumns(const a2d& Columns, const a2d& Block, bool Correlations,
                                std::vector<std::vector<Extended>>& Inverse);
TInverseRoute InvertFromColumns(const a2d& Columns, const std::vector<std::vector<Extended>>& Block,
                                bool Correlations, std::vector<std::vector<Extended>>& Inverse);
// The sum of the first n values of v, in extended precision.
Extended Sum(const a1d& v, std::size_t n);
// The sum of squares of V about its mean, in extended precision.
Extended DeviationSS(const a1d& V);

// R2 of a fit computed from correlations or cross products: within rounding of 1 it is 1, so that a perfect
// fit has no residual variance instead of a tiny one made of rounding errors.
Extended SnapPerfectFit(Extended R2);

}  // namespace numbra
