/*
 * Holds the frame every procedure runs in. SetupOptions turns a setup's option list into run-time
 * option values. The AdvOpt readers turn those values back into typed settings. RunProcedure calls
 * the read step, then runs each step through RunGuardedStageLogged until one does not complete,
 * flushes a pending sheet and shows the kept messages. Step errors go through
 * ReportProcedureError, which logs them to the context's report sink and then shows the error box.
 * The output routines at the end write headings, titles and cells with the same "$" and "@"
 * conventions.
 */
#include "procedures/qnt_methods.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "frame/run_outcome.h"
#include "frame/utils.h"
#include "numeric/float_faults.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace numbra {

// --- run handler content ----------------------------------------------------------------------------------

std::vector<TAdvOptValue> SetupOptions(const TProcedureSetup& Setup) {
  std::vector<TAdvOptValue> options(Setup.Options.size());
  for (std::size_t i = 0; i < Setup.Options.size(); ++i) {
    const TOptionSetup& opt = Setup.Options[i];
    TAdvOptValue& v = options[i];
    v.Caption = GetLangText(opt.CaptionKey, true);
    v.Kind = opt.Kind;
    // Only a string Value of a pick list is taken as a catalogue key and replaced by its text; any
    // other Value is copied as it is.
    if (opt.Kind == 1) {
      // A pick list holds the catalogue text of its lines.
      const std::string* key = std::get_if<std::string>(&opt.Value);
      v.Value = key ? TVariant(GetLangText(*key, true)) : opt.Value;
      v.ItemIndex = opt.ItemIndex;
    } else {
      v.Value = opt.Value;
      // A plain option always gets an empty ItemIndex, whatever its setup holds.
      v.ItemIndex = TVariant{};
    }
  }
  return options;
}

// --- skeleton messages and the guarded block --------------------------------------------------------------

void ShowDataReadError() {
  MsgBoxKey("qnt.data.read_err", platform::MB_OK, platform::MB_ICONINFORMATION);
}

void ShowParamError(const std::string& CaptionKey, const std::string& ValueText) {
  const std::string text = FormatLangText("qnt.param_err", {GetLangText(CaptionKey, true), ValueText}, true);
  MsgBoxText(text, "", platform::MB_ICONERROR);
}

void ReportProcedureError(IOutBufSheet* Log, const std::string& Where, const std::exception* E) {
  // A null Log skips the logging, but the box is still shown.
  if (Log) Log->LogError(Where, E, 0);
  std::string text;
  try {
    text = FormatLangText("ERROR_INFO", {RunErrorText(E)}, true);
  } catch (const std::exception&) {
    // A translated pattern that does not fit one text argument: show the message alone.
    text = RunErrorText(E);
  }
  NoteRunError(E);
  MsgBoxAsIs(text, "", platform::MB_ICONERROR);
}

namespace {

// "...()::1" has a stage suffix; "...()" has none.
bool HasStageSuffix(const std::string& Where) {
  const std::size_t pos = Where.rfind("::");
  const std::size_t paren = Where.rfind(')');
  // "qnt::DoX()::1" gives true, because the last "::" comes after ")" and is followed by text;
  // "qnt::DoX()" and "qnt::DoX()::" give false.
  return pos != std::string::npos && paren != std::string::npos && pos > paren && pos + 2 < Where.size();
}

}  // namespace

// RunGuardedStage with its errors logged to Log.
TGuardResult RunGuardedStageLogged(IOutBufSheet* Log, const std::string& Where,
                                   const std::function<void(TStageFlag& Stage)>& Body) {
  TStageFlag stage;
  try {
    // The scope and the fault check sit inside the try, so a std::exception from CheckFloatFaults
    // is reported like one thrown by Body.
    FloatFaultScope scope;
    Body(stage);
    // Faults are checked only when Body returns normally.
    CheckFloatFaults();
  } catch (const std::exception& e) {
    ReportProcedureError(Log, Where, &e);
    return TGuardResult::Failed;
  }
  // The flag is examined only after a normal return, and the report passes no exception, so the
  // box carries no message of its own.
  if (stage.IsSet()) {
    // "qnt::DoX()::1" becomes "qnt::DoX()::1a", and "qnt::DoX()" becomes "qnt::DoX()::1a".
    ReportProcedureError(Log, HasStageSuffix(Where) ? Where + "a" : Where + "::1a", nullptr);
    return TGuardResult::StageLeftSet;
  }
  return TGuardResult::Completed;
}

TGuardedStep::TGuardedStep(std::string Where, std::function<void()> Body)
    : Where(std::move(Where)), Body([Body = std::move(Body)](TStageFlag&) { Body(); }) {}

TGuardedStep::TGuardedStep(std::string Where, std::function<void(TStageFlag& Stage)> Body)
    : Where(std::move(Where)), Body(std::move(Body)) {}

namespace {

// The frame after the acceptance: the read, the guarded steps (errors logged to Log), the flush of a pending sheet
// of Out, then the messages kept for after the report.
void RunReadAndSteps(IOutBufSheet& Out, IOutBufSheet* Log, const TReadStep& Read,
                     const std::vector<TGuardedStep>& Steps) {
  // A failed read returns before the after-report scope exists, so nothing is flushed or shown
  // afterwards.
  if (Read && !Read()) return;
  // Created before the steps so that messages they keep are held until the sheet has been flushed.
  TAfterReportScope after;
  for (const TGuardedStep& step : Steps)
    if (RunGuardedStageLogged(Log, step.Where, step.Body) != TGuardResult::Completed) break;
  // Runs after a failed step too, so the part of the report written before the error still
  // appears.
  if (Out.SheetPending()) Out.Flush(1.1L);
  after.ShowKept();
}

}  // namespace

