// An interrupted save: SIGTERM or SIGINT while a large report is written leaves no temporary file, keeps the
// earlier report of that name as it was, says so in one line and ends with the shell's status for the signal.
#include <signal.h>

#include <filesystem>
#include <random>
#include <string>
#include <tuple>

#include "host/numbra_program.h"

namespace numbra::test {
namespace {

TEST_F(NumbraProgram, AnInterruptedSaveLeavesNoTemporaryFileAndTheEarlierReport) {
  InstallSettings();
  // 300,000 rows of four columns: a report of 1.2 million figures takes a while to write.
  std::string csv = "a,b,c,d\n";
  std::mt19937 random(7);
  for (int i = 0; i < 300000; ++i)
    for (int c = 0; c < 4; ++c) csv += std::to_string(random() % 100000) + (c == 3 ? "\n" : ",");
  WriteFile("big.csv", csv);
  for (const auto& [signal, status, name] : {std::tuple{SIGTERM, 143, "SIGTERM"}, {SIGINT, 130, "SIGINT"}}) {
    SCOPED_TRACE(name);
    WriteFile("report.xlsx", "the earlier report");
    const std::string temporary = dir_ + "/.report.xlsx.tmp";
    bool signalled = false;
    Result r = RunAndSignal({"run", "20003", "--workbook", "big.csv", "--select", "1=A1:D300001", "--labels", "--out",
                             "report.xlsx"},
                            [&](pid_t pid) { return std::filesystem::exists(temporary + std::to_string(pid)); }, signal,
                            signalled);
    ASSERT_TRUE(signalled) << "the save ended before the signal: " << r.err;
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_EQ(r.err, "numbra: interrupted (" + std::string(name) +
                         "): the report 'report.xlsx' was not saved; a file of that name is as it was\n");
    EXPECT_EQ(Slurp(dir_ + "/report.xlsx"), "the earlier report");
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().find(".report.xlsx.tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace numbra::test
