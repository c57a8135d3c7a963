#pragma once
// An embedded HTML view: it shows a local page offline. Here the page goes to the system's viewer through the
// shell stand-in ("open" with the file path as one argument); the control remembers what it was asked to show.
#include <string>

#include "platform/forms.h"

namespace numbra::platform {

class HtmlView : public Control {
 public:
  HtmlView(Component* owner, Control* parent = nullptr);
  // Shows the local file Path; false when it is no existing file (nothing is shown then).
  bool Navigate(const std::string& Path);
  const std::string& LocationUrl() const { return location_; }
  bool Offline = true;

 private:
  std::string location_;
};

}  // namespace numbra::platform
