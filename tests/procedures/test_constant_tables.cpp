// Constants the procedures keep in tables or short formulas, against their definitions evaluated in R: the
// control charts' D3 and D4 (subgroups of 2 to 25: the published tables, checked against d2 and d3 by
// integration) and the S chart's limits through c4, Tukey B's p and verdict (the mean of the critical values of the
// r means a pair spans and of all k means), the prevalence survey's sample size (rounded up from the unrounded
// size) and the Lilliefors p beyond 100 values on both sides of 0.1. Expected values:
// tests/reference/constant_tables.R.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "procedures/anova_one_way.h"
#include "procedures/anova_test_support.h"
#include "procedures/control_charts.h"
#include "procedures/correlation.h"
#include "procedures/post_hoc.h"
#include "procedures/sample_sizes.h"
#include "procedures/series_test_support.h"

namespace numbra::test {
namespace {

// The published three-decimal tables of D3 and D4 for n = 2 .. 25, and max(0, 1 - 3 d3 / d2) and 1 + 3 d3 / d2
// from the integrals: the published entries lie within 0.001 of them (a few, n = 3, 18, 19, 22 and 24, one unit of
// the third decimal off their rounding).
const double kPublishedD3[] = {0,     0,     0,     0,     0,     0.076, 0.136, 0.184, 0.223, 0.256, 0.283, 0.307,
                               0.328, 0.347, 0.363, 0.378, 0.391, 0.403, 0.415, 0.425, 0.434, 0.443, 0.451, 0.459};
const double kPublishedD4[] = {3.267, 2.574, 2.282, 2.114, 2.004, 1.924, 1.864, 1.816, 1.777, 1.744, 1.717, 1.693,
                               1.672, 1.653, 1.637, 1.622, 1.608, 1.597, 1.585, 1.575, 1.566, 1.557, 1.548, 1.541};
const double kD3[] = {0, 0, 0, 0, 0, 0.07570774242527456, 0.13617099584377257, 0.18401301573147977,
                      0.22302265573883107, 0.25558190254204161, 0.28326927236689114, 0.30717559431897201,
                      0.3280808749616968, 0.3465589267149789, 0.36304211983199064, 0.37786300346730439,
                      0.39128193694350033, 0.40350595202143957, 0.41470194591053122, 0.42500610851108656,
                      0.43453078781777255, 0.44336957510774977, 0.45160112933848517, 0.45929209320529485};
const double kD4[] = {3.2665319192885893, 2.5745912897910865, 2.2820515614107362, 2.1144991450957402,
                      2.0038298170807658, 1.9242922575747254, 1.8638290041562273, 1.8159869842685201,
                      1.7769773442611689, 1.7444180974579584, 1.716730727633109,  1.692824405681028,
                      1.6719191250383032, 1.6534410732850211, 1.6369578801680094, 1.6221369965326957,
                      1.6087180630564997, 1.5964940479785605, 1.5852980540894688, 1.5749938914889134,
                      1.5654692121822276, 1.5566304248922502, 1.5483988706615148, 1.5407079067947052};

TEST(ControlChartConstants, D3AndD4AreThePublishedTablesOfTheIntegrals) {
  for (int n = 2; n <= 25; ++n) {
    SCOPED_TRACE("subgroups of " + std::to_string(n));
    EXPECT_DOUBLE_EQ(ControlChartD3(n), kPublishedD3[n - 2]);
    EXPECT_DOUBLE_EQ(ControlChartD4(n), kPublishedD4[n - 2]);
    EXPECT_NEAR(ControlChartD3(n), kD3[n - 2], 0.001);
    EXPECT_NEAR(ControlChartD4(n), kD4[n - 2], 0.001);
  }
  EXPECT_TRUE(std::isnan(ControlChartD4(1)));
  EXPECT_TRUE(std::isnan(ControlChartD4(26)));
}

class ControlChartConstantsTest : public SeriesContextTest {};

// The S chart's limits are B3 and B4 times the mean standard deviation, both from c4 of the subgroup size.
TEST_F(ControlChartConstantsTest, SChartLimitsFollowC4OfTheSubgroupSize) {
  struct Case {
    int n;
    double b3, b4;
  };
  const Case cases[] = {{2, 0, 3.2665319192886004},
                        {6, 0.030363209495969157, 1.9696367905040308},
                        {10, 0.2837055564420129, 1.7162944435579872},
                        {25, 0.56478570948484386, 1.4352142905151561}};
  for (const Case& c : cases) {
    SCOPED_TRACE("subgroups of " + std::to_string(c.n));
    Reports.clear();
    for (const TProcedureSetup* s : ControlChartSetups())
      if (s->Number == 10103) UseDefaults(*s);
    a1d groups, values;
    for (int g = 0; g < 4; ++g)
      for (int i = 0; i < c.n; ++i) {
        groups.push_back(g + 1);
        values.push_back(10 + g + std::sin(1.7 * i + g) * (1 + 0.3 * g));
      }
    AddNumericRow({groups}, {"sample"});
    AddNumericRow({values}, {"diameter"});
    const TReport& r = RunToOneReport(DoCCSChart);
    const int row = FindRow(r, "Mean Sigma");
    ASSERT_GE(row, 0);
    const double sBar = r.Number(row, 1);
    ExpectNearScaled(r.Number(row, 3), c.b3 * sBar, 1e-10, "LCL");
    ExpectRelative(r.Number(row, 5), c.b4 * sBar, 1e-10, "UCL");
  }
}

class TukeyBTest : public ContextProcedureTest {};

// Tukey B on PlantGrowth: the pairs (ranked trt1 < ctrl < trt2) span 2, 2 and 3 of the k = 3 means. Each p is the
// level at which the mean of the critical values of 3 means and of r means equals q; for r = k it is the range's
// own p. The verdict compares q with that mean at 5 % (3.2041 for r = 2, 3.5064 for r = 3).
TEST_F(TukeyBTest, PIsTheLevelOfTheMeanCriticalValue) {
  AddCsvAsOneRow("plantgrowth.csv");
  const TReport& r = RunToOneReport(DoANOVAOneWayFullGr_Pre1);
  const int first = FindRow(r, "Tukey B Test for Contrasts on Ordered Means") + 2;
  const double q[] = {1.8820223996884529, 2.5059813084800382, 4.3880037081684913};
  const double p[] = {0.2801508899130597, 0.13289323974867073, 0.012006423979493646};
  const int steps[] = {2, 2, 3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("pair " + std::to_string(i + 1));
    ExpectNearScaled(r.Number(first + i, 2), q[i], 1e-10);
    EXPECT_EQ(r.Number(first + i, 3), steps[i]);
    ExpectRelative(r.Number(first + i, 5), p[i], 1e-8);
    EXPECT_EQ(r.Text(first + i, 6), i == 2 ? "Significant" : "Not significant");
  }
}

// Four groups of 5 with MSE 5 (so q is the difference) and 20 error df. The pair 1 vs 2 (q 3.47, r 2) lies above
// the mean critical value 3.4541 at 5 %: significant with p 4.888 %, where the mean of the two ranges' p (6.12 %)
// said otherwise. Expected values: tests/reference/constant_tables.R.
TEST_F(TukeyBTest, VerdictAndPFollowTheMeanCriticalValue) {
  struct TPair {
    const char* label;
    int steps;
    double q, p;
    bool significant;
  };
  const TPair pairs[] = {{"1 vs 2", 2, 3.47, 0.048880001261152883, true},
                         {"1 vs 3", 3, 6, 0.0015234096404769812, true},
                         {"1 vs 4", 4, 8.5, 3.9179729448613843e-05, true},
                         {"2 vs 3", 2, 2.53, 0.17022152400205559, false},
                         {"2 vs 4", 3, 5.03, 0.0072694734010369938, true},
                         {"3 vs 4", 2, 2.5, 0.17648112095504026, false}};
  const TPairTable table =
      TukeyBComparisons(0.05, {{"1", "2", "3", "4"}, {5, 5, 5, 5}, {0, 3.47, 6, 8.5}, {}}, 5, {5, 20});
  // The table alone, before it is written.
  ASSERT_EQ(table.Rows.size(), std::size(pairs));
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    SCOPED_TRACE(pairs[i].label);
    EXPECT_EQ(table.Rows[i].Pair, pairs[i].label);
    ExpectRelative(static_cast<double>(*table.Rows[i].Cells[3]), pairs[i].p, 1e-8);
    EXPECT_EQ(table.Rows[i].Significant, pairs[i].significant);
  }
  spy_->BeginSheet(8, "x");
  WritePairTable(*spy_, table);
  spy_->Flush(1.1);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  for (const TPair& c : pairs) {
    SCOPED_TRACE(c.label);
    const int row = FindRow(r, c.label);
    ExpectNearScaled(r.Number(row, 2), c.q, 1e-14);
    EXPECT_EQ(r.Number(row, 3), c.steps);
    EXPECT_EQ(r.Number(row, 4), 20);
    ExpectRelative(r.Number(row, 5), c.p, 1e-8);
    EXPECT_EQ(r.Text(row, 6), c.significant ? "Significant" : "Not significant");
  }
}

// The prevalence survey's size is R's unrounded size rounded up: an infinite and small populations, no
// prevalence. A population of 22 with P 50 % and D 10 % needs 18.05, so 19; its unrounded size lies close enough
// to 18 that dropping the finite-population correction's - 1 (17.9) gives 18.
TEST(PrevalenceSampleSizeTable, IsTheUnroundedSizeRoundedUp) {
  struct Case {
    double confidence, population, p, d;
    double unrounded;  // R
  };
  const Case cases[] = {{0.95, 22, 0.5, 0.1, 18.052512537692266},  {0.95, 0, 0.5, 0.05, 384.14588206941227},
                        {0.99, 60, 0.3, 0.05, 54.256335972554794}, {0.90, 2, 0.5, 0.5, 1.4602681024318913},
                        {0.95, 0, 0, 0.05, 71.917382148284574},   {0.95, 400, 0.1, 0.03, 196.20655148148475}};
  for (const Case& c : cases) {
    SCOPED_TRACE("confidence " + std::to_string(c.confidence) + ", population " + std::to_string(c.population) +
                 ", P " + std::to_string(c.p) + ", D " + std::to_string(c.d));
    EXPECT_EQ(PrevalenceSampleSize(c.confidence, c.population, c.p, c.d), static_cast<std::int64_t>(std::ceil(c.unrounded)));
  }
}

// Beyond 100 values D is scaled by (n / 100)^0.49 and n taken as 100, below 0.1 in the exponential and above it
// in the quartics of K.
TEST(LillieforsPTable, BeyondAHundredValuesOnBothSidesOfOneTenth) {
  struct Case {
    double d, p;  // R, n = 150
  };
  const Case cases[] = {{0.08, 0.020093193336935523}, {0.06, 0.20859580852855686}, {0.05, 0.47806071266740524}};
  for (const Case& c : cases) {
    SCOPED_TRACE("D " + std::to_string(c.d));
    ExpectRelative(static_cast<double>(LillieforsP(c.d, 150)), c.p, 1e-12);
  }
}

}  // namespace
}  // namespace numbra::test
