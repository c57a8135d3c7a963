#include "host/input_notes.h"

#include <algorithm>
#include <string>

#include "host/dialog_actions.h"

namespace numbra::host {
namespace {

namespace pf = numbra::platform;

// "A7" or "A1:A31", without "$" signs.
std::string PlainAddress(const pf::CellRect& r) {
  const std::string first = pf::ColumnName(r.col1) + std::to_string(r.row1);
  if (r.row1 == r.row2 && r.col1 == r.col2) return first;
  return first + ":" + pf::ColumnName(r.col2) + std::to_string(r.row2);
}

std::string SheetAddress(const pf::Range& range) {
  return pf::QuoteSheetName(range.Worksheet().Name()) + "!" + PlainAddress(range.Rect());
}

// What the cells of a range below its label row hold.
struct CellScan {
  bool empty = false;  // the range is its label row alone
  bool pastData = false;  // it lies wholly below or right of the sheet's last used cell
  int numbers = 0, texts = 0;
  pf::CellRect firstText;
  std::string firstTextValue;
};

CellScan Scan(const pf::Range& range, bool labelsOn) {
  CellScan scan;
  pf::CellRect data = range.Rect();
  if (labelsOn) ++data.row1;
  if (data.row1 > data.row2) {
    scan.empty = true;
    return scan;
  }
  const pf::Worksheet& ws = range.Worksheet();
  // Cells past the last used row and column are empty: the scan stops there.
  const int lastRow = std::min(data.row2, ws.LastRow()), lastCol = std::min(data.col2, ws.LastColumn());
  scan.pastData = data.row1 > lastRow || data.col1 > lastCol;
  for (int r = data.row1; r <= lastRow; ++r)
    for (int c = data.col1; c <= lastCol; ++c) {
      const pf::Cell* cell = ws.FindCell(r, c);
      if (cell == nullptr) continue;
      if (cell->value.IsNumber()) ++scan.numbers;
      if (!cell->value.IsString() || cell->value.AsString().empty()) continue;
      if (scan.texts++ == 0) {
        scan.firstText = {r, c, r, c};
        scan.firstTextValue = cell->value.AsString();
      }
    }
  return scan;
}

std::string FirstText(const CellScan& scan) {
  return PlainAddress(scan.firstText) + ": '" + scan.firstTextValue + "'";
}

}  // namespace

void NoteSkippedTexts(pf::Application& app, const HostOptions& o, bool labelsOn, const RowReadsText& readsText,
                      std::ostream& err) {
  for (const auto& [row, ref] : o.selects) {
    if (readsText(row)) continue;
    const pf::Range range = ResolveHostReference(app, ref);
    const CellScan scan = Scan(range, labelsOn);
    // A range of text alone is no skipped part: it is the reason its row gave nothing, said where that ends a run.
    if (scan.texts == 0 || scan.numbers == 0) continue;
    err << "numbra: input row " << row << ": " << scan.texts << (scan.texts == 1 ? " cell of " : " cells of ")
        << SheetAddress(range) << (scan.texts == 1 ? " holds text and was skipped; it is " : " hold text and were skipped; the first is ")
        << FirstText(scan) << "\n";
  }
}

bool ExplainEmptyRows(pf::Application& app, const HostOptions& o, bool labelsOn, const RowReadsText& readsText,
                      std::ostream& err) {
  bool named = false;
  for (const auto& [row, ref] : o.selects) {
    const pf::Range range = ResolveHostReference(app, ref);
    const CellScan scan = Scan(range, labelsOn);
    const bool texts = readsText(row);
    if (scan.numbers > 0 || (texts && scan.texts > 0)) continue;
    named = true;
    err << "numbra: input row " << row << " (--select " << row << "=" << ref << ") gave no "
        << (texts ? "values" : "numbers") << ": ";
    const pf::Worksheet& ws = range.Worksheet();
    if (scan.empty)
      err << SheetAddress(range) << " is its label row alone (\"Labels In First Row\" is on)";
    else if (scan.pastData)
      err << SheetAddress(range) << " lies beyond the data of sheet " << pf::QuoteSheetName(ws.Name())
          << ", which end at " << (ws.LastRow() == 0 ? std::string("its first cell: the sheet is empty")
                                                      : PlainAddress({ws.LastRow(), ws.LastColumn(), ws.LastRow(), ws.LastColumn()}));
    else if (scan.texts > 0)
      err << SheetAddress(range) << " holds text only (" << scan.texts << (scan.texts == 1 ? " cell: " : " cells; the first is ")
          << FirstText(scan) << ")";
    else
      err << "the cells of " << SheetAddress(range) << " are empty";
    err << "\n";
  }
  return named;
}

}  // namespace numbra::host
