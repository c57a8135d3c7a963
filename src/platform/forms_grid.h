#pragma once
#include <string>
#include <vector>

#include "platform/forms_control.h"

namespace numbra::platform {

// A two-column property grid: items with a name and a value, category rows, read-only rows, pick lists, and the
// validation of typed text by the item's type.
enum InspectorEditStyle { esPlain, esPickList };
enum InspectorTypeKind { tkString, tkInteger, tkFloat };

struct InspectorItem {
  std::string Name;
  std::string Value;
  std::vector<std::string> PickList;
  Font ItemFont;
  bool Category = false;
  bool ReadOnly = false;
  InspectorEditStyle EditStyle = esPlain;
  InspectorTypeKind TypeKind = tkString;
  bool Changed = false;  // the user changed the value
};

class ItemListEditor : public Control {
 public:
  ItemListEditor(Component* owner, Control* parent = nullptr);
  std::vector<InspectorItem> Items;
  int NameColumnWidth = 100;
  int ValueColumnWidth = 100;
  Font NameFont;
  Font ValueFont;
  int DefaultRowHeight = 16;
  NotifyEvent OnChange;  // an item's value changed by the user

  InspectorItem& AddItem(std::string name);
  void ClearItems() { Items.clear(); item_index_ = -1; }
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);  // -1 for none
  InspectorItem* CurrentItem();

  // The user's entry of a value for item index: the item becomes current; a pick-list item takes the line
  // equal to text (without regard to case), a plain one the text when it passes its type (integer, floating
  // point). Returns false and changes nothing for a category, read-only or unknown item, a line not in the pick
  // list or a text of the wrong type.
  bool UserSetValue(int index, const std::string& text);

  bool Focusable() const override { return true; }
  // OnKeyPress first; then a key edits the current plain item's value (Backspace deletes its last character).
  void KeyPress(char32_t& key) override;

 private:
  int item_index_ = -1;
};

}  // namespace numbra::platform