void RunProcedure(const TRunContext& Context, const TReadStep& Read, const std::vector<TGuardedStep>& Steps) {
  RunReadAndSteps(Context.Out(), Context.Report.get(), Read, Steps);
}

// 97.5 gives "97.5", and 95.0 gives "95".
std::string LevelPercentText(Extended Percent) { return platform::Format("%.12g", {Percent}); }

// --- advanced options -------------------------------------------------------------------------------------

namespace {

std::string Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  // A text of blanks and tabs only gives an empty string.
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

const TVariant* OptionValue(const std::vector<TAdvOptValue>& Options, std::size_t Index) {
  if (Index >= Options.size()) return nullptr;
  const TVariant& v = Options[Index].Value;
  if (std::holds_alternative<std::monostate>(v)) return nullptr;
  // A blank text counts as missing, so callers fall back to their Default.
  if (const auto* s = std::get_if<std::string>(&v); s && Trimmed(*s).empty()) return nullptr;
  return &v;
}

}  // namespace

bool AdvOptBool(const std::vector<TAdvOptValue>& Options, std::size_t Index, bool Default) {
  const TVariant* v = OptionValue(Options, Index);
  if (!v) return Default;
  if (const auto* b = std::get_if<bool>(v)) return *b;
  if (const auto* i = std::get_if<std::int32_t>(v)) return *i != 0;
  if (const auto* d = std::get_if<double>(v)) return *d != 0;
  const std::string s = Trimmed(std::get<std::string>(*v));
  // "1" must match exactly after trimming; any other text, such as "yes" or "2", gives false.
  return platform::SameText(s, "True") || s == "1";
}

bool AdvOptInteger(const std::vector<TAdvOptValue>& Options, std::size_t Index, std::int32_t Default,
                   std::int32_t& Value, std::string& Text) {
  const TVariant* v = OptionValue(Options, Index);
  if (!v) {
    Value = Default;
    Text = platform::IntToStr(Default);
    return true;
  }
  if (const auto* i = std::get_if<std::int32_t>(v)) {
    Value = *i;
    Text = platform::IntToStr(*i);
    return true;
  }
  if (const auto* d = std::get_if<double>(v)) {
    Text = platform::FloatToStr(*d);
    // 3.0 gives 3, while 2.5 and 3e10 are refused and return false, with Text still showing the
    // value.
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) <= std::numeric_limits<std::int32_t>::max()) {
      Value = static_cast<std::int32_t>(*d);
      return true;
    }
    return false;
  }
  if (const auto* b = std::get_if<bool>(v)) {
    // A Boolean is never accepted as an integer; Text only feeds the parameter error box.
    Text = *b ? "True" : "False";
    return false;
  }
  Text = std::get<std::string>(*v);
  // The text is parsed after trimming, but Text keeps it as the user typed it.
  return platform::TryStrToInt(Trimmed(Text), Value);
}

bool AdvOptReal(const std::vector<TAdvOptValue>& Options, std::size_t Index, double Default, double& Value,
                std::string& Text) {
  const TVariant* v = OptionValue(Options, Index);
  if (!v) {
    Value = Default;
    Text = platform::FloatToStr(Default);
    return true;
  }
  if (const auto* d = std::get_if<double>(v)) {
    Value = *d;
    Text = platform::FloatToStr(*d);
    // A non-finite Double still sets Value but returns false.
    return std::isfinite(*d);
  }
  if (const auto* i = std::get_if<std::int32_t>(v)) {
    Value = *i;
    Text = platform::IntToStr(*i);
    return true;
  }
  if (const auto* b = std::get_if<bool>(v)) {
    Text = *b ? "True" : "False";
    return false;
  }
  Text = std::get<std::string>(*v);
  return platform::TryStrToFloat(Text, Value);  // blanks around the number are allowed; no inf or nan
}

// --- output routines --------------------------------------------------------------------------------------

void WriteBlockHeader(IOutBufSheet& Out, const std::string& Text, std::int32_t Span) {
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(1, 0, bsBottom);
  // The "@Span@" prefix asks for the merge, so Span 4 and "$NPSMANNWHIT" give "@4@$NPSMANNWHIT".
  Out.WriteRow({TCellValue("@" + std::to_string(Span) + "@" + Text)}, 0, true);
}

void WriteSheetTitle(IOutBufSheet& Out, const std::string& Title) {
  Out.WriteTitle(Title, 0);
  // Steps back onto the title row, so the caller's row 1 is the first row under the title.
  Out.NextRow(-1);
}

void WriteNumberColumn(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::vector<Extended>& Values) {
  for (std::size_t i = 0; i < Values.size(); ++i)
    Out.WriteNumber(Col, Row + static_cast<std::int32_t>(i), Values[i], false);
}

void WriteKeyCell(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::string& Key,
                  TFontStyles FontStyle, std::int32_t FontColor) {
  // The "$" prefix marks the text as a catalogue key to be looked up.
  Out.WriteText(Col, Row, "$" + Key, FontStyle, FontColor);
}

void WriteNameCell(IOutBufSheet& Out, std::int32_t Col, std::int32_t Row, const std::string& Name) {
  // Written as literal text, so a user's name is never looked up as a catalogue key.
  Out.WriteLiteralText(Col, Row, Name, fsBold, 0);
  Out.SetHAlign(Col, Row, haCenter);
}

}  // namespace numbra
