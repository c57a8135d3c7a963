// Every procedure against the read alone: for each procedure `numbra list` names, its example command (from
// `numbra help N`) is run on a large workbook, beside a run that reads the same workbook and cancels the dialog.
// The workbooks are the sample workbook's sheets, each sheet's data rows repeated down to --rows rows (a sheet of
// five rows or fewer, such as a list of hypothesised means, is kept as it stands); a procedure's workbook holds the
// sheets its example names, so that its read is that of its own input. A sheet's rows are repeated whole (its
// groups stay of equal size), so it ends at the largest multiple of its data rows not above --rows. Ranges that
// run to a sheet's last row are stretched to the new last row.
// Each pair of runs (read alone, whole run) is made --repeat times, interleaved; the ratios are those of the minima
// of processor time and of peak resident set (the child's own VmHWM, read by wait4's ru_maxrss: every child is
// spawned by this small process). A run past --timeout seconds is stopped and shown as such.
// Goals at 10^6 rows: whole run / read alone at most 1.3 (2 for a report with a row per case), memory at most 2.
//
// Run by hand from the repository's folder:
//   bench_procedures [--rows N] [--repeat N] [--timeout S] [--only N,N,...] [--keep] [--program numbra]
// A quick check: bench_procedures --rows 20000 --repeat 1. --program times another build of the program.
#include <stdlib.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/spreadsheet.h"

namespace {

constexpr const char* kSampleWorkbook = "examples/sample.xlsx";
constexpr int kKeptRows = 5;
constexpr int kCancelled = 3;  // the exit status of a run whose dialog was cancelled  // a sheet of no more rows than this is kept as it stands

using numbra::bench::RunChild;
using Measure = numbra::bench::ChildMeasure;

// The standard output of a command (run through popen: the arguments are our own, never outside input).
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A `--select` value "ROW=Sheet!A1:B31": its sheet ("" when none), and the text before and after the last row.
struct Selection {
  std::string sheet, head;
  int lastRow = 0;
};
bool ParseSelection(const std::string& value, Selection& s) {
  const std::size_t bang = value.find('!'), eq = value.find('=');
  if (eq == std::string::npos || bang == std::string::npos) return false;
  s.sheet = value.substr(eq + 1, bang - eq - 1);
  std::size_t end = value.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(value[end - 1]))) --end;
  if (end == value.size()) return false;
  s.head = value.substr(0, end);
  s.lastRow = std::atoi(value.c_str() + end);
  return true;
}

// The sample workbook's sheets: their cells, first row first.
struct SampleSheet {
  std::vector<std::vector<numbra::platform::Variant>> rows;
};
std::map<std::string, SampleSheet> ReadSample() {
  using namespace numbra::platform;
  std::map<std::string, SampleSheet> sheets;
  Workbook& wb = SpreadsheetApplication().OpenWorkbook(kSampleWorkbook);
  for (int i = 1; i <= wb.WorksheetsCount(); ++i) {
    Worksheet& ws = wb.Worksheets(i);
    SampleSheet& s = sheets[ws.Name()];
    for (int r = 1; r <= ws.LastRow(); ++r) {
      s.rows.emplace_back();
      for (int c = 1; c <= ws.LastColumn(); ++c) s.rows.back().push_back(ws.Cells(r, c).Value());
    }
  }
  return sheets;
}

// The data rows of a sheet of `data` data rows repeated down to about `rows`: whole repeats, so that a layout of
// groups or subgroups of equal size keeps them equal.
int TiledRows(int data, int rows) { return data + 1 <= kKeptRows ? data : std::max(data, rows / data * data); }

// Writes the named sheets of the sample, each sheet's data rows repeated down to `rows` data rows.
int WriteWorkbook(const std::string& path, const std::vector<std::string>& names, int rows) {
  const auto sample = ReadSample();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  for (const std::string& name : names) {
    const auto it = sample.find(name);
    if (it == sample.end()) return 1;
    const auto& src = it->second.rows;
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
    const int data = static_cast<int>(src.size()) - 1;
    const int total = TiledRows(data, rows);
    for (int r = 0; r <= total; ++r) {
      const auto& row = r == 0 ? src[0] : src[static_cast<std::size_t>(1 + (r - 1) % data)];
      for (std::size_t c = 0; c < row.size(); ++c) {
        const auto& v = row[c];
        const auto col = static_cast<lxw_col_t>(c);
        if (v.IsNumber()) worksheet_write_number(ws, static_cast<lxw_row_t>(r), col, v.AsDouble(), nullptr);
        else if (v.IsString()) worksheet_write_string(ws, static_cast<lxw_row_t>(r), col, v.AsString().c_str(), nullptr);
      }
    }
  }
  return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}

