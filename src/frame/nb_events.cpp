#include "frame/nb_events.h"

#include <algorithm>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "dialogs/gs_edit.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/messages.h"
#include "frame/utils.h"
#include "numeric/arrays.h"
#include "platform/forms.h"
#include "platform/message_box.h"
#include "platform/locale.h"
#include "platform/text.h"
#include "platform/virtual_clock.h"
#include "procedures/qnt_methods.h"

namespace numbra {

TNBEvents* NBEvents = nullptr;
TSelectionNotifyHook SelectionNotifyHook;
TRangeFormCloseQueryHook RangeFormCloseQueryHook;
TEditEnterHook EditEnterHook;
TItemDescriptionHook ItemDescriptionHook;
TReadSelectionHook ReadSelectionHook;
platform::Control* CurrentSourceDialog = nullptr;
TGSEdit* ActiveInputControl = nullptr;
platform::Form* RangeForm = nullptr;

namespace {

// A component that stands for the spreadsheet application when its selection-change event calls the reader.
platform::Component& EventSender() {
  static platform::Component sender(nullptr);
  return sender;
}

}  // namespace

platform::Component* SpreadsheetEventSender() { return &EventSender(); }

platform::SheetSelectionChangeHandler NBSelectionChangeHandler() {
  return [](platform::Worksheet& sheet, const platform::Range& target) {
    if (NBEvents != nullptr) NBEvents->ReadRangeToSource(SpreadsheetEventSender(), &sheet, target);
  };
}

void TNBEvents::OnSelectionNotify(platform::Component* /*Sender*/, const std::string& /*Code*/) {}

// --- reading a picked range into its row --------------------------------------------------------------------

namespace {

double CellNumber(const platform::Variant& v) {
  if (v.IsNumber()) return v.AsDouble();
  return kNaN;  // empty, text, Boolean or error
}

std::string CellText(const platform::Variant& v) { return v.IsEmpty() ? std::string() : v.ToText(); }

// A cell that reads as NaN but is not blank: a text (other than blanks), a Boolean or an error.
bool HoldsNonNumber(const platform::Variant& v) {
  if (v.IsEmpty() || v.IsNumber()) return false;
  return !(v.IsString() && platform::TrimChars(v.ToText(), " ").empty());
}

// The label of column c (1-based) from the first row; "Var" + c when the cell cannot be read.
std::string ColumnLabel(const platform::VariantArray& a, int c) {
  try {
    return CellText(a(1, c));
  } catch (...) {  // a cell that cannot be read takes the default label, as a blank one would
    return "Var" + std::to_string(c);
  }
}

}  // namespace

namespace {

// The columns of rows f + 1 .. r of a, each cell through Cell (a cell that cannot be read is skipped). A column
// without entries is dropped together with its label; Names gets the labels of the kept columns when Labels.
// The array is walked in its own order, rows first, so that a tall range is read in one pass over memory.
template <class Column, class CellFn>
std::vector<Column> ReadColumns(const platform::VariantArray& a, bool Labels, a1s& Names, CellFn Cell) {
  const int r = a.Rows(), c = a.Cols(), f = Labels ? 1 : 0;
  std::vector<Column> all(static_cast<std::size_t>(std::max(c, 0)));
  for (Column& column : all) column.reserve(static_cast<std::size_t>(std::max(r - f, 0)));
  for (int i = f + 1; i <= r; ++i)
    for (int k = 1; k <= c; ++k) {
      try {
        all[static_cast<std::size_t>(k - 1)].push_back(Cell(a(i, k)));
      } catch (const std::exception&) {
        // A cell whose value cannot be read or formatted is skipped, as an unreadable cell always is.
      }
    }
  std::vector<Column> columns;
  Names.clear();
  for (int k = 1; k <= c; ++k) {
    Column& column = all[static_cast<std::size_t>(k - 1)];
    if (column.empty()) continue;
    if (Labels) Names.push_back(ColumnLabel(a, k));
    columns.push_back(std::move(column));
  }
  return columns;
}

// Per column of Numbers (read from rows f + 1 .. of a), the positions of its NaN values whose cell is not blank.
a2i NonNumericCells(const platform::VariantArray& a, bool Labels, const a2d& Numbers) {
  const int f = Labels ? 1 : 0;
  a2i cells(Numbers.size());
  for (std::size_t k = 0; k < Numbers.size(); ++k)
    for (std::size_t i = 0; i < Numbers[k].size(); ++i)
      if (std::isnan(Numbers[k][i]) && HoldsNonNumber(a(f + 1 + static_cast<int>(i), static_cast<int>(k) + 1)))
        cells[k].push_back(static_cast<std::int32_t>(i));
  return cells;
}

}  // namespace

bool StoreRangeValue(recSelSource& Row, const platform::Variant& V, bool Labels) {
  if (V.IsEmpty()) return false;
  if (!V.IsArray()) {
    if (!V.IsNumber()) return false;  // a single text cell stores nothing
    Row.Names.clear();
    Row.TextColumns.clear();
    // The texts of an earlier pick go too: a text row would otherwise be read from a range the edit no longer
    // shows.
    Row.Texts.clear();
    Row.Numbers.assign(1, a1d{V.AsDouble()});
    Row.NonNumeric.assign(1, a1i{});
    return true;
  }
  const platform::VariantArray& a = V.AsArray();
  if ((Row.Kind & skText) == 0) {
    Row.Numbers = ReadColumns<a1d>(a, Labels, Row.Names, CellNumber);
    Row.NonNumeric = NonNumericCells(a, Labels, Row.Numbers);
    return !Row.Numbers.empty();
  }
  if ((Row.Kind & skMultiColumn) != 0) {
    Row.TextColumns = ReadColumns<a1s>(a, Labels, Row.Names, CellText);
    return !Row.TextColumns.empty();
  }
  Row.Names.clear();
  if (Labels) Row.Names.push_back(ColumnLabel(a, 1));
  a1s texts;
  for (int i = (Labels ? 1 : 0) + 1; i <= a.Rows(); ++i) {
    try {
      texts.push_back(CellText(a(i, 1)));
    } catch (const std::exception&) {
      // A cell whose value cannot be read or formatted is skipped, as an unreadable cell always is.
    }
  }
  Row.Texts = std::move(texts);
  return !Row.Texts.empty();
}

namespace {

bool IsInside(const platform::Control* control, const platform::Control* container) {
  for (const platform::Control* c = control; c != nullptr; c = c->Parent())
    if (c == container) return true;
  return false;
}

}  // namespace

void TNBEvents::OnRangeFormCloseQuery(platform::Component* /*Sender*/, bool& CanClose) {
  CanClose = false;
  TGSEdit* edit = ActiveInputControl;
  if (edit == nullptr || CurrentSourceDialog == nullptr || IsInside(edit, CurrentSourceDialog)) return;
  // The extra button closes the selection and puts the edit back.
  TriggerExtraButton(*edit);
  if (edit->Parent() != CurrentSourceDialog) edit->SetParent(CurrentSourceDialog);
  if (platform::Form* dialog = CurrentSourceDialog->ParentForm()) dialog->Show();
}

void TNBEvents::OnSelectControl(platform::Component* Sender, platform::Control* Control) {
  ActiveInputControl = dynamic_cast<TGSEdit*>(Control);
  if (ItemDescriptionHook) ItemDescriptionHook(Sender, Control);
}

void TNBEvents::ReadRangeToSource(platform::Component* Sender, platform::Worksheet* /*Sh*/,
                                  const platform::Range& Target) {
  const bool fromTimer = dynamic_cast<platform::Timer*>(Sender) != nullptr;
  if (RangeSelectState != 1 && Sender != nullptr) return;
  TGSEdit* edit = ActiveInputControl;
  if (edit == nullptr) return;
  const std::string refText = Target.ExternalAddress();
  const int i = edit->Tag;
  SetEditAsString(*edit, std::string());
  if (i >= 0 && static_cast<std::size_t>(i) < SelSources.size()) {
    const platform::Variant v = Target.Value();
    if (v.IsEmpty()) {
      if (!fromTimer) MsgBoxKey("qnt.data.read_err", platform::MB_OK, platform::MB_ICONINFORMATION);
    } else if (recSelSource& row = SelSources[static_cast<std::size_t>(i)]; StoreRangeValue(row, v, ReadLabels)) {
      row.Sheet = Target.Worksheet().Name();
      row.FirstColumn = Target.Column() - 1;
      row.FirstRow = Target.Row() - 1 + (ReadLabels && v.IsArray() ? 1 : 0);
      SetEditAsString(*edit, refText);
    }
  }
  if (Sender != nullptr && !fromTimer) ShowRangeSelector(ActiveInputControl, false);
}

void TNBEvents::ReadActiveSelection(platform::Component* /*Sender*/) {
  try {
    if (SpreadsheetApp == nullptr) return;
    const std::optional<platform::Range> selection = SpreadsheetApp->App().Selection();
    if (selection) ReadRangeToSource(nullptr, &selection->Worksheet(), *selection);
  } catch (const std::exception&) {
    // The selection is read again on the next tick or event: one that cannot be read now (no workbook, a sheet
    // being closed) leaves the rows as they are.
  }
}

// --- the range-selection form -------------------------------------------------------------------------------

void ShowRangeSelector(TGSEdit* Control, bool Restore) {
  if (Control == nullptr) return;
  if (RangeSelectState == 0) {
    RangeSelectState = 1;
    CurrentSourceDialog = Control->Parent();
    SaveEditBounds(*Control);
    Control->Anchors &= static_cast<std::uint8_t>(~(platform::akRight | platform::akBottom));
    platform::Form* dialog = CurrentSourceDialog != nullptr ? CurrentSourceDialog->ParentForm() : nullptr;
    ActiveInputControl = Control;
    auto* form = new platform::Form(dialog);
    RangeForm = form;
    form->Name = "RangeForm";
    form->SetVisible(false);
    form->BorderStyle = platform::bsDialog;
    form->Position = platform::poOwnerFormCenter;
    if (dialog != nullptr) form->ControlFont = dialog->ControlFont;
    form->SetCaption(GetLangText(Control->MultiRange ? "SEL_RANGE" : "SEL_CELL", true));
    form->Style = platform::fsStayOnTop;
    Control->SetParent(form);
    Control->SetBounds(0, 0, 400, Control->Height);
    form->AutoSize = true;
    form->ClientWidth = 400;
    form->ClientHeight = Control->Height;
    form->OnCloseQuery = [](platform::Component* sender, bool& canClose) {
      if (RangeFormCloseQueryHook) RangeFormCloseQueryHook(sender, canClose);
    };
    form->Show();
    if (dialog != nullptr) dialog->Hide();
    if (SelectionNotifyHook) {
      SelectionNotifyHook(nullptr, "D");
      SelectionNotifyHook(nullptr, "GE");
      SelectionNotifyHook(nullptr, "XSR");
    }
    if (RangeModeNotify) RangeModeNotify(1);
    return;
  }
  if (RangeSelectState != 1) return;
  if (RangeModeNotify) RangeModeNotify(0);
  RangeSelectState = 0;
  if (CurrentSourceDialog != nullptr && Control->Parent() != CurrentSourceDialog)
    Control->SetParent(CurrentSourceDialog);
  RestoreEditBounds(*Control);
  if (RangeForm != nullptr) {
    platform::Form* form = RangeForm;
    RangeForm = nullptr;
    try {
      form->Free();
    } catch (const std::exception&) {
      // The range form is closing: a failure while freeing it leaves nothing the dialog still uses.
    }
  }
  if (CurrentSourceDialog != nullptr) {
    if (platform::Form* dialog = CurrentSourceDialog->ParentForm()) {
      dialog->Show();
      if (Control->CanFocus()) dialog->SetActiveControl(Control);
    }
  }
  if (SelectionNotifyHook) SelectionNotifyHook(nullptr, "GD");
  if (Restore && ReadSelectionHook) ReadSelectionHook(nullptr);
}

void ResetSelectionBridge() {
  RangeSelectState = 0;
  RangeForm = nullptr;
  ActiveInputControl = nullptr;
  CurrentSourceDialog = nullptr;
}

// --- cell addresses -----------------------------------------------------------------------------------------

std::string ColumnLetters(std::int32_t Index) {
  if (Index < 0) throw std::out_of_range("ColumnLetters: negative column index");
  std::string letters;
  std::int64_t n = static_cast<std::int64_t>(Index) + 1;
  do {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  } while (n != 0);
  return letters;
}

std::string CellAddress(const TCellPoint& Cell) {
  return ColumnLetters(Cell.X) + std::to_string(static_cast<std::int64_t>(Cell.Y) + 1);
}

// --- delayed call -------------------------------------------------------------------------------------------

void TThreadDelay::Execute() {
  if (Delay > 0) platform::Sleep(Delay);
  if (Callback) Callback(Value);
}

void StartDelayed(std::int32_t Value, std::uint16_t Delay, const std::function<void(std::int32_t)>& Callback) {
  TThreadDelay delay;
  delay.Value = Value;
  delay.Delay = Delay;
  delay.Callback = Callback;
  delay.Execute();
}

void StartDelayed(std::int32_t Value, std::uint16_t Delay, const std::function<void()>& Callback) {
  if (!Callback) {
    StartDelayed(Value, Delay, std::function<void(std::int32_t)>());
    return;
  }
  // A copy, so that a callback which replaces or clears the function it was handed (the dialog's callback
  // global) keeps running on its own copy.
  StartDelayed(Value, Delay, std::function<void(std::int32_t)>([Callback](std::int32_t) { Callback(); }));
}

}  // namespace numbra
