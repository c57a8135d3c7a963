// Procedures 4002 to 4004 and CompareLabels: the statistic, its p-value and the report's matrices against R's
// chisq.test (correct = FALSE) on tables R ships, the order of labels, the pairs that are dropped, and the
// messages of bad input; the compute step also alone. Expected values: tests/reference/chi_square.R.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "procedures/chi_square.h"
#include "procedures/nps_test_support.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

TEST(CompareLabelsTest, NumbersAsNumbersEverythingElseAsTextsWithoutCase) {
  struct TCase {
    const char* A;
    const char* B;
    int Expected;
  } cases[] = {{"2", "10", -1}, {"10", "9", 1},  {"9", "9.0", 0},   {"-1", "0.5", -1}, {"2", "a", -1},
               {"a", "A", 0},   {"b", "A", 1},   {"apple", "Apple", 0}, {"x", "10", 1}, {"", "a", -1},
               {"", "", 0},     {"1e3", "999", 1}};
  for (const TCase& c : cases) EXPECT_EQ(CompareLabels(c.A, c.B), c.Expected) << c.A << " vs " << c.B;
}

TEST(CompareLabelsTest, MixedLabelsSortWithoutLeavingTheList) {
  // "1a" < "9" < "10" < "1a": no consistent order exists, and the sort must still end inside the list.
  std::vector<std::string> labels;
  for (int i = 0; i < 200; ++i) labels.push_back(i % 3 == 0 ? std::to_string(i) : std::to_string(i) + "a");
  SortLabelsSafely(labels, [](const std::string& a, const std::string& b) { return CompareLabels(a, b) < 0; });
  EXPECT_EQ(labels.size(), 200u);
  std::vector<std::string> ordered = {"10", "9", "x", "2"};
  SortLabelsSafely(ordered, [](const std::string& a, const std::string& b) { return CompareLabels(a, b) < 0; });
  EXPECT_EQ(ordered, (std::vector<std::string>{"2", "9", "10", "x"}));
}

// The groups as sorting every label and cutting the runs of equal ones gives them.
std::vector<std::size_t> GroupsBySortingAll(const std::vector<std::string_view>& Labels) {
  std::vector<std::size_t> order(Labels.size()), group(Labels.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  SortLabelsSafely(order, [&](std::size_t a, std::size_t b) { return CompareLabels(Labels[a], Labels[b]) < 0; });
  std::size_t g = 0;
  for (std::size_t k = 0; k < order.size(); ++g)
    for (const std::size_t first = order[k]; k < order.size() && CompareLabels(Labels[first], Labels[order[k]]) == 0; ++k)
      group[order[k]] = g;
  return group;
}

TEST(CompareLabelsTest, GroupsFromTheDistinctLabelsAreThoseOfSortingAll) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"2", "10", "9.0", "9", "2", "-1", "1e1", "10"},  // numbers: "9" and "9.0", "10" and "1e1" are one
      {"b", "A", "a", "B", "c", "a", "C b", ""},        // texts without regard to case
      {"x"},
  };
  for (const auto& labels : cases) {
    std::size_t count = 0;
    const std::vector<std::size_t> groups = LabelGroups(labels, count);
    EXPECT_EQ(groups, GroupsBySortingAll(labels));
    EXPECT_EQ(count, groups.empty() ? 0 : *std::max_element(groups.begin(), groups.end()) + 1);
  }
  // Numbers mixed with texts have no consistent order: left to the sort of them all.
  std::size_t count = 0;
  EXPECT_TRUE(LabelGroups({"1a", "9", "10"}, count).empty());
  EXPECT_TRUE(LabelGroups({}, count).empty());
}

a1s Texts(const std::vector<int>& v) {
  a1s out;
  for (int x : v) out.push_back(std::to_string(x));
  return out;
}

const std::vector<int> kCyl = {6, 6, 4, 6, 8, 6, 8, 4, 4, 6, 6, 8, 8, 8, 8, 8, 8, 4, 4, 4, 4, 8, 8, 8, 8, 4, 4, 4, 8, 6, 8, 4};
const std::vector<int> kGear = {4, 4, 4, 3, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 4, 4, 4, 3, 3, 3, 3, 3, 4, 5, 5, 5, 5, 5, 4};
const a1s kHair = {"Black", "Brown", "Red", "Blond", "Black", "Brown", "Red", "Blond",
                   "Black", "Brown", "Red", "Blond", "Black", "Brown", "Red", "Blond"};
const a1s kEye = {"Brown", "Brown", "Brown", "Brown", "Blue",  "Blue",  "Blue",  "Blue",
                  "Hazel", "Hazel", "Hazel", "Hazel", "Green", "Green", "Green", "Green"};
