// Procedures 4011, 4005, 4006 and 4008 from input rows to the flushed report, against R on data sets R ships
// (tests/reference/rank_tests.R), and the mended faults as a table of small cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "procedures/nps_test_support.h"
#include "procedures/rank_tests.h"

namespace numbra::test {
namespace {

a1d Column(const char* File, std::size_t Col) { return ReadCsv(File).Numbers(Col); }

// The procedures run on a run context; the computations are called alone at the default level.
class RankTest : public ContextProcedureTest {};
constexpr double kAlpha = 0.05;

// --- 4011 -------------------------------------------------------------------------------------------------

TEST_F(RankTest, RankAndPercentileListsValuesInOrderWithAveragedTies) {
  AddNumericRow({{3, 1, 3, 2}, {7}}, {"x", "single"});
  const TReport& r = RunToOneReport(DoNPSRankRerc);
  EXPECT_EQ(r.SheetName, "$qnt.rankperc");
  // Row 0 title, row 1 empty, row 2 heading, row 3 header, rows 4..7 values.
  EXPECT_EQ(r.Text(2, 0), "x");
  EXPECT_EQ(r.Text(3, 4), "Rank (descending)");
  // The tied 3s in the order the exchange sort leaves them: input positions 3, then 1.
  const double expected[4][5] = {{2, 1, 1, 0, 4}, {4, 2, 2, 1.0 / 3, 3}, {3, 3, 3.5, 5.0 / 6, 1.5},
                                 {1, 3, 3.5, 5.0 / 6, 1.5}};
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 5; ++c) EXPECT_DOUBLE_EQ(r.Number(4 + i, c), expected[i][c]) << i << "," << c;
  // A series of one value: its heading and the single "#N/A" cell.
  EXPECT_EQ(r.Text(9, 0), "single");
  EXPECT_EQ(r.Text(10, 0), "#N/A");
}

TEST_F(RankTest, RankAndPercentileMatchesRsRanks) {
  // rank(mtcars$hp) in the order of the exchange sort (tests/reference/rank_tests.R).
  const a1d ranks = {1, 2, 3, 4.5, 4.5, 6, 7, 8, 9, 10, 11, 13, 13, 13, 15, 16.5, 16.5, 18.5, 18.5, 21, 21, 21,
                     24, 24, 24, 26, 27, 28, 29.5, 29.5, 31, 32};
  const std::vector<int> positions = {19, 8, 20, 18, 26, 27, 3, 9, 21, 6, 32, 1, 4, 2, 28, 10, 11, 22, 23, 5, 30,
                                      25, 12, 13, 14, 15, 16, 17, 7, 24, 29, 31};
  const TRankPercentile p = RankAndPercentile(Column("mtcars.csv", 1));
  ASSERT_EQ(p.Rank.size(), ranks.size());
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    EXPECT_EQ(p.Rank[i], ranks[i]) << i;
    EXPECT_EQ(p.Position[i], positions[i]) << i;
  }
}

TEST_F(RankTest, RankAndPercentileNeedsTwoValuesInTheFirstColumn) {
  // One value, or a range without any number (empty or all text): the read-error box, no report.
  for (const a2d& columns : {a2d{{5}}, a2d{{kNaN, kNaN}, {kNaN, kNaN}}}) {
    Rows.clear();
    Boxes.clear();
    AddNumericRow(columns);
    DoNPSRankRerc(Context());
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the variables and options for analysis.");
  }
}

// --- 4005 -------------------------------------------------------------------------------------------------

struct TRankCorrCase {
  const char* Name;
  a1d X, Y;
  double Rs, T, PT, Tau, Z, PZ, SumD2, Pearson, Gamma;
  std::int64_t Discordant;
};

