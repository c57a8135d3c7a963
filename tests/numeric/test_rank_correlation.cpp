// Kendall's tau, Spearman's rank correlation, Pearson's r and the covariance against R
// (tests/reference/rank_correlation.R).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/rank_correlation.h"
#include "numeric/t_distribution.h"
#include "numeric_test_support.h"

namespace numbra {
namespace {

// A series with the fields the kernels read, computed here about the mean in extended precision.
SData MakeSeries(const a1d& values) {
  // After Sample, the mean, deviations and SumSqDev are recomputed here in Extended precision, so
  // the kernels read values whose precision the test controls.
  SData s = Sample(values);
  Extended sum = 0;
  for (double v : values) sum += v;
  // An empty series gets mean 0 instead of a division by a zero size.
  s.Mean = values.empty() ? 0 : sum / values.size();
  s.Deviations.clear();
  s.SumSqDev = 0;
  for (double v : values) {
    // Deviations are mean minus value, the opposite sign to value minus mean. SumSqDev, built from
    // the squares, does not depend on that sign.
    const Extended d = s.Mean - v;
    s.Deviations.push_back(static_cast<double>(d));
    s.SumSqDev += d * d;
  }
  return s;
}

// Puts tenths on top of 1e9, for example 3 becomes 1000000000.3. Near 1e9 doubles are spaced about
// 1.2e-7 apart, so each tenth is rounded when stored. That is why the far case's Pearson r differs
// from its Spearman rs in the eighth digit, although both series are linear in their ranks.
a1d Far(std::initializer_list<double> tenths) {
  a1d v;
  for (double t : tenths) v.push_back(1e9 + t / 10);
  return v;
}

// Returns 40 deterministic values: 10·sin(i) for x and cos(0.7 i) + i/20 for y. The pair is nearly
// uncorrelated, with an expected Spearman rs of about -0.005.
a1d Generated(bool second) {
  a1d v;
  for (int i = 1; i <= 40; ++i) v.push_back(second ? std::cos(i * 0.7) + i / 20.0 : std::sin(i) * 10);
  return v;
}

// One sample pair with every statistic the kernels return: Spearman rs, Pearson r, t, the sum of
// squared rank differences, Kendall tau with its z, the concordant and discordant counts, and the
// covariance.
struct Case {
  const char* name;
  a1d x, y;
  double rs, r, t, sumD2, tau, z;
  std::int64_t concordant, discordant;
  double covariance;
};


std::vector<Case> Cases() {
  // The "both" case compares a series with itself, so rs = 1 and t is infinite.
  const double inf = std::numeric_limits<double>::infinity();
  // Expected values: tests/reference/rank_correlation.R.
  return {
      {"tied_x", {1, 2, 2, 3}, {4, 3, 2, 1}, -0.94868329805051388, -0.94868329805051377, -4.2426406871192883, 18.5,
       -0.9128709291752769, 1.8057877962865378, 0, 5, -0.75},
      {"ties", {3.1, 1.2, 5.5, 2.2, 4.8, 1.2, 6.0, 3.1}, {2.0, 1.0, 4.0, 3.5, 3.9, 0.5, 5.1, 2.0},
       0.92122904017446716, 0.88613657166208448, 5.8005691049885444, 6.5, 0.83033649170603696, 2.7849269990302274,
       24, 2, 2.3368749999999996},
      {"far", Far({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Far({3, 1, 2, 5, 4, 8, 6, 7, 10, 9}), 0.90303030303030296,
       0.9030303378845026, 5.9457472892837826, 16, 0.73333333333333328, 2.9516097302997224, 39, 6,
       0.074499998569490342},
      {"neg", {10, 20, 30, 40, 50}, {5, 3, 4, 1, 2}, -0.79999999999999982, -0.80000000000000004, -2.3094010767585016,
       36, -0.59999999999999987, 1.4696938456699065, 2, 8, -16},
      {"both", {1, 1, 2}, {1, 1, 2}, 1, 1, inf, 0, 1, 1.4142135623730949, 2, 0, 0.22222222222222221},
      {"big", Generated(false), Generated(true), -0.0054409005628517819, 0.0043028767978617859,
       -0.033540460077889626, 10718, -0.0025641025641025645, 0.023302069121418526, 389, 391, 0.028091957879800206},
  };
}

TEST(RankCorrelation, MatchesR) {
  for (const Case& c : Cases()) {
    Extended rs, t, r, sumD2;
    a2d ranks;
    a1d d;
    RankCorrelation(MakeSeries(c.x), MakeSeries(c.y), rs, t, r, sumD2, ranks, d);
    ExpectRelative(rs, c.rs, 1e-13, std::string(c.name) + " Rs");
    ExpectRelative(r, c.r, 1e-12, std::string(c.name) + " R");
    ExpectRelative(t, c.t, 1e-12, std::string(c.name) + " T");
    // The sum of squared rank differences is compared exactly, because ranks are multiples of 0.5
    // and their squares are exact. For tied_x the differences -3, -0.5, 0.5 and 3 give 18.5.
    EXPECT_EQ(static_cast<double>(sumD2), c.sumD2) << c.name;
  }
}

TEST(RankCorrelation, AverageRanksOfTiesInInputOrder) {
  Extended rs, t, r, sumD2;
  a2d ranks;
  a1d d;
  RankCorrelation(MakeSeries({1, 2, 2, 3}), MakeSeries({4, 3, 2, 1}), rs, t, r, sumD2, ranks, d);
  // Each row holds the x rank, the y rank and their difference. The two tied 2s both get rank 2.5
  // and stay in input order, so row 1 is 2.5 - 3 = -0.5.
  const double expected[4][3] = {{1, 4, -3}, {2.5, 3, -0.5}, {2.5, 2, 0.5}, {4, 1, 3}};
  ASSERT_EQ(ranks.size(), 4u);
  ASSERT_EQ(d.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ranks[i][0], expected[i][0]) << i;
    EXPECT_EQ(ranks[i][1], expected[i][1]) << i;
    EXPECT_EQ(d[i], expected[i][2]) << i;
  }
  // The tie sum 0.5 leaves Tx = 5 - 0.5 and Ty = 5: Rs = (4.5 + 5 - 18.5) / (2 sqrt(22.5)).
  EXPECT_NEAR(static_cast<double>(rs), -9 / (2 * std::sqrt(22.5)), 1e-15);
}

TEST(RankCorrelation, UndefinedCases) {
  struct Row {
    const char* name;
    a1d x, y;
    bool rsNaN;
  };
  const Row rows[] = {
      {"constant y", {1, 2, 3, 4}, {5, 5, 5, 5}, true},
      {"constant x", {7, 7, 7}, {1, 3, 2}, true},
      {"two values", {1, 2}, {2, 1}, false},  // Rs = -1 but no degrees of freedom for t
  };
  for (const Row& row : rows) {
    Extended rs, t, r, sumD2;
    a2d ranks;
    a1d d;
    RankCorrelation(MakeSeries(row.x), MakeSeries(row.y), rs, t, r, sumD2, ranks, d);
    // A constant series has no rank spread, so rs is NaN. With two values rs = -1, but n - 2 = 0
    // degrees of freedom leave t undefined.
    EXPECT_EQ(std::isnan(rs), row.rsNaN) << row.name;
    EXPECT_TRUE(std::isnan(t)) << row.name;
    if (row.rsNaN) {
      EXPECT_TRUE(std::isnan(r)) << row.name;
    }
  }
}

TEST(RankCorrelation, PerfectNegativeGivesInfiniteT) {
  Extended rs, t, r, sumD2;
  a2d ranks;
  a1d d;
  RankCorrelation(MakeSeries({1, 2, 3, 4, 5}), MakeSeries({9, 7, 5, 3, 1}), rs, t, r, sumD2, ranks, d);
  // rs = -1 gives t = -infinity rather than NaN.
  EXPECT_EQ(static_cast<double>(rs), -1.0);
  EXPECT_EQ(static_cast<double>(t), -std::numeric_limits<double>::infinity());
  // The caller's two-sided p-value of |T| is then 0, without a floating fault.
  FloatFaultScope scope;
  // The two-tailed p of +infinity with 3 degrees of freedom must be exactly 0, and no floating
  // flag may be left set inside the scope.
  EXPECT_EQ(TTwoTailP(std::fabs(t), TDf(3)), 0.0L);
  EXPECT_NO_THROW(CheckFloatFaults());
}

TEST(KendallTau, MatchesR) {
  for (const Case& c : Cases()) {
    Extended z;
    // The counts start at -1, so a kernel that never writes them fails the comparison.
    std::int64_t concordant = -1, discordant = -1;
    const Extended tau = KendallTau(c.x, c.y, z, concordant, discordant);
    ExpectRelative(tau, c.tau, 1e-13, std::string(c.name) + " tau");
    ExpectRelative(z, c.z, 1e-13, std::string(c.name) + " Z");
    EXPECT_EQ(concordant, c.concordant) << c.name;
    EXPECT_EQ(discordant, c.discordant) << c.name;
  }
}

// The pair counts of long samples with many ties (and one with a value that is not a number) against a count of
// every pair, which is what the definition of tau counts.
TEST(KendallTau, LongSamplesWithTiesCountAsEveryPairDoes) {
  // The fixed seed repeats the same sequence on every run, and next returns a whole number in [0,
  // levels).
  std::uint32_t state = 7;
  auto next = [&state](int levels) {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>((state >> 8) % static_cast<std::uint32_t>(levels));
  };
  for (int levels : {3, 17, 1000}) {
    a1d x, y;
    for (int i = 0; i < 400; ++i) {
      x.push_back(next(levels));
      // y subtracts x/3, so the pair is correlated. With 3 levels both series are dense with ties.
      y.push_back(next(levels / 2 + 2) - x.back() / 3);
    }
    // The NaN compares neither less nor greater than anything, so the reference treats it as tied
    // in x with every value.
    if (levels == 17) x[5] = std::numeric_limits<double>::quiet_NaN();
    std::int64_t c = 0, d = 0, tx = 0, ty = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) {
        // Quiet comparisons: the NaN raises no flag.
        const bool eqx = !std::isless(x[i], x[j]) && !std::isgreater(x[i], x[j]),
                   eqy = !std::isless(y[i], y[j]) && !std::isgreater(y[i], y[j]);
        // A pair tied in both variables is in no count. A pair tied only in x goes to tx, one tied
        // only in y goes to ty, and the rest are concordant when the two orderings agree.
        if (eqx && eqy) continue;
        if (eqx) ++tx;
        else if (eqy) ++ty;
        else if (std::isless(x[i], x[j]) == std::isless(y[i], y[j])) ++c;
        else ++d;
      }
    Extended z;
    std::int64_t concordant = -1, discordant = -1;
    const Extended tau = KendallTau(x, y, z, concordant, discordant);
    EXPECT_EQ(concordant, c) << levels;
    EXPECT_EQ(discordant, d) << levels;
    // This is tau-b: (c - d) divided by the square root of (pairs not tied in x) times (pairs not
    // tied in y).
    ExpectRelative(tau, (c - d) / std::sqrt(static_cast<Extended>(c + d + tx) * (c + d + ty)), 1e-15,
                   "tau of " + std::to_string(levels) + " levels");
  }
}

TEST(KendallTau, AllPairsTiedInOneVariableIsNaN) {
  Extended z;
  std::int64_t concordant, discordant;
  // All three pairs are tied only in y, so ty = 3 and c = d = tx = 0. The denominator sqrt(0 · 3)
  // is zero and tau is 0/0.
  const Extended tau = KendallTau({1, 2, 3}, {4, 4, 4}, z, concordant, discordant);
  EXPECT_TRUE(std::isnan(tau));
  EXPECT_TRUE(std::isnan(z));
  EXPECT_EQ(concordant, 0);
  EXPECT_EQ(discordant, 0);
}

TEST(RankKernels, LengthErrors) {
  struct Row {
    a1d x, y;
    const char* suffix;
  };
  // Both kernels must reject unequal lengths and lengths below 2, the empty pair included. They
  // throw std::invalid_argument whose text joins a kernel prefix to the two lengths.
  const Row rows[] = {
      {{1, 2, 3}, {1, 2, 3, 4}, "Length1 = 3 and Length2 = 4"},
      {{1}, {2}, "Length1 = 1 and Length2 = 1"},
      {{}, {}, "Length1 = 0 and Length2 = 0"},
  };
  for (const Row& row : rows) {
    Extended z, rs, t, r, sumD2;
    std::int64_t c, d;
    a2d ranks;
    a1d diffs;
    try {
      KendallTau(row.x, row.y, z, c, d);
      ADD_FAILURE() << "KendallTau accepted " << row.suffix;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Kendall's Tau Error. ") + row.suffix);
    }
    try {
      RankCorrelation(MakeSeries(row.x), MakeSeries(row.y), rs, t, r, sumD2, ranks, diffs);
      ADD_FAILURE() << "RankCorrelation accepted " << row.suffix;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), std::string("RankCorrelation Error. ") + row.suffix);
    }
  }
}

