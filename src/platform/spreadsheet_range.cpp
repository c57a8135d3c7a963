// Ranges of cells: their values, formats, merging and fitting; the font, interior and borders of a range.
#include "platform/spreadsheet.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spreadsheet_internal.h"

namespace numbra::platform {

using namespace spreadsheet_internal;

namespace {

// Rectangles are inclusive on all four sides, so two of them overlap when they share at least one
// row and one column: {1,1,2,2} and {2,2,3,3} meet at B2, but A1 and B1 do not.
bool Overlaps(const CellRect& a, const CellRect& b) {
  return a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" in two bytes counts as
// one; the bytes are not validated.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// ---- Range ------------------------------------------------------------------------------------------------------

Range::Range(platform::Worksheet* sheet, CellRect rect) : sheet_(sheet), rect_(rect) {
  // Every Range holds a non-null sheet and a rectangle with 1 <= row1 <= row2 <= kMaxRows and 1 <=
  // col1 <= col2 <= kMaxCols; the other methods rely on this.
  if (!sheet) Fail("The range has no worksheet");
  if (rect.row1 < 1 || rect.col1 < 1 || rect.row2 > kMaxRows || rect.col2 > kMaxCols || rect.row1 > rect.row2 ||
      rect.col1 > rect.col2)
    Fail("The range lies outside the sheet");
}

std::string Range::Address() const { return AbsoluteAddress(rect_); }

std::string Range::ExternalAddress() const { return QuoteSheetName(sheet_->Name()) + "!" + Address(); }

Range Range::Cells(int row, int col) const {
  // The offsets are 1-based from the top-left corner and may lie outside the range, as long as the
  // result stays on the sheet. The sum is taken in long so a large argument cannot wrap an int.
  // For example, on B3, Cells(2, 1) gives row 3+2-1 = 4, column 2: B4.
  long r = static_cast<long>(rect_.row1) + row - 1, c = static_cast<long>(rect_.col1) + col - 1;
  if (r < 1 || c < 1 || r > kMaxRows || c > kMaxCols) Fail("Cells(" + std::to_string(row) + ", " + std::to_string(col) + ") lies outside the sheet");
  return Range(sheet_, {int(r), int(c), int(r), int(c)});
}

Range Range::EntireColumn() const { return Range(sheet_, {1, rect_.col1, kMaxRows, rect_.col2}); }

Variant Range::Value() const {
  auto value_at = [this](int r, int c) -> Variant {
    const Cell* cell = sheet_->FindCell(r, c);
    return cell ? cell->value : Variant();
  };
  // A single cell gives its value itself, with no array; a missing cell reads as an empty Variant.
  if (rect_.Rows() == 1 && rect_.Cols() == 1) return value_at(rect_.row1, rect_.col1);
  // Whole columns or rows read up to the used part of the sheet only.
  int last_row = rect_.row2 == kMaxRows ? std::min(rect_.row2, std::max(rect_.row1, sheet_->LastRow())) : rect_.row2;
  int last_col = rect_.col2 == kMaxCols ? std::min(rect_.col2, std::max(rect_.col1, sheet_->LastColumn())) : rect_.col2;
  // The product is taken in long long; reading more than 50,000,000 cells is refused before
  // anything is reserved.
  if (static_cast<long long>(last_row - rect_.row1 + 1) * (last_col - rect_.col1 + 1) > 50'000'000LL)
    Fail("The range " + Address() + " is too large to read");
  // Built in one pass, each value copied once: no array of empty values filled afterwards.
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(last_row - rect_.row1 + 1) * static_cast<size_t>(last_col - rect_.col1 + 1));
  for (int r = rect_.row1; r <= last_row; ++r)
    for (int c = rect_.col1; c <= last_col; ++c) values.push_back(value_at(r, c));
  return Variant(VariantArray(last_row - rect_.row1 + 1, last_col - rect_.col1 + 1, std::move(values)));
}

void Range::SetValue(const Variant& v) {
  // An array value must match the range's shape, except a 1 x 1 array, which fills the range like
  // its single value. The 50,000,000-cell bound is checked only for the scalar fill below; an
  // array's own size bounds this branch.
  if (v.IsArray()) {
    const VariantArray& a = v.AsArray();
    if (a.Rows() == 1 && a.Cols() == 1) return SetValue(a(1, 1));
    if (a.Rows() != rect_.Rows() || a.Cols() != rect_.Cols())
      Fail("The array of " + std::to_string(a.Rows()) + " x " + std::to_string(a.Cols()) +
           " values does not match the range " + Address());
    // The array is indexed from 1 relative to the range's top-left corner: cell (r, c) takes
    // a(r-row1+1, c-col1+1).
    ForEachCell([&](int r, int c) { sheet_->CellAt(r, c).value = a(r - rect_.row1 + 1, c - rect_.col1 + 1); });
    return;
  }
  if (static_cast<long long>(rect_.Rows()) * rect_.Cols() > 50'000'000LL) Fail("The range " + Address() + " is too large to fill");
  Variant stored = v;
  if (v.IsInteger()) stored = Variant(static_cast<double>(v.AsInteger()));  // cells hold numbers as doubles
  ForEachCell([&](int r, int c) { sheet_->CellAt(r, c).value = stored; });
}

// Only the top-left cell's shown text is returned, however large the range.
std::string Range::Text() const { return sheet_->ShownText(rect_.row1, rect_.col1); }

namespace {
// Every cell of the range takes the change (one lookup each: see Workbook::ChangedFormat).
void ChangeFormats(const Range& range, const FormatChange& change) {
  Worksheet& ws = range.Worksheet();
  const CellRect& r = range.Rect();
  // Each cell's format index is replaced by the one the workbook derives from its present format
  // plus this change, so the cell's other format properties stay.
  if (static_cast<long long>(r.Rows()) * r.Cols() > 50'000'000LL) Fail("The range " + range.Address() + " is too large to format");
  Workbook& wb = ws.Parent();
  range.ForEachCell([&](int row, int col) {
    Cell& cell = ws.CellAt(row, col);
    cell.format = wb.ChangedFormat(cell.format, change);
  });
}
using Change = FormatChange::Kind;
}  // namespace

// The getters here read the top-left cell's format only; the setters change every cell of the
// range.
std::string Range::NumberFormat() const { return sheet_->FormatAt(rect_.row1, rect_.col1).number_format; }
void Range::SetNumberFormat(std::string_view format) {
  ChangeFormats(*this, {.kind = Change::NumberFormat, .number_format = format});
}

int Range::HorizontalAlignment() const { return sheet_->FormatAt(rect_.row1, rect_.col1).horizontal_alignment; }
void Range::SetHorizontalAlignment(int align) {
  // Only general, left, right and centre are accepted; any other number fails before a cell
  // changes.
  if (align != xlGeneral && align != xlLeft && align != xlRight && align != xlCenter)
    Fail("Unable to set the HorizontalAlignment property: " + std::to_string(align) + " is not an alignment");
  ChangeFormats(*this, {.kind = Change::HorizontalAlignment, .value = align});
}

int Range::VerticalAlignment() const { return sheet_->FormatAt(rect_.row1, rect_.col1).vertical_alignment; }
void Range::SetVerticalAlignment(int align) {
  // Vertical alignment accepts top, bottom and centre only.
  if (align != xlTop && align != xlBottom && align != xlCenter)
    Fail("Unable to set the VerticalAlignment property: " + std::to_string(align) + " is not an alignment");
  ChangeFormats(*this, {.kind = Change::VerticalAlignment, .value = align});
}

platform::RangeFont Range::Font() const { return platform::RangeFont(*this); }
platform::Interior Range::Interior() const { return platform::Interior(*this); }
platform::Border Range::Borders(int index) const {
  // The index must lie between the xlEdgeLeft and xlEdgeRight constants; Side maps each index
  // inside that span to one border.
  if (index < xlEdgeLeft || index > xlEdgeRight) Fail("Unable to get the Borders property: index " + std::to_string(index));
  return platform::Border(*this, index);
}

void Range::Merge() {
  // Merging a single cell does nothing.
  if (rect_.Rows() == 1 && rect_.Cols() == 1) return;
  // An area that overlaps merged areas takes them in, as the spreadsheet extends a merge over them.
  CellRect area = rect_;
  auto& merged = sheet_->merged_;
  // The merge is repeated until the area stops growing, because a widened area can meet further
  // merged areas. With A1:B1 and B2:C2 already merged, merging A1:A2 grows to A1:B2, then to
  // A1:C2; the next pass adds nothing.
  for (bool grown = true; grown;) {
    grown = false;
    for (const CellRect& m : merged)
      if (Overlaps(m, area)) {
        CellRect u{std::min(m.row1, area.row1), std::min(m.col1, area.col1), std::max(m.row2, area.row2),
                   std::max(m.col2, area.col2)};
        if (!(u == area)) {
          area = u;
          grown = true;
        }
      }
  }
  // The merged areas taken in are removed before the union is added, so no two areas in merged_
  // overlap.
  std::erase_if(merged, [&](const CellRect& m) { return Overlaps(m, area); });
  merged.push_back(area);
  // Only the top-left cell keeps its value.
  for (int r = area.row1; r <= std::min(area.row2, sheet_->LastRow()); ++r)
    for (int c = area.col1; c <= area.col2; ++c)
      if ((r != area.row1 || c != area.col1) && sheet_->FindCell(r, c)) sheet_->CellAt(r, c).value = Variant();
}

void Range::UnMerge() {
  // Each merged area that touches the range is removed whole, even when the range covers only part
  // of it.
  std::erase_if(sheet_->merged_, [&](const CellRect& m) { return Overlaps(m, rect_); });
}

// Only the top-left cell is looked at: the result is true when that cell lies in a merged area.
bool Range::MergeCells() const { return sheet_->MergeAreaOf(rect_.row1, rect_.col1) != nullptr; }

void Range::AutoFit() {
  // Columns past the sheet's last column keep their width, and only used rows count.
  int last_col = std::min(rect_.col2, sheet_->LastColumn());
  int first_row = rect_.row1, last_row = std::min(rect_.row2, sheet_->LastRow());
  for (int c = rect_.col1; c <= last_col; ++c) {
    double width = 0;
    for (int r = first_row; r <= last_row; ++r) {
      const Cell* cell = sheet_->FindCell(r, c);
      if (!cell || cell->value.IsEmpty()) continue;
      // A text merged over several columns does not widen any of them.
      if (const CellRect* m = sheet_->MergeAreaOf(r, c); m && m->col1 != m->col2) continue;
      const CellFormat& f = sheet_->FormatAt(r, c);
      // The width estimate is the shown text's code points, times 1.1 when bold. It is then padded
      // by 0.71 and capped at 255: a bold "Total" gives 5 x 1.1 + 0.71 = 6.21. A column with no
      // text is set to 0.
      double w = static_cast<double>(CodePoints(sheet_->ShownText(r, c))) * (f.bold ? 1.1 : 1.0);
      width = std::max(width, w);
    }
    sheet_->SetColumnWidth(c, width > 0 ? std::min(255.0, width + 0.71) : 0.0);
  }
}

void Range::Select() { sheet_->Parent().Parent().Select(*this); }

void Range::Clear() {
  // Only cells that exist in the used part are reset to a default Cell, so their value and their
  // format both go; no cell is created.
  int last_row = std::min(rect_.row2, sheet_->LastRow());
  for (int r = rect_.row1; r <= last_row; ++r)
    for (int c = rect_.col1; c <= std::min(rect_.col2, sheet_->LastColumn()); ++c)
      if (sheet_->FindCell(r, c)) sheet_->CellAt(r, c) = Cell{};
}

void Range::SetName(std::string_view name) { sheet_->Parent().AddName(name, *this); }

double Range::Left() const { return sheet_->ColumnLeft(rect_.col1); }
double Range::Top() const { return sheet_->RowTop(rect_.row1); }
// Width and Height are the distance from the first edge to the edge past the last column or row.
double Range::Width() const { return sheet_->ColumnLeft(rect_.col2 + 1) - sheet_->ColumnLeft(rect_.col1); }
double Range::Height() const { return sheet_->RowTop(rect_.row2 + 1) - sheet_->RowTop(rect_.row1); }

// ---- Font, Interior, Border ----------------------------------------------------------------------------

namespace {
// Font, Interior and Border report the format of the range's top-left cell.
const CellFormat& FirstFormat(const Range& r) { return r.Worksheet().FormatAt(r.Row(), r.Column()); }
// Any value outside 0..0xFFFFFF, negative ones included, is stored as xlColorAutomatic.
std::int32_t NormalColor(std::int32_t c) { return (c >= 0 && c <= 0xFFFFFF) ? c : xlColorAutomatic; }
}  // namespace

bool RangeFont::Bold() const { return FirstFormat(range_).bold; }
void RangeFont::SetBold(bool v) { ChangeFormats(range_, {.kind = Change::Bold, .value = v}); }
bool RangeFont::Italic() const { return FirstFormat(range_).italic; }
void RangeFont::SetItalic(bool v) { ChangeFormats(range_, {.kind = Change::Italic, .value = v}); }
bool RangeFont::Underline() const { return FirstFormat(range_).underline; }
void RangeFont::SetUnderline(bool v) { ChangeFormats(range_, {.kind = Change::Underline, .value = v}); }
std::int32_t RangeFont::Color() const { return FirstFormat(range_).font_color; }
void RangeFont::SetColor(std::int32_t v) { ChangeFormats(range_, {.kind = Change::FontColor, .value = v}); }

std::int32_t Interior::Color() const { return FirstFormat(range_).interior_color; }
void Interior::SetColor(std::int32_t v) { ChangeFormats(range_, {.kind = Change::InteriorColor, .value = v}); }

namespace {
// Any index other than left, top or bottom selects the right border; Range::Borders limits the
// index beforehand.
BorderStyle& Side(CellFormat& f, int index) {
  switch (index) {
    case xlEdgeLeft: return f.border_left;
    case xlEdgeTop: return f.border_top;
    case xlEdgeBottom: return f.border_bottom;
    default: return f.border_right;
  }
}
// The cells of a range on its outer edge of one side.
Range EdgeCells(const Range& range, int index) {
  CellRect r = range.Rect();
  switch (index) {
    case xlEdgeLeft: r.col2 = r.col1; break;
    case xlEdgeTop: r.row2 = r.row1; break;
    case xlEdgeBottom: r.row1 = r.row2; break;
    default: r.col1 = r.col2; break;
  }
  return Range(&range.Worksheet(), r);
}
}  // namespace

int Border::Weight() const {
  // The const_cast only lets the non-const Side be called; the style is copied and nothing is
  // written.
  BorderStyle b = Side(const_cast<CellFormat&>(FirstFormat(range_)), index_);
  return b.weight == 0 ? xlThin : b.weight;  // a side without a line still reports the thin weight
}
void Border::SetWeight(int weight) {
  if (weight != xlHairline && weight != xlThin && weight != xlMedium && weight != xlThick)
    Fail("Unable to set the Weight property of the Border class: " + std::to_string(weight));
  ChangeFormats(EdgeCells(range_, index_), {.kind = Change::BorderWeight, .side = index_, .value = weight});
}
std::int32_t Border::Color() const { return Side(const_cast<CellFormat&>(FirstFormat(range_)), index_).color; }
void Border::SetColor(std::int32_t color) {
  ChangeFormats(EdgeCells(range_, index_), {.kind = Change::BorderColor, .side = index_, .value = color});
}
int Border::LineStyle() const {
  // A side with weight 0 has no line; any other weight reports a continuous line.
  return Side(const_cast<CellFormat&>(FirstFormat(range_)), index_).weight == 0 ? xlLineStyleNone : xlContinuous;
}
void Border::SetLineStyle(int style) {
  if (style != xlLineStyleNone && style != xlContinuous)
    Fail("Unable to set the LineStyle property of the Border class: " + std::to_string(style));
  // xlLineStyleNone resets the side's weight and colour. xlContinuous keeps a weight the side
  // already has and draws a thin line on a side without one (see Apply).
  ChangeFormats(EdgeCells(range_, index_),
                {.kind = style == xlLineStyleNone ? Change::BorderNone : Change::BorderDrawn, .side = index_});
}

void FormatChange::Apply(CellFormat& f) const {
  // Changes to the whole cell return from this switch; only the border kinds go on to Side.
  switch (kind) {
    // An empty number format is stored as "General".
    case Kind::NumberFormat: f.number_format = number_format.empty() ? "General" : std::string(number_format); return;
    case Kind::Bold: f.bold = value != 0; return;
    case Kind::Italic: f.italic = value != 0; return;
    case Kind::Underline: f.underline = value != 0; return;
    case Kind::FontColor: f.font_color = NormalColor(value); return;
    case Kind::InteriorColor: f.interior_color = NormalColor(value); return;
    case Kind::HorizontalAlignment: f.horizontal_alignment = value; return;
    case Kind::VerticalAlignment: f.vertical_alignment = value; return;
    default: break;
  }
  BorderStyle& b = Side(f, side);
  switch (kind) {
    case Kind::BorderWeight: b.weight = value; return;
    // BorderLine takes its weight from value and its colour from the color field; BorderColor
    // takes its colour from value.
    case Kind::BorderLine: b.weight = value; [[fallthrough]];
    case Kind::BorderColor: b.color = NormalColor(kind == Kind::BorderLine ? color : value); break;
    case Kind::BorderNone: b = BorderStyle{}; return;
    default: break;
  }
  // Reached by BorderLine, BorderColor and BorderDrawn only. For example, colouring a side whose
  // weight is 0 leaves it thin and drawn.
  if (b.weight == 0) b.weight = xlThin;  // giving a side a colour (or a line style) draws it
}

}  // namespace numbra::platform