// rep(c(0, 1), each = 20) and c(rep(0, 14), rep(1, 6), rep(0, 5), rep(1, 15)).
a1d BinaryX() {
  a1d v(40, 0.0);
  for (std::size_t i = 20; i < 40; ++i) v[i] = 1;
  return v;
}
a1d BinaryY() {
  a1d v(40, 0.0);
  for (std::size_t i = 14; i < 40; ++i) v[i] = (i < 20 || i >= 25) ? 1 : 0;
  return v;
}

bool HasPercentFormat(const TReport& R, int Row, int Col) {
  for (const TBufFormatRec& f : R.Formats)
    if (f.Row == Row && f.Col == Col && f.Kind == fkPercent) return true;
  return false;
}

// Spearman, Kendall and Pearson as R's cor.test gives them (tests/reference/rank_tests.R).
std::vector<TRankCorrCase> RankCorrCases() {
  return {
      {"mtcars mpg, wt (ties)", Column("mtcars.csv", 0), Column("mtcars.csv", 2), -0.88642203327029789,
       -10.489014719853987, 1.4875948581274329e-11, -0.727832149528431, 5.7981318949817302, 6.705770405595863e-09,
       10281, -0.8676593765172278, -0.73608247422680417, 421},
      {"longley GNP, Employed", Column("longley.csv", 0), Column("longley.csv", 2), 0.98529411764705876,
       21.576049822104249, 3.8367195447680345e-12, 0.93333333333333324, 5.0425218915763788, 4.5943617441659662e-07,
       10, 0.98355161117966938, 0.93333333333333335, 4},
      // Two binary variables: every value tied, so z needs the tie-corrected variance of S to match R.
      {"binary", BinaryX(), BinaryY(), 0.45056355688958294, 3.1111485472440665, 0.003528071682970316,
       0.45056355688958294, 2.8137685109267081, 0.0048964474442625685, 4390, 0.45056355688958294, 0.75, 30},
  };
}

TEST_F(RankTest, RankCorrelationsEqualR) {
  for (const TRankCorrCase& c : RankCorrCases()) {
    SCOPED_TRACE(c.Name);
    Rows.clear();
    Reports.clear();
    AddNumericRow({c.X}, {"x"});
    AddNumericRow({c.Y}, {"y"});
    const TReport& r = RunToOneReport(DoNPSRankCorr);
    EXPECT_EQ(r.SheetName, "$RANKCOR");
    EXPECT_EQ(r.Text(1, 1), "x");
    EXPECT_EQ(r.Text(1, 6), "Spearman R");
    ExpectRelative(r.Number(1, 7), c.Rs, kStatTol, "Spearman R");
    ExpectRelative(r.Number(2, 7), c.SumD2, kStatTol, "sum of squared rank differences");
    ExpectRelative(r.Number(3, 7), c.T, kStatTol, "t");
    ExpectRelative(r.Number(4, 7), c.PT, kProbTol, "p of t");
    ExpectRelative(r.Number(5, 7), c.Tau, kStatTol, "Kendall tau-b");
    EXPECT_EQ(r.Number(6, 7), c.Discordant);
    ExpectRelative(r.Number(7, 7), c.Z, kStatTol, "z");
    ExpectRelative(r.Number(8, 7), c.PZ, kProbTol, "p of z");
    ExpectRelative(r.Number(9, 7), c.Gamma, kStatTol, "gamma");
    EXPECT_FALSE(HasPercentFormat(r, 9, 7)) << "gamma is a coefficient";
    EXPECT_TRUE(HasPercentFormat(r, 8, 7)) << "p of z is a p-level";
    ExpectRelative(r.Number(10, 7), c.Pearson, kStatTol, "Pearson r");
    EXPECT_EQ(r.Number(2, 0), 1);
    EXPECT_EQ(r.Number(2, 1), c.X[0]);
  }
}

