// Procedures 1001 and 1013 from input rows to the flushed report: every statistic against R on data sets that R
// ships, series that defeat a one-pass formula, the histogram bins against cut(..., right = FALSE), the chart in
// the saved workbook, the grouping of 1013 and the skeleton's three paths. Expected values:
// tests/reference/descriptive_stats.R and tests/reference/descriptive_stats_offset.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include "frame/globals.h"
#include "frame/procedure_runs.h"
#include "frame/report_writer.h"
#include "numeric/series_stats.h"
#include "platform/spreadsheet.h"
#include "procedures/correlation.h"
#include "procedures/descriptive_stats.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

// One statistics block as R computes it: column 1 from row 1 (mean .. mode) and column 3 from row 0
// (skewness .. median absolute deviation).
struct TExpectedBlock {
  // Name is compared with the text in the block's title brackets: a column name for 1001, "column
  // - group" for 1013.
  const char* Name;
  int Count;
  // Column1 holds Mean through Mode, so index r is read at row title + 2 + r. kNaN stands where R
  // gives no mode.
  std::array<double, 16> Column1;
  // Column3 holds Skewness through MAD, read from row title + 1 + r, so Skewness sits beside
  // Count; index 15 is the IQR (Q3 - Q1).
  std::array<double, 17> Column3;
};

// 1001 mtcars
const std::vector<TExpectedBlock> kMtcars = {
    {"mpg", 32,
     {20.090624999999999, 17.917678508746242, 22.263571491253757, 36.324102822580642, 6.0269480520891037, 1.0654239593728145, 10.4, 33.899999999999999, 23.5, 642.89999999999998, 34.093566699930065, 14042.309999999999, 1126.0471874999998, 19.25006404155361, 18.440916575491478, kNaN},
     {0.64043986403188546, 0.39477101697586137, 2.7994667902845034, 0.68832162221220206, 0.67237713762908269, -0.022006291424084119, 0.29998808160966139, 4.7144531249999995, 35.188974609374995, 133.68672198486328, 3466.4787610058775, 19.199999999999999, 1.3353109105166034, 15.425000000000001, 22.800000000000001, 7.375, 3.6500000000000004}},
    {"hp", 32,
     {146.6875, 121.96794986840059, 171.40705013159939, 4700.8669354838712, 68.562868489320593, 12.120317311600012, 52, 335, 283, 4694, 387.85015397120037, 834278, 145726.875, 131.88367883954564, 118.2288915187372, kNaN},
     {0.76143563613336229, 0.39477101697586137, 3.0522327284039958, 0.68832162221220206, 0.79940669259563835, 0.27521158753711217, 0.46740771019562399, 56.48046875, 4553.96484375, 234000.99755859375, 63299020.836135864, 123, 15.190565035378091, 96.5, 180, 83.5, 52}},
    {"wt", 32,
     {3.2172499999999999, 2.8644784729833357, 3.5700215270166646, 0.95737896774193554, 0.97845744298969672, 0.17296847326011605, 1.5129999999999999, 5.4240000000000004, 3.9110000000000005, 102.952, 5.5349911443237136, 360.90107, 29.678748000000002, 3.070188567120812, 2.9182632148103544, 3.4399999999999999},
     {0.44378553550607758, 0.39477101697586137, 3.1724705401587348, 0.68832162221220206, 0.46591610679298706, 0.41659466963492586, 0.3041285081947927, 0.73018749999999999, 0.92746087500000007, 0.39638438695312522, 2.7289073669709025, 3.3250000000000002, 0.21678383284678149, 2.5812499999999998, 3.6099999999999999, 1.0287500000000001, 0.51749999999999985}},
    {"qsec", 32,
     {17.848749999999999, 17.204488260660742, 18.493011739339256, 3.1931661290322575, 1.7869432360968429, 0.31588991995987786, 14.5, 22.899999999999999, 8.3999999999999986, 571.15999999999997, 10.108477438716092, 10293.4802, 98.988149999999976, 17.763114927641677, 17.678199777069725, kNaN},
     {0.38704555139731817, 0.39477101697586137, 3.553753341145792, 0.68832162221220206, 0.40634662924049686, 0.86493065286453463, 0.10011587568299421, 1.3761718749999998, 3.0933796874999993, 2.1057748007812553, 34.005858226691885, 17.710000000000001, 0.39590930252117673, 16.892499999999998, 18.899999999999999, 2.0075000000000003, 0.95500000000000007}}};

// 1001 longley
const std::vector<TExpectedBlock> kLongley = {
    {"GNP", 16,
     {387.69843750000001, 334.73461375132285, 440.66226124867723, 9879.3536593291683, 99.394937795287987, 24.848734448821997, 234.28899999999999, 554.89400000000001, 320.60500000000002, 6203.1750000000002, 397.57975118115195, 2553151.5599290002, 148190.30488993751, 375.26335875786998, 362.58960212246831, kNaN},
     {0.025284805581283681, 0.50996266481443908, 1.8819300683957969, 0.77851312175859866, 0.027979323122401159, -1.0720210580168779, 0.25637177811759426, 82.593562500000004, 9261.8940556210946, 22537.686418980025, 161437007.65785795, 381.42700000000002, 31.14327017910729, 317.88100000000003, 454.08549999999997, 136.20449999999994, 79.973500000000001}},
    {"Unemployed", 16,
     {319.33125000000001, 269.53716512775333, 369.12533487224664, 8732.2342916666676, 93.446424713129971, 23.361606178282493, 187, 480.60000000000002, 293.60000000000002, 5109.3000000000002, 373.78569885251989, 1762542.6699999999, 130983.51437500001, 306.16899026501346, 293.03749781386119, kNaN},
     {0.15811786213764445, 0.50996266481443908, 1.9347119955061576, 0.77851312175859866, 0.17496795622771921, -0.9980683579446693, 0.2926316316149139, 78.78125, 8186.4696484375008, 117118.61225244129, 129661080.49742819, 314.35000000000002, 29.279431293638581, 234.82499999999999, 384.25, 149.42500000000001, 78.750000000000014}},
    {"Employed", 16,
     {65.317000000000007, 63.445604160911969, 67.188395839088059, 12.333921733333334, 3.5119683559698163, 0.87799208899245407, 60.170999999999999, 70.551000000000002, 10.380000000000003, 1045.0720000000001, 14.047873423879265, 68445.976649999997, 185.008826, 65.228056062203862, 65.138785931474885, kNaN},
     {-0.094309599734734975, 0.50996266481443908, 1.6485215050220419, 0.77851312175859866, -0.10435985976003315, -1.3990495396669191, 0.053768059708342635, 3.0153750000000001, 11.563051625, -3.7082123722502689, 220.41418782263125, 65.504000000000005, 1.1003998975854115, 62.712499999999991, 68.290500000000009, 5.5780000000000172, 2.9079999999999941}}};

