// The program under stress, as a user meets it: a full temporary folder, a memory limit, a package that expands
// far past its size, a temporary file left by a killed run, the registrar removing the settings during runs,
// and files that are no workbooks.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/spreadsheet.h"

#include "host/numbra_program.h"
#include "host/zip_writer.h"

namespace numbra::test {
namespace {

namespace fs = std::filesystem;

// A limit on the address space cannot be combined with AddressSanitizer, which reserves terabytes of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitsWork = false;
constexpr int kFillLevels = 6;  // the sanitizers' build saves some twenty times slower
#else
constexpr bool kAddressSpaceLimitsWork = true;
constexpr int kFillLevels = 16;
#endif

std::string PrlimitAs(int megabytes) { return "--as=" + std::to_string(megabytes * 1024 * 1024); }

class Reliability : public NumbraProgram {
 protected:
  void SetUp() override {
    NumbraProgram::SetUp();
    InstallSettings();
  }
  void TearDown() override {
    if (!mounted_.empty()) ::umount(mounted_.c_str());
    NumbraProgram::TearDown();
  }

  // One column of n values under a header: its standardized values fill a report of n rows.
  std::string WriteColumn(const std::string& name, int n) {
    std::ofstream out(dir_ + "/" + name);
    out << "x\n";
    for (int i = 0; i < n; ++i) out << (i * 7919 % 1000) / 7.0 << "\n";
    return dir_ + "/" + name;
  }
  Result Standardize(const std::string& csv, int n, const std::string& report) {
    return Run({"run", "20003", "--workbook", csv, "--select", "1=A1:A" + std::to_string(n + 1), "--labels", "--out",
                report});
  }
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
  }

