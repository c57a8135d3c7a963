#pragma once
// What every statistical procedure shares: the description of a run handler's rows and options, the skeleton's
// messages, the guarded steps with their error report and stage flag, the reading of advanced options, and a few
// small output routines. A procedure is a function of its run context (frame/run_context.h); the dialogs' side of
// a run (the callbacks that build the context from the exchange globals) is frame/procedure_runs.h.
//
// Every procedure runs in one frame, RunProcedure(Context, Read, Steps):
//   1. Read: its rows (a refused list read: CancelRun), the series names (label when labels are read and not
//      empty, else "Var%d"), the sizes (ShowDataReadError) and the options (ShowParamError); false ends the run;
//   2. its guarded steps, named "qnt::DoX()": BeginSheet, computation, report; an error inside is logged and shown
//      in the "ERROR_INFO" box and goes no further;
//   3. Flush(1.1) of a sheet begun and not yet flushed, so the report built before an error is still written;
//      then the messages a step left for after the report (ShowAfterReport).
// The buffer's acceptance (a cancelled dialog) is asked before the context is built.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame/shared_types.h"
#include "frame/out_buf_sheet.h"
#include "frame/run_context.h"
#include "frame/run_outcome.h"
#include "numeric/arrays.h"
#include "numeric/sdata.h"

namespace numbra {

// --- run handler content ----------------------------------------------------------------------------------

// One input row of a procedure's data-source dialog: its kind flags (sk* of frame/globals.h) and catalogue keys.
struct TInputRowSetup {
  std::uint32_t Kind = 0;
  std::string CaptionKey = {};
  std::string DescriptionKey = {};  // empty: no description
  std::string CaptionSuffix = {};  // appended to the caption text (" #1" of the factor rows)
  // A fixed text before the caption ("A "), and the numbers the caption and description patterns are formatted
  // with (none: the catalogue text as it stands).
  std::string CaptionPrefix = {};
  std::vector<std::int32_t> CaptionArgs = {};
  std::vector<std::int32_t> DescriptionArgs = {};
  // The row's Reference before the dialog shows: the text a row with skInitReference or skKeepChoices starts
  // with, a default number such as "50" or "0.95" (its "." shown as the locale's decimal separator).
  std::string InitialReference = {};
};

// One advanced option: caption key and default value; a pick list has Kind 1, Value the catalogue key of its
// lines and ItemIndex the preselected line.
struct TOptionSetup {
  std::string CaptionKey = {};
  TVariant Value;
  std::uint8_t Kind = 0;
  TVariant ItemIndex;
};

// Everything a run handler sets before it shows the data-source dialog.
struct TProcedureSetup {
  std::int32_t Number = 0;
  std::string CaptionKey;   // window caption
  std::string TitleKey;     // ReportTitle (empty for none)
  std::string CommentKey;   // DialogComment
  std::int32_t HelpContext = 0;  // 0 hides the Help button
  std::vector<TInputRowSetup> Rows;
  std::vector<TOptionSetup> Options;
  // The procedure as a function of its run context, run by ContextCallback when the dialog closes.
  TContextProcedure Run = nullptr;
  // A dialog callback of its own in place of that (a reader that collects the rows itself: ReaderCallback).
  std::function<void()> Callback = {};
};

// The advanced options as Setup's run handler leaves them (captions and pick lists from the catalogue, values at
// their defaults): what a run context holds when the user changed none.
std::vector<TAdvOptValue> SetupOptions(const TProcedureSetup& Setup);

// --- skeleton messages and the guarded block --------------------------------------------------------------

// The information box "qnt.data.read_err" (too few values or series).
void ShowDataReadError();
// The error box "qnt.param_err" with the catalogue text of the option's caption key and the value as text.
void ShowParamError(const std::string& CaptionKey, const std::string& ValueText);
// LogError of Log (none: no log) with Where and E, then the "ERROR_INFO" box with E's message (empty without E).
void ReportProcedureError(IOutBufSheet* Log, const std::string& Where, const std::exception* E);

// The flag of a procedure that works in stages: set when a stage begins, cleared where it ends normally. A stage
// that returns with the flag still set is reported like an error without a message.
class TStageFlag {
 public:
  void Begin() { set_ = true; }
  void End() { set_ = false; }
  bool IsSet() const { return set_; }

