/*
 * Builds and runs the options dialog: a two-column grid that lists the current procedure's
 * advanced options under a report-title category, then the general settings. The Put functions
 * fill the grid from globals. The Collect functions read it back by position, converting texts and
 * raising EConvertError for a bad one. CommitGeneralOpts stores the general choice in the globals
 * and the settings registry. FirstGeneralIndex records where the general part begins, so
 * collection can find its rows. RunAdvOptions converts both parts before storing either.
 */
#include "dialogs/adv_options.h"

#include <algorithm>
#include <stdexcept>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/localize.h"
#include "frame/messages.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/format.h"
#include "platform/message_box.h"

namespace numbra {

using namespace numbra::platform;

// Grid index of the general category row, set by GeneralOptsPut. CollectGeneralOpts reads offsets
// from it: +1 level, +2 missing values, +4 decimals, +5 trailing zeros, +6 scientific notation (+3
// is the data category).
int FirstGeneralIndex = 0;

namespace {

constexpr Color kValueFontColor = 12845056;

}  // namespace

// CR, LF and CRLF each end a line. "a\r\nb\n" gives {"a","b"}, "a\n\nb" gives {"a","","b"}, and an
// empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A text ending in a line break adds no empty last line, but an empty text still yields one
  // line.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> BooleanLines() {
  std::string text = GetLangText("CF_Boolean1", true, "Yes;No");
  std::replace(text.begin(), text.end(), ';', '\n');
  return SplitLines(text);
}

