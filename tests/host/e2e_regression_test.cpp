// The regression procedures run through `numbra run` on R's mtcars (tests/procedures/data/mtcars.csv), with their
// charts in the saved workbook. Expected numbers: tests/reference/regression_e2e.R, regression_logistic.R and
// regression_linear.R.
#include <chrono>
#include <string>
#include <vector>

#include "host/program_runs.h"

namespace {

using namespace numbra::test;

const std::string kMtcars = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/mtcars.csv";
const std::string kMtcarsLogistic = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/mtcars_logistic.csv";

// The number of chart parts in a saved workbook: their names stand uncompressed in the package's directory.
int ChartParts(const std::string& path) {
  const std::string book = Slurp(path);
  int count = 0;
  while (Contains(book, "xl/charts/chart" + std::to_string(count + 1) + ".xml")) ++count;
  return count;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct RegressionRun {
  ProgramRun run;
  int charts = -1;  // chart parts of the saved report; -1: not counted
};

const std::vector<RegressionRun> kRuns = {
    // Two residual plots and two line fit plots.
    {{"linear regression with its charts",
      With(RunOn("3001", kMtcars, {"1=A1:A33", "2=B1:C33"}), {"--option", "1=Yes", "--option", "2=Yes"}),
      {"R-square\t0.8268\t", "Standard Error\t2.5934\t", "mpg = 37.2273 - 0.0318 * hp - 3.8778 * wt",
       "Intercept\t37.2273\t1.5988\t", "hp\t-0.0318\t0.0090\t", "wt\t-3.8778\t0.6327\t",
       "Regression\t2.0000\t930.9994\t465.4997\t69.2112\t"}},
     4},
    // Forward: wt enters, then hp (its partial correlation given wt negative, as its coefficient); qsec fails
    // the entry test.
    {{"stepwise forward", RunOn("3003", kMtcars, {"1=A1:A33", "2=B1:D33"}),
      {"Adding hp variable", "hp\t-0.5470\t12.3813\t0.0015\t1\t29", "qsec\t0.2147\t1.3527\t0.2546",
       "No further steps meet criterion for entry.", "Final Step", "0.9093\t0.8268\t0.8148\t69.2112"}}},
    // Backward: qsec, then hp are eliminated.
    {{"stepwise backward", RunOn("3004", kMtcars, {"1=A1:A33", "2=B1:D33"}),
      {"#3 variable (qsec) eliminated", "#1 variable (hp) eliminated", "Step 3"}}},
    // glm(am ~ hp + wt, family = binomial), shown with 4 decimals.
    {{"binary logistic regression", RunOn("3005", kMtcarsLogistic, {"1=A1:A33", "2=D1:E33"}),
      {"Process Converged", "Chi-Square\t33.1706\t", "hp (#1)\t0.0363\t0.0177\t0.0409", "wt (#2)\t-8.0835\t3.0687\t0.0084",
       "Intercept\t18.8663", "Total\t19\t13\t32"}}},
    // Best subsets of hp, wt and qsec for mpg: wt alone, then wt and hp; the full model passes the entry test at
    // 0.3.
    {{"best subsets", With(RunOn("3006", kMtcars, {"1=A1:A33", "2=B1:D33"}), {"--option", "1=0.3"}),
      {"#1 variables entered in this step.", "2\twt", "#3 variables entered in this step.", "R-square\t0.7528",
       "R-square\t0.8268", "R-square\t0.8348"}}},
    // Simultaneous: mpg on the three others.
    {{"simultaneous", RunOn("3007", kMtcars, {"1=A1:D33"}),
      {"Raw Regression Coefficients", "mpg\t0.9137\t0.8348\t47.1528", "Partial Correlations"}}},
    // Polynomial and weighted regression open their Advanced Options with the dialog: the option flags are set in
    // that first window. The default degree 2: the window's OK alone.
    {{"polynomial of the default degree", RunOn("3002", kMtcars, {"1=A1:A33", "2=B1:B33"}),
      {"R-square\t0.7561\t", "Standard Error\t3.0773\t", "mpg = + 40.4091 - 0.2133 * hp + 0.0004 * hp**2",
       "Regression\t2\t", "\t44.9530\t", "Residual\t29\t274.6317\t", "Intercept\t40.4091\t2.7408\t",
       "hp**2\t0.0004\t0.0001\t"}}},
    {{"polynomial of degree 3", With(RunOn("3002", kMtcars, {"1=A1:A33", "2=B1:B33"}), {"--option", "1=3"}),
      {"R-square\t0.7606\t", "Standard Error\t3.1030\t", "Intercept\t44.2249\t5.9609\t", "hp\t-0.2945\t0.1178\t",
       "\t29.6487\t", "hp**3\t"}}},
    {{"weights qsec squared",
      With(RunOn("3009", kMtcars, {"1=A1:A33", "2=B1:C33", "3=D1:D33"}), {"--option", "1=2"}),
      {"R-square\t0.8229\t", "Standard Error\t47.6484\t", "mpg = 37.6025 - 0.0333 * hp - 3.9091 * wt", "\t67.3648\t",
       "Intercept\t37.6025\t1.6239\t", "hp\t-0.0333\t0.0103\t", "wt\t-3.9091\t0.6778\t"}}},
    {{"weights 1 / qsec, no constant",
      With(RunOn("3009", kMtcars, {"1=A1:A33", "2=B1:C33", "3=D1:D33"}), {"--option", "1=-1", "--option", "2=Yes"}),
      {"R-square\t0.7277\t", "Standard Error\t2.6528\t", "\t40.0826\t", "hp\t-0.0291\t0.0370\t",
       "wt\t6.5779\t1.8277\t"}}},
};

class RegressionProgram : public ProgramRuns {};

TEST_F(RegressionProgram, EveryProcedureRunsToItsReport) {
  for (const RegressionRun& r : kRuns) {
    Check(r.run);
    if (r.charts >= 0) {
      EXPECT_EQ(ChartParts(dir_ + "/report.xlsx"), r.charts) << r.run.name;
    }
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
