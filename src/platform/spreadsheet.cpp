// The in-memory spreadsheet model: values, references, workbooks, worksheets, ranges and charts.
#include "platform/spreadsheet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/text.h"

namespace numbra::platform {

namespace {

// Every failure of the model goes through here, so callers need to catch only ESpreadsheetError.
[[noreturn]] void Fail(const std::string& message) { throw ESpreadsheetError(message); }

// Mixes the number format, the three font flags, both colours, both alignments and each border's
// weight and colour into one hash. InternFormat uses it to bucket the table and still compares
// whole formats within a bucket.
std::size_t HashFormat(const CellFormat& f) {
  std::size_t h = std::hash<std::string>()(f.number_format);
  auto mix = [&h](std::int64_t v) { h ^= std::hash<std::int64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  // Bold, italic and underline become bits 0, 1 and 2; bold with underline gives 5.
  mix(f.bold | (f.italic << 1) | (f.underline << 2));
  mix(f.font_color);
  mix(f.interior_color);
  mix(f.horizontal_alignment);
  mix(f.vertical_alignment);
  for (const BorderStyle* b : {&f.border_left, &f.border_top, &f.border_bottom, &f.border_right}) {
    mix(b->weight);
    mix(b->color);
  }
  return h;
}

// ASCII only, so no letter outside ASCII ever reads as a column letter.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One corner of a reference: "$A$1", "A1", "A" (whole column) or "1" (whole row). Returns false when the text
// is not such a corner. row/col are 0 when that part is missing.
bool ParseCorner(std::string_view s, int& row, int& col) {
  row = col = 0;
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  size_t letters_start = i;
  long c = 0;
  while (i < s.size() && IsAsciiLetter(s[i])) {
    // Letters count in bijective base 26: A is 1, Z is 26, AA is 27, and "AB" gives 1*26+2 = 28.
    c = c * 26 + (AsciiUpper(s[i]) - 'A' + 1);
    // Stopping as soon as the column passes kMaxCols also keeps c from growing on a long run of
    // letters.
    if (c > kMaxCols) return false;
    ++i;
  }
  bool has_col = i > letters_start;
  // A leading "$" must be followed by letters or digits, so "$" alone or "$-" fails.
  if (!has_col && letters_start > 0 && (i >= s.size() || !IsDigit(s[i]))) return false;
  if (i < s.size() && s[i] == '$') {
    if (!has_col) {
      // "$1": a row only, the dollar belongs to the row
    }
    ++i;
  }
  size_t digits_start = i;
  long r = 0;
  while (i < s.size() && IsDigit(s[i])) {
    r = r * 10 + (s[i] - '0');
    // The same early stop keeps the row within kMaxRows while reading digits.
    if (r > kMaxRows) return false;
    ++i;
  }
  bool has_row = i > digits_start;
  // Any character left over fails the corner, e.g. "A1B" or "A1 ".
  if (i != s.size()) return false;
  if (!has_col && !has_row) return false;
  // Row 0, as in "A0", is not a row.
  if (has_row && r < 1) return false;
  if (digits_start > letters_start && has_col && s[digits_start - 1] == '$' && !has_row) return false;
  // A missing part comes out as 0, which ParseReference reads as the whole column or the whole
  // row.
  row = has_row ? static_cast<int>(r) : 0;
  col = has_col ? static_cast<int>(c) : 0;
  return true;
}

// Only spaces and tabs are trimmed.
std::string_view Trim(std::string_view s) { return TrimChars(s, " \t"); }

// The length limit counts bytes of the UTF-8 text, so a name made of multibyte characters reaches
// 31 sooner.
bool IsValidSheetName(std::string_view name) {
  if (name.empty() || name.size() > 31) return false;
  if (name.front() == '\'' || name.back() == '\'') return false;
  return name.find_first_of(":\\/?*[]") == std::string_view::npos;
}

// Rectangles are inclusive, so rows 1 to 3 and rows 3 to 5 overlap when their columns meet.
bool Overlaps(const CellRect& a, const CellRect& b) {
  return a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}

// Column width in characters -> pixels, as the file format's default font measures it (7-pixel digits and
// 5 pixels of padding), the same rule the xlsx writer uses.
double WidthToPixels(double chars) {
  // Widths of 0 or less take no pixels. The width 8.43 gives floor(59.01 + 0.5) + 5 = 64 pixels,
  // and 0.5 gives floor(6 + 0.5) = 6.
  if (chars <= 0) return 0;
  if (chars < 1) return std::floor(chars * 12 + 0.5);
  return std::floor(chars * 7 + 0.5) + 5;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is two bytes but one
// code point.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// ---- Variant ----------------------------------------------------------------------------------------------

struct Variant::Shared {
  // Starts at 1 for the Variant that made the block. Retain adds one holder, and Release frees the
  // block when the last holder lets go.
  std::atomic<std::uint32_t> refs{1};
  std::string text;
  VariantArray array;
};

// Relaxed order suffices for an increment, because the caller already holds a reference to the
// block.
void Variant::Retain() const { v_.shared_->refs.fetch_add(1, std::memory_order_relaxed); }

void Variant::Release() {
  // acq_rel makes the writes of every earlier holder visible before the last one deletes the
  // block.
  if (v_.shared_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete v_.shared_;
  // The Variant reads as Empty afterwards, so nothing reaches the freed block through it.
  kind_ = Kind::Empty;
}

// Text goes into a fresh shared block whose count is 1.
Variant::Variant(std::string v) : kind_(Kind::String) { v_.shared_ = new Shared{{1}, std::move(v), {}}; }

Variant::Variant(VariantArray array) : kind_(Kind::Array) { v_.shared_ = new Shared{{1}, {}, std::move(array)}; }

// An error is a string Variant with another kind, so AsString returns the error text too.
Variant Variant::Error(std::string text) {
  Variant v(std::move(text));
  v.kind_ = Kind::Error;
  return v;
}

// Integer and Boolean widen to double, with True as 1.0. Empty, String, Error and Array throw.
double Variant::AsDouble() const {
  switch (kind_) {
    case Kind::Integer: return v_.int_;
    case Kind::Double: return v_.dbl_;
    case Kind::Boolean: return v_.bool_ ? 1.0 : 0.0;
    default: Fail("Type mismatch: the value is not a number");
  }
}

std::int32_t Variant::AsInteger() const {
  if (kind_ == Kind::Integer) return v_.int_;
  if (kind_ == Kind::Double) {
    // The negated test also rejects NaN. Any magnitude below 2^31 passes and is truncated toward
    // zero: 2.9 gives 2 and -2.9 gives -2. Both 2147483648.0 and -2147483648.0 fail.
    if (!(std::fabs(v_.dbl_) < 2147483648.0)) Fail("Overflow: the value does not fit a 32-bit integer");
    return static_cast<std::int32_t>(v_.dbl_);
  }
  if (kind_ == Kind::Boolean) return v_.bool_ ? 1 : 0;
  Fail("Type mismatch: the value is not a number");
}

bool Variant::AsBoolean() const {
  if (kind_ != Kind::Boolean) Fail("Type mismatch: the value is not a Boolean");
  return v_.bool_;
}

const std::string& Variant::AsString() const {
  // Error values yield their text here as well.
  if (kind_ != Kind::String && kind_ != Kind::Error) Fail("Type mismatch: the value is not a text");
  return v_.shared_->text;
}

const VariantArray& Variant::AsArray() const& {
  if (kind_ != Kind::Array) Fail("Type mismatch: the value is not an array");
  return v_.shared_->array;
}

// Copies the array out of the shared block; it does not move from it.
VariantArray Variant::AsArray() && {
  if (kind_ != Kind::Array) Fail("Type mismatch: the value is not an array");
  return v_.shared_->array;
}

// Empty gives "" without formatting, an array throws, and every other kind is shown as the General
// number format shows it.
std::string Variant::ToText() const {
  switch (kind_) {
    case Kind::Empty: return {};
    case Kind::Array: Fail("Type mismatch: an array has no text");
    default: return FormatValue(*this, "General");
  }
}

bool Variant::operator==(const Variant& o) const {
  // When both sides pass IsNumber they compare through AsDouble, so an Integer and a Double of
  // equal value are equal.
  if (IsNumber() && o.IsNumber()) return AsDouble() == o.AsDouble();
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Empty: return true;
    case Kind::Boolean: return v_.bool_ == o.v_.bool_;
    case Kind::String:
    case Kind::Error: return v_.shared_->text == o.v_.shared_->text;
    // Arrays are equal when they have the same shape and each pair of elements is equal by this
    // same rule, applied recursively.
    case Kind::Array: {
      const VariantArray &a = v_.shared_->array, &b = o.v_.shared_->array;
      if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return false;
      for (int r = 1; r <= a.Rows(); ++r)
        for (int c = 1; c <= a.Cols(); ++c)
          if (!(a(r, c) == b(r, c))) return false;
      return true;
    }
    default: return false;
  }
}

// Values are row-major, and their count must be exactly rows x cols: a 2 x 3 array needs 6, or the
// constructor throws.
VariantArray::VariantArray(int rows, int cols, std::vector<Variant> values)
    : rows_(rows), cols_(cols), v_(std::move(values)) {
  if (rows < 0 || cols < 0 || v_.size() != static_cast<size_t>(rows) * static_cast<size_t>(cols))
    Fail("The array of values does not have " + std::to_string(rows) + " x " + std::to_string(cols) + " elements");
}

// Subscripts are 1-based. In a 2 x 3 array, element (2, 1) is stored at (2-1)*3 + 0 = 3.
const Variant& VariantArray::operator()(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) Fail("Subscript out of range");
  return v_[static_cast<size_t>(row - 1) * cols_ + (col - 1)];
}

Variant& VariantArray::operator()(int row, int col) {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) Fail("Subscript out of range");
  return v_[static_cast<size_t>(row - 1) * cols_ + (col - 1)];
}

// ---- references ---------------------------------------------------------------------------------------------

std::string ColumnName(int col) {
  if (col < 1 || col > kMaxCols) Fail("Column " + std::to_string(col) + " is outside the sheet");
  std::string s;
  // Bijective base 26, built from the last letter forward. For 28: (28-1)%26 = 1 gives "B", then n
  // = 27/26 = 1 gives "A" in front, so "AB".
  for (int n = col; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// One cell gives "$A$1"; anything larger gives both corners, such as "$A$1:$B$3". A whole column
// shows row 1 to kMaxRows.
std::string AbsoluteAddress(const CellRect& r) {
  std::string a = "$" + ColumnName(r.col1) + "$" + std::to_string(r.row1);
  if (r.row1 != r.row2 || r.col1 != r.col2) a += ":$" + ColumnName(r.col2) + "$" + std::to_string(r.row2);
  return a;
}

// A name stays bare only when it starts with a letter or underscore and holds just letters,
// digits, underscores and dots. Any other name is wrapped in apostrophes with inner apostrophes
// doubled, so "Bob's" becomes "'Bob''s'".
std::string QuoteSheetName(std::string_view name) {
  bool plain = !name.empty() && (IsAsciiLetter(name[0]) || name[0] == '_');
  for (char c : name)
    if (!(IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.')) plain = false;
  // A name that reads as a cell reference ("A1", "R1C1") must be quoted too.
  int r, c;
  // Only a name that ParseCorner reads with both a row and a column, such as "AB12", is quoted for
  // this reason; "AB" alone stays bare.
  if (plain && ParseCorner(name, r, c) && r && c) plain = false;
  if (plain) return std::string(name);
  std::string q = "'";
  for (char ch : name) {
    q += ch;
    if (ch == '\'') q += '\'';
  }
  return q + "'";
}

// Accepts an optional "=", then an optional sheet prefix ending in "!", then one corner or two
// joined by ":". For example "='My Sheet'!$B$2:A1" gives the sheet "My Sheet", rows 1 to 2 and
// columns 1 to 2.
ParsedReference ParseReference(std::string_view text) {
  // The lambda throws; its declared return type only lets "return bad();" compile.
  auto bad = [&]() -> ParsedReference { Fail("\"" + std::string(text) + "\" is not a valid cell reference"); };
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '=') s = Trim(s.substr(1));
  ParsedReference out;
  if (!s.empty() && s.front() == '\'') {
    size_t i = 1;
    std::string name;
    for (;;) {
      if (i >= s.size()) return bad();
      if (s[i] == '\'') {
        // A doubled apostrophe inside the quotes stands for one apostrophe in the name.
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          name += '\'';
          i += 2;
          continue;
        }
        break;
      }
      name += s[i++];
    }
    // The closing apostrophe must be followed at once by "!", and the quoted name must not be
    // empty.
    if (i + 1 >= s.size() || s[i + 1] != '!' || name.empty()) return bad();
    out.sheet = name;
    s = s.substr(i + 2);
  } else if (size_t bang = s.rfind('!'); bang != std::string_view::npos) {
    out.sheet = std::string(s.substr(0, bang));
    if (out.sheet.empty()) return bad();
    s = s.substr(bang + 1);
  }
  std::string_view a = s, b = s;
  // Only the first colon splits the text, so in "A1:B2:C3" the second corner is "B2:C3", which
  // ParseCorner rejects.
  if (size_t colon = s.find(':'); colon != std::string_view::npos) {
    a = s.substr(0, colon);
    b = s.substr(colon + 1);
  }
  int r1, c1, r2, c2;
  if (!ParseCorner(a, r1, c1) || !ParseCorner(b, r2, c2)) return bad();
  // Without a colon both views start at the same character, which tells a single corner from a
  // pair.
  bool single = a.data() == b.data();
  // Both corners must carry the same parts, so "A1:B" (a cell with a column) fails.
  if ((r1 == 0) != (r2 == 0) || (c1 == 0) != (c2 == 0)) return bad();
  if (single && (r1 == 0 || c1 == 0)) return bad();  // "A" or "3" alone is no reference
  // No row part, as in "B:D", spans every row.
  if (r1 == 0) {
    r1 = 1;
    r2 = kMaxRows;
  }
  // No column part, as in "3:5", spans every column.
  if (c1 == 0) {
    c1 = 1;
    c2 = kMaxCols;
  }
  // The corners are normalised so row1 <= row2 and col1 <= col2, whatever order they were written
  // in.
  out.rect = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return out;
}

// ---- Range ------------------------------------------------------------------------------------------------------

Range::Range(platform::Worksheet* sheet, CellRect rect) : sheet_(sheet), rect_(rect) {
  // Every Range holds a sheet and a rectangle that lies on the sheet and is not inverted; this
  // constructor enforces both.
  if (!sheet) Fail("The range has no worksheet");
  if (rect.row1 < 1 || rect.col1 < 1 || rect.row2 > kMaxRows || rect.col2 > kMaxCols || rect.row1 > rect.row2 ||
      rect.col1 > rect.col2)
    Fail("The range lies outside the sheet");
}

std::string Range::Address() const { return AbsoluteAddress(rect_); }

std::string Range::ExternalAddress() const { return QuoteSheetName(sheet_->Name()) + "!" + Address(); }

Range Range::Cells(int row, int col) const {
  // Offsets are 1-based from the top-left corner and may fall outside the range, even before it:
  // on B2, Cells(0, 0) is A1. The sum is computed in long, so large arguments fail the bounds test
  // instead of overflowing.
  long r = static_cast<long>(rect_.row1) + row - 1, c = static_cast<long>(rect_.col1) + col - 1;
  if (r < 1 || c < 1 || r > kMaxRows || c > kMaxCols) Fail("Cells(" + std::to_string(row) + ", " + std::to_string(col) + ") lies outside the sheet");
  return Range(sheet_, {int(r), int(c), int(r), int(c)});
}

// Keeps the range's columns and spans every row.
Range Range::EntireColumn() const { return Range(sheet_, {1, rect_.col1, kMaxRows, rect_.col2}); }

Variant Range::Value() const {
  // A cell that was never made reads as Empty.
  auto value_at = [this](int r, int c) -> Variant {
    const Cell* cell = sheet_->FindCell(r, c);
    return cell ? cell->value : Variant();
  };
  if (rect_.Rows() == 1 && rect_.Cols() == 1) return value_at(rect_.row1, rect_.col1);
  // Whole columns or rows read up to the used part of the sheet only.
  int last_row = rect_.row2 == kMaxRows ? std::min(rect_.row2, std::max(rect_.row1, sheet_->LastRow())) : rect_.row2;
  int last_col = rect_.col2 == kMaxCols ? std::min(rect_.col2, std::max(rect_.col1, sheet_->LastColumn())) : rect_.col2;
  // The product is taken in long long and checked against 50 million before anything is allocated.
  if (static_cast<long long>(last_row - rect_.row1 + 1) * (last_col - rect_.col1 + 1) > 50'000'000LL)
    Fail("The range " + Address() + " is too large to read");
  // Built in one pass, each value copied once: no array of empty values filled afterwards.
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(last_row - rect_.row1 + 1) * static_cast<size_t>(last_col - rect_.col1 + 1));
  for (int r = rect_.row1; r <= last_row; ++r)
    for (int c = rect_.col1; c <= last_col; ++c) values.push_back(value_at(r, c));
  return Variant(VariantArray(last_row - rect_.row1 + 1, last_col - rect_.col1 + 1, std::move(values)));
}

// An array must match the range's shape, except a 1 x 1 array, whose single value fills every
// cell.
void Range::SetValue(const Variant& v) {
  if (v.IsArray()) {
    const VariantArray& a = v.AsArray();
    if (a.Rows() == 1 && a.Cols() == 1) return SetValue(a(1, 1));
    if (a.Rows() != rect_.Rows() || a.Cols() != rect_.Cols())
      Fail("The array of " + std::to_string(a.Rows()) + " x " + std::to_string(a.Cols()) +
           " values does not match the range " + Address());
    // Each cell takes the element at its offset from the range's top-left corner.
    ForEachCell([&](int r, int c) { sheet_->CellAt(r, c).value = a(r - rect_.row1 + 1, c - rect_.col1 + 1); });
    return;
  }
  // A single value is copied into every cell, so the same 50-million cap applies before any cell
  // is made.
  if (static_cast<long long>(rect_.Rows()) * rect_.Cols() > 50'000'000LL) Fail("The range " + Address() + " is too large to fill");
  Variant stored = v;
  if (v.IsInteger()) stored = Variant(static_cast<double>(v.AsInteger()));  // cells hold numbers as doubles
  ForEachCell([&](int r, int c) { sheet_->CellAt(r, c).value = stored; });
}

// Only the top-left cell's shown text is returned.
std::string Range::Text() const { return sheet_->ShownText(rect_.row1, rect_.col1); }

namespace {
template <class F>
void ModifyFormats(const Range& range, F f) {
  Worksheet& ws = range.Worksheet();
  const CellRect& r = range.Rect();
  if (static_cast<long long>(r.Rows()) * r.Cols() > 50'000'000LL) Fail("The range " + range.Address() + " is too large to format");
  Workbook& wb = ws.Parent();
  // UINT32_MAX as the starting previous index stands for "no cell yet".
  std::uint32_t last_in = UINT32_MAX, last_out = 0;
  range.ForEachCell([&](int row, int col) {
    // CellAt creates missing cells, so formatting a range makes every cell in it.
    Cell& cell = ws.CellAt(row, col);
    if (cell.format != last_in) {
      last_in = cell.format;
      CellFormat fmt = wb.Format(cell.format);
      f(fmt, row, col);
      last_out = wb.InternFormat(fmt);
    }
    cell.format = last_out;
  });
}
// A format change that depends on the cell's place (borders) cannot reuse the previous cell's result.
template <class F>
void ModifyFormatsByPlace(const Range& range, F f) {
  // Here f returns whether it changed the format, and only then does the cell get a new interned
  // index. There is no size cap on this path.
  Worksheet& ws = range.Worksheet();
  Workbook& wb = ws.Parent();
  range.ForEachCell([&](int row, int col) {
    Cell& cell = ws.CellAt(row, col);
    CellFormat fmt = wb.Format(cell.format);
    if (f(fmt, row, col)) cell.format = wb.InternFormat(fmt);
  });
}
}  // namespace

std::string Range::NumberFormat() const { return sheet_->FormatAt(rect_.row1, rect_.col1).number_format; }
void Range::SetNumberFormat(std::string_view format) {
  std::string f(format);
  // An empty format string stands for General.
  if (f.empty()) f = "General";
  ModifyFormats(*this, [&](CellFormat& c, int, int) { c.number_format = f; });
}

int Range::HorizontalAlignment() const { return sheet_->FormatAt(rect_.row1, rect_.col1).horizontal_alignment; }
void Range::SetHorizontalAlignment(int align) {
  // Only xlGeneral, xlLeft, xlRight and xlCenter are accepted; anything else throws before any
  // cell changes.
  if (align != xlGeneral && align != xlLeft && align != xlRight && align != xlCenter)
    Fail("Unable to set the HorizontalAlignment property: " + std::to_string(align) + " is not an alignment");
  ModifyFormats(*this, [&](CellFormat& c, int, int) { c.horizontal_alignment = align; });
}

int Range::VerticalAlignment() const { return sheet_->FormatAt(rect_.row1, rect_.col1).vertical_alignment; }
void Range::SetVerticalAlignment(int align) {
  if (align != xlTop && align != xlBottom && align != xlCenter)
    Fail("Unable to set the VerticalAlignment property: " + std::to_string(align) + " is not an alignment");
  ModifyFormats(*this, [&](CellFormat& c, int, int) { c.vertical_alignment = align; });
}

platform::RangeFont Range::Font() const { return platform::RangeFont(*this); }
platform::Interior Range::Interior() const { return platform::Interior(*this); }
// Accepts any index from xlEdgeLeft to xlEdgeRight.
platform::Border Range::Borders(int index) const {
  if (index < xlEdgeLeft || index > xlEdgeRight) Fail("Unable to get the Borders property: index " + std::to_string(index));
  return platform::Border(*this, index);
}

// A single cell is never merged.
void Range::Merge() {
  if (rect_.Rows() == 1 && rect_.Cols() == 1) return;
  // An area that overlaps merged areas takes them in, as the spreadsheet extends a merge over them.
  CellRect area = rect_;
  auto& merged = sheet_->merged_;
  // Repeats until no merged area grows the area further, because a union can reach a further area.
  // Merging A1:B1 with B1:B3 and A3:C3 present grows to A1:B3 and then to A1:C3.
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
  // Every area the union overlaps is dropped, and the union is stored as one area.
  std::erase_if(merged, [&](const CellRect& m) { return Overlaps(m, area); });
  merged.push_back(area);
  // Only the top-left cell keeps its value.
  for (int r = area.row1; r <= std::min(area.row2, sheet_->LastRow()); ++r)
    for (int c = area.col1; c <= area.col2; ++c)
      if ((r != area.row1 || c != area.col1) && sheet_->FindCell(r, c)) sheet_->CellAt(r, c).value = Variant();
}

// Drops every merged area that touches the range, including one that only partly overlaps it.
void Range::UnMerge() {
  std::erase_if(sheet_->merged_, [&](const CellRect& m) { return Overlaps(m, rect_); });
}

// Reports only on the range's top-left cell.
bool Range::MergeCells() const { return sheet_->MergeAreaOf(rect_.row1, rect_.col1) != nullptr; }

// Each column's width is its longest shown text in code points, times 1.1 when bold, plus 0.71,
// and at most 255; a bold text of 10 characters gives 11.71. A column without text gets 0, which
// ColumnWidth reads as the default.
void Range::AutoFit() {
  // Only the used part of the sheet is measured.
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
      double w = static_cast<double>(CodePoints(sheet_->ShownText(r, c))) * (f.bold ? 1.1 : 1.0);
      width = std::max(width, w);
    }
    sheet_->SetColumnWidth(c, width > 0 ? std::min(255.0, width + 0.71) : 0.0);
  }
}

// Goes through the sheet's workbook to its application, which owns the selection.
void Range::Select() { sheet_->Parent().Parent().Select(*this); }

// Resets existing cells in the used part to a default Cell, dropping both value and format. Cells
// never made stay absent, and merged areas are left as they are.
void Range::Clear() {
  int last_row = std::min(rect_.row2, sheet_->LastRow());
  for (int r = rect_.row1; r <= last_row; ++r)
    for (int c = rect_.col1; c <= std::min(rect_.col2, sheet_->LastColumn()); ++c)
      if (sheet_->FindCell(r, c)) sheet_->CellAt(r, c) = Cell{};
}

// Defines, or redefines, a workbook name for this range.
void Range::SetName(std::string_view name) { sheet_->Parent().AddName(name, *this); }

// Positions are in points, because ColumnLeft converts pixels to points.
double Range::Left() const { return sheet_->ColumnLeft(rect_.col1); }
double Range::Top() const { return sheet_->RowTop(rect_.row1); }
// The width runs from this range's left edge to the left edge of the column after it, so hidden
// widths count too.
double Range::Width() const { return sheet_->ColumnLeft(rect_.col2 + 1) - sheet_->ColumnLeft(rect_.col1); }
double Range::Height() const { return sheet_->RowTop(rect_.row2 + 1) - sheet_->RowTop(rect_.row1); }

// ---- Font, Interior, Border ----------------------------------------------------------------------------

namespace {
// Every getter below reports the format of the range's top-left cell.
const CellFormat& FirstFormat(const Range& r) { return r.Worksheet().FormatAt(r.Row(), r.Column()); }
// Colours outside 0 to 0xFFFFFF, negative ones included, become xlColorAutomatic.
std::int32_t NormalColor(std::int32_t c) { return (c >= 0 && c <= 0xFFFFFF) ? c : xlColorAutomatic; }
}  // namespace

bool RangeFont::Bold() const { return FirstFormat(range_).bold; }
void RangeFont::SetBold(bool v) { ModifyFormats(range_, [&](CellFormat& f, int, int) { f.bold = v; }); }
bool RangeFont::Italic() const { return FirstFormat(range_).italic; }
void RangeFont::SetItalic(bool v) { ModifyFormats(range_, [&](CellFormat& f, int, int) { f.italic = v; }); }
bool RangeFont::Underline() const { return FirstFormat(range_).underline; }
void RangeFont::SetUnderline(bool v) { ModifyFormats(range_, [&](CellFormat& f, int, int) { f.underline = v; }); }
std::int32_t RangeFont::Color() const { return FirstFormat(range_).font_color; }
void RangeFont::SetColor(std::int32_t v) {
  std::int32_t c = NormalColor(v);
  ModifyFormats(range_, [&](CellFormat& f, int, int) { f.font_color = c; });
}

std::int32_t Interior::Color() const { return FirstFormat(range_).interior_color; }
void Interior::SetColor(std::int32_t v) {
  std::int32_t c = NormalColor(v);
  ModifyFormats(range_, [&](CellFormat& f, int, int) { f.interior_color = c; });
}

namespace {
// Any index other than left, top and bottom counts as right; Range::Borders has already checked
// the index.
BorderStyle& Side(CellFormat& f, int index) {
  switch (index) {
    case xlEdgeLeft: return f.border_left;
    case xlEdgeTop: return f.border_top;
    case xlEdgeBottom: return f.border_bottom;
    default: return f.border_right;
  }
}
// The cells of a range on its outer edge of one side.
bool OnEdge(const CellRect& r, int index, int row, int col) {
  switch (index) {
    case xlEdgeLeft: return col == r.col1;
    case xlEdgeTop: return row == r.row1;
    case xlEdgeBottom: return row == r.row2;
    default: return col == r.col2;
  }
}
// Narrows the range to its single row or column on that side: the bottom edge of B2:D5 is B5:D5.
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
  // Reads a copy of the side; the const_cast only lets the non-const Side accept the format.
  BorderStyle b = Side(const_cast<CellFormat&>(FirstFormat(range_)), index_);
  return b.weight == 0 ? xlThin : b.weight;  // a side without a line still reports the thin weight
}
// Only the chosen side of the cells on that outer edge changes, not inner borders.
void Border::SetWeight(int weight) {
  if (weight != xlHairline && weight != xlThin && weight != xlMedium && weight != xlThick)
    Fail("Unable to set the Weight property of the Border class: " + std::to_string(weight));
  Range edge = EdgeCells(range_, index_);
  ModifyFormatsByPlace(edge, [&](CellFormat& f, int row, int col) {
    if (!OnEdge(edge.Rect(), index_, row, col)) return false;
    Side(f, index_).weight = weight;
    return true;
  });
}
std::int32_t Border::Color() const { return Side(const_cast<CellFormat&>(FirstFormat(range_)), index_).color; }
// Colours only the chosen side of the edge cells, and a side without a line gets the thin weight
// so that it shows.
void Border::SetColor(std::int32_t color) {
  std::int32_t c = NormalColor(color);
  Range edge = EdgeCells(range_, index_);
  ModifyFormatsByPlace(edge, [&](CellFormat& f, int, int) {
    BorderStyle& b = Side(f, index_);
    b.color = c;
    if (b.weight == 0) b.weight = xlThin;  // giving a side a colour draws it
    return true;
  });
}
int Border::LineStyle() const {
  return Side(const_cast<CellFormat&>(FirstFormat(range_)), index_).weight == 0 ? xlLineStyleNone : xlContinuous;
}
// xlLineStyleNone clears both the weight and the colour of the side. xlContinuous keeps an
// existing weight, or else sets the thin one.
void Border::SetLineStyle(int style) {
  if (style != xlLineStyleNone && style != xlContinuous)
    Fail("Unable to set the LineStyle property of the Border class: " + std::to_string(style));
  Range edge = EdgeCells(range_, index_);
  ModifyFormatsByPlace(edge, [&](CellFormat& f, int, int) {
    BorderStyle& b = Side(f, index_);
    if (style == xlLineStyleNone) b = BorderStyle{};
    else if (b.weight == 0) b.weight = xlThin;
    return true;
  });
}

// ---- charts -----------------------------------------------------------------------------------------------

void Axis::SetAxisTitle(std::string_view text) {
  // Any text, even an empty one, counts as a title once set.
  title_ = text;
  has_title_ = true;
}

void Series::SetValues(const Range& r) { values_ = r; }
// The text is resolved through the chart's workbook, so a defined name works as well as a
// reference.
void Series::SetValues(std::string_view reference) { values_ = Resolve(reference); }
void Series::SetXValues(const Range& r) { xvalues_ = r; }
void Series::SetXValues(std::string_view reference) { xvalues_ = Resolve(reference); }
Range Series::Resolve(std::string_view reference) const { return chart_->Parent().ResolveReference(reference); }

namespace {
// Only the line, column, clustered column and the two scatter types are supported.
void CheckChartType(int type) {
  if (type != xlLine && type != xlColumn && type != xlColumnClustered && type != xlXYScatter &&
      type != xlXYScatterLinesNoMarkers)
    Fail("Unable to set the ChartType property: chart type " + std::to_string(type) + " is not supported");
}
}  // namespace

void Series::SetChartType(int type) {
  CheckChartType(type);
  chart_type_ = type;
}

void Series::Delete() { chart_->RemoveSeries(this); }

Chart::~Chart() = default;

// The new type also overwrites the type of every series already in the chart.
void Chart::SetChartType(int type) {
  CheckChartType(type);
  chart_type_ = type;
  for (auto& s : series_) s->chart_type_ = type;
}

void Chart::SetChartTitle(std::string_view text) {
  title_ = text;
  has_title_ = true;
}

// Only the primary group's category and value axes exist; any other type or group throws.
Axis& Chart::Axes(int type, int group) {
  if (group != xlPrimary) Fail("Unable to get the Axes property: only the primary axis group exists");
  if (type == xlCategory) return category_;
  if (type == xlValue) return value_;
  Fail("Unable to get the Axes property: axis type " + std::to_string(type));
}

ChartGroup& Chart::ChartGroups(int index) {
  if (index != 1) Fail("Unable to get the ChartGroups property: index " + std::to_string(index));
  return group_;
}

// Series are numbered from 1 in the order they were added.
Series& Chart::SeriesCollection(int index) {
  if (index < 1 || index > SeriesCount()) Fail("Unable to get the SeriesCollection property: index " + std::to_string(index));
  return *series_[index - 1];
}

Series& Chart::NewSeries() {
  // A new series starts with the chart's current type.
  series_.push_back(std::unique_ptr<Series>(new Series(this, chart_type_)));
  return *series_.back();
}

// Removes by identity, which destroys the Series object the caller held.
void Chart::RemoveSeries(const Series* s) {
  std::erase_if(series_, [s](const std::unique_ptr<Series>& p) { return p.get() == s; });
}

// Moves ownership of this same Chart object, from a chart sheet of the workbook or from an
// embedded object on a sheet, into a new ChartObject on the target sheet at the default place.
Chart& Chart::Location(int where, std::string_view sheet_name) {
  if (where != xlLocationAsObject) Fail("Unable to set the Location: only the location as an object is supported");
  Worksheet* target = workbook_->FindWorksheet(sheet_name);
  if (!target) Fail("Unable to set the Location: the workbook has no sheet \"" + std::string(sheet_name) + "\"");
  std::unique_ptr<Chart> self;
  if (object_) {
    // After the chart is moved out, the emptied ChartObject is erased from its sheet.
    auto& list = object_->sheet_->charts_;
    for (auto& o : list)
      if (o.get() == object_) {
        self = std::move(o->chart_);
        std::erase_if(list, [](const std::unique_ptr<ChartObject>& p) { return !p->chart_; });
        break;
      }
  } else {
    auto& list = workbook_->chart_sheets_;
    for (auto& c : list)
      if (c.get() == this) {
        self = std::move(c);
        // The slot emptied by the move is erased from the chart sheets.
        std::erase_if(list, [](const std::unique_ptr<Chart>& p) { return !p; });
        break;
      }
  }
  // When neither owner holds the chart, nothing has moved when this throws.
  if (!self) Fail("Unable to set the Location: the chart is not part of its workbook");
  auto obj = std::unique_ptr<ChartObject>(new ChartObject(target, std::move(self)));
  // Remembers the new holder, so a later Location looks for the chart on this sheet.
  object_ = obj.get();
  target->charts_.push_back(std::move(obj));
  return *this;
}

ChartObject::ChartObject(platform::Worksheet* sheet, std::unique_ptr<platform::Chart> chart)
    : sheet_(sheet), chart_(std::move(chart)) {
  // Placed like a new embedded chart: at the top left, 480 x 288 pixels.
  Place(0, 0, 360, 216);
}

// Negative values are clamped to 0. Each corner becomes an anchor: the cell that contains the
// point, plus the offset in points inside that cell.
void ChartObject::Place(double left, double top, double width, double height) {
  left = std::max(0.0, left);
  top = std::max(0.0, top);
  width = std::max(0.0, width);
  height = std::max(0.0, height);
  auto anchor = [this](double x, double y) {
    Anchor a;
    // Columns are scanned from 1 until the next column would start past x.
    a.col = 1;
    while (a.col < kMaxCols && sheet_->ColumnLeft(a.col + 1) <= x) ++a.col;
    a.dx = x - sheet_->ColumnLeft(a.col);
    // The row is first guessed from the default height, then corrected up or down, so rows of
    // other heights cost only the distance from the guess.
    a.row = std::max(1, std::min(kMaxRows, static_cast<int>(y / Worksheet::kDefaultRowHeight) + 1));
    while (a.row > 1 && sheet_->RowTop(a.row) > y) --a.row;
    while (a.row < kMaxRows && sheet_->RowTop(a.row + 1) <= y) ++a.row;
    a.dy = y - sheet_->RowTop(a.row);
    return a;
  };
  from_ = anchor(left, top);
  to_ = anchor(left + width, top + height);
}

double ChartObject::Left() const { return sheet_->ColumnLeft(from_.col) + from_.dx; }
double ChartObject::Top() const { return sheet_->RowTop(from_.row) + from_.dy; }
// Width and height come from the two anchors, so the box set by Place reads back.
double ChartObject::Width() const { return sheet_->ColumnLeft(to_.col) + to_.dx - Left(); }
double ChartObject::Height() const { return sheet_->RowTop(to_.row) + to_.dy - Top(); }
// Each setter re-anchors both corners from the current box with one side changed; moving a chart
// keeps its size.
void ChartObject::SetLeft(double v) { Place(v, Top(), Width(), Height()); }
void ChartObject::SetTop(double v) { Place(Left(), v, Width(), Height()); }
void ChartObject::SetWidth(double v) { Place(Left(), Top(), v, Height()); }
void ChartObject::SetHeight(double v) { Place(Left(), Top(), Width(), v); }

// ---- Worksheet ----------------------------------------------------------------------------------------------

void Worksheet::SetName(std::string_view name) {
  // Checks the same rules the message below spells out, before any uniqueness test.
  if (!IsValidSheetName(name))
    Fail("\"" + std::string(name) +
         "\" is not a valid sheet name: it must have 1 to 31 characters, none of : \\ / ? * [ ], and not begin or "
         "end with an apostrophe");
  // Names are unique regardless of case. The sheet's own name is excluded, so renaming "data" to
  // "Data" works.
  for (auto& ws : workbook_->sheets_)
    if (ws.get() != this && SameText(ws->name_, name))
      Fail("The sheet name \"" + std::string(name) + "\" is already taken in the workbook");
  name_ = name;
}

void Worksheet::SetVisible(int v) {
  if (v != xlSheetVisible && v != xlSheetHidden && v != xlSheetVeryHidden)
    Fail("Unable to set the Visible property: " + std::to_string(v));
  // Hiding is refused only when it would leave no visible sheet. Changing an already hidden sheet,
  // for example from hidden to very hidden, is never refused.
  if (v != xlSheetVisible && visible_ == xlSheetVisible) {
    int visible = 0;
    for (auto& ws : workbook_->sheets_) visible += ws->visible_ == xlSheetVisible;
    if (visible <= 1) Fail("Unable to hide \"" + name_ + "\": a workbook must keep at least one visible sheet");
  }
  visible_ = v;
  // When the active sheet is hidden, the first visible sheet becomes active.
  if (v != xlSheetVisible && workbook_->active_ == this) {
    for (auto& ws : workbook_->sheets_)
      if (ws->visible_ == xlSheetVisible) {
        workbook_->active_ = ws.get();
        break;
      }
  }
}

// Returns the 1-based position, or 0 when the workbook does not list the sheet.
int Worksheet::Index() const {
  for (size_t i = 0; i < workbook_->sheets_.size(); ++i)
    if (workbook_->sheets_[i].get() == this) return static_cast<int>(i) + 1;
  return 0;
}

void Worksheet::Activate() {
  // Refused for a hidden sheet before the application changes anything.
  if (IsHidden()) Fail("Unable to activate the hidden sheet \"" + name_ + "\"");
  workbook_->app_->SetActive(workbook_, this);
}

// The last visible sheet cannot be deleted, but a hidden sheet always can.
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
  // Series on chart sheets and on charts of other sheets lose their ranges on this sheet; charts
  // embedded on this sheet go with it.
  for (auto& c : wb.chart_sheets_) release(*c);
  for (auto& ws : wb.sheets_)
    if (ws.get() != this)
      for (auto& o : ws->charts_) release(*o->chart_);
  Application& app = *wb.app_;
  if (app.selection_ && &app.selection_->Worksheet() == this) app.selection_.reset();
  if (wb.active_ == this) wb.active_ = nullptr;
  auto it = std::find_if(wb.sheets_.begin(), wb.sheets_.end(), [this](auto& p) { return p.get() == this; });
  // doomed keeps the sheet alive until Delete returns, so the code after the erase still runs on a
  // live object.
  std::unique_ptr<Worksheet> doomed = std::move(*it);
  wb.sheets_.erase(it);
  // When the deleted sheet was active, the first non-hidden sheet left takes over.
  if (!wb.active_)
    for (auto& ws : wb.sheets_)
      if (!ws->IsHidden()) {
        wb.active_ = ws.get();
        break;
      }
}

