#pragma once
// Correlation, covariance and normality tests: the Pearson matrix with a t test per pair and the pairs ordered by
// strength (1005), the Fechner sign-agreement matrix (1006), the covariance matrix with divisor n (1007), and the
// Kolmogorov-Smirnov (Lilliefors), Shapiro-Wilk and D'Agostino tests of each column (1008).
#include <cstdint>

#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& CorrelationSetup1005();
const TProcedureSetup& FechnerSetup1006();
const TProcedureSetup& CovarianceSetup1007();
const TProcedureSetup& NormalitySetup1008();

// The Lilliefors statistic of the values sorted ascending: the largest distance, above or below, between the
// empirical distribution and the normal one with the sample's mean and standard deviation (divisor n - 1). NaN
// for fewer than 2 values or no spread.
Extended LillieforsD(const a1d& Sorted);
// Its p-value by the approximation of Dallal and Wilkinson, for n > 4 (else NaN).
Extended LillieforsP(Extended D, std::int32_t N);

// The fewest values D'Agostino's kurtosis test takes, as the published test does.
inline constexpr std::int32_t kDAgostinoKurtosisMinCount = 5;

// D'Agostino's skewness and kurtosis statistics from the sample size and the central moments (divisor n);
// NaN where the transformation is undefined (fewer than 3 or 5 values, a non-positive cube-root base).
Extended DAgostinoSkewnessZ(std::int32_t N, Extended M2, Extended M3);
Extended DAgostinoKurtosisZ(std::int32_t N, Extended M2, Extended M4);

}  // namespace numbra
