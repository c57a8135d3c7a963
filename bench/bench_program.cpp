// The whole program against a plain read: `numbra run 1001` (descriptive statistics of four columns) on three
// 10^6-row x 4-column xlsx files, beside a process that only reads the same file with liborcus:
//   plain     - short numbers, shared-string table (the header texts);
//   formatted - random doubles, a number format on every cell, shared-string table;
//   inline    - the formatted data written in constant-memory mode, whose texts are inline strings.
// Every input is written by a child process of its own, so the parent stays small and a child's peak resident
// set (ru_maxrss from wait4, which counts the parent's pages a spawned child shares before exec) is its own.
// Each side runs `--repeat` times, the two sides interleaved so that load on the machine falls on both alike;
// the ratios are those of the minima (time and memory each), and max/min of each side shows how noisy it was.
// Goals: time at most 1.3, memory at most 1.5.
//
// Run by hand: bench_program [--repeat N] [--keep] [--only plain|formatted|inline]. The inputs (about 56-90 MB
// each) go to a temporary folder, removed at the end unless --keep is given.
#include <sys/resource.h>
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
#include <random>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kCols = 4;

double ShortValue(int r, int c) { return (r % 977) * 0.125 + r * 1e-6 + c * 10.5; }

struct InputKind {
  const char* name;
  const char* what;
};
constexpr InputKind kKinds[] = {
    {"plain", "short numbers, shared strings"},
    {"formatted", "random doubles, number format, shared strings"},
    {"inline", "random doubles, number format, inline strings"},
};

// Writes the input of kind `kind` (see kKinds); the exit status of the writer process.
int WriteInput(const std::string& kind, const char* path) {
  const bool plain = kind == "plain", streamed = kind == "inline";
  if (!plain && !streamed && kind != "formatted") return 2;
  lxw_workbook_options options{};
  options.constant_memory = streamed ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(path, &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  lxw_format* format = nullptr;
  if (!plain) {
    format = workbook_add_format(wb);
    format_set_num_format(format, "0.000000");
  }
  for (int c = 0; c < kCols; ++c)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), ("Var" + std::to_string(c + 1)).c_str(), nullptr);
  std::mt19937_64 gen(20261216);
  std::normal_distribution<double> normal(50.0, 10.0);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                             plain ? ShortValue(r, c) : normal(gen), format);
  if (workbook_close(wb) != LXW_NO_ERROR) {
    std::fprintf(stderr, "libxlsxwriter could not write %s\n", path);
    return 1;
  }
  return 0;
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

using numbra::bench::RunChild;
using Measure = numbra::bench::ChildMeasure;

// The runs of one side: minima and maxima of time and memory.
struct Side {
  Measure min, max;
  int runs = 0;
  void Add(const Measure& m) {
    if (runs++ == 0) {
      min = max = m;
      return;
    }
    min.seconds = std::min(min.seconds, m.seconds);
    min.cpuSeconds = std::min(min.cpuSeconds, m.cpuSeconds);
    min.peakMb = std::min(min.peakMb, m.peakMb);
    max.seconds = std::max(max.seconds, m.seconds);
    max.cpuSeconds = std::max(max.cpuSeconds, m.cpuSeconds);
    max.peakMb = std::max(max.peakMb, m.peakMb);
  }
};

double SelfPeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--plain-read") == 0) return PlainRead(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) return WriteInput(argv[2], argv[3]);
  int repeat = 3;
  bool keep = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--repeat N] [--keep] [--only plain|formatted|inline]\n", argv[0]);
      return 2;
    }
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "numbra-bench-program-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  // The user's settings go to the temporary folder, never to the home directory; the machine's are those the
  // build writes beside the program.
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir, "HOME=" + dir, "PATH=/usr/bin:/bin"};
  // Passed on, so that the program can be timed against other builds of its libraries.
  if (const char* libs = std::getenv("LD_LIBRARY_PATH")) env.push_back(std::string("LD_LIBRARY_PATH=") + libs);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  struct Row {
    const InputKind* kind;
    Side plain, ours;
  };
  std::vector<Row> rows;
  for (const InputKind& kind : kKinds) {
    if (!only.empty() && only != kind.name) continue;
    const std::string input = dir + "/" + kind.name + ".xlsx";
    std::printf("writing %s (%s), %d x %d cells ...\n", kind.name, kind.what, kRows, kCols);
    std::fflush(stdout);
    if (RunChild({self, "--write", kind.name, input}, env, dir + "/write.log").status != 0) {
      std::fprintf(stderr, "writing %s failed; see %s/write.log\n", input.c_str(), dir.c_str());
      return 1;
    }
    std::printf("  %.1f MB\n", static_cast<double>(std::filesystem::file_size(input)) / 1e6);
    Row row{&kind, {}, {}};
    const std::vector<std::string> numbra{NUMBRA_PROGRAM, "run", "1001", "--workbook", input, "--select",
                                          "1=Data!$A$1:$D$" + std::to_string(kRows + 1), "--labels", "--out",
                                          dir + "/report-1001.xlsx"};
    for (int i = 0; i < repeat; ++i) {
      const Measure plain = RunChild({self, "--plain-read", input}, env, dir + "/plain.log");
      const Measure ours = RunChild(numbra, env, dir + "/numbra.log");
      if (plain.status != 0 || ours.status != 0) {
        std::fprintf(stderr, "a run failed (plain read %d, numbra %d); see the logs in %s\n", plain.status,
                     ours.status, dir.c_str());
        return 1;
      }
      std::printf("  run %d: plain %6.2f s (cpu %6.2f s) %5.0f MB   numbra %6.2f s (cpu %6.2f s) %5.0f MB\n", i + 1,
                  plain.seconds, plain.cpuSeconds, plain.peakMb, ours.seconds, ours.cpuSeconds, ours.peakMb);
      std::fflush(stdout);
      row.plain.Add(plain);
      row.ours.Add(ours);
    }
    rows.push_back(row);
    std::filesystem::remove(input);
  }

  std::printf("\nminima of %d interleaved runs (max/min in brackets: the noise); this process peaked at %.0f MB\n",
              repeat, SelfPeakMb());
  std::printf("%-10s %-16s %-16s %-16s %-16s %6s %6s\n", "workbook", "plain time s", "plain MB", "numbra time s",
              "numbra MB", "time", "memory");
  for (const Row& r : rows) {
    auto cell = [](double min, double max, const char* f) {
      char b[64];
      std::snprintf(b, sizeof b, f, min, max / min);
      return std::string(b);
    };
    std::printf("%-10s %-16s %-16s %-16s %-16s %6.2f %6.2f\n", r.kind->name,
                cell(r.plain.min.seconds, r.plain.max.seconds, "%.2f (%.2f)").c_str(),
                cell(r.plain.min.peakMb, r.plain.max.peakMb, "%.0f (%.2f)").c_str(),
                cell(r.ours.min.seconds, r.ours.max.seconds, "%.2f (%.2f)").c_str(),
                cell(r.ours.min.peakMb, r.ours.max.peakMb, "%.0f (%.2f)").c_str(),
                r.ours.min.seconds / r.plain.min.seconds, r.ours.min.peakMb / r.plain.min.peakMb);
  }
  // The processor time of both sides (numbra's counts the thread that reads inline strings beside liborcus).
  for (const Row& r : rows)
    std::printf("%-10s cpu time: plain %.2f s (%.2f), numbra %.2f s (%.2f), ratio %.2f\n", r.kind->name,
                r.plain.min.cpuSeconds, r.plain.max.cpuSeconds / r.plain.min.cpuSeconds, r.ours.min.cpuSeconds,
                r.ours.max.cpuSeconds / r.ours.min.cpuSeconds, r.ours.min.cpuSeconds / r.plain.min.cpuSeconds);
  std::printf("goals: time <= 1.3, memory <= 1.5\n");
  if (keep) std::printf("kept %s\n", dir.c_str());
  else std::filesystem::remove_all(dir);
  return 0;
}
