#pragma once
// Best subsets (3006) and simultaneous (3007) regression: the content of their run handlers.
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"
#include "procedures/regression_core.h"

namespace numbra {

// The search for the best subsets is cheap (about 2^k short sweeps), but every one of them is a possible step of
// the report, so the run stays bounded: beyond 21 predictors it is refused.
inline constexpr std::int32_t kBestSubsetMaxPredictors = 21;

// The deviation cross products about the means of the predictors 0..K-1 and the dependent K.
struct TSubsetCrossProducts {
  std::int32_t K = 0;
  std::vector<Extended> Means;
  std::vector<std::vector<Extended>> Dev;  // (K + 1) x (K + 1); Dev[K][K] is the total sum of squares
  TCentredFactor Factor;                   // the variables' factor, for the QR test of collinearity
};
// Variables: the predictors, then the dependent, each of the same length.
TSubsetCrossProducts DeviationCrossProducts(const a2d& Variables);

// For each size 1..MaxSize (index 0 unused) the subset of that many predictors (1-based positions, ascending)
// with the largest R2 among those that can be fitted, the earlier in lexicographic order on ties (R2 within
// 1e-12, the rounding of two fits of one model); empty when none of that size can be fitted. The two give the
// same subsets: BestSubsetsByRefits inverts the block of each subset anew, BestSubsetsBySweeps reaches each
// subset by one sweep from its parent and refits only those near the best of their size.
std::vector<a1i> BestSubsetsByRefits(const TSubsetCrossProducts& D, std::int32_t MaxSize);
std::vector<a1i> BestSubsetsBySweeps(const TSubsetCrossProducts& D, std::int32_t MaxSize);

const TProcedureSetup& RegressionBestSubsetSetup3006();
const TProcedureSetup& RegressionSimultaneousSetup3007();

void DoRegBestSubset(const TRunContext& Context);  // 3006
void DoRegSimult(const TRunContext& Context);      // 3007

// One member of a subset's model: its coefficient, standard error (NaN when its variance cannot be
// estimated), standardised coefficient and t test.
struct TSubsetTerm {
  Extended B = 0, SE = 0, Beta = 0, T = 0, P = 0;
};
// The model of one best subset (Members: 1-based, ascending): the fit, its analysis of variance, the terms and
// the constant; then the test of its increment over the previous step's subset, made only when that subset lies
// inside this one (Nested).
struct TSubsetModel {
  a1i Members;
  Extended R2 = 0, SSR = 0, MSR = 0, SSE = 0, MSE = 0, F = 0, P = 0;
  std::int32_t DFE = 0;
  std::vector<TSubsetTerm> Terms;
  Extended Constant = 0;
  bool Nested = false;
  std::int32_t PreviousSize = 0, D1 = 0;
  Extended R2Increment = 0, FIncrement = 0, PIncrement = 0;
};
// How the search ends after the best subsets of the sizes below the full model: the full model among them (or
// a single predictor), an increment that failed the entry test, or a full model the QR test refuses.
enum class TSubsetEnding { Models, EntryFailed, FullModelRefused };
// The result of 3006 on the predictors and the dependent (last). ZeroVariance: some variable has no variance,
// and nothing but the raw cross products is computed.
struct TBestSubsets {
  a2d CrossProducts;  // bordered with the sums and n
  bool ZeroVariance = false;
  a2d Deviations;     // the cross products about the means
  Extended SST = 0;   // the dependent's sum of squares about its mean
  std::vector<TSubsetModel> Models;
  TSubsetEnding Ending = TSubsetEnding::Models;
  std::int32_t RefusedColumn = -1;  // the predictor that makes the full model collinear; -1: too few cases
  TMoments Summary;                 // the moments and correlations of every variable
};
// PEnter: the entry probability each increment is tested against.
TBestSubsets ComputeBestSubsets(const a2d& Variables, double PEnter);

// One variable regressed on all the others.
struct TVariableFit {
  Extended R2 = 0, F = 0, ProbF = 0;
};
// The result of 3007: the correlation blocks, the determinant of the correlation matrix, and unless a variable
// has no variance or the matrix is singular (as the QR test judges it), every variable's fit on the others, the
// standardised coefficients Beta[i][j] (of variable i in the fit of j, -1 on the diagonal), the standard errors
// of prediction, the raw coefficients, the constants and the partial correlations.
struct TSimultaneousRegression {
  TCorrelationBlocks Blocks;
  Extended Determinant = 0;
  bool Singular = false;
  std::vector<TVariableFit> Fits;
  a2d Beta, Raw, Partial;
  std::vector<Extended> PredictionErrors, Constants;
};
TSimultaneousRegression ComputeSimultaneousRegression(const a2d& X);

}  // namespace numbra
