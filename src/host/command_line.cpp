/*
 * Parses the host's command line into HostOptions and checks cell references before any workbook
 * is opened. ParseCommandLine takes the command from the first argument and handles --help
 * anywhere and the help forms. For run it reads the procedure number, then walks the remaining
 * options; each takes its value inline after "=" or as the next argument. Malformed input raises
 * UsageError, with the offending text shortened by Echo. ReferenceProblem returns a message
 * instead of raising, so --select can report the exact reason.
 */
#include "host/command_line.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace numbra::host {
namespace {

using platform::SameText;

// Accepts ASCII digits only, so a sign or blank fails here and "+3" or " 3" never reaches
// TryStrToInt.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The sheet's limits, as the spreadsheet program has them.
constexpr long kLastRow = 1048576;
constexpr long kLastColumn = 16384;
constexpr const char* kLastColumnName = "XFD";

// One side of a reference: $?COLUMN$?ROW, or a column alone ("C", a whole column) or a row alone ("3").
struct Corner {
  long col = 0, row = 0;  // 0 when not given
  // The text as typed (letters upper-cased, row digits with any leading zeros), kept for messages
  // even when col or row is capped.
  std::string colText, rowText;
};

// The corner `s` names, or nullopt when it is none; a column or row past the sheet's limits is kept as read, for
// ReferenceProblem to name.
std::optional<Corner> ParseCorner(std::string_view s) {
  Corner c;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  // Column letters build a base-26 number with A as 1: "AB" gives 1*26+2 = 28, and "XFD" gives
  // (24*26+6)*26+4 = 16384, the last column.
  for (; i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])); ++i) {
    c.colText += platform::AsciiUpper(s[i]);
    // Only the first four letters feed col, so a long run of letters cannot overflow it; such a
    // column is set past the limit below.
    if (c.colText.size() <= 4) c.col = c.col * 26 + (platform::AsciiUpper(s[i]) - 'A' + 1);
  }
  if (i < s.size() && s[i] == '$') {
    // "$$3" is nothing, and a "$" after the column needs a row ("A$" is no column).
    if (c.colText.empty() && i > 0) return std::nullopt;
    if (++i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  }
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    c.rowText += s[i];
    // Likewise only eight digits feed row; leading zeros add nothing, so "A00000003" still gives
    // row 3.
    if (c.rowText.size() <= 8) c.row = c.row * 10 + (s[i] - '0');
  }
  // The corner must use up all of s and name a column or a row, so "A1B" and an empty text are
  // refused.
  if (i != s.size() || (c.colText.empty() && c.rowText.empty())) return std::nullopt;
  // Refuses row numbers made only of zeros, such as "A0" or "0".
  if (!c.rowText.empty() && c.row < 1) return std::nullopt;
  // Set to one past the limit so LimitProblem names it with the typed text; "ABCDE" gives col
  // 16385.
  if (c.colText.size() > 4) c.col = kLastColumn + 1;
  if (c.rowText.size() > 8) c.row = kLastRow + 1;
  return c;
}

// What is wrong with a corner past the sheet's limits, or "".
std::string LimitProblem(const Corner& c) {
  if (c.row > kLastRow) return "row " + c.rowText + " is beyond the sheet's last row, " + std::to_string(kLastRow);
  if (c.col > kLastColumn)
    return "column " + c.colText + " is beyond the sheet's last column, " + kLastColumnName;
  return {};
}

int ParseIndex(const std::string& option, const std::string& key) {
  std::int32_t n = 0;
  if (!AllDigits(key) || !platform::TryStrToInt(key, n) || n < 1)
    throw UsageError(option + ": '" + key + "' is not a number from 1");
  return n;
}

