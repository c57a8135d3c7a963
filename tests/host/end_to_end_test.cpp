// Runs the built `numbra` program as a user would.
#include <set>
#include <sstream>

#include "frame/globals.h"
#include "host/numbra_program.h"

namespace {

using namespace numbra::test;

TEST_F(NumbraProgram, MissingWorkbookIsNamedWithStatus2) {
  const std::string missing = dir_ + "/no-such-book.xlsx";
  Result r = Run({"run", "1001", "--workbook", missing});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/report-1001.xlsx"));
}

TEST_F(NumbraProgram, NonSpreadsheetFileIsNamedWithStatus2) {
  const std::string damaged = std::string(NUMBRA_TEST_DATA) + "/damaged.xlsx";
  Result r = Run({"run", "1001", "--workbook", damaged});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(damaged), std::string::npos) << r.err;
}

TEST_F(NumbraProgram, UsageErrorsAndHelp) {
  Result bad = Run({"run", "1001", "--alpha", "abc"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--alpha"), std::string::npos) << bad.err;
  Result none = Run({});
  EXPECT_EQ(none.status, 2);
  Result help = Run({"help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("numbra run NUMBER"), std::string::npos) << help.out;
}

// Counts and means of the sample's columns: tests/reference/sample_workbook.py.
TEST_F(NumbraProgram, RunsDescriptiveStatisticsOnTheSampleAndSavesTheReport) {
  InstallSettings();
  Result r = Run({"run", "1001", "--workbook", kSample, "--select", "1=Sample!$A$1:$C$31", "--labels", "--out",
                  "r.xlsx", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/r.xlsx"));
  EXPECT_TRUE(Contains(r.err, "report saved to r.xlsx")) << r.err;
  for (const char* line : {"Variable #1 (Height)", "Variable #2 (Weight)", "Variable #3 (Age)", "Count\t28\t",
                           "Mean\t171.0107\t", "Mean\t63.7069\t", "Mean\t43.5172\t", "Count\t29\t"})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;

  // Without the labels switch the label row is no data and the columns are numbered.
  Result plain = Run({"run", "1001", "--workbook", kSample, "--select", "1=A1:A31", "--no-labels", "--print"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/report-1001.xlsx"));
  EXPECT_TRUE(Contains(plain.out, "Variable #1 (Var1)")) << plain.out;
  EXPECT_TRUE(Contains(plain.out, "Count\t28\t")) << plain.out;
}

TEST_F(NumbraProgram, GeneralOptionsReachTheReportAndTheSettings) {
  InstallSettings();
  Result r = Run({"run", "1013", "--workbook", kSample, "--select", "1=A1:A31", "--select", "2=D1:D31", "--labels",
                  "--alpha", "1", "--decimals", "3", "--option", "3=5", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "1.000%")) << r.out;
  EXPECT_TRUE(Contains(r.out, "(Height - A)")) << r.out;
  const std::string user = Slurp(dir_ + "/user.reg");
  EXPECT_TRUE(Contains(user, "\"Precision\"=dword:00000003")) << user;
  EXPECT_TRUE(Contains(user, "\"ReliabilityLevel\"=dword:00000003")) << user;
  // The next run reads them back.
  Result next = Run({"run", "1001", "--workbook", kSample, "--select", "1=A1:A31", "--labels", "--print"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(Contains(next.out, "Mean\t171.011\t")) << next.out;

  // The switches of the window: scientific notation and missing-value handling are stored, trailing zeros not.
  Result switches = Run({"run", "1001", "--workbook", kSample, "--select", "1=A1:A31", "--labels", "--scientific",
                         "yes", "--missing", "remove", "--hide-zeros", "yes", "--print"});
  ASSERT_EQ(switches.status, 0) << switches.err;
  // Three decimals, the trailing zero hidden.
  EXPECT_TRUE(Contains(switches.out, "Mean\t1.71E+2\t")) << switches.out;
  const std::string after = Slurp(dir_ + "/user.reg");
  EXPECT_TRUE(Contains(after, "\"OutputOpts_ScientificNotation\"=dword:00000001")) << after;
  EXPECT_TRUE(Contains(after, "\"SelectSource.IgnoreNonNumeric\"=dword:00000001")) << after;
  EXPECT_FALSE(Contains(after, "HideTrailingZeros")) << after;
}

TEST_F(NumbraProgram, ADialogThatCannotOpenIsReported) {
  InstallSettings();
  ASSERT_EQ(Run({"list"}).status, 0);  // the first start copies the settings into the user's hive
  // A settings value the dialog needs goes missing.
  std::string user = Slurp(dir_ + "/user.reg"), kept;
  std::istringstream lines(user);
  for (std::string line; std::getline(lines, line);)
    if (!Contains(line, "SelectSource.LabelsInFirstRow")) kept += line + "\n";
  ASSERT_NE(kept, user);
  WriteFile("user.reg", kept);
  Result r = Run({"run", "1001", "--workbook", kSample, "--select", "1=A1:A31"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, "SelectSource.LabelsInFirstRow")) << r.err;  // the error box names the value
  EXPECT_TRUE(Contains(r.err, "the dialog of procedure 1001 did not open")) << r.err;
}

TEST_F(NumbraProgram, ListShowsTheProcedures) {
  InstallSettings();
  Result r = Run({"list"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "\n7004\tSample Size for a Case-Control Study\n")) << r.out;
  // One line a procedure, in number order; every family adds its own lines.
  EXPECT_TRUE(Contains(r.out, "\n4001\t2x2 Tables Analysis\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\n4005\tRank Correlations\n4006\tComparing Two Independent "
                              "Samples\n4007\tComparing Multiple Independent Samples\n4008\tComparing Two Related "
                              "Samples\n4009\tComparing Multiple Related Samples\n4010\tCochran's Q Test\n4011\tRank "
                              "and Percentile\n"))
      << r.out;
  // Titles that several procedures share take a few words that tell them apart.
  EXPECT_TRUE(Contains(r.out, "1001\tDescriptive Statistics (of one or more columns)\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "1013\tDescriptive Statistics (of one column split by group labels)\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "4002\tChi Square Test (row and column labels, one case per pair)\n4003\tChi Square "
                              "Test (row and column labels with a frequency per pair)\n4004\tChi Square Test (row "
                              "and column labels with a proportion per pair and a typed total)\n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out,
            "2001\tAnalysis of Variance (One-Way) (short form, one group per column)\n2002\tAnalysis of Variance "
            "(One-Way) (full form, one group per column)\n2003\tAnalysis of Variance (One-Way) (full form, a response "
            "column and a factor column)\n2004\tTwo-way ANOVA\n2005\tThree-way ANOVA\n"
            "2006\tMixed Treatment by Subjects ANOVA\n2007\tMixed ANOVA with Two Treatments\n"
            "2008\tWithin Subjects ANOVA\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "3001\tLinear Regression\n3002\tPolynomial Regression\n3003\tStepwise Forward "
                              "Regression\n3004\tStepwise Backward Regression\n3005\tBinary Logistic Regression\n"
                              "3006\tBest Subsets Regression\n3007\tSimultaneous Regression\n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "3009\tWeighted Least Squares Regression\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "5001\t")) << r.out;
  EXPECT_TRUE(Contains(r.out, "10001\t")) << r.out;
  EXPECT_TRUE(Contains(r.out, "20103\t")) << r.out;
  EXPECT_TRUE(Contains(r.out, "3008\tCox Proportional-Hazards Regression\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "5003\tInterrupted Series Analysis\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "6001\tProbit Analysis\n")) << r.out;
  EXPECT_LT(r.out.find("1001\t"), r.out.find("1013\t")) << r.out;
  // A library that cannot start offers nothing.
  std::filesystem::remove(dir_ + "/machine.reg");
  std::filesystem::remove(dir_ + "/user.reg");
  Result broken = Run({"run", "1001", "--workbook", kSample, "--select", "1=A1:A31"});
  EXPECT_EQ(broken.status, 1) << broken.err;
  EXPECT_TRUE(Contains(broken.err, "start-up")) << broken.err;
  Result brokenList = Run({"list"});
  EXPECT_EQ(brokenList.status, 1) << brokenList.err;
  EXPECT_EQ(brokenList.out, "");
  EXPECT_TRUE(Contains(brokenList.err, "start-up failed")) << brokenList.err;
}

TEST_F(NumbraProgram, RunsThatEndWithoutAReport) {
  InstallSettings();
  WriteFile("cancel.txt", "# the user changes their mind\nclick frameBottom.btnCancel\n");
  WriteFile("pick.txt", "focus seValues#1\nkey Ctrl+Enter\nselect Sample!A1:A31\n");
  WriteFile("bad.txt", "focus seValues#1\nclick nothing\n");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--select", "1=Nope!A1:B3"}, 2, "--select 1=Nope!A1:B3: 'Nope!A1:B3': no sheet named 'Nope'"},
      {{"--select", "2=A1:B3"}, 2, "--select 2=A1:B3: the dialog has no input row 2 (it has 1 row)"},
      {{"--type", "1=5"}, 2, "--type 1=5: input row 1 takes a range"},
      {{"--select", "1=A1:A31", "--option", "4=1"}, 2, "--option 4=1: the procedure has 3 advanced options"},
      {{"--select", "1=A1:A31", "--option", "3=abc"}, 2, "'Number of intervals' takes an integer, not 'abc'"},
      // Hexadecimal is no integer in the option grid.
      {{"--select", "1=A1:A31", "--option", "3=$10"}, 2, "'Number of intervals' takes an integer, not '$10'"},
      {{"--select", "1=A1:A31", "--alpha", "3"}, 2, "takes one of 10%, 5%, 2%, 1%, 0.1%, not '3%'"},
      {{"--select", "1=A1:A31", "--script", "bad.txt"}, 2, "bad.txt:2: click nothing: no control named 'nothing'"},
      {{"--select", "1=A1:A31", "--script", "cancel.txt"}, 3, "the run was cancelled"},
      {{}, 3, "the dialog refused OK: input row 1 is required and empty"},
      // The option is taken, and the procedure itself rejects it.
      {{"--select", "1=A1:A31", "--option", "3=2"}, 3, "Incorrect value of 'Number of intervals' : '2'."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"run", "1001", "--workbook", kSample};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/report-1001.xlsx")) << c.message;
  }
  Result unknown = Run({"run", "9999", "--workbook", kSample});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(Contains(unknown.err, "there is no procedure 9999")) << unknown.err;

  // The script alone can do what the flags do.
  Result scripted = Run({"run", "1001", "--workbook", kSample, "--script", "pick.txt", "--labels", "--print"});
  EXPECT_EQ(scripted.status, 0) << scripted.err;
  EXPECT_TRUE(Contains(scripted.out, "Variable #1 (Height)")) << scripted.out;
}

}  // namespace

// A report file that is one of the run's workbooks (by its own path, another path, a link, or as a later report's
// FILE-k.xlsx) is refused before the run, and the workbook stays as it was, byte for byte.
TEST_F(NumbraProgram, AReportNeverReplacesAnInput) {
  InstallSettings();
  namespace fs = std::filesystem;
  fs::create_directory(dir_ + "/sub");
  fs::copy_file(kSample, dir_ + "/in.xlsx");
  fs::copy_file(kSample, dir_ + "/r-2.xlsx");
  fs::create_symlink(dir_ + "/in.xlsx", dir_ + "/link.xlsx");
  fs::create_hard_link(dir_ + "/in.xlsx", dir_ + "/sub/hard.xlsx");
  const std::string original = Slurp(kSample);
  struct Case {
    std::string workbook, out, named;
  };
  const Case cases[] = {{"in.xlsx", "in.xlsx", "in.xlsx"},
                        {"in.xlsx", "./sub/../in.xlsx", "./sub/../in.xlsx"},
                        {"link.xlsx", "in.xlsx", "in.xlsx"},
                        {"in.xlsx", "link.xlsx", "link.xlsx"},
                        {"in.xlsx", "sub/hard.xlsx", "sub/hard.xlsx"},
                        {"r-2.xlsx", "r.xlsx", "r-2.xlsx"},
                        {dir_ + "/in.xlsx", "sub/../link.xlsx", "sub/../link.xlsx"}};
  for (const Case& c : cases) {
    Result r = Run({"run", "1001", "--workbook", c.workbook, "--select", "1=A1:C31", "--labels", "--out", c.out});
    EXPECT_EQ(r.status, 2) << c.workbook << " " << c.out << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, "'" + c.named + "'") && Contains(r.err, "'" + c.workbook + "'")) << r.err;
    EXPECT_FALSE(Contains(r.err, "report saved")) << r.err;
    for (const char* file : {"/in.xlsx", "/r-2.xlsx"}) EXPECT_EQ(Slurp(dir_ + file), original) << file;
  }
  // Any other existing file is replaced by the report, as before.
  WriteFile("old.xlsx", "not a workbook");
  Result r = Run({"run", "1001", "--workbook", "in.xlsx", "--select", "1=A1:C31", "--labels", "--out", "old.xlsx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Slurp(dir_ + "/old.xlsx"), "not a workbook");
  EXPECT_EQ(Slurp(dir_ + "/in.xlsx"), original);
}

// `numbra list` and `numbra help`: the procedures listed, and each one's help.
class ProcedureHelp : public NumbraProgram {
 protected:
  // The numbers `numbra list` gives, each line's title checked to be the only one of its kind.
  std::vector<std::string> ListedProcedures() {
    Result list = Run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    std::vector<std::string> numbers;
    std::set<std::string> titles;
    for (std::string line; std::getline(lines, line);) {
      numbers.push_back(line.substr(0, line.find('\t')));
      EXPECT_TRUE(titles.insert(line.substr(line.find('\t') + 1)).second) << "a title given twice: " << line;
    }
    EXPECT_GE(numbers.size(), 60u);
    return numbers;
  }

  // `numbra help N` answers with the procedure's rows, options and an example command line that runs to a report
  // on the sample workbook.
  void ExpectHelpAndItsExampleRun(const std::string& n) {
    SCOPED_TRACE(n);
    Result help = Run({"help", n});
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Procedure " + n + ": ", 0), 0u) << help.out;
    for (const char* part : {"\nInput rows", "\n  1. ", "\"Labels In First Row\": ", "Advanced Options"})
      EXPECT_TRUE(Contains(help.out, part)) << part << "\n" << help.out;
    const std::size_t example = help.out.find("\n  numbra run " + n);
    ASSERT_NE(example, std::string::npos) << help.out;
    std::istringstream words(help.out.substr(example + 10));
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w == "examples/sample.xlsx" ? kSample : w);
    Result run = Run(args);
    EXPECT_EQ(run.status, 0) << help.out << run.err;
  }
};

// `numbra list` gives every procedure a title of its own; `numbra help` names the script verbs and refuses an
// unknown number.
TEST_F(ProcedureHelp, ListAndHelpNameEveryProcedureAndVerb) {
  InstallSettings();
  ListedProcedures();
  Result none = Run({"help", "9999"});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(Contains(none.err, "no procedure 9999")) << none.err;
  Result verbs = Run({"help"});
  for (const char* verb : {"focus ", "key ", "select ", "type ", "set ", "check ", "choose ", "page ", "item ",
                           "click ", "close ", "wait "})
    EXPECT_TRUE(Contains(verbs.out, std::string("\n  ") + verb)) << verb << "\n" << verbs.out;
}

// Every listed procedure's help, in shards that run side by side (shard k takes the listed numbers k,
// k + kHelpShards, ...), as one run of them all under the sanitizers takes minutes.
constexpr int kHelpShards = 8;

class ProcedureHelpShard : public ProcedureHelp, public testing::WithParamInterface<int> {};

TEST_P(ProcedureHelpShard, HelpForEveryListedProcedure) {
  InstallSettings();
  const std::vector<std::string> numbers = ListedProcedures();
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < numbers.size(); i += kHelpShards)
    ExpectHelpAndItsExampleRun(numbers[i]);
}

INSTANTIATE_TEST_SUITE_P(Shards, ProcedureHelpShard, testing::Range(0, kHelpShards));

// Programs starting at once on fresh settings: the copy of the product's settings into the user's hive is one
// locked write, so none of them reads a hive that holds only part of it.
TEST_F(NumbraProgram, ProgramsStartingAtOnceOnFreshSettings) {
  InstallSettings();
  for (int round = 0; round < 30; ++round) {
    std::filesystem::remove(dir_ + "/user.reg");
    const std::vector<Result> results = RunTogether({{"list"}, {"list"}, {"list"}});
    for (const Result& r : results) {
      ASSERT_EQ(r.status, 0) << "round " << round << "\n" << r.err;
      ASSERT_TRUE(Contains(r.out, "1001\t")) << r.out;
    }
  }
}

// Two programs that change different general settings at once keep both changes: the Advanced Options window
// saves only what its user changed.
TEST_F(NumbraProgram, SettingsChangedByTwoProgramsAtOnceKeepBoth) {
  InstallSettings();
  auto dword = [this](const char* name) {
    const std::string hive = Slurp(dir_ + "/user.reg"), key = std::string("\"") + name + "\"=dword:";
    const std::size_t at = hive.find(key);
    return at == std::string::npos ? -1 : std::stoi(hive.substr(at + key.size(), 8), nullptr, 16);
  };
  const std::vector<std::string> table = {"run", "4001", "--type", "1=3", "--type", "2=1", "--type", "3=1",
                                          "--type", "4=3"};
  for (int round = 0; round < 12; ++round) {
    const int decimals = 3 + round % 10;
    const bool onePercent = round % 2 == 0;  // the offered levels 10, 5, 2, 1, 0.1: 1 % is line 3, 10 % line 0
    std::vector<std::string> a = table, b = table;
    a.insert(a.end(), {"--decimals", std::to_string(decimals), "--out", "a.xlsx"});
    b.insert(b.end(), {"--alpha", onePercent ? "1" : "10", "--out", "b.xlsx"});
    const std::vector<Result> results = RunTogether({a, b});
    for (const Result& r : results) ASSERT_EQ(r.status, 0) << "round " << round << "\n" << r.err;
    EXPECT_EQ(dword("Precision"), decimals) << "round " << round;
    EXPECT_EQ(dword("ReliabilityLevel"), onePercent ? 3 : 0) << "round " << round;
  }
}

// A damaged settings hive is bad input: status 2, the file named, and left as it was.
TEST_F(NumbraProgram, ADamagedSettingsHiveIsBadInput) {
  InstallSettings();
  const std::string damaged = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\n";
  WriteFile("user.reg", damaged);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list"}, {"run", "4001", "--type", "1=3"}}) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args[0] << "\n" << r.err;
    EXPECT_TRUE(Contains(r.err, dir_ + "/user.reg") && Contains(r.err, "damaged")) << r.err;
    EXPECT_EQ(Slurp(dir_ + "/user.reg"), damaged);
  }
}

// With labels on, a picked column that starts with a number takes it as its label, and the host says so by cell
// and value; the run goes on. A text label, or --no-labels, gives no such note.
TEST_F(NumbraProgram, ANumberTakenAsALabelIsNamed) {
  InstallSettings();
  WriteFile("values.csv", "x,y\n5,1\n6,2\n7,3\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      {{"--select", "1=A2:B4", "--labels"}, {"the number 5 in values!$A$2", "the number 1 in values!$B$2"}},
      {{"--select", "1=A1:B4", "--labels"}, {}},
      {{"--select", "1=A2:B4", "--no-labels"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"run", "1001", "--workbook", "values.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& note : c.notes) EXPECT_TRUE(Contains(r.err, note)) << note << "\n" << r.err;
    EXPECT_EQ(Contains(r.err, "--no-labels reads it as a value"), !c.notes.empty()) << r.err;
  }
}
