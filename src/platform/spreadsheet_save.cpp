// Saving a workbook as xlsx through libxlsxwriter: values, cell formats, merges, column widths, hidden sheets,
// workbook names and native charts placed on their sheets. A chart whose series are of several kinds is written
// by libxlsxwriter in one type and then has its part replaced by a combined chart (xlsx_chart_combine.h).
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <unistd.h>
#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "platform/paths.h"
#include "platform/spreadsheet.h"
#include "platform/text.h"
#include "platform/xlsx_chart_combine.h"

namespace numbra::platform {

namespace {

// Every text goes into the package as valid UTF-8: a byte that starts no valid sequence (a text in some code page
// that slipped through) would make the part not well-formed XML, which spreadsheet programs refuse to open.
std::string Utf8(const std::string& text) { return RepairUtf8(text); }

void Check(lxw_error err, const std::string& path, const char* step) {
  if (err != LXW_NO_ERROR) SaveFailed(path, std::string(step) + ": " + lxw_strerror(err));
}

// 0x00BBGGRR -> 0xRRGGBB
lxw_color_t ToRgb(std::int32_t c) {
  auto u = static_cast<std::uint32_t>(c);
  return ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}
bool HasColor(std::int32_t c) { return c >= 0 && c <= 0xFFFFFF; }

uint8_t BorderKind(int weight) {
  switch (weight) {
    case xlHairline: return LXW_BORDER_HAIR;
    case xlThin: return LXW_BORDER_THIN;
    case xlMedium: return LXW_BORDER_MEDIUM;
    case xlThick: return LXW_BORDER_THICK;
    default: return LXW_BORDER_NONE;
  }
}

// libxlsxwriter writes each part of the package to a file in the temporary folder and then copies it into the
// package, but it does not see a write to that file fail: with the folder full, a part is cut short (at its end,
// or in its middle when the closing tags still get written) and the package still closes without an error. So
// every XML part of the saved package is read back: its root element must close at its end, and a sheet part must
// hold every row written to it. `tmpdir` is named in the message, with what a write there now gives
// (FolderWriteFault).

// The name of the element a part's text opens with (after its declaration), or "" when it opens none.
std::string RootElement(std::string_view head) {
  for (std::size_t lt = head.find('<'); lt != std::string_view::npos; lt = head.find('<', lt + 1)) {
    if (lt + 1 < head.size() && (head[lt + 1] == '?' || head[lt + 1] == '!')) continue;
    const std::size_t end = head.find_first_of(" \t\r\n/>", lt + 1);
    if (end == std::string_view::npos) return {};
    return std::string(head.substr(lt + 1, end - lt - 1));
  }
  return {};
}

bool EndsWhole(std::string_view head, std::string_view tail, const std::string& root) {
  while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back()))) tail.remove_suffix(1);
  if (root.empty()) return false;
  const std::string close = "</" + root + ">";
  if (tail.size() >= close.size() && tail.substr(tail.size() - close.size()) == close) return true;
  // A part that is one empty element: <root .../>
  const std::size_t gt = head.find('>', head.find("<" + root));
  return gt != std::string_view::npos && head[gt - 1] == '/' && tail.size() >= 2 && tail.substr(tail.size() - 2) == "/>";
}

// Counts the occurrences of a token in a text read piece by piece.
class TokenCount {
 public:
  explicit TokenCount(std::string token) : token_(std::move(token)) {}
  void Feed(std::string_view piece) {
    text_.append(piece);
    for (std::size_t at = text_.find(token_); at != std::string::npos; at = text_.find(token_, at + token_.size()))
      ++count_;
    if (text_.size() >= token_.size()) text_.erase(0, text_.size() - (token_.size() - 1));
  }
  long long Count() const { return count_; }

 private:
  std::string token_, text_;
  long long count_ = 0;
};

// What a part of the saved package must hold: a sheet part its rows, the shared-string table as many entries as
// it says it holds (read from its head). A part cut short in the middle (a write that failed while the closing
// tags still got written) holds fewer.
struct PartContent {
  std::string what;     // "sheet \"Data\"": how the message names the part's contents
  long long rows = -1;  // the rows of a sheet part; -1 for other parts
};

