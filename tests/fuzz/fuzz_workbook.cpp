// The workbook loader on arbitrary bytes: the first byte picks the file's extension (a hint only: the format is
// taken from the content), the rest is the file. Loading either raises ESpreadsheetError or gives a workbook
// whose cells can all be read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/load_workbook_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kExtensions[] = {".xlsx", ".ods", ".csv", ".bin"};
  const std::string name = std::string("input") + kExtensions[data[0] % 4];
  numbra::fuzz::LoadWorkbookBytes(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), name);
  return 0;
}
