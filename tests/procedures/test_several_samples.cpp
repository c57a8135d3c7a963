// Procedures 4007, 4009 and 4010 from input rows to the flushed report, against R on data sets R ships
// (tests/reference/several_samples.R), with the mended faults and the edge cases that matter; the compute steps
// (KruskalWallis, KendallConcordance, CochranQ) are also tested alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "procedures/nps_test_support.h"
#include "procedures/several_samples.h"

namespace numbra::test {
namespace {

// The procedures run on a run context; no global is set.
class SeveralSamplesTest : public ContextProcedureTest {};

// airquality$Ozone split by Month, each month's missing values left in the column (the reader drops them).
a2d OzoneByMonth() {
  const TCsv csv = ReadCsv("airquality.csv");
  a2d months(5);
  for (std::size_t i = 0; i < csv.Columns[0].size(); ++i) {
    const int month = std::stoi(csv.Columns[1][i]);
    const std::string& v = csv.Columns[0][i];
    months.at(static_cast<std::size_t>(month - 5)).push_back(v.empty() ? kNaN : std::stod(v));
  }
  return months;
}

// --- 4007 -------------------------------------------------------------------------------------------------

TEST_F(SeveralSamplesTest, KruskalWallisAndMedianTestEqualR) {
  AddNumericRow(OzoneByMonth(), {"May", "June", "July", "August", "September"});
  const TReport& r = RunToOneReport(DoNPSKWANOVA);
  EXPECT_EQ(r.SheetName, "$qnt.nps.comp_many_ind");
  const int sizes[] = {26, 9, 26, 26, 29};
  const double sums[] = {954, 438.5, 2025.5, 1956, 1412};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(r.Number(2 + g, 1), sizes[g]) << g;
    EXPECT_DOUBLE_EQ(r.Number(2 + g, 2), sums[g]) << g;
  }
  EXPECT_EQ(r.Text(2, 0), "May");
  // Rows: 8 H and N, 9 df and p, 10 H corrected (kruskal.test's statistic).
  ExpectRelative(r.Number(8, 1), 29.251612808447589, kStatTol, "H");
  EXPECT_EQ(r.Number(8, 3), 116);
  EXPECT_EQ(r.Number(9, 1), 4);
  // p is kruskal.test's, of the corrected H (the uncorrected H's would be 6.9492098182808653e-06).
  ExpectRelative(r.Number(9, 3), 6.9007141185467839e-06, kProbTol, "p of H corrected");
  ExpectRelative(r.Number(10, 1), 29.266576306116939, kStatTol, "H corrected");
  // Median test: heading at row 13, rows 14 (median, chi-square) and 15 (p); the table from row 17.
  EXPECT_EQ(r.Number(14, 1), 31.5);
  ExpectRelative(r.Number(14, 3), 24.403183023872678, kStatTol, "median chi-square");
  ExpectRelative(r.Number(15, 1), 6.6304411765132009e-05, kProbTol, "median p");
  EXPECT_EQ(r.Text(17, 6), "Total");
  EXPECT_EQ(r.Text(18, 0), "<= Median (observed)");
  const int atOrBelow[] = {19, 6, 5, 8, 20};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(r.Number(18, 1 + g), atOrBelow[g]) << g;
    EXPECT_EQ(r.Number(19, 1 + g), sizes[g] / 2.0) << g;
    EXPECT_EQ(r.Number(21, 1 + g), sizes[g] - atOrBelow[g]) << g;
    EXPECT_EQ(r.Number(24, 1 + g), sizes[g]) << g;
  }
  EXPECT_EQ(r.Number(18, 6), 58);
  EXPECT_EQ(r.Number(21, 6), 58);
  EXPECT_EQ(r.Number(24, 6), 116);
}

// Five groups of 15 that do not overlap (group g holds 1 + i + 100 g): H's p and the median test's p lie far in
// the upper tail of chi-square on 4 df and keep their digits (kruskal.test, chisq.test).
TEST_F(SeveralSamplesTest, KruskalWallisOfGroupsFarApartKeepsTheTailOfP) {
  a2d groups(5);
  for (int g = 0; g < 5; ++g)
    for (int i = 0; i < 15; ++i) groups[static_cast<std::size_t>(g)].push_back(1 + i + 100 * g);
  AddNumericRow(groups);
  const TReport& r = RunToOneReport(DoNPSKWANOVA);
  ExpectRelative(r.Number(8, 1), 71.052631578947341, kStatTol, "H");
  ExpectRelative(r.Number(9, 3), 1.3605764820343018e-14, kProbTol, "p of H");
  ExpectRelative(r.Number(10, 1), 71.052631578947341, kStatTol, "H corrected (no ties)");
  EXPECT_EQ(r.Number(14, 1), 208);
  ExpectRelative(r.Number(14, 3), 60.064011379800853, kStatTol, "median chi-square");
  ExpectRelative(r.Number(15, 1), 2.812389673389034e-12, kProbTol, "median p");
}