std::pair<int, std::string> ParsePair(const std::string& option, const std::string& value, const char* what) {
  // Splits at the first "=", so the text side may hold "=" itself: "2=a=b" gives row 2 and text
  // "a=b".
  std::size_t eq = value.find('=');
  if (eq == std::string::npos) throw UsageError(option + " needs " + what + ", not '" + value + "'");
  return {ParseIndex(option, value.substr(0, eq)), value.substr(eq + 1)};
}

bool ParseYesNo(const std::string& option, const std::string& value) {
  if (SameText(value, "yes")) return true;
  if (SameText(value, "no")) return false;
  throw UsageError(option + " takes yes or no, not '" + value + "'");
}

bool IsHelpFlag(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Only the indexes are compared, so giving the same ROW twice is refused even when both texts are
// equal.
void AddUnique(std::vector<std::pair<int, std::string>>& list, const std::pair<int, std::string>& item,
               const std::string& option) {
  for (const auto& e : list)
    if (e.first == item.first) throw UsageError(option + " " + std::to_string(item.first) + " is given twice");
  list.push_back(item);
}

}  // namespace

// Recurses only on the part before the first comma. When that part is no reference, the whole text
// goes on to the parse below and is reported as not a cell reference.
std::string ReferenceProblem(const std::string& ref) {
  // "A1:A9,C1:C9": a row takes one block of cells, as the range selection picks one.
  if (const std::size_t comma = ref.find(','); comma != std::string::npos &&
                                               ReferenceProblem(ref.substr(0, comma)).empty())
    return "'" + ref + "' has more than one area: an input row takes one block of cells; give each block its own "
           "row, or one block that holds them";
  const std::string notReference = "'" + ref + "' is not a cell reference";
  std::string_view r(ref);
  // rfind takes the last "!", so a "!" inside a sheet name stays part of the sheet. One pair of
  // enclosing apostrophes is dropped before the length and character checks.
  std::size_t bang = r.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view sheet = r.substr(0, bang);
    if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') sheet = sheet.substr(1, sheet.size() - 2);
    if (sheet.empty() || sheet.size() > 31) return notReference;
    for (char c : sheet)
      if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) return notReference;
    r = r.substr(bang + 1);
  }
  std::size_t colon = r.find(':');
  const auto first = ParseCorner(r.substr(0, colon));
  // Without a colon the single corner stands for both sides, so a column alone ("C") or a row
  // alone ("3") matches none of the three shapes and is refused.
  const auto second = colon == std::string_view::npos ? first : ParseCorner(r.substr(colon + 1));
  if (!first || !second) return notReference;
  // A single corner is a cell; a range's corners are both cells, both columns (C:D) or both rows (3:5).
  const bool cells = first->col > 0 && first->row > 0 && second->col > 0 && second->row > 0;
  const bool columns = first->row == 0 && second->row == 0 && colon != std::string_view::npos;
  const bool rows = first->col == 0 && second->col == 0 && colon != std::string_view::npos;
  if (!cells && !columns && !rows) return notReference;
  // The first corner's problem is reported before the second's; within a corner the row is checked
  // before the column.
  if (std::string p = LimitProblem(*first); !p.empty()) return p;
  return LimitProblem(*second);
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx); cut keeps the byte offset
// where the 41st code point starts. A 50-letter ASCII text gives its first 40 letters and "... (50
// characters)"; one of at most 40 comes back unchanged.
std::string Echo(const std::string& text) {
  constexpr std::size_t kShown = 40;
  // Characters are counted by the bytes that start them, so a text of any size is walked once and never copied.
  std::size_t letters = 0, cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (letters++ == kShown) cut = i;
  }
  if (letters <= kShown) return text;
  return text.substr(0, cut) + "... (" + std::to_string(letters) + " characters)";
}

bool IsValidReference(const std::string& ref) { return ReferenceProblem(ref).empty(); }

