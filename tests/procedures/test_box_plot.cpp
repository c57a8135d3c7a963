// Procedure 10001 from input rows to the flushed report: quartiles against R's quantile(type = 7) on mtcars, the
// fences, whiskers and outliers of each box, the chart's point lists, and the skipping and naming of columns; the
// compute steps also alone.
// Expected values: tests/reference/box_plot.R.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "procedures/box_plot.h"
#include "procedures/series_test_support.h"

namespace numbra::test {
namespace {

// Mean, Q1, median, Q3, lower and upper whisker; mild and extreme outliers (sorted).
struct TExpectedBox {
  const char* Name;
  a1d Stats, Mild, Extreme;
};
const std::vector<TExpectedBox> kMtcars = {
    {"mpg", {20.090624999999999, 15.425000000000001, 19.199999999999999, 22.800000000000001, 10.4, 32.399999999999999}, {33.899999999999999}, {}},
    {"hp", {146.6875, 96.5, 123, 180, 52, 264}, {335}, {}},
    {"wt", {3.2172499999999999, 2.5812499999999998, 3.3250000000000002, 3.6099999999999999, 1.5129999999999999, 4.0700000000000003}, {5.25, 5.3449999999999998, 5.4240000000000004}, {}},
    {"qsec", {17.848749999999999, 16.892499999999998, 17.710000000000001, 18.899999999999999, 14.5, 20.219999999999999}, {22.899999999999999}, {}},
};

// Rows of the report: the chart takes 25, a blank row, the header, then one row per column.
constexpr int kFirstTableRow = 27;

// The procedure runs on a run context (it has no options); no global is set.
class BoxPlotTest : public ContextProcedureTest {};

TEST_F(BoxPlotTest, MtcarsQuartilesAndOutliersMatchR) {
  const TCsv csv = ReadCsv("mtcars.csv");
  AddNumericRow({csv.Numbers(0), csv.Numbers(1), csv.Numbers(2), csv.Numbers(3)}, csv.Names);
  DoCharts_Box(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TReport& r = Reports[0];
  EXPECT_EQ(r.SheetName, "$qnt.chart.box");
  EXPECT_EQ(r.Text(kFirstTableRow - 1, 1), "Variable");
  EXPECT_EQ(r.ColCount, 6);  // the writer fits the table's columns to names and numbers
  for (std::size_t k = 0; k < kMtcars.size(); ++k) {
    const int row = kFirstTableRow + static_cast<int>(k);
    const TExpectedBox& e = kMtcars[k];
    EXPECT_EQ(r.Number(row, 0), static_cast<double>(k + 1));
    EXPECT_EQ(r.Text(row, 1), e.Name);
    for (int c = 0; c < 4; ++c)
      ExpectNearScaled(r.Number(row, 2 + c), e.Stats[c], 1e-13, std::string(e.Name) + " column " + std::to_string(c));

    const TBoxFigure f = ComputeBoxFigure(csv.Numbers(k));
    ExpectNearScaled(f.LowerWhisker, e.Stats[4], 1e-15, "lower whisker");
    ExpectNearScaled(f.UpperWhisker, e.Stats[5], 1e-15, "upper whisker");
    a1d mild = f.Mild;
    std::sort(mild.begin(), mild.end());
    EXPECT_EQ(mild, e.Mild) << e.Name;
    EXPECT_EQ(f.Extreme, e.Extreme) << e.Name;
  }

  ASSERT_EQ(r.Charts.size(), 1u);
  const TBufChartRec& chart = r.Charts[0];
  EXPECT_EQ(chart.Rect, (TBufRect{0, 0, 11, 25}));
  ASSERT_EQ(chart.Series.size(), 2u + 1u);  // no extreme outliers in mtcars
  const TChartSeries& outline = chart.Series[0];
  EXPECT_EQ(outline.Name, "Box");
  EXPECT_EQ(outline.Kind, serScatterLines);
  ASSERT_EQ(outline.Y.size(), 4u * 13u + 3u);
  // The second box (hp) after its separator, about x = 2 where the category axis names it: median at X 1.7,
  // then Q1, then the lower whisker at X 2.
  EXPECT_TRUE(std::isnan(outline.Y[13]));
  EXPECT_DOUBLE_EQ(outline.X[14], 1.7);
  EXPECT_DOUBLE_EQ(outline.Y[14], 123);
  EXPECT_DOUBLE_EQ(outline.Y[15], 96.5);
  EXPECT_DOUBLE_EQ(outline.X[17], 2);
  EXPECT_DOUBLE_EQ(outline.Y[17], 52);
  EXPECT_DOUBLE_EQ(outline.Y[22], 264);
  EXPECT_EQ(chart.Series[1].Name, "Mean Line");
  EXPECT_EQ(chart.Series[1].Color, 255);
  const TChartSeries& mild = chart.Series[2];
  EXPECT_EQ(mild.Name, "Mild outliers");
  EXPECT_EQ(mild.Kind, serScatter);
  // One point per box with a NaN between boxes: 33.9 | 335 | three of wt | 22.9.
  EXPECT_EQ(mild.Y.size(), 1u + 1u + 1u + 1u + 3u + 1u + 1u);
  EXPECT_DOUBLE_EQ(mild.X[2], 2);
  EXPECT_DOUBLE_EQ(mild.Y[2], 335);
}

// The category axis names the boxes (it showed 0.0000 .. 4.0000): one category per box at x = 1, 2, ..., the
// axis from 0.5 to the boxes' count + 0.5; the value axis runs between round ticks holding every point drawn.
TEST_F(BoxPlotTest, AxesNameTheBoxesAndStopAtRoundTicks) {
  AddNumericRow({{1, 2, 3, 4, 100}, {7, 8, 9, 10, 11}}, {"first", "second"});
  DoCharts_Box(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TBufChartRec& chart = Reports[0].Charts.at(0);
  EXPECT_EQ(chart.Categories, (a1s{"first", "second"}));
  EXPECT_EQ(chart.CategoryAxis.Min, 0.5);
  EXPECT_EQ(chart.CategoryAxis.Max, 2.5);
  EXPECT_EQ(chart.CategoryAxis.Unit, 1);
  // Points from 1 to 100, 5 % beyond either end: -3.95 .. 104.95, out to ticks of 20.
  EXPECT_EQ(chart.ValueAxis.Unit, 20);
  EXPECT_EQ(chart.ValueAxis.Min, -20);
  EXPECT_EQ(chart.ValueAxis.Max, 120);
}

TEST_F(BoxPlotTest, FencesWhiskersAndOutliersOfSmallSeries) {
  const struct {
    const char* label;
    a1d values;
    double q1, median, q3, lowerWhisker, upperWhisker;
    a1d mild, extreme;
  } cases[] = {
      {"extreme", {1, 2, 3, 4, 100}, 2, 3, 4, 1, 4, {}, {100}},
      {"mild", {1, 2, 3, 4, 9}, 2, 3, 4, 1, 4, {9}, {}},
      {"four values", {1, 2, 3, 4}, 1.75, 2.5, 3.25, 1, 4, {}, {}},
      // An IQR of 0: both whiskers end at the quartile; everything else lies beyond the outer fences.
      {"no spread", {5, 1, 5, 5, 5, 9, 5}, 5, 5, 5, 5, 5, {}, {1, 9}},
      // A value on the upper outer fence (Q3 + 3 IQR = 10) is a mild outlier, one on an inner fence a whisker end.
      {"on the fences", {-1, 2, 3, 4, 10}, 2, 3, 4, -1, 4, {10}, {}},
  };
  for (const auto& c : cases) {
    const TBoxFigure f = ComputeBoxFigure(c.values);
    EXPECT_DOUBLE_EQ(static_cast<double>(f.Q1), c.q1) << c.label;
    EXPECT_DOUBLE_EQ(static_cast<double>(f.Median), c.median) << c.label;
    EXPECT_DOUBLE_EQ(static_cast<double>(f.Q3), c.q3) << c.label;
    EXPECT_EQ(f.LowerWhisker, c.lowerWhisker) << c.label;
    EXPECT_EQ(f.UpperWhisker, c.upperWhisker) << c.label;
    EXPECT_EQ(f.Mild, c.mild) << c.label;
    EXPECT_EQ(f.Extreme, c.extreme) << c.label;
  }
}

TEST_F(BoxPlotTest, ColumnsOfOneValueAreListedButNotDrawn) {
  Labels = false;
  AddNumericRow({{1, 2, 3, 4, 100}, {7}, {1, 2, 3, 4, 9}}, {"a", "b", "c"});
  DoCharts_Box(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Text(kFirstTableRow, 1), "Var1");
  EXPECT_EQ(r.Text(kFirstTableRow + 1, 1), "Var2");
  // One value is its own mean, quartiles and median.
  for (int c = 2; c < 6; ++c) EXPECT_EQ(r.Number(kFirstTableRow + 1, c), 7);
  EXPECT_EQ(r.Number(kFirstTableRow + 2, 4), 3);
  const TBufChartRec& chart = r.Charts.at(0);
  // The third column is the second box drawn, at X 1.7 .. 2.3, and the second category: "Var3".
  EXPECT_EQ(chart.Series[0].Y.size(), 2u * 13u + 1u);
  EXPECT_DOUBLE_EQ(chart.Series[0].X[14], 1.7);
  EXPECT_EQ(chart.Categories, (a1s{"Var1", "Var3"}));
  ASSERT_EQ(chart.Series.size(), 4u);
  EXPECT_EQ(chart.Series[2].Y, (a1d{9}));
  EXPECT_DOUBLE_EQ(chart.Series[2].X[0], 2);
  EXPECT_EQ(chart.Series[3].Name, "Extreme outliers");
  EXPECT_EQ(chart.Series[3].Y, (a1d{100}));
}

TEST(BoxPlotCompute, ColumnsOfOneValueHaveAFigureButNoBox) {
  const TBoxPlot plot = ComputeBoxPlot({{7}, {1, 2, 3, 4}});
  ASSERT_EQ(plot.Figures.size(), 2u);
  EXPECT_EQ(plot.Drawn, (std::vector<bool>{false, true}));
  EXPECT_EQ(static_cast<double>(plot.Figures[0].Median), 7);
  EXPECT_EQ(static_cast<double>(plot.Figures[1].Q1), 1.75);  // quantile(1:4, 0.25, type = 7)
}

TEST_F(BoxPlotTest, NamesAndTooLittleData) {
  AddNumericRow({{1, 2, 3}, {4, 5, 6}}, {"", "b"});
  DoCharts_Box(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].Text(kFirstTableRow, 1), "Var1");
  EXPECT_EQ(Reports[0].Text(kFirstTableRow + 1, 1), "b");

  Reports.clear();
  Rows.clear();
  AddNumericRow({{7}, {1, 2, 3}}, {"a", "b"});
  DoCharts_Box(Context());
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(BoxText(), "Cannot do the analysis. Check the variables and options for analysis.");
}

}  // namespace
}  // namespace numbra::test
