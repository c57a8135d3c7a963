#pragma once
// The distribution of the studentized range Q = (range of r standard normal means) / s, with nu s^2 a chi-square
// variable on nu degrees of freedom, by numerical integration of its defining double integral (after Copenhaver
// and Holland, 1988: Gauss quadrature over successive subintervals of both integrals, here Gauss-Kronrod pairs
// with an error estimate, walked outward from the mode until the rest is negligible):
//
//   P(Q > q) = integral over s of f_nu(s) R(q s),   R(w) = r * integral over z of phi(z) [Phi(z)^(r-1) -
//              (Phi(z) - Phi(z - w))^(r-1)] dz,
//
// where R(w) is the upper tail of the range of r standard normals. The upper tail is integrated directly, so a
// small probability keeps its relative precision (better than 1e-9 relative, 1e-12 absolute) down to the
// underflow of the extended range. Degrees of freedom may be any real >= 1 or +infinity; r any real >= 2.
#include "numeric/arrays.h"
#include "numeric/degrees_of_freedom.h"

namespace numbra {

// P(W > w) for the range W of r standard normals (r >= 2); 1 for w <= 0.
Extended NormalRangeUpper(Extended w, Extended r);

// P(Q > q) for the studentized range of r means with df degrees of freedom (df >= 1, +infinity allowed, r >= 2);
// 1 for q <= 0.
Extended StudentizedRangeUpper(Extended q, TDf df, Extended r);

// P(Q <= q) = 1 - StudentizedRangeUpper(q, df, r).
Extended StudentizedRangeLower(Extended q, TDf df, Extended r);

// The critical value: q with P(Q > q) = alpha (0 < alpha < 1), found by a bracketed root search on the logarithm
// of the upper tail, to about 1e-12 relative.
Extended StudentizedRangeCritical(Extended alpha, TDf df, Extended r);

// The level alpha at which the mean of the critical values of k means and of r means equals q:
// (StudentizedRangeCritical(alpha, df, k) + StudentizedRangeCritical(alpha, df, r)) / 2 = q (2 <= r <= k; 1 for
// q <= 0). At that level the two critical values are q + t and q - t, so the root is found over t, where the
// upper tails of k means at q + t and of r means at q - t meet; alpha lies between the tails of r and of k means
// at q.
Extended StudentizedRangeMeanCriticalLevel(Extended q, TDf df, Extended r, Extended k);

}  // namespace numbra