// The computation alone, on the same cases: its record holds the figures the report shows.
TEST(RankCorrelationsRecord, EqualsR) {
  for (const TRankCorrCase& c : RankCorrCases()) {
    SCOPED_TRACE(c.Name);
    const TRankCorrelations r = RankCorrelations(c.X, c.Y);
    ExpectRelative(static_cast<double>(r.Spearman), c.Rs, kStatTol, "Spearman R");
    ExpectRelative(static_cast<double>(r.SumD2), c.SumD2, kStatTol, "sum of squared rank differences");
    ExpectRelative(static_cast<double>(r.T), c.T, kStatTol, "t");
    ExpectRelative(static_cast<double>(r.PT), c.PT, kProbTol, "p of t");
    ExpectRelative(static_cast<double>(r.Tau), c.Tau, kStatTol, "Kendall tau-b");
    EXPECT_EQ(r.Discordant, c.Discordant);
    ExpectRelative(static_cast<double>(r.Z), c.Z, kStatTol, "z");
    ExpectRelative(static_cast<double>(r.PZ), c.PZ, kProbTol, "p of z");
    ExpectRelative(static_cast<double>(r.Gamma), c.Gamma, kStatTol, "gamma");
    ExpectRelative(static_cast<double>(r.Pearson), c.Pearson, kStatTol, "Pearson r");
    ASSERT_EQ(r.Ranks.size(), c.X.size());
    ASSERT_EQ(r.D.size(), c.X.size());
  }
}

