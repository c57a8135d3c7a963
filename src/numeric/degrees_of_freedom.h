#pragma once
// Degrees of freedom as named types. Every distribution routine takes its counts by type, so a call that swaps
// the numerator and the denominator of F, or a count with the statistic or a level, does not compile:
//
//   FProbability(f, TNumeratorDf(k - 1), TDenominatorDf(n - k), TTail::Upper)
//   TTwoTailP(t, TDf(n - 2))
//
// The counts are reals: Satterthwaite's and Welch's degrees of freedom are not whole numbers.
#include "numeric/arrays.h"

namespace numbra {

template <class Tag>
struct TDegreesOfFreedom {
  constexpr explicit TDegreesOfFreedom(Extended Count) : Value(Count) {}
  Extended Value;
};

// The one count of Student's t, chi-square and the error of the studentized range.
using TDf = TDegreesOfFreedom<struct TDfTag>;
// The two counts of Snedecor's F: of the numerator's chi-square (the effect) and of the denominator's (the error).
using TNumeratorDf = TDegreesOfFreedom<struct TNumeratorDfTag>;
using TDenominatorDf = TDegreesOfFreedom<struct TDenominatorDfTag>;

}  // namespace numbra
