// Report pipeline benchmark: a 100,000-row, 4-column report buffered through the output buffer, written into a
// new workbook by the report writer and saved as xlsx, against libxlsxwriter writing the same cells directly.
// Prints the ratio of the two times at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "frame/globals.h"
#include "frame/out_buf_sheet.h"
#include "frame/report_writer.h"
#include "platform/spreadsheet.h"
#include "ratio_reporter.h"

namespace {

// Rows of numbers under the title and the header row; both benchmarks write these same 100,000 x 4
// cells.
constexpr int kRows = 100000;
constexpr int kCols = 4;

// The process id in the name keeps runs in parallel apart: process 4242 with "pipeline" gives
// numbra-bench-4242-pipeline.xlsx in the temporary directory.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("numbra-bench-") + std::to_string(::getpid()) + "-" + name + ".xlsx"))
      .string();
}

// Both benchmarks take the same numbers from here, so they save the same cells: row 2, column 3
// gives 0.002 + 4.5 = 4.502.
double Value(int row, int col) { return row * 0.001 + col * 1.5; }

const char* const kHeader[kCols] = {"Index", "X", "Y", "Z"};

void BM_BufferWriteSave(benchmark::State& state) {
  using namespace numbra;
  const std::string path = TempPath("pipeline");
  for (auto _ : state) {
    // Each iteration begins from a reset application, so iterations do not build on the previous
    // iteration's workbooks.
    platform::SpreadsheetApplication().Reset();
    TOutBufSheet buf;
    // Flushing hands the buffer to the report writer. The save below takes the last of the new
    // workbooks, so the workbook the writer adds must be the latest one.
    buf.FlushEvent = [](TOutBufSheet& b) { WriteOutputSheet(nullptr, b); };
    buf.BeginSheet(kCols, "Benchmark");
    buf.WriteTitle("Benchmark report", 0);
    buf.WriteRow({kHeader[0], kHeader[1], kHeader[2], kHeader[3]}, 0, true);
    for (int r = 0; r < kRows; ++r) buf.WriteRow({r, Value(r, 1), Value(r, 2), Value(r, 3)}, 0, true);
    buf.Flush(1.1L);
    platform::SpreadsheetApplication().NewWorkbooks().back()->SaveAs(path);
  }
  // Releases the last iteration's workbooks before the saved file is deleted.
  platform::SpreadsheetApplication().Reset();
  std::remove(path.c_str());
}

// The same report written straight through libxlsxwriter: a title merged across all columns in row
// 0, the italic header in row 1, and data from row 2 on. The first column gets no number format.
void BM_XlsxwriterDirect(benchmark::State& state) {
  const std::string path = TempPath("direct");
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Benchmark");
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_bg_color(title, 0xFDEA9F);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_bottom(title, LXW_BORDER_MEDIUM);
    format_set_bottom_color(title, 0x808080);
    lxw_format* italic = workbook_add_format(wb);
    format_set_italic(italic);
    lxw_format* number = workbook_add_format(wb);
    format_set_num_format(number, "#,##0.0000");
    worksheet_merge_range(ws, 0, 0, 0, kCols - 1, "Benchmark report", title);
    for (int c = 0; c < kCols; ++c) worksheet_write_string(ws, 1, static_cast<lxw_col_t>(c), kHeader[c], italic);
    for (int r = 0; r < kRows; ++r) {
      const auto row = static_cast<lxw_row_t>(r + 2);
      worksheet_write_number(ws, row, 0, r, nullptr);
      for (int c = 1; c < kCols; ++c) worksheet_write_number(ws, row, static_cast<lxw_col_t>(c), Value(r, c), number);
    }
    // Closing writes the file and frees the workbook. A failed save marks the run as an error
    // instead of timing a file that was never written.
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter could not save the workbook");
  }
  std::remove(path.c_str());
}

BENCHMARK(BM_BufferWriteSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XlsxwriterDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  numbra::bench::RatioReporter reporter;
  if (!numbra::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  // TimeOf gives 0 for a benchmark that did not run, for example one left out by a filter, so the
  // ratio is printed only when both ran.
  const double pipeline = reporter.TimeOf("BM_BufferWriteSave");
  const double direct = reporter.TimeOf("BM_XlsxwriterDirect");
  if (pipeline > 0 && direct > 0)
    std::printf("buffer + writer + save / direct libxlsxwriter: %.2f (%.0f ms vs %.0f ms for %d rows x %d columns)\n",
                pipeline / direct, pipeline, direct, kRows, kCols);
  return 0;
}
