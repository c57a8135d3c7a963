#pragma once
// Combo boxes and list boxes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms_control.h"

namespace numbra::platform {

// Combo boxes and list boxes share the item list.
class ListControl : public Control {
 public:
  ListControl(Component* owner, Control* parent);
  std::vector<std::string> Items;
  NotifyEvent OnChange;
  int ItemIndex() const { return item_index_; }
  // In code: no event. -1 for none; an index outside the items gives -1.
  virtual void SetItemIndex(int index);
  // The user's choice: selects the item and fires OnChange (a list box fires OnClick too).
  virtual void ChooseItem(int index);
  int IndexOfItem(std::string_view text) const;  // without regard to case, -1 when absent
  bool Focusable() const override { return true; }
  void KeyDown(std::uint16_t& key, std::uint8_t shift) override;  // Up, Down, Home, End choose

 protected:
  int item_index_ = -1;
};

enum ComboStyle { csDropDown, csDropDownList };

class ComboBox : public ListControl {
 public:
  ComboBox(Component* owner, Control* parent = nullptr);
  ComboStyle Style = csDropDown;
  int MaxLength = 0;
  // The text follows the chosen item; in an editable combo (csDropDown) it may be any text.
  void SetItemIndex(int index) override;
  void ChooseItem(int index) override;
  // Editable combo: typed characters change the text (OnKeyPress first) and fire OnChange. List style: a key
  // chooses the first item starting with it.
  void KeyPress(char32_t& key) override;
  // The user's edit of the whole text (csDropDown): sets the text, the item index of an equal item, OnChange.
  void UserSetText(const std::string& text);
  void DoEnter() override;  // the first typed key then replaces the whole text

 private:
  bool replace_on_type_ = false;
};

class ListBox : public ListControl {
 public:
  ListBox(Component* owner, Control* parent = nullptr);
  void ChooseItem(int index) override;
};

}  // namespace numbra::platform
