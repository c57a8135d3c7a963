#pragma once
// What a procedure's dialog shows a user, as text: the procedure table's entry read through the catalogue, so it
// is always true and in the loaded language. The `numbra` host prints it for `numbra help N`.
#include <cstdint>
#include <string>

namespace numbra {

// Title, description, input rows, the labels switch, the advanced options and one example command line of
// procedure Number; empty when the table has no such procedure. Fills the rows and options as a run would.
std::string ProcedureHelpText(std::int32_t Number);

// The names of the tests and statistics procedure Number computes, separated by "; " ("" when it has none), and
// the heading of their line in its help, where `numbra help WORD` looks for them.
std::string ProcedureTestNames(std::int32_t Number);
inline constexpr const char* kTestNamesHeading = "Tests and statistics: ";

// The few words `numbra list` adds to a title that several procedures share ("" for the others).
std::string ProcedureListNote(std::int32_t Number);

}  // namespace numbra
