#pragma once
// Distribution functions behind every p-value and critical value: the standard normal, Student's t, Snedecor's F
// and chi-square (on small records for the beta and gamma distributions), the logarithm of the gamma function, the
// studentized range and the Weibull distribution.
//
// Arguments and results are extended reals. A NaN argument gives a NaN result. Otherwise an invalid operation, a
// division by zero or an overflow met inside a routine (the logarithm of zero in LnGamma(0),
// FQuantile(1), ...) raises EMathError with the matching message (numeric/float_faults.h).
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/beta.h"
#include "numeric/degrees_of_freedom.h"
#include "numeric/gamma.h"

namespace numbra {

// The beta and gamma records, the incomplete beta and gamma and ln Gamma: numeric/beta.h, numeric/gamma.h.
// The standard normal distribution, its tails and quantiles: numeric/normal.h.
// Student's t, Snedecor's F and chi-square, their tails and quantiles: numeric/t_distribution.h,
// numeric/f_distribution.h, numeric/chi_square.h.

// P(Q > q), upper tail of the studentized range of r means with df degrees of freedom. Raises EMathError
// "Student Q calculation failed.\tQ=...;MSdf=...;Mean=..." (a literal backslash-t) when df < 1 or r < 2.
Extended StudentizedRangeP(Extended q, TDf df, Extended r);
// Probability that the studentized range is below q (numeric/studentized_range.h); ifault is 1 when df < 1 or
// r < 2, else 0.
Extended PrTRng(Extended q, TDf df, Extended r, std::int32_t& ifault);
// b^e as exp(e ln b); 1 when e = 0 and 1 / b^-e for negative e.
Extended PowerOf(Extended e, Extended b);

// 1 - exp(-(x / Scale)^Shape) and its inverse Scale (-ln(1 - p))^(1 / Shape), 0 at p = 0.
Extended WeibullCDF(Extended Shape, Extended Scale, Extended x);
Extended WeibullQuantile(Extended Shape, Extended Scale, Extended p);

}  // namespace numbra
