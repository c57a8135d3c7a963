// Ranking with averaged ties against R's rank(ties.method = "average") in the order of the exchange sort, and the
// axis widening on the worked cases (tests/reference/ranking.R).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "numeric/ranking.h"

namespace numbra {
namespace {

struct RankCase {
  a1d values;
  a1d sortedRanks;  // rank(x) in the sorted order
  a1i index;        // the exchange sort's order - 1
  double tieTerm;   // sum(t^3 - t) over table(x)
};

TEST(RankValues, MatchesRanksOfR) {
  const RankCase cases[] = {
      {{3, 1, 2}, {1, 2, 3}, {1, 2, 0}, 0},
      {{2, 2, 1, 2, 5}, {1, 3, 3, 3, 5}, {2, 1, 0, 3, 4}, 24},
      {{7.5, -1, 7.5, -1, 0, 7.5}, {1.5, 1.5, 3, 5, 5, 5}, {1, 3, 4, 0, 2, 5}, 30},
      {{4, 4, 4, 4}, {2.5, 2.5, 2.5, 2.5}, {0, 1, 2, 3}, 60},
      {{1}, {1}, {0}, 0},
      {{3, 1, 3, 2}, {1, 2, 3.5, 3.5}, {1, 3, 2, 0}, 6},
      {{5, 5, 4, 5, 3, 5, 2, 5, 1}, {1, 2, 3, 4, 7, 7, 7, 7, 7}, {8, 6, 4, 2, 1, 5, 0, 7, 3}, 120},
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

// The exchange sort as defined (for i < j, swap when the i-th value is greater): the order of every run of ties.
a1i ExchangeSortOrder(a1d v) {
  a1i index(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) index[i] = static_cast<std::int32_t>(i);
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    for (std::size_t j = i + 1; j < v.size(); ++j)
      if (v[i] > v[j]) {
        std::swap(v[i], v[j]);
        std::swap(index[i], index[j]);
      }
  return index;
}

// Long series with few and with many distinct values (runs of ties far apart, values falling and rising) give
// the tied values in the order the exchange sort gives them.
TEST(RankValues, LongSeriesOrderTiesAsTheExchangeSort) {
  std::uint32_t state = 11;
  auto next = [&state](std::uint32_t levels) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % levels;
  };
  for (std::uint32_t levels : {2u, 7u, 60u, 700u}) {
    a1d values;
    for (int i = 0; i < 3000; ++i) {
      const double trend = i < 1500 ? (1500 - i) / 100 : (i - 1500) / 300;  // falling, then rising
      values.push_back(static_cast<double>(next(levels)) + trend);
    }
    const a1i expected = ExchangeSortOrder(values);
    a1d sorted = values, ranks;
    a1i index;
    RankValues(sorted, ranks, index);
    EXPECT_EQ(index, expected) << levels << " levels";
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
