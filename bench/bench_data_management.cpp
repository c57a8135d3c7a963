// Standardizing 10^6 values (procedure 20003) from the loaded workbook to the saved report: the workbook is read
// through the spreadsheet stand-in, its column handed to the procedure as the data-source dialog would, and the
// report written and saved; against a plain liborcus read of the same workbook plus a libxlsxwriter write of the
// same cells. Prints the ratio of the two times at the end (goal: at most 1.3).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <ixion/address.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <string>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/out_buf_sheet.h"
#include "frame/report_writer.h"
#include "frame/run_context.h"
#include "frame/utils.h"
#include "platform/spreadsheet.h"
#include "procedures/data_management.h"
#include "ratio_reporter.h"

namespace {

constexpr int kRows = 1000000;

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("numbra-bench-") + std::to_string(::getpid()) + "-" + name + ".xlsx"))
      .string();
}

double Value(int row) { return (row % 977) * 0.125 + row * 1e-6; }

// The input: a label and 10^6 numbers in column A, written once.
const std::string& InputFile() {
  static const std::string path = [] {
    std::string p = TempPath("standardize-input");
    lxw_workbook* wb = workbook_new(p.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
    worksheet_write_string(ws, 0, 0, "x", nullptr);
    for (int r = 1; r <= kRows; ++r) worksheet_write_number(ws, static_cast<lxw_row_t>(r), 0, Value(r), nullptr);
    workbook_close(wb);
    return p;
  }();
  return path;
}

void BM_Standardize20003(benchmark::State& state) {
  using namespace numbra;
  LoadLanguageFromText(LoadResourceStream("LANG_0", "EXEFILE"), "LANG_0");
  const std::string input = InputFile(), output = TempPath("standardize-report");
  auto buffer = std::make_shared<TOutBufSheet>();
  buffer->FlushEvent = [](TOutBufSheet& b) { WriteOutputSheet(nullptr, b); };
  OutBufIntf = buffer;
  for (auto _ : state) {
    platform::SpreadsheetApplication().Reset();
    platform::Workbook& book = platform::SpreadsheetApplication().OpenWorkbook(input);
    // The column as the data-source dialog stores a picked range in its input row.
    const platform::VariantArray cells =
        book.Worksheets(1).GetRange("A1:A" + std::to_string(kRows + 1)).Value().AsArray();
    recSelSource row;
    row.Kind = skRequired | skRange | skMultiColumn | skDataRange;
    row.Reference = "@0";
    row.Names = {cells(1, 1).AsString()};
    row.Numbers.assign(1, a1d(kRows));
    for (int r = 0; r < kRows; ++r) row.Numbers[0][r] = cells(r + 2, 1).AsDouble();
    TRunContext context;
    context.Rows.assign(1, std::move(row));
    context.Options.assign(3, TAdvOptValue{});
    context.Options[0].Kind = 1;
    context.Options[0].ItemIndex = std::int32_t{0};
    context.Options[1].Value = 0.0;
    context.Options[2].Value = 0.0;
    context.LabelsInFirstRow = true;
    context.Report = buffer;
    DoDataStandardize(context);
    platform::SpreadsheetApplication().NewWorkbooks().back()->SaveAs(output);
  }
  platform::SpreadsheetApplication().Reset();
  OutBufIntf.reset();
  std::remove(output.c_str());
}

void BM_OrcusReadXlsxwriterWrite(benchmark::State& state) {
  namespace ss = orcus::spreadsheet;
  const std::string input = InputFile(), output = TempPath("standardize-direct");
  for (auto _ : state) {
    ss::document doc{ss::range_size_t{1048576, 16384}};
    ss::import_factory factory{doc};
    orcus::orcus_xlsx reader{&factory};
    reader.read_file(input);
    const ixion::model_context& cells = doc.get_model_context();
    lxw_workbook* wb = workbook_new(output.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Report");
    worksheet_write_string(ws, 0, 0, "x", nullptr);
    for (int r = 1; r <= kRows; ++r)
      worksheet_write_number(ws, static_cast<lxw_row_t>(r), 0, cells.get_numeric_value(ixion::abs_address_t(0, r, 0)),
                             nullptr);
    if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter could not save the workbook");
  }
  std::remove(output.c_str());
}

BENCHMARK(BM_Standardize20003)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OrcusReadXlsxwriterWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  numbra::bench::RatioReporter reporter;
  if (!numbra::bench::RunBenchmarks(argc, argv, reporter)) return 1;
  const double ours = reporter.TimeOf("BM_Standardize20003");
  const double plain = reporter.TimeOf("BM_OrcusReadXlsxwriterWrite");
  if (ours > 0 && plain > 0)
    std::printf(
        "20003 read + standardize + write / plain liborcus read + libxlsxwriter write: %.2f (%.0f ms vs %.0f ms for "
        "%d values)\n",
        ours / plain, ours, plain, kRows);
  std::filesystem::remove(InputFile());
  return 0;
}
