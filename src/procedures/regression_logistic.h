#pragma once
// Binary logistic regression (3005): the content of its run handler, the fit as a record of its own.
#include <cstdint>
#include <exception>
#include <vector>

#include "frame/run_context.h"
#include "procedures/qnt_methods.h"
#include "procedures/regression_core.h"

namespace numbra {

inline constexpr std::size_t kRegLogOptMaxIter = 0;   // real, default 20, a whole number in 5..10000
inline constexpr std::size_t kRegLogOptShowIter = 1;  // Boolean, default True
inline constexpr std::int32_t kRegLogMinIter = 5;
inline constexpr std::int32_t kRegLogMaxIter = 10000;

const TProcedureSetup& RegressionLogisticSetup3005();

void DoRegBinLog(const TRunContext& Context);  // 3005

// The options of 3005.
struct TRegLogOptions {
  std::int32_t MaxIter = 20;
  bool ShowIter = true;
};

// How the Newton-Raphson iterations ended.
enum class TLogitEnd { Converged, IterationLimit, NumericFailure };

// The maximum-likelihood fit of 3005. Vectors over the coefficients hold the constant at index 0 and the
// predictors from 1. A refused fit has OneOutcome (every case of one outcome) or Failure set (ZeroVariance: a
// constant predictor; Collinear or TooFewCases from the linear fits' test, FailedColumn naming the predictor).
struct TLogisticRegression {
  bool OneOutcome = false;
  TFitFailure Failure = TFitFailure::None;
  std::int32_t FailedColumn = -1;
  std::int32_t N0 = 0, N1 = 0;      // the cases of each outcome
  std::vector<Extended> Mean, SD;   // of each predictor (population deviation)
  std::vector<Extended> Log;        // -2 log likelihood after each iteration (the first: the null model's)
  TLogitEnd End = TLogitEnd::Converged;
  std::exception_ptr Fault;         // an error that stopped the iterations, raised by the report after the log
  Extended ChiSquare = 0, ChiP = 0;  // the model against the constant alone, on k degrees of freedom
  std::vector<Extended> Coef, SE, WaldP, Odds, OddsLower, OddsUpper;
  std::vector<Extended> Fitted;      // each case's fitted probability
  std::vector<std::int32_t> Observed;  // each case's outcome as 0 or 1
  std::int64_t Classified[2][2] = {{0, 0}, {0, 0}};  // [observed][predicted at 0.5]
};
// The fit of the dependent of In (non-zero: outcome 1) on its predictors, at most MaxIter iterations.
TLogisticRegression ComputeLogisticRegression(const TRegressionInput& In, std::int32_t MaxIter);

}  // namespace numbra
