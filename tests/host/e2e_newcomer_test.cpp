// The `numbra` command as a newcomer meets it: finding a procedure by the test it computes, being told why text
// or too few rows give no report, which rows a run left out and which settings are in force, a report folder that
// cannot take the report, the usual --help and --version, and short echoes of long cells.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>

#include "host/numbra_program.h"

namespace numbra::test {
namespace {

// The procedure numbers a `numbra help WORD` lists, one a line before a tab.
std::set<int> Listed(const std::string& out) {
  std::set<int> numbers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) numbers.insert(std::stoi(line.substr(0, line.find('\t'))));
  return numbers;
}

// A run with labels on ends without a report (status 3), its standard error holding each of `said`.
class Newcomer : public NumbraProgram {
 protected:
  void ExpectNoReportSaying(std::vector<std::string> args, const std::vector<const char*>& said) {
    args.push_back("--labels");
    const Result r = Run(args);
    EXPECT_EQ(r.status, 3) << r.err;
    for (const char* part : said) EXPECT_TRUE(Contains(r.err, part)) << part << "\n" << r.err;
  }
};

// Each name of a test or statistic finds the procedures that compute it and no other, as a whole word in any case
// (a hyphen and a blank alike); "cox" is no part of "Wilcoxon", "anova" no part of a nonparametric test.
TEST_F(Newcomer, HelpWordFindsTheProceduresThatComputeTheTest) {
  InstallSettings();
  const std::set<int> charts{10101, 10102, 10103, 10104, 10105, 10106, 10107};
  const std::set<int> postHoc{2002, 2003, 2004, 2005};
  std::set<int> tukey = postHoc;
  tukey.insert(10001);  // the box plot's fences
  const struct {
    const char* word;
    std::set<int> found;
  } cases[] = {
      {"anova", {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008}},
      {"repeated", {2006, 2007, 2008}},
      {"shapiro", {1008}},
      {"Shapiro-Wilk", {1008}},
      {"LILLIEFORS", {1008}},
      {"control chart", charts},
      {"Control  Chart", charts},
      {"cox", {3008}},
      {"Kruskal-Wallis", {4007}},
      {"kruskal wallis", {4007}},
      {"Mann-Whitney", {4006}},
      {"wilcoxon", {4006, 4008}},
      {"spearman", {4005}},
      {"kendall", {4005, 4009}},
      {"friedman", {4009}},
      {"cochran", {2002, 2003, 4010}},
      {"tukey", tukey},
      {"scheffe", postHoc},
      {"bartlett", {2002, 2003}},
      {"chi-square", {4001, 4002, 4003, 4004}},
      {"fisher", {2004, 2005, 4001}},
      {"welch", {1003}},
      {"mcnemar", {4001}},
      {"logistic", {3005}},
      {"probit", {6001}},
      {"ACF", {5001}},
      {"fourier", {5007, 5008}},
      {"x-bar", {10101}},
      {"cusum", {10104}},
      {"pareto", {1014}},
  };
  for (const auto& c : cases) {
    const Result r = Run({"help", c.word});
    EXPECT_EQ(r.status, 0) << c.word << "\n" << r.err;
    EXPECT_EQ(Listed(r.out), c.found) << c.word << "\n" << r.out;
  }
  // Words given apart are one phrase; a test no procedure computes is named, status 2.
  EXPECT_EQ(Listed(Run({"help", "control", "chart"}).out), charts);
  const Result levene = Run({"help", "levene"});
  EXPECT_EQ(levene.status, 2);
  EXPECT_TRUE(Contains(levene.err, "'levene' as whole words")) << levene.err;
  // The help of a procedure names what it computes.
  EXPECT_TRUE(Contains(Run({"help", "1008"}).out, "\nTests and statistics: normality test; Shapiro-Wilk;"));
}

// Text where numbers or codes are read: the run names the row, the column and its first text cell after the
// procedure's message, and the procedure that takes such data.
TEST_F(Newcomer, TextWhereNumbersAreReadIsNamedWithItsRemedy) {
  InstallSettings();
  WriteFile("d.csv", "y,x,g\n1,2,a\n3,4,b\n5,7,a\n7,9,b\n6,5,a\n");
  WriteFile("t.csv", "r,c\nx,p\ny,q\nx,q\ny,p\n");
  const struct {
    std::vector<std::string> rows;
    const char* named;
    const char* remedy;
  } cases[] = {
      {{"run", "3001", "--workbook", "d.csv", "--select", "1=A1:A6", "--select", "2=B1:C6"},
       "input row 2 (--select 2=B1:C6) takes numbers (values or number codes), but its column C holds text: the "
       "first is C2: 'a'",
       "20002 (Unstack Column)"},
      {{"run", "2006", "--workbook", "d.csv", "--select", "1=C1:C6", "--select", "2=A1:B6"},
       "input row 1 (--select 1=C1:C6) gave no numbers: d!C1:C6 holds text only (5 cells; the first is C2: 'a'): "
       "the row takes numbers (values or number codes)",
       "20002 (Unstack Column)"},
      {{"run", "2006", "--workbook", "d.csv", "--select", "1=A1:A6", "--select", "2=B1:C6"},
       "input row 2 (--select 2=B1:C6) takes numbers (values or number codes), but its column C holds text: the "
       "first is C2: 'a'",
       "20002 (Unstack Column)"},
      {{"run", "1010", "--workbook", "t.csv", "--select", "1=A1:A5", "--select", "2=B1:B5"},
       "input row 1 (--select 1=A1:A5) gave no numbers: t!A1:A5 holds text only (4 cells; the first is A2: 'x')",
       "4002 (Chi Square Test) takes"},
  };
  for (const auto& c : cases) ExpectNoReportSaying(c.rows, {c.named, c.remedy});
}

// The data-management procedures on an empty range, or on data of one row, say why there is no report.
TEST_F(Newcomer, EmptyOrSingleRowDataSaysWhy) {
  InstallSettings();
  WriteFile("one.csv", "x,y\n1,2\n,\n");
  WriteFile("t.csv", "x,y\n1,2\n3,4\n5,6\n");
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"run", "20003", "--workbook", "t.csv", "--select", "1=A10:B20"}, "lies beyond the data of sheet t"},
      {{"run", "20101", "--workbook", "t.csv", "--select", "1=A10:B20", "--type", "2=1"}, "lies beyond the data"},
      {{"run", "20103", "--workbook", "t.csv", "--select", "1=A10:B20", "--select", "2=A10:A20"},
       "lies beyond the data"},
      {{"run", "20101", "--workbook", "one.csv", "--select", "1=A1:B3", "--type", "2=1"},
       "input row 1 (--select 1=A1:B3) holds values in one row only (row 2)"},
      {{"run", "20103", "--workbook", "one.csv", "--select", "1=A1:B3", "--select", "2=A1:A3"},
       "holds values in one row only (row 2)"},
  };
  for (const auto& c : cases) ExpectNoReportSaying(c.args, {c.why});
}