// Heavy ties: the p is that of the corrected H, as kruskal.test computes it.
TEST(KruskalWallisTies, PIsOfTheCorrectedH) {
  const TKruskalWallis r = KruskalWallis({{1, 1, 2, 2, 3}, {3, 3, 4, 4, 4, 5}, {5, 5, 6, 6, 6, 7, 7}});
  ExpectRelative(static_cast<double>(r.HCorrected), 14.507007518796994, kStatTol, "H corrected");
  ExpectRelative(static_cast<double>(r.P), 0.00070769046273391832, kProbTol, "p");
}

// A group without values (an empty column the reader keeps in its place) shows size 0 and no rank sum, and takes
// no part in H, its degrees of freedom or the median test: the figures are those of the other groups.
TEST(KruskalWallisTies, EmptyGroupKeepsItsPlaceAndTakesNoPart) {
  const a2d groups = {{1, 1, 2, 2, 3}, {3, 3, 4, 4, 4, 5}, {5, 5, 6, 6, 6, 7, 7}};
  const TKruskalWallis full = KruskalWallis(groups);
  for (std::size_t at = 0; at <= groups.size(); ++at) {
    SCOPED_TRACE(at);
    a2d withEmpty = groups;
    withEmpty.insert(withEmpty.begin() + static_cast<std::ptrdiff_t>(at), a1d{});
    const TKruskalWallis r = KruskalWallis(withEmpty);
    EXPECT_EQ(r.Sizes[at], 0);
    EXPECT_TRUE(std::isnan(r.RankSums[at]));
    EXPECT_EQ(r.DF, full.DF);
    EXPECT_EQ(r.H, full.H);
    EXPECT_EQ(r.HCorrected, full.HCorrected);
    EXPECT_EQ(r.P, full.P);
    EXPECT_EQ(r.MedianChi2, full.MedianChi2);
    EXPECT_EQ(r.MedianP, full.MedianP);
  }
  EXPECT_EQ(full.DF, 2);
}

TEST_F(SeveralSamplesTest, KruskalWallisEdgeCases) {
  // Every value alike: H is 0 and its p is 1 (not -1); the tie correction is undefined.
  const TKruskalWallis same = KruskalWallis({{4, 4}, {4, 4, 4}});
  EXPECT_EQ(static_cast<double>(same.P), 1);
  EXPECT_TRUE(std::isnan(static_cast<double>(same.HCorrected)));
  // Rank sums as even as they can be: H = 0 exactly, p 1.
  const TKruskalWallis even = KruskalWallis({{1, 4}, {2, 3}});
  EXPECT_NEAR(static_cast<double>(even.H), 0, 1e-15);
  EXPECT_EQ(static_cast<double>(even.P), 1);
  // A tie run at the end of the pooled sample is averaged: ranks 1, 2 and 4 for the three 9s.
  const TKruskalWallis tail = KruskalWallis({{1, 9}, {2, 9, 9}});
  EXPECT_DOUBLE_EQ(tail.RankSums[0], 1 + 4);
  EXPECT_DOUBLE_EQ(tail.RankSums[1], 2 + 4 + 4);

  // One column only: the read error, no report.
  AddNumericRow({{1, 2, 3}});
  DoNPSKWANOVA(Context());
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(Boxes.count(), 1u);
}

