#pragma once
// Student's t distribution with df degrees of freedom. With x = df / (df + t^2) and 1 - x = t^2 / (df + t^2)
// (Abramowitz and Stegun 26.7.1 with 26.5.27),
//
//   P(|T| > |t|) = I_x(df/2, 1/2),   P(T > t) = I_x(df/2, 1/2) / 2 for t >= 0,   P(T <= t) = P(T > -t),
//
// I the regularised incomplete beta (BetaLowerPair, given x and 1 - x each to full relative precision), so a tail
// keeps its relative precision down to about 1e-300. Domain: df finite and above 0, t any real or infinite.
// The quantiles invert the same incomplete beta (BetaQuantilePair, bisection in extended precision) in the tail
// beyond t: t = sqrt(df (1 - x) / x) with x the quantile of 2 P(T > t) in I_x(df/2, 1/2), so a tail far below 1
// keeps its digits.
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/degrees_of_freedom.h"
#include "numeric/tail.h"

namespace numbra {

// P(T <= t) or P(T > t); NaN for a NaN argument or a df outside the domain.
Extended TProbability(Extended t, TDf df, TTail tail);

// The two-sided p-value P(|T| > |t|) = 2 TProbability(|t|, df, Upper); the same domain.
Extended TTwoTailP(Extended t, TDf df);

// t with P(T <= t) = p; 0 at p = 0.5; NaN for a NaN argument.
Extended TQuantile(Extended p, TDf df);
// t with P(T > t) = q, found from the tail itself (the beta quantile at 2q), so that q far below 1 keeps its
// relative precision where TQuantile(1 - q) would round 1 - q.
Extended TUpperQuantile(Extended q, TDf df);
// The two-sided critical value TQuantile(1 - alpha/2, df) at the level alpha, 0 < alpha < 1.
Extended TCritical(TDf df, Extended alpha);

// The 0.975 quantile of t from the three-decimal table of probit analysis (Finney): df 1..24 tabled, within
// 4.5e-4 of the quantile; above, 2.683 / (df - 1) + 1.952, within 0.005 up to df 100 and 0.008 at df 1000;
// 0 for df < 1.
Extended TQuantile975Table(std::int32_t df);

}  // namespace numbra
