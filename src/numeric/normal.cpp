#include "numeric/normal.h"

#include <cmath>

#include "numeric/distributions.h"

namespace numbra {

Extended NormalTwoSidedTail(Extended x) {
  if (std::isnan(x)) return kNaN;
  if (std::isinf(x)) return 0;
  return GammaRatio(0.5L, x * x / 2, TTail::Upper);
}

Extended NormalProbability(Extended x, TTail tail) {
  if (std::isnan(x)) return kNaN;
  const Extended half = NormalTwoSidedTail(x) / 2;  // the tail beyond |x|
  const bool beyond = (tail == TTail::Upper) == (x >= 0);
  return beyond ? half : 1 - half;
}

}  // namespace numbra
