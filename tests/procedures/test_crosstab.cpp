// Procedure 1010 against R's table() and xtabs() on mtcars: weighted counts per layer, the shares of each cell in
// its row, column and layer, the value order, and the cases dropped as a whole, from the rows of a run context and
// of the compute step alone. Expected values: tests/reference/crosstab.R.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/crosstab.h"
#include "procedures/nps_test_support.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

const a1d kCyl = {6, 6, 4, 6, 8, 6, 8, 4, 4, 6, 6, 8, 8, 8, 8, 8, 8, 4, 4, 4, 4, 8, 8, 8, 8, 4, 4, 4, 8, 6, 8, 4};
const a1d kGear = {4, 4, 4, 3, 3, 3, 3, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 4, 4, 4, 3, 3, 3, 3, 3, 4, 5, 5, 5, 5, 5, 4};
const a1d kAm = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};

class CrossTabTest : public ContextProcedureTest {
 protected:
  void AddCarRows() {
    AddNumericRow({kCyl}, {"cyl"});
    AddNumericRow({kGear}, {"gear"});
  }
  // Whether the cell is written as a percentage.
  static bool IsPercent(const TReport& r, int Row, int Col) {
    for (const TBufFormatRec& f : r.Formats)
      if (f.Row == Row && f.Col == Col && f.Kind == fkPercent) return true;
    return false;
  }
};

TEST_F(CrossTabTest, LayersCountsAndSharesMatchTable) {
  AddCarRows();
  AddEmptyRow();
  AddNumericRow({kAm}, {"am"});
  DoBSTCrossTab(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.SheetName, "$qnt.bst.crosstab");
  EXPECT_EQ(r.Number(1, 3), 32);
  EXPECT_EQ(r.Text(2, 1), "cyl");
  EXPECT_EQ(r.Text(3, 1), "#N/A");  // no weights
  EXPECT_EQ(r.Text(3, 3), "am");
  const int layer0 = RowOf(r, 0, "Results for layer #0");
  const int layer1 = RowOf(r, 0, "Results for layer #1");
  ASSERT_GE(layer0, 0);
  ASSERT_GT(layer1, layer0);
  EXPECT_EQ(r.Text(layer0 + 2, 1), "gear=3");
  EXPECT_EQ(r.Text(layer0 + 2, 3), "All");
  // table(cyl, gear) with am = 0: rows 4: 1 2, 6: 2 2, 8: 12 0.
  const int band = RowOf(r, 0, "cyl=4", layer0);
  ASSERT_EQ(band, layer0 + 3);
  EXPECT_EQ(r.Number(band, 1), 1);
  EXPECT_EQ(r.Number(band, 2), 2);
  EXPECT_EQ(r.Number(band, 3), 3);
  ExpectRelative(r.Number(band + 1, 1), 0.33333333333333331, 1e-12, "row share");
  ExpectRelative(r.Number(band + 2, 2), 0.5, 1e-12, "column share");
  ExpectRelative(r.Number(band + 3, 2), 0.10526315789473684, 1e-12, "share of total");
  // The legend names the band's rows in their order: the share in its row (prop.table(t0, 1)) under "Row Totals",
  // the share in its column (prop.table(t0, 2)) under "Column totals".
  const int legend = RowOf(r, 1, "Count");
  ASSERT_GE(legend, 0);
  EXPECT_EQ(r.Text(legend + 1, 1), "% / Row Totals");
  EXPECT_EQ(r.Text(legend + 2, 1), "% / Column totals");
  EXPECT_EQ(r.Text(legend + 3, 1), "% / Total Number Of Cases");
  ExpectRelative(r.Number(band + 1, 2), 0.66666666666666663, 1e-12, "row share");
  ExpectRelative(r.Number(band + 2, 1), 0.066666666666666666, 1e-12, "column share");
  EXPECT_TRUE(IsPercent(r, band + 1, 1));
  EXPECT_EQ(r.Text(band + 10, 0), "cyl=8");
  EXPECT_EQ(r.Number(band + 10, 2), 0);  // 8 cylinders never meet 4 gears here
  ExpectRelative(r.Number(band + 11, 2), 0, 1e-12, "0%");
  EXPECT_EQ(r.Text(band + 15, 0), "All");
  EXPECT_EQ(r.Number(band + 15, 3), 19);
  // am = 1: gears 4 and 5 only.
  const int band1 = RowOf(r, 0, "cyl=4", layer1);
  EXPECT_EQ(r.Text(layer1 + 2, 1), "gear=4");
  EXPECT_EQ(r.Number(band1, 1), 6);
  EXPECT_EQ(r.Number(band1, 2), 2);
}

