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
const std::vector<ExpectedHandler> kHandlers = {
    {1001, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics", {{0x17, "Variables", "Variable(s) for analysis."}}, kDescriptiveOptions, false, 80,
     &TQNTMethods::DoDescriptiveStats_Pre1},
    {1013, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics",
     {{0x13, "Variable", "Specify the series (variable) on which to run the analysis."},
      {0x33, "Groups", "Groups Variable"}},
     kDescriptiveOptions, false, 80, &TQNTMethods::DoDescriptiveStats_Pre2},
    // Regression.
    {3001, "Linear Regression", 1501,
     "Fits a straight-line model of the dependent variable on one or more independent variables by least squares.",
     "Linear Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Residual Plots", false}, {"Line Fit Plots", false}, {"Constant (Intercept) is Zero", false}}, false, 80,
     &TQNTMethods::DoRegLin},
    {3002, "Polynomial Regression", 1503,
     "Fits a polynomial of the independent variable to the dependent variable by least squares.",
     "Polynomial Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x13, "Independent variable", "The explanatory variable (one column)."}},
     {{"Degree of polynomial", std::int32_t{2}}, {"Residual Plots", false}, {"Line Fit Plots", false}}, true, 80,
     &TQNTMethods::DoRegPol},
    {3003, "Stepwise Forward Regression", 1502,
     "Adds the independent variables one at a time by their partial contribution while they meet the entry "
     "probability.",
     "Stepwise Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Minimum Probability To Enter", 0.05}, {"Minimum Probability To Retain", 0.1}}, false, 80,
     &TQNTMethods::DoRegStepwiseFwd},
    {3004, "Stepwise Backward Regression", 1502,
     "Starts from all independent variables and eliminates the weakest one step by step.", "Stepwise Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {}, false, 80, &TQNTMethods::DoRegStepwiseBck},
    {3005, "Binary Logistic Regression", 1504,
     "Fits the probability of a 0/1 outcome as a logistic function of the independent variables by maximum "
     "likelihood.",
     "Logistic Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Maximum Iterations Count", 20.0}, {"Show Iterations", true}}, false, 80, &TQNTMethods::DoRegBinLog},
    {3006, "Best Subsets Regression", 0,
     "Finds, for each number of independent variables, the subset with the largest R-square.", "Best Subsets",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Minimum Probability To Enter", 0.05}}, false, 80, &TQNTMethods::DoRegBestSubset},
    {3007, "Simultaneous Regression", 0, "Regresses each variable of a set on all the others at once.",
     "Simultaneous", {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &TQNTMethods::DoRegSimult},
    {3009, "Weighted Least Squares Regression", 0,
     "Fits a linear regression in which each case carries its weight raised to a power.",
     "Weighted Least Squares Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."},
      {0x13, "Weight variable", "The weight of each case (one column)."}},
     {{"Power (for Weight variable)", 1.0}, {"Constant (Intercept) is Zero", false}}, true, 80,
     &TQNTMethods::DoRegWLS},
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
