#pragma once
// Small criteria with their tables: the Kolmogorov distribution, Rosenbaum's Q test, the G-criterion and the
// Pagurova criterion for two means, and the logarithm of a binomial coefficient.
#include <array>
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/sdata.h"

namespace numbra {

// Critical values of Rosenbaum's Q for sample sizes 11..26 (index [N1 - 11][N2 - 11]); [0] is the 0.05 level,
// [1] the 0.01 level.
using TRosenbaumTable = std::array<std::array<std::uint8_t, 16>, 16>;
extern const std::array<TRosenbaumTable, 2> RosenbaumCritTables;

// Critical values of the G-criterion for n = 2..20 (index [level][n - 2]) at the levels
// 0.95, 0.975, 0.99, 0.995, 0.999 and 0.9995.
extern const std::array<std::array<double, 19>, 6> GCriterionTables;

// Kolmogorov's limiting tail Q(lambda) = 2 sum_{i>=1} (-1)^(i-1) exp(-2 i^2 lambda^2), summed until a term is
// negligible; 1 when 201 terms do not settle (lambda near 0). NaN for a NaN argument.
Extended KolmogorovQ(Extended Lambda);
// Kolmogorov's distribution sum_{i=-15..15} (-1)^i exp(-2 i^2 x^2); 0 for x <= 0.
Extended KolmogorovCDF(Extended X);

// Rosenbaum's Q: the values of one sample above the other's maximum plus those of the other below the first's
// minimum (taken from the side whose maximum is larger). Critical is RosenbaumCritical(n1, n2, 1 - Alpha) at the
// level Alpha. Raises std::invalid_argument when a sample is empty.
void RosenbaumQ(const SData& X, const SData& Y, Extended Alpha, std::int32_t& Q, Extended& Critical);
// The tabled critical value for 10 < N1, N2 <= 26 and Level within 1e-10 of 0.95 or 0.99, else NaN.
Extended RosenbaumCritical(std::int32_t N1, std::int32_t N2, Extended Level);

// The sample sizes and the levels (one-tailed: quantiles of the signed statistic) that the G-criterion's table
// holds. GCriterionCritical and GCriterionLevel interpolate between its entries and extend them beyond.
inline constexpr std::int32_t kGCriterionMinN = 2;
inline constexpr std::int32_t kGCriterionMaxN = 20;
inline constexpr double kGCriterionLowestLevel = 0.95;
inline constexpr double kGCriterionHighestLevel = 0.9995;
// True when the table holds N and the level P (within 1e-10), so that GCriterionCritical(N, P) extrapolates
// nothing.
bool GCriterionHoldsLevel(std::int32_t N, Extended P);
// True when the table holds N and G lies between its critical values at the lowest and the highest level, so that
// GCriterionLevel(N, G) extrapolates nothing.
bool GCriterionHoldsStatistic(std::int32_t N, Extended G);

// G-criterion critical value at level P, piecewise linear between the tabled levels (and extended beyond them);
// N is taken into 2..20.
Extended GCriterionCritical(std::int32_t N, Extended P);
// The level P in 0..1 at which GCriterionCritical(N, P) = G, by bisection. NaN for a NaN G.
Extended GCriterionLevel(std::int32_t N, Extended G);

// Pagurova's critical value for the difference of two means with unequal variances: a quadratic interpolation
// in the variance-ratio parameter between the t quantiles with Df1, Df1 + Df2 and Df2 degrees of freedom at
// 1 - Level / 2 (so Level acts as the two-sided significance level); 10000 for Level = 0.
// A floating fault (such as zero degrees of freedom) raises EMathError.
Extended PagurovaCritical(Extended Level, Extended C, Extended Df1, Extended Df2);
// The Level in 0..1 whose critical value equals Stat, to double precision (a root on ln Level, with the t quantiles
// taken from their upper tails so that a level far below 1 keeps its digits); 1 for Stat <= 0, 0 for a level below
// the smallest double, NaN where a quantile is out of double range or the arguments make no critical value.
Extended PagurovaLevel(Extended Stat, Extended C, Extended Df1, Extended Df2);

// ln of the binomial coefficient N over K as a sum of logarithms (log-gamma differences beyond a million terms);
// -infinity when K < 0 or K > N (the coefficient is 0).
Extended LnBinomial(Extended N, Extended K);

// ln of the hypergeometric probability that K of Drawn items taken from Total are among its Marked ones (whole
// numbers); -infinity where K is not possible. Accurate to about 1e-17 of the probability for counts up to 1e10
// and beyond, in a time that does not grow with them.
Extended LnHypergeometric(Extended K, Extended Marked, Extended Drawn, Extended Total);

}  // namespace numbra