const a1d kFreq = {68, 119, 26, 7, 20, 84, 17, 94, 15, 54, 14, 10, 5, 29, 14, 16};

// The procedures run on a run context (they have no options); no global is set.
class ChiSquareTest : public ContextProcedureTest {
 protected:
  // The statistic, d.f. and p of the summary.
  void ExpectSummary(const TReport& r, double X2, int DF, double P, double PRel) {
    const int row = RowOf(r, 0, "Chi-Square");
    ASSERT_GE(row, 0);
    ExpectRelative(r.Number(row, 1), X2, 1e-10, "chi-square");
    EXPECT_EQ(r.Text(row + 1, 0), "d.f.");
    EXPECT_EQ(r.Number(row + 1, 1), DF);
    EXPECT_EQ(r.Text(row + 2, 0), "p-level > X");
    ExpectRelative(r.Number(row + 2, 1), P, PRel, "p");
  }
  // Row Row (from 0) of the matrix under the block heading Heading, columns 1 ...
  static double Cell(const TReport& r, const std::string& Heading, int Row, int Col) {
    const int heading = RowOf(r, 0, Heading);
    EXPECT_GE(heading, 0) << Heading;
    return r.Number(heading + 2 + Row, 1 + Col);
  }
};

TEST_F(ChiSquareTest, RawPairsMatchR) {
  AddTextRow(Texts(kCyl), "cyl");
  AddTextRow(Texts(kGear), "gear");
  DoNPSChiSq_Pre1(Context());
  EXPECT_EQ(Boxes.count(), 0u);
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.SheetName, "$qnt.nps.chi");
  ExpectSummary(r, 18.036363636363635, 4, 0.0012140660337851576, 1e-8);
  const int obs = RowOf(r, 0, "Observed Frequencies");
  ASSERT_GE(obs, 0);
  EXPECT_EQ(r.Text(obs + 1, 0), "Variables");
  EXPECT_EQ(r.Text(obs + 1, 1), "Column \"3\"");
  EXPECT_EQ(r.Text(obs + 1, 4), "Total");
  EXPECT_EQ(r.Text(obs + 2, 0), "Row \"4\"");
  EXPECT_EQ(r.Text(obs + 5, 0), "Total");
  EXPECT_EQ(r.Number(obs + 5, 4), 32);
  const double expected[] = {5.15625, 4.125, 1.71875};
  const double contributions[] = {3.3501893939393939, 3.6401515151515151, 0.046022727272727271};
  const double rowShares[] = {0.090909090909090912, 0.72727272727272729, 0.18181818181818182};
  const double colShares[] = {0.066666666666666666, 0.66666666666666663, 0.40000000000000002};
  for (int j = 0; j < 3; ++j) {
    ExpectRelative(Cell(r, "Expected Frequencies", 0, j), expected[j], 1e-12, "expected");
    ExpectRelative(Cell(r, "Chi-squared Values", 0, j), contributions[j], 1e-12, "contribution");
    ExpectRelative(Cell(r, "Row Proportions", 0, j), rowShares[j], 1e-12, "row share");
    ExpectRelative(Cell(r, "Column Proportions", 0, j), colShares[j], 1e-12, "column share");
  }
  EXPECT_EQ(Cell(r, "Row Proportions", 0, 3), 1);
  ExpectRelative(Cell(r, "Proportions of Total", 0, 0), 1.0 / 32, 1e-12, "share of total");
  EXPECT_EQ(Cell(r, "Proportions of Total", 3, 3), 1);
}

// The compute step alone (the fixture for the catalogue's labels) on table(mtcars$cyl, mtcars$gear).
TEST_F(ChiSquareTest, ComputeStepAloneMatchesR) {
  const a1s cyl = Texts(kCyl), gear = Texts(kGear);
  std::vector<TChiCase> cases;
  for (std::size_t i = 0; i < cyl.size(); ++i) cases.push_back({cyl[i], gear[i], 1});
  qnt_chi_data counted;
  ASSERT_TRUE(CountChiTable(cases, static_cast<std::int32_t>(cases.size()), counted));
  const qnt_chi_data d = ComputeChiSquare(counted);
  ExpectRelative(static_cast<double>(d.ChiSquare), 18.036363636363635, 1e-10, "chi-square");
  EXPECT_EQ(d.DF, 4);
  ExpectRelative(static_cast<double>(d.PValue), 0.0012140660337851576, 1e-8, "p");
  ExpectRelative(d.Expected[0][0], 5.15625, 1e-12, "expected");
  ExpectRelative(d.RowShares[0][0], 0.090909090909090912, 1e-12, "row share");
  EXPECT_EQ(d.Observed[3][3], 32);
  EXPECT_FALSE(d.ZeroExpected);
  EXPECT_EQ(d.RowLabels, (a1s{"4", "6", "8"}));  // as read: the writer makes the headings
}