void CheckSavedPackage(const std::string& package, const std::string& path, const std::string& tmpdir,
                       const std::map<std::string, PartContent>& contents) {
  unzFile z = unzOpen64(package.c_str());
  if (!z) SaveFailed(path, "the saved package cannot be read again");
  std::unique_ptr<void, int (*)(unzFile)> guard(z, unzClose);
  std::vector<char> buf(65536);
  std::string cut, rows_written;  // how the first part cut short is named; the rows of it written
  bool cut_sheet = false;
  std::uint64_t need = 0;
  for (int rc = unzGoToFirstFile(z); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(z)) {
    char name[1024];
    unz_file_info64 info;
    if (rc != UNZ_OK || unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(z) != UNZ_OK)
      SaveFailed(path, "the saved package cannot be read again");
    const std::string_view part(name);
    const bool xml = part.size() > 4 && (part.substr(part.size() - 4) == ".xml" || part.substr(part.size() - 5) == ".rels");
    const bool strings = part == "xl/sharedStrings.xml";
    const auto content = contents.find(std::string(part));
    TokenCount rows("<row "), entries("<si>");
    std::string head, tail;
    int n = 0;
    while ((n = unzReadCurrentFile(z, buf.data(), static_cast<unsigned>(buf.size()))) > 0) {
      const std::string_view piece(buf.data(), static_cast<std::size_t>(n));
      if (head.size() < 4096) head.append(piece.substr(0, 4096));
      tail.append(piece);
      if (tail.size() > 256) tail.erase(0, tail.size() - 256);
      if (content != contents.end()) rows.Feed(piece);
      if (strings) entries.Feed(piece);
    }
    if (unzCloseCurrentFile(z) != UNZ_OK || n < 0) SaveFailed(path, "the saved package cannot be read again");
    // A part cut short: its end, or rows or entries from its middle, missing.
    const bool rows_missing = content != contents.end() && rows.Count() != content->second.rows;
    bool whole = !xml || EndsWhole(head, tail, RootElement(head));
    if (strings) {
      const std::size_t at = head.find("uniqueCount=\"");
      const long long meant = at == std::string::npos ? -1 : std::atoll(head.c_str() + at + 13);
      whole = whole && (meant < 0 || entries.Count() == meant);
    }
    // What the part needs in the temporary folder, for the probe that names the cause: a streamed sheet's rows
    // sit in a file of their own beside its part.
    std::uint64_t part_need = info.uncompressed_size;
    if (rows_missing && rows.Count() > 0 && content->second.rows > rows.Count())
      part_need = part_need / static_cast<std::uint64_t>(rows.Count()) * static_cast<std::uint64_t>(content->second.rows);
    need += content != contents.end() ? 2 * part_need : part_need;
    if (whole && !rows_missing) continue;
    // A sheet part is named before any other: the others are cut because the sheet filled the folder.
    if (!cut.empty() && (cut_sheet || content == contents.end())) continue;
    cut = "its part " + std::string(part);
    cut_sheet = content != contents.end();
    if (cut_sheet) cut += " (" + content->second.what + ")";
    rows_written = rows_missing ? ": " + std::to_string(rows.Count()) + " of its " +
                                      std::to_string(content->second.rows) + " rows were written"
                                : std::string();
  }
  if (!cut.empty())
    SaveFailed(path, cut + " was cut short in the temporary folder " + tmpdir + " (" +
                         FolderWriteFault(tmpdir, need + 65536, "the part could not be written whole") + ")" +
                         rows_written);
}

constexpr std::size_t kMaxCellChars = 32767;

// The shortest text that reads back as v bit for bit (at most 17 significant digits).
std::string_view RoundTripText(double v, char (&buf)[32]) {
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
}

// True when v needs more significant digits than the 16 libxlsxwriter writes.
bool NeedsAllDigits(double v) {
  char buf[32];
  const std::string_view text = RoundTripText(v, buf);
  const std::string_view mantissa = text.substr(0, text.find('e'));
  std::size_t first = mantissa.find_first_of("123456789"), last = mantissa.find_last_of("123456789");
  if (first == std::string_view::npos) return false;
  std::size_t digits = 0;
  for (std::size_t i = first; i <= last; ++i) digits += mantissa[i] >= '0' && mantissa[i] <= '9';
  return digits > 16;
}

