#include "numeric/beta.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/arrays.h"
#include "numeric/distribution_detail.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace {

using namespace detail;
using namespace double_ops;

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

// ln x from x and y = 1 - x, each known to full relative precision: near 1 the logarithm comes from y.
Extended LnFromPair(Extended x, Extended y) { return x < 0.5L ? std::log(x) : std::log1p(-y); }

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

// The bisection on [0, 1/2] for the t where Value(t) == Target (Value increasing or decreasing in t as
// Increasing says), to full extended resolution; from 0 it halves the upper end, so a root far below 1 is found
// to its relative precision too.
template <class F>
Extended BisectHalfInterval(F&& value, bool Increasing, Extended Target) {
  Extended lo = 0, hi = 0.5L;
  for (int step = 0;; ++step) {
    if (step >= kMaxExtendedBisectionSteps) NoConvergence("Quantile bisection");
    const Extended mid = lo + (hi - lo) / 2;
    if (mid == lo || mid == hi) return mid;
    const Extended v = value(mid);
    if (v == Target) return mid;
    ((Target > v) == Increasing ? lo : hi) = mid;
  }
}

// The x with I_x(a, b) = p, for p the smaller tail: x itself is bisected when it lies below 1/2, else 1 - x, so
// that both the target and the point keep their relative precision.
TBetaPoint LowerQuantile(Extended a, Extended b, Extended p) {
  if (p <= BetaLowerPairRaw(a, b, 0.5L, 0.5L)) {
    const Extended x = BisectHalfInterval([&](Extended t) { return BetaLowerPairRaw(a, b, t, 1 - t); }, true, p);
    return {x, 1 - x};
  }
  const Extended y = BisectHalfInterval([&](Extended t) { return BetaLowerPairRaw(a, b, 1 - t, t); }, false, p);
  return {1 - y, y};
}

TBetaPoint BetaQuantilePairRaw(Extended a, Extended b, Extended p, Extended q) {
  if (p <= 0) return {0, 1};
  if (q <= 0) return {1, 0};
  if (p <= q) return LowerQuantile(a, b, p);
  // I_x(a, b) = p is I_y(b, a) = q with y = 1 - x: the smaller tail again.
  const TBetaPoint complement = LowerQuantile(b, a, q);
  return {complement.Y, complement.X};
}

}  // namespace

Extended BetaLowerPair(Extended a, Extended b, Extended x, Extended y) {
  if (AnyNaN(a, b, x, y)) return kNaN;
  return FaultChecked([&] { return BetaLowerPairRaw(a, b, x, y); });
}

TBetaPoint BetaQuantilePair(Extended A, Extended B, Extended P, Extended Q) {
  if (AnyNaN(A, B, P, Q)) return {kNaN, kNaN};
  return FaultChecked([&] { return BetaQuantilePairRaw(A, B, P, Q); });
}

}  // namespace numbra
