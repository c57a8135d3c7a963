#include "host/input_notes.h"

#include <algorithm>
#include <string>
#include <vector>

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

// What the cells of one column of a range, or of the whole range, hold below its label row.
struct CellCounts {
  int numbers = 0, texts = 0;
  pf::CellRect firstText;
  std::string firstTextValue;
};

// What the cells of a range below its label row hold.
struct CellScan : CellCounts {
  bool empty = false;  // the range is its label row alone
  bool pastData = false;  // it lies wholly below or right of the sheet's last used cell
  std::vector<CellCounts> columns;  // from the range's first column, up to the sheet's last used one
  int rowsWithValues = 0, firstRowWithValues = 0;  // sheet rows where a cell holds a number or a text
};

void Count(CellCounts& counts, const pf::Cell& cell, int r, int c) {
  if (cell.value.IsNumber()) ++counts.numbers;
  if (!cell.value.IsString() || cell.value.AsString().empty()) return;
  if (counts.texts++ == 0) {
    counts.firstText = {r, c, r, c};
    counts.firstTextValue = cell.value.AsString();
  }
}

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
  if (!scan.pastData) scan.columns.resize(static_cast<std::size_t>(lastCol - data.col1 + 1));
  for (int r = data.row1; r <= lastRow; ++r) {
    bool rowHasValue = false;
    for (int c = data.col1; c <= lastCol; ++c) {
      const pf::Cell* cell = ws.FindCell(r, c);
      if (cell == nullptr) continue;
      Count(scan, *cell, r, c);
      Count(scan.columns[static_cast<std::size_t>(c - data.col1)], *cell, r, c);
      rowHasValue |= cell->value.IsNumber() || (cell->value.IsString() && !cell->value.AsString().empty());
    }
    if (rowHasValue && scan.rowsWithValues++ == 0) scan.firstRowWithValues = r;
  }
  return scan;
}

std::string FirstText(const CellCounts& scan) {
  return PlainAddress(scan.firstText) + ": '" + Echo(scan.firstTextValue) + "'";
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

namespace {

// Why a picked row gave no values, or "" when it gave some.
std::string NoValues(const pf::Range& range, const CellScan& scan, bool texts) {
  if (scan.numbers > 0 || (texts && scan.texts > 0)) return {};
  const pf::Worksheet& ws = range.Worksheet();
  if (scan.empty) return SheetAddress(range) + " is its label row alone (\"Labels In First Row\" is on)";
  if (scan.pastData)
    return SheetAddress(range) + " lies beyond the data of sheet " + pf::QuoteSheetName(ws.Name()) + ", which end at " +
           (ws.LastRow() == 0 ? std::string("its first cell: the sheet is empty")
                              : PlainAddress({ws.LastRow(), ws.LastColumn(), ws.LastRow(), ws.LastColumn()}));
  if (scan.texts > 0)
    return SheetAddress(range) + " holds text only (" + std::to_string(scan.texts) +
           (scan.texts == 1 ? " cell: " : " cells; the first is ") + FirstText(scan) + ")" +
           (texts ? "" : ": the row takes numbers (values or number codes)");
  return "the cells of " + SheetAddress(range) + " are empty";
}

}  // namespace

bool ExplainRows(pf::Application& app, const HostOptions& o, bool labelsOn, const RowReadsText& readsText,
                 std::ostream& err) {
  bool named = false;
  int textColumns = 0, numberColumns = 0;
  for (const auto& [row, ref] : o.selects) {
    const pf::Range range = ResolveHostReference(app, ref);
    const CellScan scan = Scan(range, labelsOn);
    const bool texts = readsText(row);
    const std::string picked = "input row " + std::to_string(row) + " (--select " + std::to_string(row) + "=" + ref + ")";
    if (const std::string why = NoValues(range, scan, texts); !why.empty()) {
      named = true;
      err << "numbra: " << picked << " gave no " << (texts ? "values" : "numbers") << ": " << why << "\n";
      if (!texts && scan.texts > 0) ++textColumns;
      continue;
    }
    if (texts) continue;
    // A column of text in a row of numbers: codes or values written as words.
    for (const CellCounts& column : scan.columns) {
      if (column.numbers > 0) ++numberColumns;
      if (column.texts == 0 || column.numbers > 0) continue;
      named = true;
      ++textColumns;
      err << "numbra: " << picked << " takes numbers (values or number codes), but its column "
          << pf::ColumnName(column.firstText.col1) << " holds text: the first is " << FirstText(column)
          << "; give numbers there, or pick another column\n";
    }
    if (scan.rowsWithValues == 1 && range.Rect().row2 > scan.firstRowWithValues) {
      named = true;
      err << "numbra: " << picked << " holds values in one row only (row " << scan.firstRowWithValues
          << "): the analysis needs more than one\n";
    }
  }
  // Where the data are texts, other procedures take them as they are.
  if (textColumns >= 2 && o.procedure != 4002)
    err << "numbra: a table of two text columns, one case per row, is what 4002 (Chi Square Test) takes\n";
  else if (textColumns == 1 && numberColumns >= 1 && o.procedure != 20002)
    err << "numbra: values in one column with text labels in another (a long sheet): 20002 (Unstack Column) makes "
           "one column per label, as the procedures of one column per group take them\n";
  return named;
}

}  // namespace numbra::host