// The median test's chi-square is Pearson's on the 2 x k table with expected counts from its margins, as
// chisq.test(correct = FALSE): pbc's bilirubin by stage, tied at the median; with no value above the median the
// table has one row and the statistic is undefined.
TEST_F(SeveralSamplesTest, MedianTestIsTheTwoByKTablesChiSquare) {
  const TCsv csv = ReadCsv("pbc_bili_stage.csv");
  a2d stages(4);
  for (std::size_t i = 0; i < csv.Columns[0].size(); ++i)
    stages.at(static_cast<std::size_t>(std::stoi(csv.Columns[1][i]) - 1)).push_back(std::stod(csv.Columns[0][i]));
  const TKruskalWallis pbc = KruskalWallis(stages);
  EXPECT_NEAR(static_cast<double>(pbc.Median), 1.4, 1e-15);
  ExpectRelative(static_cast<double>(pbc.MedianChi2), 30.161539283834102, kStatTol, "median chi-square");
  ExpectRelative(static_cast<double>(pbc.MedianP), 1.276187870369159e-06, kProbTol, "median p");

  const TKruskalWallis same = KruskalWallis({{5, 5, 5}, {5, 5}, {5, 5, 5, 5}});
  EXPECT_TRUE(std::isnan(static_cast<double>(same.MedianChi2)));
  EXPECT_TRUE(std::isnan(static_cast<double>(same.MedianP)));
  // Through the procedure the undefined statistic is a cell, not a floating fault.
  AddNumericRow({{5, 5, 5}, {5, 5}, {5, 5, 5, 5}});
  DoNPSKWANOVA(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_TRUE(std::isnan(Reports[0].Number(12, 3)));  // the chi-square beside the overall median
}

// The median table's expected counts are the chi-square's (group size x share at or below / above the median),
// shown here where ties at the median leave the shares away from one half: chisq.test()$expected on pbc.
TEST_F(SeveralSamplesTest, MedianTableShowsTheChiSquaresExpectedCounts) {
  const TCsv csv = ReadCsv("pbc_bili_stage.csv");
  a2d stages(4);
  for (std::size_t i = 0; i < csv.Columns[0].size(); ++i)
    stages.at(static_cast<std::size_t>(std::stoi(csv.Columns[1][i]) - 1)).push_back(std::stod(csv.Columns[0][i]));
  AddNumericRow(stages);
  const TReport& r = RunToOneReport(DoNPSKWANOVA);
  // Four groups: the table's rows 17 (<= observed) to 23 (total).
  EXPECT_EQ(r.Text(18, 0), "<= Median (excepted)");
  EXPECT_EQ(r.Text(21, 0), "> Median (excepted)");
  const double observedBelow[] = {19, 59, 83, 54}, observedAbove[] = {2, 33, 72, 90};
  const double expectedBelow[] = {10.958737864077669, 48.009708737864081, 80.885922330097088, 75.145631067961162};
  const double expectedAbove[] = {10.041262135922331, 43.990291262135919, 74.114077669902912, 68.854368932038838};
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(r.Number(17, 1 + g), observedBelow[g]);
    ExpectRelative(r.Number(18, 1 + g), expectedBelow[g], kStatTol, "expected at or below");
    ExpectRelative(r.Number(19, 1 + g), observedBelow[g] - expectedBelow[g], kStatTol, "difference at or below");
    EXPECT_EQ(r.Number(20, 1 + g), observedAbove[g]);
    ExpectRelative(r.Number(21, 1 + g), expectedAbove[g], kStatTol, "expected above");
    ExpectRelative(r.Number(22, 1 + g), observedAbove[g] - expectedAbove[g], kStatTol, "difference above");
  }
}

// A statistic of exactly 0 (nothing speaks against equal groups) has p 1, not "#N/A": the median test with every
// group split evenly at the median, and Friedman's with equal rank sums (chisq.test, friedman.test).
TEST_F(SeveralSamplesTest, StatisticOfZeroHasPOne) {
  struct Case {
    const char* Name;
    a2d Columns;
    TContextProcedure Run;
    int StatRow, StatCol, PRow, PCol;
  };
  const Case cases[] = {
      {"median test", {{1, 6}, {2, 5}, {3, 4}}, &DoNPSKWANOVA, 12, 3, 13, 1},
      {"Friedman", {{1, 2}, {2, 1}}, &DoNPSKendallConcord, 2, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Rows.clear();
    Reports.clear();
    AddNumericRow(c.Columns);
    c.Run(Context());
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Number(c.StatRow, c.StatCol), 0);
    EXPECT_EQ(Reports[0].Number(c.PRow, c.PCol), 1);
  }
}

// A range with no number at all shows the read-error box, as the other procedures of the family do.
TEST_F(SeveralSamplesTest, KruskalWallisRangeWithoutNumbersShowsTheReadError) {
  AddNumericRow({{kNaN, kNaN}, {kNaN, kNaN}, {kNaN, kNaN}});
  DoNPSKWANOVA(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.boxes()[0].text, "Cannot do the analysis. Check the variables and options for analysis.");
}

// --- 4009 -------------------------------------------------------------------------------------------------

a2d AnscombeColumns(const char* Prefix) {
  // R's anscombe, columns x1..x4 or y1..y4.
  const a2d x = {{10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5}, {10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5},
                 {10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5}, {8, 8, 8, 8, 8, 8, 8, 19, 8, 8, 8}};
  const a2d y = {kAnscombeY1, kAnscombeY2,
                 {7.46, 6.77, 12.74, 7.11, 7.81, 8.84, 6.08, 5.39, 8.15, 6.42, 5.73},
                 {6.58, 5.76, 7.71, 8.84, 8.47, 7.04, 5.25, 12.5, 5.56, 7.91, 6.89}};
  return std::string(Prefix) == "x" ? x : y;
}

