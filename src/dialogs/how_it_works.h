#pragma once
// The How It Works window: a tutorial page of the installation's tutorial folder in a modal browser window.
#include <string>

#include "platform/forms.h"
#include "platform/html_view.h"

namespace numbra {

class TfrmTutorial : public platform::Form {
 public:
  explicit TfrmTutorial(platform::Component* owner);
  platform::HtmlView* Browser;
};

// Shows TutorialsFolder + Topic + ".htm" modally when the folder is set and the page exists; returns when the
// window closes. A missing page or an empty folder shows nothing.
void ShowHowItWorks(const std::string& Topic);

}  // namespace numbra
