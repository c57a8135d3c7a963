/*
 * Gives chi-square tail probabilities from the incomplete gamma ratio at half the degrees of
 * freedom and half the argument, and a tabled 0.95 quantile that runs on linearly past df 24.
 */
#include "numeric/chi_square.h"

#include <array>
#include <cmath>

#include "numeric/distributions.h"

namespace numbra {

namespace {

constexpr std::array<double, 24> kChiSq95 = {3.84,  5.99,  7.81,  9.49,  11.07, 12.59, 14.07, 15.51,
                                             16.92, 18.31, 19.68, 21.0,  22.4,  23.7,  25.0,  26.3,
                                             27.59, 28.87, 30.14, 31.41, 32.67, 33.92, 35.17, 36.42};

}  // namespace

Extended ChiSquareProbability(Extended x, TDf Df, TTail tail) {
  const Extended df = Df.Value;
  if (std::isnan(x) || !std::isfinite(df) || !(df > 0)) return kNaN;
  return GammaRatio(df / 2, x / 2, tail);
}

Extended ChiSquareQuantile95Table(std::int32_t df) {
  const std::int32_t k = df - 1;
  if (k < 0) return 0;
  // Past the table, df 25 (k 24) gives 37.65, and each further df adds 1.2.
  if (k > 23) return (k - 24) * 1.2L + 37.65L;
  return kChiSq95[static_cast<std::size_t>(k)];
}

}  // namespace numbra