// The compute step only computes: a cell that expects nothing marks the table, and the writer's box says so.
TEST_F(ChiSquareTest, ComputeStepMarksZeroExpectedWithoutABox) {
  qnt_chi_data counted;
  ASSERT_TRUE(CountChiTable({{"a", "x", 3}, {"a", "y", 5}, {"b", "x", 0}, {"b", "y", 0}}, 4, counted));
  const qnt_chi_data d = ComputeChiSquare(counted);
  EXPECT_TRUE(d.ZeroExpected);
  EXPECT_EQ(Boxes.count(), 0u);
}

TEST_F(ChiSquareTest, FrequenciesAndProportionsMatchR) {
  const double x2 = 138.28984162600827;
  const double blond[] = {46.123310810810814, 47.195945945945944, 13.72972972972973, 19.951013513513512};
  for (int variant = 0; variant < 2; ++variant) {
    Rows.clear();
    Reports.clear();
    AddTextRow(kHair);
    AddTextRow(kEye);
    a1d third = kFreq;
    if (variant == 1)
      for (double& v : third) v /= 592;
    AddNumericRow({third});
    if (variant == 1) {
      recSelSource total;
      total.Reference = "592";
      Rows.push_back(total);
      DoNPSChiSq_Pre3(Context());
    } else {
      DoNPSChiSq_Pre2(Context());
    }
    ASSERT_EQ(Reports.size(), 1u) << variant;
    const TReport& r = Reports[0];
    ExpectSummary(r, x2, 9, 2.325286787098808e-25, 1e-8);
    const int obs = RowOf(r, 0, "Observed Frequencies");
    // Labels ordered as texts: Black, Blond, Brown, Red and Blue, Brown, Green, Hazel.
    EXPECT_EQ(r.Text(obs + 3, 0), "Row \"Blond\"");
    EXPECT_EQ(r.Text(obs + 1, 4), "Column \"Hazel\"");
    for (int j = 0; j < 4; ++j) ExpectRelative(Cell(r, "Expected Frequencies", 1, j), blond[j], 1e-12, "expected");
  }
}

TEST_F(ChiSquareTest, LabelsFallTogetherWithoutCaseAndBlankPairsAreDropped) {
  // "10", "9", "2", "x" order as 2, 9, 10, x; "a" and "A" form one column; the blank pairs do not count, and
  // the pair after a blank keeps its own partner.
  AddTextRow({"10", "9", "2", "x", "", "2", "9"});
  AddTextRow({"a", "A", "b", "b", "a", "", "b"});
  const TReport& r = RunToOneReport(DoNPSChiSq_Pre1);
  const int obs = RowOf(r, 0, "Observed Frequencies");
  const char* rows[] = {"Row \"2\"", "Row \"9\"", "Row \"10\"", "Row \"x\""};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.Text(obs + 2 + i, 0), rows[i]);
  EXPECT_EQ(r.Text(obs + 1, 1), "Column \"a\"");
  EXPECT_EQ(r.Number(obs + 6, 3), 5);                  // five pairs counted
  EXPECT_EQ(Cell(r, "Observed Frequencies", 1, 1), 1);  // 9 with b
  EXPECT_EQ(Cell(r, "Observed Frequencies", 1, 0), 1);  // 9 with A
}

TEST_F(ChiSquareTest, CountsTruncatedAndRoundedHalfToEven) {
  struct TCase {
    a1d Values;
    const char* Total;  // nullptr: 4003
    double FirstCell;
  } cases[] = {{{2.9, -0.5, 1, 1}, nullptr, 2},
               {{0.125, 0.25, 0.25, 0.375}, "4", 0},
               {{0.125, 0.25, 0.25, 0.375}, "12", 2},
               {{0.5, 0.25, 0.25, 0.0}, "1048575", 524288}};
  for (const TCase& c : cases) {
    Rows.clear();
    Reports.clear();
    AddTextRow({"r1", "r1", "r2", "r2"});
    AddTextRow({"c1", "c2", "c1", "c2"});
    AddNumericRow({c.Values});
    if (c.Total) {
      recSelSource total;
      total.Reference = c.Total;
      Rows.push_back(total);
      DoNPSChiSq_Pre3(Context());
    } else {
      DoNPSChiSq_Pre2(Context());
    }
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Cell(Reports[0], "Observed Frequencies", 0, 0), c.FirstCell) << (c.Total ? c.Total : "4003");
  }
}

