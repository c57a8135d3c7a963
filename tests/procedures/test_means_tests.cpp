// Procedures 1002, 1003, 1004, 1011 and 1012 from input rows (or samples) to the flushed report: every figure
// against R on data sets R ships (t.test, var.test, pnorm), the G and Pagurova criteria against their published
// definitions solved in R, and the messages that end a run without a report; each compute step also alone, on
// the same data. Expected values: tests/reference/means_tests.R.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numeric/series_stats.h"
#include "procedures/means_tests.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

// Relative tolerances of statistics and limits, and of p-values; the criteria's levels come from a bisection that
// stops at a width of 1e-6, an absolute error.
constexpr double kStat = 1e-10;
constexpr double kProb = 1e-8;
constexpr double kBisection = 2e-6;

a1d Column(const TCsv& csv, std::size_t c) { return csv.Numbers(c); }

// mtcars mpg split by transmission: am = 0 (19 cars), am = 1 (13 cars).
struct TMtcarsByAm {
  a1d Automatic, Manual;
};
TMtcarsByAm MtcarsByAm() {
  // The am column is not in mtcars.csv: its 32 values in data-set order.
  const std::array<int, 32> am = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
  const a1d mpg = ReadCsv("mtcars.csv").Numbers(0);
  TMtcarsByAm r;
  for (std::size_t i = 0; i < mpg.size(); ++i) (am[i] ? r.Manual : r.Automatic).push_back(mpg[i]);
  return r;
}

class MeansTestsTest : public ContextProcedureTest {
 public:
  static SData Sample(const std::string& Name, a1d Values) {
    SData s;
    s.Name = Name;
    s.Values = std::move(Values);
    CalcDescriptiveStats(s, 1, 0.05);  // the level sets no figure of mode 1
    return s;
  }

 protected:
  void ExpectNoReport(const char* BoxKey) {
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, GetLangText(BoxKey, true));
  }
};

// --- 1002 ---------------------------------------------------------------------------------------------------

// mean, LCL, UCL, SE, n, hyp, diff, t, df, p
using TOneSampleRow = std::array<double, 10>;
const std::vector<TOneSampleRow> kOneSample = {
    {20.090624999999999, 17.917678508746242, 22.263571491253757, 1.0654239593728145, 32, 20, 0.090624999999999289,
     0.085060035681333551, 31, 0.9327606409093897},
    {146.6875, 121.96794986840061, 171.40705013159939, 12.120317311600012, 32, 150, -3.3125, -0.27330142560126702,
     31, 0.78643412172358573},
    {3.2172499999999999, 2.8644784729833357, 3.5700215270166642, 0.17296847326011605, 32, 3, 0.21724999999999994,
     1.2560092362802542, 31, 0.21849650645604282}};
const TOneSampleRow kOneSampleMpg99 = {20.090624999999999, 17.167056993660523, 23.014193006339475,
                                       1.0654239593728145, 32, 20, 0.090624999999999289, 0.085060035681333551, 31,
                                       0.9327606409093897};

void ExpectOneSampleFigures(const TOneSampleRow& Got, const TOneSampleRow& e, const std::string& What) {
  for (std::size_t c = 0; c < e.size(); ++c)
    ExpectRelative(Got[c], e[c], c == 9 ? kProb : kStat, What + " col " + std::to_string(c + 1));
}

void ExpectOneSampleRow(const TReport& r, int Row, const TOneSampleRow& e) {
  TOneSampleRow got{};
  for (int c = 0; c < 10; ++c) got[static_cast<std::size_t>(c)] = r.Number(Row, c + 1);
  ExpectOneSampleFigures(got, e, "row " + std::to_string(Row));
}

TEST_F(MeansTestsTest, OneSampleTTestMatchesR) {
  const TCsv mtcars = ReadCsv("mtcars.csv");
  AddNumericRow({Column(mtcars, 0), Column(mtcars, 1), Column(mtcars, 2)}, {"mpg", "hp", "wt"});
  AddNumericRow({{20, 150, 3}});
  const TReport& r = RunToOneReport(DoTTestSingle);
  EXPECT_EQ(r.SheetName, "$TTEST_OS");
  EXPECT_EQ(r.Text(0, 0), "One-Sample T-Test");
  EXPECT_EQ(r.Text(1, 3), "Mean UCL");
  EXPECT_EQ(r.Text(1, 10), "p-level - 2-tailed");
  EXPECT_EQ(r.Text(2, 0), "Variable #1 (mpg)");
  EXPECT_EQ(r.Text(4, 0), "Variable #3 (wt)");
  for (int i = 0; i < 3; ++i) ExpectOneSampleRow(r, 2 + i, kOneSample[static_cast<std::size_t>(i)]);
  EXPECT_EQ(Boxes.count(), 0u);
}

// The compute step alone, on the series and hypothesized means of OneSampleTTestMatchesR and at the 1 % level.
TEST(MeansTestsCompute, OneSampleLinesMatchR) {
  const TCsv mtcars = ReadCsv("mtcars.csv");
  struct TCase {
    double Alpha;
    std::vector<TOneSampleRow> Expected;
  } cases[] = {{0.05, kOneSample}, {0.01, {kOneSampleMpg99}}};
  const a1d hyp = {20, 150, 3};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Alpha);
    ArrayOfSData series(c.Expected.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
      series[i].Name = mtcars.Names[i];
      series[i].Values = Column(mtcars, i);
    }
    const std::vector<TOneSampleTTestLine> lines = ComputeOneSampleTTest(series, hyp, c.Alpha);
    ASSERT_EQ(lines.size(), c.Expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const TOneSampleTTestLine& l = lines[i];
      EXPECT_EQ(l.Name, mtcars.Names[i]);
      ExpectOneSampleFigures({static_cast<double>(l.Mean), static_cast<double>(l.Lower),
                              static_cast<double>(l.Upper), static_cast<double>(l.StdErr),
                              static_cast<double>(l.Count), static_cast<double>(l.Hypothesized),
                              static_cast<double>(l.Difference), static_cast<double>(l.T),
                              static_cast<double>(l.Count - 1), static_cast<double>(l.P)},
                             c.Expected[i], "line " + std::to_string(i));
    }
  }
  // A series without spread has its mean and no statistic.
  ArrayOfSData constant(1);
  constant[0].Values = {4, 4, 4, 4};
  const std::vector<TOneSampleTTestLine> lines = ComputeOneSampleTTest(constant, {3}, 0.05);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Mean, 4);
  EXPECT_EQ(lines[0].Difference, 1);
  for (Extended v : {lines[0].Lower, lines[0].Upper, lines[0].T, lines[0].P}) EXPECT_TRUE(std::isnan(v));
}

