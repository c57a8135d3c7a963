// The workbook loader on arbitrary bytes: the first byte picks the file's extension (a hint only: the format is
// taken from the content), the rest is the file. Loading either raises ESpreadsheetError or gives a workbook
// whose cells can all be read.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/spreadsheet.h"

namespace pf = numbra::platform;

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/numbra-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern.c_str() : "/tmp");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kExtensions[] = {".xlsx", ".ods", ".csv", ".bin"};
  const std::string path = Folder() + "/input" + kExtensions[data[0] % 4];
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  pf::Application& app = pf::SpreadsheetApplication();
  try {
    pf::Workbook& wb = app.OpenWorkbook(path);
    for (int s = 1; s <= wb.WorksheetsCount(); ++s) {
      pf::Worksheet& ws = wb.Worksheets(s);
      // Every cell of the used range, within a cap: a workbook may declare far more than it holds.
      const int rows = std::min(ws.LastRow(), 2000), cols = std::min(ws.LastColumn(), 64);
      for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) (void)ws.ShownText(r, c);
    }
  } catch (const pf::ESpreadsheetError&) {
  }
  app.Reset();
  unlink(path.c_str());
  return 0;
}
