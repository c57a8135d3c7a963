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
  std::uint32_t kind;
  const char* caption;
  const char* description;
};
struct ExpectedOption {
  const char* caption;
  TVariant value;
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
const ExpectedRow kColumnsRow = {0x17, "Variables", "Variable(s) for analysis."};
constexpr const char* kCorrComment =
    "Computes the Pearson correlation coefficients of the variables (columns) with a test of each pair.";
constexpr const char* kFechnerComment =
    "Computes the Fechner correlation (agreement of the signs of the deviations from the means) of the variables.";
constexpr const char* kFreqComment =
    "Produces frequency tables of the variables, optionally weighted by a frequency variable and split by a layer "
    "variable.";
constexpr const char* kChiComment =
    "Tests whether a row classification and a column classification are independent (chi-square test of a "
    "contingency table).";
const std::vector<ExpectedHandler> kHandlers = {
    {1001, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics", {{0x17, "Variables", "Variable(s) for analysis."}}, kDescriptiveOptions, false, 80,
     &TQNTMethods::DoDescriptiveStats_Pre1},
    // Correlation, covariance and normality tests.
    {1005, "Correlation", 1004, kCorrComment, "Correlation", {kColumnsRow}, {}, false, 80,
     &TQNTMethods::DoBSTCorrelation},
    {1006, "Fechner Correlation", 1005, kFechnerComment, "Fechner Correlation", {kColumnsRow}, {}, false, 80,
     &TQNTMethods::DoBSTFechner},
    {1007, "Covariance", 1006, "Computes the covariance matrix of the variables (columns).", "Covariance",
     {kColumnsRow}, {}, false, 80, &TQNTMethods::DoBSTCovariance},
    {1008, "Normality Tests", 1007, "Tests whether each variable (column) comes from a normal distribution.", "",
     {kColumnsRow}, kDescriptiveOptions, false, 80, &TQNTMethods::DoNormalityTests_Pre},
    // Frequency tables (the question's default answer, Yes, gives the discrete variant).
    {1009, "Frequency Tables", 1010, kFreqComment, "Frequency Tables",
     {{0x37, "Discrete Variables", "Variables whose distinct values are counted."},
      {0x12, "Frequency Variable", "Optional: the number of cases (weight) of each row."},
      {0x32, "Layer (Break) Variable", "Optional: a separate set of tables is produced for each value of this variable."}},
     {}, false, 80, &TQNTMethods::DoBSTFreqTables_Discr},
    {1010, "Cross Tabulation", 1009,
     "Tabulates the joint distribution of two coded variables, optionally weighted by a frequency variable and split "
     "by a layer variable.",
     "Cross Tabulation",
     {{0x13, "Row Variable", ""},
      {0x13, "Column Variable", ""},
      {0x12, "Frequency Variable", "Optional: the number of cases (weight) of each row."},
      {0x12, "Layer (Break) Variable", "Optional: a separate set of tables is produced for each value of this variable."}},
     {}, false, 80, &TQNTMethods::DoBSTCrossTab},
    {1013, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics",
     {{0x13, "Variable", "Specify the series (variable) on which to run the analysis."},
      {0x33, "Groups", "Groups Variable"}},
     kDescriptiveOptions, false, 80, &TQNTMethods::DoDescriptiveStats_Pre2},
    {1014, "Histogram", 1014, "Counts the values in bins and draws a histogram.", "Histogram",
     {{0x17, "Continuous Variables", "Numeric variables whose values are grouped into intervals."},
      {0x12, "Bin Range", "Optional: the upper bounds of the bins."},
      {0x12, "Frequency Variable", "Optional: the number of cases (weight) of each row."},
      {0x12, "Layer (Break) Variable", "Optional: a separate set of tables is produced for each value of this variable."}},
     {{"Pareto (sorted histogram)", false}, {"Output: Hide empty bins", true}}, true, 80,
     &TQNTMethods::DoBSTHistogram},
    // Chi-square tests of independence.
    {4002, "Chi Square Test", 0, kChiComment, "Chi Square Test",
     {{0x33, "Row Variable", ""}, {0x33, "Column Variable", ""}}, {}, false, 80, &TQNTMethods::DoNPSChiSq_Pre1},
    {4003, "Chi Square Test", 0, kChiComment, "Chi Square Test",
     {{0x33, "Row Variable", ""}, {0x33, "Column Variable", ""}, {0x13, "Frequencies", ""}}, {}, false, 80,
     &TQNTMethods::DoNPSChiSq_Pre2},
    {4004, "Chi Square Test", 0, kChiComment, "Chi Square Test",
     {{0x33, "Row Variable", ""}, {0x33, "Column Variable", ""}, {0x13, "Proportions", ""},
      {0x1, "Total Number Of Cases", ""}},
     {}, false, 80, &TQNTMethods::DoNPSChiSq_Pre3},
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
      EXPECT_EQ(row.Reference, "") << i;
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
      EXPECT_EQ(AdvOptValues[k].Kind, 0) << k;
      EXPECT_EQ(VarType(AdvOptValues[k].ItemIndex), varEmpty) << k;
    }
  }
}

TEST_F(ProcedureTableTest, NumbersWithoutHandlersDoNothing) {
  for (std::int32_t number : {0, -1, 1002, 1003, 9999, 20103}) {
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
