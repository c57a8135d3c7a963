#include "frame/procedure_table.h"

#include <exception>
#include <stdexcept>

#include "dialogs/compare_means.h"
#include "dialogs/select_source.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/run_outcome.h"
#include "frame/messages.h"
#include "frame/nb_events.h"
#include "frame/procedure_runs.h"
#include "frame/utils.h"
#include "platform/message_box.h"
#include "platform/spreadsheet.h"
#include "procedures/anova_factorial.h"
#include "procedures/anova_one_way.h"
#include "procedures/anova_repeated.h"
#include "procedures/autocorrelation.h"
#include "procedures/box_plot.h"
#include "procedures/chi_square.h"
#include "procedures/control_charts.h"
#include "procedures/correlation.h"
#include "procedures/cox_regression.h"
#include "procedures/crosstab.h"
#include "procedures/data_management.h"
#include "procedures/descriptive_stats.h"
#include "procedures/frequencies.h"
#include "procedures/interrupted_series.h"
#include "procedures/means_tests.h"
#include "procedures/probit.h"
#include "procedures/qnt_methods.h"
#include "procedures/rank_tests.h"
#include "procedures/regression_linear.h"
#include "procedures/regression_logistic.h"
#include "procedures/regression_stepwise.h"
#include "procedures/regression_subsets.h"
#include "procedures/sample_sizes.h"
#include "procedures/series_transforms.h"
#include "procedures/several_samples.h"
#include "procedures/two_by_two.h"