// The text is tried as a reference first. Only when that fails is a defined name tried, and only a
// name that refers to this sheet; otherwise the parse error is rethrown.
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
  // A sheet prefix must name this sheet, with case ignored.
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

// Bounds are left to the Range constructor, which throws for rows or columns outside the sheet.
Range Worksheet::Rows(int first, int last) { return Range(this, {first, 1, last, kMaxCols}); }
Range Worksheet::Columns(int first, int last) { return Range(this, {1, first, kMaxRows, last}); }

// The used range always starts at A1 and is at least A1, even on an empty sheet.
Range Worksheet::UsedRange() {
  int r = LastRow(), c = LastColumn();
  return Range(this, {1, 1, std::max(1, r), std::max(1, c)});
}

// Never creates a cell. rows_ is jagged, so rows and columns beyond what is stored read as absent.
const Cell* Worksheet::FindCell(int row, int col) const {
  if (row < 1 || col < 1 || row > static_cast<int>(rows_.size())) return nullptr;
  const auto& cells = rows_[row - 1];
  if (col > static_cast<int>(cells.size())) return nullptr;
  return &cells[col - 1];
}

const CellFormat& Worksheet::FormatAt(int row, int col) const {
  const Cell* c = FindCell(row, col);
  // An absent cell uses format 0, the workbook's default.
  return workbook_->Format(c ? c->format : 0);
}

