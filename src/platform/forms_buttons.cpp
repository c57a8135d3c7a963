#include "platform/forms_buttons.h"

#include "platform/forms_form.h"

namespace numbra::platform {

Button::Button(Component* owner, Control* parent) : Control(owner, parent) {
  SetClassName("TButton");
  TabStop = true;
}

void Button::Click() {
  // The form's result is set before the handler runs, so the handler may still change it.
  if (ModalResult != mrNone)
    if (Form* f = ParentForm()) f->ModalResult = ModalResult;
  Control::Click();
}

CheckBox::CheckBox(Component* owner, Control* parent) : Control(owner, parent) {
  SetKind("TCheckBox", 97, 17);
  TabStop = true;
}

void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Control::Click();
}

void CheckBox::Click() { SetChecked(!checked_); }

void CheckBox::KeyPress(char32_t& key) {
  Control::KeyPress(key);
  if (key == U' ') Click();
}

}  // namespace numbra::platform