TEST_F(MeansTestsTest, OneSampleLimitsAreTheTwoSidedIntervalAtTheChosenLevel) {
  Alpha = 0.01;  // the 99 % interval of t.test(conf.level = 0.99)
  AddNumericRow({ReadCsv("mtcars.csv").Numbers(0)}, {"mpg"});
  AddTypedRow("20");
  DoTTestSingle(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ExpectOneSampleRow(Reports[0], 2, kOneSampleMpg99);
}

TEST_F(MeansTestsTest, OneSampleHypothesizedValues) {
  const a1d mpg = ReadCsv("mtcars.csv").Numbers(0);
  struct TCase {
    a1d Hyp;
    const char* Box;  // null: a report
  } cases[] = {{{20}, nullptr},
               {{20, 20, 20}, nullptr},
               {{20, 21}, "qnt.ds.1s_ttest_arr2"},
               // Variable j meets the j-th cell: a blank there is an error, never filled by the next cells, and a
               // blank past the last variable is no concern.
               {{kNaN, 20, 20, 20}, "qnt.data.read_err"},
               {{20, kNaN, 20}, "qnt.data.read_err"},
               {{20, 20, 20, kNaN}, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hyp.size());
    Rows.clear();
    Reports.clear();
    Boxes.clear();
    AddNumericRow({mpg, mpg, mpg});
    AddNumericRow({c.Hyp});
    DoTTestSingle(Context());
    if (c.Box) {
      ExpectNoReport(c.Box);
      continue;
    }
    ASSERT_EQ(Reports.size(), 1u);
    for (int i = 0; i < 3; ++i) ExpectOneSampleRow(Reports[0], 2 + i, kOneSample[0]);
    EXPECT_EQ(Reports[0].Text(2, 0), "Variable #1 (Var1)");  // no labels: generated names
  }
}

TEST_F(MeansTestsTest, OneSampleSmallPKeepsTenDigits) {
  // t.test(mtcars$mpg, mu = 0) and the others: p far below 1e-16, where 2 - 2 TCDF kept no digit (mpg against
  // -40 gave 0).
  const TCsv cars = ReadCsv("mtcars.csv");
  AddNumericRow({cars.Numbers(0), cars.Numbers(1), cars.Numbers(2), cars.Numbers(0)});
  AddNumericRow({{0, 0, 0, -40}});
  DoTTestSingle(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const double p[] = {1.5261508267114787e-18, 2.794134141835233e-13, 2.2574060251621697e-18,
                      8.2365644778224321e-33};
  for (int i = 0; i < 4; ++i) ExpectRelative(Reports[0].Number(2 + i, 10), p[i], 1e-10, "p " + std::to_string(i));
}

TEST_F(MeansTestsTest, OneSampleConstantSeriesHasNoStatistic) {
  AddNumericRow({{4, 4, 4, 4}, {1, 2, 3}});
  AddTypedRow("3");
  const TReport& r = RunToOneReport(DoTTestSingle);
  EXPECT_EQ(r.Number(2, 1), 4);
  EXPECT_EQ(r.Number(2, 4), 0);
  EXPECT_EQ(r.Number(2, 7), 1);
  for (int c : {2, 3, 8, 10}) EXPECT_TRUE(std::isnan(r.Number(2, c))) << c;
  ExpectRelative(r.Number(3, 8), -std::sqrt(3.0), kStat, "t of 1,2,3 against 3");
  EXPECT_TRUE(spy_->Logged.empty());
}

TEST_F(MeansTestsTest, OneSampleWithoutDataOrHypothesis) {
  AddNumericRow({{1, 2, 3}});
  AddTypedRow("");
  DoTTestSingle(Context());
  ExpectNoReport("qnt.data.read_err");
}

// --- 1003 ---------------------------------------------------------------------------------------------------

// df, t, pooled, p2, crit2, p1, crit1, r, G, Gprob, Gcrit, tW, c, pagProb, pagCrit
using TCompareRow = std::array<double, 15>;
struct TCompareCase {
  const char* Name;
  int Data;  // 0 sleep (g1, g2), 1 mtcars mpg manual vs automatic, 2 FarApart()
  std::uint8_t Type;
  double Hyp, AlphaPercent;
  TCompareRow Expected;
};
const TCompareCase kCompareCases[] = {
    {"pooled", 0, 0, 0, 5,
     {18, 1.8608134674868528, 3.6047777777777785, 0.079186714215938175, 2.1009220402410382, 0.039593357107969088,
      1.7340636066175383, kNaN, 0.28990825688073396, 0.031523955147808369, 0.25, 1.8608134674868531,
      0.44393243534814908, 0.079457153809084843, 2.1034187331831871}},
    {"welch", 0, 1, 0, 5,
     {18, 1.8608134674868531, 3.6047777777777785, 0.079186714215938106, 2.1009220402410382, 0.039593357107969053,
      1.7340636066175383, kNaN, 0.28990825688073396, 0.031523955147808369, 0.25, 1.8608134674868531,
      0.44393243534814908, 0.079457153809084843, 2.1034187331831871}},
    // The G and Pagurova criteria compare independent samples: a paired report has neither.
    {"paired", 0, 2, 0, 5,
     {9, 4.0621276833820366, 3.6047777777777785, 0.0028328901973842702, 2.2621571627982049, 0.0014164450986921351,
      1.8331129326562365, 0.79517020583357778, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
    {"welch, unequal sizes, 1 %", 1, 1, 2, 1,
     {18, 2.7271908547277173, 24.029886639676111, 0.013828530336634811, 2.8784404727386073, 0.0069142651683174053,
      2.5523796301822514, kNaN, kNaN, kNaN, kNaN, 2.7271908547277168, 0.79083301499374825, 0.014114129433904631,
      2.8899840082950679}},
    // Pagurova's p far below 1e-6 (a bisection stopped at that width showed 9.54e-7).
    {"welch, far apart", 2, 1, 0, 5,
     {51, 15.869923473966406, 19.431603773584907, 2.2698477025305001e-21, 2.0075837703158359, 1.13492385126525e-21,
      1.6752849504249103, kNaN, kNaN, kNaN, kNaN, 15.869923473966406, 0.45295149035651661, 3.4871532658436885e-21,
      2.007595590316158}},
};

// Two samples far apart: (1..30) / 2 + 19 and (1..25) * 0.6.
std::pair<a1d, a1d> FarApart() {
  std::pair<a1d, a1d> r;
  for (int i = 1; i <= 30; ++i) r.first.push_back(i * 0.5 + 19);
  for (int i = 1; i <= 25; ++i) r.second.push_back(i * 0.6);
  return r;
}

// The two samples of a case, with their statistics.
std::pair<SData, SData> CompareSamples(const TCompareCase& c) {
  const TCsv sleep = ReadCsv("sleep.csv");
  const TMtcarsByAm cars = MtcarsByAm();
  const std::pair<a1d, a1d> far = FarApart();
  switch (c.Data) {
    case 0:
      return {MeansTestsTest::Sample("g1", sleep.Numbers(0)), MeansTestsTest::Sample("g2", sleep.Numbers(1))};
    case 1:
      return {MeansTestsTest::Sample("manual", cars.Manual), MeansTestsTest::Sample("automatic", cars.Automatic)};
    default:
      return {MeansTestsTest::Sample("x", far.first), MeansTestsTest::Sample("y", far.second)};
  }
}

TEST_F(MeansTestsTest, CompareMeansMatchesR) {
  for (const TCompareCase& c : kCompareCases) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    const auto [x, y] = CompareSamples(c);
    DoCompareMeans(Context(), x, y, c.Hyp, c.AlphaPercent, c.Type);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    const TCompareRow& e = c.Expected;
    EXPECT_EQ(r.SheetName, "$qnt.bst.compmeans");
    EXPECT_EQ(r.Text(3, 0), x.Name);
    EXPECT_EQ(r.Number(3, 1), x.Count);
    ExpectRelative(r.Number(4, 2), static_cast<double>(y.Mean), kStat, "mean 2");
    ExpectRelative(r.Number(4, 3), static_cast<double>(y.Variance), kStat, "variance 2");
    EXPECT_EQ(r.Number(7, 1), e[0]);
    EXPECT_EQ(r.Number(7, 3), c.Hyp);
    ExpectRelative(r.Number(8, 1), e[1], kStat, "t");
    ExpectRelative(r.Number(8, 3), e[2], kStat, "pooled variance");
    ExpectRelative(r.Number(11, 1), e[3], kProb, "p two-sided");
    ExpectRelative(r.Number(11, 3), e[4], kStat, "t critical two-sided");
    ExpectRelative(r.Number(14, 1), e[5], kProb, "p one-sided");
    ExpectRelative(r.Number(14, 3), e[6], kStat, "t critical one-sided");
    // The labels print the level the figures use.
    const std::string level = c.AlphaPercent == 1 ? "(1%)" : "(5%)";
    EXPECT_EQ(r.Text(11, 2), "t Critical Value " + level);
    EXPECT_EQ(Boxes.count(), 0u);
    if (c.Type == kTTestPaired) {
      ExpectRelative(r.Number(15, 1), e[7], kStat, "correlation");
      EXPECT_EQ(RowOf(r, 0, "G-criterion"), -1);
      EXPECT_EQ(RowOf(r, 0, "Pagurova criterion"), -1);
      for (const auto& cell : r.Cells) EXPECT_LE(cell.first.first, 15);
      continue;
    }
    EXPECT_EQ(r.Text(16, 0), "G-criterion");
    ExpectRelative(r.Number(17, 1), e[8], kStat, "G");
    ExpectAbsolute(r.Number(17, 3), e[9], kBisection, "G probability");
    ExpectRelative(r.Number(18, 1), e[10], kStat, "G critical");
    EXPECT_EQ(r.Text(21, 0), "Pagurova criterion");
    ExpectRelative(r.Number(22, 1), e[11], kStat, "Pagurova statistic");
    ExpectRelative(r.Number(22, 3), e[13], 1e-10, "Pagurova probability");
    ExpectRelative(r.Number(23, 1), e[12], kStat, "Pagurova parameter");
    ExpectRelative(r.Number(23, 3), e[14], 1e-9, "Pagurova critical");
    // The G-criterion's table is one-tailed.
    EXPECT_EQ(r.Text(18, 0), "Critical Value " + level + " - 1-tailed");
    EXPECT_EQ(r.Text(23, 2), "Critical Value " + level);
  }
}

// The compute step alone on the cases of CompareMeansMatchesR: every figure of the record (the t critical values
// are the report's own).
TEST(MeansTestsCompute, CompareMeansRecordMatchesR) {
  for (const TCompareCase& c : kCompareCases) {
    SCOPED_TRACE(c.Name);
    const auto [x, y] = CompareSamples(c);
    const TCompareMeansResult r = CompareMeans(x, y, c.Hyp, c.AlphaPercent / 100, c.Type);
    ASSERT_TRUE(r.Computed);
    EXPECT_FALSE(r.ConstantDifference);
    const TCompareRow& e = c.Expected;
    EXPECT_EQ(static_cast<double>(r.Df), e[0]);
    ExpectRelative(static_cast<double>(r.T), e[1], kStat, "t");
    ExpectRelative(static_cast<double>(r.PooledVariance), e[2], kStat, "pooled variance");
    ExpectRelative(static_cast<double>(r.P2), e[3], kProb, "p two-sided");
    ExpectRelative(static_cast<double>(r.Correlation), e[7], kStat, "correlation");
    ExpectRelative(static_cast<double>(r.G), e[8], kStat, "G");
    ExpectAbsolute(static_cast<double>(r.GProb), e[9], kBisection, "G probability");
    ExpectRelative(static_cast<double>(r.GCritical), e[10], kStat, "G critical");
    // The Welch statistic of a paired comparison is in no report.
    if (c.Type != kTTestPaired) ExpectRelative(static_cast<double>(r.TWelch), e[11], kStat, "Pagurova statistic");
    ExpectRelative(static_cast<double>(r.PagurovaC), e[12], kStat, "Pagurova parameter");
    ExpectRelative(static_cast<double>(r.PagurovaProb), e[13], 1e-10, "Pagurova probability");
    ExpectRelative(static_cast<double>(r.PagurovaCritical), e[14], 1e-9, "Pagurova critical");
  }
  // Samples without spread, constant paired differences and an unknown test type compute nothing.
  const SData flat = MeansTestsTest::Sample("a", {2, 2, 2}), flat2 = MeansTestsTest::Sample("b", {5, 5});
  EXPECT_FALSE(CompareMeans(flat, flat2, 0, 0.05, kTTestEqualVariances).Computed);
  const SData x = MeansTestsTest::Sample("x", {1, 2.5, 3, 5.25}), y = MeansTestsTest::Sample("y", {3, 4.5, 5, 7.25});
  const TCompareMeansResult paired = CompareMeans(x, y, 0, 0.05, kTTestPaired);
  EXPECT_FALSE(paired.Computed);
  EXPECT_TRUE(paired.ConstantDifference);
  EXPECT_FALSE(CompareMeans(x, y, 0, 0.05, 3).Computed);
}

// G, its p and its critical value (tests/reference/means_tests.R): the hypothesized difference enters G as it
// enters t; beyond the table (levels 0.95 to 0.9995 of the one-tailed statistic, n = 2 to 20) the p and the
// critical value are NaN and one note row says what the table covers.
TEST_F(MeansTestsTest, GCriterionComesFromItsTableOnly) {
  const TCsv sleep = ReadCsv("sleep.csv");
  const TCsv cars = ReadCsv("mtcars.csv");
  const a1d g1 = sleep.Numbers(0), g2 = sleep.Numbers(1);
  a1d g2Shifted, wt5;
  for (double v : g2) g2Shifted.push_back(v + 3);
  for (double v : cars.Numbers(2)) wt5.push_back(v * 5);
  struct TCase {
    const char* Name;
    a1d X, Y;
    double Hyp, AlphaPercent, G, P, Critical;
  } cases[] = {
      {"inside", g1, g2, 0, 5, 0.28990825688073396, 0.031523955147808369, 0.25},
      // With the hypothesis ignored G was 0.2899 for both.
      {"hypothesis inside", g1, g2, -3, 5, 0.26055045871559629, 0.045115528372409175, 0.25},
      {"p above 5 %", g1, g2, -1, 5, 0.10642201834862386, kNaN, 0.25},
      {"p below 0.05 % (was 0)", g1, g2Shifted, 0, 5, 0.84036697247706416, kNaN, 0.25},
      {"critical at 10 % (was 0.142)", g1, g2, 0, 10, 0.28990825688073396, 0.031523955147808369, kNaN},
      {"critical at 0.1 %", g1, g2, 0, 0.1, 0.28990825688073396, 0.031523955147808369, 0.53},
      {"32 values (was the row of 20)", cars.Numbers(0), wt5, 0, 5, 0.1860120775751945, kNaN, kNaN},
  };
  const std::string note =
      "The table of the G-criterion covers samples of 2 to 20 values and one-tailed levels from 0.05% to 5%: a "
      "figure beyond it is not shown.";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    DoCompareMeans(Context(), Sample("x", c.X), Sample("y", c.Y), c.Hyp, c.AlphaPercent, kTTestEqualVariances);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    ExpectRelative(r.Number(17, 1), c.G, kStat, "G");
    ExpectAbsolute(r.Number(17, 3), c.P, kBisection, "G probability");
    ExpectRelative(r.Number(18, 1), c.Critical, kStat, "G critical");
    const bool beyond = std::isnan(c.P) || std::isnan(c.Critical);
    EXPECT_EQ(RowOf(r, 0, note), beyond ? 19 : -1);
    EXPECT_EQ(r.Text(beyond ? 22 : 21, 0), "Pagurova criterion");
  }
}

TEST_F(MeansTestsTest, CompareMeansWithoutSpreadOrWithAnUnknownTypeWritesNothing) {
  DoCompareMeans(Context(), Sample("a", {2, 2, 2}), Sample("b", {5, 5}), 0, 5, kTTestEqualVariances);
  ExpectNoReport("TTEST_LOW_DATA");
  Boxes.clear();
  DoCompareMeans(Context(), Sample("a", {1, 2, 3}), Sample("b", {5, 6}), 0, 5, 3);
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(Boxes.count(), 0u);
}

// Amounts from 1e9 to 2e9 and from 1e8 to 2e8 recorded in cents, each pair changed by 0.80 to 1.20
// (tests/reference/means_tests.R).
const a1d kCentsX9 = {1076543220.24, 1153086440.48, 1229629659.72, 1306172879.96, 1382716100.20, 1459259319.44,
                      1535802539.68, 1612345759.92, 1688888979.16, 1765432199.40, 1841975418.64, 1918518638.88};
const a1d kCentsY9 = {1076543219.32, 1153086439.44, 1229629658.56, 1306172879.09, 1382716099.21, 1459259318.33,
                      1535802538.86, 1612345758.98, 1688888978.10, 1765432198.22, 1841975417.75, 1918518637.87};
const a1d kCentsX8 = {107654322.35, 115308644.70, 122962966.05, 130617288.40, 138271610.75, 145925932.10,
                      153580254.45, 161234576.80, 168888898.15, 176543220.50, 184197541.85, 191851864.20};
const a1d kCentsY8 = {107654321.43, 115308643.66, 122962964.89, 130617287.53, 138271609.76, 145925930.99,
                      153580253.63, 161234575.86, 168888897.09, 176543219.32, 184197540.96, 191851863.19};

TEST_F(MeansTestsTest, PairedTestTakesTheVarianceOfTheDifferences) {
  // t.test(paired = TRUE). var1 + var2 - 2 cov cancelled on pairs this strongly correlated (r = 1 to 16 digits).
  struct TCase {
    const a1d &X, &Y;
    double T, P, R;
  } cases[] = {{kCentsX9, kCentsY9, 29.952040316756307, 6.7839699050054514e-12, 1},
               {kCentsX8, kCentsY8, 29.952033608875617, 6.783986430414925e-12, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.X[0]);
    Reports.clear();
    Boxes.clear();
    DoCompareMeans(Context(), Sample("x", c.X), Sample("y", c.Y), 0, 5, kTTestPaired);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    ExpectRelative(r.Number(8, 1), c.T, 1e-9, "t");
    ExpectRelative(r.Number(11, 1), c.P, 1e-8, "p two-sided");
    ExpectRelative(r.Number(15, 1), c.R, 1e-12, "correlation");
  }
}

// One sample constant, the other not: the differences vary and the paired test exists (t.test(paired = TRUE),
// tests/reference/means_tests.R); only the correlation, which does not exist, is "#N/A". In either order, with
// and without a hypothesized difference.
TEST_F(MeansTestsTest, PairedTestWithOneConstantSampleIsReported) {
  const a1d constant = {5, 5, 5, 5, 5}, varying = {2.1, 2.9, 4.2, 5.0, 5.8};
  struct TCase {
    const a1d &X, &Y;
    double Hyp, T, P;
  } cases[] = {{constant, varying, 0, 1.4824986333222026, 0.21234656862613691},
               {varying, constant, 0.5, 2.2237479499833039, 0.090235496237917795}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hyp);
    Reports.clear();
    Boxes.clear();
    DoCompareMeans(Context(), Sample("x", c.X), Sample("y", c.Y), c.Hyp, 5, kTTestPaired);
    EXPECT_EQ(Boxes.count(), 0u);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    EXPECT_EQ(r.Number(7, 1), 4);
    EXPECT_EQ(r.Number(7, 3), c.Hyp);
    ExpectRelative(r.Number(8, 1), c.T, kStat, "t");
    ExpectRelative(r.Number(11, 1), c.P, kProb, "p two-sided");
    ExpectRelative(r.Number(14, 1), c.P / 2, kProb, "p one-sided");
    EXPECT_TRUE(std::isnan(r.Number(15, 1)));  // the correlation
  }
}

TEST_F(MeansTestsTest, PairedTestOfAConstantDifferenceEndsWithTheDataMessage) {
  // Every pair differs by 2, by 0, by 0.1 typed in decimals (equal up to the rounding of the values), and by
  // 1 on amounts near 1e9 (where that rounding made t 5e8): the differences have no variance.
  a1d shifted;
  for (double v : kCentsX9) shifted.push_back(v - 1);
  const std::pair<a1d, a1d> cases[] = {{{1, 2.5, 3, 5.25}, {3, 4.5, 5, 7.25}},
                                       {{1, 2.5, 3, 5.25}, {1, 2.5, 3, 5.25}},
                                       {{1.1, 2.2, 3.3, 7.7}, {1.0, 2.1, 3.2, 7.6}},
                                       {kCentsX9, shifted}};
  for (const auto& [first, second] : cases) {
    SCOPED_TRACE(first[0]);
    Reports.clear();
    Boxes.clear();
    DoCompareMeans(Context(), Sample("a", first), Sample("b", second), 0, 5, kTTestPaired);
    ExpectNoReport("TOO_LOW_DATA");
    EXPECT_TRUE(spy_->Logged.empty());
  }
}

// --- 1004 ---------------------------------------------------------------------------------------------------

// nA, nB, mA, mB, vA, vB, sdA, sdB, seA, seB, F, Fcrit, p1, p2 (A has the smaller variance)
using TFTestRow = std::array<double, 14>;
const TFTestRow kFTestMtcars = {19, 13, 17.147368421052633, 24.392307692307693, 14.699298245614033,
                                38.025769230769221, 3.8339663855613071, 6.1665038093533378, 0.87957221197861235,
                                1.7102804365359598, 2.5869105174538061, 2.7688813472407565, 0.033452962107936912,
                                0.066905924215873824};

TEST_F(MeansTestsTest, FTestMatchesRInEitherInputOrder) {
  const TMtcarsByAm cars = MtcarsByAm();
  std::vector<TReport> reports;
  for (bool manualFirst : {false, true}) {
    Rows.clear();
    Reports.clear();
    if (manualFirst) {
      AddNumericRow({cars.Manual}, {"manual"});
      AddNumericRow({cars.Automatic}, {"automatic"});
    } else {
      AddNumericRow({cars.Automatic}, {"automatic"});
      AddNumericRow({cars.Manual}, {"manual"});
    }
    DoBSTFTest(Context());
    ASSERT_EQ(Reports.size(), 1u);
    reports.push_back(Reports[0]);
  }
  for (const TReport& r : reports) {
    EXPECT_EQ(r.SheetName, "$FTEST_SHORT");
    EXPECT_EQ(r.Text(2, 1), "automatic");  // the smaller variance first
    EXPECT_EQ(r.Text(2, 2), "manual");
    for (int i = 0; i < 5; ++i)
      for (int s = 0; s < 2; ++s)
        ExpectRelative(r.Number(3 + i, 1 + s), kFTestMtcars[static_cast<std::size_t>(2 * i + s)], kStat,
                       "descriptive " + std::to_string(i));
    ExpectRelative(r.Number(10, 1), kFTestMtcars[10], kStat, "F");
    ExpectRelative(r.Number(10, 3), kFTestMtcars[11], kStat, "F critical");
    ExpectRelative(r.Number(11, 1), kFTestMtcars[12], kProb, "p one-sided");
    ExpectRelative(r.Number(11, 3), kFTestMtcars[13], kProb, "p two-sided");
    EXPECT_EQ(r.Text(10, 2), "F Critical value (5%)");
    EXPECT_EQ(r.Text(12, 0), "H0 (5%)?");
    // Two-sided p 0.0669 > 0.05: accepted, as var.test decides (F 2.587 against the upper 2.5 % quantile).
    EXPECT_EQ(r.Text(12, 1), "accepted");
  }
}

// The compute step alone: the smaller variance first whatever the order, and the figures of FTestMatchesR.
TEST(MeansTestsCompute, FTestRecordMatchesR) {
  const TMtcarsByAm cars = MtcarsByAm();
  const SData automatic = MeansTestsTest::Sample("automatic", cars.Automatic);
  const SData manual = MeansTestsTest::Sample("manual", cars.Manual);
  for (bool manualFirst : {false, true}) {
    SCOPED_TRACE(manualFirst);
    const TFTestResult r = manualFirst ? ComputeFTest(manual, automatic, 0.05) : ComputeFTest(automatic, manual, 0.05);
    EXPECT_EQ(r.Smaller.Name, "automatic");
    EXPECT_EQ(r.Larger.Name, "manual");
    ExpectRelative(static_cast<double>(r.F), kFTestMtcars[10], kStat, "F");
    ExpectRelative(static_cast<double>(r.FCritical), kFTestMtcars[11], kStat, "F critical");
    ExpectRelative(static_cast<double>(r.P1), kFTestMtcars[12], kProb, "p one-sided");
    ExpectRelative(static_cast<double>(r.P2), kFTestMtcars[13], kProb, "p two-sided");
    EXPECT_FALSE(r.InfiniteRatio);
    EXPECT_EQ(r.Verdict, TFTestResult::TVerdict::Accepted);
  }
  // A constant sample beside one that varies, and two constant samples.
  const TFTestResult infinite =
      ComputeFTest(MeansTestsTest::Sample("a", {1, 2, 4}), MeansTestsTest::Sample("b", {7, 7, 7, 7}), 0.05);
  EXPECT_EQ(infinite.Smaller.Name, "b");
  EXPECT_TRUE(infinite.InfiniteRatio);
  EXPECT_EQ(infinite.P1, 0);
  EXPECT_EQ(infinite.P2, 0);
  EXPECT_EQ(infinite.Verdict, TFTestResult::TVerdict::Rejected);
  const TFTestResult undefined =
      ComputeFTest(MeansTestsTest::Sample("a", {3, 3, 3}), MeansTestsTest::Sample("b", {5, 5}), 0.05);
  EXPECT_FALSE(undefined.InfiniteRatio);
  EXPECT_TRUE(std::isnan(undefined.F));
  EXPECT_TRUE(std::isnan(undefined.P2));
  EXPECT_EQ(undefined.Verdict, TFTestResult::TVerdict::Undecided);
}

TEST_F(MeansTestsTest, FTestTwoSidedPTakesTheNearerTail) {
  // var.test: 2 min(P(F <= f), P(F >= f)). With 3 values against 60 the upper tail of F 1.0836 is 0.597, which
  // doubled and capped gave 1; the lower tail, 0.403, makes the two-sided p 0.806.
  const a1d three = {1, 2, 3.5};
  a1d sixty;
  for (int i = 1; i <= 60; ++i) sixty.push_back(i * 0.075);
  a1d threeScaled;
  for (double v : three) threeScaled.push_back(v * 1.2);
  struct TCase {
    a1d Smaller, Larger;  // by variance
    double F, P1, P2;
  } cases[] = {{three, sixty, 1.0835526315789474, 0.59697160350917622, 0.80605679298164756},
               {sixty, threeScaled, 1.3289617486338801, 0.27255989546688475, 0.5451197909337695}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.F);
    Rows.clear();
    Reports.clear();
    AddNumericRow({c.Larger});
    AddNumericRow({c.Smaller});
    const TReport& r = RunToOneReport(DoBSTFTest);
    ExpectRelative(r.Number(10, 1), c.F, kStat, "F");
    ExpectRelative(r.Number(11, 1), c.P1, kProb, "p one-sided");
    ExpectRelative(r.Number(11, 3), c.P2, kProb, "p two-sided");
    EXPECT_EQ(r.Text(12, 1), "accepted");
  }
}