// Grows rows_ and that row to reach the cell, filling the gap with default cells. A reference it
// returns lasts only until a later call grows the same row.
Cell& Worksheet::CellAt(int row, int col) {
  CheckCell(row, col);
  if (row > static_cast<int>(rows_.size())) rows_.resize(row);
  auto& cells = rows_[row - 1];
  if (col > static_cast<int>(cells.size())) cells.resize(col);
  return cells[col - 1];
}

// Loaded cells can go only onto a sheet that holds none yet.
void Worksheet::TakeLoadedCells(std::vector<std::vector<Cell>>&& rows) {
  if (!rows_.empty()) Fail("The sheet " + name_ + " already holds cells");
  rows_ = std::move(rows);
}

// Scans from the bottom. A cell counts as used when it has a value or a format other than 0, so a
// formatted empty cell counts too; an empty sheet gives 0.
int Worksheet::LastRow() const {
  for (int r = static_cast<int>(rows_.size()); r >= 1; --r)
    for (const Cell& c : rows_[r - 1])
      if (!c.value.IsEmpty() || c.format != 0) return r;
  return 0;
}

// Each row is scanned from its right end down to the best column found so far.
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

// An unset width, or a width of 0, reads as the default.
double Worksheet::ColumnWidth(int col) const {
  if (col >= 1 && col <= static_cast<int>(col_widths_.size()) && col_widths_[col - 1] > 0) return col_widths_[col - 1];
  return kDefaultColumnWidth;
}

