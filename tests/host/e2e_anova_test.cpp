// The analysis-of-variance procedures 2001 to 2008 run through `numbra run` on the data sets of the procedure
// tests, the printed report read back. Values: tests/reference/anova_one_way.R, anova_factorial.R and
// anova_repeated.R (rounded as the report shows them).
#include <filesystem>
#include <string>
#include <vector>

#include "host/numbra_program.h"

namespace numbra::test {
namespace {

// Data sets live under the procedure tests in the source tree that NUMBRA_SOURCE_DIR names.
std::string DataFile(const std::string& Name) { return std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/" + Name; }

// One run: the procedure number, its data file and the --select values, each an input row, '=' and
// a range.
struct TAnovaRun {
  const char* Number;
  const char* File;
  std::vector<std::string> Selects;
  std::vector<std::string> Expected;  // lines, or starts of lines, of the printed report
};

// Expected cells are tab-separated as the printed report shows them, with four decimals, thousands
// separators and p-values as percents. For example, 1.5910% is p = 0.015910.
const std::vector<TAnovaRun> kRuns = {
    {"2001", "plantgrowth.csv", {"1=A1:C11"}, {"Between Groups\t3.7663\t2\t1.8832\t4.8461\t1.5910%\t3.3541"}},
    {"2002", "plantgrowth.csv", {"1=A1:C11"},
     {"Between Groups\t2\t3.7663\t1.8832\t4.8461\t1.5910%\t3.3541\t0.2041", "Bartlett Chi-square\t2.8786",
      "Tukey HSD Test for Differences Between Means", "2 vs 3\t-0.8650\t4.3880\t1.2"}},
    {"2003", "chickwts.csv", {"1=A1:A72", "2=B1:B72"},
     {"Between Groups\t5\t231,129.1621", "Tukey-Kramer Test for Differences Between Means"}},
    {"2004", "warpbreaks.csv", {"1=A1:A55", "2=B1:B55", "3=C1:C55"},
     {"Factor #2 (tension)\t2,034.2593\t2\t1,017.1296\t8.4980\t0.0693%", "Factor 1 (wool) group '2' comparisons"}},
    {"2005", "npk.csv", {"1=A1:A25", "2=B1:B25", "3=C1:C25", "4=D1:D25"},
     {"Factor #1 (N)\t189.2817\t1\t189.2817\t6.1608\t2.4542%", "Within Groups\t491.5800\t16\t30.7238"}},
    {"2006", "co2.csv", {"1=A1:A13", "2=C1:I13"},
     {"Between Groups (A)\t1\t3,365.5344\t3,365.5344\t22.4867\t0.0790%", "Type (A) -   2\t10.4500"}},
    {"2007", "co2.csv", {"1=A1:A13", "2=B1:B13", "3=C1:I13"},
     {"Type (A) Effects\t1\t3,365.5344\t3,365.5344\t95.1955", "Error Within\t48\t188.6286\t3.9298"}},
    {"2008", "co2.csv", {"1=C1:I13"},
     {"Treatments\t6\t4,068.7714\t678.1286\t57.6763", "Adjusted total reliability (Cronbach's alpha)\t0.9734",
      "Chi-Square\t111.1584"}},
};

// Each run saves to its own anova-N.xlsx, so each existence check belongs to that run. --print
// puts the report on standard output, where the expected lines are looked for. The ASSERT stops
// the loop at the first procedure that fails.
TEST_F(NumbraProgram, EveryAnalysisOfVarianceRunsToItsReport) {
  InstallSettings();
  for (const TAnovaRun& run : kRuns) {
    std::vector<std::string> args = {"run", run.Number, "--workbook", DataFile(run.File), "--labels", "--print",
                                     "--out", std::string("anova-") + run.Number + ".xlsx"};
    for (const std::string& s : run.Selects) {
      args.push_back("--select");
      args.push_back(s);
    }
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << run.Number << "\n" << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/anova-" + run.Number + ".xlsx")) << run.Number;
    for (const std::string& line : run.Expected) EXPECT_TRUE(Contains(r.out, line)) << run.Number << ": " << line;
  }
}

TEST_F(NumbraProgram, TwoWayRandomFactorChosenInTheDialog) {
  InstallSettings();
  // The script picks item 1 of the cbFactorType#2 box, which the report then lists as a Random
  // second factor.
  WriteFile("random.txt", "choose cbFactorType#2 1\n");
  const Result r = Run({"run", "2004", "--workbook", DataFile("warpbreaks.csv"), "--select", "1=A1:A55", "--select",
                        "2=B1:B55", "--select", "3=C1:C55", "--labels", "--script", "random.txt", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Factor #2\ttension\tRandom")) << r.out;
  // Fixed wool over the interaction mean square (R: 450.67 / 501.39).
  EXPECT_TRUE(Contains(r.out, "Factor #1 (wool)\t450.6667\t1\t450.6667\t0.8988")) << r.out;
}

// A single data row under the labels ends the run with status 3. Only the procedure's own 'Cannot
// do the analysis' message appears, without the host's 'stopped with an error' text.
TEST_F(NumbraProgram, TooFewCasesEndWithOneMessageAndNoReport) {
  InstallSettings();
  WriteFile("short.csv", "y,a,b\n1,1,1\n");
  const Result r = Run({"run", "2004", "--workbook", "short.csv", "--select", "1=A1:A2", "--select", "2=B1:B2",
                        "--select", "3=C1:C2", "--labels"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, "Cannot do the analysis")) << r.err;
  EXPECT_FALSE(Contains(r.err, "stopped with an error")) << r.err;
}

}  // namespace
}  // namespace numbra::test
