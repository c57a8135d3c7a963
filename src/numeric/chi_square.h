#pragma once
// The chi-square distribution with df degrees of freedom (Abramowitz and Stegun 26.4.19):
//
//   P(X <= x) = P(df/2, x/2),   P(X > x) = Q(df/2, x/2),
//
// P and Q the regularised lower and upper incomplete gamma (GammaRatio), each computed directly in extended
// precision, so either tail keeps its relative precision down to about 1e-300. Domain: df finite and above 0,
// x any real or infinite (x <= 0 lies wholly in the upper tail).
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/degrees_of_freedom.h"
#include "numeric/tail.h"

namespace numbra {

// P(X <= x) or P(X > x); NaN for a NaN argument or a df outside the domain.
Extended ChiSquareProbability(Extended x, TDf df, TTail tail);

// The 0.95 quantile of chi-square from the two-decimal table of probit analysis (Finney): df 1..24 tabled, within
// 0.04 of the quantile; above, 1.2 (df - 25) + 37.65, off by 0.12 at df 30 and 3.3 at df 100; 0 for df < 1.
Extended ChiSquareQuantile95Table(std::int32_t df);

}  // namespace numbra
