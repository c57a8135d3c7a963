/*
 * Standard normal probabilities and quantiles. NormalProbability and NormalTwoSidedTail derive
 * every tail from GammaRatio(1/2, x^2/2). The other functions are separate published
 * approximations with their own coefficients and no shared state. Only NormalQuantileOdehEvans and
 * NormalTailAS66 run inside FaultChecked, returning NaN for a NaN argument first.
 */
#include "numeric/normal.h"

#include <algorithm>
#include <cmath>

#include "numeric/distributions.h"
#include "numeric/double_ops.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace {

using namespace double_ops;

Extended NormalTailAS66Raw(Extended x, bool upper) {
  constexpr Extended ltone = 7, utzero = 18.66L, con = 1.28L;
  constexpr Extended p = 0.398942280444L, q = 0.39990348504L, r = 0.398942280385L;
  constexpr Extended a1 = 5.75885480458L, a2 = 2.62433121679L, a3 = 5.92885724438L;
  constexpr Extended b1 = -29.8213557807L, b2 = 48.6959930692L;
  constexpr Extended c1 = -3.8052e-8L, c2 = 3.98064794e-4L, c3 = -0.151679116635L, c4 = 4.8385912808L,
                     c5 = 0.742380924027L, c6 = 3.99019417011L;
  constexpr Extended d1 = 1.00000615302L, d2 = 1.98615381364L, d3 = 5.29330324926L, d4 = -15.1508972451L,
                     d5 = 30.789933034L;
  // value is always the upper tail of z = |x|. A negative x flips the requested direction, so the
  // lower tail is returned as 1 - value.
  bool up = upper;
  Extended z = x;
  if (z < 0) {
    up = !up;
    z = -z;
  }
  Extended value;
  // When the complement is returned, value is cut to 0 from z > 7, making the result 1; the upper
  // tail itself is cut only past 18.66. So x = 10 Upper is computed, while x = 10 Lower returns 1.
  if (z > ltone && (!up || z > utzero)) {
    value = 0;
  } else {
    const Extended y = 0.5L * z * z;
    // Up to z = 1.28 a rational form in y = z^2/2 is used. Beyond that, a continued fraction is
    // multiplied by exp(-y).
    if (z <= con) {
      value = 0.5L - z * (p - q * y / (y + a1 + b1 / (y + a2 + b2 / (y + a3))));
    } else {
      value = r * std::exp(-y) /
              (z + c1 + d1 / (z + c2 + d2 / (z + c3 + d3 / (z + c4 + d4 / (z + c5 + d5 / (z + c6))))));
    }
  }
  return up ? value : 1 - value;
}

constexpr Extended kInvSqrt2Pi = 0.39894228040143267795L;

}  // namespace

Extended NormalTwoSidedTail(Extended x) {
  if (std::isnan(x)) return kNaN;
  // An infinite x has an empty two-sided tail, answered before GammaRatio would see an infinite
  // argument.
  if (std::isinf(x)) return 0;
  return GammaRatio(0.5L, x * x / 2, TTail::Upper);
}

Extended NormalProbability(Extended x, TTail tail) {
  if (std::isnan(x)) return kNaN;
  const Extended half = NormalTwoSidedTail(x) / 2;  // the tail beyond |x|
  // Upper with x >= 0, or Lower with x < 0, asks for the tail away from 0, which is half the
  // two-sided tail; any other request gets its complement.
  const bool beyond = (tail == TTail::Upper) == (x >= 0);
  return beyond ? half : 1 - half;
}

Extended NormalQuantileOdehEvans(Extended p) {
  if (std::isnan(p)) return kNaN;
  return FaultChecked([&]() -> Extended {
    constexpr Extended p0 = -0.322232431088L, p1 = -1, p2 = -0.342242088547L, p3 = -0.0204231210245L,
                       p4 = -0.0000453642210148L;
    constexpr Extended q0 = 0.099348462606L, q1 = 0.588581570495L, q2 = 0.531103462366L, q3 = 0.10353775285L,
                       q4 = 0.0038560700634L;
    // Works on the smaller tail q and restores the sign at the end.
    const Extended q = p > 0.5L ? 1 - p : p;
    if (q == 0.5L) return 0;
    const Extended y = DSqrt(DLn(Divide(1, q * q)));
    const Extended z = y + ((((p4 * y + p3) * y + p2) * y + p1) * y + p0) /
                               ((((q4 * y + q3) * y + q2) * y + q1) * y + q0);
    return p < 0.5L ? -z : z;
  });
}

