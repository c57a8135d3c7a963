// End-to-end runs of what the host tells a user: the reason a run ended without a report and without a message,
// the text cells skipped where numbers are read, references as a spreadsheet user types them (whole columns and
// rows, and ones past the sheet), the saved settings a run changed, and the procedures found by a word.
#include <string>
#include <vector>

#include "host/numbra_program.h"

namespace numbra::test {
namespace {

// A column with texts among its numbers, a column of text, and a sheet whose data end at B5.
const char* kMixed = "x,g\n1,a\nn/a,b\n3,c\n-,d\n";

TEST_F(NumbraProgram, ARunWithoutAReportOrAMessageNamesTheRowThatGaveNoNumbers) {
  InstallSettings();
  WriteFile("mixed.csv", kMixed);
  const struct {
    std::string select;
    const char* reason;
  } cases[] = {
      {"1=C1:C5", "input row 1 (--select 1=C1:C5) gave no numbers: mixed!C1:C5 lies beyond the data of sheet mixed, "
                  "which end at B5"},
      {"1=A7:A9", "gave no numbers: mixed!A7:A9 lies beyond the data of sheet mixed, which end at B5"},
      {"1=B1:B5", "input row 1 (--select 1=B1:B5) gave no numbers: mixed!B1:B5 holds text only (4 cells; the first "
                  "is B2: 'a')"},
  };
  for (const auto& c : cases) {
    Result r = Run({"run", "1001", "--workbook", "mixed.csv", "--labels", "--select", c.select});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, c.reason)) << c.reason << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, "procedure 1001 ended without a report")) << r.err;
  }
  // Within the data, an empty part of the sheet: a second sheet-sized csv with a blank column.
  WriteFile("gap.csv", "x,,y\n1,,2\n3,,4\n");
  Result gap = Run({"run", "1001", "--workbook", "gap.csv", "--labels", "--select", "1=B1:B3"});
  EXPECT_EQ(gap.status, 3) << gap.err;
  EXPECT_TRUE(Contains(gap.err, "gave no numbers: the cells of gap!B1:B3 are empty")) << gap.err;
}

// A run that ends with the procedure's own message adds the row that caused it, which the message does not name;
// where the rows are sound (a constant predictor), the message is the only reason.
TEST_F(NumbraProgram, AProceduresOwnMessageIsFollowedByTheRowThatCausedIt) {
  InstallSettings();
  WriteFile("mixed.csv", kMixed);
  Result r = Run({"run", "1013", "--workbook", "mixed.csv", "--labels", "--select", "1=A1:A5", "--select", "2=C1:C5"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, "Cannot do the analysis")) << r.err;
  EXPECT_TRUE(Contains(r.err, "input row 2 (--select 2=C1:C5) gave no values: mixed!C1:C5 lies beyond the data"))
      << r.err;
  WriteFile("constant.csv", "x,y\n1,2\n1,3\n1,5\n1,4\n");
  Result constant =
      Run({"run", "3001", "--workbook", "constant.csv", "--labels", "--select", "1=B1:B5", "--select", "2=A1:A5"});
  EXPECT_EQ(constant.status, 3) << constant.err;
  EXPECT_TRUE(Contains(constant.err, "Zero variance found")) << constant.err;
  EXPECT_FALSE(Contains(constant.err, "input row")) << constant.err;
}

