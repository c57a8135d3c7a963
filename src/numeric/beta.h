#pragma once
// The beta distribution with shapes A, B > 0: the regularised incomplete beta
//
//   I_x(A, B) = integral_0^x t^(A-1) (1 - t)^(B-1) dt / B(A, B),
//
// by its continued fraction (Abramowitz and Stegun 26.5.8) on the side of the mean where it converges, with
// I_x(A, B) = 1 - I_(1-x)(B, A) (26.5.2) on the other. BetaLowerPair takes x and 1 - x each to full relative
// precision and works in extended precision throughout, so either tail of a distribution built on it keeps its
// relative precision. Its inverse, BetaQuantilePair, bisects it in extended precision for the smaller tail, on the
// side of 1/2 where the quantile lies, so the quantile and its complement both keep their relative precision.
#include "numeric/arrays.h"

namespace numbra {

// I_x(A, B) from x and y = 1 - x, each given to full relative precision, in extended precision throughout (ln B
// included, without cancellation for large A or B): a value far below 1 keeps its relative precision.
Extended BetaLowerPair(Extended A, Extended B, Extended x, Extended y);

// A point of the unit interval as x and y = 1 - x, each to full relative precision.
struct TBetaPoint {
  Extended X = 0;
  Extended Y = 1;
};
// The x with I_x(A, B) = P, given with Q = 1 - P (each to full relative precision, so that a P near 1 is given by
// its small Q): the smaller of P and Q is the target (I_x(A, B) = P or I_y(B, A) = Q), and the smaller of x and y
// is bisected to full extended resolution. P <= 0 gives x = 0, Q <= 0 gives x = 1.
TBetaPoint BetaQuantilePair(Extended A, Extended B, Extended P, Extended Q);

}  // namespace numbra
