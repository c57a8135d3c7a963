// Ranking with averaged ties against R's rank(ties.method = "average") and order(), and the axis widening on the
// worked cases (tests/reference/ranking.R).
#include <gtest/gtest.h>

#include "numeric/ranking.h"

namespace numbra {
namespace {

struct RankCase {
  a1d values;
  a1d sortedRanks;  // rank(x)[order(x)]
  a1i index;        // order(x) - 1
  double tieTerm;   // sum(t^3 - t) over table(x)
};

TEST(RankValues, MatchesRanksOfR) {
  const RankCase cases[] = {
      {{3, 1, 2}, {1, 2, 3}, {1, 2, 0}, 0},
      {{2, 2, 1, 2, 5}, {1, 3, 3, 3, 5}, {2, 0, 1, 3, 4}, 24},
      {{7.5, -1, 7.5, -1, 0, 7.5}, {1.5, 1.5, 3, 5, 5, 5}, {1, 3, 4, 0, 2, 5}, 30},
      {{4, 4, 4, 4}, {2.5, 2.5, 2.5, 2.5}, {0, 1, 2, 3}, 60},
      {{1}, {1}, {0}, 0},
  };
  for (const auto& c : cases) {
    a1d values = c.values;
    a1d ranks;
    a1i index;
    RankValues(values, ranks, index);
    EXPECT_EQ(ranks, c.sortedRanks);
    EXPECT_EQ(index, c.index);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], c.values[c.index[i]]);
    EXPECT_DOUBLE_EQ(static_cast<double>(TieTerm(values)), c.tieTerm);
  }
}

TEST(WidenAxisRange, WidensAndRoundsToOneDigitBelowTheSpan) {
  struct Case {
    long double lo, hi, wantLo, wantHi;
  };
  const Case cases[] = {
      {3, 47, 2, 57},           // 2.5 .. 56.4, span order 1: units
      {-5, 5, -6, 6},           // both bounds move away from zero
      {0.012, 0.047, 0.01, 0.06},  // 0.01 .. 0.0564, span order -1: hundredths
      {0, 0, -1.2, 1.2},        // an empty span opens to +-1 first
  };
  for (const auto& c : cases) {
    long double lo = c.lo, hi = c.hi;
    WidenAxisRange(lo, hi);
    EXPECT_NEAR(static_cast<double>(lo), static_cast<double>(c.wantLo), 1e-12) << static_cast<double>(c.lo);
    EXPECT_NEAR(static_cast<double>(hi), static_cast<double>(c.wantHi), 1e-12) << static_cast<double>(c.hi);
  }
}

}  // namespace
}  // namespace numbra