TEST_F(SeveralSamplesTest, KendallConcordanceAndFriedmanEqualR) {
  struct Case {
    const char* Name;
    a2d Columns;
    double Chi2, P, W, AverageR;
    std::vector<double> RankSums, Means;
  };
  const Case cases[] = {
      {"anscombe y1..y4", AnscombeColumns("y"), 0.92727272727272725, 0.81884177948339043, 0.028099173553719006,
       -0.069090909090909092, {29, 30, 25, 26}, {7.500909090909091, 7.500909090909091, 7.5, 7.500909090909091}},
      {"anscombe x1..x4 (ties in every case)", AnscombeColumns("x"), 1.2, 0.75300431165645809,
       0.036363636363636362, -0.060000000000000012, {28.5, 28.5, 28.5, 24.5}, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Rows.clear();
    Reports.clear();
    AddNumericRow(c.Columns);
    const TReport& r = RunToOneReport(DoNPSKendallConcord);
    EXPECT_EQ(r.SheetName, "$qnt.nps.comp_many_dep");
    EXPECT_EQ(r.Number(1, 1), 11);
    EXPECT_EQ(r.Number(1, 3), 3);
    ExpectRelative(r.Number(2, 1), c.Chi2, kStatTol, "Friedman chi-square");
    ExpectRelative(r.Number(2, 3), c.P, kProbTol, "p");
    ExpectRelative(r.Number(3, 1), c.W, kStatTol, "W");
    ExpectRelative(r.Number(3, 3), c.AverageR, kStatTol, "average rank correlation");
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(r.Text(5 + j, 0), "Variable #" + std::to_string(j + 1));
      ExpectRelative(r.Number(5 + j, 1), c.RankSums[j] / 11, kStatTol, "average rank");
      ExpectRelative(r.Number(5 + j, 2), c.RankSums[j], kStatTol, "rank sum");
      ExpectRelative(r.Number(5 + j, 3), c.Means[j], kStatTol, "mean");
    }
  }
}

// The compute steps alone, on the columns as the read step leaves them: no rows, buffer or global.
TEST(SeveralSamplesCompute, StatisticsEqualRAlone) {
  a2d months = OzoneByMonth();
  for (a1d& m : months) m.erase(std::remove_if(m.begin(), m.end(), [](double v) { return std::isnan(v); }), m.end());
  const TKruskalWallis kw = KruskalWallis(months);
  EXPECT_EQ(kw.N, 116);
  ExpectRelative(static_cast<double>(kw.H), 29.251612808447589, 1e-10);
  ExpectRelative(static_cast<double>(kw.P), 6.9007141185467839e-06, 1e-8);  // kruskal.test: of the corrected H
  ExpectRelative(static_cast<double>(kw.HCorrected), 29.266576306116939, 1e-10);
  const TConcordance w = KendallConcordance(AnscombeColumns("y"));
  ExpectRelative(static_cast<double>(w.Chi2), 0.92727272727272725, 1e-10);
  ExpectRelative(static_cast<double>(w.P), 0.81884177948339043, 1e-8);
  ExpectRelative(static_cast<double>(w.W), 0.028099173553719006, 1e-10);
  const TCsv binary = ReadCsv("mtcars_binary.csv");
  const TCochranQ q = CochranQ({binary.Numbers(0), binary.Numbers(1)});
  EXPECT_EQ(q.N, 32);
  ExpectRelative(static_cast<double>(q.Q), 0.076923076923076927, 1e-10);
  ExpectRelative(static_cast<double>(q.P), 0.7815112949987133, 1e-8);
}

// "Mean" is each whole column's mean as read, also when a blank cell or a longer column leaves fewer matched
// cases for the ranks.
TEST_F(SeveralSamplesTest, FriedmanMeansAreThoseOfTheWholeColumns) {
  a2d columns = AnscombeColumns("y");
  columns.resize(3);
  columns[1][2] = kNaN;
  columns[2].insert(columns[2].end(), {9, 11});
  AddNumericRow(columns);
  const TReport& r = RunToOneReport(DoNPSKendallConcord);
  EXPECT_EQ(r.Number(1, 1), 10);
  ExpectRelative(r.Number(2, 1), 2.6000000000000001, kStatTol, "Friedman chi-square");
  const double means[] = {7.500909090909091, 7.3769999999999998, 7.884615384615385};
  for (int j = 0; j < 3; ++j) ExpectRelative(r.Number(5 + j, 3), means[j], kStatTol, "mean");
}

