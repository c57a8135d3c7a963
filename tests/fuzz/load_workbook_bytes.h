#pragma once
// What the workbook fuzz targets share: the bytes of a file written under a folder of the process's own, opened
// as a workbook the way the host opens one, and every cell of its used range shown, within a cap (a workbook may
// declare far more than it holds). A file the loader refuses is what most inputs are.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/spreadsheet.h"

namespace numbra::fuzz {

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/numbra-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern.c_str() : "/tmp");
  }();
  return folder;
}

// Loads `bytes` as the file `name` (its extension picks the format) and reads every cell shown.
inline void LoadWorkbookBytes(std::string_view bytes, const std::string& name) {
  namespace pf = numbra::platform;
  const std::string path = FuzzFolder() + "/" + name;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  pf::Application& app = pf::SpreadsheetApplication();
  try {
    pf::Workbook& wb = app.OpenWorkbook(path);
    for (int s = 1; s <= wb.WorksheetsCount(); ++s) {
      pf::Worksheet& ws = wb.Worksheets(s);
      const int rows = std::min(ws.LastRow(), 2000), cols = std::min(ws.LastColumn(), 64);
      for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) (void)ws.ShownText(r, c);
    }
  } catch (const pf::ESpreadsheetError&) {
  }
  app.Reset();
  unlink(path.c_str());
}

}  // namespace numbra::fuzz
