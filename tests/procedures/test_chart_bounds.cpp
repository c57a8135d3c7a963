// The P chart's limits are proportions: held to [0, 1] where p -+ 3 sqrt(p (1 - p) / n) passes them (small
// subgroups of a common defect, larger ones of a rare one), and left as they are elsewhere; in the compute step
// and in the chart the report draws. Expected values: tests/reference/p_chart_bounds.R.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/control_charts.h"
#include "procedures/series_test_support.h"

namespace numbra::test {
namespace {

// One P chart case: the defect count and size of each subgroup, the expected centre line, and the
// expected lower and upper limit of each subgroup in the same order.
struct TBoundsCase {
  const char* what;
  a1d counts, sizes;
  // The pooled proportion, total defects over total size: 737 / 888 = 0.82995 in the first case.
  double average;
  a1d lcl, ucl;
};

// Built once and shared by both tests, so the compute step and the drawn chart are held to the
// same numbers. In the first case n = 4 gives 0.83 ± 3 sqrt(0.83 · 0.17 / 4) ≈ 0.83 ± 0.56, so the
// upper limit of 1.39 is held at 1 while the lower limit of 0.266 stays.
const std::vector<TBoundsCase>& BoundsCases() {
  static const std::vector<TBoundsCase> cases{
      {"common defect, upper limits of 4 and 40 past 1",
       {3, 35, 330, 4, 33, 332},
       {4, 40, 400, 4, 40, 400},
       0.82995495495495497,
       {0.26644640370970929, 0.65175790466328609, 0.77360409983043044, 0.26644640370970929, 0.65175790466328609,
        0.77360409983043044},
       {1, 1, 0.88630581007947951, 1, 1, 0.88630581007947951}},
      {"rare defect, lower limits below 0",
       {0, 1, 2, 0, 1, 3},
       {10, 10, 100, 10, 10, 100},
       0.029166666666666667,
       {0, 0, 0, 0, 0, 0},
       {0.18880492962389131, 0.18880492962389131, 0.079648717932438357, 0.18880492962389131, 0.18880492962389131,
        0.079648717932438357}},
  };
  return cases;
}

// Sizes are asserted first so the loop never reads past either array; each limit must then match
// to a relative 1e-14, and the failure message numbers subgroups from 1.
void ExpectLimits(const a1d& lcl, const a1d& ucl, const TBoundsCase& c, const std::string& where) {
  ASSERT_EQ(lcl.size(), c.lcl.size()) << where;
  ASSERT_EQ(ucl.size(), c.ucl.size()) << where;
  for (std::size_t j = 0; j < c.lcl.size(); ++j) {
    ExpectRelative(lcl[j], c.lcl[j], 1e-14, where + " LCL " + std::to_string(j + 1));
    ExpectRelative(ucl[j], c.ucl[j], 1e-14, where + " UCL " + std::to_string(j + 1));
  }
}

TEST(PChartBounds, ComputedLimitsAreProportions) {
  for (const TBoundsCase& c : BoundsCases()) {
    TSamples in;
    in.Counts = c.counts;
    in.Sizes = c.sizes;
    // Subgroup numbers 1 to n, one for each count.
    for (std::size_t j = 0; j < c.counts.size(); ++j) in.Numbers.push_back(static_cast<double>(j + 1));
    const TAttributeChart chart = ComputePChart(in, 3, 0);
    ExpectRelative(static_cast<double>(chart.Average), c.average, 1e-15, c.what);
    ExpectLimits(chart.Lines.LCL, chart.Lines.UCL, c, c.what);
  }
}

class PChartBoundsReport : public SeriesContextTest {};

TEST_F(PChartBoundsReport, TheChartDrawsTheLimitsItComputed) {
  const TProcedureSetup* setup = nullptr;
  for (const TProcedureSetup* s : ControlChartSetups())
    if (s->Number == 10105) setup = s;
  ASSERT_NE(setup, nullptr);
  for (const TBoundsCase& c : BoundsCases()) {
    // Defaults are applied again and the reports cleared for each case, so one case's options or
    // output do not carry into the next.
    UseDefaults(*setup);
    Reports.clear();
    AddNumericRow({c.counts}, {"defects"});
    AddNumericRow({c.sizes}, {"sizes"});
    DoCCPChart(Context());
    ASSERT_EQ(Reports.size(), 1u) << c.what << ": " << BoxText();
    ASSERT_FALSE(Reports[0].Charts.empty()) << c.what;
    const TBufChartRec& chart = Reports[0].Charts[0];
    ASSERT_GE(chart.Series.size(), 4u) << c.what;
    // The third and fourth series are read as the lower and upper limits, which is why at least
    // four series are required.
    ExpectLimits(chart.Series[2].Y, chart.Series[3].Y, c, std::string(c.what) + ", chart");
  }
}

}  // namespace
}  // namespace numbra::test
