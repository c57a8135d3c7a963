// Every procedure of the table against bad input, run through `numbra run` as a user would: empty ranges, one and
// two values, equal values, blanks, text, text mixed with numbers, values near the limits of a double, a long
// column and columns of unequal length, each with the labels switch off (so every cell is data), and two values
// under a row of labels. Each run must end with the procedure's message (status 3), a report (status 0) or a
// report said to be partial after the analysis stopped with an error (status 4): no
// crash, hang, sanitizer report, internal error, escaped exception, nor a report that shows a cell lying past the
// picked ranges; values near the end of a double's range end with a figure or a message in the user's terms,
// never the raw box of a floating fault. Ordinary data are also run with those cells left blank: a report that
// changes with them has read past its ranges, whether or not it shows the cell; a procedure that needs data of its own shape to reach a
// report gets such a case too (ShapedCases). The rows a procedure is given come from its setup in
// the procedure table, so a procedure added to the table joins the sweep by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "frame/procedure_table.h"
#include "host/numbra_program.h"
#include "procedures/frequencies.h"
#include "procedures/qnt_methods.h"

namespace numbra::test {
namespace {

// The cap on one run: a hang is a run that does not end within it. The sanitizers' Debug build runs about twenty
// times slower than the normal one on the long column.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRunSeconds = 300;
// The runs with the cells past the ranges blank test the reading, not memory: the normal build does them, which
// keeps the sanitizers' sweep within its time.
constexpr bool kBlankRuns = false;
#else
constexpr int kRunSeconds = 60;
constexpr bool kBlankRuns = true;
#endif

// A cell no picked range holds: under every picked column and in the column right of them all. A report that
// shows it has read past its data.
constexpr const char* kSentinel = "7777777";
constexpr double kSentinelValue = 7777777;

// Whether a shown text is the sentinel as a report may format it: "7777777", "7,777,777.00", "7.78E+06".
bool IsSentinelText(std::string text) {
  std::erase(text, ',');
  if (text.empty() || text.find_first_not_of("0123456789.+-Ee") != std::string::npos) return false;
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  // The digits shown before any exponent: the sentinel rounded to as many significant digits.
  const std::string mantissa = text.substr(0, text.find_first_of("Ee"));
  int digits = 0;
  bool leading = true;
  for (char ch : mantissa) {
    if (ch < '0' || ch > '9') continue;
    if (ch != '0') leading = false;
    if (!leading) ++digits;
  }
  if (digits < 3) return false;
  const double scale = std::pow(10.0, 7 - std::min(digits, 7));
  return x == std::round(kSentinelValue / scale) * scale;
}

// Whether any cell of a printed report (tab-separated, one line a row) shows the sentinel.
bool ShowsSentinel(const std::string& report) {
  std::size_t start = 0;
  while (start <= report.size()) {
    const std::size_t end = report.find_first_of("\t\n", start);
    if (IsSentinelText(report.substr(start, end == std::string::npos ? std::string::npos : end - start)))
      return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

TEST(SweepSentinel, IsSeenHoweverItIsFormatted) {
  for (const char* shown : {"7777777", "7,777,777", "7,777,777.00", "7777777.0000", "7.78E+06", "7.777777E+06",
                            "a\t7,777,777\tb", "1\n7.7778E+06\n"})
    EXPECT_TRUE(ShowsSentinel(shown)) << shown;
  for (const char* shown : {"777777", "77777777", "7.77E+06", "7.7E+06", "7,777,778", "x7777777", "2.5\t3"})
    EXPECT_FALSE(ShowsSentinel(shown)) << shown;
}

// The dialog's input rows as the sweep fills them.
struct SweepRow {
  int row;           // input row, from 1
  bool range;        // picked in the sheet (else typed)
  bool multiColumn;  // the range may hold several variables
};

// One way of running a procedure: its number, the answer to a question before its dialog, its rows.
struct SweepTarget {
  std::int32_t number;
  std::string answer;
  std::vector<SweepRow> rows;
};

std::string TargetText(const SweepTarget& t) {
  return std::to_string(t.number) + (t.answer.empty() ? "" : "_" + t.answer);
}
void PrintTo(const SweepTarget& t, std::ostream* os) { *os << TargetText(t); }

std::vector<SweepRow> RowsOf(const TProcedureSetup& setup) {
  std::vector<SweepRow> rows;
  for (std::size_t i = 0; i < setup.Rows.size(); ++i) {
    const std::uint32_t kind = setup.Rows[i].Kind;
    rows.push_back({static_cast<int>(i) + 1, (kind & skRange) != 0, (kind & skMultiColumn) != 0});
  }
  return rows;
}

std::vector<SweepTarget> Targets() {
  std::vector<SweepTarget> targets;
  for (const auto& [number, entry] : ProcedureTable()) {
    if (number == 1003) {
      // The compare-means dialog: the two variables' ranges are rows 1 and 5.
      targets.push_back({number, "", {{1, true, false}, {5, true, false}}});
    } else if (number == 1009) {
      // Discrete or continuous data, as the question before the dialog is answered.
      targets.push_back({number, "yes", RowsOf(FreqTablesSetupDiscrete())});
      targets.push_back({number, "no", RowsOf(FreqTablesSetupContinuous())});
    } else if (entry.Setup != nullptr) {
      targets.push_back({number, "", RowsOf(*entry.Setup)});
    } else {
      targets.push_back({number, "", {{1, true, true}}});
    }
  }
  return targets;
}

// The cells of one column of a case, from its first row; an empty text is an empty cell.
using ColumnFn = std::function<std::vector<std::string>(int column)>;

struct SweepCase {
  const char* name;
  ColumnFn column;
  int rows = 0;         // rows a picked range spans when the column is empty; -1 marks the long column
  bool labels = false;  // the first cell of each column is its label, and the run ticks the labels switch
  bool blankedToo = false;  // also run with the cells past the ranges blank: the report must not change
  bool nearRangeEnd = false;  // values near the end of a double's range: no run may end on a raw floating fault
};

// Procedures the long column would keep for minutes under the sanitizers, their reports being as long as the
// column has distinct values: the frequency table of discrete data (a row per value), descriptive statistics by
// group (a block per group label).
bool SlowOnLongColumn(std::int32_t number) {
  for (std::int32_t slow : {1009, 1013})
    if (number == slow) return true;
  return false;
}

std::string Number(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return buf;
}

// Values of a column that vary with the column and the row, deterministic.
std::vector<std::string> Spread(int column, int n) {
  std::vector<std::string> cells;
  std::uint32_t state = 12345u + 977u * static_cast<std::uint32_t>(column);
  for (int i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    cells.push_back(Number(1 + column + (state >> 8) % 1000000 / 1e5));
  }
  return cells;
}

std::vector<std::string> Repeat(const std::string& text, int n) { return std::vector<std::string>(n, text); }

const std::vector<SweepCase>& Cases() {
  static const std::vector<SweepCase> cases{
      {"empty", [](int) { return std::vector<std::string>{}; }, 5},
      {"one value", [](int c) { return std::vector<std::string>{Number(2.5 + c)}; }},
      {"two values", [](int c) { return std::vector<std::string>{Number(1 + c), Number(3 + 2 * c)}; }},
      {"all equal", [](int) { return Repeat("5", 12); }},
      {"all blanks", [](int) { return Repeat(" ", 8); }},
      {"text only", [](int) { return Repeat("abc", 8); }},
      {"text and numbers",
       [](int c) {
         return std::vector<std::string>{Number(1 + c), "x", "2.5", "y", "", Number(4 - c), "z", "6", "7.5", "w"};
       }},
      {"huge values",
       [](int c) {
         std::vector<std::string> cells{"1e308", "-1e308", "1.5e308", "-1.7e308", "1e308", "-1e308", "1.7e308", "0"};
         if (c % 2 == 1) std::swap(cells[0], cells[1]);
         return cells;
       },
       0, false, false, true},
      {"values from 0.5e308 to 1.7e308",
       [](int c) {
         std::vector<std::string> cells;
         for (int i = 0; i < 10; ++i) cells.push_back(Number((0.5 + 0.12 * ((i * 7 + c * 3) % 11)) * 1e308));
         return cells;
       },
       0, false, false, true},
      {"tiny values",
       [](int c) {
         return std::vector<std::string>{"1e-308", "2e-308", "-1e-308", "3e-308", "1e-310", "5e-308",
                                         c % 2 ? "-4e-308" : "4e-308", "2.5e-308"};
       }},
      {"unequal lengths", [](int c) { return Spread(c, 4 + 3 * c); }},
      {"two values under labels",
       [](int c) { return std::vector<std::string>{"v" + std::to_string(c + 1), Number(1 + c), Number(4 + 3 * c)}; },
       0, true},
      {"ordinary data", [](int c) { return Spread(c, 24); }, 0, false, true},
      // Codes and counts of 0 and 1, for the procedures that take groups, statuses or counts.
      {"ordinary 0/1 data",
       [](int c) {
         std::vector<std::string> cells;
         for (int i = 0; i < 24; ++i) cells.push_back((i * (c + 2) + i / 3) % 2 ? "1" : "0");
         return cells;
       },
       0, false, true},
      {"long column", [](int c) { return Spread(c, 100000); }, -1},
  };
  return cases;
}

// Ordinary data in the shape a procedure needs to reach its report, for the procedures the cases above bring to
// a message only: run like the ordinary data, with the cells past the ranges blank too.
struct ShapedCase {
  std::int32_t number;
  SweepCase data;
  std::vector<int> groups = {};             // the width of each input row's range in columns; empty: as its rows say
  std::vector<std::string> arguments = {};  // options the run adds
};

const std::vector<ShapedCase>& ShapedCases() {
  static const std::vector<ShapedCase> cases{
      // A response and three crossed factors of two levels each (three cases a cell).
      {2005,
       {"a response and three crossed factors",
        [](int c) {
          if (c == 0) return Spread(c, 24);
          std::vector<std::string> codes;
          for (int i = 0; i < 24; ++i) codes.push_back((i % 8 >> (c - 1)) % 2 ? "2" : "1");
          return codes;
        },
        0, false, true}},
      // Two crossed factors of two levels each (six cases a cell) and two repeated measures.
      {2007,
       {"two factors and two measures",
        [](int c) {
          if (c >= 2) return Spread(c, 24);
          std::vector<std::string> codes;
          for (int i = 0; i < 24; ++i) codes.push_back((c == 0 ? i : i / 2) % 2 ? "2" : "1");
          return codes;
        },
        0, false, true}},
      // Each phase a row of eight values: the ranges are one row high, the cells past them the row below.
      {5003, {"phases of eight values in a row", [](int c) { return Spread(c, 1); }, 0, false, true}, {8, 8}},
      // Counts of defects and the subgroups' sizes.
      {10105,
       {"counts and subgroup sizes",
        [](int c) {
          std::vector<std::string> cells;
          for (int i = 0; i < 24; ++i) cells.push_back(std::to_string(c == 0 ? 3 + i * 7 % 5 : 40 + i * 3 % 7));
          return cells;
        },
        0, false, true}},
      // A rank condition: a value past the condition's range would rank first.
      {20103,
       {"the values of the five largest conditions", [](int c) { return Spread(c, 24); }, 0, false, true},
       {},
       {"--option", "1=Less than rank A (Descending)", "--option", "2=5"}},
  };
  return cases;
}

std::string ColumnName(int c) { return std::string(1, static_cast<char>('A' + c)); }

// The csv of a case: the columns the rows pick, a sentinel under each and a column of sentinels right of them.
struct Workbook {
  std::string csv;
  std::vector<int> lengths;  // rows each column's picked range spans
};

// `groups` holds the width of each picked range in columns; the columns of one range share its height.
// `sentinel` fills the cells outside the ranges (empty: they stay blank).
Workbook MakeWorkbook(const SweepCase& sc, const std::vector<int>& groups, const std::string& sentinel) {
  std::vector<std::vector<std::string>> cols;
  Workbook wb;
  std::size_t height = 0;
  for (int width : groups) {
    int span = 0;
    for (int i = 0; i < width; ++i) {
      cols.push_back(sc.column(static_cast<int>(cols.size())));
      span = std::max(span, cols.back().empty() ? std::max(sc.rows, 1) : static_cast<int>(cols.back().size()));
    }
    for (int i = 0; i < width; ++i) {
      auto& col = cols[cols.size() - 1 - static_cast<std::size_t>(i)];
      col.resize(static_cast<std::size_t>(span));
      col.push_back(sentinel);
      height = std::max(height, col.size());
      wb.lengths.push_back(span);
    }
  }
  const int columns = static_cast<int>(cols.size());
  for (std::size_t r = 0; r < height; ++r) {
    for (int c = 0; c < columns; ++c) {
      const auto& col = cols[static_cast<std::size_t>(c)];
      wb.csv += (r < col.size() ? col[r] : std::string()) + ",";
    }
    wb.csv += sentinel + "\n";
  }
  return wb;
}

// The error box of an exception that no procedure raises on purpose: a failed index check, an allocation, a
// conversion of the standard library.
bool InternalError(const std::string& err) {
  const std::size_t box = err.find("The analysis stopped with an error");
  if (box == std::string::npos) return false;
  const std::string text = err.substr(box);
  for (const char* mark : {"std::", "vector", "basic_string", "out_of_range", "bad_alloc", "_M_", "unknown error",
                           "map::at", "stoi", "stod", "invalid_argument"})
    if (Contains(text, mark)) return true;
  return false;
}

// The error box of a floating fault as the hardware names it.
bool RawFloatFault(const std::string& err) {
  return Contains(err, "Floating point overflow") || Contains(err, "Invalid floating point operation") ||
         Contains(err, "Floating point division by zero");
}

class BadInputSweep : public NumbraProgram, public testing::WithParamInterface<SweepTarget> {
 protected:
  // Runs the target on the case's workbook, `sentinel` in the cells outside the ranges. Each range row picks its
  // own column (a multi-column row two); a typed row gets the first data cell of its column as typed text, or
  // keeps its default when that cell is empty.
  // `groups` holds the width of each row's columns, `extra` arguments the run adds.
  Result RunCase(const SweepCase& sc, const std::vector<int>& groups, const std::string& sentinel,
                 const std::vector<std::string>& extra = {}) {
    const SweepTarget& t = GetParam();
    const Workbook wb = MakeWorkbook(sc, groups, sentinel);
    WriteFile("data.csv", wb.csv);
    std::vector<std::string> args{"run", std::to_string(t.number), "--workbook", dir_ + "/data.csv", "--print",
                                  "--out", dir_ + "/report.xlsx", sc.labels ? "--labels" : "--no-labels"};
    if (!t.answer.empty()) args.insert(args.end(), {"--answer", t.answer});
    args.insert(args.end(), extra.begin(), extra.end());
    int c = 0;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const SweepRow& r = t.rows[i];
      const int first = c;
      c += groups[i];
      if (r.range) {
        const int last = c - 1;
        const int len = wb.lengths[static_cast<std::size_t>(first)];
        args.push_back("--select");
        args.push_back(std::to_string(r.row) + "=" + ColumnName(first) + "1:" + ColumnName(last) +
                       std::to_string(len));
      } else {
        const std::vector<std::string> cells = sc.column(first);
        const std::size_t data = sc.labels ? 1 : 0;
        if (cells.size() > data && !cells[data].empty()) {
          args.push_back("--type");
          args.push_back(std::to_string(r.row) + "=" + cells[data]);
        }
      }
    }
    return Run(args, kRunSeconds);
  }

  // With NUMBRA_SWEEP_RECORD naming a folder, each run's status, report and messages are kept there, one file a
  // case, so that two builds can be compared run by run (a change that must leave every report as it was).
  void Record(const SweepCase& sc, const Result& r) const {
    const char* folder = std::getenv("NUMBRA_SWEEP_RECORD");
    if (!folder || !*folder) return;
    const SweepTarget& t = GetParam();
    std::string name = std::to_string(t.number) + (t.answer.empty() ? "" : "-" + t.answer) + "-" + sc.name;
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '_';
    std::string text = "status " + std::to_string(r.status) + "\n--- report\n" + r.out + "--- messages\n" + r.err;
    for (std::size_t at = text.find(dir_); at != std::string::npos; at = text.find(dir_, at))
      text.replace(at, dir_.size(), "DIR");
    std::ofstream(std::string(folder) + "/" + name + ".txt", std::ios::app) << text;
  }

  // Runs one case and checks how it ends; see the head of the file.
  void Check(const SweepCase& sc, const std::vector<int>& groups, const std::vector<std::string>& extra = {}) {
    const SweepTarget& t = GetParam();
    const Result r = RunCase(sc, groups, kSentinel, extra);
    Record(sc, r);
    const std::string what = "procedure " + std::to_string(t.number) +
                             (t.answer.empty() ? "" : " answered " + t.answer) + ", " + sc.name + "\nstderr:\n" +
                             r.err.substr(0, 2000);
    EXPECT_FALSE(r.timedOut) << what;
    EXPECT_EQ(r.signal, 0) << what;
    // A typed row may refuse a text (status 2 naming it); a report saved after the analysis stopped with its
    // error box is said to be partial (status 4); anything else must be a message or a report.
    const bool refusedTyping = r.status == 2 && Contains(r.err, "does not take");
    const bool partial = r.status == 4 && Contains(r.err, "The analysis stopped with an error") &&
                         Contains(r.err, "the report holds only what was written before it");
    EXPECT_TRUE(r.status == 0 || r.status == 3 || refusedTyping || partial) << "status " << r.status << ": " << what;
    EXPECT_FALSE(Contains(r.err, "Sanitizer") || Contains(r.err, "runtime error:")) << what;
    // A numerical fault may stop an analysis with its message; an error of the program's own making may not.
    EXPECT_FALSE(InternalError(r.err)) << what;
    // Values near the end of the range end with a figure or a message in the user's terms, never the fault's.
    if (sc.nearRangeEnd) {
      EXPECT_FALSE(RawFloatFault(r.err)) << what;
    }
    EXPECT_FALSE(ShowsSentinel(r.out)) << what << "\nreport:\n" << r.out.substr(0, 4000);
    if (sc.blankedToo && kBlankRuns) {
      // The same run with nothing outside the ranges: a report that used a cell past them differs. A procedure
      // that draws at random differs from itself too: a second blank run tells it apart.
      const Result blank = RunCase(sc, groups, "", extra);
      if (blank.out != r.out || blank.err != r.err || blank.status != r.status) {
        const Result again = RunCase(sc, groups, "", extra);
        if (again.out != blank.out) return;
        EXPECT_EQ(blank.status, r.status) << what;
        EXPECT_EQ(blank.out, r.out) << what << "\nthe report changes with the cells past the ranges";
        EXPECT_EQ(blank.err, r.err) << what << "\nthe messages change with the cells past the ranges";
      }
    }
  }
};

TEST_P(BadInputSweep, EndsWithAMessageOrAReport) {
  const SweepTarget& t = GetParam();
  InstallSettings();
  std::vector<int> groups;
  for (const SweepRow& r : t.rows) groups.push_back(r.range && r.multiColumn ? 2 : 1);
  if (groups.empty()) groups.push_back(1);
  for (const SweepCase& sc : Cases())
    if (sc.rows >= 0 || !SlowOnLongColumn(t.number)) Check(sc, groups);
  for (const ShapedCase& shaped : ShapedCases())
    if (shaped.number == t.number)
      Check(shaped.data, shaped.groups.empty() ? groups : shaped.groups, shaped.arguments);
}

std::string TargetName(const testing::TestParamInfo<SweepTarget>& info) { return TargetText(info.param); }

INSTANTIATE_TEST_SUITE_P(EveryProcedure, BadInputSweep, testing::ValuesIn(Targets()), TargetName);

}  // namespace
}  // namespace numbra::test