TEST_F(MeansTestsTest, FTestWithConstantSamples) {
  struct TCase {
    a1d A, B;
    bool Infinite;
  } cases[] = {{{3, 3, 3}, {5, 5}, false}, {{1, 2, 4}, {7, 7, 7, 7}, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Infinite);
    Rows.clear();
    Reports.clear();
    AddNumericRow({c.A});
    AddNumericRow({c.B});
    const TReport& r = RunToOneReport(DoBSTFTest);
    if (c.Infinite) {
      // The constant sample stands first; the ratio has no finite value and no doubt about the verdict.
      EXPECT_EQ(r.Number(5, 1), 0);
      EXPECT_EQ(r.Text(10, 1), "INF");
      EXPECT_EQ(r.Number(11, 1), 0);
      EXPECT_EQ(r.Number(11, 3), 0);
      EXPECT_EQ(r.Text(12, 1), "rejected");
    } else {
      EXPECT_TRUE(std::isnan(r.Number(10, 1)));
      EXPECT_TRUE(std::isnan(r.Number(11, 1)));
      EXPECT_EQ(r.Text(12, 1), "#n/a");
    }
  }
  EXPECT_EQ(Boxes.count(), 0u);
}

TEST_F(MeansTestsTest, FTestWithEqualVariancesKeepsTheInputOrder) {
  for (bool reversed : {false, true}) {
    Rows.clear();
    Reports.clear();
    AddNumericRow({reversed ? a1d{11, 12, 13} : a1d{1, 2, 3}}, {reversed ? "second" : "first"});
    AddNumericRow({reversed ? a1d{1, 2, 3} : a1d{11, 12, 13}}, {reversed ? "first" : "second"});
    DoBSTFTest(Context());
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Text(2, 1), reversed ? "second" : "first");
    EXPECT_EQ(Reports[0].Number(10, 1), 1);
    EXPECT_EQ(Reports[0].Text(12, 1), "accepted");
  }
}