// The row and column (1-based) of a plain address such as "AB12"; False for any other text.
bool CellOfAddress(std::string_view a, int& row, int& col) {
  std::size_t i = 0;
  col = 0;
  for (; i < a.size() && a[i] >= 'A' && a[i] <= 'Z'; ++i) col = col * 26 + (a[i] - 'A' + 1);
  const auto [ptr, ec] = std::from_chars(a.data() + i, a.data() + a.size(), row);
  return i > 0 && ec == std::errc() && ptr == a.data() + a.size() && row >= 1;
}

// A worksheet part as libxlsxwriter wrote it, each number cell's value (a <c> without a type, its <v> first)
// rewritten with the digits its double in ws needs to read back bit for bit.
std::string WithRoundTripNumbers(const std::string& xml, const Worksheet& ws) {
  std::string out;
  out.reserve(xml.size() + xml.size() / 8);
  std::size_t pos = 0;
  char buf[32];
  for (std::size_t c; (c = xml.find("<c r=\"", pos)) != std::string::npos;) {
    const std::size_t gt = xml.find('>', c);
    if (gt == std::string::npos) break;
    const std::string_view tag(xml.data() + c, gt - c);
    const std::size_t value = gt + 4, end = xml.find("</v>", value);
    if (tag.back() == '/' || tag.find(" t=\"") != std::string_view::npos || xml.compare(gt + 1, 3, "<v>") != 0 ||
        end == std::string::npos) {
      out.append(xml, pos, gt + 1 - pos);
      pos = gt + 1;
      continue;
    }
    const std::size_t quote = tag.find('"', 6);
    int row = 0, col = 0;
    const Cell* cell = quote != std::string_view::npos && CellOfAddress(tag.substr(6, quote - 6), row, col)
                           ? ws.FindCell(row, col)
                           : nullptr;
    out.append(xml, pos, value - pos);
    if (cell && cell->value.kind() == Variant::Kind::Double && std::isfinite(cell->value.AsDouble()))
      out += RoundTripText(cell->value.AsDouble(), buf);
    else
      out.append(xml, value, end - value);
    pos = end;
  }
  out.append(xml, pos);
  return out;
}

class Writer {
 public:
  const std::vector<std::string>& Notes() const { return notes_; }
  Writer(Workbook& wb, std::string path, std::string out) : wb_(wb), path_(std::move(path)), out_(std::move(out)) {}
  ~Writer() {
    if (book_) {
      // Not saved: libxlsxwriter frees its memory in workbook_close; the unfinished file is removed.
      workbook_close(book_);
      std::error_code ec;
      std::filesystem::remove(out_, ec);
    }
  }

