#include "frame/run_outcome.h"

#include <new>
#include <utility>

namespace numbra {
namespace {

std::optional<std::string> RunError;

// The list of the innermost open TAfterReportScope; null outside a run.
std::vector<std::function<void()>>* AfterReport = nullptr;

bool IsOutOfMemory(const std::exception* E) { return dynamic_cast<const std::bad_alloc*>(E) != nullptr; }

}  // namespace

void BeginRunOutcome() { RunError.reset(); }

std::string RunErrorText(const std::exception* E) {
  if (E == nullptr) return {};
  return IsOutOfMemory(E) ? "not enough memory for the analysis" : E->what();
}

void NoteRunError(const std::exception* E) {
  if (!RunError) RunError = RunErrorText(E);
}

const std::optional<std::string>& LastRunError() { return RunError; }

void ShowAfterReport(std::function<void()> Show) {
  if (AfterReport)
    AfterReport->push_back(std::move(Show));
  else
    Show();
}

TAfterReportScope::TAfterReportScope() : Outer(AfterReport) { AfterReport = &Kept; }

TAfterReportScope::~TAfterReportScope() {
  if (Open) AfterReport = Outer;
}

void TAfterReportScope::ShowKept() {
  if (Open) AfterReport = Outer;
  Open = false;
  for (const auto& show : Kept) show();
}

}  // namespace numbra
