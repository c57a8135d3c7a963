#pragma once
// Correlation kernels of whole series: Kendall's tau, Spearman's rank correlation with tie correction (with the
// Pearson coefficient of the raw values beside it), the Pearson correlation from prepared deviations, and the
// population covariance.
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/sdata.h"

namespace numbra {

// Kendall's tau-b of the pairs (X[i], Y[i]). A pair tied in X only counts in the X tie factor, one tied in Y only
// in the Y factor, one tied in both in neither. Z is |S| = |C - D| over the square root of the variance of S
// under independence, corrected for the groups of tied values in X and in Y. Concordant and Discordant return the pair counts. tau and Z are NaN when every
// pair is tied in one of the variables (a zero denominator).
// Raises std::invalid_argument "Kendall's Tau Error. Length1 = a and Length2 = b" when the lengths differ or are
// below 2.
Extended KendallTau(const a1d& X, const a1d& Y, Extended& Z, std::int64_t& Concordant, std::int64_t& Discordant);

// Spearman's rank correlation of the Values of X and Y with the correction for ties.
//  Rs     the coefficient, NaN when a series has all values tied;
//  T      Rs sqrt((n - 2) / (1 - Rs^2)); +-infinity when |Rs| = 1; NaN when Rs or R is NaN or n < 3;
//  R      the Pearson coefficient of the raw values (from deviations about the means), NaN for a constant series;
//  SumD2  the sum of squared rank differences;
//  Ranks  n rows of {rank in X, rank in Y} (ties share their average rank);
//  D      the rank differences, rank in X minus rank in Y.
// Only Values of X and Y are read. Raises std::invalid_argument
// "RankCorrelation Error. Length1 = a and Length2 = b" when the lengths differ or are below 2.
void RankCorrelation(const SData& X, const SData& Y, Extended& Rs, Extended& T, Extended& R, Extended& SumD2,
                     a2d& Ranks, a1d& D);

// Pearson's r from the Deviations and SumSqDev that CalcDescriptiveStats filled in, over the Count of X values.
// R is NaN when either series is constant (no spread, so no correlation is defined); |R| never exceeds 1.
// RVar = (1 - R^2) / (n - 2) for n >= 3, else NaN. Raises std::invalid_argument when a deviation vector holds
// fewer than Count of X values.
void PearsonCorrelation(const SData& X, const SData& Y, Extended& R, Extended& RVar);

// Population covariance: the sum of (x - mean X)(y - mean Y) over the n values of X, divided by n (the means
// over those n values; Y may be longer). NaN for empty X. Raises std::invalid_argument when Y is shorter than X.
Extended Covariance(const a1d& X, const a1d& Y);

}  // namespace numbra
