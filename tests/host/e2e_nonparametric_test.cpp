// The nonparametric procedures run through the `numbra` program as a user would: one run per procedure number.
// The figures are those of the procedure tests (tests/reference/rank_tests.R, two_by_two.R, several_samples.R)
// or the R call named beside them.
#include <string>
#include <vector>

#include "host/program_runs.h"

namespace {

using namespace numbra::test;

// Two columns of six pairs with a label row.
const char* const kPairs = "x,y\n1,2\n2,1\n3,4\n4,3\n5,6\n6,8\n";
// Three 0/1 series of six cases.
const char* const kBinary = "a,b,c\n1,0,1\n0,0,1\n1,1,1\n0,0,0\n1,0,1\n1,0,0\n";

class NonparametricProgram : public ProgramRuns {
 protected:
  void SetUp() override {
    ProgramRuns::SetUp();
    WriteFile("pairs.csv", kPairs);
    WriteFile("binary.csv", kBinary);
    WriteFile("bad.csv", "a,b\n1,0\n2,1\n0,1\n");  // 0/1 series holding a 2
  }
};

const std::vector<ProgramRun> kRuns = {
    // y's smallest value is its second.
    {"rank and percentile", RunOn("4011", "pairs.csv", {"1=A1:B7"}),
     {"Value Index\tValue\tRank\tPercentile\tRank (descending)", "2\t1.0000\t1.0000\t0.0000\t6.0000"}},
    // cor.test(x, y, method = "spearman") gives 0.8857; Kendall's tau-b 0.7333.
    {"rank correlations", RunOn("4005", "pairs.csv", {"1=A1:A7", "2=B1:B7"}), {"Spearman R\t0.8857", "Kendall Tau\t0.7333"}},
    {"rank correlations of series of different lengths", RunOn("4005", "pairs.csv", {"1=A1:A7", "2=B1:B5"}),
     {"Variables must be the same size."}, {}, true},
    {"two independent samples", RunOn("4006", "pairs.csv", {"1=A1:A7", "2=B1:B7"}),
     // Every value but 5 is tied across the samples: ordered for the most runs, 12 (tests/reference/rank_tests_runs.py).
     {"U (larger)\t19.5000", "Runs count R\t12"}},
    {"two related samples", RunOn("4008", "pairs.csv", {"1=A1:A7", "2=B1:B7"}), {"N\t6\tT\t6.0000\tZ\t0.9435"}},
    // fisher.test(matrix(c(3, 1, 1, 3), 2), alternative = "greater"): 17/70.
    {"two-by-two table of typed counts", {"run", "4001", "--type", "1=3", "--type", "2=1", "--type", "3=1", "--type", "4=3"},
     {"Frequencies, row 1\t3\t1\t4", "Fisher exact p\t0.2429", "Chi-square (df=1)\t2.0000\t0.1573"}},
    // A negative count is no count.
    {"two-by-two table with a negative count",
     {"run", "4001", "--type", "1=3", "--type", "2=-1", "--type", "3=1", "--type", "4=3"},
     {"Cannot do the analysis."}, {}, true},
    // kruskal.test(list(a, b, c))$statistic: 3.777778.
    {"several independent samples", RunOn("4007", "binary.csv", {"1=A1:C7"}),
     {"H (corrected)\t3.7778", "Total: observed\t6\t6\t6\t18"}},
    // friedman.test(cbind(a, b, c))$statistic: 4.5.
    {"several related samples", RunOn("4009", "binary.csv", {"1=A1:C7"}), {"Chi-Square\t4.5000", "b\t1.5000\t9.0000\t0.1667"}},
    // (k - 1)(k sum G^2 - (sum G)^2) / (k sum L - sum L^2) = 2 (99 - 81) / (27 - 19).
    {"Cochran's Q", RunOn("4010", "binary.csv", {"1=A1:C7"}), {"Test Statistics Q\t4.5000\tSample size\t6"}},
    {"Cochran's Q of values other than 0 and 1", RunOn("4010", "bad.csv", {"1=A1:B4"}),
     {"Cannot do the analysis. Check the data."}, {}, true},
};

TEST_F(NonparametricProgram, EveryProcedureRunsToItsReportOrItsMessage) {
  for (const ProgramRun& run : kRuns) Check(run);
}

// A range without any number, empty or all text, shows the read-error box in every procedure of the family.
TEST_F(NumbraProgram, RangesWithoutNumbersShowTheReadError) {
  InstallSettings();
  WriteFile("t.csv", "a,b,c\nx,y,z\nq,w,e\n,,\n");
  const std::vector<std::vector<std::string>> runs = {
      {"4007", "--select", "1=A1:C3"}, {"4011", "--select", "1=A1:C3"}, {"4011", "--select", "1=A4:C4"},
      {"5003", "--select", "1=A1:C3", "--select", "2=A1:C3"}};
  for (const auto& run : runs) {
    std::vector<std::string> args = {"run", run[0], "--workbook", "t.csv", "--no-labels", "--out", "o.xlsx"};
    args.insert(args.end(), run.begin() + 1, run.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 3) << run[0] << r.err;
    EXPECT_TRUE(Contains(r.err, "Cannot do the analysis. Check the variables and options for analysis.")) << r.err;
  }
}

}  // namespace