// 1013 iris
const std::vector<TExpectedBlock> kIrisSepalLength = {
    {"Sepal.Length - setosa", 50,
     {5.0060000000000002, 4.9058235392992637, 5.1061764607007367, 0.12424897959183676, 0.35248968721345131, 0.049849569625391298, 4.2999999999999998, 5.7999999999999998, 1.5, 250.30000000000001, 2.4924784812695648, 1259.0900000000001, 6.0882000000000014, 4.9938410559957847, 4.9816814000259901, kNaN},
     {0.1164539274920306, 0.32641733974964349, 2.6542353244175367, 0.59754513521565344, 0.12008698599540614, -0.25268879622365942, 0.070413441313114528, 0.27072000000000002, 0.12176400000000002, 0.0049480319999999408, 0.039352944912000004, 5, 0.062477170350596252, 4.7999999999999998, 5.2000000000000002, 0.40000000000000036, 0.20000000000000018}},
    {"Sepal.Length - versicolor", 50,
     {5.9359999999999999, 5.7893057831068262, 6.0826942168931737, 0.26643265306122449, 0.51617114706386336, 0.072997623668339284, 4.9000000000000004, 7, 2.0999999999999996, 296.80000000000001, 3.649881183416964, 1774.8599999999999, 13.055200000000001, 5.9139793613105329, 5.8919359653115446, kNaN},
     {0.10218956951840927, 0.32641733974964349, 2.4011726592327194, 0.59754513521565344, 0.10537761729396025, -0.53300954103609677, 0.086956055772214172, 0.42143999999999998, 0.261104, 0.013634112000000068, 0.163700663552, 5.9000000000000004, 0.091488953733966177, 5.5999999999999996, 6.2999999999999998, 0.70000000000000018, 0.35000000000000009}},
    {"Sepal.Length - virginica", 50,
     {6.5880000000000001, 6.407285019117503, 6.7687149808824971, 0.40434285714285723, 0.63587959327443211, 0.08992695448449893, 4.9000000000000004, 7.9000000000000004, 3, 329.39999999999998, 4.4963477242249468, 2189.9000000000001, 19.812800000000003, 6.5577945159910662, 6.527358227285581, 6.2999999999999998},
     {0.11444474247296361, 0.32641733974964349, 2.912057768408336, 0.59754513521565344, 0.11801511964926348, 0.032904416335297719, 0.096520885439349141, 0.50256000000000001, 0.39625600000000005, 0.028546944000000012, 0.45724786739200002, 6.5, 0.11270672338115002, 6.2250000000000005, 6.9000000000000004, 0.67499999999999982, 0.40000000000000036}}};

// 1013 ToothGrowth
const std::vector<TExpectedBlock> kToothGrowthLen = {
    {"len - OJ", 30,
     {20.663333333333334, 18.196776300636728, 23.12989036602994, 43.633436781609191, 6.605561049722362, 1.2060049306368139, 8.1999999999999993, 30.899999999999999, 22.699999999999999, 619.89999999999998, 36.180147919104414, 14074.57, 1265.3696666666667, 19.398726762267263, 17.904150250202534, 26.399999999999999},
     {-0.55049981440664497, 0.40524421513489028, 2.1076011424078489, 0.70028441321287038, -0.57990756182550485, -0.83104044044357661, 0.31967548232242438, 5.5306666666666668, 42.178988888888888, -150.80002859259272, 3749.5638601551855, 22.699999999999999, 1.5115030292393179, 15.524999999999999, 25.725000000000001, 10.200000000000003, 3.6999999999999993}},
    {"len - VC", 30,
     {16.963333333333335, 13.876747503329197, 20.049919163337474, 68.327229885057463, 8.2660286646646384, 1.5091634535403762, 4.2000000000000002, 33.899999999999999, 29.699999999999999, 508.89999999999998, 45.274903606211282, 10614.129999999999, 1981.4896666666666, 14.776714646940183, 12.467457970785103, kNaN},
     {0.2900363941704539, 0.40524421513489028, 2.2179817473408932, 0.70028441321287038, 0.30553016328504462, -0.69978096447161009, 0.48728799359390673, 6.6542222222222227, 66.049655555555546, 155.6891447407404, 9676.0717955329619, 16.5, 1.8914558918420374, 11.199999999999999, 23.100000000000001, 11.900000000000002, 6.25}}};

// Rows of a report: the alpha row, then per series its title and 17 rows of statistics (and 20 for a chart).
constexpr int kBlockRows = 18;
// A histogram adds these rows after its block, so with one chart the second title sits at 1 + 18 +
// 20 = 39.
constexpr int kChartRows = 20;

// Relative tolerance of every figure (test_compare.h ExpectRelative).
constexpr double kRel = 1e-12;

// The runs of 1001, 1013 and 1008 on a run context, their options at the defaults until a test sets them.
class DescriptiveStatsTest : public ContextProcedureTest {
 protected:
  // Every test starts with no histogram, no overlay and 10 intervals, whatever an earlier test on
  // the same fixture set.
  void SetUp() override {
    ContextProcedureTest::SetUp();
    // The count is passed as std::int32_t so the TVariant holds an integer; the skeleton cases
    // check that a string such as "ten" is refused.
    SetDescriptiveOptions(false, false, std::int32_t{10});
  }
  // The three options of the descriptive statistics, as the Advanced Options dialog leaves them.
  void SetDescriptiveOptions(bool Histogram, bool Overlay, TVariant Intervals) {
    // The options are rebuilt from the 1001 setup on each call, so a call sets all three and keeps
    // nothing from a previous one.
    Options = SetupOptions(DescriptiveStatsSetup1001());
    Options[kDSOptHistogram].Value = Histogram;
    Options[kDSOptOverlay].Value = Overlay;
    Options[kDSOptIntervals].Value = std::move(Intervals);
  }
};

// Block i's title is at 1 + i * rowsPerSeries because row 0 holds the alpha row; with 18 rows per
// block, block 2's title is row 37. Only expected.size() blocks are checked, so any later blocks
// of the report go unchecked.
void ExpectBlocks(const TReport& report, const std::vector<TExpectedBlock>& expected, int rowsPerSeries) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TExpectedBlock& e = expected[i];
    const int title = 1 + static_cast<int>(i) * rowsPerSeries;
    // The trace names the series, so a failure shows which block it belongs to.
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(report.Text(title, 0), "Variable #" + std::to_string(i + 1) + " (" + e.Name + ")");
    // Count must be stored as an integer cell, not a double, before its value is compared.
    ASSERT_TRUE(report.At(title + 1, 1).IsInteger());
    EXPECT_EQ(report.At(title + 1, 1).AsInteger(), e.Count);
    // Each figure's message is the label in column 0 of the same row, so a mismatch names the
    // statistic as the report prints it.
    for (int r = 0; r < 16; ++r)
      ExpectRelative(report.Number(title + 2 + r, 1), e.Column1[r], kRel, report.Text(title + 2 + r, 0));
    // Column 3 starts one row higher than column 1 and is labelled by column 2.
    for (int r = 0; r < 17; ++r)
      ExpectRelative(report.Number(title + 1 + r, 3), e.Column3[r], kRel, report.Text(title + 1 + r, 2));
  }
}

