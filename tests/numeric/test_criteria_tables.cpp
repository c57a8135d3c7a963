// The Kolmogorov distribution, Rosenbaum's Q, the G-criterion, the Pagurova criterion and LnBinomial; expected
// values from tests/reference/criteria_tables.R.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/criteria_tables.h"
#include "numeric/float_faults.h"
#include "numeric_test_support.h"

namespace numbra {
namespace {

// Restores the global significance level a test changes.
TEST(Kolmogorov, QMatchesTheFullSeries) {
  // The stopping rule keeps the sum to about 1e-10 relative over the body and the tail.
  const double rows[][2] = {
      {0.3, 0.99999069419866538},  {0.5, 0.96394524366487511},    {0.8, 0.54414241157419807},
      {1.0, 0.26999967167735456},  {1.36, 0.049485876755377876},  {1.63, 0.009846364888486529},
      {2.0, 0.00067092525577969533}, {3.0, 3.0459959489425258e-08}, {5.0, 3.8574996959278356e-22},
  };
  for (const auto& row : rows) {
    ExpectRelative(static_cast<double>(KolmogorovQ(row[0])), row[1], 1e-10, std::to_string(row[0]));
    EXPECT_NEAR(static_cast<double>(KolmogorovCDF(row[0])), 1 - row[1], 1e-12) << row[0];
  }
}

TEST(Kolmogorov, Limits) {
  EXPECT_EQ(KolmogorovQ(0), 1) << "the series never settles at 0";
  EXPECT_EQ(KolmogorovQ(100), 0);
  EXPECT_TRUE(std::isnan(KolmogorovQ(std::numeric_limits<Extended>::quiet_NaN())));
  EXPECT_EQ(KolmogorovCDF(0), 0);
  EXPECT_EQ(KolmogorovCDF(-1), 0);
}

TEST(Rosenbaum, CriticalTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::int32_t n1, n2;
    double level, expected;
  } rows[] = {
      {11, 11, 0.95, 6},  {26, 11, 0.99, 12}, {16, 11, 0.95, 8},  {20, 25, 0.95, 7}, {24, 26, 0.99, 9},
      {11, 26, 0.99, 12}, {26, 26, 0.95, 7},  {10, 15, 0.95, nan}, {15, 27, 0.95, nan}, {15, 15, 0.9, nan},
      {15, 15, 0.95 + 1e-11, 6}, {15, 15, nan, nan},
  };
  FloatFaultScope scope;  // no comparison raises the invalid flag, not even the NaN level's
  for (const auto& row : rows) {
    const double got = static_cast<double>(RosenbaumCritical(row.n1, row.n2, row.level));
    if (std::isnan(row.expected)) {
      EXPECT_TRUE(std::isnan(got)) << row.n1 << " " << row.n2 << " " << row.level;
    } else {
      EXPECT_EQ(got, row.expected) << row.n1 << " " << row.n2 << " " << row.level;
    }
  }
  EXPECT_NO_THROW(CheckFloatFaults());
}

TEST(Rosenbaum, QAndCriticalAtTheGivenLevel) {
  const SData x = Sample({12.1, 14.3, 9.8, 15.0, 11.1, 13.3, 10.4, 16.2, 12.8, 14.9, 13.0});
  const SData y = Sample({15.5, 17.2, 13.9, 18.8, 16.1, 19.4, 14.4, 17.7, 16.6, 20.3, 15.1, 18.0});
  std::int32_t q = -1;
  Extended critical = 0;
  RosenbaumQ(x, y, 0.05, q, critical);
  EXPECT_EQ(q, 14);
  EXPECT_EQ(critical, 6);  // row 11, column 12
  RosenbaumQ(y, x, 0.01, q, critical);
  EXPECT_EQ(q, 14);
  EXPECT_EQ(critical, 9);  // row 12, column 11
  RosenbaumQ(x, y, 0.10, q, critical);  // no table at 10 %
  EXPECT_TRUE(std::isnan(critical));
  EXPECT_THROW(RosenbaumQ(Sample({}), y, 0.05, q, critical), std::invalid_argument);
}

TEST(GCriterion, CriticalInterpolatesTheTable) {
  const double rows[][3] = {
      {2, 0.96, 2.7640000000000002},    {2, 0.98, 4.0623333333333331},  {2, 0.9925, 6.6245000000000287},
      {2, 0.997, 12.863},               {2, 0.9992, 20.777999999999341}, {5, 0.96, 0.54100000000000004},
      {5, 0.98, 0.66600000000000004},   {5, 0.9925, 0.83400000000000141}, {5, 0.997, 1.0529999999999999},
      {5, 0.9992, 1.2659999999999876},  {20, 0.96, 0.15459999999999999}, {20, 0.98, 0.18366666666666664},
      {20, 0.9925, 0.21950000000000028}, {20, 0.997, 0.26100000000000001}, {20, 0.9992, 0.29799999999999821},
  };
  for (const auto& row : rows)
    EXPECT_NEAR(static_cast<double>(GCriterionCritical(static_cast<std::int32_t>(row[0]), row[1])), row[2], 1e-12)
        << row[0] << " " << row[1];
}

TEST(GCriterion, CriticalAtTheTableAndBeyond) {
  const double rows[][3] = {
      {2, 0.95, 2.322},   {1, 0.99, 5.333},   {25, 0.9995, 0.31}, {10, 0.975, 0.304}, {7, 0.999, 0.77},
      {2, 0.94, 2.322 - (3.427 - 2.322) * 0.4},        // extended below 0.95
      {2, 1.0, 17.81 + (25.23 - 17.81) * 2},          // extended above 0.9995
  };
  for (const auto& row : rows)
    EXPECT_NEAR(static_cast<double>(GCriterionCritical(static_cast<std::int32_t>(row[0]), row[1])), row[2], 1e-12)
        << row[0] << " " << row[1];
}

TEST(GCriterion, LevelInvertsTheCritical) {
  // Bisection to a bracket of 1e-6.
  const double rows[][3] = {
      {2, 9.1943999999999999, 0.99551683848797246},  {2, 13.776, 0.99736911259349104},
      {2, 22.9392, 0.99934563342318061},             {5, 0.75009999999999999, 0.98793396226415098},
      {5, 0.92149999999999999, 0.99532484076433125}, {5, 1.2643, 0.99919392857142864},
      {20, 0.19309999999999999, 0.98404285714285711}, {20, 0.22649999999999998, 0.99390000000000001},
      {20, 0.29330000000000001, 0.99908249999999998},
  };
  for (const auto& row : rows)
    EXPECT_NEAR(static_cast<double>(GCriterionLevel(static_cast<std::int32_t>(row[0]), row[1])), row[2], 1e-6)
        << row[0] << " " << row[1];
  EXPECT_EQ(GCriterionLevel(2, 1000), 1) << "clamped to 1";
  EXPECT_TRUE(std::isnan(GCriterionLevel(2, std::numeric_limits<Extended>::quiet_NaN())));
}

TEST(GCriterion, TableHoldsItsSizesAndLevelsOnly) {
  struct TCase {
    std::int32_t n;
    double x;
    bool level, statistic;  // x as a level P, x as a statistic G
  } cases[] = {
      {2, 0.95, true, false},     {2, 0.9995, true, false},    {2, 2.322, false, true},
      {20, 0.975, true, false},   {20, 0.31, false, true},     {20, 0.142, false, false},
      {10, 0.25, false, true},    {10, 0.58, false, true},     {10, 0.2499, false, false},
      {10, 0.5801, false, false}, {10, 0.9, false, false},     {10, 0.9996, false, false},
      {1, 0.95, false, false},    {21, 0.95, false, false},    {21, 0.2, false, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(GCriterionHoldsLevel(c.n, c.x), c.level) << c.n << " " << c.x;
    EXPECT_EQ(GCriterionHoldsStatistic(c.n, c.x), c.statistic) << c.n << " " << c.x;
  }
  // A level given in extended precision (1 - 0.05L) counts as the tabled one.
  EXPECT_TRUE(GCriterionHoldsLevel(10, 1 - 0.05L));
  EXPECT_TRUE(GCriterionHoldsLevel(10, 1 - 0.0005L));
  EXPECT_FALSE(GCriterionHoldsStatistic(10, std::numeric_limits<Extended>::quiet_NaN()));
}

TEST(Pagurova, CriticalMatchesR) {
  const double rows[][5] = {
      {0.05, 0.3, 9, 14, 2.1255829138307467},   {0.01, 0.5, 4, 4, 3.3553873313333953},
      {0.1, 0.8, 20, 5, 1.9053474220050197},    {0.05, 0.05, 30, 30, 2.0347292992903641},
      {0.5, 0.6, 2, 7, 0.71238202531914485},
      // C = 0 and C = 1 give the t quantiles with Df1 and with Df2 degrees of freedom.
      {0.05, 0, 9, 14, 2.2621571627982049},     {0.05, 1, 9, 14, 2.1447866879178039},
  };
  for (const auto& row : rows)
    EXPECT_NEAR(static_cast<double>(PagurovaCritical(row[0], row[1], row[2], row[3])), row[4], 1e-9 * row[4])
        << row[0] << " " << row[1] << " " << row[2] << " " << row[3];
  EXPECT_EQ(PagurovaCritical(0, 0.3, 9, 14), 10000);
  EXPECT_THROW(PagurovaCritical(0.05, 0.3, 0, 14), EMathError);
}

TEST(Pagurova, LevelInvertsTheCritical) {
  // To full precision, far below 1e-6 too (a bisection stopped at a width of 1e-6 gave 9.5e-7 for each of the
  // three small levels).
  const double rows[][5] = {
      {2.5, 0.3, 9, 14, 0.024127310484170147},
      {1.0, 0.5, 4, 4, 0.34659350708733433},
      {4.0, 0.8, 20, 5, 0.0059092605535981564},
      {0.01, 0.6, 2, 7, 0.99230632032345556},
      {30, 0.3, 9, 14, 1.0919725665751165e-13},
      {60, 0.5, 4, 4, 6.6151158479148039e-12},
      {1e6, 0.5, 1, 1, 9.9999999999850172e-13},
  };
  for (const auto& row : rows) {
    const double level = static_cast<double>(PagurovaLevel(row[0], row[1], row[2], row[3]));
    ExpectRelative(level, row[4], 1e-11, std::to_string(row[0]));
  }
  EXPECT_EQ(PagurovaLevel(0, 0.3, 9, 14), 1);
  EXPECT_TRUE(std::isnan(PagurovaLevel(2.5, 0.3, 0, 14)));
}

TEST(LnBinomial, MatchesLchoose) {
  const double rows[][3] = {
      {5, 2, 2.3025850929940455},  {5, 0, 0},  {5, 5, 0}, {20, 7, 11.258291246564649},
      {100, 50, 66.783841652017415}, {1000, 3, 18.928503864714099}, {60, 59, 4.0943445622221004},
  };
  for (const auto& row : rows)
    EXPECT_NEAR(static_cast<double>(LnBinomial(row[0], row[1])), row[2], 1e-13 * row[2] + 1e-15)
        << row[0] << " " << row[1];
  // Far beyond any table: a huge N (where adding 1 to a term no longer changes it) and sums too long to run.
  const double huge[][3] = {
      {1e20, 1, 46.051701859880914}, {1e12, 5e11, 693147180545.90393}, {3e7, 1e7, 19095416.273590568}};
  for (const auto& row : huge)
    EXPECT_NEAR(static_cast<double>(LnBinomial(row[0], row[1])), row[2], 1e-13 * row[2]) << row[0] << " " << row[1];
  EXPECT_EQ(LnBinomial(5, -1), -std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(LnBinomial(5, 6), -std::numeric_limits<Extended>::infinity());
}

// ln of a hypergeometric point probability (K of Drawn from Total among its Marked) against 40-digit log-gamma
// (mpmath; R's dhyper(log = TRUE) agrees to 4e-16): small tables and counts near 2^31, where log-gamma differences
// in extended precision would keep only 9 digits.
TEST(LnHypergeometric, MatchesExactLogGamma) {
  const double rows[][5] = {
      {3, 4, 4, 8, -1.4759065198095777515},
      {0, 10, 5, 20, -4.1194242466191241626},
      {1000, 2000, 1900, 4000, -8.690732637206701043},
      {1000000, 2000000, 2000000, 4000000, -7.1335468191268644844},
      {2147483647, 4294967294, 4294967294, 8589934588, -10.969572651178360576},
      {5, 2147483647, 10, 4294967294, -1.4020427169238765674},
  };
  for (const auto& row : rows)
    ExpectRelative(static_cast<double>(LnHypergeometric(row[0], row[1], row[2], row[3])), row[4], 1e-14,
                   std::to_string(row[0]));
  EXPECT_EQ(LnHypergeometric(5, 4, 6, 10), -std::numeric_limits<Extended>::infinity());  // more than marked
  EXPECT_EQ(LnHypergeometric(0, 4, 8, 10), -std::numeric_limits<Extended>::infinity());  // too few unmarked
  EXPECT_EQ(LnHypergeometric(4, 4, 10, 10), 0);                                         // every item drawn
}

}  // namespace
}  // namespace numbra
