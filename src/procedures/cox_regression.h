#pragma once
// Cox proportional-hazards regression, procedure 3008: the content of its run handler and the partial-likelihood
// fit (Newton-Raphson, Breslow's handling of tied event times) behind the report.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The rows, texts, help context and procedure of the run handler of 3008 (no options).
const TProcedureSetup& CoxRegressionSetup();

// At most this many Newton-Raphson passes.
inline constexpr int kCoxMaxPasses = 10;

// What the report shows of a fit.
struct TCoxFit {
  a1d Mean, SD;  // of each covariate (divisor n)
  a1d Beta, SE;  // on the covariates' own scale
  Extended NullLL = 0;  // -2 log partial likelihood at Beta = 0
  Extended FullLL = 0;  // -2 log partial likelihood of the last pass
  Extended ChiSquare = 0;
  Extended P = 1;
  int Passes = 0;
  // False when the pass limit ended the iteration or a coefficient was still growing (separation).
  bool Converged = true;
  // The baseline survivor function at the mean of the covariates: one step per tie group of events, ascending.
  a1d StepTimes, StepSurvival;
  // Every case's time, ascending, with the survivor value reached there (the chart).
  a1d Times, Survival;
};

// The covariates of X ([covariate][case], none without spread) that are collinear or nearly so, by index,
// ascending: those whose pivot in the information at Beta = 0 (standardized covariates) falls below about 2e-12
// of its largest diagonal element, with the earlier covariates they are a combination of. Empty when none.
std::vector<std::size_t> CollinearCovariates(const a2d& X, const a1d& T, const a1d& S);

// Fits the model of the times T and status codes S (0 censored, 1 event) on the covariates X ([covariate][case]),
// all of one length. Raises EMathError when a covariate has no spread or the information matrix has a zero pivot.
TCoxFit FitCoxRegression(const a2d& X, const a1d& T, const a1d& S);

// 3008 on its run context: the covariates of input row 0, the times of row 1 and the status codes of row 2
// (cases matched, a case missing in any of them dropped), the checks of the data, the fit and the report.
void DoSurvCoxRegression(const TRunContext& Context);

}  // namespace numbra
