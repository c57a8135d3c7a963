#pragma once
// The command line of the `numbra` host:
//   numbra run NUMBER [--workbook FILE]... [--select ROW=REF]... [--type ROW=TEXT]... [--labels | --no-labels]
//          [--option K=TEXT]... [--alpha PERCENT] [--missing none|remove] [--decimals N] [--scientific yes|no]
//          [--hide-zeros yes|no] [--answer ok|cancel|yes|no]... [--script FILE] [--out FILE.xlsx] [--print]
//   numbra list | numbra about | numbra --version | numbra help [NUMBER | WORD]
//   --help after any command asks for its help (run N --help: help N).
// Options take their value as the next argument or after "=" ("--out=r.xlsx").
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace numbra::host {

// A command line that cannot be used; the message names the argument at fault. The host exits with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Command { Help, List, About, Run, Version };

struct HostOptions {
  Command command = Command::Help;
  std::int32_t procedure = 0;
  std::string helpWord;  // help WORD: the words looked for in the procedures' titles and test names
  std::vector<std::string> workbooks;
  std::vector<std::pair<int, std::string>> selects;  // input row (from 1), reference
  std::vector<std::pair<int, std::string>> types;    // input row (from 1), typed text
  std::optional<bool> labels;
  std::vector<std::pair<int, std::string>> options;  // advanced option (from 1), text
  std::optional<double> alpha;                       // percent, 0 < alpha < 100
  std::optional<bool> removeMissing;                 // --missing remove / none
  std::optional<int> decimals;                       // 2..15
  std::optional<bool> scientific;
  std::optional<bool> hideZeros;
  std::vector<int> answers;  // IDOK, IDCANCEL, IDYES, IDNO in order
  std::optional<std::string> script;
  std::string out;  // the first report's file; default report-NUMBER.xlsx
  bool print = false;
};

// args excludes the program name. Throws UsageError.
HostOptions ParseCommandLine(const std::vector<std::string>& args);

// Whether `ref` is a cell or range reference the host accepts: [Sheet!]A1[:C20] with optional "$" signs; a sheet
// name with blanks or other characters in single quotes ('My data'!B2:B9).
// Whole columns (A:B, Sheet1!C:C) and rows (3:5) are references too.
bool IsValidReference(const std::string& ref);
// What is wrong with `ref` ("'X' is not a cell reference", "row 2000000 is beyond the sheet's last row, 1048576"),
// or "" when it is a reference IsValidReference accepts.
std::string ReferenceProblem(const std::string& ref);

// The file the n-th report workbook (from 1) is saved to: the first to `out`, later ones to out's stem + "-n.xlsx".
std::string ReportFileName(const std::string& out, int n);

// A value as messages quote it: its first 40 characters, then "... (N characters)" when it is longer, so a cell or
// argument of any size gives a line that can be read.
std::string Echo(const std::string& text);

// The usage text printed by `numbra help`.
const char* UsageText();

}  // namespace numbra::host