namespace numbra {

TShowSelectSourceProc ShowSelectSourceProc = [](const std::string& Caption, std::int32_t HelpContext,
                                                std::function<void()> Callback, bool ShowHowItWorks) {
  ShowSelectSource(Caption, HelpContext, std::move(Callback), ShowHowItWorks);
};

namespace {

// What the dialog runs when it closes: the setup's own callback, else its procedure on the dialog's context.
std::function<void()> ProcedureCallback(const TProcedureSetup& Setup) {
  return Setup.Callback ? Setup.Callback : ContextCallback(Setup.Run);
}

// A common handler for the table: the setup with its dialog settings.
TProcedureEntry CommonEntry(const TProcedureSetup& Setup, bool OpenAdvOptionsAtStart = false,
                            std::int32_t AdvOptValueWidth = 0) {
  TProcedureEntry entry;
  entry.TitleKey = Setup.CaptionKey;
  entry.Setup = &Setup;
  entry.OpenAdvOptionsAtStart = OpenAdvOptionsAtStart;
  entry.AdvOptValueWidth = AdvOptValueWidth;
  entry.Handler = [&Setup, OpenAdvOptionsAtStart, AdvOptValueWidth] {
    RunCommonHandler(Setup, OpenAdvOptionsAtStart, AdvOptValueWidth);
  };
  return entry;
}

std::map<std::int32_t, TProcedureEntry> BuildTable() {
  std::map<std::int32_t, TProcedureEntry> table;
  // Descriptive statistics: of one or more columns, and of one column split by group labels.
  table[1001] = CommonEntry(DescriptiveStatsSetup1001());
  table[1013] = CommonEntry(DescriptiveStatsSetup1013());
  // Tests of means and variances: 1002 reads its rows itself, 1003 has a dialog of its own.
  table[1002] = CommonEntry(OneSampleTTestSetup1002());
  table[1003].TitleKey = "qnt.bst.compmeans";
  table[1003].Handler = [] { ShowCompareMeans(); };
  table[1004] = CommonEntry(FTestSetup1004());
  table[1011] = CommonEntry(ZTest1Setup1011());
  table[1012] = CommonEntry(ZTest2Setup1012());
  // Correlation, frequencies, cross tabulation and chi-square tests of independence.
  table[1005] = CommonEntry(CorrelationSetup1005());
  table[1006] = CommonEntry(FechnerSetup1006());
  table[1007] = CommonEntry(CovarianceSetup1007());
  table[1008] = CommonEntry(NormalitySetup1008());
  // 1009 asks for discrete or continuous data before its dialog; the entry shows the discrete variant's setup.
  {
    TProcedureEntry entry;
    entry.TitleKey = "qnt.bst.freq.short";
    entry.Setup = &FreqTablesSetupDiscrete();
    entry.Handler = RunFreqTablesHandler;
    table[1009] = std::move(entry);
  }
  table[1010] = CommonEntry(CrossTabSetup1010());
  table[1014] = CommonEntry(HistogramSetup1014(), true);
  table[4002] = CommonEntry(ChiSquareSetup4002());
  table[4003] = CommonEntry(ChiSquareSetup4003());
  table[4004] = CommonEntry(ChiSquareSetup4004());
  // Analysis of variance: one-way (short and full forms), two- and three-way, repeated measures.
  table[2001] = CommonEntry(AnovaOneWaySetup2001());
  table[2002] = CommonEntry(AnovaOneWaySetup2002());
  table[2003] = CommonEntry(AnovaOneWaySetup2003());
  table[2004] = CommonEntry(AnovaTwoWaySetup2004());
  table[2005] = CommonEntry(AnovaThreeWaySetup2005());
  table[2006] = CommonEntry(AnovaAxSSetup2006());
  table[2007] = CommonEntry(AnovaABRSetup2007());
  table[2008] = CommonEntry(AnovaWithinSetup2008());
  // Regression; polynomial and weighted least squares open their Advanced Options at once.
  table[3001] = CommonEntry(RegressionLinearSetup3001());
  table[3002] = CommonEntry(RegressionPolynomialSetup3002(), true);
  table[3003] = CommonEntry(RegressionStepwiseSetup3003());
  table[3004] = CommonEntry(RegressionStepwiseSetup3004());
  table[3005] = CommonEntry(RegressionLogisticSetup3005());
  table[3006] = CommonEntry(RegressionBestSubsetSetup3006());
  table[3007] = CommonEntry(RegressionSimultaneousSetup3007());
  table[3009] = CommonEntry(RegressionWeightedSetup3009(), true);
  // Survival and dose-response.
  table[3008] = CommonEntry(CoxRegressionSetup());
  table[5003] = CommonEntry(InterruptedSeriesSetup());
  table[6001] = CommonEntry(ProbitSetup());
  // Nonparametric tests: ranking and rank tests of one and two samples, two-by-two tables,
  // tests of several samples.
  table[4001] = CommonEntry(TwoByTwoSetup4001());
  table[4005] = CommonEntry(RankCorrelationSetup4005());
  table[4006] = CommonEntry(TwoIndependentSetup4006());
  table[4007] = CommonEntry(SeveralIndependentSetup4007());
  table[4008] = CommonEntry(TwoRelatedSetup4008());
  table[4009] = CommonEntry(SeveralRelatedSetup4009());
  table[4010] = CommonEntry(CochranSetup4010());
  table[4011] = CommonEntry(RankPercentileSetup4011());
  // Time series, box plot, control charts and data management.
  table[5001] = CommonEntry(AutocorrelationSetup5001());
  for (const TProcedureSetup* setup : SeriesTransformSetups())
    table[setup->Number] = CommonEntry(*setup, false, setup->Number == 5006 ? 225 : 0);
  table[10001] = CommonEntry(BoxPlotSetup10001());
  // Every control chart but the R chart opens its Advanced Options at once.
  for (const TProcedureSetup* setup : ControlChartSetups())
    table[setup->Number] = CommonEntry(*setup, setup->Number != 10102);
  // Standardizing and random and conditional sampling open their Advanced Options at once.
  for (const TProcedureSetup* setup : DataManagementSetups()) {
    const std::int32_t n = setup->Number;
    const bool atStart = n == 20003 || n == 20101 || n == 20103;
    table[n] = CommonEntry(*setup, atStart, n == 20003 ? 340 : n == 20103 ? 250 : 0);
  }
  // Sample sizes and the exact binomial interval; 7004 asks for its design in Advanced Options first.
  table[7001] = CommonEntry(SampleSizeSetup7001());
  table[7002] = CommonEntry(SampleSizeSetup7002());
  table[7003] = CommonEntry(SampleSizeSetup7003());
  table[7004] = CommonEntry(SampleSizeSetup7004(), true);
  return table;
}

}  // namespace

std::map<std::int32_t, TProcedureEntry>& ProcedureTable() {
  static std::map<std::int32_t, TProcedureEntry> table = BuildTable();
  return table;
}

void RegisterProcedure(std::int32_t Number, std::string TitleKey, std::function<void()> Handler) {
  TProcedureEntry entry;
  entry.TitleKey = std::move(TitleKey);
  entry.Handler = std::move(Handler);
  ProcedureTable()[Number] = std::move(entry);
}

void RunCommonHandler(const TProcedureSetup& Setup, bool OpenAdvOptionsAtStart, std::int32_t AdvOptValueWidth,
                      const std::function<void()>& AfterRows) {
  // Every run starts from fresh rows and options: nothing of an earlier run reaches this one.
  KeepAdvOptions = ApplyProcedureSetup(Setup);
  if (AfterRows) AfterRows();
  if (!KeepAdvOptions) {
    AdvOptValues.clear();
    numbra::AdvOptValueWidth = 80;
  }
  if (AdvOptValueWidth > 0) numbra::AdvOptValueWidth = AdvOptValueWidth;
  DialogComment = Setup.CommentKey.empty() ? std::string() : GetLangText(Setup.CommentKey, true);
  ReportTitle = Setup.TitleKey.empty() ? std::string() : GetLangText(Setup.TitleKey, true);
  numbra::OpenAdvOptionsAtStart = OpenAdvOptionsAtStart;
  HowItWorksTopic.clear();
  if (!ShowSelectSourceProc) return;
  ShowSelectSourceProc(GetLangText(Setup.CaptionKey, true), Setup.HelpContext, ProcedureCallback(Setup), false);
}

void RunProcedureHandler(std::int32_t Number) {
  try {
    if (SpreadsheetApp != nullptr) SpreadsheetApp->App().SetEnableCancelKey(platform::xlDisabled);
  } catch (const std::exception& e) {
    // The run goes on: the dialog and the procedure do not depend on the cancel key.
    AddLog("nb_run: the cancel key could not be disabled", &e);
  }
  BeginRunOutcome();
  auto& table = ProcedureTable();
  const auto it = table.find(Number);
  if (it == table.end() || !it->second.Handler) return;
  // The dialog of an earlier run is gone, and with it any range selection it had open.
  ResetSelectionBridge();
  struct AfterRun {
    ~AfterRun() { ResetSelectionBridge(); }
  } afterRun;
  try {
    it->second.Handler();
  } catch (const std::exception& e) {
    AddLog("nb_run " + std::to_string(Number), &e);
    NoteRunError(&e);
    MsgBoxAsIs(FormatLangText("ERROR_INFO", {RunErrorText(&e)}, true), "", platform::MB_ICONERROR);
  } catch (...) {
    const std::runtime_error unknown("unknown error");
    NoteRunError(&unknown);
    AddLog("nb_run " + std::to_string(Number) + ": unknown error");
    MsgBoxText(FormatLangText("ERROR_INFO", {std::string("unknown error")}, true), "", platform::MB_ICONERROR);
  }
}

}  // namespace numbra
