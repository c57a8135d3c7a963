#include "numeric/gamma.h"

#include <cmath>
#include <limits>

#include "numeric/arrays.h"
#include "numeric/distribution_detail.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace detail {

Extended LnGammaRaw(Extended x) {
  if (x == 1 || x == 2) return 0;
  Extended correction = 0;
  while (x < 7) {
    if (x == 0) throw EMathError(kZeroDivideMessage);
    if (x < 0) throw EMathError(kInvalidOpMessage);
    correction += std::log(x);
    x += 1;
  }
  Extended f = (x - 0.5L) * std::log(x) - x + 0.9189385332046728L;
  const Extended x2 = x * x;
  Extended power = x;  // x^(2k-1)
  for (const Extended c : StirlingCoefficients) {
    const Extended next = f + c / power;
    if (next == f) break;
    f = next;
    power *= x2;
  }
  return f - correction;
}

// ln Gamma(x) - ((x - 1/2) ln x - x + ln sqrt(2 pi)): for x >= 7 its Stirling series alone, so that differences of
// the logarithms of large gamma values lose nothing to the large leading terms.
Extended StirlingCorrection(Extended x) {
  if (x < 7) return LnGammaRaw(x) - ((x - 0.5L) * std::log(x) - x + kLnSqrt2Pi);
  const Extended x2 = x * x;
  Extended power = x;  // x^(2k-1)
  Extended sum = 0;
  for (const Extended c : StirlingCoefficients) {
    const Extended next = sum + c / power;
    if (next == sum) break;
    sum = next;
    power *= x2;
  }
  return sum;
}

}  // namespace detail

namespace {

using namespace detail;
using namespace double_ops;

// Series of the lower incomplete gamma without its factor y^a e^-y / Gamma(a): the sum over k of
// y^k / (a (a + 1) ... (a + k)).
Extended GammaSeries(Extended a, Extended y) {
  Extended term = 1 / a;
  Extended sum = term;
  Extended ap = a;
  for (int k = 1;; ++k) {
    if (k >= kMaxFractionSteps) NoConvergence("Incomplete gamma series");
    ap += 1;
    term *= y / ap;
    const Extended previous = sum;
    sum += term;
    if (DAbs(sum) == DAbs(previous)) break;
  }
  return sum;
}

// Legendre's continued fraction for the upper tail Q(a, y), without its factor y^a e^-y / Gamma(a).
Extended GammaFraction(Extended a, Extended y) {
  Extended a0 = 1, a1 = y, b0 = 0, b1 = 1, fac = 1;
  Extended g = 0, previous = 0;
  for (int n = 1;; ++n) {
    if (n >= kMaxFractionSteps) NoConvergence("Incomplete gamma fraction");
    const Extended an = n;
    const Extended ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const Extended anf = an * fac;
    a1 = y * a0 + anf * a1;
    b1 = y * b0 + anf * b1;
    if (a1 != 0) {
      fac = 1 / a1;
      g = b1 * fac;
      if (DAbs(g) == DAbs(previous)) break;
      if (std::fabs(g - previous) <= 4 * std::numeric_limits<Extended>::epsilon() * std::fabs(g)) break;
      previous = g;
    }
  }
  return g;
}

// Q(a, y) = 1 - P(a, y) computed directly, the factor in extended precision.
Extended GammaUpperRaw(Extended a, Extended y) {
  if (y <= 0) return 1;
  if (std::isinf(y)) return 0;
  const Extended factor = std::exp(a * std::log(y) - y - LnGammaRaw(a));
  if (y < a + 1) return 1 - GammaSeries(a, y) * factor;
  return GammaFraction(a, y) * factor;
}

// P(a, y) computed directly, the factor in extended precision.
Extended GammaLowerRaw(Extended a, Extended y) {
  if (y <= 0) return 0;
  if (std::isinf(y)) return 1;
  const Extended factor = std::exp(a * std::log(y) - y - LnGammaRaw(a));
  if (y < a + 1) return GammaSeries(a, y) * factor;
  return 1 - GammaFraction(a, y) * factor;
}

// The lower incomplete gamma of a record: the one routine GammaLowerRaw at Scale * x.
Extended GammaCDFRaw(const TGammaDist& dist, Extended x) {
  return GammaLowerRaw(dist.Shape, static_cast<Extended>(dist.Scale) * x);
}

Extended GammaQuantileRaw(const TGammaDist& dist, Extended p) {
  if (p == 0) return 0;
  const double step = dist.Shape / 2;
  double lo = 0;
  double x = step;
  for (int n = 0; GammaCDFRaw(dist, x) < p; ++n) {
    if (n >= kMaxQuantileSteps) NoConvergence("Gamma quantile search");
    lo = x;
    x += step;
  }
  return Bisect([&](double t) { return GammaCDFRaw(dist, t); }, lo, x, p);
}

TGammaDist InitGammaDistRaw(Extended Shape, Extended Scale) {
  TGammaDist d;
  d.Shape = static_cast<double>(Shape);
  d.Scale = static_cast<double>(Scale);
  d.LnGammaShape = static_cast<double>(LnGammaRaw(Shape));
  return d;
}

}  // namespace