// Each data set goes through the whole procedure, from input rows to the captured report, and
// every figure of every expected block is checked against R.
TEST_F(DescriptiveStatsTest, StatisticsEqualRsOnItsDataSets) {
  struct Case {
    const char* Title;
    const char* File;
    bool Grouped;  // 1013: column 0 split by the labels of column 1
    const std::vector<TExpectedBlock>* Expected;
  };
  // The CSV files hold R's data sets; the expected blocks cover only the columns listed, in file
  // order.
  const Case cases[] = {{"1001 mtcars", "mtcars.csv", false, &kMtcars},
                        {"1001 longley", "longley.csv", false, &kLongley},
                        {"1013 iris", "iris.csv", true, &kIrisSepalLength},
                        {"1013 ToothGrowth", "toothgrowth.csv", true, &kToothGrowthLen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // Clearing Rows and Reports lets each case run on its own input alone and produce exactly one
    // report.
    Rows.clear();
    Reports.clear();
    const TCsv csv = ReadCsv(c.File);
    if (c.Grouped) {
      // For 1013 only column 0 is numeric and column 1 supplies the group labels, so the blocks
      // come out as "Sepal.Length - setosa" and so on.
      AddNumericRow({csv.Numbers(0)}, {csv.Names[0]});
      AddTextRow(csv.Columns[1], csv.Names[1]);
      DoDescriptiveStats_Pre2(Context());
    } else {
      a2d columns;
      // Every CSV column becomes a series, so mtcars yields more blocks than kMtcars checks. The
      // checked blocks are the first four, in that order.
      for (std::size_t k = 0; k < csv.Names.size(); ++k) columns.push_back(csv.Numbers(k));
      AddNumericRow(columns, csv.Names);
      DoDescriptiveStats_Pre1(Context());
    }
    // Clean data raises no message box.
    EXPECT_EQ(Boxes.count(), 0u);
    ASSERT_EQ(Reports.size(), 1u);
    // The histogram is off by default, so blocks follow each other every 18 rows with no chart
    // rows between them.
    ExpectBlocks(Reports[0], *c.Expected, kBlockRows);
  }
}

// The compute step alone: each mtcars column's record holds R's figures, its values kept for the histogram.
TEST(DescriptiveStatsCompute, RecordHoldsRsFigures) {
  // This check bypasses the report and calls ComputeDescriptiveStats directly, so a layout fault
  // and a computing fault show up separately.
  const TCsv csv = ReadCsv("mtcars.csv");
  for (std::size_t k = 0; k < kMtcars.size(); ++k) {
    const TExpectedBlock& e = kMtcars[k];
    SCOPED_TRACE(e.Name);
    SData series;
    series.Values = csv.Numbers(k);
    series.Name = e.Name;
    // An alpha of 0.05 gives the 95 % limits that Column1 holds at indices 1 and 2.
    const SData s = ComputeDescriptiveStats(series, 0.05);
    EXPECT_EQ(s.Name, e.Name);
    EXPECT_EQ(s.Count, e.Count);
    // The values must come back unchanged and in order, because DSHistogramBins bins them from
    // this record.
    EXPECT_EQ(s.Values, series.Values);
    // The order matches Column1, so index r here is the same figure as report row title + 2 + r.
    const Extended column1[] = {s.Mean, s.LCL, s.UCL, s.Variance, s.StdDev, s.StdErr, s.Min, s.Max,
                                s.Range, s.Sum, s.SumStdErr, s.SumSquares, s.SumSqDev, s.GeometricMean,
                                s.HarmonicMean, s.Mode};
    // The IQR is taken as Q3 - Q1 here to line up with the report's IQR row at index 15.
    const Extended column3[] = {s.Skewness, s.SkewnessStdErr, s.Kurtosis, s.KurtosisStdErr, s.SkewnessG1,
                                s.KurtosisG2, s.CoefVariation, s.MeanAbsDev, s.M2, s.M3, s.M4, s.Median,
                                s.MedianStdErr, s.Q1, s.Q3, s.Q3 - s.Q1, s.MedianAbsDev};
    // Extended is narrowed to double so it can be compared with R's doubles at the same relative
    // tolerance.
    for (std::size_t r = 0; r < e.Column1.size(); ++r)
      ExpectRelative(static_cast<double>(column1[r]), e.Column1[r], kRel, "column 1 row " + std::to_string(r));
    for (std::size_t r = 0; r < e.Column3.size(); ++r)
      ExpectRelative(static_cast<double>(column3[r]), e.Column3[r], kRel, "column 3 row " + std::to_string(r));
  }
}

// Checks the fixed labels of a block and that the alpha row and the confidence limits follow the
// context's Alpha.
TEST_F(DescriptiveStatsTest, ReportLayoutLabelsAndAlpha) {
  // An alpha of 0.01 asks for 99 % limits, checked below against t.test.
  Alpha = 0.01;
  AddNumericRow({{1, 2, 3, 4, 5}}, {});
  // Without labels, the one series takes the default name Var1.
  Labels = false;
  const TReport& r = RunToOneReport(DoDescriptiveStats_Pre1);
  EXPECT_EQ(r.SheetName, "$qnt.DS");
  EXPECT_DOUBLE_EQ(r.Scale, 1.1);
  EXPECT_EQ(r.Text(0, 0), "Alpha value (for confidence interval)");
  EXPECT_DOUBLE_EQ(r.Number(0, 1), 0.01);
  // The alpha cell must carry a percent format record at row 0, column 1; the number itself stays
  // 0.01.
  EXPECT_TRUE(std::any_of(r.Formats.begin(), r.Formats.end(),
                          [](const TBufFormatRec& f) { return f.Row == 0 && f.Col == 1 && f.Kind == fkPercent; }));
  EXPECT_EQ(r.Text(1, 0), "Variable #1 (Var1)");
  // There are 17 labels per column, both starting at row 2: Count beside Skewness, then Mean
  // through Mode beside the rest of column 2.
  const char* column0[] = {"Count", "Mean", "Mean LCL", "Mean UCL", "Variance", "Standard Deviation",
                           "Mean Standard Error", "Minimum", "Maximum", "Range", "Sum", "Sum Standard Error",
                           "Total Sum Squares", "Adjusted Sum Squares", "Geometric Mean", "Harmonic Mean", "Mode"};
  const char* column2[] = {"Skewness", "Skewness Standard Error", "Kurtosis", "Kurtosis Standard Error",
                           "Alternative Skewness (Fisher's)", "Alternative Kurtosis (Fisher's)",
                           "Coefficient of Variation", "Mean Deviation", "Second Moment", "Third Moment",
                           "Fourth Moment", "Median", "Median Error", "Percentile 25% (Q1)", "Percentile 75% (Q3)",
                           "IQR", "MAD"};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(r.Text(2 + i, 0), column0[i]);
    EXPECT_EQ(r.Text(2 + i, 2), column2[i]);
  }
  // The limits at the 1 % level, from t.test(1:5, conf.level = 0.99).
  ExpectRelative(r.Number(4, 1), -0.25558670475778478, kRel, "LCL");
  ExpectRelative(r.Number(5, 1), 6.2555867047577847, kRel, "UCL");
  EXPECT_FALSE(r.Has(1 + kBlockRows, 0));  // one series, one block
}

