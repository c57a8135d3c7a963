#pragma once
// What the host learns of a run once it ends: whether the analysis stopped with an error, and which. A report
// saved after such an error holds only the part written before it, and the host says so.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace numbra {


void BeginRunOutcome();  // a run starts: no error yet
// The text an error box shows for E: running out of memory is named as such, not as "std::bad_alloc".
std::string RunErrorText(const std::exception* E);
void NoteRunError(const std::exception* E);  // the run's first error is kept, as its box shows it
const std::optional<std::string>& LastRunError();

// What belongs after a run's report: a message (a step that ends early with a note in the report and a box saying
// why), or the progress reaching 100. Within a TAfterReportScope it is kept until the scope's ShowKept, which the
// frame calls once the pending sheet has been flushed; outside any scope it is done at once.
void ShowAfterReport(std::function<void()> Show);

// The span of one run in which ShowAfterReport keeps what it is given. Scopes nest: the outer run's list comes
// back however the inner run ends, so a message of a failed run never waits for another run's flush.
class TAfterReportScope {
 public:
  TAfterReportScope();
  ~TAfterReportScope();
  TAfterReportScope(const TAfterReportScope&) = delete;
  TAfterReportScope& operator=(const TAfterReportScope&) = delete;
  // Ends the scope's keeping (later calls show at once) and shows what was kept, in order.
  void ShowKept();

 private:
  std::vector<std::function<void()>> Kept;
  std::vector<std::function<void()>>* Outer;
  bool Open = true;
};

}  // namespace numbra
