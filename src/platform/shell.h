#pragma once
// Opening documents and web pages. "open" (or the empty default verb) hands the target to xdg-open, run with an
// argument vector and never through a shell, when xdg-open exists and launching is not disabled
// (NUMBRA_TESTING=1 or NUMBRA_NO_LAUNCH=1 disable it). Every request is recorded, launched or not.
#include <string>
#include <string_view>
#include <vector>

namespace numbra::platform {

struct ShellRequest {
  std::string verb, file, params, dir;
  bool launched = false;  // whether xdg-open was started
  bool succeeded = false;
};

// True when the target can be opened: a web or mail address (http:, https:, mailto:, file:) or an existing file,
// with the verb "open" or "". A missing file or another verb fails.
bool ShellOpen(std::string_view verb, std::string_view file, std::string_view params = {},
               std::string_view dir = {});

std::vector<ShellRequest> ShellRequests();
void ClearShellRequests();

}  // namespace numbra::platform
