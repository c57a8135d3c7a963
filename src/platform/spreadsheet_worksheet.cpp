// Worksheets: names, visibility, cells, column widths and row heights, merged areas, chart objects.
#include "platform/spreadsheet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spreadsheet_internal.h"

namespace numbra::platform {

using namespace spreadsheet_internal;

namespace {

// The length counts bytes, so a name of non-ASCII letters reaches 31 sooner. For example, "Q1:Q2"
// fails on ':'.
bool IsValidSheetName(std::string_view name) {
  if (name.empty() || name.size() > 31) return false;
  if (name.front() == '\'' || name.back() == '\'') return false;
  return name.find_first_of(":\\/?*[]") == std::string_view::npos;
}

// Column width in characters -> pixels, as the file format's default font measures it (7-pixel digits and
// 5 pixels of padding), the same rule the xlsx writer uses.
double WidthToPixels(double chars) {
  // For 8 characters: floor(56.5) = 56, plus 5 gives 61 px. Below one character, 12 px per
  // character is used with no padding, so 0.5 gives floor(6.5) = 6 px.
  if (chars <= 0) return 0;
  if (chars < 1) return std::floor(chars * 12 + 0.5);
  return std::floor(chars * 7 + 0.5) + 5;
}

}  // namespace

// ---- Worksheet ----------------------------------------------------------------------------------------------

void Worksheet::SetName(std::string_view name) {
  // The uniqueness check skips this sheet itself, so renaming "sales" to "Sales" is allowed.
  if (!IsValidSheetName(name))
    Fail("\"" + std::string(name) +
         "\" is not a valid sheet name: it must have 1 to 31 characters, none of : \\ / ? * [ ], and not begin or "
         "end with an apostrophe");
  for (auto& ws : workbook_->sheets_)
    if (ws.get() != this && SameText(ws->name_, name))
      Fail("The sheet name \"" + std::string(name) + "\" is already taken in the workbook");
  name_ = name;
}

// Hidden and very hidden both count as not visible. Hiding the only visible sheet fails: with
// three sheets, two of them hidden, hiding the third fails. If the active sheet is hidden, the
// first visible sheet becomes active.
void Worksheet::SetVisible(int v) {
  if (v != xlSheetVisible && v != xlSheetHidden && v != xlSheetVeryHidden)
    Fail("Unable to set the Visible property: " + std::to_string(v));
  if (v != xlSheetVisible && visible_ == xlSheetVisible) {
    int visible = 0;
    for (auto& ws : workbook_->sheets_) visible += ws->visible_ == xlSheetVisible;
    if (visible <= 1) Fail("Unable to hide \"" + name_ + "\": a workbook must keep at least one visible sheet");
  }
  visible_ = v;
  if (v != xlSheetVisible && workbook_->active_ == this) {
    for (auto& ws : workbook_->sheets_)
      if (ws->visible_ == xlSheetVisible) {
        workbook_->active_ = ws.get();
        break;
      }
  }
}

// Returns the one-based position, or 0 if the sheet is not among its workbook's sheets.
int Worksheet::Index() const {
  for (size_t i = 0; i < workbook_->sheets_.size(); ++i)
    if (workbook_->sheets_[i].get() == this) return static_cast<int>(i) + 1;
  return 0;
}

void Worksheet::Activate() {
  if (IsHidden()) Fail("Unable to activate the hidden sheet \"" + name_ + "\"");
  workbook_->app_->SetActive(workbook_, this);
}

// Every check runs before anything is changed, so a failed delete leaves the workbook intact. A
// hidden sheet can always be deleted. Names and chart series that refer to the sheet are dropped
// first. Charts on this sheet itself go with it. `doomed` keeps the sheet alive until the function
// returns, and `this` is dangling after that.
void Worksheet::Delete() {
  Workbook& wb = *workbook_;
  int visible = 0;
  for (auto& ws : wb.sheets_) visible += ws->visible_ == xlSheetVisible;
  if (!IsHidden() && visible <= 1) Fail("Unable to delete \"" + name_ + "\": a workbook must keep at least one visible sheet");
  // Nothing may keep pointing at the sheet: names, chart series and the selection let go of it.
  std::erase_if(wb.names_, [this](const DefinedName& n) { return &n.refers_to.Worksheet() == this; });
  auto release = [this](Chart& ch) {
    for (auto& s : ch.series_) {
      if (s->values_ && &s->values_->Worksheet() == this) s->values_.reset();
      if (s->xvalues_ && &s->xvalues_->Worksheet() == this) s->xvalues_.reset();
    }
  };
  for (auto& c : wb.chart_sheets_) release(*c);
  for (auto& ws : wb.sheets_)
    if (ws.get() != this)
      for (auto& o : ws->charts_) release(*o->chart_);
  Application& app = *wb.app_;
  if (app.selection_ && &app.selection_->Worksheet() == this) app.selection_.reset();
  if (wb.active_ == this) wb.active_ = nullptr;
  auto it = std::find_if(wb.sheets_.begin(), wb.sheets_.end(), [this](auto& p) { return p.get() == this; });
  std::unique_ptr<Worksheet> doomed = std::move(*it);
  wb.sheets_.erase(it);
  if (!wb.active_)
    for (auto& ws : wb.sheets_)
      if (!ws->IsHidden()) {
        wb.active_ = ws.get();
        break;
      }
}

// Text that parses as a reference never reaches the name lookup, which agrees with
// CheckDefinedName's refusal of reference-like names. On a parse failure, a defined name wins only
// if it points at this sheet. Otherwise the parse error is rethrown as it was.
Range Worksheet::GetRange(std::string_view reference) {
  ParsedReference p;
  try {
    p = ParseReference(reference);
  } catch (const ESpreadsheetError&) {
    std::string_view n = Trim(reference);
    if (!n.empty() && n.front() == '=') n.remove_prefix(1);
    if (const DefinedName* dn = workbook_->FindName(n); dn && &dn->refers_to.Worksheet() == this) return dn->refers_to;
    throw;
  }
  if (!p.sheet.empty() && !SameText(p.sheet, name_))
    Fail("The reference \"" + std::string(reference) + "\" names another sheet than \"" + name_ + "\"");
  return Range(this, p.rect);
}

void Worksheet::CheckCell(int row, int col) const {
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
    Fail("Cells(" + std::to_string(row) + ", " + std::to_string(col) + ") lies outside the sheet");
}

Range Worksheet::Cells(int row, int col) {
  CheckCell(row, col);
  return Range(this, {row, col, row, col});
}

// These two take first and last as given, without the bounds check that Cells makes.
Range Worksheet::Rows(int first, int last) { return Range(this, {first, 1, last, kMaxCols}); }
Range Worksheet::Columns(int first, int last) { return Range(this, {1, first, kMaxRows, last}); }

// Never smaller than A1, even on an empty sheet. The last row and last column are found
// separately, so the range may cover empty cells.
Range Worksheet::UsedRange() {
  int r = LastRow(), c = LastColumn();
  return Range(this, {1, 1, std::max(1, r), std::max(1, c)});
}

// Rows are jagged vectors. A cell beyond a row's length was never written and gives nullptr, and
// nothing is allocated here.
const Cell* Worksheet::FindCell(int row, int col) const {
  if (row < 1 || col < 1 || row > static_cast<int>(rows_.size())) return nullptr;
  const auto& cells = rows_[row - 1];
  if (col > static_cast<int>(cells.size())) return nullptr;
  return &cells[col - 1];
}

// A missing cell reads as format 0.
const CellFormat& Worksheet::FormatAt(int row, int col) const {
  const Cell* c = FindCell(row, col);
  return workbook_->Format(c ? c->format : 0);
}

// Grows rows_ and the row as needed. A later call that widens the same row may reallocate it, so
// the returned reference must not be kept across calls.
Cell& Worksheet::CellAt(int row, int col) {
  CheckCell(row, col);
  if (row > static_cast<int>(rows_.size())) rows_.resize(row);
  auto& cells = rows_[row - 1];
  if (col > static_cast<int>(cells.size())) cells.resize(col);
  return cells[col - 1];
}

// Accepted only into a sheet with no rows. The memory resource is kept together with the rows that
// came with it.
void Worksheet::TakeLoadedCells(std::vector<CellRow>&& rows, std::shared_ptr<std::pmr::memory_resource> memory) {
  if (!rows_.empty()) Fail("The sheet " + name_ + " already holds cells");
  cell_memory_ = std::move(memory);
  rows_ = std::move(rows);
}

// A cell with no value but a nonzero format counts as used. An empty sheet gives 0.
int Worksheet::LastRow() const {
  for (int r = static_cast<int>(rows_.size()); r >= 1; --r)
    for (const Cell& c : rows_[r - 1])
      if (!c.value.IsEmpty() || c.format != 0) return r;
  return 0;
}

// Each row is scanned only down to the best column found so far, so rows that cannot raise `last`
// cost little.
int Worksheet::LastColumn() const {
  int last = 0;
  for (const auto& cells : rows_)
    for (int c = static_cast<int>(cells.size()); c > last; --c)
      if (!cells[c - 1].value.IsEmpty() || cells[c - 1].format != 0) {
        last = c;
        break;
      }
  return last;
}

// Entries of 0 stand for columns never set, because resize fills new slots with 0.0. They read as
// the default width.
double Worksheet::ColumnWidth(int col) const {
  if (col >= 1 && col <= static_cast<int>(col_widths_.size()) && col_widths_[col - 1] > 0) return col_widths_[col - 1];
  return kDefaultColumnWidth;
}

void Worksheet::SetColumnWidth(int col, double chars) {
  CheckCell(1, col);
  // The negated test also rejects NaN, which fails both comparisons.
  if (!(chars >= 0 && chars <= 255)) Fail("Unable to set the ColumnWidth property: " + std::to_string(chars));
  if (col > static_cast<int>(col_widths_.size())) col_widths_.resize(col, 0.0);
  col_widths_[col - 1] = chars;
}

bool Worksheet::ColumnWidthSet(int col) const {
  return col >= 1 && col <= static_cast<int>(col_widths_.size()) && col_widths_[col - 1] > 0;
}

double Worksheet::RowHeight(int row) const {
  if (row >= 1 && row <= static_cast<int>(row_heights_.size()) && row_heights_[row - 1] > 0) return row_heights_[row - 1];
  return kDefaultRowHeight;
}

void Worksheet::SetRowHeight(int row, double points) {
  CheckCell(row, 1);
  if (!(points >= 0 && points <= 409)) Fail("Unable to set the RowHeight property: " + std::to_string(points));
  if (row > static_cast<int>(row_heights_.size())) row_heights_.resize(row, 0.0);
  row_heights_[row - 1] = points;
}

// Sums pixel widths and converts them to points at 0.75. With widths 10 and 5 set on columns 1 and
// 2, the left edge of column 3 is (75 + 40) × 0.75 = 86.25.
double Worksheet::ColumnLeft(int col) const {
  double px = 0;
  int set = std::min(col - 1, static_cast<int>(col_widths_.size()));
  for (int c = 1; c <= set; ++c) px += WidthToPixels(ColumnWidth(c));
  if (col - 1 > set) px += (col - 1 - set) * WidthToPixels(kDefaultColumnWidth);
  return px * 0.75;
}

// Heights are already in points. Rows past the stored heights add the default height each.
double Worksheet::RowTop(int row) const {
  double pt = 0;
  int set = std::min(row - 1, static_cast<int>(row_heights_.size()));
  for (int r = 1; r <= set; ++r) pt += RowHeight(r);
  if (row - 1 > set) pt += (row - 1 - set) * kDefaultRowHeight;
  return pt;
}

// Scans every merged area and returns the first one that contains the cell.
const CellRect* Worksheet::MergeAreaOf(int row, int col) const {
  for (const CellRect& m : merged_)
    if (row >= m.row1 && row <= m.row2 && col >= m.col1 && col <= m.col2) return &m;
  return nullptr;
}

// A missing or empty cell gives empty text. Otherwise the value is shown through its cell's number
// format.
std::string Worksheet::ShownText(int row, int col) const {
  const Cell* c = FindCell(row, col);
  if (!c || c->value.IsEmpty()) return {};
  return FormatValue(c->value, workbook_->Format(c->format).number_format);
}

// The index is one-based: 1 is charts_[0].
ChartObject& Worksheet::ChartObjects(int index) {
  if (index < 1 || index > ChartObjectsCount()) Fail("Unable to get the ChartObjects property: index " + std::to_string(index));
  return *charts_[index - 1];
}

}  // namespace numbra::platform
