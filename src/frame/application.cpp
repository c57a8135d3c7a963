// The application object of the forms model that every modal window of the library runs in.
#include "frame/utils.h"
#include "platform/virtual_clock.h"

namespace numbra {

void PrepareApplication() {}

void ReleaseApplication() { platform::Sleep(500); }

std::string ApplicationTitle() { return "Numbra"; }

}  // namespace numbra