 private:
  bool set_ = false;
};

enum class TGuardResult { Completed, Failed, StageLeftSet };

// The guarded block of a procedure. Body runs in a floating-fault scope whose faults are checked at its end. An
// error that carries a message (std::exception) is reported with ReportProcedureError(Log, Where, E); anything
// else passes on. A stage flag left set is reported too, as Where + "a" when Where ends with a stage suffix
// ("...()::1" gives "...()::1a"), else as Where + "::1a". Log is the run context's sink.
TGuardResult RunGuardedStageLogged(IOutBufSheet* Log, const std::string& Where,
                                   const std::function<void(TStageFlag& Stage)>& Body);

// One guarded step of a procedure run: Where names it in the log and the error box ("qnt::DoX()", a stage
// "qnt::DoX()::1"); a body that works in stages takes the stage flag.
struct TGuardedStep {
  TGuardedStep(std::string Where, std::function<void()> Body);
  TGuardedStep(std::string Where, std::function<void(TStageFlag& Stage)> Body);
  std::string Where;
  std::function<void(TStageFlag& Stage)> Body;
};

// Reads and checks a procedure's inputs; false ends the run (its message shown, or the run cancelled).
using TReadStep = std::function<bool()>;

// The frame of every procedure (see the head of this file): Read (none: nothing to read), the steps in turn, each
// guarded, the first that does not complete ending them, then the flush of a pending sheet. The report and the
// error log go to the context's sink.
void RunProcedure(const TRunContext& Context, const TReadStep& Read, const std::vector<TGuardedStep>& Steps);

// A level in percent as a label shows it, with the decimals it needs and no more: "95", "97.5", "99.9" (twelve
// significant digits at most, so a level below 100 never reads "100"). The caller adds the "%" sign.
std::string LevelPercentText(Extended Percent);

// --- advanced options -------------------------------------------------------------------------------------

// Option Index of a run's Options as a Boolean: a Boolean as it is, a number non-zero, a text "True"/"1" (any
// case); Default when the option is missing or empty.
bool AdvOptBool(const std::vector<TAdvOptValue>& Options, std::size_t Index, bool Default);
// Option Index as a 32-bit integer: an integer as it is, a whole Double, a text with a strict decimal integer.
// False (Text := the value as text, for the "qnt.param_err" box) when it is none of these; a missing or empty
// option gives Default.
bool AdvOptInteger(const std::vector<TAdvOptValue>& Options, std::size_t Index, std::int32_t Default,
                   std::int32_t& Value, std::string& Text);
// Option Index as a finite real: a finite Double or an integer as it is, a text through the strict locale parser.
// False (Text := the value as text, for the "qnt.param_err" box) when it is none of these; a missing or empty
// option gives Default.
bool AdvOptReal(const std::vector<TAdvOptValue>& Options, std::size_t Index, double Default, double& Value,
                std::string& Text);

// --- output routines --------------------------------------------------------------------------------------

// A bold heading at row 0 merged across Span columns, with a thin black bottom border across the table width; the
// current row moves down by one. A Text beginning with "$" is a catalogue key.
void WriteBlockHeader(IOutBufSheet& Out, const std::string& Text, std::int32_t Span);
// The buffer's block title across the table width; the current row stays on the title row, so the caller
// addresses the rows under it from row 1.
void WriteSheetTitle(IOutBufSheet& Out, const std::string& Title);
// Values[i] as a number at (Col, Row + i); nothing for an empty array.
void WriteNumberColumn(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::vector<Extended>& Values);
// One text cell at (Col, Row) holding the catalogue text of Key; FontColor 0 keeps the default colour.
void WriteKeyCell(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::string& Key,
                  TFontStyles FontStyle, std::int32_t FontColor);
// A name from the user's data (a label, a group) at (Col, Row): written as it stands, bold and centred.
void WriteNameCell(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::string& Name);

}  // namespace numbra