TEST_F(MeansTestsTest, FTestNeedsTwoValuesInEachSample) {
  AddNumericRow({{1, 2, 3}});
  AddNumericRow({{4, kNaN}});
  DoBSTFTest(Context());
  ExpectNoReport("qnt.data.read_err");
}

// --- 1011, 1012 ---------------------------------------------------------------------------------------------

// d, lcl, ucl, se, z, p1, z1, p2, z2: from row 10 of the report down. The normal critical values come from the
// rational approximation of the normal quantile, good to about 1.5e-8, and so do the limits.
using TZRow = std::array<double, 9>;
constexpr double kNormalQuantile = 2e-8;
constexpr int kZRows[] = {10, 11, 12, 13, 15, 16, 17, 18, 19};
void ExpectZFigures(const TZRow& Got, const TZRow& e) {
  const double tolerance[] = {kStat, kNormalQuantile, kNormalQuantile, kStat, kStat,
                              kProb, kNormalQuantile, kProb, kNormalQuantile};
  for (std::size_t i = 0; i < e.size(); ++i) {
    const std::string what = "row " + std::to_string(kZRows[i]);
    if (tolerance[i] == kNormalQuantile)
      ExpectNearScaled(Got[i], e[i], kNormalQuantile, what);  // an absolute error of the quantile
    else
      ExpectRelative(Got[i], e[i], tolerance[i], what);
  }
}
void ExpectZRows(const TReport& r, const TZRow& e) {
  TZRow got{};
  for (std::size_t i = 0; i < got.size(); ++i) got[i] = r.Number(kZRows[i], 1);
  ExpectZFigures(got, e);
}

