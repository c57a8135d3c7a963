/*
 * Tests the host's argument parsing and reference helpers by calling them directly with literal
 * inputs. ParseCommandLine turns an argument list into HostOptions or throws a UsageError that
 * names the offending argument. IsValidReference and ReferenceProblem judge references typed as a
 * spreadsheet user writes them. ReportFileName numbers further report files.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include "platform/message_box.h"

namespace numbra::host {
namespace {

// One run line sets every option at once. It covers the spaced form of a flag, the '=' form
// (--workbook=b.ods), answer words in either case ('ok', 'No') mapped to message-box results, and
// yes/no words mapped to booleans.
TEST(CommandLine, GoodCommandLines) {
  HostOptions o = ParseCommandLine({"run", "1001", "--workbook", "a.xlsx", "--workbook=b.ods", "--select",
                                    "1=Sheet1!$A$1:$A$20", "--select", "2=B2:B9", "--type", "3=1.5",
                                    "--no-labels", "--option", "2=Yes", "--alpha", "2.5", "--missing", "remove",
                                    "--decimals", "4", "--scientific", "yes", "--hide-zeros", "no", "--answer",
                                    "ok", "--answer", "No", "--script", "s.txt", "--out", "r.xlsx", "--print"});
  EXPECT_EQ(o.command, Command::Run);
  EXPECT_EQ(o.procedure, 1001);
  EXPECT_EQ(o.workbooks, (std::vector<std::string>{"a.xlsx", "b.ods"}));
  ASSERT_EQ(o.selects.size(), 2u);
  EXPECT_EQ(o.selects[0], (std::pair<int, std::string>{1, "Sheet1!$A$1:$A$20"}));
  EXPECT_EQ(o.types[0], (std::pair<int, std::string>{3, "1.5"}));
  EXPECT_EQ(o.labels, false);
  EXPECT_EQ(o.options[0], (std::pair<int, std::string>{2, "Yes"}));
  EXPECT_EQ(o.alpha, 2.5);
  EXPECT_EQ(o.removeMissing, true);
  EXPECT_EQ(o.decimals, 4);
  EXPECT_EQ(o.scientific, true);
  EXPECT_EQ(o.hideZeros, false);
  EXPECT_EQ(o.answers, (std::vector<int>{platform::IDOK, platform::IDNO}));
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.out, "r.xlsx");
  EXPECT_TRUE(o.print);

  // With only a procedure number, the report name becomes report-<number>.xlsx, labels stays an
  // empty optional rather than false, and printing is off.
  HostOptions d = ParseCommandLine({"run", "4002"});
  EXPECT_EQ(d.out, "report-4002.xlsx");
  EXPECT_FALSE(d.labels.has_value());
  EXPECT_FALSE(d.print);
  EXPECT_EQ(ParseCommandLine({"list"}).command, Command::List);
  EXPECT_EQ(ParseCommandLine({"about"}).command, Command::About);
  EXPECT_EQ(ParseCommandLine({"help"}).command, Command::Help);
  EXPECT_EQ(ParseCommandLine({"help", "12"}).procedure, 12);
  EXPECT_EQ(ParseCommandLine({"help", "Mann"}).helpWord, "Mann");  // a word that is not a number is looked for
  EXPECT_EQ(ParseCommandLine({"help", "Mann"}).procedure, 0);
  EXPECT_EQ(ParseCommandLine({"run", "1", "--type", "1="}).types[0].second, "");  // an empty typed text
}

// Each case pairs an argument list with text that the UsageError must contain. That text is
// usually the bad argument itself, or the flag when its value is missing or malformed. A blank
// word is quoted (' '), and a row selected twice is reported as 'twice'. Out-of-range numbers are
// refused as well: --alpha 0 and 100, and --decimals 16, -1 and 1.
TEST(CommandLine, BadCommandLinesNameTheArgument) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{}, "command"},
      {{"walk"}, "walk"},
      {{"list", "x"}, "x"},
      {{"help", "-v"}, "-v"},
      {{"help", " "}, "' '"},
      {{"run"}, "NUMBER"},
      {{"run", "12a"}, "12a"},
      {{"run", "-5"}, "-5"},
      {{"run", "$10"}, "$10"},
      {{"run", "1", "--bogus"}, "--bogus"},
      {{"run", "1", "--workbook"}, "--workbook"},
      {{"run", "1", "--select", "A1:B2"}, "--select"},
      {{"run", "1", "--select", "0=A1"}, "0"},
      {{"run", "1", "--select", "1=A0"}, "A0"},
      {{"run", "1", "--select", "1=Sheet1!"}, "Sheet1!"},
      {{"run", "1", "--select", "1=XFE1"}, "XFE1"},
      {{"run", "1", "--select", "1=A1", "--select", "1=B1"}, "twice"},
      {{"run", "1", "--type", "x=1"}, "x"},
      {{"run", "1", "--labels", "--no-labels"}, "--no-labels"},
      {{"run", "1", "--labels=yes"}, "--labels"},
      {{"run", "1", "--alpha", "0"}, "--alpha"},
      {{"run", "1", "--alpha", "100"}, "--alpha"},
      {{"run", "1", "--alpha", "5%"}, "5%"},
      {{"run", "1", "--missing", "drop"}, "drop"},
      {{"run", "1", "--decimals", "16"}, "16"},
      {{"run", "1", "--decimals", "-1"}, "-1"},
      {{"run", "1", "--decimals", "1"}, "1"},
      {{"run", "1", "--scientific", "maybe"}, "maybe"},
      {{"run", "1", "--hide-zeros"}, "--hide-zeros"},
      {{"run", "1", "--answer", "retry"}, "retry"},
      {{"run", "1", "--out", "report.csv"}, "report.csv"},
      {{"run", "1", "--option", "1"}, "--option"},
  };
  // Every case is tried even after one fails: an accepted list adds a failure and the loop goes
  // on. The joined line only labels the output. An exception other than UsageError is not caught
  // and ends the test.
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    try {
      ParseCommandLine(c.args);
      ADD_FAILURE() << "accepted: " << line;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << line << "-> " << e.what();
    }
  }
}

// Accepted forms are cells, ranges, $ marks, sheet prefixes (quoted when the name has a space),
// whole columns and whole rows up to XFD1048576. Rejected forms include halves, mixed column:row
// pairs, row 0 and row 1048577.
TEST(CommandLine, ReferencesAndReportNames) {
  for (const char* good : {"A1", "$A$1", "A1:C20", "Sheet1!A1:C20", "'My data'!$B$2:B9", "XFD1048576", "A:B",
                           "Sheet1!C:C", "$C:$D", "3:5", "$3:$3"})
    EXPECT_TRUE(IsValidReference(good)) << good;
  for (const char* bad : {"", "1A", "A", "3", "A1:", ":A1", "A1:B", "A:3", "0:2", "A$:B$", "$$3", "A1048577", "Sh[1!A1", "!A1", "A1 B2"})
    EXPECT_FALSE(IsValidReference(bad)) << bad;
  // Past the sheet's limits the reference says so.
  const std::pair<const char*, const char*> beyond[] = {
      {"A1:A2000000", "row 2000000 is beyond the sheet's last row, 1048576"},
      {"Sheet1!XFE1", "column XFE is beyond the sheet's last column, XFD"},
      {"1:99999999999", "row 99999999999 is beyond the sheet's last row, 1048576"},
      {"A1 B2", "'A1 B2' is not a cell reference"},
  };
  // Past a limit, the message names the row or column together with the sheet's last one; text
  // that does not parse is quoted whole.
  for (const auto& [ref, problem] : beyond) EXPECT_EQ(ReferenceProblem(ref), problem) << ref;
  // The first report keeps its name, and later ones get -N before the extension. The dot in the
  // folder a.b is not taken for the extension, so report 3 becomes a.b/report-3.xlsx.
  EXPECT_EQ(ReportFileName("out/r.xlsx", 1), "out/r.xlsx");
  EXPECT_EQ(ReportFileName("out/r.xlsx", 2), "out/r-2.xlsx");
  EXPECT_EQ(ReportFileName("a.b/report.xlsx", 3), "a.b/report-3.xlsx");
}

}  // namespace
}  // namespace numbra::host
