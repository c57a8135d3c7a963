#include "numeric/criteria_tables.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/t_distribution.h"

namespace numbra {
namespace {

// Bisections stop at their width (or at double resolution); the caps only matter for arguments that never bracket
// (NaN).
constexpr int kBisectionCap = 200;

// LnBinomial sums logarithms up to this many terms and takes log-gamma differences beyond.
constexpr Extended kLnBinomialMaxTerms = 1e6L;

}  // namespace

// Rows N1 = 11..26, columns N2 = 11..26.
const std::array<TRosenbaumTable, 2> RosenbaumCritTables = {{
    {{
        {6, 6, 6, 7, 7, 8, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8},  // 11
        {6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 12
        {6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 13
        {7, 7, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 14
        {7, 7, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 15
        {8, 7, 7, 7, 6, 6, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 16
        {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 17
        {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 18
        {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8},  // 19
        {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 7, 8},  // 20
        {8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},  // 21
        {8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},  // 22
        {8, 8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},  // 23
        {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7},  // 24
        {8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 7},  // 25
        {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7},  // 26
    }},
    {{
        {9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 12, 12, 12},  // 11
        {9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12},   // 12
        {9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10, 11, 11, 11},    // 13
        {9, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10, 10, 11},     // 14
        {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10},       // 15
        {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10},        // 16
        {10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10},        // 17
        {10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10},        // 18
        {10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10},        // 19
        {10, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},        // 20
        {11, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},        // 21
        {11, 11, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},       // 22
        {11, 11, 10, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},      // 23
        {12, 11, 11, 10, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9},     // 24
        {12, 11, 11, 10, 10, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9},    // 25
        {12, 12, 11, 11, 10, 10, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9},   // 26
    }},
}};

// Columns: levels 0.95, 0.975, 0.99, 0.995, 0.999, 0.9995; rows n = 2..20.
const std::array<std::array<double, 19>, 6> GCriterionTables = {{
    {2.322, 0.974, 0.644, 0.493, 0.405, 0.347, 0.306, 0.275, 0.25, 0.233, 0.214, 0.201, 0.189, 0.179, 0.17, 0.162,
     0.155, 0.149, 0.143},
    {3.427, 1.272, 0.813, 0.613, 0.499, 0.426, 0.373, 0.334, 0.304, 0.28, 0.26, 0.243, 0.228, 0.216, 0.205, 0.195,
     0.187, 0.179, 0.172},
    {5.333, 1.715, 1.047, 0.772, 0.621, 0.525, 0.459, 0.409, 0.371, 0.34, 0.315, 0.294, 0.276, 0.261, 0.247, 0.236,
     0.225, 0.216, 0.207},
    {7.916, 2.093, 1.237, 0.896, 0.714, 0.6, 0.521, 0.464, 0.419, 0.384, 0.355, 0.331, 0.311, 0.293, 0.278, 0.264,
     0.252, 0.242, 0.232},
    {17.81, 3.27, 1.74, 1.21, 0.94, 0.77, 0.67, 0.59, 0.53, 0.48, 0.44, 0.41, 0.39, 0.36, 0.34, 0.33, 0.31, 0.3,
     0.29},
    {25.23, 4.18, 1.99, 1.35, 1.03, 0.85, 0.73, 0.64, 0.58, 0.52, 0.48, 0.45, 0.42, 0.39, 0.37, 0.35, 0.34, 0.32,
     0.31},
}};

Extended KolmogorovQ(Extended Lambda) {
  if (std::isnan(Lambda)) return kNaN;
  const Extended a2 = -2 * Lambda * Lambda;
  Extended fac = 2, sum = 0, previous = 0;
  for (int i = 1; i <= 201; ++i) {
    const Extended term = fac * std::exp(a2 * i * i);
    sum += term;
    const Extended size = std::fabs(term);
    if (size <= 0.001L * previous || size < 1e-8L * sum) return sum;
    fac = -fac;
    previous = size;
  }
  return 1;  // the series has not settled: lambda is so small that Q is 1 to working precision
}

Extended KolmogorovCDF(Extended X) {
  if (std::isnan(X)) return kNaN;
  if (X <= 0) return 0;
  Extended sum = 0;
  for (int i = -15; i <= 15; ++i) {
    const Extended term = std::exp(-2 * static_cast<Extended>(i) * i * X * X);
    sum += (i % 2 == 0) ? term : -term;
  }
  return sum;
}

void RosenbaumQ(const SData& X, const SData& Y, Extended Alpha, std::int32_t& Q, Extended& Critical) {
  if (X.Values.empty() || Y.Values.empty()) throw std::invalid_argument("RosenbaumQ: a sample holds no values");
  auto minMax = [](const a1d& v, double& lo, double& hi) {
    lo = hi = v[0];
    for (double x : v) {
      if (std::isless(x, lo)) lo = x;
      if (std::isgreater(x, hi)) hi = x;
    }
  };
  double minX, maxX, minY, maxY;
  minMax(X.Values, minX, maxX);
  minMax(Y.Values, minY, maxY);
  auto countAbove = [](const a1d& v, double limit) {
    std::int32_t c = 0;
    for (double x : v) c += std::isgreater(x, limit) ? 1 : 0;
    return c;
  };
  auto countBelow = [](const a1d& v, double limit) {
    std::int32_t c = 0;
    for (double x : v) c += std::isless(x, limit) ? 1 : 0;
    return c;
  };
  if (std::islessequal(maxX, maxY)) {
    Q = countAbove(Y.Values, maxX) + countBelow(X.Values, minY);
  } else {
    Q = countAbove(X.Values, maxY) + countBelow(Y.Values, minX);
  }
  Critical = RosenbaumCritical(static_cast<std::int32_t>(X.Values.size()), static_cast<std::int32_t>(Y.Values.size()),
                               1 - Alpha);
}

Extended RosenbaumCritical(std::int32_t N1, std::int32_t N2, Extended Level) {
  if (N1 <= 10 || N1 > 26 || N2 <= 10 || N2 > 26) return kNaN;
  std::size_t table;
  if (std::isless(std::fabs(Level - 0.95L), 1e-10L)) {  // a NaN level matches neither, without a fault
    table = 0;
  } else if (std::isless(std::fabs(Level - 0.99L), 1e-10L)) {
    table = 1;
  } else {
    return kNaN;
  }
  return RosenbaumCritTables[table][static_cast<std::size_t>(N1 - 11)][static_cast<std::size_t>(N2 - 11)];
}

bool GCriterionHoldsLevel(std::int32_t N, Extended P) {
  return N >= kGCriterionMinN && N <= kGCriterionMaxN && std::isgreaterequal(P, kGCriterionLowestLevel - 1e-10L) &&
         std::islessequal(P, kGCriterionHighestLevel + 1e-10L);
}

bool GCriterionHoldsStatistic(std::int32_t N, Extended G) {
  if (N < kGCriterionMinN || N > kGCriterionMaxN) return false;
  const std::size_t row = static_cast<std::size_t>(N - kGCriterionMinN);
  return std::isgreaterequal(G, GCriterionTables.front()[row]) && std::islessequal(G, GCriterionTables.back()[row]);
}

Extended GCriterionCritical(std::int32_t N, Extended P) {
  if (N < 2) N = 2;
  if (N > 20) N = 20;
  const std::size_t row = static_cast<std::size_t>(N - 2);
  const Extended t95 = GCriterionTables[0][row], t975 = GCriterionTables[1][row], t99 = GCriterionTables[2][row];
  const Extended t995 = GCriterionTables[3][row], t999 = GCriterionTables[4][row], t9995 = GCriterionTables[5][row];
  if (std::isless(P, 0.975L)) return t95 + (t975 - t95) * 40 * (P - 0.95L);
  if (std::isless(P, 0.99L)) return t975 + (t99 - t975) * (200.0L / 3) * (P - 0.975L);
  if (std::isless(P, 0.995L)) return t99 + (t995 - t99) * 200 * (P - 0.99L);
  if (std::isless(P, 0.999L)) return t995 + (t999 - t995) * 250 * (P - 0.995L);
  return t999 + (t9995 - t999) * 2000 * (P - 0.999L);  // NaN P falls through to NaN here
}

Extended GCriterionLevel(std::int32_t N, Extended G) {
  if (std::isnan(G)) return kNaN;
  Extended lo = 1e-6L, hi = 26, mid = (lo + hi) / 2;
  for (int k = 0; k < kBisectionCap && std::fabs(lo - hi) > 1e-6L; ++k) {
    mid = (lo + hi) / 2;
    const Extended product = (G - GCriterionCritical(N, lo)) * (G - GCriterionCritical(N, mid));
    if (product == 0) break;
    if (product > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (mid < 0) return 0;
  if (mid > 1) return 1;
  return mid;
}

namespace {

// Pagurova's quadratic interpolation in the variance-ratio parameter C between the t quantiles t1, t12 and t2 with
// Df1, Df1 + Df2 and Df2 degrees of freedom.
Extended PagurovaBlend(Extended t1, Extended t12, Extended t2, Extended C, Extended Df1, Extended Df2) {
  const Extended m = C - 2 * C * (1 - C) * ((1 - C) / Df1 - C / Df2);
  const Extended f = Df2 / (Df1 + Df2);
  const Extended d = m - f;
  const Extended g = 1 - f;
  return t2 * m * d * d / (g * g) + t12 * (1 - m) * m * (f * g + d * (2 * f - 1)) / (f * f * g * g) +
         t1 * d * d * (1 - m) / (f * f);
}

// The critical value at Level from the upper-tail quantiles at Level / 2, which keep their digits for a level far
// below 1.
Extended PagurovaCriticalFromTail(Extended Level, Extended C, Extended Df1, Extended Df2) {
  const Extended q = Level / 2;
  return PagurovaBlend(TUpperQuantile(q, TDf(Df1)), TUpperQuantile(q, TDf(Df1 + Df2)), TUpperQuantile(q, TDf(Df2)), C,
                       Df1, Df2);
}

}  // namespace

Extended PagurovaCritical(Extended Level, Extended C, Extended Df1, Extended Df2) {
  if (Level == 0) return 10000;
  return FaultChecked([&] {
    const Extended a = 1 - Level / 2;
    return PagurovaBlend(TQuantile(a, TDf(Df1)), TQuantile(a, TDf(Df1 + Df2)), TQuantile(a, TDf(Df2)), C, Df1, Df2);
  });
}

Extended PagurovaLevel(Extended Stat, Extended C, Extended Df1, Extended Df2) {
  if (std::isnan(Stat)) return kNaN;
  if (Stat <= 0) return 1;  // the critical value at level 1 is 0
  // The critical value falls as the level rises. The root is sought on u = ln(level) to double resolution, so
  // that a level of 1e-18 has as many digits as one of 0.05. NaN where a quantile is out of reach (or a fault).
  auto criticalAt = [&](double u) {
    return OrOnFloatFault([&] { return PagurovaCriticalFromTail(std::exp(u), C, Df1, Df2); }, kNaN);
  };
  const double lowest = std::log(std::numeric_limits<double>::min());
  double lo = -1, hi = 0;
  for (;;) {
    const Extended critical = criticalAt(lo);
    if (std::isnan(critical)) return kNaN;
    if (critical > Stat) break;
    hi = lo;
    lo *= 2;
    if (lo < lowest) return 0;  // below the smallest double
  }
  for (int k = 0; k < kBisectionCap; ++k) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    const Extended critical = criticalAt(mid);
    if (std::isnan(critical)) return kNaN;
    if (critical == Stat) return std::exp(mid);
    if (critical > Stat) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return std::exp(0.5 * (lo + hi));
}

Extended LnBinomial(Extended N, Extended K) {
  if (std::isnan(N) || std::isnan(K) || !std::isfinite(N)) return kNaN;
  if (std::isless(K, 0) || std::isgreater(K, N)) return -std::numeric_limits<Extended>::infinity();
  const Extended s = std::fmin(K, N - K);
  const Extended l = std::fmax(K, N - K);
  // ln(l + 1) + ... + ln N minus ln 1 + ... + ln s: both sums have the whole part of s terms. Counting them with
  // an integer keeps the loop finite where adding 1 to a huge l would no longer change it; beyond a million
  // terms the log-gamma form gives the same value without the wait.
  const Extended terms = std::floor(s);
  if (terms > kLnBinomialMaxTerms) return std::lgamma(N + 1) - std::lgamma(s + 1) - std::lgamma(l + 1);
  Extended sum = 0;
  const auto count = static_cast<std::int64_t>(terms);
  for (std::int64_t k = 1; k <= count; ++k) {
    const Extended ek = static_cast<Extended>(k);
    sum += std::log(l + ek) - std::log(ek);
  }
  return sum;
}

namespace {

// ln n! - ln(sqrt(2 pi n) (n / e)^n) for a whole n >= 1: directly from log-gamma while the two sides are small,
// else Stirling's series, whose next term lies below 1e-19 from n = 30 on.
Extended StirlingRemainder(Extended N) {
  constexpr Extended kLnSqrt2Pi = 0.918938533204672741780329736405617639861L;
  if (N <= 30) return std::lgamma(N + 1) - (N + 0.5L) * std::log(N) + N - kLnSqrt2Pi;
  const Extended n2 = N * N;
  return (1.0L / 12 - (1.0L / 360 - (1.0L / 1260 - (1.0L / 1680 - 1.0L / (1188 * n2)) / n2) / n2) / n2) / N;
}

// X ln(X / M) + M - X, the deviance term of a binomial point probability, without the cancellation of its two
// parts when X is near M (a series in (X - M) / (X + M) there).
Extended DevianceTerm(Extended X, Extended M) {
  if (std::fabs(X - M) >= 0.1L * (X + M)) return X * std::log(X / M) + M - X;
  const Extended v = (X - M) / (X + M), v2 = v * v;
  Extended sum = (X - M) * v, power = 2 * X * v;
  for (int j = 1; j < 1000; ++j) {
    power *= v2;
    const Extended next = sum + power / (2 * j + 1);
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

// ln of the binomial probability of X in M trials of probability P (Q = 1 - P, given apart so that it keeps its
// digits), in the saddle-point form: no large logarithms cancel, so it is as exact for M = 1e10 as for M = 10.
Extended LnBinomialProbability(Extended X, Extended M, Extended P, Extended Q) {
  if (X == 0) return M == 0 ? 0 : M * std::log(Q);
  if (X == M) return M * std::log(P);
  constexpr Extended kLn2Pi = 1.837877066409345483560659472811235279723L;
  const Extended lc = StirlingRemainder(M) - StirlingRemainder(X) - StirlingRemainder(M - X) -
                      DevianceTerm(X, M * P) - DevianceTerm(M - X, M * Q);
  return lc - 0.5L * (kLn2Pi + std::log(X) + std::log((M - X) / M));
}

}  // namespace

Extended LnHypergeometric(Extended K, Extended Marked, Extended Drawn, Extended Total) {
  const Extended rest = Total - Marked;
  if (K < 0 || K > Marked || Drawn - K < 0 || Drawn - K > rest) return -std::numeric_limits<Extended>::infinity();
  if (Drawn == 0 || Drawn == Total) return 0;
  // C(Marked, K) C(Rest, Drawn - K) / C(Total, Drawn) is the same ratio of binomial probabilities for any p; at
  // p = Drawn / Total the denominator is near its mode.
  const Extended p = Drawn / Total, q = (Total - Drawn) / Total;
  return LnBinomialProbability(K, Marked, p, q) + LnBinomialProbability(Drawn - K, rest, p, q) -
         LnBinomialProbability(Drawn, Total, p, q);
}

}  // namespace numbra
