#include "frame/run_outcome.h"

#include <new>

namespace numbra {
namespace {

std::optional<std::string> RunError;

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

}  // namespace numbra