TEST_F(CrossTabTest, WeightsAndZeroRowsAndBlanks) {
  const TCsv csv = ReadCsv("mtcars.csv");
  AddCarRows();
  AddNumericRow({csv.Numbers(1)}, {"hp"});
  const TReport& r = RunToOneReport(DoBSTCrossTab);
  const int band = RowOf(r, 0, "cyl=8");
  // xtabs(hp ~ cyl + gear): 2330, 0, 599.
  EXPECT_EQ(r.Number(band, 1), 2330);
  EXPECT_EQ(r.Number(band, 2), 0);
  EXPECT_EQ(r.Number(band, 3), 599);
  ExpectRelative(r.Number(band + 3, 1), 0.49637835534725183, 1e-12, "share of total");

  // Values 1, 2, 10 order numerically; a row whose weights are all 0 has no row shares; a blank drops its case
  // from every column (the 99 is not paired with the next case's column value).
  Reports.clear();
  Rows.clear();
  AddNumericRow({{10, 2, 1, 2, 1, 10, 2}}, {"Gender"});
  AddNumericRow({{1, 1, kNaN, 2, 2, 1, 1}}, {"Group"});
  AddNumericRow({{0, 1, 99, 1, 1, 0, 3}}, {"w"});
  const TReport& t = RunToOneReport(DoBSTCrossTab);
  EXPECT_EQ(t.Number(1, 3), 6);
  const int g1 = RowOf(t, 0, "Gender=1");
  EXPECT_EQ(t.Text(g1 + 5, 0), "Gender=2");
  EXPECT_EQ(t.Text(g1 + 10, 0), "Gender=10");
  EXPECT_EQ(t.Number(g1, 1), 0);  // Gender 1 in group 1: its only case was dropped
  EXPECT_EQ(t.Number(g1, 2), 1);
  EXPECT_EQ(t.Number(g1 + 5, 1), 4);
  EXPECT_TRUE(std::isnan(t.Number(g1 + 11, 1)));  // Gender 10: weights 0
  EXPECT_FALSE(IsPercent(t, g1 + 11, 1));
}

TEST(CrossTabCompute, WeightedCountsWithTotalsAlone) {
  // The compute step alone, on the complete cases: xtabs(hp ~ cyl + gear, mtcars), one layer.
  const TCsv csv = ReadCsv("mtcars.csv");
  const std::vector<TCrossLayer> tables = CrossTables({kCyl, kGear, csv.Numbers(1), a1d(kCyl.size(), 1)});
  ASSERT_EQ(tables.size(), 1u);
  const TCrossLayer& t = tables[0];
  EXPECT_EQ(t.Name, "1");
  EXPECT_EQ(t.Rows, (a1d{4, 6, 8}));
  EXPECT_EQ(t.Cols, (a1d{3, 4, 5}));
  EXPECT_EQ(static_cast<double>(t.Counts[2][0]), 2330);
  EXPECT_EQ(static_cast<double>(t.Counts[2][1]), 0);
  EXPECT_EQ(static_cast<double>(t.Counts[2][2]), 599);
  EXPECT_EQ(static_cast<double>(t.Counts[3][3]), 4694);  // sum(mtcars$hp)
}

TEST_F(CrossTabTest, TooFewCases) {
  AddNumericRow({{1}});
  AddNumericRow({{1, 2}});
  DoBSTCrossTab(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Cannot do the analysis. Check the variables and options for analysis.");
}

// An error while the report is written is reported under the procedure's own name, the part written before it
// flushed.
TEST_F(CrossTabTest, AFailureInTheReportIsReportedUnderTheProcedure) {
  AddCarRows();
  ExpectTitleFailureReported(*spy_, Reports, Boxes, [this] { DoBSTCrossTab(Context()); }, "qnt::DoBSTCrossTab()");
}

}  // namespace
}  // namespace numbra::test
