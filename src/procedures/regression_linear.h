#pragma once
// Linear regression (3001), polynomial regression (3002) and weighted least squares (3009): the content of their
// run handlers, the weighted cross products and the weighted solver.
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

// Matrix[i][j] = sum over t of X[i][t] * X[j][t] * W[t]; with Bordered, row and column p hold the weighted sums
// and Matrix[p][p] = TotalWeight.
void CalcWeightedSSCP(const a2d& X, const a1d& W, Extended TotalWeight, bool Bordered, a2d& Matrix);

// The weighted fit of the dependent (last row of DataMatrix) with the weights in Data.Weights (TotalWeight
// set). Shows its message and returns True when the design cannot be solved.
bool SolveWLS(qnt_lin_reg_data& Data, bool ZeroIntercept, a1s& Warnings, const a1s& Names = {});

// The record of a fit: the predictors cut to n values with the dependent as the last row, the vectors sized.
qnt_lin_reg_data MakeRegressionRecord(const a2d& X, const a1d& Y);

}  // namespace numbra
