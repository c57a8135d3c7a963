#pragma once
// The events object whose methods serve as the library's event handlers, and the hooks start-up binds to it.
// The range-selection bridge fills in the handlers; start-up only creates the object and binds the hooks.
// Senders and controls are opaque references to objects of the forms model.
#include <functional>
#include <string>

namespace numbra {

class TNBEvents {
 public:
  // Told each step of the range selection; does nothing.
  void OnSelectionNotify(void* Sender, const std::string& Code);
  // Close query of the range-selection form.
  void OnRangeFormCloseQuery(void* Sender, bool& CanClose);
  // An edit received the focus.
  void OnSelectControl(void* Sender, void* Control);
};

using TSelectionNotifyHook = std::function<void(void* Sender, const std::string& Code)>;
using TRangeFormCloseQueryHook = std::function<void(void* Sender, bool& CanClose)>;
using TEditEnterHook = std::function<void(void* Sender, void* Control)>;

extern TNBEvents* NBEvents;  // created by nb_init, freed by nb_free
extern TSelectionNotifyHook SelectionNotifyHook;
extern TRangeFormCloseQueryHook RangeFormCloseQueryHook;
extern TEditEnterHook EditEnterHook;

}  // namespace numbra