// Rows left out as a whole because a matched column is blank are counted, with the first, on standard error; a
// run that leaves none out says nothing. help N says what --missing does.
TEST_F(Newcomer, RowsLeftOutAreCounted) {
  InstallSettings();
  WriteFile("gaps.csv", "y,x,g\n1,2,a\n3,,b\n5,7,a\n,9,\n6,5,\n8,3,b\n2,4,a\n");
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"run", "3001", "--select", "1=A1:A8", "--select", "2=B1:B8"},
       "numbra: 2 of 7 rows were left out: a picked column is blank (or holds text) in them; the first is row 3\n"},
      {{"run", "1013", "--select", "1=A1:A8", "--select", "2=C1:C8"},
       "numbra: 1 of 6 rows was left out: a picked column is blank (or holds text) in it; the first is row 6\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--workbook", "gaps.csv", "--labels"});
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
  }
  const Result whole = Run({"run", "3001", "--workbook", "gaps.csv", "--labels", "--select", "1=A1:A3", "--select",
                            "2=A1:A3"});
  EXPECT_FALSE(Contains(whole.err, "left out")) << whole.err;
  EXPECT_TRUE(Contains(Run({"help", "3001"}).out, "--missing none|remove is kept in the settings but changes nothing"));
}

// General options that differ from the defaults are named on every run, and help N shows those in force.
TEST_F(Newcomer, SettingsThatDifferFromTheDefaultsAreShown) {
  InstallSettings();
  const std::vector<std::string> run{"run", "1001", "--workbook", kSample, "--select", "1=Sample!A1:A31", "--labels"};
  const Result plain = Run(run);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(Contains(plain.err, "differ from the defaults")) << plain.err;
  std::vector<std::string> changed = run;
  changed.insert(changed.end(), {"--alpha", "1", "--decimals", "6"});
  ASSERT_EQ(Run(changed).status, 0);
  const char* line = "numbra: settings in force that differ from the defaults: --alpha 1 (the default is 5), "
                     "--decimals 6 (the default is 4)";
  for (int i = 0; i < 2; ++i) {
    const Result again = Run(run);
    EXPECT_TRUE(Contains(again.err, line)) << again.err;
  }
  const Result help = Run({"help", "1001"});
  for (const char* shown : {"\n  --alpha 1 (the default is 5)\n", "\n  --missing none\n", "\n  --decimals 6 (the default is 4)\n",
                            "\n  --scientific no\n"})
    EXPECT_TRUE(Contains(help.out, shown)) << shown << "\n" << help.out;
}

