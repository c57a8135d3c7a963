// Cell references: column names, addresses, quoted sheet names and the reference parser.
#include "platform/spreadsheet.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/spreadsheet_internal.h"

namespace numbra::platform {

using namespace spreadsheet_internal;

// ---- references ---------------------------------------------------------------------------------------------

std::string ColumnName(int col) {
  // Columns are named in bijective base 26. For 28: (28-1)%26 = 1 gives 'B', then n = 27/26 = 1
  // gives 'A', so the name is "AB"; 26 gives "Z".
  if (col < 1 || col > kMaxCols) Fail("Column " + std::to_string(col) + " is outside the sheet");
  std::string s;
  for (int n = col; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

std::string AbsoluteAddress(const CellRect& r) {
  // A single cell reads "$B$3"; a larger rectangle reads "$A$1:$C$4".
  std::string a = "$" + ColumnName(r.col1) + "$" + std::to_string(r.row1);
  if (r.row1 != r.row2 || r.col1 != r.col2) a += ":$" + ColumnName(r.col2) + "$" + std::to_string(r.row2);
  return a;
}

std::string QuoteSheetName(std::string_view name) {
  // A name is left unquoted only when it starts with a letter or underscore and holds only
  // letters, digits, underscores and dots. Otherwise it is wrapped in single quotes with each
  // quote doubled: it's becomes 'it''s'.
  bool plain = !name.empty() && (IsAsciiLetter(name[0]) || name[0] == '_');
  for (char c : name)
    if (!(IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == '.')) plain = false;
  // A name that reads as a cell reference ("A1", "R1C1") must be quoted too.
  int r, c;
  // Only a name that parses with both a row and a column is quoted here; a name of letters alone
  // gives row 0 and stays plain.
  if (plain && ParseCorner(name, r, c) && r && c) plain = false;
  if (plain) return std::string(name);
  std::string q = "'";
  for (char ch : name) {
    q += ch;
    if (ch == '\'') q += '\'';
  }
  return q + "'";
}

ParsedReference ParseReference(std::string_view text) {
  auto bad = [&]() -> ParsedReference { Fail("\"" + std::string(text) + "\" is not a valid cell reference"); };
  std::string_view s = Trim(text);
  // Surrounding blanks and one leading '=' are dropped.
  if (!s.empty() && s.front() == '=') s = Trim(s.substr(1));
  ParsedReference out;
  if (!s.empty() && s.front() == '\'') {
    size_t i = 1;
    std::string name;
    for (;;) {
      // A quoted sheet name without its closing quote is refused; a doubled quote inside the name
      // stands for one quote.
      if (i >= s.size()) return bad();
      if (s[i] == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          name += '\'';
          i += 2;
          continue;
        }
        break;
      }
      name += s[i++];
    }
    // The closing quote must be followed by '!', and the name must not be empty.
    if (i + 1 >= s.size() || s[i + 1] != '!' || name.empty()) return bad();
    out.sheet = name;
    s = s.substr(i + 2);
  } else if (size_t bang = s.rfind('!'); bang != std::string_view::npos) {
    out.sheet = std::string(s.substr(0, bang));
    if (out.sheet.empty()) return bad();
    s = s.substr(bang + 1);
  }
  std::string_view a = s, b = s;
  if (size_t colon = s.find(':'); colon != std::string_view::npos) {
    a = s.substr(0, colon);
    b = s.substr(colon + 1);
  }
  int r1, c1, r2, c2;
  if (!ParseCorner(a, r1, c1) || !ParseCorner(b, r2, c2)) return bad();
  // Without a colon, a and b are the same view, which marks a single corner.
  bool single = a.data() == b.data();
  // Both corners must agree on having a row and a column, so "A:3" is refused.
  if ((r1 == 0) != (r2 == 0) || (c1 == 0) != (c2 == 0)) return bad();
  if (single && (r1 == 0 || c1 == 0)) return bad();  // "A" or "3" alone is no reference
  // "B:D" spans every row and "2:5" spans every column.
  if (r1 == 0) {
    r1 = 1;
    r2 = kMaxRows;
  }
  if (c1 == 0) {
    c1 = 1;
    c2 = kMaxCols;
  }
  // Corners given in reverse are put in order: "C3:A1" gives A1:C3.
  out.rect = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return out;
}

namespace spreadsheet_internal {

// Accepts an optional '$', column letters in either case, an optional '$' and row digits. A
// missing part is returned as 0. Each step is checked against kMaxCols or kMaxRows, so the long
// values cannot overflow.
bool ParseCorner(std::string_view s, int& row, int& col) {
  row = col = 0;
  size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  size_t letters_start = i;
  long c = 0;
  while (i < s.size() && IsAsciiLetter(s[i])) {
    c = c * 26 + (AsciiUpper(s[i]) - 'A' + 1);
    if (c > kMaxCols) return false;
    ++i;
  }
  bool has_col = i > letters_start;
  // A leading '$' followed by neither a letter nor a digit is refused.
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
    if (r > kMaxRows) return false;
    ++i;
  }
  bool has_row = i > digits_start;
  if (i != s.size()) return false;
  if (!has_col && !has_row) return false;
  // Row 0, as in "A0", is refused.
  if (has_row && r < 1) return false;
  // A column followed by a '$' and no row digits, such as "A$", is refused.
  if (digits_start > letters_start && has_col && s[digits_start - 1] == '$' && !has_row) return false;
  row = has_row ? static_cast<int>(r) : 0;
  col = has_col ? static_cast<int>(c) : 0;
  return true;
}

}  // namespace spreadsheet_internal

}  // namespace numbra::platform