void Worksheet::SetColumnWidth(int col, double chars) {
  CheckCell(1, col);
  // The negated test also rejects NaN. A width of 0 is accepted and reads back as the default.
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
  // Same pattern: NaN fails, and 0 reads back as the default height.
  if (!(points >= 0 && points <= 409)) Fail("Unable to set the RowHeight property: " + std::to_string(points));
  if (row > static_cast<int>(row_heights_.size())) row_heights_.resize(row, 0.0);
  row_heights_[row - 1] = points;
}

// Sums the pixel widths of the columns before col: stored widths one by one, the rest at the
// default width. Pixels become points by 0.75, so with A and B at 8.43 (64 pixels each), column C
// starts at 128 x 0.75 = 96 points.
double Worksheet::ColumnLeft(int col) const {
  double px = 0;
  int set = std::min(col - 1, static_cast<int>(col_widths_.size()));
  for (int c = 1; c <= set; ++c) px += WidthToPixels(ColumnWidth(c));
  if (col - 1 > set) px += (col - 1 - set) * WidthToPixels(kDefaultColumnWidth);
  return px * 0.75;
}

// Row heights are already in points, so the sum needs no conversion.
double Worksheet::RowTop(int row) const {
  double pt = 0;
  int set = std::min(row - 1, static_cast<int>(row_heights_.size()));
  for (int r = 1; r <= set; ++r) pt += RowHeight(r);
  if (row - 1 > set) pt += (row - 1 - set) * kDefaultRowHeight;
  return pt;
}