// sleep g1 against 0.5 with variance 3; g1 less g2 against 0 with variances 3.2 and 4.
const TZRow kZSleepOne = {0.25, -0.82351648623029394, 1.3235164862302939, 0.54772255750516607,
                          0.45643546458763845, 0.32403843406957306, 1.6448536269514715, 0.64807686813914611,
                          1.9599639845400536};
const TZRow kZSleepTwo = {-1.5800000000000001, -3.2430845892196132, 0.083084589219612814, 0.84852813742385702,
                          -1.8620478571245753, 0.031298172411760819, 1.6448536269514715, 0.062596344823521638,
                          1.9599639845400536};

TEST_F(MeansTestsTest, OneSampleZTestMatchesR) {
  const TCsv sleep = ReadCsv("sleep.csv");
  AddNumericRow({sleep.Numbers(0)}, {"g1"});
  AddTypedRow("0.5");
  AddTypedRow("3");
  const TReport& r = RunToOneReport(DoZTest1);
  EXPECT_EQ(r.SheetName, "$qnt.bst.ztest1");
  EXPECT_EQ(r.Text(2, 1), "g1");
  EXPECT_EQ(r.Number(5, 1), 10);
  EXPECT_EQ(r.Number(7, 1), 0.05);
  EXPECT_EQ(r.Number(8, 1), 0.5);
  EXPECT_EQ(r.Number(9, 1), 3);
  EXPECT_EQ(r.Text(11, 0), "Mean Difference - 95% LCL");
  ExpectZRows(r, kZSleepOne);
}

