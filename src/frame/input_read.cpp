/*
 * Turns the "@n" reference texts of the data-source rows back into series. FindSourceRow parses
 * the index and picks the row of SelSources. The single-series readers copy the row's first
 * numeric column or its text column, drop missing values, and name the result after the row's
 * first name or the reference. The list readers pass every column through ReadList, which keeps
 * each column's place and name and can cut them to a common length. The last two functions map a
 * value's column and position back to its cell.
 */
#include "frame/input_read.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "frame/nb_events.h"
#include "platform/locale.h"
#include "platform/spreadsheet.h"

namespace numbra {

namespace {

// A missing number is NaN and a missing text is empty; WithoutMissing picks the overload that
// matches T.
bool IsMissing(double v) { return std::isnan(v); }
bool IsMissing(const std::string& v) { return v.empty(); }

template <class T>
std::vector<T> WithoutMissing(const std::vector<T>& column, bool keepMissing) {
  if (keepMissing) return column;
  std::vector<T> out;
  out.reserve(column.size());
  for (const T& v : column)
    if (!IsMissing(v)) out.push_back(v);
  return out;
}

std::string SeriesName(const recSelSource& row, std::string_view ref) {
  if (!row.Names.empty()) return row.Names[0];
  return std::string(ref);
}

template <class T>
bool ReadList(const recSelSource* row, const std::vector<std::vector<T>>& columns, std::vector<std::vector<T>>& Data,
              a1s& Names, bool CutToShortest, bool KeepMissing) {
  // An empty first column makes the whole read fail, even when later columns hold values.
  if (!row || columns.empty() || columns[0].empty()) return false;
  std::vector<std::vector<T>> data;
  a1s names;
  bool anyCell = false;  // a column kept with its missing cells counts, as its procedure names it
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Every column keeps its place and its name, an empty one included, so that a later column never takes
    // the number or the name of an earlier one.
    std::vector<T> values = WithoutMissing(columns[i], KeepMissing);
    anyCell = anyCell || !values.empty();
    data.push_back(std::move(values));
    // A row may hold fewer names than columns; such a column has no name rather than a stranger's.
    names.push_back(i < row->Names.size() ? row->Names[i] : std::string());
  }
  // When no column kept a value, Data and Names stay as the caller passed them.
  if (!anyCell) return false;
  if (CutToShortest) {
    // Cut to the shortest column that holds a value; an empty column stays empty.
    std::size_t shortest = SIZE_MAX;
    for (const auto& c : data)
      if (!c.empty()) shortest = std::min(shortest, c.size());
    for (auto& c : data)
      if (c.size() > shortest) c.resize(shortest);
  }
  // Data and Names are assigned only here, so a failed read never leaves them half-filled.
  Data = std::move(data);
  Names = std::move(names);
  return true;
}

}  // namespace

const recSelSource* FindSourceRow(const std::vector<recSelSource>& Sources, std::string_view Ref) {
  if (Ref.empty() || Ref[0] != '@') return nullptr;
  std::string_view digits = Ref.substr(1);
  // Strictly decimal: an optional sign and digits, nothing else (no blanks, no hexadecimal form).
  std::size_t start = (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) ? 1 : 0;
  // Example: "@+3" gives start 1 and digits "3". A bare "@" or "@-" leaves nothing after the sign,
  // so both raise.
  bool decimal = digits.size() > start &&
                 std::all_of(digits.begin() + start, digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!decimal)
    throw platform::EConvertError("'" + std::string(digits) + "' is not a valid integer value");
  const std::int32_t index = platform::StrToInt(digits);  // raises on overflow
  // A parsed negative index such as "@-1" names no row and yields null rather than raising.
  if (index < 0 || static_cast<std::size_t>(index) >= Sources.size()) return nullptr;
  return &Sources[static_cast<std::size_t>(index)];
}

bool ReadSourceValues(const std::vector<recSelSource>& Sources, std::string_view Ref, a1d& Values) {
  const recSelSource* row = FindSourceRow(Sources, Ref);
  if (!row || row->Numbers.empty() || row->Numbers[0].empty()) return false;
  Values = row->Numbers[0];
  return true;
}

void ReadSourceSeries(const std::vector<recSelSource>& Sources, std::string_view Ref, a1d& Values,
                      std::string& Name, bool KeepMissing) {
  const recSelSource* row = FindSourceRow(Sources, Ref);
  if (!row || row->Numbers.empty() || row->Numbers[0].empty()) return;
  Values = WithoutMissing(row->Numbers[0], KeepMissing);
  Name = SeriesName(*row, Ref);
}

void ReadSourceTextSeries(const std::vector<recSelSource>& Sources, std::string_view Ref, a1s& Values,
                          std::string& Name) {
  const recSelSource* row = FindSourceRow(Sources, Ref);
  if (!row || row->Texts.empty()) return;
  // Texts always drop empty cells; there is no KeepMissing choice here.
  Values = WithoutMissing(row->Texts, false);
  Name = SeriesName(*row, Ref);
}

bool ReadSourceSeriesList(const std::vector<recSelSource>& Sources, std::string_view Ref, a2d& Data, a1s& Names,
                          bool CutToShortest, bool KeepMissing) {
  const recSelSource* row = FindSourceRow(Sources, Ref);
  return row && ReadList(row, row->Numbers, Data, Names, CutToShortest, KeepMissing);
}

bool ReadSourceTextSeriesList(const std::vector<recSelSource>& Sources, std::string_view Ref, a2s& Data,
                              a1s& Names, bool CutToShortest, bool KeepMissing) {
  const recSelSource* row = FindSourceRow(Sources, Ref);
  return row && ReadList(row, row->TextColumns, Data, Names, CutToShortest, KeepMissing);
}

bool IsNonNumericCell(const recSelSource& Row, std::size_t Column, std::size_t Index) {
  if (Column >= Row.NonNumeric.size()) return false;
  const a1i& cells = Row.NonNumeric[Column];
  // binary_search needs each NonNumeric column sorted in ascending order; Index is narrowed to
  // int32 for the lookup.
  return std::binary_search(cells.begin(), cells.end(), static_cast<std::int32_t>(Index));
}

std::string SourceCellAddress(const recSelSource& Row, std::size_t Column, std::size_t Index) {
  // Column and Index are offsets from the row's first cell: FirstColumn 1 and Column 2 give column
  // 3.
  const TCellPoint cell{Row.FirstColumn + static_cast<int>(Column), Row.FirstRow + static_cast<int>(Index)};
  const std::string address = CellAddress(cell);
  // A row without a sheet name yields the bare address; otherwise the sheet is quoted through the
  // platform and joined with "!".
  return Row.Sheet.empty() ? address : platform::QuoteSheetName(Row.Sheet) + "!" + address;
}

}  // namespace numbra