  void Run() {
    lxw_workbook_options opts{};
    opts.constant_memory = StreamsRows() ? LXW_TRUE : LXW_FALSE;
    std::string tmpdir = std::filesystem::temp_directory_path().string();
    opts.tmpdir = tmpdir.data();
    opts.use_zip64 = LXW_TRUE;
    book_ = workbook_new_opt(out_.c_str(), &opts);
    if (!book_) SaveFailed(path_, "the file cannot be created");
    lxw_doc_properties props{};
    std::string author = Utf8(wb_.Author());
    if (!author.empty()) {
      props.author = author.data();
      Check(workbook_set_properties(book_, &props), path_, "document properties");
    }
    formats_.assign(wb_.FormatsCount(), nullptr);

    std::vector<lxw_worksheet*> sheets;
    for (int i = 1; i <= wb_.WorksheetsCount(); ++i) {
      Worksheet& ws = wb_.Worksheets(i);
      lxw_worksheet* s = workbook_add_worksheet(book_, Utf8(ws.Name()).c_str());
      if (!s) SaveFailed(path_, "the sheet \"" + ws.Name() + "\" cannot be added");
      sheets.push_back(s);
    }
    // The active sheet must be a visible one; libxlsxwriter cannot hide the active sheet.
    Worksheet* active = wb_.ActiveSheet();
    if (!active || active->IsHidden()) {
      active = nullptr;
      for (int i = 1; i <= wb_.WorksheetsCount() && !active; ++i)
        if (!wb_.Worksheets(i).IsHidden()) active = &wb_.Worksheets(i);
    }
    for (int i = 1; i <= wb_.WorksheetsCount(); ++i) {
      Worksheet& ws = wb_.Worksheets(i);
      if (&ws == active) worksheet_activate(sheets[i - 1]);
    }
    for (int i = 1; i <= wb_.WorksheetsCount(); ++i) {
      Worksheet& ws = wb_.Worksheets(i);
      if (ws.IsHidden() && &ws != active) worksheet_hide(sheets[i - 1]);
      // libxlsxwriter names the sheet parts by the sheets' order
      const std::string part = "xl/worksheets/sheet" + std::to_string(i) + ".xml";
      const long long rows = WriteSheet(ws, sheets[i - 1]);
      contents_[part] = {"sheet \"" + ws.Name() + "\"", rows};
      if (needs_all_digits_) all_digits_[part] = &ws;
    }
    for (const DefinedName& n : wb_.Names()) {
      std::string formula = Utf8("=" + n.refers_to.ExternalAddress());
      Check(workbook_define_name(book_, n.name.c_str(), formula.c_str()), path_, ("the name " + n.name).c_str());
    }
    for (int i = 1; i <= wb_.WorksheetsCount(); ++i) {
      Worksheet& ws = wb_.Worksheets(i);
      for (int k = 1; k <= ws.ChartObjectsCount(); ++k) WriteChart(ws.ChartObjects(k), sheets[i - 1]);
    }
    lxw_error err = workbook_close(book_);
    book_ = nullptr;
    try {
      if (err != LXW_NO_ERROR) SaveFailed(path_, lxw_strerror(err) + std::string(" (temporary folder ") + tmpdir + ")");
      CheckSavedPackage(out_, path_, tmpdir, contents_);
      std::map<std::string, PartRewrite> numbers;
      for (const auto& [part, ws] : all_digits_)
        numbers[part] = [this, ws = ws](const std::string& xml) -> std::optional<std::string> {
          try {
            return WithRoundTripNumbers(xml, *ws);
          } catch (const std::bad_alloc&) {
            // The report is saved all the same, its numbers with the 16 digits libxlsxwriter wrote.
            notes_.push_back("the numbers of sheet \"" + ws->Name() + "\" are saved with 16 significant digits: " +
                             "there was not enough memory to write all the digits they need");
            return std::nullopt;
          }
        };
      if (!combined_.empty()) {
        ReplacePackageParts(out_, combined_, numbers);
      } else if (!numbers.empty()) {
        try {
          ReplacePackageParts(out_, {}, numbers);
        } catch (const std::bad_alloc&) {
          // The package as libxlsxwriter wrote it stands, its numbers with 16 significant digits.
          notes_.push_back("the numbers of the report are saved with 16 significant digits: there was not enough "
                           "memory to write all the digits they need");
        }
      }
    } catch (...) {
      std::error_code ec;
      std::filesystem::remove(out_, ec);
      throw;
    }
  }

 private:
  // Sheets this large go to libxlsxwriter row by row, each row written out as soon as the next begins, instead
  // of being held whole in its tree of cells. That mode writes texts inline rather than in a shared table and
  // cannot go back to an earlier row, so it is used only when every merged area lies within one row (a report's
  // title, a heading over several columns): such a merge is written with its row.
  static constexpr long long kStreamedCells = 200000;
  bool StreamsRows() const {
    long long cells = 0;
    for (int i = 1; i <= wb_.WorksheetsCount(); ++i) {
      const Worksheet& ws = wb_.Worksheets(i);
      for (const CellRect& m : ws.MergedAreas())
        if (m.row1 != m.row2) return false;
      cells += static_cast<long long>(ws.LastRow()) * ws.LastColumn();
    }
    return cells >= kStreamedCells;
  }

