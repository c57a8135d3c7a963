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
       {"Binomial exact two-sided 95% confidence interval\t6.6740% -- 65.2453%"}},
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

// The case-control study asks for its design in Advanced Options as its dialog shows: the flags set the sides,
// the matching and the level there, then the rows are typed (values: tests/reference/sample_sizes.R).
TEST_F(NumbraProgram, CaseControlSizesTakeTheirDesignFirst) {
  InstallSettings();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Odds ratio 2, 30 % exposed, the defaults power 90 and one control per case, two-sided at 5 %.
      {{"--type", "1=2", "--type", "2=30"},
       {"Alpha risk (%)\t5.0000", "Exposure among all subjects (%)\t38.0769", "Number of cases\t188",
        "Number of controls\t188.0000", "Total\t376.0000"}},
      {{"--type", "1=2", "--type", "2=30", "--type", "4=2"},
       {"Number of cases\t140", "Number of controls\t280.0000", "Total\t420.0000"}},
      {{"--type", "1=2", "--type", "2=30", "--option", "2=Yes"},
       {"Probability of an exposure-discordant pair (%)\t48.4615", "Number of exposure-discordant pairs\t91",
        "Number of pairs\t188", "Total\t376"}},
      {{"--type", "1=3", "--type", "2=10", "--type", "3=80", "--option", "1=Yes", "--alpha", "1"},
       {"Alpha risk, one-sided (%)\t1.0000", "Number of cases\t128"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ + "/r.xlsx");
    std::vector<std::string> args = {"run", "7004", "--out", "r.xlsx", "--print"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/r.xlsx"));
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
  }
  // The general level is saved as the window saves it: the next run starts from 1 %.
  Result later = Run({"run", "7004", "--type", "1=2", "--type", "2=30", "--print"});
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_TRUE(Contains(later.out, "Alpha risk (%)\t1.0000")) << later.out;
}

}  // namespace
