#include "host/dialog_actions.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "platform/forms.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace numbra::host {
namespace {

namespace pf = numbra::platform;

// The names of the dialogs' components the host acts on.
constexpr const char* kDataSourceForm = "frmSelectSource";
// The compare-means dialog: its eight input rows are the two variables' range, mean, standard deviation and
// size edits, each variable on the page ("Sample" or "Summarized data") that its rows need.
constexpr const char* kCompareMeansForm = "frmTTest";
constexpr int kCompareMeansRows = 8;
constexpr const char* kCompareMeansEdits[4] = {"seValues", "seMean", "seStdDev", "seNum"};
constexpr const char* kAlphaBox = "cbAlpha";
constexpr const char* kAdvOptionsForm = "frmAdvOptions";
constexpr const char* kRangeForm = "RangeForm";
constexpr const char* kRowEdit = "seValues";
constexpr const char* kLabelsBox = "cbLabelsInFirstRow";
constexpr const char* kAdvOptionsButton = "lblAdvOptions";
constexpr const char* kOptionsGrid = "OptsEditor";
constexpr const char* kOkButton = "frameBottom.btnOk";
// The general part of the option grid: its seven items follow the procedure's own.
constexpr int kGeneralItems = 7;

pf::Form* OpenForm(pf::FormsApplication& app, const char* name) {
  for (pf::Form* f : app.Forms())
    if (pf::SameText(f->Name, name) && f->Visible() && !f->Released()) return f;
  return nullptr;
}

// The data-source dialog, or the compare-means dialog, while it is up (also while it hides behind the
// range-selection form).
pf::Form* DataSourceForm(pf::FormsApplication& app) {
  for (pf::Form* f : app.Forms())
    if ((pf::SameText(f->Name, kDataSourceForm) || pf::SameText(f->Name, kCompareMeansForm)) && !f->Released() &&
        !app.Terminated())
      return f;
  return nullptr;
}

bool IsCompareMeans(const pf::Form& form) { return pf::SameText(form.Name, kCompareMeansForm); }

// The variable (1 or 2) of a compare-means row, and the page its edit lies on (0 "Sample", 1 "Summarized data").
int VariableOfRow(int row) { return row <= 4 ? 1 : 2; }
int PageOfRow(int row) { return (row - 1) % 4 == 0 ? 0 : 1; }
std::string FrameOfRow(int row) { return "frameTTest" + std::to_string(VariableOfRow(row)); }

std::string RowEditName(const pf::Form& form, int row) {
  if (IsCompareMeans(form)) {
    if (row < 1 || row > kCompareMeansRows) return {};
    return FrameOfRow(row) + "." + kCompareMeansEdits[(row - 1) % 4];
  }
  return std::string(kRowEdit) + "#" + std::to_string(row);
}

int RowCount(pf::Form& form) {
  if (IsCompareMeans(form)) return kCompareMeansRows;
  int n = 0;
  while (form.FindNamed(RowEditName(form, n + 1)) != nullptr) ++n;
  return n;
}

pf::Edit* RowEdit(pf::Form& form, int row) {
  const std::string name = RowEditName(form, row);
  return name.empty() ? nullptr : form.FindNamedAs<pf::Edit>(name);
}

// On the compare-means dialog, the user first shows the page that holds the row's edit (a click on its tab).
void ShowRowPage(pf::FormsApplication& app, pf::Form& form, int row) {
  if (!IsCompareMeans(form)) return;
  const std::string pages = FrameOfRow(row) + ".pageSeries";
  auto* control = form.FindNamedAs<pf::PageControl>(pages);
  if (control != nullptr && control->ActivePageIndex() != PageOfRow(row))
    app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Page, pages, {}, PageOfRow(row)));
}

// One queued step: runs body when the loop takes it; a step that cannot be carried out records the error, named
// by `what`, and drops the rest of the queue.
void QueueStep(platform::UserScript& queue, RunTracker& tracker, std::string what,
               std::function<void(pf::FormsApplication&)> body) {
  queue.Call(
      [&tracker, what, body = std::move(body)] {
        pf::FormsApplication& app = pf::FormsApplication::Current();
        if (DataSourceForm(app) != nullptr) tracker.dialogOpened = true;
        try {
          body(app);
        } catch (const pf::EScriptError& e) {
          tracker.errors.push_back(what.empty() ? e.what() : what + ": " + e.what());
          app.Script().Clear();
        } catch (const UsageError& e) {
          tracker.errors.push_back(what.empty() ? e.what() : what + ": " + e.what());
          app.Script().Clear();
        }
      },
      what);
}

pf::Form& RequireDataSourceForm(pf::FormsApplication& app) {
  pf::Form* form = DataSourceForm(app);
  if (form == nullptr) throw UsageError("the data-source dialog is not open");
  return *form;
}