// The values sit near 1e9 and 1e7 but spread by tenths, so squaring them would swamp the spread.
// The figures must still hold to 12 digits.
TEST_F(DescriptiveStatsTest, OffsetSeriesKeepTwelveDigits) {
  a1d first, second{1e7 + 0.2};
  // The first series is 1e9 plus 0.1 .. 1.0, whose mean is 1e9 + 0.55 and whose sd is that of
  // 1..10 divided by 10, 0.30277.
  for (int k = 1; k <= 10; ++k) first.push_back(1e9 + k / 10.0);
  for (int k = 0; k < 500; ++k) {
    second.push_back(1e7 + 0.1);
    second.push_back(1e7 + 0.3);
  }
  AddNumericRow({first, second}, {"a", "b"});
  DoDescriptiveStats_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  struct Exact {
    double Mean, StdDev;
  };
  // The second series, one 1e7 + 0.2 and 500 pairs of ±0.1 around it, has a mean of 1e7 + 0.2. Its
  // sd differs from 0.1 in the ninth digit because the doubles near 1e7 cannot hold 0.1 and 0.3
  // exactly.
  const Exact exact[] = {{1000000000.55, 0.30276502666007726}, {10000000.2, 0.10000000055879354}};
  for (int i = 0; i < 2; ++i) {
    const int title = 1 + i * kBlockRows;
    // The mean is at title + 2 and the standard deviation at title + 6 (Column1 index 4).
    ExpectRelative(Reports[0].Number(title + 2, 1), exact[i].Mean, kRel, "mean");
    ExpectRelative(Reports[0].Number(title + 6, 1), exact[i].StdDev, kRel, "standard deviation");
  }
}

// The bin start and width are compared with the reference, and the counts with R's cut(..., right
// = FALSE) on the same breaks. A value on an edge therefore counts in the bin that starts there.
TEST(DSHistogramBins, EqualRsCutOnTheSameBreaks) {
  struct Case {
    const char* Title;
    a1d Values;
    std::int32_t Intervals;
    double Start, Width;
    a1d Counts;
  };
  const TCsv mtcars = ReadCsv("mtcars.csv");
  const TCsv longley = ReadCsv("longley.csv");
  const TCsv iris = ReadCsv("iris.csv");
  a1d oneToTen;
  for (int k = 1; k <= 10; ++k) oneToTen.push_back(k);
  // The number of counts is the number of bins, which can exceed the intervals asked for: mpg asks
  // for 10 and gets 11. For 1..10, the bins [0.5, 1.5) .. [9.5, 10.5) hold one integer each.
  const Case cases[] = {
      {"1..10 by 10", oneToTen, 10, 0.5, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"mpg by 10", mtcars.Numbers(0), 10, 9.2000000000000011, 2.4000000000000004, {2, 1, 7, 5, 5, 5, 1, 2, 2, 1, 1}},
      {"hp by 7", mtcars.Numbers(1), 7, 31, 42, {5, 10, 4, 6, 3, 3, 0, 1}},
      {"wt by 5", mtcars.Numbers(2), 5, 1.1000000000000001, 0.80000000000000004, {3, 6, 12, 8, 0, 3}},
      // fewer values than intervals: as many intervals as values
      {"Employed by 32000", longley.Numbers(2), 32000, 59.700000000000003, 0.80000000000000004,
       {2, 2, 0, 0, 2, 1, 1, 1, 1, 0, 2, 1, 2, 1, 0}},
      {"Sepal.Length by 12", iris.Numbers(0), 12, 4.1000000000000005, 0.40000000000000002,
       {4, 12, 29, 20, 24, 26, 18, 9, 3, 5}},
      // equal values, and a single one: one bin centred on the value
      {"constant", {4, 4, 4}, 10, 3.9, 0.2, {3}},
      {"single", {-250}, 10, -260, 20, {1}},
      {"zeros", {0, 0}, 10, -0.5, 1, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    SData s;
    s.Values = c.Values;
    // Only Values is filled in; the bins come from the computed record, whose minimum, maximum and
    // spread they rely on.
    const TDSHistogramBins bins = DSHistogramBins(ComputeDescriptiveStats(s, 0.05), c.Intervals);
    ExpectRelative(static_cast<double>(bins.Start), c.Start, kRel, "start");
    ExpectRelative(static_cast<double>(bins.Width), c.Width, kRel, "width");
    EXPECT_EQ(bins.Counts, c.Counts);
    // These are ASSERTs so the centre loop below cannot index past the bins. There is one more
    // edge than there are bins.
    ASSERT_EQ(bins.Centres.size(), c.Counts.size());
    ASSERT_EQ(bins.Edges.size(), c.Counts.size() + 1);
    // Centres are Start + Width / 2 + j * Width; for mpg the first is 9.2 + 1.2 = 10.4, the
    // minimum.
    for (std::size_t j = 0; j < bins.Centres.size(); ++j)
      ExpectRelative(bins.Centres[j], c.Start + c.Width / 2 + static_cast<double>(j) * c.Width, kRel, "centre");
  }
}

// With the histogram and overlay on, one chart holds the columns and an "Expected Normal" series
// on the same X.
TEST_F(DescriptiveStatsTest, HistogramWithNormalCurve) {
  const TCsv mtcars = ReadCsv("mtcars.csv");
  AddNumericRow({mtcars.Numbers(0)}, {"mpg"});
  SetDescriptiveOptions(true, true, std::int32_t{10});
  DoDescriptiveStats_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Reports[0].Charts.size(), 1u);
  const TBufChartRec& chart = Reports[0].Charts[0];
  EXPECT_EQ(chart.Title, "Histogram for mpg");
  // A legend value of 0 is part of the expected chart record.
  EXPECT_EQ(chart.Legend, 0);
  // Placed under the statistics block: sheet rows 1 + 18 .. 1 + 18 + 20, columns 0 .. 7.
  EXPECT_EQ(chart.Rect, (TBufRect{0, 1 + kBlockRows, 7, 1 + kBlockRows + kChartRows}));
  EXPECT_EQ(chart.ValueAxis.Title, "No. of obs.");
  EXPECT_EQ(chart.ValueAxis.Min, 0);
  EXPECT_EQ(chart.ValueAxis.Max, 9);  // Ceil(1.2 * 7)
  EXPECT_EQ(chart.CategoryAxis.Title, "Value");
  ASSERT_EQ(chart.Series.size(), 2u);
  EXPECT_EQ(chart.Series[0].Kind, serColumn);
  EXPECT_EQ(chart.Series[0].Name, "mpg");
  EXPECT_EQ(chart.Series[0].Color, 0xFF0000);
  // These are the same 11 counts as mpg in 10 intervals in the bins check.
  EXPECT_EQ(chart.Series[0].Y, (a1d{2, 1, 7, 5, 5, 5, 1, 2, 2, 1, 1}));
  ExpectRelative(chart.Series[0].X.front(), 10.4, kRel, "first centre");
  const TChartSeries& curve = chart.Series[1];
  EXPECT_EQ(curve.Name, "Expected Normal");
  EXPECT_EQ(curve.Color, 255);
  ASSERT_EQ(curve.Y.size(), 11u);  // one point over each of the 11 columns, at its centre
  // The curve shares the columns' X, the bin centres, so each point sits over its column.
  EXPECT_EQ(curve.X, chart.Series[0].X);
  // The expected count of each bin, n * width * dnorm(centre, mean, sd) (descriptive_stats.R), not a curve
  // scaled to 1.1 times the tallest column (1.51 times too high here).
  const a1d expected = {1.3956804838741987, 2.445802383923712,  3.6575443917482819, 4.6675688349673363,
                        5.0830542006640549, 4.7238014315915109, 3.7462038849993995, 2.5352691395000089,
                        1.4641636267696683, 0.72158590461636907, 0.3034725068356941};
  // Traced for the first bin: 32 * 2.4 * dnorm(10.4, 20.09, 6.027), with z = -1.608, gives 76.8 *
  // 0.01817 = 1.3957.
  for (std::size_t j = 0; j < expected.size(); ++j) ExpectRelative(curve.Y[j], expected[j], kRel, "expected count");
  // The next series starts below the chart.
  EXPECT_FALSE(Reports[0].Has(1 + kBlockRows, 0));
}

