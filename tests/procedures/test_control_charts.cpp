// Procedures 10101 to 10107 from input rows to the flushed report: subgroup statistics, centre lines and limits
// against their textbook formulas (d2 and d3 by integration in R for the R chart, c4 for the S chart), the
// V-mask of the CUSUM chart, the attribute charts, the value axis that holds every point and limit, sums of
// squares that keep their digits, and the checks of groups, sizes and options. Expected values:
// tests/reference/control_charts.R (which also writes the data sets piston.csv and attributes.csv).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "procedures/control_charts.h"
#include "procedures/series_test_support.h"

namespace numbra::test {
namespace {

// Expected values for the piston rings, in group order: the mean, the standard deviation and the
// range of each of the 25 subgroups of 5 measurements.
const a1d kMeans = {73.998800000000003, 73.998800000000003, 74.004999999999995, 74.000599999999991, 74.000999999999991, 74.002600000000001, 74.005600000000001, 73.994199999999992, 74.000200000000007, 74.005600000000001, 74.004000000000005, 73.997, 74, 73.997, 73.998599999999996, 73.997200000000007, 73.996200000000002, 74.006, 73.991200000000006, 74.003, 74.010199999999998, 74.004800000000003, 73.992999999999995, 74.005600000000001, 74.009};
const a1d kSds = {0.0084675852520087018, 0.0055407580708771694, 0.0041833001326691214, 0.008848728722250546, 0.011313708498985085, 0.012915107432770951, 0.0071624018317904469, 0.020668817092421132, 0.011519548602268398, 0.0054129474410932743, 0.012884098726726809, 0.0085440037453146673, 0.0095655632348526295, 0.010368220676665395, 0.0104546640309463, 0.01134460224070997, 0.010779610382571461, 0.0078102496759093762, 0.011777096416350255, 0.0098742088290643248, 0.0092032602918768521, 0.0059329587896757574, 0.0085732140997426907, 0.0093434469014370674, 0.012708265027138571};
const a1d kRanges = {0.022000000000005571, 0.015000000000000568, 0.01099999999999568, 0.021000000000000796, 0.024000000000000909, 0.036000000000001364, 0.019000000000005457, 0.052999999999997272, 0.030000000000001137, 0.014000000000010004, 0.026000000000010459, 0.019999999999996021, 0.022999999999996135, 0.025000000000005684, 0.025999999999996248, 0.027999999999991587, 0.028000000000005798, 0.020000000000010232, 0.028999999999996362, 0.025999999999996248, 0.024000000000000909, 0.012999999999991019, 0.022000000000005571, 0.019999999999996021, 0.031000000000005912};
// The grand mean, the spread of all 125 rings and their standard error. The last is the spread
// over sqrt(125): 0.01045 / 11.18 = 0.000935.
const a1d kOverall = {74.001007999999999, 0.010449954468183038, 0.00093467234210539739};
const a1d kXbar = {73.98715566445685, 74.014860335543148};
const a1d kR = {0.024240000000000917, 0, 0.051255468805420264};
const a1d kS = {0.0098078546458446776, 0, 0.020488587451005159};
// Cumulative sums of each subgroup mean minus the grand mean. The first is 73.9988 - 74.001008 =
// -0.002208. The last is about 0, since deviations about the grand mean add up to nothing.
const a1d kCusum = {-0.0022079999999959909, -0.0044159999999919819, -0.00042399999999531701, -0.00083200000000260843, -0.00084000000001083208, 0.00075199999999142619, 0.0053439999999937982, -0.0014640000000127884, -0.0022720000000049367, 0.0023199999999974352, 0.0053120000000035361, 0.0013040000000046348, 0.00029600000000584714, -0.0037119999999930542, -0.0061199999999956844, -0.0099279999999879465, -0.014735999999984983, -0.0097439999999835436, -0.019551999999976033, -0.017559999999974707, -0.0083679999999759502, -0.0045759999999717138, -0.012583999999975504, -0.0079919999999731317, 2.8421709430404007e-14};
// The centre, the table's LCL and UCL, and the target. The limits lie 3 times the spread of all
// rings about the grand mean: 74.001008 - 3 * 0.01045 = 73.96966.
const a1d kCusumFit = {1.1368684110974782e-15, 73.969658136595456, 74.032357863404542, 74.001007999999999};
// The lower V-mask arm rises 0.0023367 per group, which is half of sigma / sqrt(5) = 0.0046733. It
// reaches -0.018693 at the last group, where the mask is centred by default.
const a1d kVmaskLower = {-0.074773787368403372, -0.072437106513139879, -0.070100425657876386, -0.067763744802612894, -0.065427063947349401, -0.063090383092085894, -0.060753702236822409, -0.058417021381558916, -0.056080340526295423, -0.053743659671031931, -0.051406978815768438, -0.049070297960504938, -0.046733617105241446, -0.044396936249977953, -0.04206025539471446, -0.039723574539450968, -0.037386893684187475, -0.035050212828923982, -0.03271353197366049, -0.030376851118396993, -0.028040170263133501, -0.025703489407870008, -0.023366808552606512, -0.021030127697343019, -0.018693446842079527};
const a1d kP = {0.10344827586206896, 0.12, 0.023529411764705882, 0.1326530612244898, 0.080808080808080815, 0.095652173913043481, 0.10344827586206896, 0.080808080808080815, 0.079646017699115043, 0.091836734693877556, 0.056818181818181816, 0.098039215686274508, 0.08771929824561403, 0.055555555555555552, 0.093457943925233641, 0.057142857142857141, 0.094017094017094016, 0.078947368421052627, 0.022727272727272728, 0.050505050505050504};
// The average proportion comes first, then the 20 per-sample LCLs. Entries of 0 stand where the
// centre minus three standard errors would fall below zero.
const a1d kPLimits = {0.081612586037364793, 0.0053548703995285607, 0, 0, 0, 0, 0.0050240327696418063, 0, 0, 0.0043492307156747928, 0, 0, 0.00028971545477038396, 0.0046888515040493378, 0, 0.0022125138523810817, 0.0014598897075334544, 0.0056814574061867795, 0.0046888515040493378, 0, 0};
const a1d kPUcl = {0.15787030167520102, 0.16374465934243404, 0.17069732735568527, 0.1645785088758292, 0.16415842555460103, 0.15820113930508778, 0.16966741133994614, 0.16415842555460103, 0.15887594135905481, 0.1645785088758292, 0.16916567035942615, 0.1629354566199592, 0.15853632057068023, 0.16818739290267551, 0.1610126582223485, 0.16176528236719612, 0.15754371466854281, 0.15853632057068023, 0.16916567035942615, 0.16415842555460103};
const a1d kUUcl = {0.16118652012169679, 0.16731633591660189, 0.17457135452775729, 0.16818644705554237, 0.1677480955755152, 0.16153174488397859, 0.17349665056549801, 0.1677480955755152, 0.16223589204749134, 0.16818644705554237, 0.17297309038044184, 0.16647194340417884, 0.16188150217360456, 0.17195227058262141, 0.16446552829366617, 0.16525088179647512, 0.16084573082944942, 0.16188150217360456, 0.17297309038044184, 0.1677480955755152};
// The total, the mean, the LCL and the UCL of the 100 counts. The mean is 310 / 100 = 3.1 and the
// UCL is 3.1 + 3 * sqrt(3.1) = 8.382. The LCL shows 0, where 3.1 - 5.28 would be negative.
const a1d kC = {310, 3.1000000000000001, 0, 8.3820450584977024};
// The X-bar limits widened by 5 % of their span on each side: 0.0277 * 0.05 = 0.001385 beyond
// 73.98716 and 74.01486.
const a1d kXbarAxis = {73.985770430902534, 74.016245569097464};
// The CUSUM table's LCL and UCL once every ring is shifted by -100. They are kCusumFit's limits
// minus 100.
const a1d kCusumBelowZero = {-26.030341863404551, -25.967642136595451};
// Five lower-arm values, then five upper-arm values, for the doubled group numbers with the mask
// centred on group number 10. At the fifth group their midpoint is kCusum[4] and each arm lies
// 0.018693 from it.
const a1d kCusumGapsArms = {-0.028880170263172755, -0.026543489407909262, -0.024206808552645766, -0.021870127697382273, -0.01953344684211878, 0.02720017026315109, 0.024863489407887598, 0.022526808552624102, 0.020190127697360609, 0.017853446842097116};
// For counts {3, 5, 2, 7, 4} over units {2.5, 1.5, 2, 3.5, 0.75} this holds u-bar, five u, five
// LCLs and five UCLs. u-bar = 21 / 10.25 = 2.0488; the first u is 3 / 2.5 = 1.2.
const a1d kURealUnits = {2.0487804878048781, 1.2, 3.3333333333333335, 1, 2, 5.333333333333333, 0, 0, 0, 0, 0, 4.7645878734818456, 5.5548727465495435, 5.0851454518897219, 4.3440566548328956, 7.0071437110529029};
// With 2.5 units typed once for counts {3, 5, 2}, u-bar = 10 / 7.5 = 1.3333. The UCL is 1.3333 + 3
// * sqrt(1.3333 / 2.5) = 3.5242.
const a1d kUTypedUnits = {1.3333333333333333, 3.5242235633539973};
// One hundred counts whose sum is 310, which kC's total and mean use.
const a1d kDiscoveries = {5, 3, 0, 2, 0, 3, 2, 3, 6, 1, 2, 1, 2, 1, 3, 3, 3, 5, 2, 4, 4, 0, 2, 3, 7, 12, 3, 10, 9, 2, 3, 7, 7, 2, 3, 3, 6, 2, 4, 3, 5, 2, 2, 4, 0, 4, 2, 5, 2, 3, 3, 6, 5, 8, 3, 6, 6, 0, 5, 2, 2, 2, 6, 3, 4, 4, 2, 2, 4, 7, 5, 3, 3, 0, 2, 2, 2, 1, 3, 4, 2, 2, 1, 1, 1, 2, 1, 4, 4, 3, 2, 1, 4, 1, 1, 1, 0, 0, 2, 0};

// Finds a procedure's setup by number with a linear scan of the registered control chart setups.
// An unknown number throws std::out_of_range, so a mistyped number fails the test instead of
// running nothing.
const TProcedureSetup& SetupOf(std::int32_t Number) {
  for (const TProcedureSetup* s : ControlChartSetups())
    if (s->Number == Number) return *s;
  throw std::out_of_range("no setup");
}

// Report rows: 0 title, 1 blank, 2 header, 3 .. the subgroups or points.
constexpr int kFirst = 3;

// The fixture feeds input rows to a procedure's context and reads back the reports and message
// boxes it leaves. Each test calls Prepare before adding rows, so the options start from the
// setup's defaults.
class ControlChartTest : public SeriesContextTest {
 protected:
  // Loads the setup's default options. It must come before SetOption, or the defaults would
  // overwrite the option set.
  void Prepare(std::int32_t Number) { UseDefaults(SetupOf(Number)); }
  // Runs the procedure through its registered entry, as the application would, rather than through
  // the DoCC function the other tests call directly.
  void Run(std::int32_t Number) { SetupOf(Number).Run(Context()); }
  // The piston data as groups and measurements, the measurements shifted by Offset.
  void AddPiston(double Offset = 0) {
    // piston.csv holds the group number in column 0 and the diameter in column 1. The names given
    // here become the chart's title and category labels.
    const TCsv csv = ReadCsv("piston.csv");
    a1d x = csv.Numbers(1);
    for (double& v : x) v += Offset;
    AddNumericRow({csv.Numbers(0)}, {"sample"});
    AddNumericRow({x}, {"diameter"});
  }
  // attributes.csv holds the count of defects in column 0 and the sample size in column 1. The P
  // and U charts both read this pair.
  void AddAttributes() {
    const TCsv csv = ReadCsv("attributes.csv");
    AddNumericRow({csv.Numbers(0)}, {"defects"});
    AddNumericRow({csv.Numbers(1)}, {"sizes"});
  }
  // A successful run leaves no message box and exactly one report. BoxText is printed when a box
  // appears, so a failing check shows the procedure's own error.
  const TReport& Only() const {
    EXPECT_EQ(Boxes.count(), 0u) << BoxText();
    return Reports.at(0);
  }
  // Every point and limit of the chart lies within its value axis.
  static void ExpectAxisHoldsEverything(const TBufChartRec& c) {
    // Non-finite values are skipped, because the V-mask arms are NaN beyond the group they are
    // centred on.
    for (const TChartSeries& s : c.Series)
      for (double y : s.Y)
        if (std::isfinite(y)) {
          EXPECT_GE(y, c.ValueAxis.Min) << s.Name;
          EXPECT_LE(y, c.ValueAxis.Max) << s.Name;
        }
  }
  // The value axis holds the lowest to the highest point or limit and 5 % of that span beyond each end (but
  // below 0 for a proportion or a count), its ends whole multiples of its tick interval, which is 0.05 or 1, 2 or
  // 5 times a power of ten, and widened by less than one interval at each end.
  static void ExpectAxisFitsPointsAndLimits(const TBufChartRec& c, const std::string& Label, bool Count = false) {
    // Gathers the lowest and the highest finite value over every series, so the limits count as
    // much as the plotted points.
    double lo = INFINITY, hi = -INFINITY;
    for (const TChartSeries& s : c.Series)
      for (double y : s.Y)
        if (std::isfinite(y)) {
          lo = std::min(lo, y);
          hi = std::max(hi, y);
        }
    // A flat chart would give a zero span and make the 5 % margin and the checks below
    // meaningless.
    ASSERT_LT(lo, hi) << Label;
    const double unit = c.ValueAxis.Unit, low = lo - 0.05 * (hi - lo), high = hi + 0.05 * (hi - lo);
    // The tick interval divided by its power of ten. For 0.005, floor(log10) is -3, so the
    // mantissa is 0.005 / 0.001 = 5.
    const double mantissa = unit / std::pow(10.0, std::floor(std::log10(unit)));
    EXPECT_TRUE(unit == 0.05 || std::fabs(mantissa - 1) < 1e-12 || std::fabs(mantissa - 2) < 1e-12 ||
                std::fabs(mantissa - 5) < 1e-12)
        << Label << " unit " << unit;
    // Each end must be a whole number of ticks; 1e-9 absorbs the rounding of dividing binary
    // fractions such as 73.985 / 0.005.
    for (double end : {c.ValueAxis.Min, c.ValueAxis.Max})
      EXPECT_NEAR(end / unit, std::round(end / unit), 1e-9) << Label << " end " << end;
    // A proportion or a count whose margin would go below 0 must start at exactly 0. For the C
    // chart, low is 0 - 0.6, so Min must be 0.
    if (Count && low < 0) {
      EXPECT_EQ(c.ValueAxis.Min, 0) << Label;
    } else {
      EXPECT_LE(c.ValueAxis.Min, low) << Label;
      // The axis may reach at most one tick below the margin, so it is rounded out to the next
      // tick and no further.
      EXPECT_GT(c.ValueAxis.Min, low - unit) << Label;
    }
    EXPECT_GE(c.ValueAxis.Max, high) << Label;
    EXPECT_LT(c.ValueAxis.Max, high + unit) << Label;
    // At most 100 tick intervals across the axis, which keeps a tiny interval from being chosen
    // for a wide span.
    EXPECT_LE((high - low) / unit, 100) << Label;
  }
};

// The X-bar chart of the piston rings: the table has one row per subgroup with its size, mean,
// standard deviation and limits, followed by a summary row and a chart.
TEST_F(ControlChartTest, XbarOfPistonRings) {
  Prepare(10101);
  AddPiston();
  DoCCXbar(Context());
  const TReport& r = Only();
  EXPECT_EQ(r.SheetName, "$qnt.cc.xbar");
  EXPECT_EQ(r.Text(2, 0), "Group");
  EXPECT_EQ(r.Text(2, 5), "UCL");
  for (int j = 0; j < 25; ++j) {
    EXPECT_EQ(r.Number(kFirst + j, 0), j + 1);
    EXPECT_EQ(r.Number(kFirst + j, 1), 5);
    ExpectNearScaled(r.Number(kFirst + j, 2), kMeans[j], 1e-14, "mean");
    ExpectNearScaled(r.Number(kFirst + j, 3), kSds[j], 1e-9, "standard deviation");
    ExpectNearScaled(r.Number(kFirst + j, 4), kXbar[0], 1e-14, "LCL");
    ExpectNearScaled(r.Number(kFirst + j, 5), kXbar[1], 1e-14, "UCL");
  }
  // The summary sits two rows past the last subgroup: 25 subgroup rows and one blank row.
  const int summary = kFirst + 26;
  EXPECT_EQ(r.Text(summary, 0), "Grand Mean");
  // The summary row holds its values in columns 1, 3 and 5, with labels between them.
  for (int c = 0; c < 3; ++c) ExpectNearScaled(r.Number(summary, 1 + 2 * c), kOverall[c], 1e-11, "overall");
  ASSERT_EQ(r.Charts.size(), 1u);
  const TBufChartRec& chart = r.Charts[0];
  EXPECT_EQ(chart.Title, "Xbar Chart of diameter");
  EXPECT_EQ(chart.Legend, 1);
  EXPECT_EQ(chart.CategoryAxis.Title, "Sample");
  ASSERT_EQ(chart.Series.size(), 4u);
  EXPECT_EQ(chart.Series[0].Name, "Value");
  EXPECT_EQ(chart.Series[1].Name, "Mean");
  // The colours are checked as raw values; the centre line and the UCL series each carry their
  // own.
  EXPECT_EQ(chart.Series[1].Color, 0x8000);
  EXPECT_EQ(chart.Series[2].Name, "LCL");
  EXPECT_EQ(chart.Series[3].Color, 255);
  EXPECT_EQ(chart.Series[0].X.front(), 1);
  // The axis spans the limits (every mean lies within them) with a margin of 5 % of that span, out to round
  // ticks: the span (0.0305) holds less than one of the chart's 0.05, so the tick interval is 0.005 (the axis
  // began at 73.9858).
  EXPECT_NEAR(chart.ValueAxis.Min, 73.985, 1e-12);
  EXPECT_NEAR(chart.ValueAxis.Max, 74.02, 1e-12);
  EXPECT_NEAR(chart.ValueAxis.Unit, 0.005, 1e-15);
  EXPECT_LT(chart.ValueAxis.Min, kXbarAxis[0]);
  EXPECT_GT(chart.ValueAxis.Max, kXbarAxis[1]);
  // The chart is placed two rows below the summary row.
  EXPECT_EQ(chart.Rect.Top, summary + 2);
}

// Shifting by 1e6 leaves every spread unchanged, so the sigma and the standard deviation of
// subgroup 5 must still match to 1e-6 relative.
TEST_F(ControlChartTest, SumsOfSquaresKeepTheirDigits) {
  // The same rings a million units up: a one-pass sum of squares would lose the spread.
  Prepare(10101);
  AddPiston(1e6);
  DoCCXbar(Context());
  const TReport& r = Only();
  ExpectNearScaled(r.Number(kFirst + 26, 3), kOverall[1], 1e-6, "sigma");
  ExpectNearScaled(r.Number(kFirst + 4, 3), kSds[4], 1e-6, "subgroup standard deviation");
}

// The R chart lists each subgroup's range in column 4, with the mean range and the limits on the
// row after the blank one.
TEST_F(ControlChartTest, RChartLimitsFollowD3AndD4) {
  Prepare(10102);
  AddPiston();
  DoCCRChart(Context());
  const TReport& r = Only();
  for (int j = 0; j < 25; ++j) ExpectNearScaled(r.Number(kFirst + j, 4), kRanges[j], 1e-12, "range");
  const int row = kFirst + 27;
  EXPECT_EQ(r.Text(row, 0), "Mean Range");
  ExpectNearScaled(r.Number(row, 1), kR[0], 1e-12, "mean range");
  // D3 for subgroups of 5 is 0, so the LCL is exactly 0.
  EXPECT_EQ(r.Number(row, 3), 0);
  // The tabulated D4 of 5 (2.114) against 1 + 3 d3 / d2 by integration.
  ExpectNearScaled(r.Number(row, 5), kR[2], 1e-3, "UCL by d2 and d3");
  // 2.114 * 0.02424 = 0.051243 against 0.051255 from d2 and d3, a relative difference of about
  // 2.4e-4.
  EXPECT_DOUBLE_EQ(r.Number(row, 5), 2.114 * kR[0]);
  const TBufChartRec& chart = r.Charts.at(0);
  EXPECT_EQ(chart.ValueAxis.Title, "Sample Range");
  ExpectAxisFitsPointsAndLimits(chart, "R chart");
  // Table lookups for other sizes: D3 of 7 and D4 of 25.
  EXPECT_DOUBLE_EQ(ControlChartD3(7), 0.076);
  EXPECT_DOUBLE_EQ(ControlChartD4(25), 1.541);
}

// The S chart's centre is the mean subgroup standard deviation, and its LCL is exactly 0 for
// subgroups of 5.
TEST_F(ControlChartTest, SChartLimitsFollowC4) {
  Prepare(10103);
  AddPiston();
  DoCCSChart(Context());
  const TReport& r = Only();
  const int row = kFirst + 27;
  EXPECT_EQ(r.Text(row, 0), "Mean Sigma");
  ExpectNearScaled(r.Number(row, 1), kS[0], 1e-9, "mean sigma");
  EXPECT_EQ(r.Number(row, 3), kS[1]);
  ExpectNearScaled(r.Number(row, 5), kS[2], 1e-9, "UCL");
  EXPECT_EQ(r.Charts.at(0).Title, "S Chart of diameter");
  ExpectAxisHoldsEverything(r.Charts[0]);
}

// The CUSUM chart with default options: the cumulative sums sit in column 4, and the mask is
// centred on the last subgroup with H = 4.
TEST_F(ControlChartTest, CusumWithItsVMask) {
  Prepare(10104);
  AddPiston();
  DoCCCUSUMChart(Context());
  const TReport& r = Only();
  for (int j = 0; j < 25; ++j) EXPECT_NEAR(r.Number(kFirst + j, 4), kCusum[j], 1e-12) << "cumulative sum " << j;
  const int row = kFirst + 27;
  EXPECT_EQ(r.Text(row, 0), "Mean Of Group Deviations");
  EXPECT_NEAR(r.Number(row, 1), kCusumFit[0], 1e-12);  // about the grand mean the deviations average to 0
  ExpectNearScaled(r.Number(row, 3), kCusumFit[1], 1e-12, "LCL");
  ExpectNearScaled(r.Number(row, 5), kCusumFit[2], 1e-12, "UCL");
  // The target sits one row below the mean deviation and equals the grand mean when none is typed.
  ExpectNearScaled(r.Number(row + 1, 1), kCusumFit[3], 1e-14, "target");
  const TBufChartRec& chart = r.Charts.at(0);
  ExpectAxisFitsPointsAndLimits(chart, "CUSUM chart");
  for (int j = 0; j < 25; ++j) EXPECT_NEAR(chart.Series[2].Y[j], kVmaskLower[j], 1e-12) << "lower arm " << j;
  // The arms meet the centre (last) group at +-H sigma / sqrt(m).
  EXPECT_NEAR(chart.Series[3].Y[24] - kCusum[24], 4 * kOverall[1] / std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(kCusum[24] - chart.Series[2].Y[24], 4 * kOverall[1] / std::sqrt(5.0), 1e-12);
}

// Subgroups are ordered by group number, not by input order. In the third case, group 2 (5, 7)
// gives 6, group 4 (1, 3) gives 2 and group 9 (2, 4) gives 3, so the means are {6, 2, 3}.
TEST_F(ControlChartTest, GroupNumbersMakeOneSlotPerInteger) {
  const struct {
    a1d groups, values;
    a1d means;
  } cases[] = {
      {{1, 1, 2, 2, 3, 3}, {1, 3, 5, 7, 9, 11}, {2, 6, 10}},
      // A gap in the group numbers is no subgroup: groups 2 and 4 are the two drawn and listed.
      {{2, 2, 4, 4}, {1, 3, 5, 7}, {2, 6}},
      {{4, 4, 2, 2, 9, 9}, {1, 3, 5, 7, 2, 4}, {6, 2, 3}},
      {{1.9, 1.9, 2.1, 2.1}, {1, 3, 5, 7}, {2, 6}},
      // A missing group or measurement drops that observation only.
      {{1, kNaN, 1, 2, 2}, {1, 100, 3, kNaN, 6}, {2, 6}},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty report list so that Only sees this case's report alone.
    Reports.clear();
    Prepare(10101);
    AddNumericRow({c.groups});
    AddNumericRow({c.values});
    DoCCXbar(Context());
    const TReport& r = Only();
    const TBufChartRec& chart = r.Charts.at(0);
    ASSERT_EQ(chart.Series.at(0).Y.size(), c.means.size());
    for (std::size_t j = 0; j < c.means.size(); ++j) {
      const int row = kFirst + static_cast<int>(j);
      EXPECT_EQ(r.Number(row, 2), c.means[j]);
      // The table and the chart number each subgroup alike, and every subgroup present is drawn.
      EXPECT_EQ(r.Number(row, 0), chart.Series[0].X[j]);
      EXPECT_EQ(chart.Series[0].Y[j], c.means[j]);
      EXPECT_TRUE(std::isfinite(chart.Series[2].Y[j]) && std::isfinite(chart.Series[3].Y[j]));
    }
    // The Grand Mean row follows the subgroups after one blank row, whatever their count.
    EXPECT_EQ(r.Text(kFirst + static_cast<int>(c.means.size()) + 1, 0), "Grand Mean");
    ExpectAxisHoldsEverything(chart);
  }
}

// Each case must stop before any report is made and show exactly the expected message. Option
// index 99 means the case sets no option.
TEST_F(ControlChartTest, BadGroupsSizesAndOptionsEndWithTheirMessage) {
  const std::string groupSize = "Error: Incorrect group size!";
  const std::string readErr = "Cannot do the analysis. Check the variables and options for analysis.";
  // Two groups of 26 measurements (i / 26 is 0 or 1) with values cycling 0 to 6. Each group is one
  // beyond the largest size whose D4 is looked up above.
  a1d groups26(52), values26(52);
  for (int i = 0; i < 52; ++i) {
    groups26[i] = i / 26;
    values26[i] = i % 7;
  }
  const struct {
    const char* label;
    std::int32_t number;
    a1d row0, row1;
    std::size_t option;
    TVariant value;
    std::string message;
  } cases[] = {
      {"unequal groups", 10102, {1, 1, 1, 2, 2, 2, 3, 3, 3, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 99, {}, groupSize},
      {"groups of 26", 10102, groups26, values26, 99, {}, groupSize},
      {"S chart of single values", 10103, {1, 2, 3}, {4, 5, 7}, 99, {}, groupSize},
      {"one pair", 10101, {1}, {2}, 99, {}, "Cannot do the analysis. Check the variables and options for analysis."},
      {"X-bar of single values", 10101, {1, 2, 3}, {4, 5, 7}, 99, {}, groupSize},
      {"negative count P", 10105, {3, -1, 2}, {10, 10, 10}, 99, {}, readErr},
      {"negative count C", 10106, {3, -1, 2}, {}, 99, {}, readErr},
      {"negative count U", 10107, {3, 2, -0.5}, {10, 10, 10}, 99, {}, readErr},
      {"sigmas 0.2", 10101, {1, 1, 2, 2}, {1, 2, 3, 4}, 0, 0.2,
       "Incorrect value of 'Control limits at these muliples of standard deviations' : '0.2'."},
      {"a billion subgroups", 10101, {0, 0, 1e9, 1e9}, {1, 2, 3, 4}, 99, {}, "Incorrect value of 'Groups' : '1000000001'."},
      {"centre beyond the groups", 10104, {1, 1, 2, 2}, {1, 2, 3, 4}, 3, 3.0,
       "Incorrect value of 'Center V-Mask On Subgroup No. (0 = last [default])' : '3'."},
      {"H of 0", 10104, {1, 1, 2, 2}, {1, 2, 3, 4}, 4, 0.0, "Incorrect value of 'H' : '0'."},
      {"size 0", 10105, {1, 2, 3}, {10, 0, 10}, 99, {}, "Incorrect value of 'Subgroup Sizes' : '0'."},
      {"size 1e9", 10107, {1, 2, 3}, {10, 1e9, 10}, 99, {}, "Incorrect value of 'Subgroup Sizes' : '1000000000'."},
      {"target proportion 1", 10105, {1, 2, 3}, {10, 10, 10}, 1, 1.0, "Incorrect value of 'Proportion' : '1'."},
      {"U size 0", 10107, {1, 2, 3}, {2.5, 0, 1}, 99, {}, "Incorrect value of 'Subgroup Sizes' : '0'."},
      {"U size -1.5", 10107, {1, 2, 3}, {2.5, -1.5, 1}, 99, {}, "Incorrect value of 'Subgroup Sizes' : '-1.5'."},
      {"P size 0.5", 10105, {0, 0, 1}, {10, 0.5, 10}, 99, {}, "Incorrect value of 'Subgroup Sizes' : '0'."},
      // The V-mask is centred on a group by the number the table shows: groups 2 and 4 have no group 1.
      {"centre on no group", 10104, {2, 2, 4, 4}, {1, 2, 3, 4}, 3, 1.0,
       "Incorrect value of 'Center V-Mask On Subgroup No. (0 = last [default])' : '1'."},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    Prepare(c.number);
    AddNumericRow({c.row0});
    AddNumericRow({c.row1});
    // The option indices follow the setups' option lists. For the CUSUM chart, 3 is the mask
    // centre and 4 is H; for the P chart, 1 is the target proportion; 0 is the multiple of sigma.
    if (c.option != 99) SetOption(c.option, c.value);
    Run(c.number);
    EXPECT_TRUE(Reports.empty()) << c.label;
    // For the billion-subgroup case, group numbers 0 and 1e9 ask for 1000000001 slots, and that
    // count is the value the message reports.
    EXPECT_EQ(BoxText(), c.message) << c.label;
  }
}

// The P chart: proportions in column 1, the average and the estimated target on the row after the
// blank one, and per-sample limits on the chart.
TEST_F(ControlChartTest, PChartAgainstItsFormula) {
  Prepare(10105);
  AddAttributes();
  DoCCPChart(Context());
  const TReport& r = Only();
  EXPECT_EQ(r.Text(2, 1), "Proportion");
  for (int j = 0; j < 20; ++j) ExpectNearScaled(r.Number(kFirst + j, 1), kP[j], 1e-15, "proportion");
  const int row = kFirst + 21;
  EXPECT_EQ(r.Text(row, 0), "Average Observed Proportion");
  ExpectNearScaled(r.Number(row, 1), kPLimits[0], 1e-15, "average");
  // With no target typed, the target is the observed average.
  ExpectNearScaled(r.Number(row, 3), kPLimits[0], 1e-15, "estimated target");
  const TBufChartRec& chart = r.Charts.at(0);
  EXPECT_EQ(chart.Title, "P Chart of defects");
  for (int j = 0; j < 20; ++j) {
    ExpectNearScaled(chart.Series[2].Y[j], kPLimits[1 + j], 1e-14, "LCL");
    ExpectNearScaled(chart.Series[3].Y[j], kPUcl[j], 1e-14, "UCL");
  }
  ExpectAxisHoldsEverything(chart);
  // A proportion's axis does not go below 0 (it began at -0.0094).
  ExpectAxisFitsPointsAndLimits(chart, "P chart", true);
  EXPECT_GE(chart.ValueAxis.Min, 0);
}

// A sample size typed once applies to every count: the second proportion is 10 / 50 = 0.2.
TEST_F(ControlChartTest, PChartSizesTypedOnceAndProportionsAboveOne) {
  Prepare(10105);
  AddNumericRow({{5, 10, 2}}, {"x"});
  AddTypedRow("50");
  DoCCPChart(Context());
  EXPECT_EQ(Only().Number(kFirst + 1, 1), 0.2);

  Reports.clear();
  Prepare(10105);
  AddNumericRow({{5, 60, 2}}, {"x"});
  AddTypedRow("50");
  DoCCPChart(Context());
  // 60 / 50 = 1.2 stops the analysis with this message.
  EXPECT_EQ(BoxText(), "The analysis stopped with an error:\r\nPChart Error: Proportions greater than 1 are present.");
  // The report already begun is still handed back, holding at least its title.
  ASSERT_EQ(Reports.size(), 1u);  // the report so far
  EXPECT_EQ(Reports[0].Text(0, 0), "P Chart");
}

// The C chart of 100 counts: the total and the mean share one row, and the LCL and the UCL share
// the next.
TEST_F(ControlChartTest, CChartOfDiscoveries) {
  Prepare(10106);
  AddNumericRow({kDiscoveries}, {"discoveries"});
  DoCCCChart(Context());
  const TReport& r = Only();
  const int row = kFirst + 101;
  EXPECT_EQ(r.Text(row, 0), "Total Nonconformities");
  EXPECT_EQ(r.Number(row, 1), kC[0]);
  ExpectNearScaled(r.Number(row, 3), kC[1], 1e-15, "mean");
  EXPECT_EQ(r.Number(row + 1, 1), kC[2]);
  ExpectNearScaled(r.Number(row + 1, 3), kC[3], 1e-15, "UCL");
  const TBufChartRec& chart = r.Charts.at(0);
  EXPECT_EQ(chart.ValueAxis.Title, "Nonconformities");
  // The largest count (12) lies above the UCL and the LCL is 0: 12 + 5 % of 12 out to the next tick of 2, and a
  // count's axis starts at 0.
  EXPECT_DOUBLE_EQ(chart.ValueAxis.Max, 14);
  EXPECT_EQ(chart.ValueAxis.Min, 0);
  EXPECT_EQ(chart.ValueAxis.Unit, 2);
  ExpectAxisHoldsEverything(chart);
}

// The U chart of the attribute data. Its u-bar matches the average proportion, since both divide
// the same total of defects by the same total of sizes.
TEST_F(ControlChartTest, UChartAgainstItsFormula) {
  Prepare(10107);
  AddAttributes();
  DoCCUChart(Context());
  const TReport& r = Only();
  EXPECT_EQ(r.Text(2, 2), "Defects Per Unit");
  const TBufChartRec& chart = r.Charts.at(0);
  for (int j = 0; j < 20; ++j) ExpectNearScaled(chart.Series[3].Y[j], kUUcl[j], 1e-14, "UCL");
  ExpectNearScaled(chart.Series[1].Y[0], kPLimits[0], 1e-15, "mean defects per unit");
  ExpectAxisHoldsEverything(chart);
}

// The X-bar limits come from the pooled standard deviation within the subgroups: a subgroup shifted by 0.01
// (within the limits of the standard deviation of all rings, 74.0159) falls above them; unequal subgroups get
// limits by their own sizes.
TEST_F(ControlChartTest, XbarLimitsFromTheVariationWithinSubgroups) {
  // Group 10's five rings are shifted by 0.01, which moves its mean from 74.0056 to 74.0156. That
  // is above the UCL of 74.01526, while the other subgroups are unchanged.
  const TCsv csv = ReadCsv("piston.csv");
  const a1d groups = csv.Numbers(0), rings = csv.Numbers(1);
  {
    a1d shifted = rings;
    for (std::size_t i = 0; i < shifted.size(); ++i)
      if (groups[i] == 10) shifted[i] += 0.01;
    Prepare(10101);
    AddNumericRow({groups});
    AddNumericRow({shifted});
    DoCCXbar(Context());
    const TReport& r = Only();
    const int row = kFirst + 9;
    ExpectNearScaled(r.Number(row, 2), 74.015600000000006, 1e-14, "shifted mean");
    ExpectNearScaled(r.Number(row, 4), 73.987555664456849, 1e-14, "LCL");
    ExpectNearScaled(r.Number(row, 5), 74.015260335543147, 1e-14, "UCL");
    // The shifted mean must fall outside the limits, which is what pooling the spread within
    // subgroups achieves.
    EXPECT_GT(r.Number(row, 2), r.Number(row, 5));
  }
  Reports.clear();
  a1d g, x;
  // Dropping the rings at indices 0, 1 and 10 leaves group 1 with 3 rings, group 2 with 5 and
  // group 3 with 4. The smallest group gets the widest limits.
  for (std::size_t i = 0; i < rings.size(); ++i)
    if (i != 0 && i != 1 && i != 10) {
      g.push_back(groups[i]);
      x.push_back(rings[i]);
    }
  Prepare(10101);
  AddNumericRow({g});
  AddNumericRow({x});
  DoCCXbar(Context());
  const TReport& r = Only();
  const double lcl[] = {73.983031393512235, 73.987094510241661, 73.985446417377986};
  const double ucl[] = {74.019083360586123, 74.015020243856696, 74.016668336720372};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(r.Number(kFirst + j, 1), (j == 0 ? 3 : j == 1 ? 5 : 4));
    ExpectNearScaled(r.Number(kFirst + j, 4), lcl[j], 1e-14, "LCL " + std::to_string(j + 1));
    ExpectNearScaled(r.Number(kFirst + j, 5), ucl[j], 1e-14, "UCL " + std::to_string(j + 1));
  }
}

// A target typed as a real number, the mask centred on subgroup 10.
TEST_F(ControlChartTest, CusumWithATypedTarget) {
  // Option 1 set to false makes the typed value in option 2 the target, and option 3 centres the
  // mask on subgroup 10.
  Prepare(10104);
  AddPiston();
  SetOption(1, false);
  SetOption(2, 74.004);
  SetOption(3, 10.0);
  DoCCCUSUMChart(Context());
  const TReport& r = Only();
  // First cumulative sum 73.9988 - 74.004 = -0.0052. The last is 25 * (74.001008 - 74.004) =
  // -0.0748.
  EXPECT_NEAR(r.Number(kFirst, 4), -0.0052000000000020918, 1e-12);
  EXPECT_NEAR(r.Number(kFirst + 24, 4), -0.074800000000124101, 1e-12);
  EXPECT_DOUBLE_EQ(r.Number(kFirst + 28, 1), 74.004);
  const TBufChartRec& chart = r.Charts.at(0);
  EXPECT_NEAR(chart.Series[2].Y[0], -0.067323574539542963, 1e-12);
  EXPECT_NEAR(chart.Series[2].Y[9], -0.046293446842171522, 1e-12);
  // The arms end at the group they are centred on.
  for (int j = 10; j < 25; ++j) EXPECT_TRUE(std::isnan(chart.Series[2].Y[j]) && std::isnan(chart.Series[3].Y[j])) << j;
  // The option is a real number in the Advanced Options.
  EXPECT_EQ(VarType(SetupOf(10104).Options.at(2).Value), varDouble);
}

// With a target proportion the centre line is the target, the value the limits are centred on.
TEST_F(ControlChartTest, PChartCentredOnItsTarget) {
  // With target 0.1, the limits are 0.1 +- 3 * sqrt(0.1 * 0.9 / n). For the first sample (n = 116,
  // 12 / 116 = 0.1034) that gives 0.01644 and 0.18356.
  Prepare(10105);
  AddAttributes();
  SetOption(1, 0.1);
  DoCCPChart(Context());
  const TReport& r = Only();
  ExpectNearScaled(r.Number(kFirst + 21, 1), kPLimits[0], 1e-15, "average observed");
  // The observed average still appears in column 1; column 3 shows the typed target.
  EXPECT_DOUBLE_EQ(r.Number(kFirst + 21, 3), 0.1);
  const TBufChartRec& chart = r.Charts.at(0);
  const a1d sizes = ReadCsv("attributes.csv").Numbers(1);
  for (int j = 0; j < 20; ++j) {
    EXPECT_DOUBLE_EQ(chart.Series[1].Y[j], 0.1);
    EXPECT_NEAR(chart.Series[2].Y[j], std::max(0.0, 0.1 - 3 * std::sqrt(0.09 / sizes[j])), 1e-15);
    EXPECT_NEAR(chart.Series[3].Y[j], 0.1 + 3 * std::sqrt(0.09 / sizes[j]), 1e-15);
  }
  EXPECT_NEAR(chart.Series[2].Y[0], 0.016437097820326665, 1e-15);
  EXPECT_NEAR(chart.Series[3].Y[0], 0.18356290217967336, 1e-15);
}

// Every control chart's value axis spans its points and limits with a small margin, whatever their magnitude.
TEST_F(ControlChartTest, ValueAxisOfEveryChartFitsPointsAndLimits) {
  // Piston data feeds 10101 to 10104, the discoveries feed 10106, and the attribute data feeds
  // 10105 and 10107. The attribute charts (10105 and above) are checked with the axis floor at 0.
  for (const std::int32_t number : {10101, 10102, 10103, 10104, 10105, 10106, 10107}) {
    Reports.clear();
    Prepare(number);
    if (number <= 10104)
      AddPiston();
    else if (number == 10106)
      AddNumericRow({kDiscoveries}, {"discoveries"});
    else
      AddAttributes();
    Run(number);
    ExpectAxisFitsPointsAndLimits(Only().Charts.at(0), std::to_string(number), number >= 10105);
  }
}

// A subgroup of one measurement has no standard deviation: "#N/A", not 0.
TEST_F(ControlChartTest, XbarSubgroupOfOneHasNoStandardDeviation) {
  // Group 2 has the single value 5. Its mean is listed, but its standard deviation is NaN.
  Prepare(10101);
  AddNumericRow({{1, 1, 2, 3, 3}});
  AddNumericRow({{1, 3, 5, 7, 11}});
  DoCCXbar(Context());
  const TReport& r = Only();
  EXPECT_DOUBLE_EQ(r.Number(kFirst, 3), std::sqrt(2.0));  // sd(c(1, 3))
  EXPECT_TRUE(std::isnan(r.Number(kFirst + 1, 3)));
  EXPECT_EQ(r.Number(kFirst + 1, 2), 5);
  EXPECT_DOUBLE_EQ(r.Number(kFirst + 2, 3), std::sqrt(8.0));  // sd(c(7, 11))
}

// The table's limits lie about the grand mean also below zero; the V-mask ends at the group it is centred on,
// chosen by the number the table shows.
TEST_F(ControlChartTest, CusumLimitsBelowZeroAndTheMaskOnANumberedGroup) {
  // Shifting every ring by -100 moves the table's limits by exactly -100, so they are still placed
  // about the grand mean.
  Prepare(10104);
  AddPiston(-100);
  DoCCCUSUMChart(Context());
  {
    const TReport& r = Only();
    ExpectNearScaled(r.Number(kFirst + 27, 3), kCusumBelowZero[0], 1e-14, "LCL");
    ExpectNearScaled(r.Number(kFirst + 27, 5), kCusumBelowZero[1], 1e-14, "UCL");
  }
  Reports.clear();
  Prepare(10104);
  const TCsv csv = ReadCsv("piston.csv");
  a1d groups = csv.Numbers(0);
  // Doubling the group numbers gives 2, 4, ..., 50. Option 3 = 10 then picks the fifth subgroup by
  // the number shown in the table, not the tenth by position.
  for (double& v : groups) v *= 2;
  AddNumericRow({groups});
  AddNumericRow({csv.Numbers(1)});
  SetOption(3, 10.0);
  DoCCCUSUMChart(Context());
  const TReport& r = Only();
  EXPECT_EQ(r.Number(kFirst + 4, 0), 10);
  const TBufChartRec& chart = r.Charts.at(0);
  for (int j = 0; j < 25; ++j) {
    if (j < 5) {
      EXPECT_NEAR(chart.Series[2].Y[j], kCusumGapsArms[j], 1e-12) << "lower arm " << j;
      EXPECT_NEAR(chart.Series[3].Y[j], kCusumGapsArms[5 + j], 1e-12) << "upper arm " << j;
    } else {
      EXPECT_TRUE(std::isnan(chart.Series[2].Y[j]) && std::isnan(chart.Series[3].Y[j])) << j;
    }
  }
}

// Inspection units are real numbers, picked as a column or typed once.
TEST_F(ControlChartTest, UChartInspectionUnitsAreReal) {
  // The units column holds fractions such as 0.75, and each u is count over units. For example, 4
  // / 0.75 = 5.333.
  Prepare(10107);
  AddNumericRow({{3, 5, 2, 7, 4}}, {"d"});
  AddNumericRow({{2.5, 1.5, 2, 3.5, 0.75}}, {"units"});
  DoCCUChart(Context());
  {
    const TReport& r = Only();
    ExpectNearScaled(r.Number(kFirst + 6, 3), kURealUnits[0], 1e-15, "u-bar");
    const TBufChartRec& chart = r.Charts.at(0);
    for (int j = 0; j < 5; ++j) {
      ExpectNearScaled(r.Number(kFirst + j, 2), kURealUnits[1 + j], 1e-15, "u");
      EXPECT_NEAR(chart.Series[2].Y[j], kURealUnits[6 + j], 1e-15) << "LCL " << j;
      ExpectNearScaled(chart.Series[3].Y[j], kURealUnits[11 + j], 1e-14, "UCL");
    }
  }
  Reports.clear();
  Prepare(10107);
  AddNumericRow({{3, 5, 2}}, {"d"});
  AddTypedRow("2.5");
  DoCCUChart(Context());
  const TReport& r = Only();
  ExpectNearScaled(r.Number(kFirst + 4, 3), kUTypedUnits[0], 1e-15, "u-bar");
  ExpectNearScaled(r.Charts.at(0).Series[3].Y[0], kUTypedUnits[1], 1e-14, "UCL");
}

// A sample keeps the number of its row when an earlier row is blank, in the table and on the chart.
TEST_F(ControlChartTest, AttributeSamplesKeepTheirRowNumbers) {
  // A blank count, or a blank size, removes that sample, but the following samples keep their row
  // numbers. Counts {3, NaN, 5, 2} give numbers {1, 3, 4}.
  const struct {
    std::int32_t number;
    a1d counts, sizes;
    const char* typed;
    a1d numbers;
  } cases[] = {
      {10106, {3, kNaN, 5, 2}, {}, nullptr, {1, 3, 4}},
      {10105, {1, 2, 3, 4}, {10, kNaN, 10, 10}, nullptr, {1, 3, 4}},
      {10107, {kNaN, 2, 3}, {}, "5", {2, 3}},
      {10107, {1, 2, kNaN, 3, kNaN}, {4, 4, 4, 4, 4}, nullptr, {1, 2, 4}},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Prepare(c.number);
    AddNumericRow({c.counts});
    if (c.typed)
      AddTypedRow(c.typed);
    else if (!c.sizes.empty())
      AddNumericRow({c.sizes});
    Run(c.number);
    const TReport& r = Only();
    const TBufChartRec& chart = r.Charts.at(0);
    EXPECT_EQ(chart.Series[0].X, c.numbers) << c.number;
    for (std::size_t j = 0; j < c.numbers.size(); ++j)
      EXPECT_EQ(r.Number(kFirst + static_cast<int>(j), 0), c.numbers[j]) << c.number << " row " << j;
    // The summary row follows the samples after one blank row. Only the P chart labels it with the
    // average proportion.
    EXPECT_EQ(r.Text(kFirst + static_cast<int>(c.numbers.size()) + 1, 0),
              c.number == 10105 ? "Average Observed Proportion" : "Total Nonconformities");
  }
}

// --- the compute steps alone -------------------------------------------------------------------------------

// The piston rings as the read step leaves them: the 25 subgroups of 5 in group order.
TSubgroups PistonSubgroups() {
  // A new subgroup starts whenever the group number differs from the previous row's, so the rows
  // must be in group order, as piston.csv is.
  const TCsv csv = ReadCsv("piston.csv");
  const a1d groups = csv.Numbers(0);
  TSubgroups g;
  g.Name = "diameter";
  g.Measurements = csv.Numbers(1);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (g.GroupNumbers.empty() || g.GroupNumbers.back() != groups[i]) {
      g.GroupNumbers.push_back(groups[i]);
      g.Values.emplace_back();
    }
    g.Values.back().push_back(g.Measurements[i]);
  }
  return g;
}

// The sizes must match first; the values are then compared with ExpectNearScaled's tolerance.
void ExpectEveryNear(const a1d& Actual, const a1d& Expected, double Tol, const std::string& What) {
  ASSERT_EQ(Actual.size(), Expected.size()) << What;
  for (std::size_t j = 0; j < Expected.size(); ++j) ExpectNearScaled(Actual[j], Expected[j], Tol, What);
}

// The compute steps are checked without a report: the statistics and the lines must match the
// values the report tests read from the table.
TEST(ControlChartCompute, SubgroupChartsOfPistonRings) {
  const TSubgroups g = PistonSubgroups();
  ASSERT_EQ(g.CommonCount(), 5u);

  const TSubgroupChart xbar = ComputeXbarChart(g, 3);
  ExpectEveryNear(xbar.Stats.Means, kMeans, 1e-14, "mean");
  ExpectEveryNear(xbar.Stats.StdDevs, kSds, 1e-9, "standard deviation");
  ExpectEveryNear(xbar.Stats.Ranges, kRanges, 1e-12, "range");
  ExpectNearScaled(static_cast<double>(xbar.Stats.GrandMean), kOverall[0], 1e-11, "grand mean");
  ExpectNearScaled(static_cast<double>(xbar.Stats.Sigma), kOverall[1], 1e-11, "sigma");
  ExpectNearScaled(static_cast<double>(xbar.Stats.StdErr), kOverall[2], 1e-11, "standard error");
  // 25 subgroups of 5 give 25 * 4 = 100 degrees of freedom within subgroups.
  EXPECT_EQ(xbar.Stats.WithinDf, 100u);
  EXPECT_EQ(xbar.Lines.X, g.GroupNumbers);
  EXPECT_EQ(xbar.Lines.Values, xbar.Stats.Means);
  ExpectEveryNear(xbar.Lines.LCL, a1d(25, kXbar[0]), 1e-14, "X-bar LCL");
  ExpectEveryNear(xbar.Lines.UCL, a1d(25, kXbar[1]), 1e-14, "X-bar UCL");

  // The R and S charts: centre value and limits of the summary row, and the spread they plot.
  const struct {
    const char* label;
    TSubgroupChart chart;
    const a1d& spread;
    const a1d& expected;  // centre, LCL, UCL
    double tol;
  } spreads[] = {{"R", ComputeRChart(g, 5), kRanges, kR, 1e-12}, {"S", ComputeSChart(g, 5, 3), kSds, kS, 1e-9}};
  for (const auto& c : spreads) {
    SCOPED_TRACE(c.label);
    ExpectEveryNear(c.chart.Lines.Values, c.spread, 1e-9, "spread");
    ExpectNearScaled(static_cast<double>(c.chart.Centre), c.expected[0], c.tol, "centre");
    // Both the R and the S chart have an LCL of exactly 0 for subgroups of 5.
    EXPECT_EQ(static_cast<double>(c.chart.LCL), c.expected[1]);
    // The R chart's UCL is the tabulated D4 of 5 times the mean range, within 1e-3 of d2 and d3 by integration.
    ExpectNearScaled(static_cast<double>(c.chart.UCL), c.expected[2], c.label[0] == 'R' ? 1e-3 : c.tol, "UCL");
    // The UCL line repeats the single UCL value for each of the 25 subgroups.
    EXPECT_EQ(c.chart.Lines.UCL, a1d(25, static_cast<double>(c.chart.UCL)));
  }

  // These options reproduce the report test's default mask: the same cumulative sums and the same
  // lower arm.
  const TSubgroupChart cusum = ComputeCusumChart(g, 5, TCusumOptions{3, true, 0, 24, 4, 0.5});
  for (int j = 0; j < 25; ++j) {
    EXPECT_NEAR(cusum.Lines.Values[j], kCusum[j], 1e-12) << "cumulative sum " << j;
    EXPECT_NEAR(cusum.Lines.LCL[j], kVmaskLower[j], 1e-12) << "lower arm " << j;
  }
  EXPECT_NEAR(static_cast<double>(cusum.Centre), kCusumFit[0], 1e-12);
  ExpectNearScaled(static_cast<double>(cusum.LCL), kCusumFit[1], 1e-12, "LCL");
  ExpectNearScaled(static_cast<double>(cusum.UCL), kCusumFit[2], 1e-12, "UCL");
  ExpectNearScaled(static_cast<double>(cusum.Target), kCusumFit[3], 1e-14, "target");
}

// The samples as the read step leaves them: counts and sizes numbered 1 .. n.
TSamples AttributeSamples() {
  const TCsv csv = ReadCsv("attributes.csv");
  TSamples in;
  in.Name = "defects";
  in.Counts = csv.Numbers(0);
  in.Sizes = csv.Numbers(1);
  // Samples are numbered 1 to n, as the read step numbers rows with no blanks.
  for (std::size_t j = 0; j < in.Counts.size(); ++j) in.Numbers.push_back(static_cast<double>(j + 1));
  return in;
}

TEST(ControlChartCompute, AttributeCharts) {
  const TSamples in = AttributeSamples();
  const TAttributeChart p = ComputePChart(in, 3, 0);
  ExpectEveryNear(p.Lines.Values, kP, 1e-15, "proportion");
  ExpectNearScaled(static_cast<double>(p.Average), kPLimits[0], 1e-15, "average proportion");
  // A target of 0 asks for an estimated target, which equals the average.
  EXPECT_EQ(p.Target, p.Average);
  ExpectEveryNear(p.Lines.LCL, a1d(kPLimits.begin() + 1, kPLimits.end()), 1e-14, "P LCL");
  ExpectEveryNear(p.Lines.UCL, kPUcl, 1e-14, "P UCL");
  EXPECT_EQ(p.Lines.X, in.Numbers);

  const TAttributeChart u = ComputeUChart(in, 3);
  ExpectNearScaled(static_cast<double>(u.Average), kPLimits[0], 1e-15, "defects per unit");
  ExpectEveryNear(u.Lines.UCL, kUUcl, 1e-14, "U UCL");

  TSamples discoveries;
  discoveries.Counts = kDiscoveries;
  // The C chart uses no sizes, so only counts and numbers are filled in.
  discoveries.Numbers = a1d(kDiscoveries.size());
  const TAttributeChart c = ComputeCChart(discoveries, 3);
  EXPECT_EQ(static_cast<double>(c.Total), kC[0]);
  ExpectNearScaled(static_cast<double>(c.Average), kC[1], 1e-15, "mean count");
  EXPECT_EQ(static_cast<double>(c.LCL), kC[2]);
  ExpectNearScaled(static_cast<double>(c.UCL), kC[3], 1e-15, "UCL");

  TSamples above;
  above.Counts = {5, 60, 2};
  above.Sizes = {50, 50, 50};
  above.Numbers = {1, 2, 3};
  // The compute step throws on a proportion above 1 (60 / 50 = 1.2), the same case in which the
  // report path shows its error message.
  EXPECT_THROW(ComputePChart(above, 3, 0), std::runtime_error);
}

}  // namespace
}  // namespace numbra::test