// The compute step alone on the samples of OneSampleZTestMatchesR and TwoSampleZTestMatchesR.
TEST(MeansTestsCompute, ZTestRecordMatchesR) {
  const TCsv sleep = ReadCsv("sleep.csv");
  SData g1, g2;
  g1.Values = sleep.Numbers(0);
  g2.Values = sleep.Numbers(1);
  CalcDescriptiveStats(g1, 0, 0.05);
  CalcDescriptiveStats(g2, 0, 0.05);
  const struct {
    TZTestInput In;
    const TZRow& Expected;
  } cases[] = {{{{g1}, 0.5, {3}}, kZSleepOne}, {{{g1, g2}, 0, {3.2, 4}}, kZSleepTwo}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In.Samples.size());
    const TZTestResult r = ComputeZTest(c.In, 0.05);
    EXPECT_EQ(static_cast<double>(r.Alpha), 0.05);
    ExpectZFigures({static_cast<double>(r.Difference), static_cast<double>(r.Lower),
                    static_cast<double>(r.Upper), static_cast<double>(r.StdErr), static_cast<double>(r.Z),
                    static_cast<double>(r.P1), static_cast<double>(r.Critical1), static_cast<double>(r.P2),
                    static_cast<double>(r.Critical2)},
                   c.Expected);
  }
}

