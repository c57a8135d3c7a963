#include "platform/html_view.h"

#include "platform/paths.h"
#include "platform/shell.h"

namespace numbra::platform {

HtmlView::HtmlView(Component* owner, Control* parent) : Control(owner, parent) {}

bool HtmlView::Navigate(const std::string& Path) {
  // A missing file returns false and keeps the old location; otherwise the file is opened through
  // the shell, with its directory passed along.
  if (!FileExists(Path)) return false;
  location_ = Path;
  ShellOpen("open", Path, "", ExtractFileDir(Path));
  return true;
}

}  // namespace numbra::platform