// 4004: the typed total turns the proportions into counts (halves to even); the table is then the rounded counts
// with their own sums as the totals, the grand total too, and the statistic is that table's (chisq.test).
TEST_F(ChiSquareTest, ProportionsGiveOneTableOfRoundedCounts) {
  struct TCase {
    const char* Name;
    a1d Values;
    const char* Total;
    double Counts[4], X2, P, Expected;
  } cases[] = {{"four halves of 6", {0.25, 0.25, 0.25, 0.25}, "6", {2, 2, 2, 2}, 0, 1, 2},
               {"sum above the total", {0.125, 0.375, 0.3, 0.2}, "5", {1, 2, 2, 1}, 0.66666666666666663,
                0.4142161782425251, 1.5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Rows.clear();
    Reports.clear();
    AddTextRow({"r1", "r1", "r2", "r2"});
    AddTextRow({"c1", "c2", "c1", "c2"});
    AddNumericRow({c.Values});
    recSelSource total;
    total.Reference = c.Total;
    Rows.push_back(total);
    const TReport& r = RunToOneReport(DoNPSChiSq_Pre3);
    const double rows[] = {c.Counts[0] + c.Counts[1], c.Counts[2] + c.Counts[3]};
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(Cell(r, "Observed Frequencies", i, j), c.Counts[2 * i + j]);
        ExpectRelative(Cell(r, "Expected Frequencies", i, j), c.Expected, 1e-12, "expected");
      }
      EXPECT_EQ(Cell(r, "Observed Frequencies", i, 2), rows[i]);
    }
    EXPECT_EQ(Cell(r, "Observed Frequencies", 2, 0), c.Counts[0] + c.Counts[2]);
    EXPECT_EQ(Cell(r, "Observed Frequencies", 2, 2), rows[0] + rows[1]);
    ExpectSummary(r, c.X2, 1, c.P, 1e-12);
  }
}

TEST_F(ChiSquareTest, BadInputShowsOneMessageAndWritesNothing) {
  struct TCase {
    const char* What;
    a1s Rows;
    a1d Values;  // empty: 4002
    const char* Total;
    std::string Text;
  } cases[] = {
      {"one row label", {"a", "", ""}, {}, nullptr, "Cannot do the analysis. Check the variables and options for analysis."},
      {"negative frequency", {"a", "b", "a"}, {1, -2, 3}, nullptr, "Incorrect value of 'Frequencies' : '-2'."},
      {"total 0", {"a", "b", "a"}, {0.1, 0.2, 0.3}, "0", "Incorrect value of 'Total Number Of Cases' : '0'."},
      {"total 0.5", {"a", "b", "a"}, {0.1, 0.2, 0.3}, "0.5", "Incorrect value of 'Total Number Of Cases' : '0'."},
      {"total 2^20", {"a", "b", "a"}, {0.1, 0.2, 0.3}, "1048576", "Incorrect value of 'Total Number Of Cases' : '0'."},
      {"total text", {"a", "b", "a"}, {0.1, 0.2, 0.3}, "many", "Incorrect value of 'Total Number Of Cases' : '0'."},
      {"negative proportion", {"a", "b", "a"}, {0.1, -0.2, 0.3}, "10", "Incorrect value of 'Proportions' : '-0.2'."},
  };
  for (const TCase& c : cases) {
    Rows.clear();
    Reports.clear();
    Boxes.clear();
    AddTextRow(c.Rows);
    AddTextRow({"x", "y", "y"});
    if (!c.Values.empty()) AddNumericRow({c.Values});
    if (c.Total) {
      recSelSource total;
      total.Reference = c.Total;
      Rows.push_back(total);
      DoNPSChiSq_Pre3(Context());
    } else if (!c.Values.empty()) {
      DoNPSChiSq_Pre2(Context());
    } else {
      DoNPSChiSq_Pre1(Context());
    }
    EXPECT_TRUE(Reports.empty()) << c.What;
    ASSERT_EQ(Boxes.count(), 1u) << c.What;
    EXPECT_EQ(Boxes.last().text, c.Text) << c.What;
  }
}

