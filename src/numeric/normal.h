#pragma once
// The standard normal distribution. With Q the regularised upper incomplete gamma (GammaRatio),
//
//   P(|Z| > |x|) = Q(1/2, x^2/2),   P(Z > x) = Q(1/2, x^2/2) / 2 for x >= 0,   P(Z <= x) = P(Z > -x)
//
// (Abramowitz and Stegun 26.2.30 with 6.5.17), computed in extended precision, so a tail keeps its relative
// precision down to about 1e-4900. Domain: any real or infinite x.
//
// Beside the exact routine, the published approximations that define the figures of a procedure, each named after
// its source and stating its accuracy.
#include "numeric/arrays.h"
#include "numeric/tail.h"

namespace numbra {

// P(Z <= x) or P(Z > x); NaN for a NaN x.
Extended NormalProbability(Extended x, TTail tail);

// The two-sided tail P(|Z| > |x|) = 2 NormalProbability(|x|, Upper); NaN for a NaN x.
Extended NormalTwoSidedTail(Extended x);

// z with P(Z <= z) = p, 0 < p < 1, by the rational approximation of Odeh and Evans (Applied Statistics algorithm
// AS 70, 1974): absolute error below 1.5e-8. 0 at p = 0.5; p = 0 or 1 raises EMathError (a logarithm of zero).
// The quantile of the z-tests, of the autocorrelation limits and of probit's limits without degrees of freedom.
Extended NormalQuantileOdehEvans(Extended p);

// The normal tail by Hill's algorithm (Applied Statistics AS 66, 1973): P(Z > x) for Upper, P(Z <= x) for Lower,
// to about 1e-9 (absolute in the body, relative in the upper tail); the upper tail is cut to 0 beyond x = 18.66
// and the lower one beyond -7. The p-value of the Shapiro-Wilk test (AS R94).
Extended NormalTailAS66(Extended x, TTail tail);

// z with P(Z <= z) = p by Wichura's algorithm AS 241 (1988), the 7-digit version PPND7: relative error about
// 1e-7. 0 outside (0, 1) (the algorithm's fault result). The expected normal order statistics of Shapiro-Wilk.
double NormalQuantileAS241(double p);

// z with P(Z <= z) = p, 0 < p < 1, by Hastings' rational approximation (Abramowitz and Stegun 26.2.23): absolute
// error below 4.5e-4. 0 at p = 0.5. Probit's empirical probits and its lethal-dose levels.
Extended NormalQuantileAS26_2_23(Extended p);

// P(Z <= z) by Hastings' polynomial approximation (Abramowitz and Stegun 26.2.17): absolute error below 7.5e-8
// (1 - P rounds to 0 from z = 9 on; probit takes both tails from NormalProbability instead).
Extended NormalCdfAS26_2_17(Extended z);

}  // namespace numbra