namespace {

// Any index outside the list, -1 included, gives an empty text.
std::string LineOf(const std::vector<std::string>& lines, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < lines.size() ? lines[static_cast<std::size_t>(index)]
                                                                        : std::string();
}

// The first match when lines repeat; -1 when the text is no line.
int IndexOfLine(const std::vector<std::string>& lines, const std::string& text) {
  auto it = std::find(lines.begin(), lines.end(), text);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

void AddCategory(ItemListEditor& grid, const std::string& name) {
  InspectorItem& item = grid.AddItem(name);
  item.ItemFont.Style |= platform::fsBold;
  item.ItemFont.FontColor = clHighlight;
  item.ReadOnly = true;
  item.Category = true;
}

// A chosen index of -1 leaves the value empty.
InspectorItem& AddPickList(ItemListEditor& grid, const std::string& name, std::vector<std::string> lines,
                           int chosen) {
  InspectorItem& item = grid.AddItem(name);
  item.EditStyle = esPickList;
  item.PickList = std::move(lines);
  item.Value = LineOf(item.PickList, chosen);
  return item;
}

// A decimal integer of 32 bits, blanks around it allowed; no hexadecimal forms.
std::int32_t StrictInteger(const std::string& text) {
  std::size_t b = text.find_first_not_of(" \t");
  std::size_t e = text.find_last_not_of(" \t");
  std::string t = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  bool ok = i < t.size() && t.find_first_not_of("0123456789", i) == std::string::npos;
  std::int32_t v = 0;
  if (!ok || !TryStrToInt(t, v)) throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}

// Raises instead of reading past the grid when it has fewer rows than the options expect.
const InspectorItem& ItemAt(const ItemListEditor& grid, std::size_t index) {
  if (index >= grid.Items.size()) throw std::out_of_range("The options grid has no item " + std::to_string(index));
  return grid.Items[index];
}

// The procedure's options as the grid holds them, converted; raises for a text that does not convert.
std::vector<TAdvOptValue> CollectAdvOpts(const ItemListEditor& grid) {
  std::vector<TAdvOptValue> out = AdvOptValues;
  for (std::size_t k = 0; k < out.size(); ++k) {
    TAdvOptValue& o = out[k];
    const InspectorItem& item = ItemAt(grid, k + 1);
    if (o.Kind == 1) {
      o.ItemIndex = static_cast<std::int32_t>(IndexOfLine(item.PickList, item.Value));
      continue;
    }
    if (o.Kind != 0) continue;
    try {
      switch (VarType(o.Value)) {
        case varInteger: o.Value = StrictInteger(item.Value); break;
        case varDouble: o.Value = static_cast<double>(StrToFloat(item.Value)); break;
        case varBoolean: o.Value = !item.PickList.empty() && item.Value == item.PickList.front(); break;
        case varString: o.Value = item.Value; break;
        default: break;
      }
    } catch (const EConvertError& e) {
      // Prefixes the option's caption so the user sees which row failed.
      throw EConvertError(o.Caption + ": " + e.what());
    }
  }
  return out;
}

// ReliabilityLevel is the line index in the ReliabilityLevels list, not the percentage.
struct TGeneralChoice {
  std::int32_t ReliabilityLevel;
  bool IgnoreNonNumericOpt;
  std::int32_t Precision;
  bool HideTrailingZeros;
  bool ScientificNotation;
};

// Pick-list values cannot be typed (see OptsEditorKeyPress), so a miss here means the value was
// never one of the lines.
int ChosenLine(const InspectorItem& item) {
  int line = IndexOfLine(item.PickList, item.Value);
  if (line < 0) throw EConvertError(item.Name + ": '" + item.Value + "' is not one of the choices");
  return line;
}

TGeneralChoice CollectGeneralOpts(const ItemListEditor& grid) {
  const auto first = static_cast<std::size_t>(FirstGeneralIndex);
  TGeneralChoice c{};
  c.ReliabilityLevel = ChosenLine(ItemAt(grid, first + 1));
  c.IgnoreNonNumericOpt = ChosenLine(ItemAt(grid, first + 2)) == 1;
  const InspectorItem& decimals = ItemAt(grid, first + 4);
  ChosenLine(decimals);
  c.Precision = StrictInteger(decimals.Value);
  c.HideTrailingZeros = ChosenLine(ItemAt(grid, first + 5)) == 0;
  c.ScientificNotation = ChosenLine(ItemAt(grid, first + 6)) == 0;
  return c;
}

// The general settings as the window showed them.
TGeneralChoice ShownGeneralOpts() {
  // Reads the globals, so it has to run before CommitGeneralOpts overwrites them.
  return {ReliabilityLevel, IgnoreNonNumericOpt, Precision, HideTrailingZeros, OutputOpts_ScientificNotation};
}

// Takes the choice and saves the settings the user changed in the window, and only those: another program's
// change to a setting left alone here is kept.
void CommitGeneralOpts(const TGeneralChoice& c) {
  const TGeneralChoice shown = ShownGeneralOpts();
  ReliabilityLevel = c.ReliabilityLevel;
  IgnoreNonNumericOpt = c.IgnoreNonNumericOpt;
  Precision = c.Precision;
  HideTrailingZeros = c.HideTrailingZeros;
  OutputOpts_ScientificNotation = c.ScientificNotation;
  if (!SettingsRegistry) throw ERegistryException("The settings could not be saved: the settings registry is not open");
  // Wraps any std::exception from a registry write into one that names the setting.
  auto write = [](const char* name, auto&& action) {
    try {
      action();
    } catch (const std::exception& e) {
      throw ERegistryException(std::string("The setting '") + name + "' could not be saved: " + e.what());
    }
  };
  // A setting is written only when it differs from the shown value.
  if (c.ReliabilityLevel != shown.ReliabilityLevel)
    write("ReliabilityLevel", [] { SettingsRegistry->WriteInteger("ReliabilityLevel", ReliabilityLevel); });
  if (c.IgnoreNonNumericOpt != shown.IgnoreNonNumericOpt)
    write("SelectSource.IgnoreNonNumeric",
          [] { SettingsRegistry->WriteBool("SelectSource.IgnoreNonNumeric", IgnoreNonNumericOpt); });
  if (c.Precision != shown.Precision)
    write("Precision", [] { SettingsRegistry->WriteInteger("Precision", Precision); });
  if (c.ScientificNotation != shown.ScientificNotation)
    write("OutputOpts_ScientificNotation",
          [] { SettingsRegistry->WriteBool("OutputOpts_ScientificNotation", OutputOpts_ScientificNotation); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

TfrmAdvOptions::TfrmAdvOptions(Component* owner) : Form(owner, "TfrmAdvOptions") {
  Name = "frmAdvOptions";
  BorderStyle = bsDialog;
  Style = fsStayOnTop;
  Position = poOwnerFormCenter;
  AutoSize = true;

  OptsEditor = new ItemListEditor(this, this);
  OptsEditor->Name = "OptsEditor";
  OptsEditor->ControlAlign = alTop;
  OptsEditor->Tag = kKeepDesignTexts;
  OptsEditor->NameColumnWidth = 217;
  OptsEditor->ValueColumnWidth = 258;
  OptsEditor->SetBounds(0, 0, 475, 200);
  OptsEditor->ValueFont.FontColor = kValueFontColor;
  OptsEditor->TabStop = true;
  // Routes key presses to OptsEditorKeyPress, which keeps pick lists from taking typed text.
  OptsEditor->OnKeyPress = [this](Component* s, char32_t& k) { OptsEditorKeyPress(s, k); };

  frameBottom = new TframeBottom(this, this);
  frameBottom->SetBounds(0, 200, 475, 34);
  frameBottom->btnOk->Default = false;
  frameBottom->btnOk->ModalResult = mrOk;
  frameBottom->btnCancel->ModalResult = mrCancel;

  Width = 481;
  ClientWidth = 475;
  // Runs when RunAdvOptions calls DoCreate, after the controls above exist.
  OnCreate = [this](Component* s) { FormCreate(s); };
}

void TfrmAdvOptions::FormCreate(Component*) {
  frameBottom->LoadImage();
  LocalizeForm(*this, true);
  OptsEditor->ValueColumnWidth = AdvOptValueWidth;
  // The value column takes AdvOptValueWidth and the name column the rest of the grid's width.
  OptsEditor->NameColumnWidth = OptsEditor->Width - AdvOptValueWidth;
}

void TfrmAdvOptions::OptsEditorKeyPress(Component*, char32_t& Key) {
  InspectorItem* item = OptsEditor->CurrentItem();
  // Swallowing the key keeps a pick-list value one of its lines.
  if (item != nullptr && item->EditStyle == esPickList) Key = 0;
}

// Widens each column to its widest text plus 5% and 5 pixels: 200 pixels of text gives 215. It
// starts from the current widths, so it never narrows a column. The form grows by the total
// increase plus 6.
void TfrmAdvOptions::FitColumns() {
  ItemListEditor& g = *OptsEditor;
  const int old_name = g.NameColumnWidth, old_value = g.ValueColumnWidth;
  int name_w = old_name, value_w = old_value;
  for (const InspectorItem& item : g.Items) {
    name_w = std::max(name_w, TextWidth(g.NameFont, item.Name) * 105 / 100 + 5);
    if (item.EditStyle == esPickList)
      for (const std::string& line : item.PickList)
        value_w = std::max(value_w, TextWidth(g.ValueFont, line) * 105 / 100 + 5);
  }
  AutoSize = false;
  Width = Width + name_w + value_w - old_name - old_value + 6;
  g.NameColumnWidth = name_w;
  g.ValueColumnWidth = value_w;
  AutoSize = true;
}

// ---------------------------------------------------------------------------------------------------------------

void AdvOptsPut(ItemListEditor& Inspector) {
  // With no procedure options the grid stays empty, without even the category row, so the general
  // part then starts at index 0.
  Inspector.ClearItems();
  if (AdvOptValues.empty()) return;
  AddCategory(Inspector, ReportTitle);
  for (const TAdvOptValue& o : AdvOptValues) {
    if (o.Kind == 1) {
      // A kind-1 option keeps its choices as line-separated text in Value and the chosen line in
      // ItemIndex; either may hold another type, which gives no lines or no choice.
      const std::string* lines = std::get_if<std::string>(&o.Value);
      const std::int32_t* index = std::get_if<std::int32_t>(&o.ItemIndex);
      AddPickList(Inspector, o.Caption, SplitLines(lines ? *lines : std::string()), index ? *index : -1);
      continue;
    }
    InspectorItem& item = Inspector.AddItem(o.Caption);
    // Other kinds show their caption only, as a read-only row.
    if (o.Kind != 0) {
      item.ReadOnly = true;
      continue;
    }
    item.EditStyle = esPlain;
    switch (VarType(o.Value)) {
      case varInteger:
        item.TypeKind = tkInteger;
        item.Value = IntToStr(std::get<std::int32_t>(o.Value));
        break;
      case varDouble:
        item.TypeKind = tkFloat;
        item.Value = FloatToStr(std::get<double>(o.Value));
        break;
      case varBoolean:
        item.EditStyle = esPickList;
        item.PickList = BooleanLines();
        item.Value = LineOf(item.PickList, std::get<bool>(o.Value) ? 0 : 1);
        break;
      case varString:
        item.TypeKind = tkString;
        item.Value = std::get<std::string>(o.Value);
        break;
      default:
        item.ReadOnly = true;  // a name without a value
        break;
    }
  }
}

void AdvOptsGet(ItemListEditor& Inspector) {
  if (AdvOptValues.empty()) return;
  AdvOptValues = CollectAdvOpts(Inspector);
}

void GeneralOptsPut(ItemListEditor& Inspector) {
  // The rows added here must stay in the order the offsets in CollectGeneralOpts expect.
  FirstGeneralIndex = static_cast<int>(Inspector.Items.size());
  AddCategory(Inspector, GetLangText("opts.category.gen", true));
  std::vector<std::string> levels;
  // 95 becomes "95%".
  for (double level : ReliabilityLevels) levels.push_back(Format("%g%%", level));
  AddPickList(Inspector, GetLangText("qnt.ci_level", true), levels, ReliabilityLevel);
  AddPickList(Inspector, GetLangText("qnt.missingvalshandling", true),
              SplitLines(GetLangText("qnt.missingvalshandling.options", true)), IgnoreNonNumericOpt ? 1 : 0);
  AddCategory(Inspector, GetLangText("opts.category.datainout", true));
  std::vector<std::string> decimals;
  for (int d = 2; d <= 15; ++d) decimals.push_back(std::to_string(d));
  // Added with no choice, and the Precision text is set directly so the current value shows even
  // if it is not in the list.
  InspectorItem& places = AddPickList(Inspector, GetLangText("opts.io.decimalplaces", true), decimals, -1);
  places.Value = IntToStr(Precision);
  AddPickList(Inspector, GetLangText("opts.io.hidetrail0", true), BooleanLines(), HideTrailingZeros ? 0 : 1);
  AddPickList(Inspector, GetLangText("opts.io.scient_notation", true), BooleanLines(),
              OutputOpts_ScientificNotation ? 0 : 1);
  // One row height plus 1 per item, plus 2: 10 items of 16 pixels give 172.
  Inspector.Height = static_cast<int>(Inspector.Items.size()) * (Inspector.DefaultRowHeight + 1) + 2;
}

void GeneralOptsGet(ItemListEditor& Inspector) { CommitGeneralOpts(CollectGeneralOpts(Inspector)); }

// Shows the dialog modally and, on OK, stores the choices. Any std::exception is logged and shown
// in an error box, and the form is freed in every case.
void RunAdvOptions(Form* Owner) {
  TfrmAdvOptions* form = nullptr;
  try {
    form = new TfrmAdvOptions(Owner);
    form->DoCreate();
    AdvOptsPut(*form->OptsEditor);
    GeneralOptsPut(*form->OptsEditor);
    form->PopupParent = Owner;
    form->FitColumns();
    if (form->ShowModal() == mrOk) {
      // Both parts are converted before either is taken, so a bad text changes nothing.
      std::vector<TAdvOptValue> options =
          AdvOptValues.empty() ? AdvOptValues : CollectAdvOpts(*form->OptsEditor);
      TGeneralChoice general = CollectGeneralOpts(*form->OptsEditor);
      AdvOptValues = std::move(options);
      CommitGeneralOpts(general);
    }
  } catch (const std::exception& e) {
    try {
      AddLog("TfrmAdvOptions", &e);
      MsgBoxAsIs(e.what(), "", MB_OK | MB_ICONERROR);
    } catch (...) {
      // The error box is the last report of the failure: if even it cannot be shown, nothing is left to tell.
    }
  }
  // The form is freed outside the try, so it is also freed after an error.
  if (form != nullptr) {
    try {
      form->Free();
    } catch (const std::exception&) {
      // The options are collected: a failure while freeing the form loses none of them.
    }
  }
}

}  // namespace numbra