pf::Edit& RequireRow(pf::Form& form, int row) {
  pf::Edit* edit = RowEdit(form, row);
  if (edit == nullptr) {
    const int n = RowCount(form);
    throw UsageError("the dialog has no input row " + std::to_string(row) + " (it has " + std::to_string(n) +
                     (n == 1 ? " row)" : " rows)"));
  }
  return *edit;
}

void SelectStep(pf::FormsApplication& app, int row, const std::string& ref) {
  pf::Form& form = RequireDataSourceForm(app);
  RequireRow(form, row);
  ShowRowPage(app, form, row);
  app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Focus, RowEditName(form, row)));
  // Ctrl+Enter presses the edit's extra button, which opens the range selection.
  pf::ScriptAction key = pf::MakeScriptAction(pf::ScriptActionKind::Key, {});
  key.key = pf::VK_RETURN;
  key.shift = pf::ssCtrl;
  app.Execute(key);
  if (OpenForm(app, kRangeForm) == nullptr)
    throw UsageError("input row " + std::to_string(row) + " takes no range; give its value with --type " +
                     std::to_string(row) + "=TEXT");
  app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Select, {}, ref));
  // The selection closes the range selection; should it still be open, its close box puts the edit back.
  if (OpenForm(app, kRangeForm) != nullptr) app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Close, kRangeForm));
}

void TypeStep(pf::FormsApplication& app, int row, const std::string& text) {
  pf::Form& form = RequireDataSourceForm(app);
  pf::Edit& edit = RequireRow(form, row);
  if (edit.ReadOnly || (IsCompareMeans(form) && PageOfRow(row) == 0))
    throw UsageError("input row " + std::to_string(row) + " takes a range; select it with --select " +
                     std::to_string(row) + "=REF");
  ShowRowPage(app, form, row);
  app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Focus, RowEditName(form, row)));
  // The focus selects the whole text, so typing replaces it; an empty text clears the row.
  if (text.empty()) {
    pf::ScriptAction del = pf::MakeScriptAction(pf::ScriptActionKind::Key, {});
    del.key = pf::VK_DELETE;
    edit.SelectAll();
    app.Execute(del);
  } else {
    edit.SelectAll();
    app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Type, {}, text));
  }
  if (edit.Text() != text)
    throw UsageError("input row " + std::to_string(row) + " does not take '" + Echo(text) + "' (it shows '" + Echo(edit.Text()) +
                     "')");
}

// The grid line of a pick-list item by its position, for the settings given as choices.
std::string PickLine(const pf::InspectorItem& item, int line) {
  if (item.EditStyle != pf::esPickList || line < 0 || line >= static_cast<int>(item.PickList.size()))
    throw UsageError("the option grid's item '" + item.Name + "' has no choice " + std::to_string(line));
  return item.PickList[static_cast<std::size_t>(line)];
}

std::string Choices(const pf::InspectorItem& item) {
  std::string s;
  for (const std::string& line : item.PickList) s += (s.empty() ? "" : ", ") + line;
  return s;
}

// A 32-bit integer as the option grid reads one back: decimal digits with an optional sign, blanks around them
// allowed; no hexadecimal forms ("$10", "0x10").
bool IsDecimalInteger(const std::string& text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  const std::string t = text.substr(b, text.find_last_not_of(" \t") - b + 1);
  const std::size_t digits = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  std::int32_t n = 0;
  return digits < t.size() && t.find_first_not_of("0123456789", digits) == std::string::npos &&
         pf::TryStrToInt(t, n);
}

void SetItem(pf::FormsApplication& app, pf::ItemListEditor& grid, int index, const std::string& text) {
  const pf::InspectorItem& item = grid.Items.at(static_cast<std::size_t>(index));
  if (item.EditStyle == pf::esPickList) {
    bool found = false;
    for (const std::string& line : item.PickList) found = found || pf::SameText(line, text);
    if (!found) throw UsageError("'" + item.Name + "' takes one of " + Choices(item) + ", not '" + Echo(text) + "'");
  } else if (item.TypeKind == pf::tkInteger) {
    if (!IsDecimalInteger(text)) throw UsageError("'" + item.Name + "' takes an integer, not '" + Echo(text) + "'");
  } else if (item.TypeKind == pf::tkFloat) {
    double x = 0;
    if (!pf::TryStrToFloat(text, x)) throw UsageError("'" + item.Name + "' takes a number, not '" + Echo(text) + "'");
  }
  app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Item, kOptionsGrid, text, index));
}

bool WantsAdvancedOptions(const HostOptions& o) {
  return !o.options.empty() || o.alpha || o.removeMissing || o.decimals || o.scientific || o.hideZeros;
}