// Returns the first merged area that holds the cell; Merge folds overlapping areas into one.
const CellRect* Worksheet::MergeAreaOf(int row, int col) const {
  for (const CellRect& m : merged_)
    if (row >= m.row1 && row <= m.row2 && col >= m.col1 && col <= m.col2) return &m;
  return nullptr;
}

// The cell's value is shown through its own number format; an absent or empty cell shows "".
std::string Worksheet::ShownText(int row, int col) const {
  const Cell* c = FindCell(row, col);
  if (!c || c->value.IsEmpty()) return {};
  return FormatValue(c->value, workbook_->Format(c->format).number_format);
}

ChartObject& Worksheet::ChartObjects(int index) {
  if (index < 1 || index > ChartObjectsCount()) Fail("Unable to get the ChartObjects property: index " + std::to_string(index));
  return *charts_[index - 1];
}

// ---- Workbook ----------------------------------------------------------------------------------------------

Workbook::~Workbook() = default;

// Activates the remembered sheet, or else the first non-hidden one. With neither, ws stays null
// and SetActive changes only the active workbook.
void Workbook::Activate() {
  Worksheet* ws = active_;
  if (!ws)
    for (auto& s : sheets_)
      if (!s->IsHidden()) {
        ws = s.get();
        break;
      }
  app_->SetActive(this, ws);
}

