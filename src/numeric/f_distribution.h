#pragma once
// Snedecor's F distribution with dfNum numerator and dfDen denominator degrees of freedom. With
// x = dfDen / (dfDen + dfNum f) and 1 - x = dfNum f / (dfDen + dfNum f) (Abramowitz and Stegun 26.6.2),
//
//   P(F > f) = I_x(dfDen/2, dfNum/2),   P(F <= f) = I_(1-x)(dfNum/2, dfDen/2),
//
// I the regularised incomplete beta (BetaLowerPair, given x and 1 - x each to full relative precision), so either
// tail keeps its relative precision down to about 1e-300. Domain: dfDen and dfNum finite and above 0, f any real
// or infinite (f <= 0 lies wholly in the upper tail). The two counts are named types (numeric/degrees_of_freedom.h),
// numerator first, so they cannot be swapped. The quantile inverts the same incomplete beta (BetaQuantilePair, bisection in extended
// precision for the smaller tail): F = dfDen e / (dfNum (1 - e)) with e the quantile of p in I_e(dfNum/2, dfDen/2),
// e and 1 - e each to full relative precision.
#include "numeric/arrays.h"
#include "numeric/degrees_of_freedom.h"
#include "numeric/tail.h"

namespace numbra {

// P(F <= f) or P(F > f); NaN for a NaN argument or a degree of freedom outside the domain.
Extended FProbability(Extended f, TNumeratorDf dfNum, TDenominatorDf dfDen, TTail tail);

// F with P(F' <= F) = p; NaN for a NaN argument; p = 1 raises EMathError (a division by zero).
Extended FQuantile(Extended p, TNumeratorDf dfNum, TDenominatorDf dfDen);

}  // namespace numbra
