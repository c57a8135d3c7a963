#pragma once
// The standard normal distribution. With Q the regularised upper incomplete gamma (GammaRatio),
//
//   P(|Z| > |x|) = Q(1/2, x^2/2),   P(Z > x) = Q(1/2, x^2/2) / 2 for x >= 0,   P(Z <= x) = P(Z > -x)
//
// (Abramowitz and Stegun 26.2.30 with 6.5.17), computed in extended precision, so a tail keeps its relative
// precision down to about 1e-4900. Domain: any real or infinite x.
#include "numeric/arrays.h"
#include "numeric/tail.h"

namespace numbra {

// P(Z <= x) or P(Z > x); NaN for a NaN x.
Extended NormalProbability(Extended x, TTail tail);

// The two-sided tail P(|Z| > |x|) = 2 NormalProbability(|x|, Upper); NaN for a NaN x.
Extended NormalTwoSidedTail(Extended x);

}  // namespace numbra