// B(2k) / (2k (2k - 1)) with the Bernoulli numbers B(2) .. B(40).
const std::array<Extended, 20> StirlingCoefficients = {
    1.0L / 6 / (2 * 1),
    -1.0L / 30 / (4 * 3),
    1.0L / 42 / (6 * 5),
    -1.0L / 30 / (8 * 7),
    5.0L / 66 / (10 * 9),
    -691.0L / 2730 / (12 * 11),
    7.0L / 6 / (14 * 13),
    -3617.0L / 510 / (16 * 15),
    43867.0L / 798 / (18 * 17),
    -174611.0L / 330 / (20 * 19),
    854513.0L / 138 / (22 * 21),
    -236364091.0L / 2730 / (24 * 23),
    8553103.0L / 6 / (26 * 25),
    -23749461029.0L / 870 / (28 * 27),
    8615841276005.0L / 14322 / (30 * 29),
    -7709321041217.0L / 510 / (32 * 31),
    2577687858367.0L / 6 / (34 * 33),
    -26315271553053477373.0L / 1919190 / (36 * 35),
    2929993913841559.0L / 6 / (38 * 37),
    -261082718496449122051.0L / 13530 / (40 * 39),
};

Extended LnGamma(Extended x) {
  if (AnyNaN(x)) return kNaN;
  return FaultChecked([&] { return LnGammaRaw(x); });
}

TGammaDist InitGammaDist(Extended Shape, Extended Scale) {
  if (AnyNaN(Shape, Scale)) {
    return TGammaDist{kNaN, kNaN, kNaN};
  }
  return FaultChecked([&] { return InitGammaDistRaw(Shape, Scale); });
}

Extended GammaCDF(const TGammaDist& dist, Extended x) {
  if (AnyNaN(x, dist.Shape, dist.Scale, dist.LnGammaShape)) return kNaN;
  return FaultChecked([&] { return GammaCDFRaw(dist, x); });
}

Extended GammaQuantile(const TGammaDist& dist, Extended p) {
  if (AnyNaN(p, dist.Shape, dist.Scale, dist.LnGammaShape)) return kNaN;
  return FaultChecked([&] { return GammaQuantileRaw(dist, p); });
}

Extended GammaRatio(Extended a, Extended y, TTail tail) {
  if (AnyNaN(a, y)) return kNaN;
  return FaultChecked([&] { return tail == TTail::Upper ? GammaUpperRaw(a, y) : GammaLowerRaw(a, y); });
}

Extended GammaCDFAt(Extended x, Extended Scale, Extended Shape) {
  if (AnyNaN(x, Scale, Shape)) return kNaN;
  return FaultChecked([&] { return GammaCDFRaw(InitGammaDistRaw(Shape, Scale), x); });
}

Extended GammaQuantileAt(Extended p, Extended Scale, Extended Shape) {
  if (AnyNaN(p, Scale, Shape)) return kNaN;
  return FaultChecked([&] { return GammaQuantileRaw(InitGammaDistRaw(Shape, Scale), p); });
}

}  // namespace numbra