// A report folder that cannot take the report is named before the analysis, status 2, and no line of the
// writer's own logging reaches the terminal.
TEST_F(Newcomer, AReportFolderThatCannotTakeTheReportIsNamedFirst) {
  InstallSettings();
  const std::vector<std::string> run{"run", "1001", "--workbook", kSample, "--select", "1=Sample!A1:A31", "--labels",
                                     "--out"};
  auto refused = [&](const std::string& out, const std::string& why) {
    std::vector<std::string> args = run;
    args.push_back(out);
    const auto start = std::chrono::steady_clock::now();
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << out << "\n" << r.err;
    const std::string folder = out.substr(0, out.rfind('/'));
    EXPECT_TRUE(Contains(r.err, "numbra: the report's folder '" + folder + "' " + why)) << r.err;
    EXPECT_FALSE(Contains(r.err, "[ERROR]")) << r.err;
    EXPECT_FALSE(Contains(r.err, "Information:")) << "the analysis ran first\n" << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  };
  refused(dir_ + "/no/such/r.xlsx", "does not exist");
  WriteFile("plain", "x");
  refused(dir_ + "/plain/r.xlsx", "is not a folder");

  // A folder that refuses writes: a read-only mount where the test may mount one, else a folder without write
  // permission (which binds every user but the superuser).
  const std::string locked = dir_ + "/locked";
  std::filesystem::create_directory(locked);
  bool mounted = false;
  if (::geteuid() == 0) {
    mounted = ::mount("tmpfs", locked.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  } else {
    ::chmod(locked.c_str(), 0555);
  }
  if (mounted || ::geteuid() != 0) refused(locked + "/r.xlsx", "is not writable");
  if (mounted) ::umount(locked.c_str());

  // A full folder: a tmpfs of 64 KB, filled.
  const std::string full = dir_ + "/full";
  std::filesystem::create_directory(full);
  if (::geteuid() == 0 && ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") == 0) {
    std::ofstream fill(full + "/fill");
    fill << std::string(60 * 1024, 'x');
    fill.close();
    refused(full + "/r.xlsx", "is full");
    ::umount(full.c_str());
  }
}

// The conventions of a command: --help anywhere, --version, the exit statuses listed, a wrong sheet name with the
// workbook's sheets, a reference of two areas.
TEST_F(Newcomer, CommandConventions) {
  InstallSettings();
  const Result usage = Run({"help"});
  ASSERT_EQ(usage.status, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"list", "--help"}, {"about", "--help"}, {"run", "--help"},
        {"help", "--help"}, {"run", "1001", "--workbook", "x.xlsx", "--help"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << args.front() << "\n" << r.err;
    EXPECT_EQ(r.out, args.size() == 5 ? Run({"help", "1001"}).out : usage.out) << args.front();
  }
  for (const char* status : {"\n  0 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  1 ", "\n  130 ", "\n  143 "})
    EXPECT_TRUE(Contains(usage.out, status)) << status << "\n" << usage.out;

  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  const std::string about = Run({"about"}).out;
  const std::string versionLine = about.substr(about.find('\n') + 1, about.find('\n', about.find('\n') + 1) - about.find('\n'));
  EXPECT_EQ(version.out, versionLine);
  EXPECT_TRUE(Contains(version.out, "7.0.0.0")) << version.out;

  const struct {
    const char* ref;
    const char* said;
  } refs[] = {
      {"1=Smaple!A1:A31", "no sheet named 'Smaple' in the workbooks given; their sheets are Sample, "},
      {"1=A1:A5,C1:C5", "'A1:A5,C1:C5' has more than one area: an input row takes one block of cells"},
  };
  for (const auto& c : refs) {
    const Result r = Run({"run", "1001", "--workbook", kSample, "--select", c.ref});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
  }
}

// A long text cell or argument is quoted by its first 40 characters; a csv whose lines end in a carriage return
// alone is read as lines.
TEST_F(Newcomer, EchoesAreShortAndCarriageReturnLinesAreLines) {
  InstallSettings();
  const std::string longText(100000, 'w');
  WriteFile("long.csv", "x\n1\n2\n" + longText + "\n4\n");
  const Result r = Run({"run", "1001", "--workbook", "long.csv", "--select", "1=A1:A5", "--labels"});
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 400);
  EXPECT_TRUE(Contains(r.err, "it is A4: '" + longText.substr(0, 40) + "... (100000 characters)'\n")) << r.err.substr(0, 400);
  EXPECT_LT(r.err.size(), 1000u);
  const Result arg = Run({"run", "1001", "--missing", longText});
  EXPECT_EQ(arg.status, 2);
  EXPECT_LT(arg.err.size(), 300u);

  WriteFile("mac.csv", "x,y\r1,2\r3,5\r4,4\r");
  const Result mac = Run({"run", "1001", "--workbook", "mac.csv", "--select", "1=A1:B4", "--labels", "--print"});
  ASSERT_EQ(mac.status, 0) << mac.err;
  EXPECT_TRUE(Contains(mac.out, "Variable #2 (y)")) << mac.out;
  EXPECT_TRUE(Contains(mac.out, "Sum\t11.0000\t")) << mac.out;
}

}  // namespace
}  // namespace numbra::test
