#pragma once
// The table of procedure numbers and their run handlers, which nb_run dispatches to. A run handler fills the
// input rows (SelSources), the advanced options (AdvOptValues) and the dialog texts from its procedure's setup,
// then shows the data-source dialog with the procedure as its callback; the dialog runs the procedure when it
// closes. A number without a handler does nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace numbra {

struct TProcedureSetup;

// How a handler shows the data-source dialog: window caption, help context (0: no Help button), the procedure
// as a callback, and whether the How-It-Works button is offered.
using TShowSelectSourceProc = std::function<void(const std::string& Caption, std::int32_t HelpContext,
                                                 std::function<void()> Callback, bool ShowHowItWorks)>;
// The data-source dialog's ShowSelectSource unless replaced (tests replace it to see what a handler passes).
extern TShowSelectSourceProc ShowSelectSourceProc;

struct TProcedureEntry {
  std::string TitleKey;           // catalogue key of the title that `numbra list` shows
  std::function<void()> Handler;  // fills the input rows and options, then shows the dialog
  // The handler's content when it is a common handler (null for handlers of their own).
  const TProcedureSetup* Setup = nullptr;
  bool OpenAdvOptionsAtStart = false;  // the Advanced Options window opens as the dialog comes up
  std::int32_t AdvOptValueWidth = 0;   // width of the option grid's value column; 0 keeps the default 80
};

// The handlers by procedure number, in ascending order: every procedure that is built.
std::map<std::int32_t, TProcedureEntry>& ProcedureTable();
// Adds or replaces the handler of a number.
void RegisterProcedure(std::int32_t Number, std::string TitleKey, std::function<void()> Handler);

// The common run handler: fresh rows from the setup (nothing of an earlier run is kept), DialogComment,
// ReportTitle, the options with their defaults (KeepAdvOptions set when there are any, else the list emptied),
// OpenAdvOptionsAtStart and AdvOptValueWidth as given, then ShowSelectSourceProc with the caption text, the help
// context and the procedure: the setup's Callback when it has one (a reader of its own), else its function of the
// run context (Run) when it has one, else its member bound to QNTMethods.
// AfterRows, when given, runs once the rows are made (captions built from patterns).
void RunCommonHandler(const TProcedureSetup& Setup, bool OpenAdvOptionsAtStart = false,
                      std::int32_t AdvOptValueWidth = 0, const std::function<void()>& AfterRows = {});

// The body of nb_run: disables the spreadsheet's cancel key, then runs the handler of Number. A number without a
// handler returns at once. An error that leaves a handler is logged and shown in an error box, never raised.
void RunProcedureHandler(std::int32_t Number);

}  // namespace numbra
