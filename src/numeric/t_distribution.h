#pragma once
// Student's t distribution with df degrees of freedom. With x = df / (df + t^2) and 1 - x = t^2 / (df + t^2)
// (Abramowitz and Stegun 26.7.1 with 26.5.27),
//
//   P(|T| > |t|) = I_x(df/2, 1/2),   P(T > t) = I_x(df/2, 1/2) / 2 for t >= 0,   P(T <= t) = P(T > -t),
//
// I the regularised incomplete beta (BetaLowerPair, given x and 1 - x each to full relative precision), so a tail
// keeps its relative precision down to about 1e-300. Domain: df finite and above 0, t any real or infinite.
#include "numeric/arrays.h"
#include "numeric/tail.h"

namespace numbra {

// P(T <= t) or P(T > t); NaN for a NaN argument or a df outside the domain.
Extended TProbability(Extended t, Extended df, TTail tail);

// The two-sided p-value P(|T| > |t|) = 2 TProbability(|t|, df, Upper); the same domain.
Extended TTwoTailP(Extended t, Extended df);

}  // namespace numbra