  lxw_format* FormatOf(std::uint32_t index) {
    if (index == 0) return nullptr;
    if (formats_[index]) return formats_[index];
    const CellFormat& f = wb_.Format(index);
    lxw_format* x = workbook_add_format(book_);
    if (!SameText(f.number_format, "General")) format_set_num_format(x, Utf8(f.number_format).c_str());
    if (f.bold) format_set_bold(x);
    if (f.italic) format_set_italic(x);
    if (f.underline) format_set_underline(x, LXW_UNDERLINE_SINGLE);
    if (HasColor(f.font_color)) format_set_font_color(x, ToRgb(f.font_color));
    if (HasColor(f.interior_color)) {
      format_set_pattern(x, LXW_PATTERN_SOLID);
      format_set_bg_color(x, ToRgb(f.interior_color));
    }
    switch (f.horizontal_alignment) {
      case xlLeft: format_set_align(x, LXW_ALIGN_LEFT); break;
      case xlRight: format_set_align(x, LXW_ALIGN_RIGHT); break;
      case xlCenter: format_set_align(x, LXW_ALIGN_CENTER); break;
      default: break;
    }
    switch (f.vertical_alignment) {
      case xlTop: format_set_align(x, LXW_ALIGN_VERTICAL_TOP); break;
      case xlCenter: format_set_align(x, LXW_ALIGN_VERTICAL_CENTER); break;
      default: break;
    }
    auto side = [x](const BorderStyle& b, void (*set)(lxw_format*, uint8_t), void (*color)(lxw_format*, lxw_color_t)) {
      if (b.weight == 0) return;
      set(x, BorderKind(b.weight));
      if (HasColor(b.color)) color(x, ToRgb(b.color));
    };
    side(f.border_left, format_set_left, format_set_left_color);
    side(f.border_top, format_set_top, format_set_top_color);
    side(f.border_right, format_set_right, format_set_right_color);
    side(f.border_bottom, format_set_bottom, format_set_bottom_color);
    formats_[index] = x;
    return x;
  }

