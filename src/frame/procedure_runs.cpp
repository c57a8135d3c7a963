/*
 * Wraps procedure bodies and reader members into callbacks that all go through
 * RunProcedureCallback, which catches every exception and reports it with the given place instead
 * of letting it escape. ApplyProcedureSetup fills the shared SelSources rows from a setup, turning
 * caption and description keys into language text, and fills AdvOptValues when the setup has
 * options.
 */
#include "frame/procedure_runs.h"

#include <stdexcept>
#include <utility>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/messages.h"
#include "frame/nb_events.h"
#include "frame/utils.h"
#include "platform/format.h"
#include "platform/locale.h"

namespace numbra {

// Where is moved into the callback, so the callback can run after the caller's string is gone;
// Procedure runs only when the output buffer reports accepted.
std::function<void()> ContextCallback(TContextProcedure Procedure, std::string Where) {
  return [Procedure, Where = std::move(Where)] {
    RunProcedureCallback(
        [Procedure] {
          if (OutBufIntf->IsAccepted()) Procedure(RunContextFromDialog());
        },
        Where);
  };
}

std::function<void()> SingleRunContextCallback(TContextProcedure Procedure) {
  return [Procedure] {
    // Clears SelSourceCallback first, then builds and at once invokes a ContextCallback with its
    // default place.
    SelSourceCallback = nullptr;
    ContextCallback(Procedure)();
  };
}

std::function<void()> ReaderCallback(TNBReader Reader, std::string Where) {
  return [Reader, Where = std::move(Where)] {
    RunProcedureCallback(
        [Reader] {
          // Nothing happens when NBEvents is null; the reader member is called with a null
          // argument.
          if (NBEvents != nullptr) (NBEvents->*Reader)(nullptr);
        },
        Where);
  };
}

namespace {

// Replaces every '.' with the current decimal separator, so "0.05" becomes "0,05" where that
// separator is a comma.
std::string InitialReferenceText(std::string Text) {
  for (char& c : Text)
    if (c == '.') c = platform::CurrentFormatSettings().DecimalSeparator;
  return Text;
}

}  // namespace

bool ApplyProcedureSetup(const TProcedureSetup& Setup) {
  // assign resets every row to a default record, so nothing from an earlier setup survives in a
  // field left unset.
  SelSources.assign(Setup.Rows.size(), recSelSource{});
  for (std::size_t i = 0; i < Setup.Rows.size(); ++i) {
    const TInputRowSetup& row = Setup.Rows[i];
    SelSources[i].Kind = row.Kind;
    const platform::FormatArgs captionArgs(row.CaptionArgs.begin(), row.CaptionArgs.end());
    SelSources[i].Caption = row.CaptionPrefix +
                            (captionArgs.empty() ? GetLangText(row.CaptionKey, true)
                                                 : FormatLangText(row.CaptionKey, captionArgs, true)) +
                            row.CaptionSuffix;
    if (!row.DescriptionKey.empty()) {
      platform::FormatArgs args(row.DescriptionArgs.begin(), row.DescriptionArgs.end());
      SelSources[i].Description =
          args.empty() ? GetLangText(row.DescriptionKey, true) : FormatLangText(row.DescriptionKey, args, true);
    }
    SelSources[i].Reference = InitialReferenceText(row.InitialReference);
  }
  // Returns false and leaves AdvOptValues untouched when the setup has no options; otherwise it
  // sizes them with SetAdvOptCount before copying.
  if (Setup.Options.empty()) return false;
  std::vector<TAdvOptValue> options = SetupOptions(Setup);
  SetAdvOptCount(static_cast<std::int32_t>(options.size()));
  for (std::size_t i = 0; i < options.size(); ++i) AdvOptValues[i] = std::move(options[i]);
  return true;
}

// Returns true when Callback is empty or finishes, false after any exception; one that is not a
// std::exception is reported as "Unknown error".
bool RunProcedureCallback(const std::function<void()>& Callback, const std::string& Where) {
  try {
    if (Callback) Callback();
    return true;
  } catch (const std::exception& e) {
    try {
      ReportProcedureError(OutBufIntf.get(), Where, &e);
    } catch (...) {
      // The error report is the last word on a failed procedure: if even it fails, nothing is left to tell.
    }
  } catch (...) {
    try {
      const std::runtime_error unknown("Unknown error");
      ReportProcedureError(OutBufIntf.get(), Where, &unknown);
    } catch (...) {
      // The error report is the last word on a failed procedure: if even it fails, nothing is left to tell.
    }
  }
  return false;
}

}  // namespace numbra
