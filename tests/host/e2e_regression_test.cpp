// The regression procedures run through `numbra run` on R's mtcars (tests/procedures/data/mtcars.csv), with their
// charts in the saved workbook. Expected numbers: tests/reference/regression_e2e.R.
#include <chrono>

#include "host/numbra_program.h"

namespace {

using namespace numbra::test;

const std::string kMtcars = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/mtcars.csv";

// The number of chart parts in a saved workbook: their names stand uncompressed in the package's directory.
int ChartParts(const std::string& path) {
  const std::string book = Slurp(path);
  int count = 0;
  while (Contains(book, "xl/charts/chart" + std::to_string(count + 1) + ".xml")) ++count;
  return count;
}

TEST_F(NumbraProgram, LinearRegressionWithItsCharts) {
  InstallSettings();
  Result r = Run({"run", "3001", "--workbook", kMtcars, "--select", "1=A1:A33", "--select", "2=B1:C33", "--labels",
                  "--option", "1=Yes", "--option", "2=Yes", "--out", "r.xlsx", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line :
       {"R-square\t0.8268\t", "Standard Error\t2.5934\t", "mpg = 37.2273 - 0.0318 * hp - 3.8778 * wt",
        "Intercept\t37.2273\t1.5988\t", "hp\t-0.0318\t0.0090\t", "wt\t-3.8778\t0.6327\t",
        "Regression\t2.0000\t930.9994\t465.4997\t69.2112\t"})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
  // Two residual plots and two line fit plots.
  EXPECT_EQ(ChartParts(dir_ + "/r.xlsx"), 4);
}

// Forward: wt enters, then hp; qsec fails the entry test. Backward: qsec, then hp are eliminated.
TEST_F(NumbraProgram, StepwiseRegressionForwardAndBackward) {
  InstallSettings();
  Result fwd = Run(
      {"run", "3003", "--workbook", kMtcars, "--select", "1=A1:A33", "--select", "2=B1:D33", "--labels", "--print"});
  ASSERT_EQ(fwd.status, 0) << fwd.err;
  for (const char* line :
       {"Adding hp variable", "hp\t0.5470\t12.3813\t0.0015\t1\t29", "qsec\t0.2147\t1.3527\t0.2546",
        "No further steps meet criterion for entry.", "Final Step", "0.9093\t0.8268\t0.8148\t69.2112"})
    EXPECT_TRUE(Contains(fwd.out, line)) << line << "\n" << fwd.out;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/report-3003.xlsx"));
  Result bck = Run(
      {"run", "3004", "--workbook", kMtcars, "--select", "1=A1:A33", "--select", "2=B1:D33", "--labels", "--print"});
  ASSERT_EQ(bck.status, 0) << bck.err;
  for (const char* line : {"#3 variable (qsec) eliminated", "#1 variable (hp) eliminated", "Step 3"})
    EXPECT_TRUE(Contains(bck.out, line)) << line << "\n" << bck.out;
}

// glm(am ~ hp + wt, family = binomial): tests/reference/regression_logistic.R, shown with 4 decimals.
TEST_F(NumbraProgram, BinaryLogisticRegression) {
  InstallSettings();
  const std::string data = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/mtcars_logistic.csv";
  Result r =
      Run({"run", "3005", "--workbook", data, "--select", "1=A1:A33", "--select", "2=D1:E33", "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Process Converged", "Chi-Square\t33.1706\t", "hp (#1)\t0.0363\t0.0177\t0.0409",
                           "wt (#2)\t-8.0835\t3.0687\t0.0084", "Intercept\t18.8663", "Total\t19\t13\t32"})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
}

// Best subsets of hp, wt and qsec for mpg: wt alone, then wt and hp; the full model passes the entry test at
// 0.3 (tests/reference/regression_e2e.R). Simultaneous: mpg on the three others.
TEST_F(NumbraProgram, BestSubsetsAndSimultaneousRegression) {
  InstallSettings();
  Result best = Run({"run", "3006", "--workbook", kMtcars, "--select", "1=A1:A33", "--select", "2=B1:D33", "--labels",
                     "--option", "1=0.3", "--print"});
  ASSERT_EQ(best.status, 0) << best.err;
  for (const char* line : {"#1 variables entered in this step.", "2\twt", "#3 variables entered in this step.",
                           "R-square\t0.7528", "R-square\t0.8268", "R-square\t0.8348"})
    EXPECT_TRUE(Contains(best.out, line)) << line << "\n" << best.out;
  Result simult = Run({"run", "3007", "--workbook", kMtcars, "--select", "1=A1:D33", "--labels", "--print"});
  ASSERT_EQ(simult.status, 0) << simult.err;
  for (const char* line : {"Raw Regression Coefficients", "mpg\t0.9137\t0.8348\t47.1528", "Partial Correlations"})
    EXPECT_TRUE(Contains(simult.out, line)) << line << "\n" << simult.out;
}

// Polynomial and weighted regression open their Advanced Options with the dialog: the option flags are set in
// that first window (tests/reference/regression_linear.R and regression_e2e.R).
TEST_F(NumbraProgram, PolynomialAndWeightedRegressionTakeTheirOptionsFirst) {
  InstallSettings();
  const struct {
    const char* number;
    std::vector<std::string> args;
    std::vector<const char*> lines;
  } cases[] = {
      // The default degree 2: the window's OK alone.
      {"3002",
       {"--select", "2=B1:B33"},
       {"R-square\t0.7561\t", "Standard Error\t3.0773\t", "mpg = + 40.4091 - 0.2133 * hp + 0.0004 * hp**2",
        "Regression\t2\t", "\t44.9530\t", "Residual\t29\t274.6317\t", "Intercept\t40.4091\t2.7408\t",
        "hp**2\t0.0004\t0.0001\t"}},
      // Degree 3 set in the window.
      {"3002",
       {"--select", "2=B1:B33", "--option", "1=3"},
       {"R-square\t0.7606\t", "Standard Error\t3.1030\t", "Intercept\t44.2249\t5.9609\t", "hp\t-0.2945\t0.1178\t",
        "\t29.6487\t", "hp**3\t"}},
      // Weights qsec squared.
      {"3009",
       {"--select", "2=B1:C33", "--select", "3=D1:D33", "--option", "1=2"},
       {"R-square\t0.8229\t", "Standard Error\t47.6484\t", "mpg = 37.6025 - 0.0333 * hp - 3.9091 * wt", "\t67.3648\t",
        "Intercept\t37.6025\t1.6239\t", "hp\t-0.0333\t0.0103\t", "wt\t-3.9091\t0.6778\t"}},
      // Weights 1 / qsec, no constant.
      {"3009",
       {"--select", "2=B1:C33", "--select", "3=D1:D33", "--option", "1=-1", "--option", "2=Yes"},
       {"R-square\t0.7277\t", "Standard Error\t2.6528\t", "\t40.0826\t", "hp\t-0.0291\t0.0370\t",
        "wt\t6.5779\t1.8277\t"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ + "/r.xlsx");
    std::vector<std::string> args = {"run",      c.number,   "--workbook", kMtcars,  "--labels",
                                     "--select", "1=A1:A33", "--out",      "r.xlsx", "--print"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << c.number << "\n" << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/r.xlsx")) << c.number;
    for (const char* line : c.lines) EXPECT_TRUE(Contains(r.out, line)) << c.number << ": " << line << "\n" << r.out;
  }
}

// Best subsets of 21 predictors on 200 cases (tests/procedures/data/subsets21.csv): regsubsets' choice at 20
// predictors, the note of the first step whose best subset does not contain the previous one, and the whole run
// within seconds (well under one here; searching by refitting every subset took over thirty).
TEST_F(NumbraProgram, BestSubsetsOfTwentyOnePredictorsRunInSeconds) {
  InstallSettings();
  const std::string data = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/subsets21.csv";
  const auto start = std::chrono::steady_clock::now();
  Result r = Run({"run", "3006", "--workbook", data, "--select", "1=V1:V201", "--select", "2=A1:U201", "--labels",
                  "--option", "1=1", "--print"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LT(seconds, 20);  // generous for sanitizer builds
  for (const char* line :
       {"#20 variables entered in this step.", "R-square\t0.9465\t", "#21 variables entered in this step.",
        "The best subset of 3 variables does not lie inside that of 4: the subsets are not nested, so there is no R2 "
        "increment test."})
    EXPECT_TRUE(Contains(r.out, line)) << line;
  EXPECT_FALSE(Contains(r.out, "The best subset of 4 variables does not lie inside"));
}

}  // namespace
