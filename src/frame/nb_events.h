#pragma once
// The selection bridge between the dialogs' input edits and the spreadsheet: the events object whose methods serve
// as the library's event handlers, the small range-selection form that takes the edit being filled while its
// dialog hides, the reader that copies a picked range into the input row of that edit, the delayed call with which
// the dialogs start a procedure, and the two cell-address operations.
//
// Everything runs on the host's thread: spreadsheet events, timers and the delayed call arrive inline.
#include <cstdint>
#include <functional>
#include <string>

#include "frame/globals.h"
#include "platform/spreadsheet.h"

namespace numbra::platform {
class Component;
class Control;
class Form;
}  // namespace numbra::platform

namespace numbra {

class TGSEdit;  // the typed edit of the dialogs

class TNBEvents {
 public:
  // Told each step of the range selection; does nothing.
  void OnSelectionNotify(platform::Component* Sender, const std::string& Code);
  // Close query of the range-selection form: the form never closes by itself; the edit goes back to its dialog
  // (through its extra button, which closes the selection) when it is not there already.
  void OnRangeFormCloseQuery(platform::Component* Sender, bool& CanClose);
  // An edit received the focus: it becomes ActiveInputControl and the open dialog shows its row's description.
  void OnSelectControl(platform::Component* Sender, platform::Control* Control);

  // Copies Target into the input row of ActiveInputControl (the row whose index is the edit's Tag) and shows its
  // reference in the edit. Sender null: a direct read; a platform::Timer: a read by a dialog's selection timer
  // (no message for an empty selection); anything else: the spreadsheet's selection-change event, which also
  // closes the range-selection form. Acts only while that form is shown or when Sender is null.
  void ReadRangeToSource(platform::Component* Sender, platform::Worksheet* Sh, const platform::Range& Target);
  // ReadRangeToSource(null, ...) of the spreadsheet's current selection; every error is ignored.
  void ReadActiveSelection(platform::Component* Sender);

  // The reader of the comparison of two means (ttest_readers.cpp): it takes the run context of the closing dialog
  // and, once the run is accepted, compares the two variables of the compare-means dialog (from their ranges or
  // their summary figures) with the dialog's choices.
  void ReadTwoSampleTTest(platform::Component* Sender);
};

using TSelectionNotifyHook = std::function<void(platform::Component* Sender, const std::string& Code)>;
using TRangeFormCloseQueryHook = std::function<void(platform::Component* Sender, bool& CanClose)>;
using TEditEnterHook = std::function<void(platform::Component* Sender, platform::Control* Control)>;
using TItemDescriptionHook = std::function<void(platform::Component* Sender, platform::Control* Control)>;
using TReadSelectionHook = std::function<void(platform::Component* Sender)>;

extern TNBEvents* NBEvents;  // created by nb_init, freed by nb_free
extern TSelectionNotifyHook SelectionNotifyHook;
extern TRangeFormCloseQueryHook RangeFormCloseQueryHook;
extern TEditEnterHook EditEnterHook;
// The open dialog's handler that shows the focused row's description (set and cleared by the dialogs).
extern TItemDescriptionHook ItemDescriptionHook;
// Set by the dialogs to ReadActiveSelection of NBEvents; called when the range-selection form closes.
extern TReadSelectionHook ReadSelectionHook;

// The container the edit being filled belongs to (set by the dialogs, and by ShowRangeSelector to the edit's
// parent); the edit returns there when the range-selection form closes.
extern platform::Control* CurrentSourceDialog;
// The edit that last received the focus; ranges are stored into its row.
extern TGSEdit* ActiveInputControl;
// The range-selection form while it is shown (else null).
extern platform::Form* RangeForm;

// The sender the spreadsheet's selection-change event passes to ReadRangeToSource (not a timer, not null).
platform::Component* SpreadsheetEventSender();
// The handler the dialogs install as the spreadsheet's sheet-selection-change event: ReadRangeToSource of
// NBEvents with SpreadsheetEventSender() as the sender. Does nothing while NBEvents is null.
platform::SheetSelectionChangeHandler NBSelectionChangeHandler();

// Stores a range's value V (one value, or an array with 1-based bounds, rows first) into Row by its kind: a
// numeric row gets one column of Numbers per column of V (NaN for an empty or non-numeric cell), a text row of
// several columns TextColumns, a text row of one column Texts of its first column; with Labels the first row
// gives Names and no data. A column without data rows is dropped with its name. A single value is stored only
// when it is a number: one 1 x 1 column of Numbers, with Names, TextColumns and Texts emptied. Otherwise the
// fields the row's kind does not use keep their content. NonNumeric follows Numbers: the positions of its NaN
// values whose cell held something other than a blank. True when something was stored (the edit then shows the
// range's reference; the reader of the selection then stores the range's sheet and first value's cell).
bool StoreRangeValue(recSelSource& Row, const platform::Variant& V, bool Labels);

// Opens the range-selection form for Control (RangeSelectState 0), or closes it (RangeSelectState 1), putting
// the edit back into CurrentSourceDialog; on closing with Restore set, ReadSelectionHook reads the current
// selection once more.
void ShowRangeSelector(TGSEdit* Control, bool Restore);

// Forgets the range selection of a dialog that is gone: RangeSelectState 0, no range-selection form, no active
// edit and no source dialog. Runs before and after every run, so no run starts in the state an earlier one left.
void ResetSelectionBridge();

// A delayed call: sleeps Delay ms (on the virtual clock), then Callback(Value). Runs on the calling thread.
struct TThreadDelay {
  std::int32_t Value = 0;
  std::uint16_t Delay = 0;
  std::function<void(std::int32_t)> Callback;
  void Execute();
};
// Creates a TThreadDelay and runs it at once: returns only after the callback has run. An exception of the
// callback reaches the caller.
void StartDelayed(std::int32_t Value, std::uint16_t Delay, const std::function<void(std::int32_t)>& Callback);
void StartDelayed(std::int32_t Value, std::uint16_t Delay, const std::function<void()>& Callback);

// Column letters of a zero-based column: 0 "A", 25 "Z", 26 "AA", 701 "ZZ", 702 "AAA". Raises for a negative index.
std::string ColumnLetters(std::int32_t Index);
// ColumnLetters(Cell.X) followed by the decimal Cell.Y + 1: column 2, row 9 gives "C10".
std::string CellAddress(const TCellPoint& Cell);

}  // namespace numbra
