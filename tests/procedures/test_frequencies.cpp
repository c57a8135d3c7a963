// Procedures 1009 (discrete and continuous) and 1014 against R's table() and cut(right = TRUE) on mtcars: counts,
// cumulative counts and shares, weights, layers, the interval bounds, the histogram's bins and chart, and the
// messages of bad options; the compute steps also alone. Expected values: tests/reference/frequencies.R.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/select_source.h"
#include "frame/globals.h"
#include "frame/procedure_table.h"
#include "procedures/frequencies.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

// The carb values of mtcars' 32 cases in row order; AsTexts turns them into the text column that
// the discrete runs read.
const a1d kCarb = {4, 4, 1, 1, 2, 1, 4, 2, 2, 4, 4, 3, 3, 3, 4, 4, 4, 1, 2, 1, 1, 2, 2, 4, 2, 1, 2, 2, 4, 6, 8, 2};
// The am values of the same 32 cases, used as the layer: 19 zeros and 13 ones, so layer #1 holds
// the 13 cases that the shares below are divided by.
const a1d kAm = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};

// Each number becomes the text of its integer part, because the cast truncates (2.7 would read
// "2"). For these whole-number columns the text is exact.
a1s AsTexts(const a1d& v) {
  a1s out;
  for (double x : v) out.push_back(std::to_string(static_cast<int>(x)));
  return out;
}

// The procedures run on a run context; no global is set.
class FrequenciesTest : public ContextProcedureTest {
 protected:
  // A multi-column text row, as the discrete variables are picked.
  void AddTextColumns(a2s Columns, a1s Names) {
    recSelSource row;
    row.Kind = skRequired | skRange | skMultiColumn | skDataRange | skText;
    row.TextColumns = std::move(Columns);
    row.Names = std::move(Names);
    // The reference is "@" plus the row's index taken before the push, so the first row added is
    // "@0" and each row gets its own reference.
    row.Reference = "@" + std::to_string(Rows.size());
    Rows.push_back(std::move(row));
  }
  void SetContinuousOptions(TVariant Intervals, std::string Minimum, std::string Width) {
    // assign drops the options of any earlier case, so each call sets all three anew. Their order
    // is intervals, minimum, width, the captions that OptionsAreChecked's messages name.
    Options.assign(3, TAdvOptValue{});
    Options[0].Value = std::move(Intervals);
    Options[1].Value = std::move(Minimum);
    Options[2].Value = std::move(Width);
  }
  void SetHistogramOptions(bool Pareto, bool HideEmpty) {
    // Pareto order comes first, then whether empty bins are hidden. The chart test runs both
    // settings.
    Options.assign(2, TAdvOptValue{});
    Options[0].Value = Pareto;
    Options[1].Value = HideEmpty;
  }
  // The file is read once per test; column 0 is used as mpg and column 1 as hp.
  const TCsv mtcars_ = ReadCsv("mtcars.csv");

  // The rows of the table under "Frequency distribution of Name" from the layer title Layer on: label and count.
  static std::vector<std::pair<std::string, double>> Table(const TReport& r, const std::string& Name, int From = 0) {
    std::vector<std::pair<std::string, double>> rows;
    // RowOf searches column 0 from From, so passing a layer title's row finds that layer's table
    // instead of the first one in the report.
    const int heading = RowOf(r, 0, "Frequency distribution of " + Name, From);
    // A missing heading is only recorded as a failure here; the scan below still runs.
    EXPECT_GE(heading, 0) << Name;
    // Labels start two rows under the heading, past the row of column captions. The scan ends at
    // the first row whose column 1 is blank or not a number.
    for (int row = heading + 2; r.Has(row, 1) && r.At(row, 1).IsFloat(); ++row)
      rows.emplace_back(r.Text(row, 0), r.Number(row, 1));
    return rows;
  }
};

using TRows = std::vector<std::pair<std::string, double>>;

