#include "numeric/t_distribution.h"

#include <array>
#include <cmath>

#include "numeric/distributions.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace {

using namespace double_ops;

// t with P(T > t) = q for 0 <= q <= 1/2: 2q = I_x(df/2, 1/2) with x = df / (df + t^2) found with its
// complement, so t = sqrt(df (1 - x) / x) keeps its digits however small q is (q = 0 divides by zero).
Extended UpperQuantileUnchecked(Extended q, Extended df) {
  const TBetaPoint point = BetaQuantilePair(df / 2, 0.5L, 2 * q, 1 - 2 * q);
  return DSqrt(Divide(df * point.Y, point.X));
}

// t with P(T > t) = q, any q: the lower half from the symmetry t(q) = -t(1 - q).
Extended UpperQuantileBothHalves(Extended q, Extended df) {
  return q > 0.5L ? -UpperQuantileUnchecked(1 - q, df) : UpperQuantileUnchecked(q, df);
}

constexpr std::array<double, 24> kT975 = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306,
                                          2.262,  2.228, 2.201, 2.179, 2.16,  2.145, 2.131, 2.12,
                                          2.11,   2.101, 2.093, 2.086, 2.08,  2.074, 2.069, 2.064};

}  // namespace

Extended TTwoTailP(Extended t, TDf Df) {
  const Extended df = Df.Value;
  if (std::isnan(t) || !std::isfinite(df) || !(df > 0)) return kNaN;
  if (std::isinf(t)) return 0;
  const Extended t2 = t * t;
  return BetaLowerPair(df / 2, 0.5L, df / (df + t2), t2 / (df + t2));
}

Extended TProbability(Extended t, TDf df, TTail tail) {
  const Extended half = TTwoTailP(t, df) / 2;  // the tail beyond |t|
  if (std::isnan(half)) return kNaN;
  const bool beyond = (tail == TTail::Upper) == (t >= 0);  // the asked tail is the one beyond |t|
  return beyond ? half : 1 - half;
}

Extended TQuantile(Extended p, TDf Df) {
  const Extended df = Df.Value;
  if (std::isnan(p) || std::isnan(df)) return kNaN;
  if (p == 0.5L) return 0;
  // P(T <= t) = p is P(T > -t) = p by symmetry: the upper quantile of p, negated.
  return FaultChecked([&] { return -UpperQuantileBothHalves(p, df); });
}

Extended TUpperQuantile(Extended q, TDf Df) {
  const Extended df = Df.Value;
  if (std::isnan(q) || std::isnan(df)) return kNaN;
  return FaultChecked([&] { return UpperQuantileBothHalves(q, df); });
}

Extended TCritical(TDf df, Extended alpha) {
  if (std::isnan(alpha)) return kNaN;
  return TQuantile(1 - alpha / 2, df);
}

Extended TQuantile975Table(std::int32_t df) {
  const std::int32_t k = df - 1;
  if (k < 0) return 0;
  if (k > 23) return 2.683L / k + 1.952L;
  return kT975[static_cast<std::size_t>(k)];
}

}  // namespace numbra