void AdvancedOptionsStep(pf::FormsApplication& app, const HostOptions& o) {
  pf::Form* form = OpenForm(app, kAdvOptionsForm);
  if (form == nullptr) throw UsageError("the Advanced Options window did not open");
  auto* grid = form->FindNamedAs<pf::ItemListEditor>(kOptionsGrid);
  if (grid == nullptr || static_cast<int>(grid->Items.size()) < kGeneralItems)
    throw UsageError("the Advanced Options window shows no option grid");
  const int general = static_cast<int>(grid->Items.size()) - kGeneralItems;
  const int count = general > 0 ? general - 1 : 0;
  // Each setting is named by its own argument when it fails.
  auto guarded = [&](const std::string& what, const std::function<void()>& body) {
    try {
      body();
    } catch (const UsageError& e) {
      throw UsageError(what + ": " + e.what());
    } catch (const pf::EScriptError& e) {
      throw UsageError(what + ": " + e.what());
    }
  };
  for (const auto& [k, text] : o.options) {
    guarded("--option " + std::to_string(k) + "=" + text, [&, k = k, text = text] {
      if (k > count)
        throw UsageError("the procedure has " + std::to_string(count) +
                         (count == 1 ? " advanced option" : " advanced options"));
      SetItem(app, *grid, k, text);
    });
  }
  if (o.alpha) {
    guarded("--alpha", [&] { SetItem(app, *grid, general + 1, pf::FloatToStr(*o.alpha) + "%"); });
  }
  if (o.removeMissing) {
    guarded("--missing", [&] {
      SetItem(app, *grid, general + 2, PickLine(grid->Items[static_cast<std::size_t>(general + 2)], *o.removeMissing ? 1 : 0));
    });
  }
  if (o.decimals) {
    guarded("--decimals", [&] { SetItem(app, *grid, general + 4, std::to_string(*o.decimals)); });
  }
  if (o.hideZeros) {
    guarded("--hide-zeros", [&] {
      SetItem(app, *grid, general + 5, PickLine(grid->Items[static_cast<std::size_t>(general + 5)], *o.hideZeros ? 0 : 1));
    });
  }
  if (o.scientific) {
    guarded("--scientific", [&] {
      SetItem(app, *grid, general + 6, PickLine(grid->Items[static_cast<std::size_t>(general + 6)], *o.scientific ? 0 : 1));
    });
  }
  // OK ends the window's loop once this step returns.
  app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Click, kOkButton));
  if (form->ModalResult != pf::mrOk) throw UsageError("Advanced Options: the window did not take OK");
}

// The compare-means dialog has no Advanced Options: its level is a box of its own, which --alpha fills.
void CompareMeansOptionsStep(pf::FormsApplication& app, const HostOptions& o) {
  if (!o.options.empty() || o.removeMissing || o.decimals || o.scientific || o.hideZeros)
    throw UsageError("the compare-means dialog has no Advanced Options; only --alpha applies to it");
  if (o.alpha) app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::SetText, kAlphaBox, pf::FloatToStr(*o.alpha)));
}

void FinalOk(pf::FormsApplication& app, RunTracker& tracker) {
  pf::Form* form = DataSourceForm(app);
  if (form == nullptr || !form->Visible()) return;
  tracker.okPressed = true;
  // A dialog that keeps OK disabled refuses it; the run then ends with the close box.
  if (auto* ok = form->FindNamedAs<pf::Button>(kOkButton); ok != nullptr && !ok->Enabled()) {
    tracker.okRefused = true;
    return;
  }
  if (auto* labels = form->FindNamedAs<pf::CheckBox>(kLabelsBox)) tracker.labelsOn = labels->Checked();
  app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Click, kOkButton));
  form = DataSourceForm(app);
  if (form != nullptr && form->Visible()) {
    tracker.okRefused = true;
    pf::Control* focused = form->ActiveControl();
    for (int row = 1; focused != nullptr; ++row) {
      pf::Edit* edit = RowEdit(*form, row);
      if (edit == nullptr) break;
      if (edit == focused) {
        tracker.refusedRow = row;
        break;
      }
    }
  }
}

// Whole columns (C:D) and whole rows (3:5) mean their used part, as the spreadsheet program reads them: the rows
// down to the sheet's last used row, the columns across to its last used column (one row or column on an empty
// sheet). Written out in full (A1:A1048576) a range stays as it is.
pf::Range UsedPartOf(pf::Worksheet& ws, const std::string& ref, pf::CellRect rect) {
  const std::string_view corners = std::string_view(ref).substr(ref.rfind('!') == std::string::npos ? 0 : ref.rfind('!') + 1);
  const bool wholeColumns = corners.find_first_of("0123456789") == std::string_view::npos;
  const bool wholeRows = !wholeColumns && corners.find_first_not_of("0123456789$:") == std::string_view::npos;
  if (wholeColumns) rect.row2 = std::max(1, ws.LastRow());
  if (wholeRows) rect.col2 = std::max(1, ws.LastColumn());
  return pf::Range(&ws, rect);
}

}  // namespace