TEST_F(FrequenciesTest, DiscreteCountsByLayerMatchTable) {
  AddTextColumns({AsTexts(kCarb)}, {"carb"});
  // The empty row leaves the weights unset, so the third row is read as the layers.
  AddEmptyRow();
  AddTextRow(AsTexts(kAm), "am");
  const TReport& r = RunToOneReport(DoBSTFreqTables_Discr);
  EXPECT_EQ(r.SheetName, "$qnt.bst.freq.short");
  EXPECT_EQ(r.Text(1, 0), "No# of valid cases");
  // All 32 cases are valid, as shown in column 5 of row 1.
  EXPECT_EQ(r.Number(1, 5), 32);
  // Layers are titled by their am text, "0" and then "1".
  const int layer0 = RowOf(r, 0, "Results for layer #0");
  const int layer1 = RowOf(r, 0, "Results for layer #1");
  ASSERT_GE(layer0, 0);
  ASSERT_GT(layer1, layer0);
  // table(mtcars$carb, mtcars$am)
  EXPECT_EQ(Table(r, "carb", layer0), (TRows{{"1", 3}, {"2", 6}, {"3", 3}, {"4", 7}}));
  EXPECT_EQ(Table(r, "carb", layer1), (TRows{{"1", 4}, {"2", 4}, {"4", 3}, {"6", 1}, {"8", 1}}));
  const int heading = RowOf(r, 0, "Frequency distribution of carb", layer1);
  EXPECT_EQ(r.Text(heading + 1, 2), "Cumulative Count");
  // heading+3 is layer 1's second row, carb 2, with a cumulative count of 4 + 4 = 8.
  EXPECT_EQ(r.Number(heading + 3, 2), 8);            // cumulative count
  // Column 3 is the row's own share, 4 of 13, not the cumulative share 8/13.
  EXPECT_DOUBLE_EQ(r.Number(heading + 3, 3), 4.0 / 13);  // a fraction of the layer's 13 cases
  // heading+6 is the last row, carb 8, where the cumulative share in column 4 reaches 13/13 = 1.
  EXPECT_DOUBLE_EQ(r.Number(heading + 6, 4), 1);
}

// The compute steps alone (the fixture for the catalogue's labels): table(mtcars$carb, mtcars$am) by layer, and
// cut(mtcars$mpg, 5) with its bounds.
TEST_F(FrequenciesTest, ComputeStepsAloneMatchTableAndCut) {
  TFreqData<std::string, std::string> d;
  d.Vars = {AsTexts(kCarb)};
  d.Names = {"carb"};
  // With unit weights the counts equal those of table().
  d.Weights.assign(kCarb.size(), 1.0);
  d.Layers = AsTexts(kAm);
  d.HasLayer = true;
  // Called directly, with no run context or report, on the same data as the layered run above.
  const TFreqReport discrete = ComputeDiscreteFrequencies(d);
  EXPECT_EQ(discrete.Cases, 32u);
  ASSERT_EQ(discrete.Layers.size(), 2u);
  // Layers come in order, so index 1 is am = 1.
  EXPECT_EQ(discrete.Layers[1].Name, "1");
  ASSERT_EQ(discrete.Layers[1].Tables.size(), 1u);
  const TFreqTable& am1 = discrete.Layers[1].Tables[0];
  EXPECT_EQ(am1.Total, 13);
  TRows rows;
  for (const TFreqRow& r : am1.Rows) rows.emplace_back(r.Label, r.Count);
  EXPECT_EQ(rows, (TRows{{"1", 4}, {"2", 4}, {"4", 3}, {"6", 1}, {"8", 1}}));
  EXPECT_EQ(am1.Rows[1].Cumulative, 8);

  TFreqData<double, double> c;
  c.Vars = {mtcars_.Numbers(0)};
  c.Names = {"mpg"};
  c.Weights.assign(c.Vars[0].size(), 1.0);
  // Default options give the same bounds as the run with 5 intervals below. The expected bounds
  // are 5.875 = 23.5 / 4 apart, where mpg spans 10.4 to 33.9, and start half a width under the
  // minimum: 10.4 - 2.9375 = 7.4625.
  const TFreqReport continuous = ComputeContinuousFrequencies(c, TContinuousOptions{});
  ASSERT_EQ(continuous.Layers.size(), 1u);
  const TFreqTable& mpg = continuous.Layers[0].Tables.at(0);
  rows.clear();
  for (const TFreqRow& r : mpg.Rows) rows.emplace_back(r.Label, r.Count);
  EXPECT_EQ(rows, (TRows{{"7.4625 To 13.3375", 3},
                         {"13.3375 To 19.2125", 14},
                         {"19.2125 To 25.0875", 9},
                         {"25.0875 To 30.9625", 4},
                         {"30.9625 To 36.8375", 2}}));
  // No note here, unlike the case where a given minimum lies far below the data.
  EXPECT_TRUE(mpg.Note.empty());
}