struct Job {
  int number = 0;
  std::string title;
  std::vector<std::string> args;    // the example's arguments after the procedure number
  std::vector<std::string> sheets;  // the sheets it names, sorted
};

// The example of procedure `number`, its ranges stretched to `rows` data rows; false when it reads no workbook.
bool ExampleJob(const std::string& program, int number, int rows, const std::map<std::string, int>& lastRows,
                Job& job) {
  const std::string help = Output(program + " help " + std::to_string(number) + " 2>/dev/null");
  std::istringstream in(help);
  std::string line, example;
  while (std::getline(in, line)) {
    const std::size_t at = line.find("numbra run ");
    if (at != std::string::npos) example = line.substr(at);
  }
  std::vector<std::string> words = Words(example);
  if (words.size() < 3) return false;
  std::set<std::string> sheets;
  bool workbook = false;
  for (std::size_t i = 3; i < words.size(); ++i) {
    std::string w = words[i];
    if (w == "--workbook") workbook = true;
    if (i > 0 && words[i - 1] == "--select") {
      Selection s;
      if (ParseSelection(w, s)) {
        sheets.insert(s.sheet);
        const auto last = lastRows.find(s.sheet);
        if (last != lastRows.end() && last->second > kKeptRows && s.lastRow == last->second)
          w = s.head + std::to_string(TiledRows(s.lastRow - 1, rows) + 1);
      }
    }
    job.args.push_back(w);
  }
  job.number = number;
  job.sheets.assign(sheets.begin(), sheets.end());
  return workbook && !job.sheets.empty();
}

