#pragma once
// The beta distribution with shapes A, B > 0: the regularised incomplete beta
//
//   I_x(A, B) = integral_0^x t^(A-1) (1 - t)^(B-1) dt / B(A, B),
//
// by its continued fraction (Abramowitz and Stegun 26.5.8) on the side of the mean where it converges, with
// I_x(A, B) = 1 - I_(1-x)(B, A) (26.5.2) on the other. BetaLowerPair takes x and 1 - x each to full relative
// precision and works in extended precision throughout, so either tail of a distribution built on it keeps its
// relative precision; BetaCDF and BetaQuantile work on a record whose ln B is a double.
#include "numeric/arrays.h"

namespace numbra {

// Beta distribution with shapes A and B; LnBeta = LnGamma(A) + LnGamma(B) - LnGamma(A + B).
struct TBetaDist {
  double A = 0;
  double B = 0;
  double LnBeta = 0;
};

TBetaDist InitBetaDist(Extended A, Extended B);
// Regularised incomplete beta I_x(A, B); 0 for x <= 0 and 1 for x >= 1.
Extended BetaCDF(const TBetaDist& dist, Extended x);
// I_x(A, B) from x and y = 1 - x, each given to full relative precision, in extended precision throughout (ln B
// included, without cancellation for large A or B): a value far below 1 keeps its relative precision.
Extended BetaLowerPair(Extended A, Extended B, Extended x, Extended y);
// Inverse of BetaCDF by bisection to full double resolution; p = 0 or 1 returns p.
Extended BetaQuantile(const TBetaDist& dist, Extended p);

}  // namespace numbra
