#pragma once
// The events object whose methods serve as the library's event handlers, and the hooks start-up binds to it.
// The range-selection bridge fills in the handlers; start-up only creates the object and binds the hooks.
#include <functional>
#include <string>

namespace numbra::platform {
class Component;
class Control;
}

namespace numbra {

class TNBEvents {
 public:
  // Told each step of the range selection; does nothing.
  void OnSelectionNotify(platform::Component* Sender, const std::string& Code);
  // Close query of the range-selection form.
  void OnRangeFormCloseQuery(platform::Component* Sender, bool& CanClose);
  // An edit received the focus.
  void OnSelectControl(platform::Component* Sender, platform::Control* Control);
};

using TSelectionNotifyHook = std::function<void(platform::Component* Sender, const std::string& Code)>;
using TRangeFormCloseQueryHook = std::function<void(platform::Component* Sender, bool& CanClose)>;
using TEditEnterHook = std::function<void(platform::Component* Sender, platform::Control* Control)>;

extern TNBEvents* NBEvents;  // created by nb_init, freed by nb_free
extern TSelectionNotifyHook SelectionNotifyHook;
extern TRangeFormCloseQueryHook RangeFormCloseQueryHook;
extern TEditEnterHook EditEnterHook;

}  // namespace numbra
