#pragma once
// Linear regression (3001), polynomial regression (3002) and weighted least squares (3009): the content of their
// run handlers, the weighted cross products and the weighted solver.
#include <exception>
#include <string>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"
#include "procedures/regression_core.h"

namespace numbra {

// Positions of the advanced options.
inline constexpr std::size_t kRegLinOptResidualPlots = 0;
inline constexpr std::size_t kRegLinOptLineFitPlots = 1;
inline constexpr std::size_t kRegLinOptZeroIntercept = 2;
inline constexpr std::size_t kRegPolOptDegree = 0;
inline constexpr std::size_t kRegPolOptResidualPlots = 1;
inline constexpr std::size_t kRegPolOptLineFitPlots = 2;
inline constexpr std::int32_t kRegPolMinDegree = 2;
inline constexpr std::int32_t kRegPolMaxDegree = 100;
inline constexpr std::size_t kRegWLSOptPower = 0;
inline constexpr std::size_t kRegWLSOptZeroIntercept = 1;

const TProcedureSetup& RegressionLinearSetup3001();
const TProcedureSetup& RegressionPolynomialSetup3002();
const TProcedureSetup& RegressionWeightedSetup3009();

void DoRegLin(const TRunContext& Context);  // 3001
void DoRegPol(const TRunContext& Context);  // 3002
void DoRegWLS(const TRunContext& Context);  // 3009

// The options of 3001.
struct TRegLinOptions {
  bool ResidualPlots = false;
  bool LineFitPlots = false;
  bool ZeroIntercept = false;
};

// The options of 3002.
struct TRegPolOptions {
  std::int32_t Degree = 2;
  bool ResidualPlot = false;
  bool LineFitPlot = false;
};

// The options of 3009.
struct TRegWLSOptions {
  double Power = 1;
  bool ZeroIntercept = false;
};

// A fitted linear model: the fit's record (its Failure set when it could not be made; the residuals
// standardised) and the keys of its warning block.
struct TLinearRegression {
  qnt_lin_reg_data Fit;
  a1s Warnings;
};
// The fit of 3001: the dependent of In on its predictors.
TLinearRegression ComputeLinearRegression(const TRegressionInput& In, bool ZeroIntercept);

// The polynomial of 3002 in one predictor X, fitted on the centred and scaled powers and reported for x as
// given: the powers' names (x, x**2, ...), the failure of powers that cannot be fitted for the degree (with the
// power found collinear), and the fit. Fault: a floating-point fault of the fit's arithmetic, raised by the
// report once the fit's boxes are shown.
struct TPolynomialRegression {
  a1s Names;
  TFitFailure PowerFailure = TFitFailure::None;
  std::int32_t PowerFailedColumn = -1;
  TLinearRegression Linear;
  std::exception_ptr Fault;
};
TPolynomialRegression ComputePolynomialRegression(const a1d& X, const std::string& XName, const a1d& Y,
                                                  std::int32_t Degree);

// The weighted fit of 3009: the case whose weight raised to the power is refused (0-based, -1 for none), or a
// total weight that is not positive; then the fit with the weights raised.
struct TWeightedRegression {
  std::int32_t RefusedCase = -1;
  bool NoTotalWeight = false;
  TLinearRegression Linear;
};
TWeightedRegression ComputeWeightedRegression(const TRegressionInput& In, const TRegWLSOptions& Options);

// Matrix[i][j] = sum over t of X[i][t] * X[j][t] * W[t]; with Bordered, row and column p hold the weighted sums
// and Matrix[p][p] = TotalWeight.
void CalcWeightedSSCP(const a2d& X, const a1d& W, Extended TotalWeight, bool Bordered, a2d& Matrix);

// The weighted fit of the dependent (last row of DataMatrix) with the weights in Data.Weights (TotalWeight
// set). True when the design cannot be solved (Data.Failure says why). Shows nothing.
bool SolveWLS(qnt_lin_reg_data& Data, bool ZeroIntercept, a1s& Warnings);

// The record of a fit: the predictors cut to n values with the dependent as the last row, the vectors sized.
qnt_lin_reg_data MakeRegressionRecord(const a2d& X, const a1d& Y);

}  // namespace numbra