Worksheet& Workbook::Worksheets(int index) {
  if (index < 1 || index > WorksheetsCount()) Fail("The workbook \"" + name_ + "\" has no sheet number " + std::to_string(index));
  return *sheets_[index - 1];
}

Worksheet& Workbook::Worksheets(std::string_view name) {
  Worksheet* ws = FindWorksheet(name);
  if (!ws) Fail("The workbook \"" + name_ + "\" has no sheet \"" + std::string(name) + "\"");
  return *ws;
}

// Names compare without case.
Worksheet* Workbook::FindWorksheet(std::string_view name) {
  for (auto& ws : sheets_)
    if (SameText(ws->name_, name)) return ws.get();
  return nullptr;
}

// Finds the lowest unused "SheetN", ignoring case: with Sheet1 and sheet3 present it returns
// Sheet2.
std::string Workbook::NextSheetName() const {
  for (int n = 1;; ++n) {
    std::string name = "Sheet" + std::to_string(n);
    bool taken = false;
    for (auto& ws : sheets_) taken = taken || SameText(ws->name_, name);
    if (!taken) return name;
  }
}

// The sheet goes right after `after`, or at the end when `after` is null or not in this workbook.
// The first sheet ever added becomes active.
Worksheet& Workbook::AddWorksheet(Worksheet* after) {
  auto ws = std::unique_ptr<Worksheet>(new Worksheet(this, NextSheetName()));
  Worksheet* raw = ws.get();
  auto pos = sheets_.end();
  if (after)
    for (auto it = sheets_.begin(); it != sheets_.end(); ++it)
      if (it->get() == after) pos = it + 1;
  sheets_.insert(pos, std::move(ws));
  if (!active_) active_ = raw;
  return *raw;
}

