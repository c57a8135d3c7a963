#pragma once
// Tables of `numbra run` calls: each run's arguments, the lines (or parts of lines) its printed report must hold
// or, for a run that must end with a message and no report, the message; and figures read back from the saved
// report where more digits than the printed ones matter.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/numbra_program.h"
#include "platform/spreadsheet.h"
#include "test_compare.h"

namespace numbra::test {

// A cell of the saved report's first sheet (from 1): a number within a relative tolerance, or a shown text.
struct ReportCell {
  int row, col;
  double value = 0, tol = 0;
  const char* text = nullptr;
};

struct ProgramRun {
  const char* name;
  std::vector<std::string> args;      // after the program's name: run NUMBER ...
  std::vector<std::string> expected;  // in the printed report, or in the message of a refused run
  std::vector<ReportCell> cells = {};
  bool refused = false;  // ends with a message (status 3) and writes no report
};

// run NUMBER on a workbook whose first row holds labels, each of `selects` (ROW=REF) picked.
inline std::vector<std::string> RunOn(const std::string& number, const std::string& workbook,
                                      const std::vector<std::string>& selects) {
  std::vector<std::string> args{"run", number, "--workbook", workbook, "--labels"};
  for (const std::string& s : selects) args.insert(args.end(), {"--select", s});
  return args;
}

class ProgramRuns : public NumbraProgram {
 protected:
  void SetUp() override {
    NumbraProgram::SetUp();
    InstallSettings();
  }

  // Runs it with the report saved to report.xlsx (and printed, unless it is refused) and checks what it shows.
  Result Check(const ProgramRun& run) {
    SCOPED_TRACE(run.name);
    const std::string report = dir_ + "/report.xlsx";
    std::filesystem::remove(report);
    std::vector<std::string> args = run.args;
    args.insert(args.end(), {"--out", report});
    if (!run.refused) args.push_back("--print");
    const Result r = Run(args);
    EXPECT_EQ(r.status, run.refused ? 3 : 0) << r.err;
    EXPECT_EQ(std::filesystem::exists(report), !run.refused);
    const std::string& shown = run.refused ? r.err : r.out;
    for (const std::string& line : run.expected) EXPECT_TRUE(Contains(shown, line)) << line << "\n" << shown;
    if (!run.cells.empty() && std::filesystem::exists(report)) {
      platform::Application app;
      platform::Worksheet& ws = app.OpenWorkbook(report).Worksheets(1);
      for (const ReportCell& c : run.cells) {
        const std::string where = "row " + std::to_string(c.row) + ", column " + std::to_string(c.col);
        if (c.text) {
          EXPECT_EQ(ws.ShownText(c.row, c.col), c.text) << where;
        } else {
          const platform::Variant v = ws.Cells(c.row, c.col).Value();
          ExpectRelative(v.IsNumber() ? v.AsDouble() : std::nan(""), c.value, c.tol, where);
        }
      }
    }
    return r;
  }
};

}  // namespace numbra::test