TEST_F(RankTest, RankCorrelationsRefuseSeriesOfDifferentLengthAndDropIncompletePairs) {
  AddNumericRow({{1, 2, 3, 4}});
  AddNumericRow({{1, 2, 3}});
  DoNPSRankCorr(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Variables must be the same size.");

  // A pair missing on one side goes whole: (2, NaN) does not pair 3 with 9.
  Rows.clear();
  AddNumericRow({{1, 2, 3, 4, 5}});
  AddNumericRow({{2, kNaN, 9, 1, 5}});
  DoNPSRankCorr(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TRankCorrelations expected = RankCorrelations({1, 3, 4, 5}, {2, 9, 1, 5});
  EXPECT_DOUBLE_EQ(Reports[0].Number(1, 7), static_cast<double>(expected.Spearman));
  EXPECT_EQ(Reports[0].Number(5, 0), 4);  // four cases listed
  EXPECT_FALSE(Reports[0].Has(6, 0));
}

TEST_F(RankTest, RankCorrelationsKendallTauB) {
  // A pair tied in both series counts in neither tie term: cor(x, x, method = "kendall") is 1 with ties in x.
  EXPECT_DOUBLE_EQ(static_cast<double>(RankCorrelations({1, 1, 2, 3}, {1, 1, 2, 3}).Tau), 1);
  // cor(c(1, 1, 2, 3), c(1, 2, 2, 3), method = "kendall") = 0.8.
  EXPECT_NEAR(static_cast<double>(RankCorrelations({1, 1, 2, 3}, {1, 2, 2, 3}).Tau), 0.8, 1e-15);
}

TEST_F(RankTest, RankCorrelationsScatterChartOnRequest) {
  Options = SetupOptions(RankCorrelationSetup4005());
  Options[0].Value = true;
  AddNumericRow({{3, 47, 10, 20}}, {"x"});
  AddNumericRow({{5, 5, 5, 5}}, {"y"});  // a constant series: no correlation, an axis all the same
  DoNPSRankCorr(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Reports[0].Charts.size(), 1u);
  const TBufChartRec& chart = Reports[0].Charts[0];
  EXPECT_EQ(chart.ValueAxis.Min, 2);
  EXPECT_EQ(chart.ValueAxis.Max, 57);
  EXPECT_TRUE(IsNaNCell(Reports[0], 1, 7));
}

// --- 4006 -------------------------------------------------------------------------------------------------

// Tests of the two-sample procedures (4006, 4008), each run fresh on x and y, one input row each.
class TwoSampleTest : public RankTest {
 protected:
  void RunOnTwoSamples(const a1d& x, const a1d& y, TContextProcedure run) {
    Rows.clear();
    Reports.clear();
    AddNumericRow({x});
    AddNumericRow({y});
    run(Context());
  }
};

struct TTwoIndepCase {
  const char* Name;
  a1d X, Y;
  double W1, W2, ULarger, U, T, SdW, Z, P, D, PD;
  int Runs;
  double RunsZ, RunsP;
};

// From, From + 1, ..., To.
a1d Sequence(int From, int To) {
  a1d v;
  for (int i = From; i <= To; ++i) v.push_back(i);
  return v;
}

a1d Select(const a1d& v, bool (*keep)(std::size_t)) {
  a1d out;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (keep(i)) out.push_back(v[i]);
  return out;
}

// Mann-Whitney, Kolmogorov-Smirnov and the runs test as R gives them (tests/reference/rank_tests.R).
std::vector<TTwoIndepCase> TwoIndependentCases() {
  const TCsv tooth = ReadCsv("toothgrowth.csv");
  a1d oj, vc;
  for (std::size_t i = 0; i < tooth.Columns[0].size(); ++i)
    (tooth.Columns[1][i] == "OJ" ? oj : vc).push_back(std::stod(tooth.Columns[0][i]));
  const a1d employed = Column("longley.csv", 2);
  return {
      {"ToothGrowth len OJ, VC (ties)", oj, vc, 1040.5, 789.5, 575.5, 324.5, 168, 67.612429907274461,
       1.8554453900959778, 0.063532650734807419, 0.33333333333333331, 0.054993022248225401, 33, 0.6510380747027348,
       0.7424890454843573},
      {"longley Employed, odd and even years", Select(employed, [](std::size_t i) { return i % 2 == 0; }),
       Select(employed, [](std::size_t i) { return i % 2 == 1; }), 64, 72, 36, 28, 0, 9.5219045713904666,
       0.42008402520840293, 0.67442407223529366, 0.25, 0.92895477740201082, 8, -0.25877458475338283,
       0.3979045842595087},
  };
}

TEST_F(TwoSampleTest, TwoIndependentSamplesEqualR) {
  for (const TTwoIndepCase& c : TwoIndependentCases()) {
    SCOPED_TRACE(c.Name);
    RunOnTwoSamples(c.X, c.Y, &DoMannWhit);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    EXPECT_EQ(r.SheetName, "$qnt.nps.comp2ind");
    EXPECT_EQ(r.Text(1, 0), "Sample size #1");
    EXPECT_EQ(r.Number(1, 1), static_cast<double>(c.X.size()));
    EXPECT_EQ(r.Text(3, 0), "W1 Sum of Ranks (series 1)");
    ExpectRelative(r.Number(3, 1), c.W1, kStatTol, "W1");
    EXPECT_EQ(r.Text(3, 2), "U (larger)");
    ExpectRelative(r.Number(3, 3), c.ULarger, kStatTol, "U larger");
    ExpectRelative(r.Number(4, 1), c.W2, kStatTol, "W2");
    ExpectRelative(r.Number(4, 3), c.U, kStatTol, "U");
    ExpectRelative(r.Number(6, 1), c.SdW, kStatTol, "tie-corrected sd");
    ExpectRelative(r.Number(6, 3), c.T, kStatTol, "tie term");
    ExpectRelative(r.Number(7, 1), c.Z, kStatTol, "z");
    ExpectRelative(r.Number(7, 3), c.P, kProbTol, "p");
    ExpectRelative(r.Number(10, 1), c.D, kStatTol, "D");
    ExpectRelative(r.Number(10, 3), c.PD, kProbTol, "p of D");
    EXPECT_EQ(r.Number(13, 1), c.Runs);
    ExpectRelative(r.Number(13, 3), c.RunsZ, kStatTol, "runs z");
    ExpectRelative(r.Number(14, 1), c.RunsP, kProbTol, "runs p");
    EXPECT_EQ(r.Text(RowOf(r, 0, "Rosenbaum Criterion") + 1, 2), "Critical value (5%)");
  }
}

// The computation alone, on the same cases.
TEST(TwoIndependentRecord, EqualsR) {
  for (const TTwoIndepCase& c : TwoIndependentCases()) {
    SCOPED_TRACE(c.Name);
    const TTwoIndependent r = TwoIndependentTests(c.X, c.Y, kAlpha);
    EXPECT_EQ(r.N1, static_cast<std::int32_t>(c.X.size()));
    EXPECT_EQ(r.N2, static_cast<std::int32_t>(c.Y.size()));
    ExpectRelative(static_cast<double>(r.W1), c.W1, kStatTol, "W1");
    ExpectRelative(static_cast<double>(r.W2), c.W2, kStatTol, "W2");
    ExpectRelative(static_cast<double>(r.ULarger), c.ULarger, kStatTol, "U larger");
    ExpectRelative(static_cast<double>(r.U), c.U, kStatTol, "U");
    ExpectRelative(static_cast<double>(r.TieTerm), c.T, kStatTol, "tie term");
    ExpectRelative(static_cast<double>(r.SdW), c.SdW, kStatTol, "tie-corrected sd");
    ExpectRelative(static_cast<double>(r.Z), c.Z, kStatTol, "z");
    ExpectRelative(static_cast<double>(r.P), c.P, kProbTol, "p");
    ExpectRelative(static_cast<double>(r.D), c.D, kStatTol, "D");
    ExpectRelative(static_cast<double>(r.PD), c.PD, kProbTol, "p of D");
    EXPECT_EQ(r.Runs, c.Runs);
    ExpectRelative(static_cast<double>(r.RunsZ), c.RunsZ, kStatTol, "runs z");
    ExpectRelative(static_cast<double>(r.RunsP), c.RunsP, kProbTol, "runs p");
    EXPECT_EQ(r.Alpha, kAlpha);
  }
}

// Rosenbaum's critical value is taken at the run's level, and its label names that level.
TEST_F(TwoSampleTest, RosenbaumCriticalValueAtTheRunsLevel) {
  const a1d x = Sequence(1, 12), y = Sequence(5, 20);
  for (const double alpha : {0.05, 0.01}) {
    SCOPED_TRACE(alpha);
    Alpha = alpha;
    RunOnTwoSamples(x, y, &DoMannWhit);
    ASSERT_EQ(Reports.size(), 1u);
    const TTwoIndependent expected = TwoIndependentTests(x, y, alpha);
    const int row = RowOf(Reports[0], 0, "Rosenbaum Criterion") + 1;
    EXPECT_EQ(Reports[0].Text(row, 2), alpha == 0.05 ? "Critical value (5%)" : "Critical value (1%)");
    EXPECT_EQ(Reports[0].Number(row, 1), expected.Q);
    EXPECT_EQ(Reports[0].Number(row, 3), static_cast<double>(expected.QCritical));
  }
  EXPECT_NE(TwoIndependentTests(x, y, 0.05).QCritical, TwoIndependentTests(x, y, 0.01).QCritical);
}

TEST_F(RankTest, TwoIndependentSamplesMendedFaults) {
  struct Case {
    const char* Name;
    a1d X, Y;
    double D;
    int Runs;
    double ULarger, U;
  };
  const Case cases[] = {
      // The distribution functions are compared after every value equal to x is counted.
      {"separated samples", {1, 2, 3}, {4, 5, 6}, 1, 2, 9, 0},
      {"shared value", {1, 2, 2}, {2, 3}, 0.5, 4, 5, 1},
      {"interleaved", {1, 4, 2, 5}, {3, 6}, 0.5, 4, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTwoIndependent r = TwoIndependentTests(c.X, c.Y, kAlpha);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.D), c.D);
    EXPECT_EQ(r.Runs, c.Runs);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.ULarger), c.ULarger);
    EXPECT_DOUBLE_EQ(static_cast<double>(r.U), c.U);
  }
  // The runs z is the Wald-Wolfowitz one, not halved, with its sign: R = 2, E = 4, variance 1.2 for 1, 2, 3
  // against 4, 5, 6.
  EXPECT_DOUBLE_EQ(static_cast<double>(TwoIndependentTests({1, 2, 3}, {4, 5, 6}, kAlpha).RunsZ), -1.5 / std::sqrt(1.2));
  // The tie correction divides by N (N - 1): sqrt(3 - 6 * 24 / (12 * 20)), not sqrt(3 - 6 * 24 / (12 * 30)).
  EXPECT_DOUBLE_EQ(static_cast<double>(TwoIndependentTests({1, 2, 2}, {2, 3}, kAlpha).SdW), std::sqrt(2.4));
  // A tie run at the very end of the pooled sample is averaged and counted.
  const TTwoIndependent tail = TwoIndependentTests({1, 5, 5}, {2, 5}, kAlpha);
  EXPECT_DOUBLE_EQ(static_cast<double>(tail.W1), 1 + 4 + 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(tail.TieTerm), 24);
}