TEST_F(SeveralSamplesTest, KendallConcordanceEdgeCasesAndMatchedCases) {
  // Every case ranks the series alike: W = 1.
  EXPECT_DOUBLE_EQ(static_cast<double>(KendallConcordance({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}).W), 1);
  // Every case all tied: no W at all.
  EXPECT_TRUE(std::isnan(static_cast<double>(KendallConcordance({{1, 2}, {1, 2}}).W)));

  // Columns of unequal length are cut to the shortest, and a case missing anywhere is dropped whole.
  AddNumericRow({{1, 5, 2, kNaN, 3, 9}, {2, 4, 3, 1, 1}, {3, 6, 1, 2, 2, 7, 8}});
  DoNPSKendallConcord(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const TConcordance expected = KendallConcordance({{1, 5, 2, 3}, {2, 4, 3, 1}, {3, 6, 1, 2}});
  EXPECT_EQ(Reports[0].Number(1, 1), 4);
  EXPECT_DOUBLE_EQ(Reports[0].Number(3, 1), static_cast<double>(expected.W));
}

// --- 4010 -------------------------------------------------------------------------------------------------

TEST_F(SeveralSamplesTest, CochranQEqualsR) {
  const TCsv csv = ReadCsv("mtcars_binary.csv");
  struct Case {
    const char* Name;
    a2d Columns;
    double Q, P;
  };
  const Case cases[] = {
      // With two series Q is McNemar's statistic (mcnemar.test(table(vs, am), correct = FALSE)).
      {"mtcars vs, am", {csv.Numbers(0), csv.Numbers(1)}, 0.076923076923076927, 0.7815112949987133},
      {"mtcars vs, am, gear == 4", {csv.Numbers(0), csv.Numbers(1), csv.Numbers(2)}, 0.42857142857142855,
       0.8071177470053893},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Rows.clear();
    Reports.clear();
    AddNumericRow(c.Columns);
    const TReport& r = RunToOneReport(DoNPSCochranQ);
    EXPECT_EQ(r.SheetName, "$qnt.nps.cochQ.short");
    EXPECT_EQ(r.Text(1, 0), "Test Statistics Q");
    ExpectRelative(r.Number(1, 1), c.Q, kStatTol, "Q");
    EXPECT_EQ(r.Number(1, 3), 32);
    EXPECT_EQ(r.Number(2, 1), static_cast<double>(c.Columns.size() - 1));
    ExpectRelative(r.Number(2, 3), c.P, kProbTol, "p");
  }
}

TEST_F(SeveralSamplesTest, CochranQEdgeCases) {
  // A value other than 0 or 1: the data message and no report.
  AddNumericRow({{0, 1, 2}, {1, 1, 0}});
  DoNPSCochranQ(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the data.");

  // Every case all 1s or all 0s: Q and p undefined.
  Rows.clear();
  AddNumericRow({{1, 0, 1}, {1, 0, 1}});
  DoNPSCochranQ(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_TRUE(IsNaNCell(Reports[0], 1, 1));
  EXPECT_TRUE(IsNaNCell(Reports[0], 2, 3));

  // A shorter second column is not read past its end; a case missing anywhere goes whole.
  Rows.clear();
  Reports.clear();
  AddNumericRow({{1, 0, 1, 1, 0, 1}, {0, kNaN, 1, 0, 0}});
  DoNPSCochranQ(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Number(1, 3), 4);
  EXPECT_DOUBLE_EQ(Reports[0].Number(1, 1), static_cast<double>(CochranQ({{1, 1, 1, 0}, {0, 1, 0, 0}}).Q));
}

// An error while a report is written is reported under the procedure's own name, the part written before it
// flushed.
TEST_F(SeveralSamplesTest, SeveralSampleTestsReportAFailureUnderTheirName) {
  using TProcedure = TContextProcedure;
  const std::pair<TProcedure, const char*> cases[] = {{&DoNPSKWANOVA, "qnt::DoNPSKWANOVA()"},
                                                      {&DoNPSKendallConcord, "qnt::DoNPSKendallConcord()"},
                                                      {&DoNPSCochranQ, "qnt::DoNPSCochranQ()"}};
  AddNumericRow({{0, 1, 1, 0, 1}, {1, 1, 0, 0, 0}, {1, 0, 1, 1, 1}});
  for (const auto& [procedure, where] : cases)
    ExpectTitleFailureReported(*spy_, Reports, Boxes, [&] { procedure(Context()); }, where);
}

}  // namespace
}  // namespace numbra::test