TEST_F(ChiSquareTest, FailedReadNeverReportsTheLastTable) {
  AddTextRow(Texts(kCyl));
  AddTextRow(Texts(kGear));
  DoNPSChiSq_Pre1(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // A second run whose rows cannot be read: no report of the first run's table.
  Rows.clear();
  AddTextRow({"a", "b"});
  Rows.push_back(recSelSource{});
  Rows.back().Reference = "@x";
  DoNPSChiSq_Pre1(Context());
  EXPECT_EQ(Reports.size(), 1u);
  ASSERT_GE(Boxes.count(), 1u);
  EXPECT_EQ(spy_->Logged.size(), 1u);
  EXPECT_EQ(spy_->Logged[0].Where, "qnt::DoNPSChiSq_Pre1()");
}

TEST_F(ChiSquareTest, ZeroExpectedCellsShowOneBox) {
  // Every case of row "b" has frequency 0: its expected counts are 0 and its contributions 0.
  AddTextRow({"a", "a", "b", "b", "c", "c"});
  AddTextRow({"x", "y", "x", "y", "x", "y"});
  AddNumericRow({{3, 5, 0, 0, 4, 1}});
  DoNPSChiSq_Pre2(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Chi-Square Test Error: Zero expected value found.");
  EXPECT_EQ(Cell(Reports[0], "Chi-squared Values", 1, 0), 0);
  EXPECT_EQ(Cell(Reports[0], "Chi-squared Values", 1, 1), 0);
  EXPECT_EQ(Cell(Reports[0], "Row Proportions", 1, 0), 0);
}

// Rows and columns whose total is 0 take no part in the statistic or its degrees of freedom: Titanic's children
// (no child in the crew) against chisq.test without the empty row; a table left with one row has nothing to test.
TEST_F(ChiSquareTest, EmptyRowsAndColumnsTakeNoPart) {
  const a1s cls = {"1st", "2nd", "3rd", "Crew", "1st", "2nd", "3rd", "Crew"};
  const a1s survived = {"No", "No", "No", "No", "Yes", "Yes", "Yes", "Yes"};
  struct Case {
    const char* Title;
    a1s Rows, Cols;
    a1d Freq;
    double X2;
    int DF;
    double P;
  };
  const Case cases[] = {
      {"empty row", cls, survived, {0, 0, 52, 0, 6, 24, 27, 0}, 37.761492338441045, 2, 6.3124234495620019e-09},
      {"empty column", survived, cls, {0, 0, 52, 0, 6, 24, 27, 0}, 37.761492338441045, 2, 6.3124234495620019e-09},
      {"one row left", {"a", "a", "b", "b"}, {"x", "y", "x", "y"}, {3, 5, 0, 0}, kNaN, 0, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    Rows.clear();
    Reports.clear();
    AddTextRow(c.Rows);
    AddTextRow(c.Cols);
    AddNumericRow({c.Freq});
    const TReport& r = RunToOneReport(DoNPSChiSq_Pre2);
    const int row = RowOf(r, 0, "Chi-Square");
    ASSERT_GE(row, 0);
    EXPECT_EQ(r.Number(row + 1, 1), c.DF);
    if (std::isnan(c.X2)) {
      EXPECT_TRUE(std::isnan(r.Number(row, 1)));
      EXPECT_TRUE(std::isnan(r.Number(row + 2, 1)));
    } else {
      ExpectSummary(r, c.X2, c.DF, c.P, 1e-9);
    }
  }
}

// An error while the report is written is reported under the procedure's own name, the part written before it
// flushed.
TEST_F(ChiSquareTest, AFailureInTheReportIsReportedUnderTheProcedure) {
  using TProcedure = void (*)(const TRunContext&);
  struct Case {
    TProcedure Procedure;
    const char* Where;
    a1d Values;         // the frequencies or proportions of the third row (none: no such row)
    const char* Total;  // the typed total of the fourth row (null: no such row)
  };
  const Case cases[] = {{&DoNPSChiSq_Pre1, "qnt::DoNPSChiSq_Pre1()", {}, nullptr},
                        {&DoNPSChiSq_Pre2, "qnt::DoNPSChiSq_Pre2()", {3, 5, 2, 4}, nullptr},
                        {&DoNPSChiSq_Pre3, "qnt::DoNPSChiSq_Pre3()", {0.25, 0.25, 0.125, 0.375}, "40"}};
  for (const Case& c : cases) {
    Rows.clear();
    AddTextRow({"a", "a", "b", "b"});
    AddTextRow({"x", "y", "x", "y"});
    if (!c.Values.empty()) AddNumericRow({c.Values});
    if (c.Total) AddTypedRow(c.Total);
    ExpectTitleFailureReported(*spy_, Reports, Boxes, [&] { c.Procedure(Context()); }, c.Where);
  }
}

}  // namespace
}  // namespace numbra::test