// A new chart sheet goes to the end of the list.
Chart& Workbook::AddChart() {
  chart_sheets_.push_back(std::unique_ptr<Chart>(new Chart(this)));
  return *chart_sheets_.back();
}

namespace {
// Allows letters, digits, underscore, dot and backslash, starting with a letter, underscore or
// backslash, in at most 255 bytes. Anything ParseCorner reads as a cell, column or row is refused,
// e.g. "A1", "AB" or "R1", and so are "R" and "C".
void CheckDefinedName(std::string_view name) {
  bool ok = !name.empty() && name.size() <= 255 && (IsAsciiLetter(name[0]) || name[0] == '_' || name[0] == '\\');
  for (char c : name) ok = ok && (IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '\\');
  int r, c;
  if (ok && ParseCorner(name, r, c)) ok = false;  // "A1", "AB", "R1" read as references
  if (ok && (SameText(name, "R") || SameText(name, "C"))) ok = false;
  if (!ok) Fail("\"" + std::string(name) + "\" is not a valid name for a range");
}
}  // namespace

void Workbook::AddName(std::string_view name, const Range& refers_to) {
  CheckDefinedName(name);
  if (&refers_to.Worksheet().Parent() != this) Fail("The name \"" + std::string(name) + "\" must refer to a range of its own workbook");
  // Redefining a name, regardless of case, replaces its range in place and keeps its position in
  // the list.
  for (DefinedName& n : names_)
    if (SameText(n.name, name)) {
      n.refers_to = refers_to;
      return;
    }
  names_.push_back({std::string(name), refers_to});
}

