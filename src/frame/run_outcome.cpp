#include "frame/run_outcome.h"

#include <new>

namespace numbra {
namespace {

std::optional<std::string> RunError;
TLeftOutRows LeftOut;

bool IsOutOfMemory(const std::exception* E) { return dynamic_cast<const std::bad_alloc*>(E) != nullptr; }

}  // namespace

void BeginRunOutcome() {
  RunError.reset();
  LeftOut = {};
}

std::string RunErrorText(const std::exception* E) {
  if (E == nullptr) return {};
  return IsOutOfMemory(E) ? "not enough memory for the analysis" : E->what();
}

void NoteRunError(const std::exception* E) {
  if (!RunError) RunError = RunErrorText(E);
}

const std::optional<std::string>& LastRunError() { return RunError; }

void NoteLeftOutRows(const TLeftOutRows& Rows) {
  if (Rows.LeftOut == 0) return;
  if (Rows.Total > LeftOut.Total || (Rows.Total == LeftOut.Total && Rows.LeftOut > LeftOut.LeftOut)) LeftOut = Rows;
}

const TLeftOutRows& LastLeftOutRows() { return LeftOut; }

}  // namespace numbra
