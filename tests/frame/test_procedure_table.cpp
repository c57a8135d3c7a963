// The procedure table: which numbers have handlers, what each handler hands to the data-source dialog, and how
// nb_run dispatches.
#include "frame/procedure_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/select_source.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/exports.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/nb_events.h"
#include "frame/utils.h"
#include "platform/recording_message_boxes.h"
#include "platform/spreadsheet.h"
#include "procedures/qnt_methods.h"

namespace numbra {
namespace {

struct Captured {
  int calls = 0;
  std::string caption;
  std::int32_t helpContext = -1;
  bool hasCallback = false;
  bool showHowItWorks = true;
  int cancelKey = -1;
};

struct ExpectedRow {
  ExpectedRow(std::uint32_t k, const char* c, const char* d, const char* r = "")
      : kind(k), caption(c), description(d), reference(r) {}
  std::uint32_t kind;
  const char* caption;
  const char* description;
  const char* reference;  // the default a typed row starts with
};
struct ExpectedOption {
  ExpectedOption(const char* c, TVariant v, std::uint8_t k = 0, TVariant i = {})
      : caption(c), value(std::move(v)), kind(k), itemIndex(std::move(i)) {}
  const char* caption;
  TVariant value;
  std::uint8_t kind;   // 1: a pick list, value its lines
  TVariant itemIndex;  // the preselected line of a pick list
};
struct ExpectedHandler {
  std::int32_t number;
  const char* caption;
  std::int32_t helpContext;
  const char* comment;
  const char* reportTitle;
  std::vector<ExpectedRow> rows;
  std::vector<ExpectedOption> options;
  bool openAdvOptionsAtStart;
  std::int32_t advOptValueWidth;
  TQNTProcedure procedure;
};

// The handlers of every procedure built so far, with the English texts of their keys.
const std::vector<ExpectedOption> kDescriptiveOptions = {{"Plot histogram", false},
                                                         {"Overlay histogram with normal curve", false},
                                                         {"Number of intervals", std::int32_t{10}}};
const ExpectedRow kSeriesRow{0x13, "Variable", "Specify the series (variable) on which to run the analysis."};
const char* const kFFTComment =
    "Computes the fast Fourier transform of a complex series given by its real and (optional) imaginary parts.";
const std::vector<ExpectedRow> kComplexRows{{0x13, "Re", "Real parts of the series."},
                                            {0x12, "Im", "Imaginary parts of the series (optional; zero when empty)."}};
const ExpectedRow kMeasurementsRow{0x13, "Measurements", "Measurements Variable"};
const std::vector<ExpectedRow> kSubgroupRows{{0x13, "Groups", "Groups Variable"}, kMeasurementsRow};
const std::vector<ExpectedRow> kAttributeRows{kMeasurementsRow,
                                              {0x13, "Subgroup Sizes (or enter one number if equal)", "Groups Variable"}};
const ExpectedRow kVariablesRow{0x17, "Variables", "Variable(s) for analysis."};
const std::string kConditionLines =
    "Equal to A\r\nNot equal to A\r\nLess than A\r\nLess than or equal to A\r\nGreater than A\r\nGreater than or "
    "equal to A\r\nBetween A and B (inclusive)\r\nBetween A and B (exclusive)\r\nNot between A and B "
    "(inclusive)\r\nNot between A and B (exclusive)\r\nLess than rank A (Ascending)\r\nLess than rank A "
    "(Descending)\r\nLess than or equal to rank A (Ascending)\r\nLess than or equal to rank A "
    "(Descending)\r\nGreater than rank A (Ascending)\r\nGreater than rank A (Descending)\r\nGreater than or equal "
    "to rank A (Ascending)\r\nGreater than or equal to rank A (Descending)\r\nLess than percentile A\r\nLess than "
    "or equal to percentile A\r\nGreater than percentile A\r\nGreater than or equal to percentile A";
const ExpectedOption kSigmas{"Control limits at these muliples of standard deviations", 3.0};
const std::vector<ExpectedHandler> kHandlers = {
    {1001, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics", {{0x17, "Variables", "Variable(s) for analysis."}}, kDescriptiveOptions, false, 80,
     &TQNTMethods::DoDescriptiveStats_Pre1},
    {1013, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics",
     {{0x13, "Variable", "Specify the series (variable) on which to run the analysis."},
      {0x33, "Groups", "Groups Variable"}},
     kDescriptiveOptions, false, 80, &TQNTMethods::DoDescriptiveStats_Pre2},
    // Time series.
    {5001, "Autocorrelation", 1402,
     "Computes the autocorrelation and partial autocorrelation functions of a series with confidence limits, "
     "standard errors and the Box-Ljung statistic.",
     "Autocorrelation",
     {{0x13, "Variable", "Specify the series (variable) on which to run the analysis."},
      {0x100001, "Lags", "Enter the number of lags (or select a cell).", "40"}},
     {{"Plot Autocorrelations (ACF)", true},
      {"Plot Partial Correlations", true},
      {"Remove Mean", false},
      {"Difference Lag Values", false},
      {"Get Differences Between Points With Lag Difference", std::int32_t{1}},
      {"Repeat Differencing Operation (Times)", std::int32_t{1}},
      {"White noise standard errors", false}},
     false, 80, &TQNTMethods::DoACF},
    {5002, "Moving Average", 1401,
     "Computes the three-point moving average of a series with its standard error and plots the forecast "
     "against the actual values.",
     "Moving Average", {kSeriesRow}, {}, false, 80, &TQNTMethods::DoMovingAverage},
    {5004, "Remove Mean", 0, "Subtracts the mean from every value of the series.", "Remove Mean", {kSeriesRow}, {},
     false, 80, &TQNTMethods::DP_RemoveMean},
    {5005, "Differences", 0,
     "Computes the differences between the values of the series and the values a lag before them.", "Differences",
     {kSeriesRow},
     {{"Remove Mean", false},
      {"Get Differences Between Points With Lag Difference", std::int32_t{1}},
      {"Repeat Differencing Operation (Times)", std::int32_t{1}}},
     false, 80, &TQNTMethods::DP_Differences},
    {5006, "Exponential Smoothing", 0, "Smooths the series exponentially and reports the fit (MAPE, MAD, MSD).",
     "Exponential Smoothing", {kSeriesRow},
     {{"Alpha", 0.1}, {"Model", std::string("No Trend, No Seasonality"), 1, std::int32_t{0}}}, false, 225,
     &TQNTMethods::DP_ExpSmooth},
    {5007, "Fast Fourier Transform - Direct", 0, kFFTComment, "Fast Fourier Transform - Direct", kComplexRows, {},
     false, 80, &TQNTMethods::DoTNB_FFT},
    {5008, "Fast Fourier Transform - Inverse", 0, kFFTComment, "Fast Fourier Transform - Inverse", kComplexRows, {},
     false, 80, &TQNTMethods::DoTNB_FFT_Inv},
    // Box plot.
    {10001, "Box Plot", 10001,
     "Draws a box-and-whisker plot of each variable, with mild and extreme outliers marked by Tukey's fences.",
     "Box Plot", {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &TQNTMethods::DoCharts_Box},
    // Control charts: all but the R chart open their Advanced Options at once.
    {10101, "X-bar Chart", 1600,
     "Draws the chart of the subgroup means with control limits at multiples of the standard deviation.",
     "X-bar Chart", kSubgroupRows, {kSigmas}, true, 80, &TQNTMethods::DoCCXbar},
    {10102, "R Chart", 1600, "Draws the chart of the subgroup ranges with control limits from the D3 and D4 constants.",
     "R Chart", kSubgroupRows, {}, false, 80, &TQNTMethods::DoCCRChart},
    {10103, "S Chart", 1600, "Draws the chart of the subgroup standard deviations with control limits.", "S Chart",
     kSubgroupRows, {kSigmas}, true, 80, &TQNTMethods::DoCCSChart},
    {10104, "CUSUM Chart", 1600,
     "Draws the cumulative sums of the subgroup means' deviations from a target with a V-mask.", "CUSUM Chart",
     kSubgroupRows,
     {kSigmas,
      {"Auto select target (use mean)", true},
      {"Target", std::int32_t{0}},
      {"Center V-Mask On Subgroup No. (0 = last [default])", 0.0},
      {"H", 4.0},
      {"K", 0.5}},
     true, 80, &TQNTMethods::DoCCCUSUMChart},
    {10105, "P Chart", 1600, "Draws the chart of the proportions nonconforming with control limits.", "P Chart",
     kAttributeRows, {kSigmas, {"Target proportion (Leave 0 to estimate)", 0.0}}, true, 80, &TQNTMethods::DoCCPChart},
    {10106, "C Chart", 1600, "Draws the chart of the numbers of nonconformities with control limits.", "C Chart",
     {kMeasurementsRow}, {kSigmas}, true, 80, &TQNTMethods::DoCCCChart},
    {10107, "U Chart", 1600, "Draws the chart of the defects per unit with control limits.", "U Chart", kAttributeRows,
     {kSigmas}, true, 80, &TQNTMethods::DoCCUChart},
    // Data management.
    {20001, "Stack Columns", 3001,
     "Stacks the selected columns into one column of values with a column of their groups.", "Stack Columns",
     {kVariablesRow}, {{"Use column numbers as group names", false}}, false, 80, &TQNTMethods::DoDataStackCols},
    {20002, "Unstack Column", 3002, "Splits a column of values into one column per group.", "Unstack Column",
     {{0x13, "Variable", "Variable for analysis."}, {0x33, "Groups", "Groups Variable"}},
     {{"Sort", std::string("Ascending\r\nDescending"), 1, std::int32_t{0}}}, false, 80,
     &TQNTMethods::DoDataUnstackCol},
    {20003, "Standardize Variables", 3003, "Standardizes or rescales every selected variable.", "", {kVariablesRow},
     {{"Method",
       std::string("Subtract the mean and divide by the standard deviation\r\nSubtract the mean\r\nDivide by the "
                   "standard deviation\r\nSubtract A and divide by B\r\nRange from A to B"),
       1, std::int32_t{0}},
      {"A", 0.0},
      {"B", 0.0}},
     true, 340, &TQNTMethods::DoDataStandardize},
    {20101, "Random Sampling", 0, "Draws a random sample from each selected variable.", "Random Sampling",
     {kVariablesRow, {0x1, "Number of samples", "Enter the number of values to sample."}},
     {{"Sampling with replacement", false}}, true, 80, &TQNTMethods::DoDataSamplingRandom},
    {20102, "Periodic Sampling", 0, "Takes every n-th value of each selected variable from a first observation on.",
     "Periodic Sampling",
     {kVariablesRow,
      {0x1, "Period", "Enter the distance between sampled observations."},
      {0x1, "First Observation to Sample", "Enter the position of the first sampled observation."}},
     {}, false, 80, &TQNTMethods::DoDataSamplingPeriodic},
    {20103, "Conditional Sampling", 0,
     "Takes the observations of the selected variables whose condition value meets the chosen condition.",
     "Conditional Sampling", {kVariablesRow, {0x13, "Condition", "Variable for analysis."}},
     {{"Condition", kConditionLines, 1, std::int32_t{0}}, {"A", 0.0}, {"B", 0.0}}, true, 250,
     &TQNTMethods::DoDataSamplingCondtional},
};

class ProcedureTableTest : public ::testing::Test {
 protected:
  Captured seen;
  TShowSelectSourceProc previousShow;
  TExcelApplication excel;
  TExcelApplication* previousApp = nullptr;

  void SetUp() override {
    LoadLanguageFromText(LoadResourceStream("LANG_0", "EXEFILE"), "LANG_0");
    previousShow = ShowSelectSourceProc;
    ShowSelectSourceProc = [this](const std::string& caption, std::int32_t help, std::function<void()> callback,
                                  bool howItWorks) {
      ++seen.calls;
      seen.caption = caption;
      seen.helpContext = help;
      seen.hasCallback = static_cast<bool>(callback);
      seen.showHowItWorks = howItWorks;
      seen.cancelKey = platform::SpreadsheetApplication().EnableCancelKey();
    };
    platform::SpreadsheetApplication().Reset();
    excel.Connect();
    previousApp = SpreadsheetApp;
    SpreadsheetApp = &excel;
  }
  void TearDown() override {
    ShowSelectSourceProc = previousShow;
    SpreadsheetApp = previousApp;
    platform::SpreadsheetApplication().Reset();
    SelSources.clear();
    AdvOptValues.clear();
    AdvOptValueWidth = 80;
    KeepAdvOptions = false;
    OpenAdvOptionsAtStart = false;
    FreeLanguage();
  }

  // What an earlier run of another procedure leaves behind.
  static void LeaveAnEarlierRun() {
    SelSources.assign(4, recSelSource{});
    for (auto& row : SelSources) {
      row.Kind = 0x37;
      row.Reference = "@0";
      row.Names = {"old"};
      row.Numbers = {{1, 2, 3}};
      row.Texts = {"t"};
      row.TextColumns = {{"u"}};
      row.DefaultName = "old";
      row.FixedFactor = true;
    }
    AdvOptValues.assign(7, TAdvOptValue{"old option", std::string("x"), std::int32_t{3}, 1});
    AdvOptValueWidth = 225;
    OpenAdvOptionsAtStart = true;
    KeepAdvOptions = false;
    DialogComment = "old comment";
    ReportTitle = "old title";
    HowItWorksTopic = "old topic";
  }
};

TEST_F(ProcedureTableTest, EveryBuiltProcedureHasAHandlerAndATitle) {
  std::vector<std::int32_t> numbers;
  for (const auto& [number, entry] : ProcedureTable()) {
    numbers.push_back(number);
    EXPECT_TRUE(entry.Handler) << number;
  }
  std::vector<std::int32_t> expected;
  for (const auto& h : kHandlers) expected.push_back(h.number);
  EXPECT_EQ(numbers, expected);

  for (const auto& h : kHandlers) {
    const TProcedureEntry& entry = ProcedureTable()[h.number];
    EXPECT_EQ(GetLangText(entry.TitleKey, true), h.caption);
    // The dialog runs the number's own procedure.
    ASSERT_NE(entry.Setup, nullptr) << h.number;
    EXPECT_EQ(entry.Setup->Number, h.number);
    EXPECT_TRUE(entry.Setup->Procedure == h.procedure) << h.number;
  }

  // Before a successful start-up (the library inert) the export lists nothing; `numbra list` shows the rest.
  int calls = 0;
  EXPECT_EQ(nb_list_procedures([](std::int32_t, const char*, void* ctx) { ++*static_cast<int*>(ctx); }, &calls), 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(ProcedureTableTest, HandlersStartFromFreshRowsAndDefaults) {
  for (const auto& h : kHandlers) {
    SCOPED_TRACE(h.number);
    LeaveAnEarlierRun();
    seen = Captured{};
    platform::SpreadsheetApplication().SetEnableCancelKey(platform::xlInterrupt);
    RunProcedure(h.number);

    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.caption, h.caption);
    EXPECT_EQ(seen.helpContext, h.helpContext);
    EXPECT_TRUE(seen.hasCallback);
    EXPECT_FALSE(seen.showHowItWorks);
    EXPECT_EQ(seen.cancelKey, platform::xlDisabled);  // disabled before the handler runs
    EXPECT_EQ(DialogComment, h.comment);
    EXPECT_EQ(ReportTitle, h.reportTitle);
    EXPECT_EQ(HowItWorksTopic, "");
    EXPECT_EQ(OpenAdvOptionsAtStart, h.openAdvOptionsAtStart);
    EXPECT_EQ(AdvOptValueWidth, h.advOptValueWidth);

    ASSERT_EQ(SelSources.size(), h.rows.size());
    for (std::size_t i = 0; i < h.rows.size(); ++i) {
      const recSelSource& row = SelSources[i];
      EXPECT_EQ(row.Kind, h.rows[i].kind) << i;
      EXPECT_EQ(row.Caption, h.rows[i].caption) << i;
      EXPECT_EQ(row.Description, h.rows[i].description) << i;
      // Nothing of the earlier run reaches a row.
      EXPECT_EQ(row.Reference, h.rows[i].reference) << i;
      EXPECT_TRUE(row.Names.empty() && row.Numbers.empty() && row.Texts.empty() && row.TextColumns.empty()) << i;
      EXPECT_EQ(row.DefaultName, "") << i;
      EXPECT_FALSE(row.FixedFactor) << i;
    }

    EXPECT_EQ(KeepAdvOptions, !h.options.empty());
    ASSERT_EQ(AdvOptValues.size(), h.options.size());
    for (std::size_t k = 0; k < h.options.size(); ++k) {
      EXPECT_EQ(AdvOptValues[k].Caption, h.options[k].caption) << k;
      EXPECT_EQ(AdvOptValues[k].Value, h.options[k].value) << k;
      EXPECT_EQ(VarType(AdvOptValues[k].Value), VarType(h.options[k].value)) << k;
      EXPECT_EQ(AdvOptValues[k].Kind, h.options[k].kind) << k;
      EXPECT_EQ(AdvOptValues[k].ItemIndex, h.options[k].itemIndex) << k;
    }
  }
}

TEST_F(ProcedureTableTest, NumbersWithoutHandlersDoNothing) {
  for (std::int32_t number : {0, -1, 1002, 1003, 9999, 20104}) {
    LeaveAnEarlierRun();
    RunProcedure(number);
    EXPECT_EQ(seen.calls, 0) << number;
    EXPECT_EQ(SelSources.size(), 4u) << number;
    EXPECT_EQ(DialogComment, "old comment") << number;
  }
}

TEST_F(ProcedureTableTest, AFailingHandlerIsLoggedAndShownNotRaised) {
  platform::RecordingMessageBoxes boxes;
  RegisterProcedure(424242, "qnt.DS", [] { throw std::runtime_error("Registry value SelectSource.X missing"); });
  const std::size_t logged = HasRunLog() ? RunLog().size() : 0;
  EXPECT_NO_THROW(RunProcedure(424242));
  ProcedureTable().erase(424242);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.last().text.find("Registry value SelectSource.X missing"), std::string::npos);
  EXPECT_EQ(boxes.last().icon(), platform::MB_ICONERROR);
  ASSERT_TRUE(HasRunLog());
  ASSERT_EQ(RunLog().size(), logged + 1);
  EXPECT_NE(RunLog().back().find("nb_run 424242"), std::string::npos);
}

TEST_F(ProcedureTableTest, ARunNeverStartsInsideTheRangeSelectionOfAnEarlierOne) {
  // A dialog that went away while its range selection was open.
  platform::Panel leftOver(nullptr);
  RangeSelectState = 1;
  CurrentSourceDialog = &leftOver;
  std::uint8_t stateSeen = 255;
  platform::Control* dialogSeen = &leftOver;
  ShowSelectSourceProc = [&](const std::string&, std::int32_t, std::function<void()>, bool) {
    stateSeen = RangeSelectState;
    dialogSeen = CurrentSourceDialog;
    RangeSelectState = 1;  // and this one too
  };
  RunProcedure(1001);
  EXPECT_EQ(stateSeen, 0);
  EXPECT_EQ(dialogSeen, nullptr);
  EXPECT_EQ(RangeSelectState, 0);
  EXPECT_EQ(RangeForm, nullptr);
  EXPECT_EQ(ActiveInputControl, nullptr);
}

TEST_F(ProcedureTableTest, AHandlerRunsWithoutAConnectedSpreadsheet) {
  SpreadsheetApp = nullptr;
  RunProcedure(1001);
  EXPECT_EQ(seen.calls, 1);
}

}  // namespace
}  // namespace numbra
