// The sample-size procedures run end to end from typed numbers (values: tests/reference/sample_sizes.R).
#include "host/numbra_program.h"

namespace {

using namespace numbra::test;

TEST_F(NumbraProgram, SampleSizesRunFromTypedNumbers) {
  InstallSettings();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"run", "7001", "--type", "1=5", "--out", "r7001.xlsx"},
       {"Population size\tInfinite", "n\t385", "n * prevalence\t193",
        "95% binomial exact confidence interval\t45.0212% -- 55.2365%"}},
      {{"run", "7002", "--type", "1=3", "--type", "2=10", "--out", "r7002.xlsx"},
       {"Binomial exact one-sided 95.0000 confidence interval\t6.6740% -- 65.2453%"}},
      {{"run", "7003", "--type", "1=10", "--type", "2=5", "--type", "3=0.9", "--out", "r7003.xlsx"}, {"n\t78"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--print");
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << c.args[1] << "\n" << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + c.args.back())) << c.args[1];
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
  }
}

TEST_F(NumbraProgram, SampleSizeWithNoFiniteAnswerEndsWithAMessage) {
  InstallSettings();
  Result r = Run({"run", "7003", "--type", "1=0", "--type", "2=1"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, "Incorrect value of 'Prevalence (%)' : '0'.")) << r.err;
}

}  // namespace