TEST_F(MeansTestsTest, OneSampleZTestAtOnePercentTakesAPickedCell) {
  Alpha = 0.01;
  AddNumericRow({ReadCsv("mtcars.csv").Numbers(0)});
  AddNumericRow({{20}});  // a cell picked for the hypothesized mean
  AddTypedRow("36");
  DoZTest1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Text(11, 0), "Mean Difference - 99% LCL");
  ExpectZRows(Reports[0], {0.090624999999999289, -2.6414545515776742, 2.8227045515776727, 1.0606601717798212,
                           0.085442069393373829, 0.4659549744424038, 2.3263478740408408, 0.9319099488848076,
                           2.5758293035488999});
}

// The limits' labels show the level they are at with the decimals it needs: 99.9 % at the 0.1 % level, never
// "100%" (means_tests.R for the 0.1 % rows).
TEST_F(MeansTestsTest, ZTestLimitLabelsShowTheirLevel) {
  const TCsv sleep = ReadCsv("sleep.csv");
  const double kLevels[] = {0.10, 0.05, 0.02, 0.01, 0.001};
  const char* levels[] = {"90%", "95%", "98%", "99%", "99.9%"};
  for (std::int32_t level = 0; level < 5; ++level) {
    for (const bool two : {false, true}) {
      SCOPED_TRACE(std::to_string(level) + (two ? " two samples" : " one sample"));
      Rows.clear();
      Reports.clear();
      Alpha = kLevels[level];
      AddNumericRow({sleep.Numbers(0)}, {"g1"});
      if (two) AddNumericRow({sleep.Numbers(1)}, {"g2"});
      AddTypedRow(two ? "0" : "0.5");
      AddTypedRow(two ? "3.2" : "3");
      if (two) AddTypedRow("4");
      two ? DoZTest2(Context()) : DoZTest1(Context());
      ASSERT_EQ(Reports.size(), 1u);
      const int lcl = 11;
      EXPECT_EQ(Reports[0].Text(lcl, 0), std::string("Mean Difference - ") + levels[level] + " LCL");
      EXPECT_EQ(Reports[0].Text(lcl + 1, 0), std::string("Mean Difference - ") + levels[level] + " UCL");
      if (level == 4) {
        const double expected[2][2] = {{-1.5522957169118723, 2.0522957169118721},
                                       {-4.3721045186162559, 1.2121045186162558}};
        ExpectRelative(Reports[0].Number(lcl, 1), expected[two][0], kNormalQuantile, "LCL");
        ExpectRelative(Reports[0].Number(lcl + 1, 1), expected[two][1], kNormalQuantile, "UCL");
      }
    }
  }
}