// Checks that the chart survives into the saved .xlsx package, not only into the buffer's chart
// record.
TEST_F(DescriptiveStatsTest, ChartLandsInTheSavedWorkbook) {
  namespace fs = std::filesystem;
  // Resetting the spreadsheet application makes NewWorkbooks below return only the book this run
  // creates.
  platform::SpreadsheetApplication().Reset();
  // The flush passes the buffer to WriteOutputSheet, so the report is written into a workbook that
  // can be saved.
  buffer_.FlushEvent = [](TOutBufSheet& b) { WriteOutputSheet(nullptr, b); };
  AddNumericRow({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"x"});
  SetDescriptiveOptions(true, false, std::int32_t{10});
  DoDescriptiveStats_Pre1(Context());
  auto books = platform::SpreadsheetApplication().NewWorkbooks();
  ASSERT_EQ(books.size(), 1u);
  // The process id in the file name keeps test processes running at the same time from writing the
  // same file.
  const fs::path path = fs::temp_directory_path() / ("numbra-ds-" + std::to_string(::getpid()) + ".xlsx");
  books[0]->SaveAs(path.string());
  // The .xlsx file is a zip package; orcus opens it to read the first chart's part.
  orcus::zip_archive_stream_fd stream(path.c_str());
  orcus::zip_archive archive(&stream);
  archive.load();
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(archive.read_file_entry("xl/charts/chart1.xml", bytes));
  const std::string xml(bytes.begin(), bytes.end());
  // The columns must be a bar chart, and the title must carry the series name.
  EXPECT_NE(xml.find("<c:barChart>"), std::string::npos);
  EXPECT_NE(xml.find("Histogram for x"), std::string::npos);
  EXPECT_EQ(xml.find("<c:lineChart>"), std::string::npos);  // no curve without the overlay option
  EXPECT_NE(xml.find("<c:cat>"), std::string::npos);         // the bins' centres label the axis
  // The error_code overload of remove reports a failure instead of throwing, so cleanup cannot
  // fail the test.
  std::error_code ec;
  fs::remove(path, ec);
  // A second reset keeps this workbook from showing up in later tests.
  platform::SpreadsheetApplication().Reset();
}

// The numbers cached in the chart XML under each <c:ELEMENT> of a series, in order: the categories (cat) or
// values (val) of every series.
std::vector<std::vector<double>> CachedNumbers(const std::string& xml, const std::string& element) {
  // Each opening tag starts a group, and every <c:v> before the next closing tag of that element
  // is parsed. The search resumes one character on, so elements that follow each other are all
  // found.
  std::vector<std::vector<double>> out;
  const std::string open = "<c:" + element + ">", close = "</c:" + element + ">";
  for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const std::size_t end = xml.find(close, at);
    std::vector<double> numbers;
    // The offset of 5 skips "<c:v>"; stod reads the leading number and stops at the "<" of
    // "</c:v>", so "<c:v>2.8</c:v>" gives 2.8.
    for (std::size_t v = xml.find("<c:v>", at); v < end; v = xml.find("<c:v>", v + 1))
      numbers.push_back(std::stod(xml.substr(v + 5)));
    out.push_back(numbers);
  }
  return out;
}

// The saved chart reads truly: its category axis shows the bins' centres (not 1, 2, 3...) and the normal curve's
// points sit on the same centres, each the expected count of its bin. Expected values: descriptive_stats.R.
TEST_F(DescriptiveStatsTest, SavedHistogramShowsTheBinsValuesAndTheCurveAtThem) {
  namespace fs = std::filesystem;
  platform::SpreadsheetApplication().Reset();
  buffer_.FlushEvent = [](TOutBufSheet& b) { WriteOutputSheet(nullptr, b); };
  AddNumericRow({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"x"});
  // Asking 1..10 for 5 intervals gives 6 bins of width 1.8, centred from 1 to 10.
  SetDescriptiveOptions(true, true, std::int32_t{5});
  DoDescriptiveStats_Pre1(Context());
  auto books = platform::SpreadsheetApplication().NewWorkbooks();
  ASSERT_EQ(books.size(), 1u);
  const fs::path path = fs::temp_directory_path() / ("numbra-dsc-" + std::to_string(::getpid()) + ".xlsx");
  books[0]->SaveAs(path.string());
  // The file is removed and the application reset before any ASSERT, so a failing check leaves no
  // temporary file or workbook behind.
  const std::string xml = platform::ReadPackagePart(path.string(), "xl/charts/chart1.xml");
  std::error_code ec;
  fs::remove(path, ec);
  platform::SpreadsheetApplication().Reset();

  const std::vector<double> centres = {1, 2.8000000000000003, 4.5999999999999996, 6.4000000000000004,
                                       8.1999999999999993, 10};
  // Traced for the first bin: 10 * 1.8 * dnorm(1, 5.5, 3.0277) = 18 * 0.04368 = 0.786. The mean
  // sits midway between the centres, so the curve is symmetric.
  const std::vector<double> curve = {0.78592093135292451, 1.5936229403633628, 2.2692844204330895,
                                     2.2692844204330895,  1.5936229403633633, 0.78592093135292451};
  const auto categories = CachedNumbers(xml, "cat");
  const auto values = CachedNumbers(xml, "val");
  // Both series must cache categories, the columns and the curve; the XML is printed on failure to
  // show what was written.
  ASSERT_EQ(categories.size(), 2u) << xml;  // the columns and the curve
  ASSERT_EQ(values.size(), 2u);
  // Bins [0.1, 1.9), [1.9, 3.7) .. [9.1, 10.9) hold 1; 2, 3; 4, 5; 6, 7; 8, 9; and 10.
  EXPECT_EQ(values[0], (std::vector<double>{1, 2, 2, 2, 2, 1}));
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(categories[s].size(), centres.size()) << s;
    // EXPECT_NEAR is used because these numbers went through text in the XML.
    for (std::size_t j = 0; j < centres.size(); ++j) EXPECT_NEAR(categories[s][j], centres[j], 1e-12) << s << " " << j;
  }
  ASSERT_EQ(values[1].size(), curve.size());
  for (std::size_t j = 0; j < curve.size(); ++j) EXPECT_NEAR(values[1][j], curve[j], 1e-12) << j;
  // Columns and curve share one category axis: a chart every spreadsheet program draws alike.
  EXPECT_NE(xml.find("<c:barChart>"), std::string::npos);
  EXPECT_NE(xml.find("<c:lineChart>"), std::string::npos);
  // A scatter chart would give the curve an axis of its own, separate from the columns.
  EXPECT_EQ(xml.find("<c:scatterChart>"), std::string::npos);
}