  // A cell holds at most kMaxCellChars characters; a longer text (a label of that length) is cut to them, and
  // the cut is noted, so the report can still be saved.
  std::string CellText(const std::string& text, const std::string& sheet, int r, int c) {
    std::string utf8 = Utf8(text);
    std::size_t chars = 0, cut = utf8.size();
    for (std::size_t i = 0; i < utf8.size(); ++i)
      if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && chars++ == kMaxCellChars) {
        cut = i;
        break;
      }
    if (cut == utf8.size()) return utf8;
    notes_.push_back("the text of " + sheet + "!" + ColumnName(c) + std::to_string(r) + " is longer than a cell " +
                     "holds and was cut to its first " + std::to_string(kMaxCellChars) + " characters");
    utf8.resize(cut);
    return utf8;
  }

  // Writes the sheet's cells, merges and column widths; returns the rows its part holds (those with a cell).
  long long WriteSheet(Worksheet& ws, lxw_worksheet* s) {
    needs_all_digits_ = false;
    const std::string where = "sheet \"" + ws.Name() + "\"";
    std::vector<bool> has_cell;
    const auto mark = [&has_cell](int row) {
      if (has_cell.size() < static_cast<std::size_t>(row)) has_cell.resize(static_cast<std::size_t>(row));
      has_cell[static_cast<std::size_t>(row) - 1] = true;
    };
    // Each merge before the cells of its first row: libxlsxwriter fills a merged area with blanks, which the
    // cells then overwrite.
    std::vector<const CellRect*> merges;
    for (const CellRect& m : ws.MergedAreas()) merges.push_back(&m);
    std::stable_sort(merges.begin(), merges.end(),
                     [](const CellRect* a, const CellRect* b) { return a->row1 < b->row1; });
    std::size_t next_merge = 0;
    const auto merge_up_to = [&](int row) {
      for (; next_merge < merges.size() && merges[next_merge]->row1 <= row; ++next_merge) {
        const CellRect& m = *merges[next_merge];
        const Cell* c = ws.FindCell(m.row1, m.col1);
        lxw_format* fmt = FormatOf(c ? c->format : 0);
        Check(worksheet_merge_range(s, m.row1 - 1, static_cast<lxw_col_t>(m.col1 - 1), m.row2 - 1,
                                    static_cast<lxw_col_t>(m.col2 - 1), "", fmt),
              path_, ("a merge on " + where).c_str());
        // a merge without a format writes no cell of its own; with one, a blank in each cell
        if (fmt)
          for (int r = m.row1; r <= m.row2; ++r) mark(r);
      }
    };
    int last_row = ws.LastRow(), last_col = ws.LastColumn();
    for (int r = 1; r <= last_row; ++r) {
      merge_up_to(r);
      for (int c = 1; c <= last_col; ++c) {
        const Cell* cell = ws.FindCell(r, c);
        if (!cell) continue;
        lxw_format* fmt = FormatOf(cell->format);
        lxw_row_t row = r - 1;
        auto col = static_cast<lxw_col_t>(c - 1);
        const Variant& v = cell->value;
        lxw_error err = LXW_NO_ERROR;
        bool written = true;
        switch (v.kind()) {
          case Variant::Kind::Integer:
          case Variant::Kind::Double:
            // A NaN or an infinity has no place in a cell: it is left empty (a gap in a chart's series).
            if (std::isfinite(v.AsDouble())) {
              err = worksheet_write_number(s, row, col, v.AsDouble(), fmt);
              // libxlsxwriter writes 16 digits: a double that needs 17 gets them when the part is rewritten.
              needs_all_digits_ = needs_all_digits_ || (v.kind() == Variant::Kind::Double && NeedsAllDigits(v.AsDouble()));
            }
            else if (fmt) err = worksheet_write_blank(s, row, col, fmt);
            else written = false;
            break;
          case Variant::Kind::String: {
            const std::string text = CellText(v.AsString(), ws.Name(), r, c);
            err = worksheet_write_string(s, row, col, text.c_str(), fmt);
            written = fmt || !text.empty();  // an empty text without a format writes no cell
            break;
          }
          case Variant::Kind::Boolean: err = worksheet_write_boolean(s, row, col, v.AsBoolean(), fmt); break;
          case Variant::Kind::Error: {
            std::string formula = v.AsString() == "#N/A" ? "=NA()" : "=" + v.AsString();
            err = worksheet_write_formula_str(s, row, col, formula.c_str(), fmt, v.AsString().c_str());
            break;
          }
          default:
            if (fmt) err = worksheet_write_blank(s, row, col, fmt);
            else written = false;
            break;
        }
        if (written) mark(r);
        if (err != LXW_NO_ERROR) Check(err, path_, ("cell " + ColumnName(c) + std::to_string(r) + " of " + where).c_str());
      }
    }
    merge_up_to(std::numeric_limits<int>::max());  // merged areas beyond the last cell
    for (int c = 1; c <= kMaxCols; ++c) {
      if (!ws.ColumnWidthSet(c)) {
        if (c > last_col + 256) break;
        continue;
      }
      Check(worksheet_set_column(s, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1), ws.ColumnWidth(c), nullptr),
            path_, ("column widths of " + where).c_str());
    }
    return std::count(has_cell.begin(), has_cell.end(), true);
  }

  static uint8_t ChartKind(int type) {
    switch (type) {
      case xlLine: return LXW_CHART_LINE;
      case xlColumn:
      case xlColumnClustered: return LXW_CHART_COLUMN;
      case xlXYScatter: return LXW_CHART_SCATTER;
      case xlXYScatterLinesNoMarkers: return LXW_CHART_SCATTER_STRAIGHT;
      default: return LXW_CHART_COLUMN;
    }
  }
  static int Family(int type) {
    return type == xlXYScatter || type == xlXYScatterLinesNoMarkers ? 1 : (type == xlLine ? 2 : 3);
  }

  void SetRange(const Range& r, lxw_chart_series* series, bool x) {
    const CellRect& rc = r.Rect();
    const std::string sheet = Utf8(r.Worksheet().Name());
    auto r1 = static_cast<lxw_row_t>(rc.row1 - 1), r2 = static_cast<lxw_row_t>(rc.row2 - 1);
    auto c1 = static_cast<lxw_col_t>(rc.col1 - 1), c2 = static_cast<lxw_col_t>(rc.col2 - 1);
    if (x) chart_series_set_categories(series, sheet.c_str(), r1, c1, r2, c2);
    else chart_series_set_values(series, sheet.c_str(), r1, c1, r2, c2);
  }

  // One native chart per chart object, of the type of its first series' family (scatter, line or column).
  // libxlsxwriter 1.1 cannot combine chart types (nor write a scatter series without x values): such a chart is
  // written as columns, and its part (libxlsxwriter numbers the chart parts in the order the charts are placed)
  // is replaced by one made from the model after the workbook is closed.
  void WriteChart(ChartObject& obj, lxw_worksheet* s) {
    Chart& ch = obj.Chart();
    std::vector<Series*> series;
    for (int i = 1; i <= ch.SeriesCount(); ++i)
      if (ch.SeriesCollection(i).Values()) series.push_back(&ch.SeriesCollection(i));
    if (series.empty()) return;  // a chart without data cannot be written; it is left out
    const int fam1 = Family(series.front()->ChartType());
    bool straight = false;
    for (Series* sr : series) straight = straight || sr->ChartType() == xlXYScatterLinesNoMarkers;
    uint8_t kind = ChartKind(series.front()->ChartType());
    if (fam1 == 1) kind = straight ? LXW_CHART_SCATTER_STRAIGHT : LXW_CHART_SCATTER;
    // A chart whose part is replaced is written as columns: libxlsxwriter fails on scatter series without x values.
    const bool own_part = ChartNeedsOwnPart(ch);
    if (own_part) kind = LXW_CHART_COLUMN;
    lxw_chart* primary = workbook_add_chart(book_, kind);
    if (!primary) SaveFailed(path_, "a chart cannot be created");
    for (Series* sr : series) {
      int fam = Family(sr->ChartType());
      lxw_chart_series* x = chart_add_series(primary, nullptr, nullptr);
      if (!x) SaveFailed(path_, "a chart series cannot be created");
      SetRange(*sr->Values(), x, false);
      if (sr->XValues()) SetRange(*sr->XValues(), x, true);
      if (!sr->Name().empty()) chart_series_set_name(x, Utf8(sr->Name()).c_str());
      if (sr->ChartType() == xlXYScatter && straight) {
        // markers only in a chart of lines without markers
        lxw_chart_line none{};
        none.none = LXW_TRUE;
        chart_series_set_line(x, &none);
        chart_series_set_marker_type(x, LXW_CHART_MARKER_AUTOMATIC);
      }
      if (sr->ChartType() == xlLine && sr->MarkerStyle() == xlMarkerStyleNone)
        chart_series_set_marker_type(x, LXW_CHART_MARKER_NONE);
      if (sr->Smooth() && (sr->ChartType() == xlLine || fam == 1)) chart_series_set_smooth(x, LXW_TRUE);
      if (!sr->PointLabels().empty()) SetPointLabels(x, sr->PointLabels(), point_labels_);
    }
    if (kind == LXW_CHART_COLUMN) {
      chart_set_series_overlap(primary, static_cast<int8_t>(std::clamp(ch.ChartGroups(1).overlap, -100, 100)));
      chart_set_series_gap(primary, static_cast<uint16_t>(std::clamp(ch.ChartGroups(1).gap_width, 0, 500)));
    }
    if (ch.HasTitle() && !ch.ChartTitle().empty()) {
      chart_title_set_name(primary, Utf8(ch.ChartTitle()).c_str());
      lxw_chart_font font{};
      font.size = ch.TitleFontSize();
      font.bold = LXW_TRUE;
      chart_title_set_name_font(primary, &font);
    }
    if (!ch.HasLegend()) chart_legend_set_position(primary, LXW_CHART_LEGEND_NONE);
    auto axis = [](lxw_chart_axis* a, const Axis& ax, bool numbers) {
      if (ax.HasTitle() && !ax.AxisTitle().empty()) chart_axis_set_name(a, Utf8(ax.AxisTitle()).c_str());
      if (ax.MinimumScale()) chart_axis_set_min(a, *ax.MinimumScale());
      if (ax.MaximumScale()) chart_axis_set_max(a, *ax.MaximumScale());
      if (ax.MajorUnit()) chart_axis_set_major_unit(a, *ax.MajorUnit());
      if (numbers && !ax.TickLabelNumberFormat().empty())
        chart_axis_set_num_format(a, Utf8(ax.TickLabelNumberFormat()).c_str());
      if (!ax.TickLabelsShown()) chart_axis_set_label_position(a, LXW_CHART_AXIS_LABEL_POSITION_NONE);
    };
    // a column chart's x axis takes no bounds; the x axis of a scatter chart is one of numbers
    if (!own_part) axis(primary->x_axis, ch.Axes(xlCategory), fam1 == 1);
    axis(primary->y_axis, ch.Axes(xlValue), true);
    // Empty cells are gaps; data on hidden sheets, rows or columns is plotted.
    chart_show_blanks_as(primary, LXW_CHART_BLANKS_AS_GAP);
    chart_show_hidden_data(primary);
    lxw_chart_options opt{};
    const auto& a = obj.TopLeft();
    opt.x_offset = static_cast<int32_t>(std::lround(a.dx / 0.75));
    opt.y_offset = static_cast<int32_t>(std::lround(a.dy / 0.75));
    opt.x_scale = std::max(1.0, obj.Width() / 0.75) / 480.0;
    opt.y_scale = std::max(1.0, obj.Height() / 0.75) / 288.0;
    Check(worksheet_insert_chart_opt(s, static_cast<lxw_row_t>(a.row - 1), static_cast<lxw_col_t>(a.col - 1), primary, &opt),
          path_, "placing a chart");
    ++charts_placed_;
    if (own_part)
      combined_["xl/charts/chart" + std::to_string(charts_placed_) + ".xml"] = CombinedChartXml(ch);
  }

  Workbook& wb_;
  std::string path_, out_;
  std::vector<std::string> notes_;
  lxw_workbook* book_ = nullptr;
  std::vector<lxw_format*> formats_;
  int charts_placed_ = 0;
  // The texts of one series' point labels as libxlsxwriter takes them: it keeps the pointers until it closes
  // the workbook.
  struct PointLabelTexts {
    std::vector<std::string> texts;
    std::vector<lxw_chart_data_label> labels;
    std::vector<lxw_chart_data_label*> pointers;
  };
  // Labels below every point of series x, the points unmarked and unjoined.
  static void SetPointLabels(lxw_chart_series* x, const std::vector<std::string>& Texts,
                             std::vector<std::unique_ptr<PointLabelTexts>>& Kept) {
    auto t = std::make_unique<PointLabelTexts>();
    for (const std::string& text : Texts) t->texts.push_back(Utf8(text));
    t->labels.resize(t->texts.size());
    for (std::size_t i = 0; i < t->texts.size(); ++i) {
      t->labels[i].value = t->texts[i].data();
      t->pointers.push_back(&t->labels[i]);
    }
    t->pointers.push_back(nullptr);
    chart_series_set_labels(x);
    chart_series_set_labels_custom(x, t->pointers.data());
    chart_series_set_labels_position(x, LXW_CHART_LABEL_POSITION_BELOW);
    chart_series_set_marker_type(x, LXW_CHART_MARKER_NONE);
    lxw_chart_line none{};
    none.none = LXW_TRUE;
    chart_series_set_line(x, &none);
    Kept.push_back(std::move(t));
  }

  std::vector<std::unique_ptr<PointLabelTexts>> point_labels_;  // alive until the workbook is closed
  std::map<std::string, std::string> combined_;  // chart part -> its combined chart
  std::map<std::string, PartContent> contents_;   // sheet part -> the rows written to it
  bool needs_all_digits_ = false;                 // the sheet being written holds a double of 17 digits
  std::map<std::string, const Worksheet*> all_digits_;  // worksheet part -> its sheet, for such sheets
};

}  // namespace