TEST_F(FrequenciesTest, DiscreteWeightsAreNumbersAndLabelsCompareAsNumbers) {
  // tapply(mtcars$hp, mtcars$carb, sum); the weights row holds numbers, so the run reads them as such.
  AddTextColumns({AsTexts(kCarb)}, {"carb"});
  // hp is summed per carb value; carb 6 has a single car, so its weight is that car's 175.
  AddNumericRow({mtcars_.Numbers(1)}, {"hp"});
  // Run directly instead of through RunToOneReport, so the box count can be checked as well.
  DoBSTFreqTables_Discr(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  EXPECT_EQ(Table(Reports[0], "carb"),
            (TRows{{"1", 602}, {"2", 1172}, {"3", 540}, {"4", 1870}, {"6", 175}, {"8", 335}}));
  // "9" and "9.0" are one value, listed before "10" under the spelling of its last case; a blank drops its case.
  Reports.clear();
  Rows.clear();
  // Five cases: "10", "9", "9.0", a blank and "10".
  AddTextColumns({{"10", "9", "9.0", "", "10"}}, {"v"});
  DoBSTFreqTables_Discr(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // The blank case is dropped, leaving 4 valid cases.
  EXPECT_EQ(Reports[0].Number(1, 5), 4);
  EXPECT_EQ(Table(Reports[0], "v"), (TRows{{"9.0", 2}, {"10", 2}}));
}

TEST_F(FrequenciesTest, ShorterWeightsCutTheCasesAndLayersIgnoreCase) {
  // Five values, four weights: the fifth case has no weight and is left out. Layers "a" and "A" are one layer.
  AddTextColumns({{"x", "y", "x", "y", "x"}}, {"v"});
  // Weights 2, 3, 4 and 0.5 go to the first four cases; the fifth x has none.
  AddNumericRow({{2, 3, 4, 0.5}});
  AddTextRow({"a", "A", "b", "a", "a"});
  const TReport& r = RunToOneReport(DoBSTFreqTables_Discr);
  EXPECT_EQ(r.Number(1, 5), 4);
  EXPECT_EQ(RowOf(r, 0, "Results for layer #A"), -1);
  // Layer a holds cases 1, 2 and 4: x weighs 2, y weighs 3 + 0.5 = 3.5.
  EXPECT_EQ(Table(r, "v", RowOf(r, 0, "Results for layer #a")), (TRows{{"x", 2}, {"y", 3.5}}));
  // Only case 3 is in layer b: x with weight 4.
  EXPECT_EQ(Table(r, "v", RowOf(r, 0, "Results for layer #b")), (TRows{{"x", 4}}));
}

TEST_F(FrequenciesTest, ContinuousIntervalsMatchCut) {
  // The interval count is given as an int32, the type the handler test reads the dialog's default
  // with.
  SetContinuousOptions(std::int32_t{5}, "", "");
  AddNumericRow({mtcars_.Numbers(0)}, {"mpg"});
  DoBSTFreqTables_Cont(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // Bounds 7.4625 + j 5.875; the empty interval up to 7.4625 is not written.
  EXPECT_EQ(Table(Reports[0], "mpg"), (TRows{{"7.4625 To 13.3375", 3},
                                            {"13.3375 To 19.2125", 14},
                                            {"19.2125 To 25.0875", 9},
                                            {"25.0875 To 30.9625", 4},
                                            {"30.9625 To 36.8375", 2}}));
}

TEST_F(FrequenciesTest, ContinuousBoundsOfTheEdgeCases) {
  struct TCase {
    double Lo, Hi, A, D;
    int E;
    a1d Bounds;
    bool Adjusted, Widened;
  } cases[] = {
      {1, 5, kNaN, kNaN, 5, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}, false, false},
      {0, 10, kNaN, 1, 5, {-0.5, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5}, false, false},
      {0, 4, kNaN, 1, 5, {-0.5, 0.5, 1.5, 2.5, 3.5, 4.5}, false, false},
      {2, 6, 3, kNaN, 3, {2, 4, 6, 8}, true, false},
      {10.4, 33.9, 0, 5, 5, {0, 5, 10, 15, 20, 25, 30, 35}, false, true},
  };
  for (const TCase& c : cases) {
    // Case by case: 1 to 5 in 5 intervals gives width 4 / 4 = 1, starting at 0.5. A given width of
    // 1 overrides the count, giving 11 intervals over 0 to 10. A minimum of 3, above the data's 2,
    // is adjusted and the bounds start at 2. A minimum of 0 with width 5 needs 7 intervals to pass
    // 33.9, so the count of 5 is widened.
    const TIntervalBounds b = ContinuousBounds(c.Lo, c.Hi, c.A, c.D, c.E);
    ASSERT_EQ(b.Bounds.size(), c.Bounds.size()) << c.Lo << " " << c.Hi;
    for (std::size_t j = 0; j < c.Bounds.size(); ++j) EXPECT_NEAR(b.Bounds[j], c.Bounds[j], 1e-12) << j;
    EXPECT_EQ(b.MinimumAdjusted, c.Adjusted);
    EXPECT_EQ(b.Widened, c.Widened);
  }
}

TEST_F(FrequenciesTest, MinimumFarBelowTheDataStillCountsEveryValue) {
  // A minimum of 0 and width 5 with 5 intervals would end at 25, below mpg's 33.9.
  SetContinuousOptions(std::int32_t{5}, "0", "5");
  AddNumericRow({mtcars_.Numbers(0)}, {"mpg"});
  DoBSTFreqTables_Cont(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // The intervals 0 To 5 and 5 To 10 hold no value and are not written, so the table starts at 10.
  const TRows rows = Table(Reports[0], "mpg");
  // table(cut(mpg, c(-Inf, seq(0, 35, 5)))): 6, 12, 8, 2, 4 in (10, 15] .. (30, 35].
  EXPECT_EQ(rows, (TRows{{"10 To 15", 6}, {"15 To 20", 12}, {"20 To 25", 8}, {"25 To 30", 2}, {"30 To 35", 4}}));
  // The note states the widened count, 7, and the top bound, 35.
  EXPECT_GE(RowOf(Reports[0], 0,
                  "The minimum value lies far below the data: the table has 7 intervals, up to 35, so that every "
                  "value is counted."),
            0);
}

TEST_F(FrequenciesTest, MinimumAboveTheDataIsAdjustedOncePerLayer) {
  SetContinuousOptions(std::int32_t{3}, "3", "");
  // Two variables of six values each; x's smallest is 2 and y's is 3, neither above the given
  // minimum of 3.
  AddNumericRow({{2, 4, 6, 2, 3, 5}, {3, 3, 4, 5, 6, 6}}, {"x", "y"});
  AddEmptyRow();
  // The layer splits the cases three and three, and in each layer x's minimum of 2 lies below 3.
  AddNumericRow({{1, 1, 1, 2, 2, 2}}, {"layer"});
  DoBSTFreqTables_Cont(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ASSERT_EQ(Boxes.count(), 2u);  // one per layer, not one per table
  EXPECT_EQ(Boxes.last().text, "Minimum value must be less than the minimum data value!\r\nMinimum value will be "
                               "adjusted automatically.");
}

TEST_F(FrequenciesTest, OptionsAreChecked) {
  struct TCase {
    TVariant Intervals;
    std::string Minimum, Width, Text;
  } cases[] = {{std::int32_t{1}, "", "", "Incorrect value of 'Number of intervals' : '1'."},
               {std::int32_t{5}, "abc", "", "Incorrect value of 'Minimum value (optional)' : 'abc'."},
               {std::int32_t{5}, "", "0", "Incorrect value of 'Width of an interval (optional)' : '0'."},
               {std::int32_t{5}, "", "-2", "Incorrect value of 'Width of an interval (optional)' : '-2'."}};
  for (const TCase& c : cases) {
    Boxes.clear();
    // Rows are cleared but Reports is not, yet Reports must stay empty after every case.
    Rows.clear();
    SetContinuousOptions(c.Intervals, c.Minimum, c.Width);
    // The data is valid, so only the option under test can stop the run.
    AddNumericRow({{1, 2, 3}});
    DoBSTFreqTables_Cont(Context());
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, c.Text);
  }
}

TEST_F(FrequenciesTest, AWeightThatIsNotANumberStopsFrequencyTables) {
  // Values 1, 2, 1, 2 and a missing fifth; the weights as picked from Data!B2:B6, the cells at Texts holding texts.
  enum TProc { kDiscrete, kContinuous, kHistogram };
  struct TCase {
    const char* Name;
    TProc Proc;
    a1d Weights;
    // These are indices into Weights of the cells that held text; each such entry is NaN in
    // Weights.
    a1i Texts;
    const char* Cell;  // the cell the error names; null: a report that counts the NaN weights as 0
    TRows Rows;
  } cases[] = {
      {"discrete, a text in B4", kDiscrete, {1, 2, kNaN, 3, 1}, {2}, "Data!B4", {}},
      {"continuous, texts in B3 and B5: the first is named", kContinuous, {1, kNaN, 2, kNaN, 1}, {1, 3}, "Data!B3", {}},
      {"a blank weight counts as 0", kContinuous, {1, kNaN, 2, 3, 1}, {}, nullptr,
       {{"0.875 To 1.125", 3}, {"1.875 To 2.125", 3}}},
      {"a text beside a missing value goes with its case", kDiscrete, {1, 2, 2, 3, kNaN}, {4}, nullptr,
       {{"1", 3}, {"2", 5}}},
      {"histogram, a text in B3", kHistogram, {1, kNaN, 2, 3, 1}, {1}, "Data!B3", {}},
      {"the histogram counts a blank weight as 0", kHistogram, {1, kNaN, 2, 3, 1}, {}, nullptr,
       {{"Up To 1.0000", 3}, {"More", 3}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Rows.clear();
    Reports.clear();
    Boxes.clear();
    // The log is cleared too, because an error case expects exactly one entry.
    spy_->Logged.clear();
    // The discrete run takes text values, blank in the fifth case; the other runs take numbers,
    // with NaN there.
    if (c.Proc == kDiscrete)
      AddTextColumns({{"1", "2", "1", "2", ""}}, {"v"});
    else
      AddNumericRow({{1, 2, 1, 2, kNaN}}, {"v"});
    // The histogram reads its bins from the second row, so the empty row leaves them automatic and
    // the weights come third.
    if (c.Proc == kHistogram) AddEmptyRow();
    AddNumericRow({c.Weights});
    recSelSource& weights = Rows.back();
    // The range starts at column 1, row 1 (B2), so index i names cell B(2 + i): index 2 is B4,
    // index 1 is B3.
    weights.NonNumeric = {c.Texts};
    weights.Sheet = "Data";
    weights.FirstColumn = 1;
    weights.FirstRow = 1;
    if (c.Proc == kDiscrete) {
      DoBSTFreqTables_Discr(Context());
    } else if (c.Proc == kContinuous) {
      SetContinuousOptions(std::int32_t{5}, "", "");
      DoBSTFreqTables_Cont(Context());
    } else {
      SetHistogramOptions(false, true);
      DoBSTHistogram(Context());
    }
    if (c.Cell) {
      EXPECT_TRUE(Reports.empty());
      ASSERT_EQ(Boxes.count(), 1u);
      // Only the first text weight is named: with texts in B3 and B5, the message gives B3.
      EXPECT_EQ(Boxes.last().text, std::string("The analysis stopped with an error:\r\nThe frequency weight in cell ") +
                                       c.Cell + " is not a number.");
      ASSERT_EQ(spy_->Logged.size(), 1u);
      // Indexed by TProc, whose enumerators run in this order.
      const char* where[] = {"qnt::DoBSTFreqTables_Discr()", "qnt::DoBSTFreqTables_Cont()", "qnt::DoBSTHistogram()"};
      EXPECT_EQ(spy_->Logged[0].Where, where[c.Proc]);
    } else {
      ASSERT_EQ(Reports.size(), 1u);
      EXPECT_EQ(Boxes.count(), 0u);
      // A blank weight counts as 0: value 1 gets 1 + 2 = 3 and value 2 gets 0 + 3 = 3. In the
      // beside-missing case the fifth case's blank value drops it along with its text weight,
      // leaving 1 + 2 = 3 and 2 + 3 = 5.
      EXPECT_EQ(Table(Reports[0], "v"), c.Rows);
    }
  }
}

TEST_F(FrequenciesTest, HistogramBinsMatchCutAndLandInAChart) {
  SetHistogramOptions(false, true);
  AddNumericRow({mtcars_.Numbers(1)}, {"hp"});
  // No bins are given, so the bounds are computed from hp. In every HistogramBounds expectation
  // here the last bound is the largest value plus 1000, which is 1335 for hp and is labelled
  // "More".
  const TReport& r = RunToOneReport(DoBSTHistogram);
  EXPECT_EQ(r.SheetName, "$qnt.bst.histogram");
  // Bounds 52, 105, 150, 205 and 1335, labelled in the report's number format.
  EXPECT_EQ(Table(r, "hp"), (TRows{{"Up To 52.0000", 1},
                                   {"52.0000 To 105.0000", 9},
                                   {"105.0000 To 150.0000", 9},
                                   {"150.0000 To 205.0000", 7},
                                   {"More", 6}}));
  ASSERT_EQ(r.Charts.size(), 1u);
  const TBufChartRec& chart = r.Charts[0];
  EXPECT_EQ(chart.Title, "Histogram");
  ASSERT_EQ(chart.Series.size(), 1u);
  EXPECT_EQ(chart.Series[0].Kind, serColumn);
  // The counts are in bin order, the same order as the table.
  EXPECT_EQ(chart.Series[0].Y, (a1d{1, 9, 9, 7, 6}));
  EXPECT_TRUE(chart.Series[0].X.empty());
  // The bins' labels stand under the columns (not 1, 2, 3...).
  EXPECT_EQ(chart.Categories, (a1s{"Up To 52.0000", "52.0000 To 105.0000", "105.0000 To 150.0000",
                                   "150.0000 To 205.0000", "More"}));
  // 9.9 sits above the tallest column, 9.
  EXPECT_DOUBLE_EQ(chart.ValueAxis.Max, 9.9);

  // Given bins, in Pareto order, with the empty bins shown.
  Reports.clear();
  SetHistogramOptions(true, false);
  // The bins are given out of order, 200, 100, 150; the labels show them sorted.
  AddNumericRow({{200, 100, 150}});
  // The hp row stays first and the bins row takes the second place; anything after it is cut.
  std::swap(Rows[1], Rows.back());
  Rows.resize(2);
  DoBSTHistogram(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // Counts are 9 up to 100, 10 to 150, 6 to 200 and 7 above, listed largest first.
  EXPECT_EQ(Table(Reports[0], "hp"), (TRows{{"100.0000 To 150.0000", 10},
                                            {"Up To 100.0000", 9},
                                            {"More", 7},
                                            {"150.0000 To 200.0000", 6}}));
  // The cumulative column keeps the bin order.
  const int heading = RowOf(Reports[0], 0, "Frequency distribution of hp");
  // The first row is 100 To 150, but its cumulative count follows bin order: 9 + 10 = 19.
  EXPECT_EQ(Reports[0].Number(heading + 2, 2), 19);
  // The chart sorts with the table: columns and their labels in Pareto order.
  ASSERT_EQ(Reports[0].Charts.size(), 1u);
  const TBufChartRec& pareto = Reports[0].Charts[0];
  EXPECT_EQ(pareto.Series[0].Y, (a1d{10, 9, 7, 6}));
  EXPECT_EQ(pareto.Categories, (a1s{"100.0000 To 150.0000", "Up To 100.0000", "More", "150.0000 To 200.0000"}));
}

// Bounds the user gives are labelled as the computed ones, in the report's number format (frequencies.R).
TEST_F(FrequenciesTest, GivenBinsAreLabelledInTheReportsNumberFormat) {
  SetHistogramOptions(false, true);
  AddNumericRow({{1, 2, 3, 4, 5}}, {"x"});
  // Bins are given out of order; 2.34641183713009 is labelled 2.3464.
  AddNumericRow({{4, 2.34641183713009}});
  // With these weights, values 1 and 2 give 1 + 2 = 3, values 3 and 4 give 1 + 3 = 4, and 5 gives
  // 1 to More.
  AddNumericRow({{1, 2, 1, 3, 1}});
  DoBSTHistogram(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Table(Reports[0], "x"), (TRows{{"Up To 2.3464", 3}, {"2.3464 To 4.0000", 4}, {"More", 1}}));
  ASSERT_EQ(Reports[0].Charts.size(), 1u);
  EXPECT_EQ(Reports[0].Charts[0].Categories, (a1s{"Up To 2.3464", "2.3464 To 4.0000", "More"}));
}

TEST_F(FrequenciesTest, HistogramWithoutBinsOnOneToNine) {
  // The inputs are sorted, as the eruptions case sorts its values before the call.
  EXPECT_EQ(HistogramBounds({1, 2, 3, 4, 5, 6, 7, 8, 9}), (a1d{1, 5, 8, 1009}));
  EXPECT_EQ(HistogramBounds({3, 7}), (a1d{3, 1007}));
}

TEST_F(FrequenciesTest, DuplicateBinsAreRefused) {
  SetHistogramOptions(false, true);
  AddNumericRow({{1, 2, 3, 4}});
  // The bin 2 is given twice; the run stops before any report.
  AddNumericRow({{2, 2}});
  DoBSTHistogram(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Incorrect value of 'Bin[1]' : 'Bin[0]'.");
}

TEST_F(FrequenciesTest, AutomaticHistogramBoundsAreNotTruncated) {
  // faithful eruptions, 1.6 to 5.1 (tests/reference/frequencies.R): the bounds are the interpolated values
  // themselves, so no bin is "1 To 1" and More holds only the values above 4.667.
  const a1d eruptions = ReadCsv("faithful.csv").Numbers(0);
  // The values are sorted before the call. Expected bounds are written as full doubles, so
  // 1.6000000000000001 is 1.6 printed to 17 digits.
  EXPECT_EQ(HistogramBounds([&] {
              a1d v = eruptions;
              std::sort(v.begin(), v.end());
              return v;
            }()),
            (a1d{1.6000000000000001, 1.867, 2.1669999999999998, 3.4500000000000002, 4, 4.25, 4.4669999999999996,
                 4.6669999999999998, 1005.1}));
  SetHistogramOptions(false, true);
  AddNumericRow({eruptions}, {"eruptions"});
  DoBSTHistogram(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // The counts sum to 272, so every eruption is counted once.
  EXPECT_EQ(Table(Reports[0], "eruptions"), (TRows{{"Up To 1.6000", 1},
                                                   {"1.6000 To 1.8670", 35},
                                                   {"1.8670 To 2.1670", 34},
                                                   {"2.1670 To 3.4500", 34},
                                                   {"3.4500 To 4.0000", 36},
                                                   {"4.0000 To 4.2500", 33},
                                                   {"4.2500 To 4.4670", 33},
                                                   {"4.4670 To 4.6670", 34},
                                                   {"More", 32}}));
  // Tied interpolated values give one bound.
  EXPECT_EQ(HistogramBounds({1, 2, 2, 2, 2, 2, 2, 2, 9}), (a1d{1, 2, 1009}));
}

TEST_F(FrequenciesTest, ALayerOfZeroWeightShowsOnlyItsHeaders) {
  SetHistogramOptions(false, true);
  AddNumericRow({{1, 2, 3, 4}}, {"x"});
  AddEmptyRow();
  // The weights 0, 0, 1, 1 follow an empty bins row; the fourth row holds the layers 1, 1, 2, 2.
  AddNumericRow({{0, 0, 1, 1}});
  AddNumericRow({{1, 1, 2, 2}});
  const TReport& r = RunToOneReport(DoBSTHistogram);
  // Both of layer 1's cases weigh 0, so no count row follows its heading.
  EXPECT_TRUE(Table(r, "x", RowOf(r, 0, "Results for layer #1")).empty());
  // Layer 2 holds 3 and 4, each with weight 1.
  EXPECT_EQ(Table(r, "x", RowOf(r, 0, "Results for layer #2")), (TRows{{"Up To 3.0000", 1}, {"More", 1}}));
  // The report holds a single chart, though there are two layers.
  EXPECT_EQ(r.Charts.size(), 1u);
}

// The handler fills the dialog's globals, so it runs on the fixture that saves and restores them.
using FrequenciesHandlerTest = DialogBoundaryTest;

TEST_F(FrequenciesHandlerTest, TheQuestionChoosesTheVariant) {
  TShowSelectSourceProc previous = ShowSelectSourceProc;
  int shown = 0;
  // Replaced so that the selection dialog is only counted, not shown.
  ShowSelectSourceProc = [&shown](const std::string&, std::int32_t, std::function<void()>, bool) { ++shown; };
  // The answer is set before the handler asks. No yields three option rows headed by "Number of
  // intervals", the continuous variant.
  Boxes.Answer(platform::IDNO);
  RunFreqTablesHandler();
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().buttons(), platform::MB_YESNO);
  EXPECT_EQ(SelSources.size(), 3u);
  EXPECT_EQ(SelSources[0].Kind, 0x17u);
  ASSERT_EQ(AdvOptValues.size(), 3u);
  EXPECT_EQ(AdvOptValues[0].Caption, "Number of intervals");
  // The default is 5 intervals, the count the compute defaults also produced.
  EXPECT_EQ(std::get<std::int32_t>(AdvOptValues[0].Value), 5);
  EXPECT_TRUE(OpenAdvOptionsAtStart);
  // Yes yields no option rows, and the options pane stays closed.
  Boxes.Answer(platform::IDYES);
  RunFreqTablesHandler();
  EXPECT_EQ(SelSources[0].Kind, 0x37u);
  EXPECT_EQ(SelSources[2].Kind, 0x32u);  // layers are labels
  EXPECT_TRUE(AdvOptValues.empty());
  EXPECT_FALSE(OpenAdvOptionsAtStart);
  // One dialog was shown per handler run.
  EXPECT_EQ(shown, 2);
  // Puts back the replaced function for later tests.
  ShowSelectSourceProc = previous;
}

}  // namespace
}  // namespace numbra::test
