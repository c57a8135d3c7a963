#pragma once
// The gamma distribution and ln Gamma. The regularised incomplete gamma P(a, y) = gamma(a, y) / Gamma(a) and
// Q(a, y) = 1 - P(a, y) come from the series of P below y = a + 1 and from Legendre's continued fraction of Q
// above (Abramowitz and Stegun 6.5.29 and 6.5.31), each tail computed directly with the factor
// y^a e^-y / Gamma(a) in extended precision. ln Gamma(x), x > 0, is the Stirling series (6.1.40) after shifting x
// to at least 7.
#include <array>

#include "numeric/arrays.h"
#include "numeric/tail.h"

namespace numbra {

// Gamma distribution; Scale is a rate (the distribution function is evaluated at Scale * x).
struct TGammaDist {
  double Shape = 0;
  double Scale = 0;
  double LnGammaShape = 0;
};

// B(2k) / (2k (2k - 1)) for k = 1..20: the coefficients of the Stirling series of ln Gamma.
extern const std::array<Extended, 20> StirlingCoefficients;

// ln Gamma(x) for x > 0 (Stirling series after shifting x to at least 7); 0 exactly at 1 and 2.
Extended LnGamma(Extended x);

TGammaDist InitGammaDist(Extended Shape, Extended Scale);
// Regularised lower incomplete gamma P(Shape, Scale * x).
Extended GammaCDF(const TGammaDist& dist, Extended x);
Extended GammaQuantile(const TGammaDist& dist, Extended p);
// The regularised incomplete gamma P(a, y) (Lower) or Q(a, y) = 1 - P(a, y) (Upper), each computed directly in
// extended precision (the factor y^a e^-y / Gamma(a) too), so a value far below 1 keeps its relative precision.
Extended GammaRatio(Extended a, Extended y, TTail tail);
Extended GammaCDFAt(Extended x, Extended Scale, Extended Shape);
Extended GammaQuantileAt(Extended p, Extended Scale, Extended Shape);

}  // namespace numbra
