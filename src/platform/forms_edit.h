#pragma once
// The one-line edit: its text, caret and selection, and the user's typing.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms_control.h"

namespace numbra::platform {

class Edit : public Control {
 public:
  Edit(Component* owner, Control* parent = nullptr);

  int MaxLength = 0;  // 0: no limit (in characters)
  bool ReadOnly = false;
  bool AutoSelect = true;  // focus by the user selects the whole text
  bool Modified = false;   // set by the user's typing, cleared when the text is set in code
  TextAlignment Alignment = taLeftJustify;
  NotifyEvent OnChange;

  // Caret and selection in characters (code points) of Text.
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  void SetSelStart(int start);
  void SetSelLength(int length);
  void SelectAll();
  std::string SelText() const;
  void Clear() { SetText({}); }

  // Setting the text in code fires Change when it differs; caret to 0, Modified cleared.
  void SetText(std::string text) override;
  // The user's typing: replaces the selection by the text (Modified set, Change fired); false when read-only or
  // MaxLength forbids it.
  bool ReplaceSelection(std::string_view text);

  bool Focusable() const override { return true; }
  // OnKeyPress first (it may swallow or change the key); then a printable key replaces the selection and
  // Backspace deletes before the caret, unless read-only.
  void KeyPress(char32_t& key) override;
  // Delete, Left, Right, Home, End move and edit the text.
  void KeyDown(std::uint16_t& key, std::uint8_t shift) override;
  void DoEnter() override;
  // Fires OnChange.
  virtual void Change();

 private:
  int sel_start_ = 0;
  int sel_length_ = 0;
};

}  // namespace numbra::platform
