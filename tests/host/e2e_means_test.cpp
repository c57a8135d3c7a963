// The tests of means and variances through the `numbra` program: each procedure run on a workbook, its report
// saved and read back. Expected figures: tests/reference/means_tests.R (the sleep and mtcars data).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/program_runs.h"

namespace numbra::test {
namespace {

// R's sleep data, the two groups side by side (paired by ID), with a labels row, and two lone numbers for the
// hypothesized mean and a population variance.
constexpr const char* kSleepCsv =
    "g1,g2,hyp,var\n0.7,1.9,0.5,3\n-1.6,0.8,,\n-0.2,1.1,,\n-1.2,0.1,,\n-0.1,-0.1,,\n3.4,4.4,,\n3.7,5.5,,\n"
    "0.8,1.6,,\n0,4.6,,\n2,3.4,,\n";

class MeansProgram : public ProgramRuns {
 protected:
  void SetUp() override {
    ProgramRuns::SetUp();
    WriteFile("sleep.csv", kSleepCsv);
    // The paired test with a hypothesized difference of -1; the paired test alone.
    WriteFile("paired.txt", "choose cbTTestType 2\nset gsHypMeanDiff -1\n");
    WriteFile("pairedOnly.txt", "choose cbTTestType 2\n");
    sleep_ = dir_ + "/sleep.csv";
  }
  // The number in a cell of the first sheet of a saved report (1-based row and column).
  double ReportNumber(const std::string& File, int Row, int Col) {
    platform::Application app;
    platform::Workbook& wb = app.OpenWorkbook(dir_ + "/" + File);
    const platform::Variant v = wb.Worksheets(1).Cells(Row, Col).Value();
    return v.IsNumber() ? v.AsDouble() : std::nan("");
  }
  std::string ReportText(const std::string& File, int Row, int Col) {
    platform::Application app;
    platform::Workbook& wb = app.OpenWorkbook(dir_ + "/" + File);
    return wb.Worksheets(1).ShownText(Row, Col);
  }
  std::string sleep_;
};

TEST_F(MeansProgram, ListShowsTheMeansTests) {
  Result r = Run({"list"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"1002\tOne-Sample T-Test\n", "1003\tComparing Means\n",
                           "1004\tF-Test Two-Sample for Variances\n", "1011\tOne-Sample z-Test\n",
                           "1012\tTwo-Sample z-Test\n"})
    EXPECT_TRUE(Contains(r.out, line)) << line << r.out;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const std::vector<ProgramRun> kRuns = {
    // t.test(g1, mu = 0.5): t = 0.44190, p = 0.66899 (row 3 of the sheet, columns I and K).
    {"one-sample t-test", RunOn("1002", "sleep.csv", {"1=A1:A11", "2=C2"}),
     {"Variable #1 (g1)\t0.7500\t"},
     {{3, 9, 0.44190338023794046, 1e-10}, {3, 11, 0.66898662361467487, 1e-8}}},
    // The paired test chosen in the script: t.test(g1, g2, paired = TRUE, mu = -1).
    {"paired comparison of means", With(RunOn("1003", "sleep.csv", {"1=A1:A11", "5=B1:B11"}), {"--script", "paired.txt"}),
     {"Comparing Means [ Paired two-sample t-test ]"},
     {{9, 2, 1.4911607951655579, 1e-10}, {12, 2, 0.17011177089742277, 1e-8}}},
    // Summary figures typed for variable 1 beside the range of variable 2, at 1 %.
    {"comparison of means with typed summary figures",
     With(RunOn("1003", "sleep.csv", {"5=B1:B11"}),
          {"--type", "2=0.75", "--type", "3=1.789", "--type", "4=10", "--alpha", "1"}),
     {"Variable #1\t10\t0.7500\t", "t Critical Value (1%)\t2.8784"}},
    // A paired test on summary figures: OK stays disabled, the run ends without a report.
    {"paired comparison of summary figures",
     {"run", "1003", "--workbook", "sleep.csv", "--type", "2=0.75", "--type", "3=1.789", "--type", "4=10", "--select",
      "5=B2:B11", "--script", "pairedOnly.txt"},
     {"A paired t-test requires two variables with the same cases count.", "refused OK"}, {}, true},
    // var.test(g2, g1): the smaller variance (g1) stands first whatever the input order.
    {"F-test", RunOn("1004", "sleep.csv", {"1=B1:B11", "2=A1:A11"}), {},
     {{3, 2, 0, 0, "g1"}, {11, 2, 1.2525950355841, 1e-10}, {12, 4, 0.74271993172604489, 1e-8},
      {13, 2, 0, 0, "accepted"}}},
    {"one-sample z-test", With(RunOn("1011", "sleep.csv", {"1=A1:A11"}), {"--type", "2=0.5", "--type", "3=3"}), {},
     {{16, 2, 0.45643546458763845, 1e-10}, {17, 2, 0.32403843406957306, 1e-8}}},
    {"two-sample z-test",
     With(RunOn("1012", "sleep.csv", {"1=A1:A11", "2=B1:B11"}), {"--type", "3=0", "--type", "4=3.2", "--type", "5=4"}),
     {}, {{16, 2, -1.8620478571245753, 1e-10}, {19, 2, 0.062596344823521638, 1e-8}}},
    // A population variance of 0 ends the run with the message and no report.
    {"one-sample z-test of a variance 0",
     {"run", "1011", "--workbook", "sleep.csv", "--select", "1=A2:A11", "--type", "2=0.5", "--type", "3=0"},
     {"Incorrect value of 'Population Variance' : '0'."}, {}, true},
};

TEST_F(MeansProgram, EveryTestRunsToItsReportOrItsMessage) {
  for (const ProgramRun& run : kRuns) Check(run);
}

TEST_F(MeansProgram, CompareMeansWithSummaryFiguresHasNoGCriterion) {
  // InsectSprays, spray A as summary figures (14.5, 4.71939848, 12) against spray C as a sample: the range of A
  // is unknown, so G, its p-level and its critical value are "#N/A"; the t-test stands (t.test(A, C,
  // var.equal = TRUE): t = 8.40734). With A as a sample G is 1.07971 (|sum A - sum C| / (range A + range C) * 2 / n).
  WriteFile("insect.csv", "A,C\n10,0\n7,1\n20,7\n14,2\n14,3\n12,1\n10,2\n23,1\n17,3\n20,0\n14,1\n13,4\n");
  const std::string insect = dir_ + "/insect.csv";
  Result summary = Run({"run", "1003", "--workbook", insect, "--labels", "--type", "2=14.5", "--type",
                        "3=4.71939848", "--type", "4=12", "--select", "5=B1:B13", "--print"});
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_TRUE(Contains(summary.out, "G-criterion\t\t\t\nTest Statistics\t#N/A\tp-level\t#N/A\n"
                                    "Critical Value (5%) - 1-tailed\t#N/A\t")) << summary.out;
  EXPECT_TRUE(Contains(summary.out, "Degrees Of Freedom\t22\tHypothesized Mean Difference\t0.0000\n"
                                    "Test Statistics\t8.4073\t")) << summary.out;
  Result samples = Run({"run", "1003", "--workbook", insect, "--labels", "--select", "1=A1:A13", "--select",
                        "5=B1:B13", "--print"});
  ASSERT_EQ(samples.status, 0) << samples.err;
  EXPECT_TRUE(Contains(samples.out, "G-criterion\t\t\t\nTest Statistics\t1.0797\t")) << samples.out;
}

}  // namespace
}  // namespace numbra::test