void Workbook::AddName(std::string_view name, std::string_view refers_to) { AddName(name, ResolveReference(refers_to)); }

const DefinedName* Workbook::FindName(std::string_view name) const {
  for (const DefinedName& n : names_)
    if (SameText(n.name, name)) return &n;
  return nullptr;
}

// A defined name takes precedence over a reference with the same text. A reference without a sheet
// uses the active sheet, and throws when there is none.
Range Workbook::ResolveReference(std::string_view reference) {
  std::string_view s = Trim(reference);
  if (!s.empty() && s.front() == '=') s = Trim(s.substr(1));
  if (const DefinedName* n = FindName(s)) return n->refers_to;
  ParsedReference p = ParseReference(s);
  Worksheet* ws = p.sheet.empty() ? active_ : FindWorksheet(p.sheet);
  if (!ws) Fail("The reference \"" + std::string(reference) + "\" names no sheet of the workbook \"" + name_ + "\"");
  return Range(ws, p.rect);
}

// Returns the index of an equal format, adding the format when it is new. The hash index narrows
// the search, and equality decides.
std::uint32_t Workbook::InternFormat(const CellFormat& f) {
  std::size_t h = HashFormat(f);
  auto [lo, hi] = format_index_.equal_range(h);
  for (auto it = lo; it != hi; ++it)
    if (formats_[it->second] == f) return it->second;
  // Format 0, the default, is compared directly, so it is never added a second time.
  if (f == formats_[0]) return 0;
  formats_.push_back(f);
  auto idx = static_cast<std::uint32_t>(formats_.size() - 1);
  format_index_.emplace(h, idx);
  return idx;
}

// Path and name change only after the save returns; a throw leaves both as they were.
std::vector<std::string> Workbook::SaveAs(const std::string& path) {
  std::vector<std::string> notes = SaveWorkbookFile(*this, path);
  path_ = path;
  name_ = std::filesystem::path(path).filename().string();
  return notes;
}

// Removing the workbook destroys it, so it must not be used after Close.
void Workbook::Close() { app_->Remove(this); }

// ---- Application --------------------------------------------------------------------------------------------

Application::Application() = default;
// The selection is released before the workbooks, because it refers to one of their sheets.
Application::~Application() {
  selection_.reset();
  books_.clear();
}

Workbook& Application::Workbooks(int index) {
  if (index < 1 || index > WorkbooksCount()) Fail("There is no workbook number " + std::to_string(index));
  return *books_[index - 1];
}

Workbook& Application::AddWorkbook() {
  // The counter only rises until Reset, so closing Book1 and adding a workbook gives Book2.
  ++created_;
  auto wb = std::unique_ptr<Workbook>(new Workbook(this, "Book" + std::to_string(created_), true, created_));
  for (int i = 0; i < sheets_in_new_; ++i) wb->AddWorksheet();
  Workbook* raw = wb.get();
  books_.push_back(std::move(wb));
  // sheets_in_new_ is at least 1, so the new workbook has a first sheet to activate.
  SetActive(raw, raw->sheets_.front().get());
  return *raw;
}

// The workbook takes the file's name. When loading throws, or the file holds no sheet, the
// unique_ptr frees the half-built workbook and books_ is left unchanged.
Workbook& Application::OpenWorkbook(const std::string& path) {
  ++created_;
  auto wb = std::unique_ptr<Workbook>(
      new Workbook(this, std::filesystem::path(path).filename().string(), false, created_));
  LoadWorkbookFile(path, *wb);
  if (wb->sheets_.empty()) Fail("The file \"" + path + "\" holds no sheet");
  wb->path_ = path;
  Workbook* raw = wb.get();
  books_.push_back(std::move(wb));
  // Clearing the active sheet makes Activate pick the first non-hidden sheet of the loaded file.
  raw->active_ = nullptr;
  raw->Activate();
  return *raw;
}

// Only workbooks made by AddWorkbook are listed, in the order they were created.
std::vector<Workbook*> Application::NewWorkbooks() const {
  std::vector<Workbook*> out;
  for (auto& wb : books_)
    if (wb->is_new_) out.push_back(wb.get());
  std::sort(out.begin(), out.end(), [](Workbook* a, Workbook* b) { return a->order_ < b->order_; });
  return out;
}

Worksheet* Application::ActiveSheet() const { return active_book_ ? active_book_->active_ : nullptr; }

std::optional<Range> Application::Selection() const { return selection_; }

// The range must belong to this application and to a visible sheet. Its workbook and sheet become
// active before the selection is stored and the handler called.
void Application::Select(const Range& r) {
  Worksheet& ws = r.Worksheet();
  Workbook& wb = ws.Parent();
  if (&wb.Parent() != this) Fail("The range belongs to another application");
  if (ws.IsHidden()) Fail("Unable to select cells of the hidden sheet \"" + ws.Name() + "\"");
  SetActive(&wb, &ws);
  selection_ = r;
  // The handler may change the handler or the workbooks; it runs on a copy.
  if (on_selection_) {
    SheetSelectionChangeHandler h = on_selection_;
    h(ws, r);
  }
}

// Accepts 1 to 255 sheets.
void Application::SetSheetsInNewWorkbook(int n) {
  if (n < 1 || n > 255) Fail("Unable to set the SheetsInNewWorkbook property: " + std::to_string(n));
  sheets_in_new_ = n;
}

// Drops the selection before the workbooks it points into, then restores every setting to its
// start value.
void Application::Reset() {
  selection_.reset();
  active_book_ = nullptr;
  books_.clear();
  on_selection_ = nullptr;
  enable_cancel_key_ = xlInterrupt;
  screen_updating_ = true;
  sheets_in_new_ = 3;
  created_ = 0;
}

// A selection inside the closing workbook is dropped first. When the closing workbook was active,
// the last remaining one becomes active.
void Application::Remove(Workbook* wb) {
  if (selection_ && &selection_->Worksheet().Parent() == wb) selection_.reset();
  auto it = std::find_if(books_.begin(), books_.end(), [wb](auto& p) { return p.get() == wb; });
  if (it == books_.end()) return;
  std::unique_ptr<Workbook> doomed = std::move(*it);
  books_.erase(it);
  if (active_book_ == wb) active_book_ = books_.empty() ? nullptr : books_.back().get();
}

// A selection on another sheet is dropped. Whenever a sheet is given and no selection remains, its
// A1 becomes the selection.
void Application::SetActive(Workbook* wb, Worksheet* ws) {
  active_book_ = wb;
  if (wb && ws) wb->active_ = ws;
  if (selection_ && ws && &selection_->Worksheet() != ws) selection_.reset();
  if (!selection_ && ws) selection_ = Range(ws, {1, 1, 1, 1});
}

// One application per process, built on first use.
Application& SpreadsheetApplication() {
  static Application app;
  return app;
}

}  // namespace numbra::platform
