#pragma once
// Stepwise forward (3003) and backward (3004) regression: the content of their run handlers, and the model of
// one step as a record of its own.
#include <cstdint>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"
#include "procedures/regression_core.h"

namespace numbra {

const TProcedureSetup& RegressionStepwiseSetup3003();
const TProcedureSetup& RegressionStepwiseSetup3004();

void DoRegStepwiseFwd(const TRunContext& Context);  // 3003
void DoRegStepwiseBck(const TRunContext& Context);  // 3004

// The variables of a run: the predictors, then the dependent, with their names, moments and correlations, and
// the factor of the variables about their means (formed once; Column[i] is variable i's column in it, the
// variables as read when Column is empty).
struct TStepwiseData {
  std::int32_t N = 0;  // cases
  a2d X;
  a1s Names;
  TMoments M;
  TCentredFactor Factor;
  a1i Column;
  std::int32_t Dep() const { return static_cast<std::int32_t>(X.size()) - 1; }
};

// One entered predictor of a step's model: its standardised and raw coefficients, and (Estimable: the model
// leaves a residual variance and the predictor a tolerance) their standard error, t test and variance
// inflation; NaN otherwise.
struct TStepwiseTerm {
  std::int32_t Variable = 0;  // 0-based
  Extended Beta = 0, B = 0;
  Extended SE = kNaN, T = kNaN, P = kNaN, VIF = kNaN, TOL = kNaN;
  bool Estimable = false;
  bool ExceedsRetention = false;  // P above the retention limit
};

// The regression of the dependent on the entered predictors from the correlation matrix. Valid is False when
// their correlation matrix is singular (no model). NoResidualVariance: the mean square error is not positive
// (the standard error is then 0). Removed: the entered predictors (1-based) whose probability exceeds the
// retention limit.
struct TStepwiseModel {
  bool Valid = false;
  Extended R2 = 0, AdjR2 = 0, F = 0, ProbF = 0, StdError = 0, DFE = 0, SSE = 0;
  bool NoResidualVariance = false;
  std::vector<TStepwiseTerm> Terms;
  Extended Constant = 0;
  a1i Removed;
};
// Entered: 1-based positions of the predictors in D; D.M holds the moments and correlations of D.X.
TStepwiseModel ComputeStepwiseModel(const TStepwiseData& D, const a1i& Entered, Extended PRetain);

}  // namespace numbra
