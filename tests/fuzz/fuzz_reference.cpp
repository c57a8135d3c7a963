// The cell-reference parsers on arbitrary text: the spreadsheet's and the host's. A reference that parses names a
// rectangle inside the sheet, and its absolute address parses back to the same rectangle; a cell or a range of
// cells without a sheet that the host's --select check lets through is one the spreadsheet takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/command_line.h"
#include "platform/spreadsheet.h"

namespace pf = numbra::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool hostTakes = numbra::host::IsValidReference(text);
  pf::ParsedReference ref;
  try {
    ref = pf::ParseReference(text);
  } catch (const pf::ESpreadsheetError&) {
    if (hostTakes && text.find('!') == std::string::npos) abort();
    return 0;
  }
  const pf::CellRect& r = ref.rect;
  if (r.row1 < 1 || r.col1 < 1 || r.row2 > pf::kMaxRows || r.col2 > pf::kMaxCols || r.row1 > r.row2 ||
      r.col1 > r.col2)
    abort();
  if (pf::ParseReference(pf::AbsoluteAddress(r)).rect != r) abort();
  return 0;
}
