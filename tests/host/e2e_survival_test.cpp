// Runs the survival and dose-response procedures through the built `numbra` program as a user would.
#include <string>
#include <vector>

#include "host/program_runs.h"

namespace {

using namespace numbra::test;

class SurvivalProgram : public ProgramRuns {
 protected:
  void SetUp() override {
    ProgramRuns::SetUp();
    // A small set with tied times; a status other than 0 and 1.
    WriteFile("ties.csv",
              "time,status,x1,x2\n1,1,0.5,3\n2,1,1.2,1\n2,1,-0.3,4\n2,0,2.0,1\n3,1,0.7,5\n4,0,-1.1,9\n4,1,0.4,2\n"
              "5,1,1.5,6\n6,0,-0.8,5\n7,1,0.1,3\n");
    WriteFile("bad.csv", "time,status,x\n1,1,1\n2,2,2\n3,0,3\n");
    // Bliss's beetle data.
    WriteFile("bliss.csv",
              "dose,dead,n\n49.0569,6,59\n52.9907,13,60\n56.9115,18,62\n60.8415,28,56\n64.759,52,63\n68.691,53,59\n"
              "72.6106,61,62\n76.542,60,60\n");
    // Each column one time point: the first 8 + 8 values of the Nile's flow.
    WriteFile("series.csv", "1120,1160,963,1210,1160,1160,813,1230,1370,1140,995,935,1110,994,1020,960\n");
  }
};

const std::vector<ProgramRun> kRuns = {
    // Coefficients and the survivor function: tests/reference/cox_regression.R.
    {"Cox regression on tied times", RunOn("3008", "ties.csv", {"1=C1:D11", "2=A1:A11", "3=B1:B11"}),
     {"Cox Proportional-Hazards Regression", "Sample size\t10", "Chi-Square\t1.6368", "x1\t0.3561\t0.4943\t",
      "x2\t-0.1669\t0.2211\t", "2.0000\t0.7628", "7.0000\t0.0000"}},
    {"Cox regression with a status of 2", RunOn("3008", "bad.csv", {"1=C1:C4", "2=A1:A4", "3=B1:B4"}),
     {"Cannot do the analysis"}, {}, true},
    // The maximum-likelihood line and LD50 of tests/reference/probit.R.
    {"probit analysis", RunOn("6001", "bliss.csv", {"1=A1:A9", "2=B1:B9", "3=C1:C9"}),
     {"Probit Analysis - Finney Method [Lognormal Distribution]", "Chi-Square\t9.5134", "LD50\t59.0001\t",
      "LD50 LCL\t57.9581\tLD50 UCL\t60.0059", "Beta\t19.7279\tIntercept\t-29.9352",
      "Probit Analysis - Least squares [Normal Distribution]", "LD50\t59.3738\t"}},
    // The correlogram and the first gamma's change in level, as in tests/reference/interrupted_series.R (R's cor
    // and lm).
    {"interrupted series",
     {"run", "5003", "--workbook", "series.csv", "--select", "1=A1:H1", "--select", "2=I1:P1", "--no-labels"},
     {"Interrupted Series Analysis", "Correlogram of Pre-Treatment Raw Data", "\n1\t-0.5058\t",
      "1\t0.0100\t18,185.4671\t1,624.3505\t0.7576\t3,545.3194\t"}},
    // A single column in a phase.
    {"interrupted series of one value before",
     {"run", "5003", "--workbook", "series.csv", "--select", "1=A1", "--select", "2=I1:P1", "--no-labels"}, {}, {},
     true},
};

TEST_F(SurvivalProgram, EveryProcedureRunsToItsReportOrItsMessage) {
  for (const ProgramRun& run : kRuns) Check(run);
}

}  // namespace
