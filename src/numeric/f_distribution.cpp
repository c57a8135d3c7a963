/*
 * Computes both tails of F and its quantile through the regularised incomplete beta. The routines
 * pass x and 1 - x as a separate pair, so the small one never comes from a subtraction.
 */
#include "numeric/f_distribution.h"

#include <cmath>

#include "numeric/distributions.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"

namespace numbra {

Extended FProbability(Extended f, TNumeratorDf Numerator, TDenominatorDf Denominator, TTail tail) {
  const Extended dfNum = Numerator.Value, dfDen = Denominator.Value;
  if (std::isnan(f) || !std::isfinite(dfDen) || !std::isfinite(dfNum) || !(dfDen > 0) || !(dfNum > 0)) return kNaN;
  const bool upper = tail == TTail::Upper;
  // Settling f <= 0 and an infinite f first keeps the ratios below finite and in 0..1.
  if (f <= 0) return upper ? 1 : 0;
  if (std::isinf(f)) return upper ? 0 : 1;
  const Extended scaled = dfNum * f;
  // For example, dfNum 2, dfDen 4 and f 1 give scaled 2, x = 4/6 and y = 2/6.
  const Extended x = dfDen / (dfDen + scaled), y = scaled / (dfDen + scaled);
  return upper ? BetaLowerPair(dfDen / 2, dfNum / 2, x, y) : BetaLowerPair(dfNum / 2, dfDen / 2, y, x);
}

Extended FQuantile(Extended p, TNumeratorDf Numerator, TDenominatorDf Denominator) {
  const Extended dfNum = Numerator.Value, dfDen = Denominator.Value;
  if (std::isnan(p) || std::isnan(dfDen) || std::isnan(dfNum)) return kNaN;
  return FaultChecked([&] {
    const TBetaPoint point = BetaQuantilePair(dfNum / 2, dfDen / 2, p, 1 - p);
    // At p = 1, point.Y (1 - e) is 0, so Divide raises a division by zero.
    return double_ops::Divide(dfDen * point.X, dfNum * point.Y);
  });
}

}  // namespace numbra
