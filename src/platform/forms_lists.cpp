/*
 * List controls keep an item list and a selected index. Code sets the index silently with
 * SetItemIndex, and the user changes it through ChooseItem, which adds OnChange. Combo boxes keep
 * their text in step with the chosen item, and in editable style typed keys rewrite that text.
 * List boxes fire Click before OnChange when the user chooses.
 */
#include "platform/forms_lists.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "platform/user_script.h"

namespace numbra::platform {

ListControl::ListControl(Component* owner, Control* parent) : Control(owner, parent) { TabStop = true; }

void ListControl::SetItemIndex(int index) {
  item_index_ = (index >= 0 && index < static_cast<int>(Items.size())) ? index : -1;
}

void ListControl::ChooseItem(int index) {
  SetItemIndex(index);
  if (OnChange) OnChange(this);
}

int ListControl::IndexOfItem(std::string_view text) const {
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (SameText(Items[i], text)) return static_cast<int>(i);
  return -1;
}

void ListControl::KeyDown(std::uint16_t& key, std::uint8_t shift) {
  Control::KeyDown(key, shift);
  const int n = static_cast<int>(Items.size());
  if (n == 0) return;
  int target = item_index_;
  switch (key) {
    // From no selection (-1), both Up and Down go to the first item. The ends clamp, so Down on
    // the last of three items keeps index 2 and fires nothing.
    case VK_UP: target = item_index_ <= 0 ? 0 : item_index_ - 1; break;
    case VK_DOWN: target = item_index_ < 0 ? 0 : std::min(n - 1, item_index_ + 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    default: return;
  }
  if (target != item_index_) ChooseItem(target);
}

ComboBox::ComboBox(Component* owner, Control* parent) : ListControl(owner, parent) {
  SetKind("TComboBox", 145, 21);
}

void ComboBox::SetItemIndex(int index) {
  ListControl::SetItemIndex(index);
  StoreText(item_index_ >= 0 ? Items[static_cast<std::size_t>(item_index_)] : std::string());
}

void ComboBox::ChooseItem(int index) {
  SetItemIndex(index);
  // After a choice, the next typed key starts a fresh text instead of appending to the item's
  // line.
  replace_on_type_ = true;
  if (OnChange) OnChange(this);
}

void ComboBox::UserSetText(const std::string& text) {
  StoreText(text);
  // Typed text equal to an item, without regard to case, selects it; any other text gives -1.
  item_index_ = IndexOfItem(text);
  replace_on_type_ = false;
  if (OnChange) OnChange(this);
}

void ComboBox::DoEnter() {
  replace_on_type_ = true;
  Control::DoEnter();
}

void ComboBox::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  if (key == 0) return;
  if (Style == csDropDownList) {
    if (key < 32) return;
    std::string first = EncodeUtf8(std::u32string(1, key));
    for (std::size_t i = 0; i < Items.size(); ++i)
      if (!Items[i].empty() && SameText(std::string_view(Items[i]).substr(0, first.size()), first)) {
        if (static_cast<int>(i) != item_index_) ChooseItem(static_cast<int>(i));
        return;
      }
    return;
  }
  std::u32string cps = replace_on_type_ ? std::u32string() : DecodeUtf8(Text());
  if (key == 8) {
    if (!cps.empty()) cps.pop_back();
  } else if (key < 32 || key == 127) {
    return;
  } else {
    // MaxLength counts code points, and 0 means no limit. Backspace while replacing yields an
    // empty text.
    if (MaxLength > 0 && static_cast<int>(cps.size()) >= MaxLength) return;
    cps.push_back(key);
  }
  UserSetText(EncodeUtf8(cps));
}

ListBox::ListBox(Component* owner, Control* parent) : ListControl(owner, parent) {
  SetKind("TListBox", 121, 97);
}

void ListBox::ChooseItem(int index) {
  SetItemIndex(index);
  Control::Click();
  if (OnChange) OnChange(this);
}

}  // namespace numbra::platform