platform::Range ResolveHostReference(platform::Application& app, const std::string& ref) {
  pf::ParsedReference parsed;
  try {
    parsed = pf::ParseReference(ref);
  } catch (const pf::ESpreadsheetError& e) {
    throw UsageError("'" + ref + "' is not a cell reference");
  }
  if (app.WorkbooksCount() == 0) throw UsageError("'" + ref + "' needs a workbook (give one with --workbook)");
  if (parsed.sheet.empty()) return UsedPartOf(app.Workbooks(1).Worksheets(1), ref, parsed.rect);
  for (const auto& wb : app.AllWorkbooks())
    if (pf::Worksheet* ws = wb->FindWorksheet(parsed.sheet)) return UsedPartOf(*ws, ref, parsed.rect);
  std::string sheets;
  for (const auto& wb : app.AllWorkbooks())
    for (int s = 1; s <= wb->WorksheetsCount(); ++s)
      sheets += (sheets.empty() ? "" : ", ") + pf::QuoteSheetName(wb->Worksheets(s).Name());
  throw UsageError("'" + ref + "': no sheet named '" + parsed.sheet + "' in the workbooks given; their sheets are " +
                   sheets);
}

void QueueDialogActions(const HostOptions& o, const std::vector<platform::ScriptAction>& script,
                        RunTracker& tracker, platform::UserScript& queue) {
  // Advanced Options opened at start: its modal loop takes this first step. The option flags go there and its OK
  // lets the data-source dialog take the rows. A script alone (no flags) may play that window itself.
  const bool scriptTakesWindow =
      !script.empty() && !WantsAdvancedOptions(o) && !o.labels && o.selects.empty() && o.types.empty();
  if (!scriptTakesWindow) {
    QueueStep(queue, tracker, {}, [&o, &tracker](pf::FormsApplication& app) {
      if (OpenForm(app, kAdvOptionsForm) == nullptr || DataSourceForm(app) == nullptr) return;
      tracker.advOptionsAtStart = true;
      AdvancedOptionsStep(app, o);
    });
  }
  // The labels switch first: a range is read with or without its label row as the switch stands when it is
  // picked.
  if (o.labels) {
    const bool on = *o.labels;
    QueueStep(queue, tracker, on ? "--labels" : "--no-labels", [on](pf::FormsApplication& app) {
      RequireDataSourceForm(app);
      app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Check, kLabelsBox, {}, on ? 1 : 0));
    });
  }
  for (const auto& [row, ref] : o.selects) {
    QueueStep(queue, tracker, "--select " + std::to_string(row) + "=" + ref,
              [row = row, ref = ref](pf::FormsApplication& app) { SelectStep(app, row, ref); });
  }
  for (const auto& [row, text] : o.types) {
    QueueStep(queue, tracker, "--type " + std::to_string(row) + "=" + text,
              [row = row, text = text](pf::FormsApplication& app) { TypeStep(app, row, text); });
  }
  if (WantsAdvancedOptions(o)) {
    // The click opens the modal window, whose own loop takes the next step (unless the window opened at start
    // and took the flags already); the compare-means dialog takes its level in a box of its own instead.
    auto ownLevel = std::make_shared<bool>(false);
    QueueStep(queue, tracker, "Advanced Options", [&o, &tracker, ownLevel](pf::FormsApplication& app) {
      if (tracker.advOptionsAtStart) return;
      pf::Form& form = RequireDataSourceForm(app);
      if (IsCompareMeans(form)) {
        *ownLevel = true;
        CompareMeansOptionsStep(app, o);
        return;
      }
      app.Execute(pf::MakeScriptAction(pf::ScriptActionKind::Click, kAdvOptionsButton));
    });
    // Its errors name their own argument.
    QueueStep(queue, tracker, {}, [&o, &tracker, ownLevel](pf::FormsApplication& app) {
      if (!tracker.advOptionsAtStart && !*ownLevel) AdvancedOptionsStep(app, o);
    });
  }
  // A script action's own errors name its file and line.
  for (const pf::ScriptAction& action : script)
    QueueStep(queue, tracker, {}, [action](pf::FormsApplication& app) { app.Execute(action); });
  QueueStep(queue, tracker, "OK", [&tracker](pf::FormsApplication& app) { FinalOk(app, tracker); });
}

}  // namespace numbra::host