// On a skewed sample the expected counts stand well below the tallest column; the axis reaches the higher of
// the two. Expected values: descriptive_stats.R (the exponential quantiles at (1:40 - 0.5) / 40).
TEST_F(DescriptiveStatsTest, ExpectedNormalIsTheExpectedCountOfEachBin) {
  a1d x;
  // These are exponential quantiles at (i - 0.5) / 40, from about 0.0126 to 4.38, so most values
  // fall in the first bins and the tail runs right.
  for (int i = 1; i <= 40; ++i) x.push_back(-std::log(1 - (i - 0.5) / 40));
  AddNumericRow({x}, {"e"});
  SetDescriptiveOptions(true, true, std::int32_t{10});
  DoDescriptiveStats_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Reports[0].Charts.size(), 1u);
  const TBufChartRec& chart = Reports[0].Charts[0];
  ASSERT_EQ(chart.Series.size(), 2u);
  // The tallest column, 14, sets the axis, since the largest expected count, 9.65, stays below it.
  EXPECT_EQ(chart.Series[0].Y, (a1d{10, 14, 7, 4, 2, 2, 0, 1, 0}));
  const a1d expected = {5.8547951769118649,  9.1072789240613155,  9.6548312863476315,
                        6.9755725592803515,  3.4347422487982517,  1.1526237492989004,
                        0.26360891617013082, 0.04108769207773063, 0.004364580613145372};
  ASSERT_EQ(chart.Series[1].Y.size(), expected.size());
  for (std::size_t j = 0; j < expected.size(); ++j)
    ExpectRelative(chart.Series[1].Y[j], expected[j], kRel, "expected count");
  EXPECT_EQ(chart.ValueAxis.Max, 17);  // Ceil(1.2 * 14)
  // Where the curve rises above the columns, the axis takes it in: 1..20 in 3 intervals, a top of 7.524 over
  // columns of 6 reaches 10, not Ceil(1.2 * 6) = 8.
  Rows.clear();
  Reports.clear();
  a1d flat;
  for (int i = 1; i <= 20; ++i) flat.push_back(i);
  AddNumericRow({flat}, {"x"});
  SetDescriptiveOptions(true, true, std::int32_t{3});
  DoDescriptiveStats_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Reports[0].Charts.size(), 1u);
  const TBufChartRec& wide = Reports[0].Charts[0];
  // Here the second bin's expected count, 7.524, exceeds its column of 6, so the curve decides the
  // axis top.
  EXPECT_EQ(wide.Series[0].Y, (a1d{4, 6, 6, 4}));
  const a1d wideExpected = {2.3776960810978331, 7.5242563789928791, 7.3879202769788375, 2.2507755435036536};
  ASSERT_EQ(wide.Series.size(), 2u);
  ASSERT_EQ(wide.Series[1].Y.size(), wideExpected.size());
  for (std::size_t j = 0; j < wideExpected.size(); ++j)
    ExpectRelative(wide.Series[1].Y[j], wideExpected[j], kRel, "expected count");
  EXPECT_EQ(wide.ValueAxis.Max, 10);  // Ceil(1.2 * 7.524)
}

// "No variance" means no spread at all (or one lost in the values' rounding, below 1e-12 of their size), not a
// small standard deviation: tiny values with a 1 % coefficient of variation keep their histogram, in 1001, in
// 1013 and in the normality tests (1008), which draw it alike.
TEST_F(DescriptiveStatsTest, OnlySeriesWithoutSpreadHaveNoVariance) {
  struct Case {
    a1d values;
    bool histogram;
  };
  a1d tiny;
  // Values of 1e-6 times 1 ± 0.015 have an sd near 1e-8. That is small in absolute terms but 1 %
  // of the mean, so it is a real spread.
  for (int k = -5; k <= 5; ++k) tiny.push_back(1e-6 * (1 + 0.003 * k));  // a coefficient of variation of 1 %
  a1d offset;
  for (int k = 0; k < 10; ++k) offset.push_back(1e9 + 0.001 * k);
  // The cases: a relative spread of 9e-12 keeps the histogram; 1e-13 around 1 does not. Values
  // near 1e-300 are tiny in absolute size yet vary widely relative to each other.
  const Case cases[] = {{tiny, true},
                        {offset, true},  // a spread of 9e-12 of the values' size
                        {{1e-300, 2e-300, 3e-300}, true},
                        {{1, 1 + 1e-13, 1}, false},
                        {{-3, -3, -3}, false},
                        {{0, 0}, false}};
  // The same inputs go through 1001, 1008 and 1013, whose no-variance rule and histogram must
  // agree.
  for (const int procedure : {1001, 1008, 1013}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(procedure);
      // Rows, Reports and Boxes are cleared per case so counts do not carry over between
      // procedures.
      Rows.clear();
      Reports.clear();
      Boxes.clear();
      AddNumericRow({c.values}, {"v"});
      SetDescriptiveOptions(true, true, std::int32_t{10});
      if (procedure == 1001) DoDescriptiveStats_Pre1(Context());
      if (procedure == 1008) DoNormalityTests_Pre(Context());
      if (procedure == 1013) {
        // One label "g" for every value gives 1013 a single group, so its report has one block
        // like 1001's.
        AddTextRow(a1s(c.values.size(), "g"));
        DoDescriptiveStats_Pre2(Context());
      }
      ASSERT_EQ(Reports.size(), 1u) << c.values[0];
      EXPECT_EQ(Reports[0].Charts.size(), c.histogram ? 1u : 0u) << c.values[0];
      // The no-variance box appears exactly when the chart does not.
      EXPECT_EQ(Boxes.count(), c.histogram ? 0u : 1u) << c.values[0];
      if (c.histogram && !Reports[0].Charts.empty()) {
        const TBufChartRec& chart = Reports[0].Charts[0];
        double columns = 0;
        for (double y : chart.Series[0].Y) columns += y;
        // Every value must land in some bin, so the column heights add up to the count.
        EXPECT_EQ(columns, static_cast<double>(c.values.size())) << c.values[0];
        ASSERT_EQ(chart.Series.size(), 2u);
        // Each expected count must be a finite number even for values near 1e-300, where the width
        // is tiny and the density huge.
        for (double y : chart.Series[1].Y) EXPECT_TRUE(std::isfinite(y)) << c.values[0];
      }
    }
  }
}