double NormalQuantileAS241(double p) {
  // AS 241, the 7-digit version: rational approximations on three ranges of p.
  constexpr double a0 = 3.3871327179E+00, a1 = 5.0434271938E+01, a2 = 1.5929113202E+02, a3 = 5.9109374720E+01;
  constexpr double b1 = 1.7895169469E+01, b2 = 7.8757757664E+01, b3 = 6.7187563600E+01;
  constexpr double c0 = 1.4234372777E+00, c1 = 2.7568153900E+00, c2 = 1.3067284816E+00, c3 = 1.7023821103E-01;
  constexpr double d1 = 7.3700164250E-01, d2 = 1.2021132975E-01;
  constexpr double e0 = 6.6579051150E+00, e1 = 3.0812263860E+00, e2 = 4.2868294337E-01, e3 = 1.7337203997E-02;
  constexpr double f1 = 2.4197894225E-01, f2 = 1.2258202635E-02;
  constexpr double split1 = 0.425, split2 = 5.0, const1 = 0.180625, const2 = 1.6;

  if (std::isnan(p)) return p;
  const double q = p - 0.5;
  if (std::fabs(q) <= split1) {
    const double r = const1 - q * q;
    return q * (((a3 * r + a2) * r + a1) * r + a0) / (((b3 * r + b2) * r + b1) * r + 1.0);
  }
  // r is the smaller tail, so p <= 0 or p >= 1 makes it non-positive and 0 is returned. For p =
  // 0.01, sqrt(-ln 0.01) is about 2.146, at most 5, so the first tail pair applies and the result
  // is negative.
  double r = q < 0 ? p : 1.0 - p;
  if (r <= 0) return 0.0;
  r = std::sqrt(-std::log(r));
  double z;
  if (r <= split2) {
    r -= const2;
    z = (((c3 * r + c2) * r + c1) * r + c0) / ((d2 * r + d1) * r + 1.0);
  } else {
    r -= split2;
    z = (((e3 * r + e2) * r + e1) * r + e0) / ((f2 * r + f1) * r + 1.0);
  }
  return q < 0 ? -z : z;
}

Extended NormalTailAS66(Extended x, TTail tail) {
  if (std::isnan(x)) return kNaN;
  return FaultChecked([&] { return NormalTailAS66Raw(x, tail == TTail::Upper); });
}

Extended NormalQuantileAS26_2_23(Extended p) {
  if (p == 0.5L) return 0;
  const Extended q = std::min(p, 1 - p);
  // No domain check is made. For p = 0.025, t is about 2.716, the ratio about 0.756, and the
  // result about -1.960.
  const Extended t = std::sqrt(2 * std::log(1 / q));
  const Extended z = t - (2.515517L + 0.802853L * t + 0.010328L * t * t) /
                             (1 + 1.432788L * t + 0.189269L * t * t + 0.001308L * t * t * t);
  return p < 0.5L ? -z : z;
}

Extended NormalCdfAS26_2_17(Extended z) {
  if (z == 0) return 0.5L;
  const Extended phi = kInvSqrt2Pi * std::exp(-z * z / 2);
  // c is the upper tail of |z|; the sign of z chooses c or 1 - c.
  const Extended t = 1 / (1 + 0.2316419L * std::fabs(z));
  const Extended c =
      phi * t *
      (0.31938153L + t * (-0.356563782L + t * (1.781477937L + t * (-1.821255978L + t * 1.330274429L))));
  return z >= 0 ? 1 - c : c;
}

}  // namespace numbra
