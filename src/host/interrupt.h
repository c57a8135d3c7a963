#pragma once
// Interrupted runs: while a run is on, SIGINT and SIGTERM end it at once with one line on standard error and the
// status a shell gives such an end (130, 143). A report being saved then leaves no temporary file behind, so an
// earlier file of its name stays as it was.
#include <string>

namespace numbra::host {

// Installs the handlers for its lifetime, then puts the earlier ones back.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// The report file being saved now (empty when none): an interruption removes its temporary file and names it.
void SetReportBeingSaved(const std::string& file);

}  // namespace numbra::host
