// The nonparametric procedures run through the `numbra` program as a user would: one run per procedure number.
// The figures are those of the procedure tests (tests/reference/rank_tests.R, two_by_two.R, several_samples.R)
// or the R call named beside them.
#include "host/numbra_program.h"

namespace {

using namespace numbra::test;

// Two columns of six pairs with a label row.
const char* const kPairs = "x,y\n1,2\n2,1\n3,4\n4,3\n5,6\n6,8\n";

TEST_F(NumbraProgram, RankAndPercentileRun4011) {
  InstallSettings();
  WriteFile("d.csv", kPairs);
  Result r = Run({"run", "4011", "--workbook", "d.csv", "--select", "1=A1:B7", "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Value Index\tValue\tRank\tPercentile\tRank (descending)")) << r.out;
  // y's smallest value is its second.
  EXPECT_TRUE(Contains(r.out, "2\t1.0000\t1.0000\t0.0000\t6.0000")) << r.out;
}

TEST_F(NumbraProgram, RankCorrelationsRun4005) {
  InstallSettings();
  WriteFile("d.csv", kPairs);
  Result r = Run({"run", "4005", "--workbook", "d.csv", "--select", "1=A1:A7", "--select", "2=B1:B7", "--labels",
                  "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  // cor.test(x, y, method = "spearman") gives 0.8857; Kendall's tau-b 0.7333.
  EXPECT_TRUE(Contains(r.out, "Spearman R\t0.8857")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Kendall Tau\t0.7333")) << r.out;
  // Series of different lengths: a message and no report.
  Result unequal = Run({"run", "4005", "--workbook", "d.csv", "--select", "1=A1:A7", "--select", "2=B1:B5",
                        "--labels", "--out", "u.xlsx"});
  EXPECT_EQ(unequal.status, 3) << unequal.err;
  EXPECT_TRUE(Contains(unequal.err, "Variables must be the same size.")) << unequal.err;
}

TEST_F(NumbraProgram, TwoIndependentSamplesRun4006) {
  InstallSettings();
  WriteFile("d.csv", kPairs);
  Result r = Run({"run", "4006", "--workbook", "d.csv", "--select", "1=A1:A7", "--select", "2=B1:B7", "--labels",
                  "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "U (larger)\t19.5000")) << r.out;
  // Every value but 5 is tied across the samples: ordered for the most runs, 12 (tests/reference/rank_tests_runs.py).
  EXPECT_TRUE(Contains(r.out, "Runs count R\t12")) << r.out;
}

TEST_F(NumbraProgram, TwoRelatedSamplesRun4008) {
  InstallSettings();
  WriteFile("d.csv", kPairs);
  Result r = Run({"run", "4008", "--workbook", "d.csv", "--select", "1=A1:A7", "--select", "2=B1:B7", "--labels",
                  "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "N\t6\tT\t6.0000\tZ\t0.9435")) << r.out;
}

TEST_F(NumbraProgram, TwoByTwoTableRun4001WithTypedCounts) {
  InstallSettings();
  Result r = Run({"run", "4001", "--type", "1=3", "--type", "2=1", "--type", "3=1", "--type", "4=3", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "Frequencies, row 1\t3\t1\t4")) << r.out;
  // fisher.test(matrix(c(3, 1, 1, 3), 2), alternative = "greater"): 17/70.
  EXPECT_TRUE(Contains(r.out, "Fisher exact p\t0.2429")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Chi-square (df=1)\t2.0000\t0.1573")) << r.out;
  // A negative count is no count: a message and no report.
  Result negative = Run({"run", "4001", "--type", "1=3", "--type", "2=-1", "--type", "3=1", "--type", "4=3",
                         "--out", "n.xlsx"});
  EXPECT_EQ(negative.status, 3) << negative.err;
  EXPECT_TRUE(Contains(negative.err, "Cannot do the analysis.")) << negative.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/n.xlsx"));
}

// Three 0/1 series of six cases.
const char* const kBinary = "a,b,c\n1,0,1\n0,0,1\n1,1,1\n0,0,0\n1,0,1\n1,0,0\n";

TEST_F(NumbraProgram, SeveralIndependentSamplesRun4007) {
  InstallSettings();
  WriteFile("q.csv", kBinary);
  Result r = Run({"run", "4007", "--workbook", "q.csv", "--select", "1=A1:C7", "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  // kruskal.test(list(a, b, c))$statistic: 3.777778.
  EXPECT_TRUE(Contains(r.out, "H (corrected)\t3.7778")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Total: observed\t6\t6\t6\t18")) << r.out;
}

TEST_F(NumbraProgram, SeveralRelatedSamplesRun4009) {
  InstallSettings();
  WriteFile("q.csv", kBinary);
  Result r = Run({"run", "4009", "--workbook", "q.csv", "--select", "1=A1:C7", "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  // friedman.test(cbind(a, b, c))$statistic: 4.5.
  EXPECT_TRUE(Contains(r.out, "Chi-Square\t4.5000")) << r.out;
  EXPECT_TRUE(Contains(r.out, "b\t1.5000\t9.0000\t0.1667")) << r.out;
}

TEST_F(NumbraProgram, CochranQRun4010) {
  InstallSettings();
  WriteFile("q.csv", kBinary);
  Result r = Run({"run", "4010", "--workbook", "q.csv", "--select", "1=A1:C7", "--labels", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  // (k - 1)(k sum G^2 - (sum G)^2) / (k sum L - sum L^2) = 2 (99 - 81) / (27 - 19).
  EXPECT_TRUE(Contains(r.out, "Test Statistics Q\t4.5000\tSample size\t6")) << r.out;
  WriteFile("bad.csv", "a,b\n1,0\n2,1\n0,1\n");
  Result bad = Run({"run", "4010", "--workbook", "bad.csv", "--select", "1=A1:B4", "--labels", "--out", "b.xlsx"});
  EXPECT_EQ(bad.status, 3) << bad.err;
  EXPECT_TRUE(Contains(bad.err, "Cannot do the analysis. Check the data.")) << bad.err;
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
