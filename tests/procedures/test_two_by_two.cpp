// Procedure 4001 on its run context: every figure against R (tests/reference/two_by_two.R), of the report and of the
// compute step alone, the mended faults (the direction of Fisher's one-tailed p, zero margins, the Yates
// correction), and the typed or picked rows its counts are read from.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "procedures/nps_test_support.h"
#include "procedures/two_by_two.h"

namespace numbra::test {
namespace {

// Report rows of the figures (absolute rows; the value in column 1, a p in column 2).
constexpr int kChiRow = 12, kFisherRow = 18, kPhiRow = 21;

struct TTableCase {
  const char* Name;
  std::array<std::int32_t, 4> Counts;
  std::array<double, 4> Chi;    // chi-square, p, Yates, p
  std::array<double, 4> Tests;  // Mantel-Haenszel, p, McNemar, p
  double Fisher;
  std::array<double, 10> Indices;  // phi-square, V, Cc, adjusted Cc, OR, RR, kappa, Q, ETS, percent correct
};

const TTableCase kTables[] = {
    {"UCBAdmissions, Admit x Gender", {1198, 1493, 557, 1278},
     {92.205280411527639, 7.8136003889946405e-22, 91.609597858121248, 1.0557968087828389e-21},
     {92.184908056156104, 7.8944520561903429e-22, 427.3639024390244, 6.0902974833141115e-95}, 2.8539634126173042e-22,
     {0.020372355371526214, 0.14273176020608103, 0.14129971299323327, 0.19982797047445633, 1.8410800371812925,
      1.4666415813867224, 0.13101635580760698, 0.29604235930493156, 0.070100322287314873, 0.54706142288996906}},
    {"tea tasting", {3, 1, 1, 3}, {2, 0.15729920705028447, 0.5, 0.47950012218695348},
     {1.75, 0.18587673236587593, 0, 1}, 0.24285714285714288,
     {0.25, 0.5, 0.44721359549995793, 0.63245553203367588, 9, 3, 0.5, 0.80000000000000004, 0.33333333333333331,
      0.75}},
    {"convictions of twins (AD < BC)", {2, 10, 15, 3},
     {13.031674208144796, 0.00030626663018354985, 10.45814479638009, 0.0012210985163115088},
     {12.597285067873303, 0.0003863074765754266, 1, 0.31731050786291415}, 0.0004651809433629053,
     {0.43438914027149322, 0.65908204365730771, 0.55030820157366622, 0.77825332215062581, 0.040000000000000001,
      0.19999999999999998, -0.62337662337662336, -0.92307692307692313, -0.23762376237623761, 0.16666666666666666}},
    // The largest cell C points the other way: the association (AD > BC) sets the tail.
    {"largest cell against the association", {10, 1, 20, 5},
     {0.65454545454545443, 0.41849223344681985, 0.10472727272727266, 0.74622882305136873},
     {0.63636363636363635, 0.42503065278492769, 17.19047619047619, 3.3812725633015739e-05}, 0.39097090449082894,
     {0.018181818181818177, 0.1348399724926484, 0.13363062095621217, 0.1889822365046136, 2.5, 1.1363636363636362,
      0.073529411764705885, 0.42857142857142855, 0.038167938931297732, 0.41666666666666669}},
};

class TwoByTwoTest : public ContextProcedureTest {
 protected:
  // The four counts typed into rows A to D.
  void SetCounts(const std::array<std::int32_t, 4>& Counts) {
    std::array<std::string, 4> refs;
    for (std::size_t i = 0; i < 4; ++i) refs[i] = std::to_string(Counts[i]);
    SetRows(refs);
  }
  void SetRows(const std::array<std::string, 4>& Refs) {
    Rows.assign(4, recSelSource{});
    for (std::size_t i = 0; i < 4; ++i) {
      Rows[i].Kind = skRequired;
      Rows[i].Reference = Refs[i];
    }
  }
  void Run() { DoNPSTables2x2(Context()); }
};

TEST_F(TwoByTwoTest, TableEqualsR) {
  for (const TTableCase& c : kTables) {
    SCOPED_TRACE(c.Name);
    Reports.clear();
    const auto [a, b, cc, d] = c.Counts;
    SetCounts(c.Counts);
    Run();
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    EXPECT_EQ(r.SheetName, "$NPS_2x2_TABLES");
    // The table with its totals: A and C in row 1, B and D in row 2.
    EXPECT_EQ(r.Number(4, 1), a);
    EXPECT_EQ(r.Number(4, 2), cc);
    EXPECT_EQ(r.Number(6, 1), b);
    EXPECT_EQ(r.Number(8, 3), a + b + cc + d);
    EXPECT_DOUBLE_EQ(r.Number(5, 1), static_cast<double>(a) / (a + b + cc + d));
    for (int i = 0; i < 4; ++i) {
      const int row = kChiRow + i;
      ExpectRelative(r.Number(row, 1), i < 2 ? c.Chi[2 * i] : c.Tests[2 * (i - 2)], kStatTol, "statistic");
      ExpectRelative(r.Number(row, 2), i < 2 ? c.Chi[2 * i + 1] : c.Tests[2 * (i - 2) + 1], kProbTol, "p");
    }
    EXPECT_EQ(r.Text(kFisherRow, 0), "Fisher exact p");
    ExpectRelative(r.Number(kFisherRow, 1), c.Fisher, kProbTol, "Fisher");
    EXPECT_EQ(r.Text(kPhiRow, 0), "Phi-square");
    for (int i = 0; i < 10; ++i)
      ExpectRelative(r.Number(kPhiRow + i, 1), c.Indices[i], kStatTol, r.Text(kPhiRow + i, 0).c_str());
  }
}

TEST(TwoByTwoCompute, TableEqualsRAlone) {
  // The compute step alone: no rows, buffer or global.
  for (const TTableCase& c : kTables) {
    SCOPED_TRACE(c.Name);
    const auto [a, b, cc, d] = c.Counts;
    const TTwoByTwo t = TwoByTwoTable(a, b, cc, d);
    const double chi[4] = {static_cast<double>(t.Chi2), static_cast<double>(t.PChi2), static_cast<double>(t.Yates),
                           static_cast<double>(t.PYates)};
    const double tests[4] = {static_cast<double>(t.MantelHaenszel), static_cast<double>(t.PMantelHaenszel),
                             static_cast<double>(t.McNemar), static_cast<double>(t.PMcNemar)};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(chi[i], c.Chi[i], 1e-9 * std::fabs(c.Chi[i])) << i;
      EXPECT_NEAR(tests[i], c.Tests[i], 1e-9 * std::fabs(c.Tests[i])) << i;
    }
    EXPECT_NEAR(static_cast<double>(t.Fisher), c.Fisher, 1e-9 * c.Fisher);
    EXPECT_NEAR(static_cast<double>(t.OddsRatio), c.Indices[4], 1e-12 * c.Indices[4]);
  }
}

// Fisher's p of large tables, each table's probability from its neighbour's, against the exact sum (50 digits)
// and R's phyper; a count of 10^6 in every cell, and the largest count the input takes, in well under a second.
// (The walk used to sum ln i afresh for every table: 51 s at 10^5.)
TEST(TwoByTwoFisher, LargeCountsMatchTheExactSum) {
  struct Case {
    std::array<std::int32_t, 4> Counts;
    double Exact, R;
  };
  const Case cases[] = {
      {{1000, 950, 950, 1000}, 0.058288455723173338403, 0.058288455723173239},
      {{1000000, 1000000, 1000000, 1000000}, 0.50039894220559976212, 0.500398942205593},
      {{1000000, 998000, 998000, 1000000}, 0.022750111681306718263, 0.02275011168130639},
      {{1001500, 1000000, 1000000, 1001500}, 0.067009715019464572534, 0.067009715019463525},
      {{2147483647, 2147483647, 2147483647, 2147483647}, 0.50000860884984786769, 0.50000860884949527},
  };
  for (const Case& c : cases) {
    const auto [a, b, cc, d] = c.Counts;
    SCOPED_TRACE(testing::Message() << a << " " << b << " " << cc << " " << d);
    const double p = static_cast<double>(FisherOneTailed(a, b, cc, d));
    ExpectRelative(p, c.Exact, 1e-12, "exact");
    ExpectRelative(p, c.R, 1e-10, "R");
  }
}

TEST_F(TwoByTwoTest, MendedFaults) {
  // The edge case of the table 3, 1, 1, 3: 16/70 + 1/70.
  ExpectRelative(static_cast<double>(FisherOneTailed(3, 1, 1, 3)), 17.0 / 70, 1e-12);
  // A table with an empty cell that is already at the end of its tail: its own probability alone.
  ExpectRelative(static_cast<double>(FisherOneTailed(4, 0, 0, 4)), 1.0 / 70, 1e-12);

  // Zero margins and B + C = 0 give NaN for what divides by them, and a report all the same.
  struct Case {
    std::array<std::int32_t, 4> Counts;
    std::vector<int> NaNRows;  // rows whose value is NaN
  };
  const Case cases[] = {
      {{0, 0, 3, 4}, {kChiRow, kChiRow + 1, kChiRow + 2, kPhiRow, kPhiRow + 4, kPhiRow + 5}},
      {{5, 0, 0, 7}, {kChiRow + 3, kPhiRow + 4}},
      {{0, 0, 0, 0}, {kChiRow, kChiRow + 1, kChiRow + 2, kChiRow + 3, kPhiRow, kPhiRow + 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Counts));
    Reports.clear();
    spy_->Logged.clear();
    SetCounts(c.Counts);
    Run();
    EXPECT_TRUE(spy_->Logged.empty());
    ASSERT_EQ(Reports.size(), 1u);
    for (int row : c.NaNRows) EXPECT_TRUE(IsNaNCell(Reports[0], row, 1)) << row;
  }
  // B = C = 0 otherwise keeps its statistics: chi-square 12, Fisher's p of the one table 1/792.
  const TTwoByTwo diagonal = TwoByTwoTable(5, 0, 0, 7);
  EXPECT_NEAR(static_cast<double>(diagonal.Chi2), 12, 1e-15);
  ExpectRelative(static_cast<double>(diagonal.Fisher), 1.0 / 792, 1e-12);

  // The Yates correction never carries a deviation past zero: |O - E| = 5/21 here, so the statistic is 0
  // (chisq.test(matrix(c(5, 5, 5, 6), 2))$statistic).
  EXPECT_EQ(static_cast<double>(TwoByTwoTable(5, 5, 5, 6).Yates), 0);
}

// The counts: typed (truncated), from picked cells, and counts that cannot be counts. Whether the dialog was
// confirmed is asked where the run context is taken (tests/frame/test_run_context.cpp).
TEST_F(TwoByTwoTest, TypedCountsAndPickedCells) {
  SetRows({"10", "20", "30", "@3"});
  Rows[3].Numbers = {{40, 99}};
  Run();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Number(4, 1), 10);
  EXPECT_EQ(Reports[0].Number(6, 1), 20);
  EXPECT_EQ(Reports[0].Number(4, 2), 30);
  EXPECT_EQ(Reports[0].Number(6, 2), 40);

  Reports.clear();
  SetRows({"12.7", "1", "1", "3"});
  Run();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Number(4, 1), 12);
}

TEST_F(TwoByTwoTest, RowsWithoutACountShowTheReadError) {
  const std::array<std::string, 4> bad[] = {
      {"1", "2", "", "4"}, {"1", "-2", "3", "4"}, {"1", "2", "3", "3000000000"}, {"1", "2", "3", "@3"}};
  for (const auto& refs : bad) {
    SCOPED_TRACE(refs[1] + " " + refs[2] + " " + refs[3]);
    Boxes.clear();
    SetRows(refs);
    Run();
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the variables and options for analysis.");
  }
}

// An error while the report is written is reported as the second stage's, the part written before it flushed.
TEST_F(TwoByTwoTest, ReportsAFailureAsItsSecondStage) {
  SetCounts({10, 1, 20, 5});
  ExpectTitleFailureReported(*spy_, Reports, Boxes, [this] { Run(); }, "qnt::DoNPSTables2x2()::2");
}

}  // namespace
}  // namespace numbra::test
