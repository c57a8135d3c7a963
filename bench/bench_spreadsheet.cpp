// Spreadsheet stand-in overhead: loading a 100,000 x 4 xlsx, and saving a 100,000-row report through the
// automation objects, beside a plain libxlsxwriter write of the same cells.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/spreadsheet.h"

using namespace numbra::platform;

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 4;

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("numbra-bench-" + std::to_string(::getpid()) + "-" + name)).string();
}

double CellValue(int r, int c) { return r * 0.25 + c * 1.5; }

// The input of the loading benchmark: a label row and 100,000 rows of numbers, written by libxlsxwriter.
void WritePlain(const std::string& path, bool formatted) {
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  lxw_format* fmt = nullptr;
  if (formatted) {
    fmt = workbook_add_format(wb);
    format_set_num_format(fmt, "#,##0.0000");
  }
  for (int c = 0; c < kCols; ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), ("Var" + std::to_string(c + 1)).c_str(), nullptr);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), CellValue(r, c), fmt);
  workbook_close(wb);
}

// Written on first use, so that a run filtered to other benchmarks does not pay for it.
bool g_input_written = false;
const std::string& InputFile() {
  static const std::string path = [] {
    std::string p = TempPath("input.xlsx");
    WritePlain(p, false);
    g_input_written = true;
    return p;
  }();
  return path;
}

void BM_LoadXlsx(benchmark::State& state) {
  const std::string& path = InputFile();
  for (auto _ : state) {
    SpreadsheetApplication().Reset();
    Workbook& wb = SpreadsheetApplication().OpenWorkbook(path);
    benchmark::DoNotOptimize(wb.Worksheets(1).LastRow());
  }
  SpreadsheetApplication().Reset();
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond);

// A report as the report writer makes one: cell values, a number format per cell, a header row.
void BM_SaveReport(benchmark::State& state) {
  const std::string path = TempPath("report.xlsx");
  for (auto _ : state) {
    SpreadsheetApplication().Reset();
    Application& app = SpreadsheetApplication();
    app.SetSheetsInNewWorkbook(1);
    Workbook& wb = app.AddWorkbook();
    Worksheet& ws = *app.ActiveSheet();
    for (int c = 1; c <= kCols; ++c) {
      ws.Cells(1, c).SetValue("Var" + std::to_string(c));
      ws.Cells(1, c).Font().SetBold(true);
    }
    for (int r = 2; r <= kRows + 1; ++r)
      for (int c = 1; c <= kCols; ++c) {
        Range cell = ws.Cells(r, c);
        cell.SetNumberFormat("#,##0.0000");
        cell.SetValue(CellValue(r - 1, c - 1));
      }
    wb.SaveAs(path);
  }
  SpreadsheetApplication().Reset();
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond);

void BM_PlainLibxlsxwriterWrite(benchmark::State& state) {
  const std::string path = TempPath("plain.xlsx");
  for (auto _ : state) WritePlain(path, true);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_PlainLibxlsxwriterWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_input_written) std::filesystem::remove(InputFile());
  return 0;
}