// For n of 1 or less, out is returned as given; otherwise "-n" goes before the extension.
// "dir/r.xlsx" with 3 gives "dir/r-3.xlsx", and a dot only in a folder ("a.b/r") is not taken as
// an extension, giving "a.b/r-3".
std::string ReportFileName(const std::string& out, int n) {
  if (n <= 1) return out;
  std::string stem = out;
  std::size_t dot = stem.rfind('.');
  std::size_t slash = stem.rfind('/');
  std::string ext;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    ext = stem.substr(dot);
    stem.resize(dot);
  }
  return stem + "-" + std::to_string(n) + ext;
}

// On the --help paths o.command is never assigned, and o.procedure is positive only for "run N
// --help".
HostOptions ParseCommandLine(const std::vector<std::string>& args) {
  HostOptions o;
  if (args.empty()) throw UsageError("a command is needed (run, list, about or help)");
  const std::string& cmd = args[0];
  // --help after any command asks for that command's help: `run N --help` for procedure N's, else the usage.
  if (args.size() > 1 && std::find_if(args.begin() + 1, args.end(), IsHelpFlag) != args.end()) {
    // o.procedure may already hold the number read here when a later check failed, so it is reset
    // to 0 for the general usage help.
    if (cmd == "run" && AllDigits(args[1]) && platform::TryStrToInt(args[1], o.procedure) && o.procedure > 0)
      return o;
    o.procedure = 0;
    // An unknown command followed by --help falls through to the checks below and is refused as
    // unknown.
    if (cmd == "help" || IsHelpFlag(cmd) || cmd == "list" || cmd == "about" || cmd == "run" || cmd == "--version")
      return o;
  }
  if (cmd == "help" || IsHelpFlag(cmd)) {
    o.command = Command::Help;
  } else if (cmd == "--version" || cmd == "-V") {
    o.command = Command::Version;
  } else if (cmd == "list") {
    o.command = Command::List;
  } else if (cmd == "about") {
    o.command = Command::About;
  } else if (cmd == "run") {
    o.command = Command::Run;
  } else {
    throw UsageError("unknown command '" + Echo(cmd) + "'");
  }
  // Several words after help, the first not a number, are joined by blanks and parsed again as one
  // word, so "help control chart" searches for "control chart". With a number first ("help 3 x")
  // the call falls through to the no-arguments check and is refused.
  if (o.command == Command::Help && args.size() > 2 && !AllDigits(args[1])) {
    // help control chart: the words together, as one phrase.
    std::string words;
    for (std::size_t i = 1; i < args.size(); ++i) words += (i > 1 ? " " : "") + args[i];
    return ParseCommandLine({"help", words});
  }
  if (o.command == Command::Help && args.size() == 2) {
    // help NUMBER: what the procedure's dialog takes; help WORD: the procedures that mention the word.
    if (!AllDigits(args[1])) {
      // A word made only of blanks or tabs, or one starting with "-", is refused rather than
      // searched for.
      if (args[1].find_first_not_of(" \t") == std::string::npos || args[1].rfind("-", 0) == 0)
        throw UsageError("help takes a procedure number or a word, not '" + Echo(args[1]) + "'");
      o.helpWord = args[1];
      return o;
    }
    if (!platform::TryStrToInt(args[1], o.procedure) || o.procedure < 1)
      throw UsageError("help takes a procedure number or a word, not '" + Echo(args[1]) + "'");
    return o;
  }
  if (o.command != Command::Run) {
    if (args.size() > 1) throw UsageError("'" + cmd + "' takes no arguments, not '" + Echo(args[1]) + "'");
    return o;
  }
  if (args.size() < 2) throw UsageError("run needs a procedure NUMBER");
  if (!AllDigits(args[1]) || !platform::TryStrToInt(args[1], o.procedure) || o.procedure < 1)
    throw UsageError("'" + Echo(args[1]) + "' is not a procedure number");

  for (std::size_t i = 2; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> inlineValue;
    // Only a "--" option can carry "=value". The text after the first "=" is kept and may be
    // empty, so "--out=" gives an empty value.
    if (option.rfind("--", 0) == 0) {
      std::size_t eq = option.find('=');
      if (eq != std::string::npos) {
        inlineValue = option.substr(eq + 1);
        option.resize(eq);
      }
    }
    // value() moves i onto the argument it uses, so the loop continues after it; when no argument
    // is left it raises.
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw UsageError(option + " needs a value");
      return args[++i];
    };
    // Refuses an inline value on a switch, so "--print=yes" is an error.
    auto flag = [&]() {
      if (inlineValue) throw UsageError(option + " takes no value");
    };

    if (option == "--workbook") {
      std::string v = value();
      if (v.empty()) throw UsageError("--workbook needs a file name");
      o.workbooks.push_back(v);
    } else if (option == "--select") {
      auto p = ParsePair(option, value(), "ROW=REF");
      // The reference is checked, with ROW and REF echoed in the message, before the duplicate-row
      // check.
      if (const std::string problem = ReferenceProblem(p.second); !problem.empty())
        throw UsageError("--select " + std::to_string(p.first) + "=" + p.second + ": " + problem);
      AddUnique(o.selects, p, option);
    } else if (option == "--type") {
      AddUnique(o.types, ParsePair(option, value(), "ROW=TEXT"), option);
    } else if (option == "--labels" || option == "--no-labels") {
      flag();
      bool v = option == "--labels";
      // Repeating the same switch is allowed; only the opposite switch conflicts.
      if (o.labels && *o.labels != v) throw UsageError("--labels and --no-labels cannot be combined");
      o.labels = v;
    } else if (option == "--option") {
      AddUnique(o.options, ParsePair(option, value(), "K=TEXT"), option);
    } else if (option == "--alpha") {
      std::string v = value();
      double a = 0;
      // The negated test also refuses NaN, since every comparison with NaN is false; 0 and 100
      // themselves are refused.
      if (!platform::TryStrToFloat(v, a) || !(a > 0 && a < 100))
        throw UsageError("--alpha takes a percentage between 0 and 100, not '" + Echo(v) + "'");
      o.alpha = a;
    } else if (option == "--missing") {
      std::string v = value();
      if (SameText(v, "none"))
        o.removeMissing = false;
      else if (SameText(v, "remove"))
        o.removeMissing = true;
      else
        throw UsageError("--missing takes none or remove, not '" + Echo(v) + "'");
    } else if (option == "--decimals") {
      std::string v = value();
      std::int32_t n = 0;
      // The Advanced Options window offers 2 to 15 decimal places.
      if (!AllDigits(v) || !platform::TryStrToInt(v, n) || n < 2 || n > 15)
        throw UsageError("--decimals takes a number from 2 to 15, not '" + Echo(v) + "'");
      o.decimals = n;
    } else if (option == "--scientific") {
      o.scientific = ParseYesNo(option, value());
    } else if (option == "--hide-zeros") {
      o.hideZeros = ParseYesNo(option, value());
    } else if (option == "--answer") {
      std::string v = value();
      // Any result other than these four is refused; --answer may repeat, and the answers are kept
      // in the order given.
      int r = platform::MessageBoxResultFromName(v);
      if (r != platform::IDOK && r != platform::IDCANCEL && r != platform::IDYES && r != platform::IDNO)
        throw UsageError("--answer takes ok, cancel, yes or no, not '" + Echo(v) + "'");
      o.answers.push_back(r);
    } else if (option == "--script") {
      // Unlike --workbook and --answer, only one script may be given.
      if (o.script) throw UsageError("--script is given twice");
      std::string v = value();
      if (v.empty()) throw UsageError("--script needs a file name");
      o.script = v;
    } else if (option == "--out") {
      std::string v = value();
      // The size test needs at least one character before ".xlsx", so ".xlsx" alone is refused.
      // The extension is matched without regard to case, so "R.XLSX" is accepted.
      if (v.size() < 6 || !SameText(v.substr(v.size() - 5), ".xlsx") || v.back() == '/')
        throw UsageError("--out needs a file name ending in .xlsx, not '" + Echo(v) + "'");
      o.out = v;
    } else if (option == "--print") {
      flag();
      o.print = true;
    } else {
      // Any other argument, including a stray value or a single-dash option, stops parsing here.
      throw UsageError("unknown argument '" + Echo(args[i]) + "'");
    }
  }
  // The default name depends on the procedure, so run 12 saves to "report-12.xlsx".
  if (o.out.empty()) o.out = "report-" + std::to_string(o.procedure) + ".xlsx";
  return o;
}

