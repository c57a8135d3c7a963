#include "frame/procedure_table.h"

#include <exception>

#include "dialogs/select_source.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/messages.h"
#include "frame/nb_events.h"
#include "frame/utils.h"
#include "platform/message_box.h"
#include "platform/spreadsheet.h"
#include "procedures/autocorrelation.h"
#include "procedures/box_plot.h"
#include "procedures/control_charts.h"
#include "procedures/data_management.h"
#include "procedures/descriptive_stats.h"
#include "procedures/qnt_methods.h"
#include "procedures/series_transforms.h"

namespace numbra {

TShowSelectSourceProc ShowSelectSourceProc = [](const std::string& Caption, std::int32_t HelpContext,
                                                std::function<void()> Callback, bool ShowHowItWorks) {
  ShowSelectSource(Caption, HelpContext, std::move(Callback), ShowHowItWorks);
};

namespace {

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

void RunCommonHandler(const TProcedureSetup& Setup, bool OpenAdvOptionsAtStart, std::int32_t AdvOptValueWidth) {
  // Every run starts from fresh rows and options: nothing of an earlier run reaches this one.
  KeepAdvOptions = ApplyProcedureSetup(Setup);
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
  ShowSelectSourceProc(GetLangText(Setup.CaptionKey, true), Setup.HelpContext, QNTCallback(Setup.Procedure),
                       false);
}

void RunProcedure(std::int32_t Number) {
  try {
    if (SpreadsheetApp != nullptr) SpreadsheetApp->App().SetEnableCancelKey(platform::xlDisabled);
  } catch (const std::exception& e) {
    // The run goes on: the dialog and the procedure do not depend on the cancel key.
    AddLog("nb_run: the cancel key could not be disabled", &e);
  }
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
    MsgBoxText(FormatLangText("ERROR_INFO", {std::string(e.what())}, true), "", platform::MB_ICONERROR);
  } catch (...) {
    AddLog("nb_run " + std::to_string(Number) + ": unknown error");
    MsgBoxText(FormatLangText("ERROR_INFO", {std::string("unknown error")}, true), "", platform::MB_ICONERROR);
  }
}

}  // namespace numbra
