#pragma once
// Internals shared by the beta and gamma routines (numeric/beta.cpp, numeric/gamma.cpp): the caps of their
// iterations, the bisection of a distribution function and the extended log-gamma. Not for use outside
// src/numeric/.
#include <cmath>
#include <string>

#include "numeric/arrays.h"
#include "numeric/float_faults.h"

namespace numbra::detail {

// The iterations stop when their value no longer changes as a double; these caps only guard against arguments
// for which that never happens.
inline constexpr int kMaxFractionSteps = 1000000;
inline constexpr int kMaxQuantileSteps = 1000000;
inline constexpr int kMaxBisectionSteps = 5000;
// Halving from 1/2 down to the smallest extended subnormal takes 16445 steps, then 64 more to full resolution.
inline constexpr int kMaxExtendedBisectionSteps = 16600;

[[noreturn]] inline void NoConvergence(const char* what) {
  throw EMathError(std::string(what) + " did not converge");
}

template <class... T>
bool AnyNaN(T... values) {
  return (std::isnan(static_cast<Extended>(values)) || ...);
}

inline constexpr Extended kLnSqrt2Pi = 0.91893853320467274178L;

// ln Gamma(x) for x > 0 without a fault check (numeric/gamma.cpp).
Extended LnGammaRaw(Extended x);
// ln Gamma(x) - ((x - 1/2) ln x - x + ln sqrt(2 pi)) (numeric/gamma.cpp).
Extended StirlingCorrection(Extended x);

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

}  // namespace numbra::detail