// A series of one value and one of equal values each get a no-variance box, and both keep their
// statistics block.
TEST_F(DescriptiveStatsTest, OneValueAndEqualValuesGetTheirBlockAndTheNoVarianceBox) {
  // A column without spread has no histogram: the "has no variance" box names it, and its block stays.
  AddNumericRow({{1, 2, 3, 4}, {7}, {4, 4, 4}}, {"a", "b", "c"});
  SetDescriptiveOptions(true, true, std::int32_t{10});
  DoDescriptiveStats_Pre1(Context());
  // There are two boxes, in column order: b with one value and c with equal ones; a draws its
  // chart.
  ASSERT_EQ(Boxes.count(), 2u);
  EXPECT_EQ(Boxes.boxes()[0].text, "b has no variance. Cannot produce frequency table and histogram.");
  EXPECT_EQ(Boxes.boxes()[1].text, "c has no variance. Cannot produce frequency table and histogram.");
  EXPECT_EQ(Boxes.last().icon(), platform::MB_ICONEXCLAMATION);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  ASSERT_EQ(r.Charts.size(), 1u);  // the histogram of a alone
  // Only a has a chart, so b's title comes at 1 + 18 + 20 = 39.
  const int single = 1 + kBlockRows + kChartRows;
  EXPECT_EQ(r.Text(single, 0), "Variable #2 (b)");
  EXPECT_EQ(r.At(single + 1, 1).AsInteger(), 1);
  EXPECT_EQ(r.Number(single + 2, 1), 7);                                // mean
  // With one value, n - 1 is zero, so the limits, variance, sd and standard error cannot be
  // computed and show NaN.
  for (int row : {3, 4, 5, 6, 7}) EXPECT_TRUE(std::isnan(r.Number(single + row, 1)));  // limits, var, sd, se
  // The median is at title + 12 in column 3, Column3 index 11.
  EXPECT_EQ(r.Number(single + 12, 3), 7);                               // median
  const int constant = single + kBlockRows;  // no chart rows after b
  EXPECT_EQ(r.Text(constant, 0), "Variable #3 (c)");
  // Equal values give a variance of exactly 0, not the NaN that a single value gives.
  EXPECT_EQ(r.Number(constant + 5, 1), 0);  // variance
}

// The harmonic mean, like the geometric one, exists only for values that are all positive ({-1, 2} would give
// -4, outside its data); exact values: 3 / (1 + 1/2 + 1/4) = 12/7 with a geometric mean of 2, and 2 / (1/9 + 1)
// = 9/5 with 3. The same through 1001 (one series each) and 1013 (one group each).
TEST_F(DescriptiveStatsTest, HarmonicMeanOnlyOfPositiveValues) {
  struct Case {
    a1d values;
    const char* label;
    double geometric, harmonic;
  };
  // The value 0 makes both means undefined as well, since every value must be positive.
  const Case cases[] = {{{-1, 2}, "a", kNaN, kNaN},
                        {{1, 2, 4}, "b", 2, 12.0 / 7},
                        {{3, -5, 7}, "c", kNaN, kNaN},
                        {{0, 4}, "d", kNaN, kNaN},
                        {{9, 1}, "e", 3, 9.0 / 5}};
  // Both procedures run on the same cases: 1001 with one column per case, 1013 with one group per
  // case.
  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped ? "1013" : "1001");
    Rows.clear();
    Reports.clear();
    a2d columns;
    a1d all;
    a1s labels, groups;
    for (const Case& c : cases) {
      columns.push_back(c.values);
      labels.push_back(c.label);
      for (double v : c.values) {
        all.push_back(v);
        groups.push_back(c.label);
      }
    }
    // The labels a .. e sort in case order, so 1013's blocks come out in the same order as 1001's
    // columns.
    if (grouped) {
      AddNumericRow({all}, {"x"});
      AddTextRow(groups, "g");
      DoDescriptiveStats_Pre2(Context());
    } else {
      AddNumericRow(columns, labels);
      DoDescriptiveStats_Pre1(Context());
    }
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const int title = 1 + static_cast<int>(i) * kBlockRows;
      SCOPED_TRACE(r.Text(title, 0));
      // The geometric mean is at title + 15 (Column1 index 13) and the harmonic mean at title +
      // 16. The labels are checked first so the figures are read from the right rows.
      EXPECT_EQ(r.Text(title + 15, 0), "Geometric Mean");
      EXPECT_EQ(r.Text(title + 16, 0), "Harmonic Mean");
      ExpectRelative(r.Number(title + 15, 1), cases[i].geometric, kRel, "geometric mean");
      ExpectRelative(r.Number(title + 16, 1), cases[i].harmonic, kRel, "harmonic mean");
    }
  }
}