// Values tied across the samples are ordered for the most runs, and only too few runs are significant: two
// identical samples are not told apart. Expected values: tests/reference/rank_tests_runs.py.
TEST_F(TwoSampleTest, RunsTestOrdersTiesForTheMostRuns) {
  const a1d a = {10, 7, 20, 14, 14, 12, 10, 23, 17, 20, 14, 13};
  const a1d b = {11, 17, 21, 11, 16, 14, 17, 17, 19, 21, 7, 13};
  struct Case {
    const char* Name;
    a1d X, Y;
    int Runs;
    double Z, P;
    bool Ties;
  };
  const Case cases[] = {
      {"InsectSprays A, B", a, b, 15, 1.0435588874209025, 0.8516552387588986, true},
      {"InsectSprays A, A", a, a, 24, 4.800370882136151, 0.9999992081397161, true},
      {"separated", {1, 2, 3}, {4, 5, 6}, 2, -1.3693063937629153, 0.08545176011539873, false},
      // Far in the lower tail: p keeps its digits (it was 0 for 60 against 60).
      {"separated 30, 30", Sequence(1, 30), Sequence(31, 60), 2, -7.421834051611176, 5.77547435842487e-14, false},
      {"separated 60, 60", Sequence(1, 60), Sequence(61, 120), 2, -10.725751129321228, 3.852921160506776e-27,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunOnTwoSamples(c.X, c.Y, &DoMannWhit);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    EXPECT_EQ(r.Number(13, 1), c.Runs);
    ExpectRelative(r.Number(13, 3), c.Z, kStatTol, "runs z");
    ExpectRelative(r.Number(14, 1), c.P, 1e-9, "runs p");
    if (c.Ties) {
      EXPECT_EQ(r.Text(15, 0), "Values tied across the samples: they are ordered for the largest number of runs.");
      EXPECT_EQ(r.Text(17, 0), "Rosenbaum Criterion");
    } else {
      EXPECT_FALSE(r.Has(15, 0));
    }
  }
}

TEST_F(RankTest, TwoIndependentSamplesNeedTwoValuesEach) {
  AddNumericRow({{1, 2, 3}});
  AddNumericRow({{4, kNaN}});
  DoMannWhit(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
}

// --- 4008 -------------------------------------------------------------------------------------------------

struct TTwoRelatedCase {
  const char* Name;
  a1d X, Y;
  int N, NSign;
  double T, Z, P, SignZ, SignP;
};

// The Wilcoxon signed-rank and sign tests as R gives them (tests/reference/rank_tests.R).
std::vector<TTwoRelatedCase> TwoRelatedCases() {
  return {
      {"sleep (a zero and tied differences)", kSleep1, kSleep2, 10, 9, 0, 2.6655699499159153, 0.0076857940552132707,
       2.6666666666666665, 0.0076607611351794747},
      // 7.58 - 8.74 and 4.26 - 3.10 are one difference, tied though their binary roundings differ.
      {"anscombe y1, y2 (one tie)", kAnscombeY1, kAnscombeY2, 11, 11, 31.5, 0.1333662673423161, 0.89390372181572175,
       0, 1},
  };
}

TEST_F(TwoSampleTest, TwoRelatedSamplesEqualR) {
  for (const TTwoRelatedCase& c : TwoRelatedCases()) {
    SCOPED_TRACE(c.Name);
    RunOnTwoSamples(c.X, c.Y, &DoNPSWilc_Sign);
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    EXPECT_EQ(r.SheetName, "$qnt.nps.comp2dep");
    EXPECT_EQ(r.Number(1, 1), c.N);
    ExpectRelative(r.Number(1, 3), c.T, kStatTol, "T");
    ExpectRelative(r.Number(1, 5), c.Z, kStatTol, "z");
    ExpectRelative(r.Number(2, 1), c.P, kProbTol, "p");
    EXPECT_EQ(r.Number(5, 1), c.NSign);
    ExpectRelative(r.Number(5, 3), c.SignZ, kStatTol, "sign z");
    ExpectRelative(r.Number(5, 5), c.SignP, kProbTol, "sign p");
  }
}

// The computation alone, on the same cases.
TEST(TwoRelatedRecord, EqualsR) {
  for (const TTwoRelatedCase& c : TwoRelatedCases()) {
    SCOPED_TRACE(c.Name);
    const TTwoRelated r = TwoRelatedTests(c.X, c.Y);
    EXPECT_EQ(r.N, c.N);
    ExpectRelative(static_cast<double>(r.T), c.T, kStatTol, "T");
    ExpectRelative(static_cast<double>(r.Z), c.Z, kStatTol, "z");
    ExpectRelative(static_cast<double>(r.P), c.P, kProbTol, "p");
    EXPECT_EQ(r.NSign, c.NSign);
    ExpectRelative(static_cast<double>(r.SignZ), c.SignZ, kStatTol, "sign z");
    ExpectRelative(static_cast<double>(r.SignP), c.SignP, kProbTol, "sign p");
  }
}

// Differences that are tiny in absolute terms: integer pairs in units of 1e-9, also moved by 1000, and in units of
// 1e8. The second value of each pair is computed by another path, so a pair of equal values differs in its last
// digits and pairs of the same exact difference differ in theirs; zeros and ties are still judged as the integers
// give them (tests/reference/signed_rank_rounding.R, R on the integer pairs).
TEST_F(TwoSampleTest, TwoRelatedTiesAndZerosAtTheRoundingLevel) {
  const TTwoRelatedCase cases[] = {
      {"tied differences and two zeros", {12, 15, 9, 20, 7, 14, 11, 18, 10, 16, 13, 8, 25, 31},
       {10, 13, 9, 14, 9, 11, 14, 12, 7, 19, 10, 8, 23, 24}, 14, 12, 16.5, 1.7650452162436563, 0.077556166743665528,
       1.4433756729740645, 0.14891467317876567},
      // Without ties R's own p (correct = FALSE) is the report's.
      {"no ties, one zero", {101, 205, 333, 412, 150, 270, 388, 199, 240, 310},
       {100, 202, 333, 417, 158, 259, 401, 213, 261, 288}, 10, 9, 17, 0.65158376553500152, 0.51466972344973538, 0, 1},
  };
  const std::pair<double, double> units[] = {{1e-9, 0}, {1e-9, 1000}, {1e8, 0}, {0.1, 0}};
  for (const TTwoRelatedCase& c : cases)
    for (const auto& [scale, offset] : units) {
      SCOPED_TRACE(std::string(c.Name) + ", scale " + std::to_string(scale) + ", offset " + std::to_string(offset));
      a1d x, y;
      for (std::size_t i = 0; i < c.X.size(); ++i) {
        x.push_back(c.X[i] * scale + offset);
        y.push_back((c.Y[i] - 1) * scale + offset + scale);
      }
      const TTwoRelated r = TwoRelatedTests(x, y);
      EXPECT_EQ(r.N, c.N);
      EXPECT_EQ(r.NSign, c.NSign);
      EXPECT_EQ(static_cast<double>(r.T), c.T);
      ExpectRelative(static_cast<double>(r.Z), c.Z, kStatTol, "z");
      ExpectRelative(static_cast<double>(r.P), c.P, kProbTol, "p");
      ExpectRelative(static_cast<double>(r.SignZ), c.SignZ, kStatTol, "sign z");
      ExpectRelative(static_cast<double>(r.SignP), c.SignP, kProbTol, "sign p");
      RunOnTwoSamples(x, y, &DoNPSWilc_Sign);
      ASSERT_EQ(Reports.size(), 1u);
      EXPECT_EQ(Reports[0].Number(1, 3), c.T);
      // Every pair equal up to rounding: nothing to rank, the data message and no report.
      a1d same;
      for (double v : c.X) same.push_back((v - 1) * scale + offset + scale);
      Boxes.clear();
      RunOnTwoSamples(x, same, &DoNPSWilc_Sign);
      EXPECT_TRUE(Reports.empty());
      ASSERT_EQ(Boxes.count(), 1u);
      EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the data.");
    }
}

TEST_F(RankTest, TwoRelatedSamplesEdgeCases) {
  // All differences zero (a missing pair aside): nothing to rank or count, the data message and no report.
  AddNumericRow({{1, 2, kNaN, 3}});
  AddNumericRow({{1, 2, 5, 3}});
  DoNPSWilc_Sign(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the data.");
  EXPECT_EQ(Boxes.last().icon(), platform::MB_ICONINFORMATION);
  // A constant difference other than zero ranks all its pairs alike: both tests are done.
  Rows.clear();
  AddNumericRow({{3, 4, 5}});
  AddNumericRow({{1, 2, 3}});
  DoNPSWilc_Sign(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Number(5, 1), 3);
  EXPECT_FALSE(IsNaNCell(Reports[0], 2, 1));

  // Unequal columns are cut to the shorter, and a pair missing on either side is dropped whole.
  Rows.clear();
  Reports.clear();
  AddNumericRow({{5, kNaN, 7, 1, 9, 4}});
  AddNumericRow({{1, 3, kNaN, 4, 2}});
  DoNPSWilc_Sign(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TTwoRelated expected = TwoRelatedTests({5, 1, 9}, {1, 4, 2});
  EXPECT_EQ(Reports[0].Number(1, 1), 3);
  EXPECT_DOUBLE_EQ(Reports[0].Number(1, 3), static_cast<double>(expected.T));
  EXPECT_DOUBLE_EQ(static_cast<double>(expected.T), 1);
}

// An error while a report is written is reported under the procedure's own name, the part written before it
// flushed.
TEST_F(RankTest, RankTestsReportAFailureUnderTheirName) {
  const std::pair<TContextProcedure, const char*> cases[] = {{&DoNPSRankRerc, "qnt::DoNPSRankRerc()"},
                                                             {&DoNPSRankCorr, "qnt::DoNPSRankCorr()"},
                                                             {&DoMannWhit, "qnt::DoMannWhit()"},
                                                             {&DoNPSWilc_Sign, "qnt::DoNPSWilc_Sign()"}};
  AddNumericRow({kSleep1});
  AddNumericRow({kSleep2});
  for (const auto& [procedure, where] : cases)
    ExpectTitleFailureReported(*spy_, Reports, Boxes, [&] { procedure(Context()); }, where);
}

}  // namespace
}  // namespace numbra::test
