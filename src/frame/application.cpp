// The application object of the forms model that every modal window of the library runs in.
#include "frame/utils.h"
#include "platform/forms.h"
#include "platform/virtual_clock.h"

namespace numbra {

void PrepareApplication() { platform::FormsApplication::CreateFresh(); }

void ReleaseApplication() {
  try {
    auto& app = platform::FormsApplication::Current();
    app.ShowHint = false;
    app.Destroying = true;
    app.DestroyComponents();
  } catch (...) {
    // Teardown must go on to its end: a component that fails to destroy itself is left to the process's exit.
  }
  platform::Sleep(500);
}

std::string ApplicationTitle() {
  return platform::FormsApplication::Current().Title;
}

}  // namespace numbra