// The option forms and the --decimals range listed here match what ParseCommandLine accepts, so a
// new option needs an entry in both.
const char* UsageText() {
  return "Usage:\n"
         "  numbra run NUMBER [--workbook FILE]... [--select ROW=REF]... [--type ROW=TEXT]...\n"
         "         [--labels | --no-labels] [--option K=TEXT]... [--alpha PERCENT] [--missing none|remove]\n"
         "         [--decimals N] [--scientific yes|no] [--hide-zeros yes|no] [--answer ok|cancel|yes|no]...\n"
         "         [--script FILE] [--out FILE.xlsx] [--print]\n"
         "  numbra list       the procedures and their numbers\n"
         "  numbra about      the About box\n"
         "  numbra --version  the library's version\n"
         "  numbra help       this text\n"
         "  numbra help N     the input rows and options of procedure N, with an example\n"
         "  numbra help WORD  the procedures whose title, description, tests or input rows hold WORD as\n"
         "                    whole words (shapiro, kruskal-wallis, \"control chart\", x-bar ...)\n"
         "\n"
         "ROW counts the dialog's input rows from 1, K the procedure's advanced options from 1.\n"
         "REF is Sheet!A1:C20 or A1:C20 (the first workbook's first sheet); $ signs are allowed; whole columns\n"
         "(A:B) and rows (3:5) mean their used part.\n"
         "The first report is saved to --out (default report-NUMBER.xlsx), later ones to FILE-2.xlsx, ...\n"
         "--help after any command prints its help (numbra run N --help: that of procedure N);\n"
         "numbra --version prints the library's version, as its About box shows it.\n"
         "\n"
         "Exit status:\n"
         "  0    a report was written\n"
         "  2    bad usage, an unreadable workbook, a bad reference, a report file that is one of the inputs,\n"
         "       a report folder that is missing, not writable or full, or a damaged settings hive\n"
         "  3    no report: the procedure ended with a message, the dialog refused OK or the run was cancelled\n"
         "  4    a report was saved, but the analysis stopped with an error before its end (the report is partial)\n"
         "  1    an internal error\n"
         "  130  interrupted by SIGINT (Ctrl+C)\n"
         "  143  interrupted by SIGTERM\n"
         "\n"
         "A --script FILE holds one action a line (# starts a comment):\n"
         "  focus NAME            focus a control (seValues#2: the edit of input row 2)\n"
         "  key KEYS              press keys on the focused control (Ctrl+Enter, Alt+Down, Escape, ...)\n"
         "  select REF            select a range in the spreadsheet\n"
         "  type TEXT             type into the focused edit\n"
         "  set NAME TEXT         paste a text into an edit\n"
         "  check NAME on|off     tick or untick a check box\n"
         "  choose NAME INDEX     pick an item of a list (or \"text\")\n"
         "  page NAME INDEX       show a page of a page control (or \"caption\")\n"
         "  item GRID K TEXT      set item K of an option grid (OptsEditor)\n"
         "  click NAME            click a control (lblAdvOptions, frameBottom.btnOk, ...)\n"
         "  close                 close the active window with its close box\n"
         "  wait MS               let MS milliseconds pass (timers fire)\n";
}

}  // namespace numbra::host