// Groups are matched without regard to case, and a pair missing its value or its label is dropped
// before grouping.
TEST_F(DescriptiveStatsTest, GroupsIgnoreCaseAndPairsAreDroppedWhole) {
  // Position 1 has no value and position 2 no label: each observation goes with its own label, and the one
  // missing either is dropped; values beyond the last label have none.
  AddNumericRow({{1, kNaN, 3, 4, 5, 6, 8}}, {});
  // Pairs kept: (1, b), (4, A), (5, B) and (6, b). The NaN at "a", the 3 with an empty label and
  // the 8 with no label are dropped.
  AddTextRow({"b", "a", "", "A", "B", "b"});
  Labels = false;
  DoDescriptiveStats_Pre2(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  // The "a" group is named "A" because the pair with "a" was dropped, which makes "A" the first
  // spelling among the kept pairs.
  EXPECT_EQ(r.Text(1, 0), "Variable #1 (Var1 - A)");  // the spelling met first
  EXPECT_EQ(r.At(2, 1).AsInteger(), 1);
  EXPECT_EQ(r.Number(3, 1), 4);
  // The variance at title + 5 is NaN because group A holds one value.
  EXPECT_TRUE(std::isnan(r.Number(6, 1)));  // the variance of one value
  const int b = 1 + kBlockRows;
  EXPECT_EQ(r.Text(b, 0), "Variable #2 (Var1 - b)");
  EXPECT_EQ(r.At(b + 1, 1).AsInteger(), 3);
  // Group b holds 1 from "b", 5 from "B" and 6 from "b".
  EXPECT_EQ(r.Number(b + 2, 1), 4);  // mean of 1, 5, 6
  EXPECT_EQ(r.Number(b + 8, 1), 1);  // minimum
  // With groups A and b only, nothing follows the second block.
  EXPECT_FALSE(r.Has(1 + 2 * kBlockRows, 0));
}

// Case is ignored in every script: "été" and "ÉTÉ" are one group (named as met first), ordered by the same rule
// after "Zoo" (É comes after Z) and before "ü".
TEST_F(DescriptiveStatsTest, GroupsIgnoreCaseBeyondAscii) {
  AddNumericRow({{1, 2, 3, 4, 5}}, {});
  // The labels are UTF-8: "été", "Zoo", "ÉTÉ", "ü" and "Ü". The expected groups are Zoo {2}, été
  // {1, 3} and ü {4, 5}.
  AddTextRow({"\xC3\xA9t\xC3\xA9", "Zoo", "\xC3\x89T\xC3\x89", "\xC3\xBC", "\xC3\x9C"});
  Labels = false;
  // RunToOneReport returns the one report of the run.
  const TReport& r = RunToOneReport(DoDescriptiveStats_Pre2);
  EXPECT_EQ(r.Text(1, 0), "Variable #1 (Var1 - Zoo)");
  EXPECT_EQ(r.Text(1 + kBlockRows, 0), "Variable #2 (Var1 - \xC3\xA9t\xC3\xA9)");
  EXPECT_EQ(r.At(2 + kBlockRows, 1).AsInteger(), 2);
  EXPECT_EQ(r.Number(3 + kBlockRows, 1), 2);  // mean of 1 and 3
  EXPECT_EQ(r.Text(1 + 2 * kBlockRows, 0), "Variable #3 (Var1 - \xC3\xBC)");
  // "Ü" joins the "ü" group, named as met first, so this group holds 4 and 5.
  EXPECT_EQ(r.At(2 + 2 * kBlockRows, 1).AsInteger(), 2);
  EXPECT_FALSE(r.Has(1 + 3 * kBlockRows, 0));
}

// The paths of a run from the dialog's close: the dialog's rows and options become the run context there, so a
// cancelled dialog is one of them.
TEST_F(DialogBoundaryTest, SkeletonPaths) {
  struct Case {
    const char* Title;
    std::function<void()> Arrange;
    bool Grouped;
    // Each expected box is a text and an icon.
    std::vector<std::pair<std::string, std::uint32_t>> Boxes;  // text, icon
    bool Flushed;
    std::vector<std::string> Logged;
    int BlocksWritten;
  };
  // This one message covers input with too little data to analyse: a single value, or 1013 with
  // only one complete pair.
  const std::string readErr = "Cannot do the analysis. Check the variables and options for analysis.";
  // From these cases, 3 and 32000 intervals are accepted, while 2, 32001 and a text are refused
  // with an error box naming the value.
  const Case cases[] = {
      {"cancelled", [] { SelSourceResult = 2; }, false, {}, false, {}, 0},
      {"one value", [] { SelSources[0].Numbers = {{5}}; }, false, {{readErr, platform::MB_ICONINFORMATION}}, false,
       {}, 0},
      {"1013 with one complete pair", [] { SelSources[1].Texts = {"a", "", ""}; }, true,
       {{readErr, platform::MB_ICONINFORMATION}}, false, {}, 0},
      {"two intervals", [] { AdvOptValues[2].Value = std::int32_t{2}; }, false,
       {{"Incorrect value of 'Number of intervals' : '2'.", platform::MB_ICONERROR}}, false, {}, 0},
      {"32001 intervals", [] { AdvOptValues[2].Value = std::int32_t{32001}; }, false,
       {{"Incorrect value of 'Number of intervals' : '32001'.", platform::MB_ICONERROR}}, false, {}, 0},
      {"intervals not a number", [] { AdvOptValues[2].Value = std::string("ten"); }, true,
       {{"Incorrect value of 'Number of intervals' : 'ten'.", platform::MB_ICONERROR}}, false, {}, 0},
      {"3 intervals", [] { SetDescriptiveOptions(true, false, std::int32_t{3}); }, false, {}, true, {}, 2},
      {"32000 intervals", [] { SetDescriptiveOptions(true, false, std::int32_t{32000}); }, false, {}, true, {}, 2},
      {"error in the second block", [] {}, false,
       {{"The analysis stopped with an error:\r\ninjected failure", platform::MB_ICONERROR}}, true,
       {"qnt::DoDescriptiveStats()"}, 1},
      {"no variance with a histogram", [] {
         SelSources[0].Numbers = {{1, 1 + 1e-13, 1}};
         SetDescriptiveOptions(true, false, std::int32_t{10});
       }, false, {{"Var1 has no variance. Cannot produce frequency table and histogram.", platform::MB_ICONEXCLAMATION}},
       true, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    SelSources.clear();
    Reports.clear();
    Boxes.clear();
    spy_->Logged.clear();
    spy_->Titles = 0;
    // FailOnTitle = 2 makes the spy fail when the second block title is written. Titles is reset
    // so its count starts at 0 for each case.
    spy_->FailOnTitle = std::string(c.Title) == "error in the second block" ? 2 : 0;
    // The shared state is reset per case: a selection that succeeds, a dialog not yet allowed to
    // close, no labels, and default options.
    SelSourceResult = 1;
    AllowDialogClose = false;
    LabelsInFirstRow = false;
    SetDescriptiveOptions(false, false, std::int32_t{10});
    // Two numeric columns of three values each would give two blocks.
    AddNumericRow({{1, 2, 3}, {4, 5, 6}}, {});
    // The labels a, b, a give 1013 two groups, so a grouped run also expects two blocks.
    if (c.Grouped) AddTextRow({"a", "b", "a"});
    c.Arrange();
    // ContextCallback wraps the procedure as the dialog's close action, and calling it runs the
    // whole path at once.
    ContextCallback(c.Grouped ? &DoDescriptiveStats_Pre2 : &DoDescriptiveStats_Pre1)();
    // The dialog may close on every path, including a cancel, a refusal and an error.
    EXPECT_TRUE(AllowDialogClose);
    ASSERT_EQ(Boxes.count(), c.Boxes.size());
    for (std::size_t i = 0; i < c.Boxes.size(); ++i) {
      EXPECT_EQ(Boxes.boxes()[i].text, c.Boxes[i].first);
      EXPECT_EQ(Boxes.boxes()[i].icon(), c.Boxes[i].second);
    }
    // A report is flushed only on the paths that got past reading the input and options.
    ASSERT_EQ(Reports.size(), c.Flushed ? 1u : 0u);
    std::vector<std::string> logged;
    for (const auto& l : spy_->Logged) logged.push_back(l.Where);
    EXPECT_EQ(logged, c.Logged);
    if (c.Flushed) {
      // Block spacing includes the chart rows when a chart was drawn; each block is found by its
      // title cell in column 0.
      const int rows = kBlockRows + (Reports[0].Charts.empty() ? 0 : kChartRows);
      // The first BlocksWritten blocks must exist and none after them; after the injected failure
      // only the first block was written, yet the report was still flushed.
      for (int b = 0; b < 2; ++b) EXPECT_EQ(Reports[0].Has(1 + b * rows, 0), b < c.BlocksWritten) << b;
    }
  }
}

}  // namespace
}  // namespace numbra::test
