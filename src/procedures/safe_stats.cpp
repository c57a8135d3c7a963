#include "procedures/safe_stats.h"

#include <cmath>
#include <limits>

#include "numeric/arrays.h"
#include "numeric/chi_square.h"
#include "numeric/distributions.h"
#include "numeric/f_distribution.h"
#include "numeric/normal.h"

namespace numbra {

namespace {

bool Usable(Extended x) { return std::isfinite(x); }

// A degree of freedom the distributions can take: finite and above 0.
bool UsableDf(Extended df) { return Usable(df) && std::isgreater(df, 0.0L); }

}  // namespace

Extended SafeDiv(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b) || b == 0) return kNaN;
  return a / b;
}

Extended SafeSqrt(Extended x) {
  if (std::isnan(x) || std::isless(x, 0.0L)) return kNaN;
  return std::sqrt(x);
}

double InDoubleRange(Extended x) {
  // The quiet comparison: a NaN raises no invalid operation on its way to the cell.
  return std::islessequal(std::fabs(x), std::numeric_limits<double>::max()) ? static_cast<double>(x) : kNaN;
}

Extended FUpperP(Extended F, TNumeratorDf dfNum, TDenominatorDf dfDen) {
  if (!Usable(F) || !UsableDf(dfNum.Value) || !UsableDf(dfDen.Value)) return kNaN;
  return ValueOrNaN([&] { return FProbability(F, dfNum, dfDen, TTail::Upper); });
}

Extended FCritical(Extended alpha, TNumeratorDf dfNum, TDenominatorDf dfDen) {
  if (!UsableDf(dfNum.Value) || !UsableDf(dfDen.Value)) return kNaN;
  // A fraction of a denominator degree of freedom (Satterthwaite's) can put the quantile beyond the double range
  // of the report: it does not exist there.
  const Extended q = ValueOrNaN([&] { return FQuantile(1 - alpha, dfNum, dfDen); });
  return std::fabs(q) <= std::numeric_limits<double>::max() ? q : kNaN;
}

Extended ChiSquareUpperP(Extended x, TDf df) {
  if (!Usable(x) || !UsableDf(df.Value)) return kNaN;
  return ValueOrNaN([&] { return ChiSquareProbability(x, df, TTail::Upper); });
}

Extended NormalTwoSidedP(Extended z) {
  if (std::isnan(z)) return kNaN;
  return ValueOrNaN([&] { return NormalTwoSidedTail(z); });
}

}  // namespace numbra
