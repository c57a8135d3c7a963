#include "numeric/t_distribution.h"

#include <cmath>

#include "numeric/distributions.h"

namespace numbra {

Extended TTwoTailP(Extended t, Extended df) {
  if (std::isnan(t) || !std::isfinite(df) || !(df > 0)) return kNaN;
  if (std::isinf(t)) return 0;
  const Extended t2 = t * t;
  return BetaLowerPair(df / 2, 0.5L, df / (df + t2), t2 / (df + t2));
}

Extended TProbability(Extended t, Extended df, TTail tail) {
  const Extended half = TTwoTailP(t, df) / 2;  // the tail beyond |t|
  if (std::isnan(half)) return kNaN;
  const bool beyond = (tail == TTail::Upper) == (t >= 0);  // the asked tail is the one beyond |t|
  return beyond ? half : 1 - half;
}

}  // namespace numbra
