#pragma once
// Where a run meets the dialogs: the callbacks the data-source dialog runs when it closes, which take the run
// context from the exchange globals (RunContextFromDialog) and run a procedure on it, the filling of those globals
// from a procedure's setup, and the last guard around a callback, which logs and shows what escapes it.
#include <functional>
#include <string>

#include "frame/run_context.h"
#include "procedures/qnt_methods.h"

namespace numbra::platform {
class Component;
}

namespace numbra {

class TNBEvents;

// A procedure of a run context as the dialog's callback: it asks the buffer's acceptance (a cancelled dialog ends
// the run there), takes the context from the dialog and runs the procedure on it. An error that leaves the
// procedure (one raised outside its guarded steps, or by its final flush) stops here: it is logged with Where and
// shown in the "ERROR_INFO" box (RunProcedureCallback), so it never reaches the dialog or C code.
std::function<void()> ContextCallback(TContextProcedure Procedure, std::string Where = "TfrmSelectSource.FormClose");
// The same for a procedure whose run leaves the dialog without a callback first, so that a later close of the same
// dialog runs nothing.
std::function<void()> SingleRunContextCallback(TContextProcedure Procedure);

// A reader of the selection bridge (TNBEvents::ReadTwoSampleTTest) as the dialog's callback, for
// procedures that collect their rows themselves; guarded as ContextCallback is.
using TNBReader = void (TNBEvents::*)(platform::Component* Sender);
std::function<void()> ReaderCallback(TNBReader Reader, std::string Where = "TfrmSelectSource.FormClose");

// Fills SelSources with fresh rows (Kind, Caption and Description from the catalogue, escapes applied; nothing of
// an earlier run is kept) and, when the procedure has options, AdvOptValues (SetAdvOptCount, then the options of
// SetupOptions). Returns True when it filled the options (the value of KeepAdvOptions).
bool ApplyProcedureSetup(const TProcedureSetup& Setup);

// For the caller that runs a procedure callback (the dialog's close handling): runs it and reports whatever
// leaves it with ReportProcedureError (logged to the run's buffer, OutBufIntf), so nothing escapes into C code.
// False when something escaped.
bool RunProcedureCallback(const std::function<void()>& Callback, const std::string& Where);

}  // namespace numbra
