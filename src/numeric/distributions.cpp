#include "numeric/distributions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "numeric/arrays.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"
#include "numeric/studentized_range.h"

namespace numbra {

namespace {

// The iterations below stop when their value no longer changes as a double; these caps only guard against
// arguments for which that never happens.
constexpr int kMaxFractionSteps = 1000000;
constexpr int kMaxQuantileSteps = 1000000;
constexpr int kMaxBisectionSteps = 5000;

[[noreturn]] void NoConvergence(const char* what) {
  throw EMathError(std::string(what) + " did not converge");
}

using namespace double_ops;

template <class... T>
bool AnyNaN(T... values) {
  return (std::isnan(static_cast<Extended>(values)) || ...);
}

Extended LnGammaRaw(Extended x);

// Continued fraction of the regularised incomplete beta, 1/(1 + d1/(1 + d2/(1 + ...))), by the forward
// recurrences of numerators and denominators, renormalised by the latest denominator at every step.
Extended BetaFraction(Extended a, Extended b, Extended x) {
  // Convergents A/B; (prevA, prevB) is the one before. After the leading 1/(1 + ...) the value is 1.
  Extended prevA = 0, prevB = 1, A = 1, B = 1;
  Extended value = 1;
  for (int m = 0;; ++m) {
    if (m >= kMaxFractionSteps) NoConvergence("Incomplete beta fraction");
    const Extended em = m;
    // Odd term d(2m+1), then the even term d(2m+2).
    Extended d = -(a + em) * (a + b + em) * x / ((a + 2 * em) * (a + 2 * em + 1));
    Extended nextA = A + d * prevA;
    Extended nextB = B + d * prevB;
    prevA = A;
    prevB = B;
    A = nextA;
    B = nextB;
    d = (em + 1) * (b - em - 1) * x / ((a + 2 * em + 1) * (a + 2 * em + 2));
    nextA = A + d * prevA;
    nextB = B + d * prevB;
    prevA = A;
    prevB = B;
    A = nextA;
    B = nextB;
    // Renormalise so that B = 1 and A is the current approximant.
    prevA /= B;
    prevB /= B;
    A /= B;
    B = 1;
    const Extended previous = value;
    value = A;
    if (DAbs(value) == DAbs(previous)) break;
    // A change far below double resolution ends the iteration too (two long doubles straddling a rounding
    // boundary would otherwise alternate for ever).
    if (std::fabs(value - previous) <= 4 * std::numeric_limits<Extended>::epsilon() * std::fabs(value)) break;
  }
  return value;
}

Extended BetaCF(Extended a, Extended b, Extended x, Extended lnBeta) {
  const Extended value = BetaFraction(a, b, x);
  return DExp(b * DLn(1 - x) + a * DLn(x) - lnBeta) * value / a;
}

// ln x from x and y = 1 - x, each known to full relative precision: near 1 the logarithm comes from y.
Extended LnFromPair(Extended x, Extended y) { return x < 0.5L ? std::log(x) : std::log1p(-y); }

constexpr Extended kLnSqrt2Pi = 0.91893853320467274178L;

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

// ln B(a, b). With a large argument the leading terms of the three log-gammas cancel exactly in closed form and
// only their corrections are subtracted (p the smaller argument, q the larger).
Extended LnBetaRaw(Extended a, Extended b) {
  const Extended p = std::min(a, b), q = std::max(a, b);
  if (p >= 7) {
    const Extended corr = StirlingCorrection(p) + StirlingCorrection(q) - StirlingCorrection(p + q);
    return -0.5L * std::log(q) + kLnSqrt2Pi + corr + (p - 0.5L) * std::log(p / (p + q)) +
           q * std::log1p(-p / (p + q));
  }
  if (q >= 7) {
    const Extended corr = StirlingCorrection(q) - StirlingCorrection(p + q);
    return LnGammaRaw(p) + corr + p - p * std::log(p + q) + (q - 0.5L) * std::log1p(-p / (p + q));
  }
  return LnGammaRaw(a) + LnGammaRaw(b) - LnGammaRaw(a + b);
}

// I_x(a, b) from x and y = 1 - x, in extended precision throughout (the prefactor and ln B(a, b) too), so that
// a value far below 1 keeps its relative precision.
Extended BetaLowerPairRaw(Extended a, Extended b, Extended x, Extended y) {
  if (x <= 0) return 0;
  if (y <= 0) return 1;
  const Extended lnBeta = LnBetaRaw(a, b);
  const bool direct = x < (a + 1) / (a + b + 2);
  const Extended p = direct ? a : b, q = direct ? b : a;
  const Extended u = direct ? x : y, w = direct ? y : x;
  const Extended front = std::exp(q * LnFromPair(w, u) + p * LnFromPair(u, w) - lnBeta) / p;
  const Extended value = front * BetaFraction(p, q, u);
  return direct ? value : 1 - value;
}

// Bisection of a distribution function F on [lo, hi] for the probability p, to full double resolution.
template <class F>
Extended Bisect(F&& cdf, double lo, double hi, Extended p) {
  double mid = 0.5 * (lo + hi);
  for (int step = 0;; ++step) {
    if (step >= kMaxBisectionSteps) NoConvergence("Quantile bisection");
    const Extended value = cdf(mid);
    if (value == p) return mid;
    if (p > value) {
      lo = mid;
    } else {
      hi = mid;
    }
    const double next = 0.5 * (lo + hi);
    if (next == lo || next == hi) return next;
    mid = next;
  }
}

Extended BetaCDFRaw(const TBetaDist& dist, Extended x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const Extended a = dist.A, b = dist.B;
  if (x < (a + 1) / (a + b + 2)) return BetaCF(a, b, x, dist.LnBeta);
  return 1 - BetaCF(b, a, 1 - x, dist.LnBeta);
}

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

Extended BetaQuantileRaw(const TBetaDist& dist, Extended p) {
  if (p == 0 || p == 1) return p;
  return Bisect([&](double x) { return BetaCDFRaw(dist, x); }, 0.0, 1.0, p);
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

TBetaDist InitBetaDistRaw(Extended A, Extended B) {
  TBetaDist d;
  d.A = static_cast<double>(A);
  d.B = static_cast<double>(B);
  d.LnBeta = static_cast<double>(LnGammaRaw(A) + LnGammaRaw(B) - LnGammaRaw(A + B));
  return d;
}

TGammaDist InitGammaDistRaw(Extended Shape, Extended Scale) {
  TGammaDist d;
  d.Shape = static_cast<double>(Shape);
  d.Scale = static_cast<double>(Scale);
  d.LnGammaShape = static_cast<double>(LnGammaRaw(Shape));
  return d;
}

Extended PowerOfRaw(Extended e, Extended b) {
  if (e == 0) return 1;
  if (e < 0) return 1 / PowerOfRaw(-e, b);
  if (b == 0) return 0;
  if (b < 0) throw EMathError(kInvalidOpMessage);
  return std::exp(e * std::log(b));
}

std::string FormatFixed2(Extended x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(x));
  return buffer;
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

Extended StudentizedRangeP(Extended q, Extended df, Extended r) {
  if (AnyNaN(q, df, r)) return kNaN;
  if (df < 1 || r < 2) {
    // The two characters backslash and t separate the text from the arguments, as the message has them.
    throw EMathError("Student Q calculation failed.\\tQ=" + FormatFixed2(q) + ";MSdf=" + FormatFixed2(df) +
                     ";Mean=" + FormatFixed2(r));
  }
  return FaultChecked([&] { return StudentizedRangeUpper(q, df, r); });
}

Extended PrTRng(Extended q, Extended df, Extended r, std::int32_t& ifault) {
  ifault = 0;
  if (AnyNaN(q, df, r)) return kNaN;
  if (df < 1 || r < 2) {
    ifault = 1;
    return 0;
  }
  return FaultChecked([&] { return StudentizedRangeLower(q, df, r); });
}

Extended PowerOf(Extended e, Extended b) {
  if (AnyNaN(e, b)) return kNaN;
  return FaultChecked([&] { return PowerOfRaw(e, b); });
}

Extended LnGamma(Extended x) {
  if (AnyNaN(x)) return kNaN;
  return FaultChecked([&] { return LnGammaRaw(x); });
}

TBetaDist InitBetaDist(Extended A, Extended B) {
  if (AnyNaN(A, B)) {
    return TBetaDist{kNaN, kNaN, kNaN};
  }
  return FaultChecked([&] { return InitBetaDistRaw(A, B); });
}

Extended BetaCDF(const TBetaDist& dist, Extended x) {
  if (AnyNaN(x, dist.A, dist.B, dist.LnBeta)) return kNaN;
  return FaultChecked([&] { return BetaCDFRaw(dist, x); });
}

Extended BetaLowerPair(Extended a, Extended b, Extended x, Extended y) {
  if (AnyNaN(a, b, x, y)) return kNaN;
  return FaultChecked([&] { return BetaLowerPairRaw(a, b, x, y); });
}

Extended BetaQuantile(const TBetaDist& dist, Extended p) {
  if (AnyNaN(p, dist.A, dist.B, dist.LnBeta)) return kNaN;
  return FaultChecked([&] { return BetaQuantileRaw(dist, p); });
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

Extended WeibullCDF(Extended Shape, Extended Scale, Extended x) {
  if (AnyNaN(Shape, Scale, x)) return kNaN;
  return FaultChecked([&] { return 1 - static_cast<Extended>(DExp(-DPower(Divide(x, Scale), Shape))); });
}

Extended WeibullQuantile(Extended Shape, Extended Scale, Extended p) {
  if (AnyNaN(Shape, Scale, p)) return kNaN;
  return FaultChecked([&]() -> Extended {
    if (p == 0) return 0;
    return Scale * DPower(-DLn(1 - p), Divide(1, Shape));
  });
}

}  // namespace numbra
