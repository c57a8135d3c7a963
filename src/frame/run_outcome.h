#pragma once
// What the host learns of a run once it ends: whether the analysis stopped with an error, and which, and the rows
// it left out. A report
// saved after such an error holds only the part written before it, and the host says so.
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace numbra {

struct recSelSource;


void BeginRunOutcome();  // a run starts: no error yet
// The text an error box shows for E: running out of memory is named as such, not as "std::bad_alloc"; a floating
// fault (an overflow, an invalid operation) of a run whose input holds values too large to square is named by
// them (TooLargeInputsText), not by the fault.
std::string RunErrorText(const std::exception* E);
// "the values of input row 1 are too large to compute with: up to 1.7e308" for the first input row holding a
// value past the square root of the largest double; "" when none does.
std::string TooLargeInputsText(const std::vector<recSelSource>& Rows);
void NoteRunError(const std::exception* E);  // the run's first error is kept, as its box shows it
const std::optional<std::string>& LastRunError();

// Observations a run left out as a whole because one of its matched columns was missing there (blank or text),
// counted over the observations where some column holds a value; First counts from 0 in the columns as read.
// Of several deletions in a run the one over the most observations is kept (then the one that left out most).
struct TLeftOutRows {
  std::size_t Total = 0, LeftOut = 0, First = 0;
};
void NoteLeftOutRows(const TLeftOutRows& Rows);
const TLeftOutRows& LastLeftOutRows();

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
