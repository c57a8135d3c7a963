/*
 * Validates and applies values for a property-grid editor. Two file-local checks decide whether a
 * text is a 32-bit integer or a plain decimal number. UserSetValue applies a whole-text entry to
 * one item, and KeyPress edits the current item one character at a time. Both paths mark the item
 * Changed and fire OnChange. UserSetValue also makes the edited row current, while KeyPress works
 * on whichever row SetItemIndex last chose.
 */
#include "platform/forms_grid.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace numbra::platform {

namespace {

bool IsIntegerText(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // At most ten digits after the sign keeps strtoll well inside long long. "2147483648" passes
  // this step but fails the range test below, and "00000000001" is refused here despite its small
  // value.
  if (i >= s.size() || s.size() - i > 10) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  return v >= -2147483648LL && v <= 2147483647LL;
}

// A decimal number as the fixed locale writes it: sign, digits with one ".", optional exponent. No "inf", "nan",
// hexadecimal or blanks.
bool IsFloatText(const std::string& s) {
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Fraction digits count too, so ".5" and "5." pass while "." or "-" alone fail. An "e" must then
  // carry at least one digit, so "1e" fails and "-1.5e+3" passes.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

}  // namespace

ItemListEditor::ItemListEditor(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TItemListEditor", 475, 200);
  TabStop = true;
}

InspectorItem& ItemListEditor::AddItem(std::string name) {
  InspectorItem item;
  item.Name = std::move(name);
  item.ItemFont = ControlFont;
  Items.push_back(std::move(item));
  return Items.back();
}

void ItemListEditor::SetItemIndex(int index) {
  item_index_ = (index >= 0 && index < static_cast<int>(Items.size())) ? index : -1;
}

InspectorItem* ItemListEditor::CurrentItem() {
  return item_index_ >= 0 && item_index_ < static_cast<int>(Items.size()) ? &Items[static_cast<std::size_t>(item_index_)]
                                                                           : nullptr;
}

bool ItemListEditor::UserSetValue(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(Items.size())) return false;
  InspectorItem& item = Items[static_cast<std::size_t>(index)];
  if (item.Category || item.ReadOnly) return false;
  std::string value;
  if (item.EditStyle == esPickList) {
    auto it = std::find_if(item.PickList.begin(), item.PickList.end(),
                           [&](const std::string& line) { return SameText(line, text); });
    if (it == item.PickList.end()) return false;
    // The pick list's own spelling is stored, so typing "yes" against a line "Yes" stores "Yes".
    value = *it;
  } else {
    if (item.TypeKind == tkInteger && !IsIntegerText(text)) return false;
    if (item.TypeKind == tkFloat && !IsFloatText(text)) return false;
    value = text;
  }
  // Only reached after validation, so a refused entry leaves the current row as it was.
  item_index_ = index;
  // Entering the same value again is accepted, but it fires no OnChange and leaves Changed
  // untouched.
  if (item.Value != value) {
    item.Value = value;
    item.Changed = true;
    if (OnChange) OnChange(this);
  }
  return true;
}

void ItemListEditor::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  InspectorItem* item = CurrentItem();
  // A key handler that set key to 0 has swallowed it; only plain, editable items take typing.
  if (key == 0 || !item || item->Category || item->ReadOnly || item->EditStyle != esPlain) return;
  std::u32string cps = DecodeUtf8(item->Value);
  // Backspace (8) drops the last code point rather than the last byte, because the value was
  // decoded first.
  if (key == 8) {
    if (cps.empty()) return;
    cps.pop_back();
  } else {
    if (key < 32 || key == 127) return;
    const bool digit = key >= U'0' && key <= U'9';
    // Keys are filtered by character class alone; the whole-text checks above run only in
    // UserSetValue.
    if (item->TypeKind == tkInteger && !(digit || key == U'-' || key == U'+')) return;
    if (item->TypeKind == tkFloat && !(digit || key == U'-' || key == U'+' || key == U'.' || key == U'e' || key == U'E'))
      return;
    cps.push_back(key);
  }
  item->Value = EncodeUtf8(cps);
  item->Changed = true;
  if (OnChange) OnChange(this);
}

}  // namespace numbra::platform
