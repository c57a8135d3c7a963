#include "platform/shell.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"

namespace numbra::platform {
namespace {

std::mutex g_mutex;
std::vector<ShellRequest>& Requests() {
  static std::vector<ShellRequest> requests;
  return requests;
}

bool IsAddress(std::string_view target) {
  for (std::string_view scheme : {"http://", "https://", "mailto:", "file://"})
    if (target.size() > scheme.size() && SameText(target.substr(0, scheme.size()), scheme)) return true;
  return false;
}

bool LaunchDisabled() {
  for (const char* name : {"NUMBRA_TESTING", "NUMBRA_NO_LAUNCH"}) {
    const char* v = std::getenv(name);
    if (v && *v && std::string_view(v) != "0") return true;
  }
  return false;
}

// The full path of a program found on PATH, or "".
std::string FindProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (!dir.empty()) {
      std::string candidate = IncludeTrailingSlash(dir) + std::string(name);
      if (::access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

// Starts `program target` detached (a child that forks the launcher and exits at once, so no zombie is left and
// the caller never waits for the document's program). No shell sees the target.
bool Launch(const std::string& program, const std::string& target, const std::string& dir) {
  // Everything the children need is prepared before fork.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(target.c_str()), nullptr};
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool ShellOpen(std::string_view verb, std::string_view file, std::string_view params, std::string_view dir) {
  ShellRequest r{std::string(verb), std::string(file), std::string(params), std::string(dir)};
  bool openVerb = verb.empty() || SameText(verb, "open");
  bool address = IsAddress(file);
  // A relative file name is taken in the working folder the request names.
  std::string local(file);
  if (!address && !local.empty() && local.front() != '/' && !dir.empty()) local = IncludeTrailingSlash(dir) + local;
  bool ok = openVerb && !file.empty() && (address || FileExists(local));
  if (ok && !LaunchDisabled()) {
    std::string program = FindProgram("xdg-open");
    if (!program.empty()) {
      // A target that starts with "-" would read as an option of xdg-open.
      std::string target = address ? std::string(file) : local;
      if (target.front() == '-') target = "./" + target;
      r.launched = true;
      ok = Launch(program, target, std::string(dir));
    }
  }
  r.succeeded = ok;
  std::lock_guard lock(g_mutex);
  Requests().push_back(std::move(r));
  return ok;
}

std::vector<ShellRequest> ShellRequests() {
  std::lock_guard lock(g_mutex);
  return Requests();
}

void ClearShellRequests() {
  std::lock_guard lock(g_mutex);
  Requests().clear();
}

}  // namespace numbra::platform
