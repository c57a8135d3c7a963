#pragma once
// What the host learns of a run once it ends: whether the analysis stopped with an error, and which. A report
// saved after such an error holds only the part written before it, and the host says so.
#include <exception>
#include <optional>
#include <string>

namespace numbra {


void BeginRunOutcome();  // a run starts: no error yet
// The text an error box shows for E: running out of memory is named as such, not as "std::bad_alloc".
std::string RunErrorText(const std::exception* E);
void NoteRunError(const std::exception* E);  // the run's first error is kept, as its box shows it
const std::optional<std::string>& LastRunError();

}  // namespace numbra
