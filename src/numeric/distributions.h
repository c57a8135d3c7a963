#pragma once
// Distribution functions behind every p-value and critical value: the standard normal, Student's t, Snedecor's F
// and chi-square (on small records for the beta and gamma distributions), the logarithm of the gamma function, the
// studentized range and the Weibull distribution.
//
// Arguments and results are extended reals. A NaN argument gives a NaN result. Otherwise an invalid operation, a
// division by zero or an overflow met inside a routine (the logarithm of zero in LnGamma(0),
// FQuantile(1), ...) raises EMathError with the matching message (numeric/float_faults.h).
#include <array>
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/tail.h"

namespace numbra {

// Beta distribution with shapes A and B; LnBeta = LnGamma(A) + LnGamma(B) - LnGamma(A + B).
struct TBetaDist {
  double A = 0;
  double B = 0;
  double LnBeta = 0;
};

// Gamma distribution; Scale is a rate (the distribution function is evaluated at Scale * x).
struct TGammaDist {
  double Shape = 0;
  double Scale = 0;
  double LnGammaShape = 0;
};

// B(2k) / (2k (2k - 1)) for k = 1..20: the coefficients of the Stirling series of ln Gamma.
extern const std::array<Extended, 20> StirlingCoefficients;

// The standard normal distribution, its tails and quantiles: numeric/normal.h.
// Student's t, Snedecor's F and chi-square, their tails and quantiles: numeric/t_distribution.h,
// numeric/f_distribution.h, numeric/chi_square.h.

// P(Q > q), upper tail of the studentized range of r means with df degrees of freedom. Raises EMathError
// "Student Q calculation failed.\tQ=...;MSdf=...;Mean=..." (a literal backslash-t) when df < 1 or r < 2.
Extended StudentizedRangeP(Extended q, Extended df, Extended r);
// Probability that the studentized range is below q (numeric/studentized_range.h); ifault is 1 when df < 1 or
// r < 2, else 0.
Extended PrTRng(Extended q, Extended df, Extended r, std::int32_t& ifault);
// b^e as exp(e ln b); 1 when e = 0 and 1 / b^-e for negative e.
Extended PowerOf(Extended e, Extended b);

// ln Gamma(x) for x > 0 (Stirling series after shifting x to at least 7); 0 exactly at 1 and 2.
Extended LnGamma(Extended x);

TBetaDist InitBetaDist(Extended A, Extended B);
// Regularised incomplete beta I_x(A, B); 0 for x <= 0 and 1 for x >= 1.
Extended BetaCDF(const TBetaDist& dist, Extended x);
// I_x(A, B) from x and y = 1 - x, each given to full relative precision, in extended precision throughout (ln B
// included, without cancellation for large A or B): a value far below 1 keeps its relative precision.
Extended BetaLowerPair(Extended A, Extended B, Extended x, Extended y);
// Inverse of BetaCDF by bisection to full double resolution; p = 0 or 1 returns p.
Extended BetaQuantile(const TBetaDist& dist, Extended p);

TGammaDist InitGammaDist(Extended Shape, Extended Scale);
// Regularised lower incomplete gamma P(Shape, Scale * x).
Extended GammaCDF(const TGammaDist& dist, Extended x);
Extended GammaQuantile(const TGammaDist& dist, Extended p);
// The regularised incomplete gamma P(a, y) (Lower) or Q(a, y) = 1 - P(a, y) (Upper), each computed directly in
// extended precision (the factor y^a e^-y / Gamma(a) too), so a value far below 1 keeps its relative precision.
Extended GammaRatio(Extended a, Extended y, TTail tail);
Extended GammaCDFAt(Extended x, Extended Scale, Extended Shape);
Extended GammaQuantileAt(Extended p, Extended Scale, Extended Shape);

// 1 - exp(-(x / Scale)^Shape) and its inverse Scale (-ln(1 - p))^(1 / Shape), 0 at p = 0.
Extended WeibullCDF(Extended Shape, Extended Scale, Extended x);
Extended WeibullQuantile(Extended Shape, Extended Scale, Extended p);

}  // namespace numbra
