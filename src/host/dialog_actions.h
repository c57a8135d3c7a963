#pragma once
// The host as the user of the library's dialogs: the command line turned into the actions a user takes on the
// data-source dialog (focus a row, open its range selection, select the range in the spreadsheet, type, tick the
// labels switch, open Advanced Options, set its items, confirm, press OK), queued for the dialogs' message loops.
//
// Every step is queued as a callback that carries out its actions when the loop takes it, so that a step which
// cannot be carried out (an input row the dialog does not have, an option text the grid refuses) is reported as a
// usage error naming the argument, and the rest of the queue is dropped; the dialog then closes with its close
// box and the procedure runs without being accepted.
#include <string>
#include <vector>

#include "host/command_line.h"
#include "platform/spreadsheet.h"
#include "platform/user_script.h"

namespace numbra::host {

// What happened to the queued steps during a run.
struct RunTracker {
  std::vector<std::string> errors;  // steps that could not be carried out, each naming its argument
  bool dialogOpened = false;        // a step ran while the data-source dialog was up
  bool okPressed = false;           // the final OK of the data-source dialog was pressed
  bool okRefused = false;           // ... and the dialog stayed open (a required row was empty)
  int refusedRow = 0;               // the row (from 1) that took the focus when OK was refused, 0 when unknown
  // The procedure's Advanced Options window opened with its dialog and the first step set it and pressed its OK.
  bool advOptionsAtStart = false;
  bool labelsOn = false;  // "Labels In First Row" was ticked when the host pressed the final OK
};

// The range REF names in the application's workbooks: "Sheet!A1:C20" looks for the sheet in every workbook in
// opening order, "A1:C20" means the first workbook's first sheet. Throws UsageError naming REF.
platform::Range ResolveHostReference(platform::Application& app, const std::string& ref);

// Queues the steps of the command line, then the actions of the script (already parsed), then the final OK
// (pressed only when the data-source dialog is still open by then). For a procedure whose Advanced Options window
// opens as soon as its dialog shows, the first step finds that window up, sets the option flags in it and presses
// its OK, before the rows are picked; a run with a script and no other flags leaves that window to the script.
void QueueDialogActions(const HostOptions& options, const std::vector<platform::ScriptAction>& script,
                        RunTracker& tracker, platform::UserScript& queue);

}  // namespace numbra::host
