// The whole program against a plain read: `numbra run 1001` (descriptive statistics of four columns) on a
// 10^6-row x 4-column xlsx, beside a process that only reads the same file with liborcus. Both run as child
// processes, so that each one's wall time and peak resident memory are its own. Prints both ratios (goals: time
// at most 1.3, memory at most 1.5).
//
// Run by hand: bench_program [--repeat N] [--keep]. The input (about 56 MB) is written once per run with
// libxlsxwriter (about 1 GB of memory while it writes) into a temporary folder, which is removed at the end unless --keep is given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRows = 1000000;
constexpr int kCols = 4;

double CellValue(int r, int c) { return (r % 977) * 0.125 + r * 1e-6 + c * 10.5; }

void WriteInput(const std::string& path) {
  // The ordinary mode, with a shared-string table, as most files are written.
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  for (int c = 0; c < kCols; ++c)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), ("Var" + std::to_string(c + 1)).c_str(), nullptr);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), CellValue(r, c), nullptr);
  if (workbook_close(wb) != LXW_NO_ERROR) {
    std::fprintf(stderr, "libxlsxwriter could not write %s\n", path.c_str());
    std::exit(1);
  }
}

// The baseline process: liborcus reads the file into its own document model.
int PlainRead(const char* path) {
  namespace ss = orcus::spreadsheet;
  ss::document doc{ss::range_size_t{1048576, 16384}};
  ss::import_factory factory{doc};
  orcus::orcus_xlsx reader{&factory};
  reader.read_file(path);
  return 0;
}

struct Measure {
  double seconds = 0;
  double peakMb = 0;
  int status = -1;
};

// Runs argv as a child process with its output sent to `log`; wall time and the child's peak resident set.
Measure RunChild(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& log) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  Measure m;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return m;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return m;
}

// The best of `repeat` runs (lowest time; memory of that run).
Measure Best(int repeat, const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log) {
  Measure best;
  for (int i = 0; i < repeat; ++i) {
    Measure m = RunChild(args, env, log);
    if (m.status != 0) return m;
    if (i == 0 || m.seconds < best.seconds) best = m;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--plain-read") == 0) return PlainRead(argv[2]);
  int repeat = 1;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else {
      std::fprintf(stderr, "usage: %s [--repeat N] [--keep]\n", argv[0]);
      return 2;
    }
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "numbra-bench-program-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern, input = dir + "/data.xlsx";
  std::printf("writing %d x %d cells to %s ...\n", kRows, kCols, input.c_str());
  std::fflush(stdout);
  WriteInput(input);
  std::printf("input: %.1f MB\n", static_cast<double>(std::filesystem::file_size(input)) / 1e6);

  // The user's settings go to the temporary folder, never to the home directory; the machine's are those the
  // build writes beside the program.
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir, "HOME=" + dir, "PATH=/usr/bin:/bin"};
  // Passed on, so that the program can be timed against other builds of its libraries.
  if (const char* libs = std::getenv("LD_LIBRARY_PATH")) env.push_back(std::string("LD_LIBRARY_PATH=") + libs);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const Measure plain = Best(repeat, {self, "--plain-read", input}, env, dir + "/plain.log");
  const Measure ours =
      Best(repeat,
           {NUMBRA_PROGRAM, "run", "1001", "--workbook", input, "--select",
            "1=Data!$A$1:$D$" + std::to_string(kRows + 1), "--labels", "--out", dir + "/report-1001.xlsx"},
           env, dir + "/numbra.log");
  int rc = 0;
  if (plain.status != 0 || ours.status != 0) {
    std::fprintf(stderr, "a run failed (plain read %d, numbra %d); see the logs in %s\n", plain.status, ours.status,
                 dir.c_str());
    return 1;
  }
  std::printf("plain liborcus read : %7.2f s  %7.0f MB peak\n", plain.seconds, plain.peakMb);
  std::printf("numbra run 1001     : %7.2f s  %7.0f MB peak\n", ours.seconds, ours.peakMb);
  std::printf("ratio time   numbra run 1001 / plain liborcus read = %5.2f (goal <= 1.3)\n", ours.seconds / plain.seconds);
  std::printf("ratio memory numbra run 1001 / plain liborcus read = %5.2f (goal <= 1.5)\n", ours.peakMb / plain.peakMb);
  if (keep) std::printf("kept %s\n", dir.c_str());
  else std::filesystem::remove_all(dir);
  return rc;
}