  std::string mounted_;
};

TEST_F(Reliability, AFullTemporaryFolderLeavesTheEarlierReportAsItWas) {
  const std::string csv = WriteColumn("column.csv", 50000), report = dir_ + "/report.xlsx";
  ASSERT_EQ(Standardize(csv, 50000, report).status, 0);
  const auto before = fs::file_size(report);

  // A temporary folder of 256 KB, too small for the report's sheet part: a tmpfs of that size where the test may
  // mount one, else a file-size limit on the run, which refuses its writes past the size as a full disk does.
  const std::string small = dir_ + "/small-tmp";
  fs::create_directory(small);
  if (::geteuid() == 0 && ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") == 0) {
    mounted_ = small;
  } else {
    launcher_ = {"/usr/bin/prlimit", "--fsize=262144", "--"};
  }
  extraEnv_ = {"TMPDIR=" + small};
  const Result r = Standardize(csv, 50000, report);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(Contains(r.err, "cannot save the report")) << r.err;
  if (!mounted_.empty()) {
    EXPECT_TRUE(Contains(r.err, small) && Contains(r.err, "No space left on device")) << r.err;
  }
  EXPECT_FALSE(Contains(r.err, "report saved")) << r.err;
  EXPECT_EQ(fs::file_size(report), before);
  for (const std::string& name : Files(dir_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// The rows of a saved report's first sheet.
long long ReportRows(const std::string& report) {
  const std::string sheet = platform::ReadPackagePart(report, "xl/worksheets/sheet1.xml");
  long long rows = 0;
  for (std::size_t at = sheet.find("<row "); at != std::string::npos; at = sheet.find("<row ", at + 1)) ++rows;
  return rows;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary folder that holds `free_bytes` more: a tmpfs of `capacity` bytes with a file filling the rest.
// False when it cannot be mounted (not root, or no right to mount).
bool MountWithRoom(const std::string& folder, std::uint64_t capacity, std::uint64_t free_bytes) {
  fs::create_directories(folder);
  const std::string options = "size=" + std::to_string(capacity);
  if (::geteuid() != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
  struct statvfs room {};
  ::statvfs(folder.c_str(), &room);
  const std::uint64_t available = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
  std::ofstream filler(folder + "/filler", std::ios::binary);
  const std::string block(4096, 'f');
  for (std::uint64_t left = available > free_bytes ? available - free_bytes : 0; left > 0;) {
    const std::uint64_t n = std::min<std::uint64_t>(left, block.size());
    filler.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  return true;
}

TEST_F(Reliability, AReportIsSavedWholeOrNotAtAllAtEveryFillOfTheTemporaryFolder) {
  // A report of 40,000 rows is streamed to its sheet part row by row; one of 4,000 is held whole first.
  for (const int n : {40000, 4000}) {
    SCOPED_TRACE(std::to_string(n) + " rows");
    const std::string csv = WriteColumn("column.csv", n), report = dir_ + "/report.xlsx";
    extraEnv_.clear();
    ASSERT_EQ(Standardize(csv, n, report).status, 0);
    const long long rows = ReportRows(report);
    const std::string before = FileBytes(report);
    // Room from none to more than the save needs, in steps across the window where a part is cut.
    const std::uint64_t need = 40 * before.size() + (1u << 20);
    int failed = 0, saved = 0;
    for (int step = 0; step <= kFillLevels; ++step) {
      const std::uint64_t room = need * static_cast<std::uint64_t>(step) / kFillLevels;
      const std::string folder = dir_ + "/tmp" + std::to_string(step);
      // Without a tmpfs, a file-size limit on the run refuses its writes past the room as a full disk does.
      const bool mounted = MountWithRoom(folder, need + (1u << 20), room);
      if (!mounted)
        launcher_ = {"/usr/bin/prlimit", "--fsize=" + std::to_string(std::max<std::uint64_t>(room, 1)), "--"};
      extraEnv_ = {"TMPDIR=" + folder};
      const Result r = Standardize(csv, n, report);
      if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
      launcher_.clear();
      SCOPED_TRACE("room " + std::to_string(room) + " bytes");
      if (r.status == 0) {
        ++saved;
        EXPECT_TRUE(Contains(r.err, "report saved")) << r.err;
        EXPECT_EQ(ReportRows(report), rows);
        continue;
      }
      ++failed;
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_TRUE(Contains(r.err, "cannot save the report")) << r.err;
      if (mounted) {
        EXPECT_TRUE(Contains(r.err, folder) && Contains(r.err, "No space left on device")) << r.err;
      }
      EXPECT_FALSE(Contains(r.err, "report saved")) << r.err;
      EXPECT_EQ(FileBytes(report), before);
      for (const std::string& name : Files(dir_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(saved, 0);
  }
}

TEST_F(Reliability, AFullTemporaryFolderWhileAnXlsxIsUnpackedIsNamed) {
  // A package that names its parts by absolute path is copied to the temporary folder before it is read.
  const std::string folder = dir_ + "/full-tmp";
  if (!MountWithRoom(folder, 256 << 10, 0)) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  mounted_ = folder;
  extraEnv_ = {"TMPDIR=" + folder};
  const std::string workbook = std::string(NUMBRA_SOURCE_DIR) + "/tests/platform/data/sheet_openpyxl.xlsx";
  const Result r = Run({"run", "1001", "--workbook", workbook, "--select", "1=Data!A2:A5", "--out",
                        dir_ + "/report.xlsx"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(Contains(r.err, "no space left in the temporary folder " + folder)) << r.err;
}

TEST_F(Reliability, AnAnalysisOutOfMemorySavesAPartialReportWithAStatusOfItsOwn) {
  if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "an address-space limit does not work with AddressSanitizer";
  // 400 variables: the correlation table of their 79,800 pairs needs far more than 100 MB; reading them does not.
  std::ofstream csv(dir_ + "/wide.csv");
  for (int c = 0; c < 400; ++c) csv << (c ? "," : "") << "v" << c;
  csv << "\n";
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 400; ++c) csv << (c ? "," : "") << ((r * 37 + c * c * 11) % 97) / 9.0;
    csv << "\n";
  }
  csv.close();
  launcher_ = {"/usr/bin/prlimit", PrlimitAs(100), "--"};
  const Result r = Run({"run", "1005", "--workbook", dir_ + "/wide.csv", "--select", "1=A1:OJ7", "--labels",
                        "--out", dir_ + "/wide.xlsx"});
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_TRUE(Contains(r.err, "The analysis stopped with an error:")) << r.err;
  EXPECT_TRUE(Contains(r.err, "the analysis stopped with an error (not enough memory for the analysis)")) << r.err;
  EXPECT_TRUE(Contains(r.err, "report saved to " + dir_ + "/wide.xlsx")) << r.err;
  EXPECT_TRUE(Contains(r.err, "the report holds only what was written before it")) << r.err;
  EXPECT_FALSE(Contains(r.err, "damaged")) << r.err;
  EXPECT_TRUE(fs::exists(dir_ + "/wide.xlsx"));
}

TEST_F(Reliability, AnOdsThatNeedsMoreMemoryThanAllowedIsAReadError) {
  if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "an address-space limit does not work with AddressSanitizer";
  // 10 MB of cells, stored: reading them takes several times that, more than 60 MB.
  WriteNumbersOds(dir_ + "/cells.ods", 4000, 50, false);
  const std::vector<std::string> run{"run", "1001", "--workbook", dir_ + "/cells.ods", "--select", "1=S!A1:A20",
                                     "--no-labels", "--out", dir_ + "/cells.xlsx"};
  launcher_ = {"/usr/bin/prlimit", PrlimitAs(60), "--"};
  const Result limited = Run(run);
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.status, 2) << limited.err;
  EXPECT_TRUE(Contains(limited.err, "cannot read workbook") && Contains(limited.err, "not enough memory to read it"))
      << limited.err;
  EXPECT_FALSE(Contains(limited.err, "damaged")) << limited.err;
  launcher_.clear();
  EXPECT_EQ(Run(run).status, 0);  // with the memory it needs, the same file is read
}

TEST_F(Reliability, APartThatExpandsFarPastItsStoredSizeIsRefusedUnread) {
  // A package whose directory gives a part of 2.5 GB stored in 2.5 MB, its sizes in zip64 form: refused from the
  // directory, before anything expands.
  const std::string bomb = std::string(NUMBRA_SOURCE_DIR) + "/tests/platform/data/bomb_zip64.ods";
  const auto start = std::chrono::steady_clock::now();
  const Result r = Run({"run", "1001", "--workbook", bomb, "--select", "1=A1:A3", "--out", dir_ + "/bomb.xlsx"}, 60);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(Contains(r.err, "content.xml expands past 100 times its stored size")) << r.err;
  EXPECT_TRUE(Contains(r.err, ": not read")) << r.err;
}

TEST_F(Reliability, TemporaryFilesOfRunsThatNoLongerRunAreRemoved) {
  // A pid no process has: beyond the kernel's largest.
  std::ifstream maxPid("/proc/sys/kernel/pid_max");
  long pidMax = 4194304;
  maxPid >> pidMax;
  const std::string dead = std::to_string(pidMax + 1);
  const std::string live = std::to_string(::getppid());  // a process that runs: never touched
  for (const std::string& name : {".report.xlsx.tmp" + dead, ".report.xlsx.tmp" + dead + ".parts" + dead,
                                  ".report.xlsx.tmp" + live, "user.reg.tmp." + dead, "user.reg.tmp." + live})
    WriteFile(name, "left by a run");
  WriteFile(".report.xlsx.tmpnotes", "not ours");
  // The run saves the report and writes its settings (the labels switch), so it writes both files.
  const Result r = Run({"run", "1001", "--workbook", kSample, "--select", "1=Sample!A1:A31", "--labels", "--out",
                        dir_ + "/report.xlsx"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& name : {".report.xlsx.tmp" + dead, ".report.xlsx.tmp" + dead + ".parts" + dead,
                                  "user.reg.tmp." + dead})
    EXPECT_FALSE(fs::exists(dir_ + "/" + name)) << name;
  for (const std::string& name : {".report.xlsx.tmp" + live, "user.reg.tmp." + live, std::string(".report.xlsx.tmpnotes")})
    EXPECT_TRUE(fs::exists(dir_ + "/" + name)) << name;
}

// numbra_reg /unreg on the test's settings, started beside the runs; its exit status once it ends.
class Registrar {
 public:
  explicit Registrar(const std::string& settings) {
    const std::string program = std::string(NUMBRA_BINARY_DIR) + "/bin/numbra_reg";
    std::string arg0 = program, arg1 = "/unreg", env0 = "NUMBRA_REGISTRY_DIR=" + settings, env1 = "HOME=" + settings;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    char* envp[] = {env0.data(), env1.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  int Wait() {
    int status = 0;
    if (pid_ == 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
};

TEST_F(Reliability, RunsRacingTheRegistrarSeeTheirSettingsWhole) {
  // Each round the registrar removes the user's settings while three runs start and use them: a run reads them
  // whole (the registrar waits for it) or, started after the removal, copies the machine's settings again.
  for (int round = 0; round < 8; ++round) {
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 3; ++i)
      runs.push_back({"run", "1001", "--workbook", kSample, "--select", "1=Sample!A1:A31", "--labels", "--out",
                      dir_ + "/r" + std::to_string(i) + ".xlsx"});
    Registrar registrar(dir_);
    const std::vector<Result> results = RunTogether(runs);
    EXPECT_EQ(registrar.Wait(), 0);
    for (const Result& r : results) {
      EXPECT_TRUE(r.status == 0 || (r.status == 1 && Contains(r.err, "is not registered"))) << r.err;
      EXPECT_FALSE(Contains(r.err, "contact developers")) << r.err;
      EXPECT_FALSE(Contains(r.err, "Failed to get data")) << r.err;
    }
  }
}

TEST_F(Reliability, ALabelLongerThanACellHoldsIsCutWithANote) {
  std::ofstream(dir_ + "/long.csv") << std::string(40000, 'L') << "\n1\n2\n3\n4\n";
  const Result r = Run({"run", "1001", "--workbook", dir_ + "/long.csv", "--select", "1=A1:A5", "--labels", "--out",
                        dir_ + "/long.xlsx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "is longer than a cell holds and was cut to its first 32767 characters")) << r.err;
  EXPECT_TRUE(fs::exists(dir_ + "/long.xlsx"));
}

TEST_F(Reliability, AWorkbookThatIsNoRegularFileIsNamedSo) {
  ASSERT_EQ(::mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ + "/folder");
  struct Case {
    std::string path, says;
  } cases[] = {{dir_ + "/fifo", "is not a regular file"},
               {"/dev/zero", "is not a regular file"},
               {dir_ + "/folder", "is a folder, not a file"},
               {dir_ + "/missing.xlsx", "does not exist"}};
  for (const Case& c : cases) {
    const Result r = Run({"run", "1001", "--workbook", c.path, "--select", "1=A1:A3"}, 30);
    EXPECT_FALSE(r.timedOut) << c.path;
    EXPECT_EQ(r.status, 2) << c.path;
    EXPECT_TRUE(Contains(r.err, "workbook '" + c.path + "' " + c.says)) << r.err;
  }
}

}  // namespace
}  // namespace numbra::test
