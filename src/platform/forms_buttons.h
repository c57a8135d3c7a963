#pragma once
// Buttons and check boxes.
#include <string>

#include "platform/forms_control.h"

namespace numbra::platform {

class Button : public Control {
 public:
  Button(Component* owner, Control* parent = nullptr);
  int ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
  std::string Glyph;  // picture bytes of a picture button
  bool Focusable() const override { return true; }
  // Sets the form's ModalResult to this button's (when it has one), then fires OnClick.
  void Click() override;
};

class CheckBox : public Control {
 public:
  CheckBox(Component* owner, Control* parent = nullptr);
  bool Checked() const { return checked_; }
  // Fires OnClick when the state changes, as a click does.
  void SetChecked(bool checked);
  bool Focusable() const override { return true; }
  void Click() override;  // toggles
  void KeyPress(char32_t& key) override;  // Space toggles

 private:
  bool checked_ = false;
};

}  // namespace numbra::platform