namespace {

// The temporary files of this process's save of `target` are named TemporaryFilePrefix(target) + pid (and, while a
// chart part is replaced, that name + ".parts" + pid).
std::filesystem::path TargetFolder(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}
std::string TemporaryFilePrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".tmp"; }

}  // namespace

std::string TemporarySaveFile(const std::string& path) {
  const std::filesystem::path target(path);
  return (TargetFolder(target) / (TemporaryFilePrefix(target) + std::to_string(::getpid()))).string();
}

std::vector<std::string> SaveWorkbookFile(Workbook& wb, const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) throw ESpreadsheetError("Cannot save a workbook without a file name");
  fs::path target(path);
  std::error_code ec;
  if (fs::is_directory(target, ec)) SaveFailed(path, "it is a folder");
  const fs::path dir = TargetFolder(target);
  if (!fs::is_directory(dir, ec)) SaveFailed(path, "the folder " + dir.string() + " does not exist");
  // Written beside the target and renamed over it, so a failure never leaves half a file in its place.
  RemoveStaleTemporaries(dir.string(), TemporaryFilePrefix(target));
  const std::string tmp = TemporarySaveFile(path);
  Writer writer(wb, path, tmp);
  writer.Run();
  ReplaceWithTemporary(tmp, target.string(), path);
  return writer.Notes();
}

}  // namespace numbra::platform