TEST(PearsonCorrelation, MatchesRFromDeviations) {
  for (const Case& c : Cases()) {
    Extended r, rVar;
    PearsonCorrelation(MakeSeries(c.x), MakeSeries(c.y), r, rVar);
    ExpectRelative(r, c.r, 1e-12, std::string(c.name) + " R");
    const double n = static_cast<double>(c.x.size());
    // rVar is checked against (1 - r²)/(n - 2) with a looser tolerance than r itself.
    ExpectRelative(rVar, (1 - c.r * c.r) / (n - 2), 1e-9, std::string(c.name) + " RVar");
  }
}

TEST(PearsonCorrelation, ConstantSeriesAndShortSeries) {
  Extended r, rVar;
  // A zero SumSqDev leaves r and rVar NaN.
  PearsonCorrelation(MakeSeries({3, 3, 3, 3}), MakeSeries({3, 3, 3, 3}), r, rVar);
  EXPECT_TRUE(std::isnan(r)) << "two constant series have no correlation";
  EXPECT_TRUE(std::isnan(rVar));
  PearsonCorrelation(MakeSeries({1, 2, 3}), MakeSeries({5, 5, 5}), r, rVar);
  EXPECT_TRUE(std::isnan(r));
  // Two points give r = 1 exactly, but rVar is NaN because n - 2 is 0.
  PearsonCorrelation(MakeSeries({1, 2}), MakeSeries({2, 5}), r, rVar);
  EXPECT_DOUBLE_EQ(static_cast<double>(r), 1.0);
  EXPECT_TRUE(std::isnan(rVar)) << "n < 3";
  EXPECT_THROW(PearsonCorrelation(MakeSeries({1, 2, 3}), MakeSeries({1, 2}), r, rVar), std::invalid_argument);
}

TEST(Covariance, MatchesRPopulationForm) {
  for (const Case& c : Cases()) {
    // This is the population form, dividing by n. For tied_x the deviations (-1, 0, 0, 1) and
    // (1.5, 0.5, -0.5, -1.5) give a product sum of -3, and -3/4 = -0.75.
    ExpectRelative(Covariance(c.x, c.y), c.covariance, 1e-12, c.name);
  }
  // Empty input gives NaN rather than an exception, while unequal lengths throw.
  EXPECT_TRUE(std::isnan(Covariance({}, {})));
  EXPECT_THROW(Covariance({1, 2, 3}, {1, 2}), std::invalid_argument);
}

}  // namespace
}  // namespace numbra
