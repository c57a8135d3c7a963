#include "frame/nb_events.h"

namespace numbra {

TNBEvents* NBEvents = nullptr;
TSelectionNotifyHook SelectionNotifyHook;
TRangeFormCloseQueryHook RangeFormCloseQueryHook;
TEditEnterHook EditEnterHook;

void TNBEvents::OnSelectionNotify(void* /*Sender*/, const std::string& /*Code*/) {}

void TNBEvents::OnRangeFormCloseQuery(void* /*Sender*/, bool& CanClose) { CanClose = false; }

void TNBEvents::OnSelectControl(void* /*Sender*/, void* /*Control*/) {}

}  // namespace numbra