TEST_F(MeansTestsTest, TwoSampleZTestMatchesR) {
  const TCsv sleep = ReadCsv("sleep.csv");
  AddNumericRow({sleep.Numbers(0)}, {"g1"});
  AddNumericRow({sleep.Numbers(1)}, {"g2"});
  AddTypedRow("0");
  AddTypedRow("3.2");
  AddTypedRow("4");
  const TReport& r = RunToOneReport(DoZTest2);
  EXPECT_EQ(r.Text(2, 2), "g2");
  EXPECT_EQ(r.Number(5, 2), 4);
  EXPECT_EQ(r.Number(9, 1), 0);
  ExpectZRows(r, kZSleepTwo);
}

TEST_F(MeansTestsTest, TwoSampleZTestShowsTheMeanDifferenceWithoutTheHypothesis) {
  // Hypothesized difference -1: the Mean Difference row and its limits stay those of mean1 - mean2 (-1.58);
  // z = (-1.58 + 1) / SE.
  const TCsv sleep = ReadCsv("sleep.csv");
  AddNumericRow({sleep.Numbers(0)}, {"g1"});
  AddNumericRow({sleep.Numbers(1)}, {"g2"});
  AddTypedRow("-1");
  AddTypedRow("3.2");
  AddTypedRow("4");
  const TReport& r = RunToOneReport(DoZTest2);
  EXPECT_EQ(r.Number(9, 1), -1);
  ExpectZRows(r, {-1.5800000000000001, -3.2430845892196132, 0.083084589219612814, 0.84852813742385702,
                  -0.68353655514699607, 0.24713392972475084, 1.6448536269514715, 0.49426785944950169,
                  1.9599639845400536});
}

TEST_F(MeansTestsTest, ZTestWithZeroDifferenceHasHalfAndOne) {
  AddNumericRow({{1, 2, 3}});
  AddTypedRow("2");
  AddTypedRow("1");
  DoZTest1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Number(15, 1), 0);
  EXPECT_EQ(Reports[0].Number(16, 1), 0.5);
  EXPECT_EQ(Reports[0].Number(18, 1), 1);
}

TEST_F(MeansTestsTest, ZTestRefusesBadParameters) {
  struct TCase {
    const char* Hyp;
    const char* Variance;
    const char* Box;
  } cases[] = {{"1", "0", "qnt.param_err"}, {"1", "-2", "qnt.param_err"}, {"", "1", "qnt.data.read_err"},
               {"1", "abc", "qnt.data.read_err"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Hyp) + "/" + c.Variance);
    Rows.clear();
    Boxes.clear();
    AddNumericRow({{1, 2, 3}});
    AddTypedRow(c.Hyp);
    AddTypedRow(c.Variance);
    DoZTest1(Context());
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    if (std::string(c.Box) == "qnt.param_err") {
      EXPECT_EQ(Boxes.last().text, "Incorrect value of 'Population Variance' : '" + std::string(c.Variance) + "'.");
      EXPECT_EQ(Boxes.last().icon(), platform::MB_ICONERROR);
    } else {
      EXPECT_EQ(Boxes.last().text, GetLangText(c.Box, true));
    }
  }
}

}  // namespace
}  // namespace numbra::test
