#pragma once
// Arithmetic and tail probabilities that give NaN, without raising, where a statistic is undefined (a zero
// divisor, a negative radicand, an unusable degree of freedom, a routine that fails): a report shows "#N/A" there
// instead of stopping on a floating fault. Shared by every procedure family.
#include <exception>
#include <limits>

#include "numeric/arrays.h"
#include "numeric/degrees_of_freedom.h"
#include "numeric/float_faults.h"

namespace numbra {

// The value of f(), or NaN when it raised or left a floating fault.
template <class F>
Extended ValueOrNaN(F&& f) {
  try {
    return OrOnFloatFault(f, kNaN);
  } catch (const std::exception&) {
    return kNaN;
  }
}

// a / b, NaN when b is 0 or either is NaN.
Extended SafeDiv(Extended a, Extended b);
// sqrt(x), NaN for a negative or NaN x.
Extended SafeSqrt(Extended x);
// x as a double, NaN when it lies beyond the double range (a cell cannot hold it).
double InDoubleRange(Extended x);
// P(F' > F), the upper tail computed directly, NaN when F or a df is not a usable number or the routine fails.
Extended FUpperP(Extended F, TNumeratorDf dfNum, TDenominatorDf dfDen);
// FQuantile(1 - alpha, dfNum, dfDen), NaN when a df is not positive, the routine fails or the quantile lies beyond
// the double range.
Extended FCritical(Extended alpha, TNumeratorDf dfNum, TDenominatorDf dfDen);
// P(chi2 > x), the upper tail computed directly, NaN when x or df is not usable or the routine fails.
Extended ChiSquareUpperP(Extended x, TDf df);
// P(|Z| > |z|), computed directly, NaN for a NaN z or when the routine fails.
Extended NormalTwoSidedP(Extended z);

}  // namespace numbra
