#pragma once
// Autocorrelation (procedure 5001): the autocorrelation function with limits of z standard errors, the partial
// autocorrelations of the Yule-Walker equations, their standard errors and the Box-Ljung statistic, with up to
// three charts.
#include <cstdint>

#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// Positions of the advanced options of 5001.
inline constexpr std::size_t kACFOptPlotACF = 0;     // Boolean, True
inline constexpr std::size_t kACFOptPlotPACF = 1;    // Boolean, True
inline constexpr std::size_t kACFOptRemoveMean = 2;  // Boolean, False
inline constexpr std::size_t kACFOptDifference = 3;  // Boolean, False
inline constexpr std::size_t kACFOptDiffLag = 4;     // Integer, 1
inline constexpr std::size_t kACFOptDiffPasses = 5;  // Integer, 1
inline constexpr std::size_t kACFOptWhiteNoise = 6;  // Boolean, False

const TProcedureSetup& AutocorrelationSetup5001();

// The partial autocorrelations phi_kk, k = 1 .. R.size() - 1, of the autocorrelations R (R[0] = 1): each solves
// the Yule-Walker system of order k (by the Durbin-Levinson recursion, which needs no (L+1) x (L+1) matrix). A
// system that is singular, and every larger one, gives NaN; FirstSingular is then its order (0 when none is).
a1d PartialAutocorrelations(const a1d& R, std::int32_t& FirstSingular);

}  // namespace numbra
