#pragma once
// Helpers the forms sources share; not part of the model (callers include platform/forms.h).
#include <algorithm>
#include <vector>

#include "platform/forms_control.h"

namespace numbra::platform::forms_internal {

// Every form alive in the process, so a control that goes away can be dropped as any form's focused control.
inline std::vector<Form*>& LiveForms() {
  static std::vector<Form*> forms;
  return forms;
}

template <class T>
void EraseValue(std::vector<T*>& v, const T* value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

inline bool EnabledChain(const Control* c) {
  for (; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

inline bool IsInside(const Control* c, const Control* container) {
  for (; c; c = c->Parent())
    if (c == container) return true;
  return false;
}

}  // namespace numbra::platform::forms_internal
