#pragma once
// What the host learns of a run once it ends: whether the analysis stopped with an error, and which, and the rows
// it left out. A report
// saved after such an error holds only the part written before it, and the host says so.
#include <cstddef>
#include <exception>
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

}  // namespace numbra
