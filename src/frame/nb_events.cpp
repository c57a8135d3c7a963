#include "frame/nb_events.h"

namespace numbra {

TNBEvents* NBEvents = nullptr;
TSelectionNotifyHook SelectionNotifyHook;
TRangeFormCloseQueryHook RangeFormCloseQueryHook;
TEditEnterHook EditEnterHook;

void TNBEvents::OnSelectionNotify(platform::Component* /*Sender*/, const std::string& /*Code*/) {}

void TNBEvents::OnRangeFormCloseQuery(platform::Component* /*Sender*/, bool& CanClose) { CanClose = false; }

void TNBEvents::OnSelectControl(platform::Component* /*Sender*/, platform::Control* /*Control*/) {}

}  // namespace numbra
