#include "numeric/chi_square.h"

#include <cmath>

#include "numeric/distributions.h"

namespace numbra {

Extended ChiSquareProbability(Extended x, Extended df, TTail tail) {
  if (std::isnan(x) || !std::isfinite(df) || !(df > 0)) return kNaN;
  return GammaRatio(df / 2, x / 2, tail);
}

}  // namespace numbra