TEST_F(NumbraProgram, TextCellsSkippedAmongNumbersAreCountedWithTheFirst) {
  InstallSettings();
  WriteFile("mixed.csv", kMixed);
  Result r = Run({"run", "1001", "--workbook", "mixed.csv", "--labels", "--select", "1=A1:A5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "input row 1: 2 cells of mixed!A1:A5 hold text and were skipped; the first is A3: 'n/a'"))
      << r.err;
  // Without labels the header is one more text; a text row (group labels) is never counted.
  Result plain = Run({"run", "1001", "--workbook", "mixed.csv", "--no-labels", "--select", "1=A1:A5"});
  EXPECT_TRUE(Contains(plain.err, "3 cells of mixed!A1:A5 hold text and were skipped; the first is A1: 'x'")) << plain.err;
  Result groups = Run({"run", "1013", "--workbook", "mixed.csv", "--labels", "--select", "1=A1:A5", "--select",
                       "2=B1:B5"});
  EXPECT_TRUE(Contains(groups.err, "input row 1: 2 cells")) << groups.err;
  EXPECT_FALSE(Contains(groups.err, "input row 2:")) << groups.err;
}

// Whole columns and rows read their used part: the same report as the range written out; a range past the
// sheet's limits is refused by its row or column.
TEST_F(NumbraProgram, WholeColumnsAndRowsReadTheirUsedPart) {
  InstallSettings();
  WriteFile("values.csv", "x,y\n1,2\n3,5\n6,7\n");
  const struct {
    std::vector<std::string> whole, written;
  } cases[] = {
      {{"--workbook", kSample, "--labels", "--select", "1=Sample!A:C"}, {"--workbook", kSample, "--labels", "--select", "1=Sample!A1:C31"}},
      {{"--workbook", kSample, "--labels", "--select", "1=$B:$B"}, {"--workbook", kSample, "--labels", "--select", "1=B1:B31"}},
      {{"--workbook", "values.csv", "--no-labels", "--select", "1=2:4"}, {"--workbook", "values.csv", "--no-labels", "--select", "1=A2:B4"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> whole{"run", "1001", "--print"}, written{"run", "1001", "--print"};
    whole.insert(whole.end(), c.whole.begin(), c.whole.end());
    written.insert(written.end(), c.written.begin(), c.written.end());
    Result a = Run(whole), b = Run(written);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_TRUE(Contains(a.out, "Count\t")) << a.out;
    EXPECT_EQ(a.out, b.out) << c.whole.back();
  }
  for (const auto& [ref, message] : {std::pair{"1=A1:A2000000", "--select 1=A1:A2000000: row 2000000 is beyond the sheet's last row, 1048576"},
                                     {"1=Sample!XFE1:XFE9", "column XFE is beyond the sheet's last column, XFD"}}) {
    Result r = Run({"run", "1001", "--workbook", kSample, "--select", ref});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, message)) << r.err;
  }
}

// A run whose flags change a saved general option says which, once; the same flags again change nothing and say
// nothing, and an option the settings do not keep (--hide-zeros) is not named.
TEST_F(NumbraProgram, SettingsARunChangesAreSaid) {
  InstallSettings();
  const struct {
    std::vector<std::string> flags;
    const char* line;  // nullptr: no such line
  } cases[] = {
      {{"--decimals", "6", "--alpha", "1"}, "numbra: this run saved --alpha 1, --decimals 6 in the settings; later runs start from them\n"},
      {{"--decimals", "6", "--alpha", "1"}, nullptr},
      {{"--hide-zeros", "yes"}, nullptr},
      {{"--missing", "remove", "--scientific", "yes", "--decimals", "6"},
       "numbra: this run saved --missing remove, --scientific yes in the settings; later runs start from them\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"run", "1001", "--workbook", kSample, "--labels", "--select", "1=A1:C31"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.line) EXPECT_TRUE(Contains(r.err, c.line)) << r.err;
    else EXPECT_FALSE(Contains(r.err, "in the settings")) << r.err;
  }
}

// `numbra help WORD` lists the procedures whose title, description, tests or input rows hold the word, in any case; a word
// no procedure holds is named, status 2. The words of the help's headings and options find nothing of their own.
TEST_F(NumbraProgram, HelpFindsProceduresByAWord) {
  InstallSettings();
  const struct {
    const char* word;
    std::vector<const char*> found;
  } cases[] = {
      {"mann", {"4006\tComparing Two Independent Samples\n"}},
      {"KENDALL", {"4005\tRank Correlations\n"}},
      {"welch", {"1003\tComparing Means\n"}},
      {"cox", {"3008\tCox Proportional-Hazards Regression\n"}},
      {"survival time", {"3008\t"}},
  };
  for (const auto& c : cases) {
    Result r = Run({"help", c.word});
    EXPECT_EQ(r.status, 0) << c.word << "\n" << r.err;
    for (const char* line : c.found) EXPECT_TRUE(Contains(r.out, line)) << c.word << "\n" << r.out;
  }
  for (const char* word : {"zzyzx", "--hide-zeros", "Example"}) {
    Result r = Run({"help", word});
    EXPECT_NE(r.status, 0) << word << "\n" << r.out;
    EXPECT_EQ(r.out, "") << word;
  }
  Result none = Run({"help", "zzyzx"});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(Contains(none.err, "no procedure's title, description, tests or input rows hold 'zzyzx' as whole words")) << none.err;
}

// `numbra help 1003` names each test its window offers with the script line that picks it, and how the difference
// and the level are set; the line it names picks the test (Welch's gives its own report).
TEST_F(NumbraProgram, HelpNamesTheCompareMeansTestsAndTheLinesThatPickThem) {
  InstallSettings();
  Result help = Run({"help", "1003"});
  ASSERT_EQ(help.status, 0) << help.err;
  for (const char* line : {"choose cbTTestType N", "0. \"Two-Sample T-Test Assuming Equal Variances (homoscedastic)\": the pooled",
                           "1. \"Two-Sample T-Test Assuming Unequal Variances (heteroscedastic)\": Welch's t-test",
                           "2. \"Paired Two-Sample T-Test\": the paired t-test", "set gsHypMeanDiff TEXT", "--alpha PERCENT"})
    EXPECT_TRUE(Contains(help.out, line)) << line << "\n" << help.out;
  WriteFile("welch.txt", "choose cbTTestType 1\n");
  const std::vector<std::string> rows{"run", "1003", "--workbook", kSample, "--labels", "--select", "1=Sample!A1:A31",
                                      "--select", "5=Sample!B1:B31", "--print"};
  std::vector<std::string> welch = rows;
  welch.insert(welch.end(), {"--script", "welch.txt"});
  Result pooled = Run(rows), unequal = Run(welch);
  ASSERT_EQ(pooled.status, 0) << pooled.err;
  ASSERT_EQ(unequal.status, 0) << unequal.err;
  EXPECT_NE(pooled.out, unequal.out);
}

}  // namespace
}  // namespace numbra::test