std::string Join(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

struct Side {
  Measure min;
  int runs = 0, failed = 0, timedOut = 0;
  // `success` is the exit status of a run that did its work (the read alone ends as a cancelled run).
  void Add(const Measure& m, int success = 0) {
    const bool ok = !m.timedOut && m.status == success;
    if (m.timedOut) ++timedOut;
    else if (!ok) ++failed;
    if (!ok) return;
    if (runs++ == 0) min = m;
    min.cpuSeconds = std::min(min.cpuSeconds, m.cpuSeconds);
    min.peakMb = std::min(min.peakMb, m.peakMb);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--write") == 0)
    return WriteWorkbook(argv[2], std::vector<std::string>(argv + 4, argv + argc), std::atoi(argv[3]));
  int rows = 1000000, repeat = 3;
  std::string program = NUMBRA_PROGRAM;
  double timeout = 600;
  bool keep = false;
  std::set<int> only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rows" && i + 1 < argc) rows = std::max(10, std::atoi(argv[++i]));
    else if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (a == "--timeout" && i + 1 < argc) timeout = std::atof(argv[++i]);
    else if (a == "--keep") keep = true;
    else if (a == "--program" && i + 1 < argc) program = argv[++i];
    else if (a == "--only" && i + 1 < argc) {
      std::string list = argv[++i];
      for (char& c : list) c = c == ',' ? ' ' : c;
      for (const std::string& n : Words(list)) only.insert(std::atoi(n.c_str()));
    } else {
      std::fprintf(stderr, "usage: %s [--rows N] [--repeat N] [--timeout S] [--only N,N,...] [--keep] [--program numbra]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!std::filesystem::exists(kSampleWorkbook)) {
    std::fprintf(stderr, "run from the repository's folder (%s is missing)\n", kSampleWorkbook);
    return 2;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "numbra-bench-procedures-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string dir = pattern;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir, "HOME=" + dir, "PATH=/usr/bin:/bin"};
  // `numbra list` and `numbra help` (run through popen) read the same settings as the runs.
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  if (const char* libs = std::getenv("LD_LIBRARY_PATH")) env.push_back(std::string("LD_LIBRARY_PATH=") + libs);

  std::map<std::string, int> lastRows;
  for (const auto& [name, sheet] : ReadSample()) lastRows[name] = static_cast<int>(sheet.rows.size());
  numbra::platform::SpreadsheetApplication().Reset();

  std::vector<Job> jobs;
  std::istringstream list(Output(program + " list"));
  for (std::string line; std::getline(list, line);) {
    const std::vector<std::string> w = Words(line);
    if (w.empty() || !std::isdigit(static_cast<unsigned char>(w[0][0]))) continue;
    const int number = std::atoi(w[0].c_str());
    if (!only.empty() && !only.count(number)) continue;
    Job job;
    if (ExampleJob(program, number, rows, lastRows, job)) {
      job.title = line.substr(line.find(w[0]) + w[0].size());
      job.title = job.title.substr(std::min(job.title.find_first_not_of(" \t"), job.title.size()));
      jobs.push_back(job);
    } else {
      std::printf("%5d  reads no workbook: not measured\n", number);
    }
  }
  // The read alone: the workbook opened, the dialog of descriptive statistics shown and cancelled.
  const std::string cancel = dir + "/cancel.txt";
  std::ofstream(cancel) << "click frameBottom.btnCancel\n";

  std::map<std::string, std::string> workbooks;  // sheets -> file
  std::printf("%d data rows, minimum of %d interleaved runs, processor seconds\n", rows, repeat);
  std::printf("%5s %-40s %9s %9s %7s %8s %8s %7s\n", "proc", "title", "read s", "run s", "time", "read MB", "run MB",
              "memory");
  std::fflush(stdout);
  for (const Job& job : jobs) {
    const std::string key = Join(job.sheets, "+");
    if (!workbooks.count(key)) {
      const std::string path = dir + "/" + std::to_string(workbooks.size() + 1) + ".xlsx";
      std::vector<std::string> write{self, "--write", path, std::to_string(rows)};
      write.insert(write.end(), job.sheets.begin(), job.sheets.end());
      if (RunChild(write, env, dir + "/write.log", 1e9).status != 0) {
        std::fprintf(stderr, "writing %s (%s) failed; see %s/write.log\n", path.c_str(), key.c_str(), dir.c_str());
        return 1;
      }
      workbooks[key] = path;
    }
    const std::string& workbook = workbooks[key];
    std::vector<std::string> run{program, "run", std::to_string(job.number)};
    for (std::size_t i = 0; i < job.args.size(); ++i)
      run.push_back(i > 0 && job.args[i - 1] == "--workbook" ? workbook : job.args[i]);
    run.insert(run.end(), {"--out", dir + "/report.xlsx"});
    const std::vector<std::string> read{program, "run", "1001", "--workbook", workbook, "--script", cancel,
                                        "--out", dir + "/read.xlsx"};
    Side readSide, runSide;
    for (int i = 0; i < repeat; ++i) {
      readSide.Add(RunChild(read, env, dir + "/read.log", timeout), kCancelled);
      runSide.Add(RunChild(run, env, dir + "/run-" + std::to_string(job.number) + ".log", timeout));
    }
    std::string title = job.title.substr(0, 40);
    if (runSide.runs == 0 || readSide.runs == 0) {
      std::printf("%5d %-40s %s\n", job.number, title.c_str(),
                  runSide.timedOut ? "stopped at the time limit" : "failed (see its log)");
    } else {
      const Measure &a = readSide.min, &b = runSide.min;
      std::printf("%5d %-40s %9.2f %9.2f %7.2f %8.0f %8.0f %7.2f\n", job.number, title.c_str(), a.cpuSeconds,
                  b.cpuSeconds, b.cpuSeconds / a.cpuSeconds, a.peakMb, b.peakMb, b.peakMb / a.peakMb);
    }
    std::fflush(stdout);
  }
  std::printf("goals: time <= 1.3 (<= 2 with a row per case), memory <= 2\n");
  if (keep) std::printf("kept %s\n", dir.c_str());
  else std::filesystem::remove_all(dir);
  return 0;
}
