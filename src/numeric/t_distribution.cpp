#include "numeric/t_distribution.h"

#include <cmath>

#include "numeric/distributions.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace {

using namespace double_ops;

Extended TQuantileUnchecked(Extended p, Extended df) {
  if (p == 0.5L) return 0;
  const TBetaDist dist = InitBetaDist(0.5L, df / 2);
  const Extended e = BetaQuantile(dist, std::fabs(1 - 2 * p));
  const Extended t = DSqrt(Divide(df * e, 1 - e));
  return p >= 0.5L ? t : -t;
}

}  // namespace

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

Extended TQuantile(Extended p, Extended df) {
  if (std::isnan(p) || std::isnan(df)) return kNaN;
  return FaultChecked([&] { return TQuantileUnchecked(p, df); });
}

Extended TUpperQuantile(Extended q, Extended df) {
  if (std::isnan(q) || std::isnan(df)) return kNaN;
  return FaultChecked([&]() -> Extended {
    if (q > 0.5L) return -TQuantileUnchecked(q, df);  // the lower half: the tail is not small there
    // P(T > t) = I_x(df/2, 1/2) / 2 with x = df / (df + t^2).
    const Extended x = BetaQuantile(InitBetaDist(df / 2, 0.5L), 2 * q);
    return DSqrt(Divide(df * (1 - x), x));
  });
}

Extended TCritical(std::int32_t df, Extended alpha) {
  if (std::isnan(alpha)) return kNaN;
  return TQuantile(1 - alpha / 2, df);
}

}  // namespace numbra
