#include "platform/csv_dialect.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/number_text.h"

namespace numbra::platform {
namespace {

constexpr std::size_t kSampleBytes = 64 * 1024;
constexpr std::size_t kSampleLines = 20;
constexpr int kMaxRow = 1 << 30;  // rows past a sheet's last are dropped by the sheet; the count stops here
constexpr std::size_t kDoneStep = 8 << 20;  // how often the reader tells how far it has read
constexpr std::array<char, 3> kSeparators = {'\t', ';', ','};  // in the order a consistent one is preferred

// How often each separator occurs outside quotes on each of the first non-blank lines.
std::vector<std::array<int, 3>> SeparatorCounts(std::string_view text) {
  const bool cut = text.size() > kSampleBytes;
  text = text.substr(0, kSampleBytes);
  std::vector<std::array<int, 3>> lines;
  std::array<int, 3> counts{};
  bool quoted = false, blank = true;
  for (char c : text) {
    if (c == '"') quoted = !quoted;  // a doubled quote inside quotes toggles twice
    if (quoted) {
      blank = false;
      continue;
    }
    if (c == '\n') {
      if (!blank) lines.push_back(counts);
      if (lines.size() == kSampleLines) return lines;
      counts = {};
      blank = true;
      continue;
    }
    if (c != '\r' && c != ' ') blank = false;
    for (std::size_t s = 0; s < kSeparators.size(); ++s) counts[s] += c == kSeparators[s];
  }
  if (!blank && !cut) lines.push_back(counts);  // the last line, unless the sample cut it
  return lines;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CsvDialect DetectCsvDialect(std::string_view text) {
  const std::vector<std::array<int, 3>> lines = SeparatorCounts(text);
  auto dialect = [](char separator) { return CsvDialect{separator, separator == ';'}; };
  if (lines.empty()) return {};
  for (std::size_t s = 0; s < kSeparators.size(); ++s) {
    bool consistent = lines.front()[s] > 0;
    for (const auto& counts : lines) consistent = consistent && counts[s] == lines.front()[s];
    if (consistent) return dialect(kSeparators[s]);
  }
  // Ragged lines: the separator found on the most lines, then the most often; comma first on a tie.
  std::size_t best = 2;
  std::array<std::pair<int, int>, 3> score{};
  for (std::size_t s = 0; s < kSeparators.size(); ++s)
    for (const auto& counts : lines) score[s] = {score[s].first + (counts[s] > 0), score[s].second + counts[s]};
  for (std::size_t s : {1u, 0u})
    if (score[s] > score[best]) best = s;
  return score[best].first > 0 ? dialect(kSeparators[best]) : CsvDialect{};
}

std::string DecimalCommaAsPoint(std::string_view cell) {
  std::size_t b = cell.find_first_not_of(" \t"), e = cell.find_last_not_of(" \t");
  if (b == std::string_view::npos) return std::string(cell);
  const std::string_view s = cell.substr(b, e - b + 1);
  std::size_t i = 0, digits = 0, comma = std::string_view::npos;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && comma == std::string_view::npos)); ++i) {
    if (s[i] == ',') comma = b + i;
    else ++digits;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t exponent = ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == exponent) return std::string(cell);
  }
  std::string out(cell);
  if (i == s.size() && digits > 0 && comma != std::string_view::npos) out[comma] = '.';
  return out;
}

namespace {

// A reader of csv records with the rules of a spreadsheet program: a cell that starts with a quote runs to the
// closing quote ("" inside it a quote), blanks after that quote are dropped; a CR ends a cell as the separator
// does, so CR LF line ends leave no cell behind. Blanks are spaces and tabs, but never the separator itself: in a
// tab file the tab after a quoted text (as R writes its texts) separates the next cell.
// A cell's text is a view into the file's text; only a quoted cell with a doubled quote in it is copied (into the
// record's own texts), so that reading a file allocates nothing per cell.
class CsvReader {
 public:
  struct Cell {
    Cell() = default;
    Cell(std::string_view t, bool q) : text(t), quoted(q) {}  // so that emplace_back builds it in place
    std::string_view text;
    bool quoted = false;
  };
  struct Record {
    std::vector<Cell> cells;
    std::deque<std::string> unquoted;  // a deque keeps its texts in place as it grows, so the views stay valid
    std::size_t used = 0;              // texts of `unquoted` this record holds
    std::size_t start = 0;             // where the record begins in the file's text
    void Clear() {
      cells.clear();
      used = 0;
    }
    std::size_t size() const { return cells.size(); }
  };

  CsvReader(std::string_view text, char separator)
      : text_(text), separator_(separator), separators_(static_cast<unsigned char>(separator) * 0x0101010101010101) {
    for (char c : {'\n', '\r', separator}) ends_[static_cast<unsigned char>(c)] = true;
  }

  // The next record into `record`; false at the end of the text.
  bool Next(Record& record) {
    record.Clear();
    record.start = pos_;
    if (pos_ >= text_.size()) return false;
    for (;;) {
      const bool quoted = Current() == '"';
      record.cells.emplace_back(quoted ? QuotedCell(record) : PlainCell(), quoted);
      if (AtEnd()) break;
      const char c = Current();
      ++pos_;
      if (c == '\n') break;
      if (!IsDelimiter(c)) Fail("expected a delimiter");
      if (AtEnd()) break;
    }
    row_ += row_ < kMaxRow;
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Current() const { return text_[pos_]; }
  bool IsDelimiter(char c) const { return c == separator_ || c == '\r'; }
  bool IsBlank(char c) const { return (c == ' ' || c == '\t') && c != separator_; }

  // Eight bytes at a time while eight remain, then byte by byte.
  std::string_view PlainCell() {
    const std::size_t start = pos_;
    const char* p = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    for (; end - p >= 8; p += 8)
      if (const std::uint64_t found = EndsIn(TextWord(p))) {
        pos_ = static_cast<std::size_t>(p - text_.data()) + static_cast<std::size_t>(std::countr_zero(found) / 8);
        return text_.substr(start, pos_ - start);
      }
    while (p != end && !ends_[static_cast<unsigned char>(*p)]) ++p;
    pos_ = static_cast<std::size_t>(p - text_.data());
    return text_.substr(start, pos_ - start);
  }

  // The high bit of each byte of `w` that ends a plain cell, exact up to the first such byte (a byte's borrow may
  // flag a byte after it): its lowest set bit is the first end. Bytes are in text order from the lowest.
  std::uint64_t EndsIn(std::uint64_t w) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    auto zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    return zero(w ^ separators_) | zero(w ^ ('\n' * kOnes)) | zero(w ^ ('\r' * kOnes));
  }

  std::string_view QuotedCell(Record& record) {
    const std::size_t start = ++pos_;  // after the opening quote
    std::size_t close = text_.find('"', pos_);
    // A quote left open takes the rest of the file.
    if (close == std::string_view::npos) close = text_.size();
    std::string_view cell = text_.substr(start, close - start);
    pos_ = close;
    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') cell = Unquote(record, start);
    if (!AtEnd()) ++pos_;  // the closing quote
    while (!AtEnd() && IsBlank(Current())) ++pos_;
    return cell;
  }

  // The text of a quoted cell that holds doubled quotes, from `start` (after its opening quote); leaves pos_ at
  // its closing quote or the end of the file.
  std::string_view Unquote(Record& record, std::size_t start) {
    if (record.used == record.unquoted.size()) record.unquoted.emplace_back();
    std::string& out = record.unquoted[record.used++];
    out.clear();
    pos_ = start;
    while (!AtEnd()) {
      const std::size_t quote = std::min(text_.find('"', pos_), text_.size());
      out.append(text_.substr(pos_, quote - pos_));
      pos_ = quote;
      if (AtEnd() || pos_ + 1 >= text_.size() || text_[pos_ + 1] != '"') break;
      out += '"';
      pos_ += 2;
    }
    return out;
  }

  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error("row " + std::to_string(row_ + 1) + " cannot be read: " + what);
  }

  std::string_view text_;
  char separator_;
  std::array<bool, 256> ends_{};  // the bytes that end a plain cell: the separator, CR and LF
  std::uint64_t separators_;      // the separator in every byte
  std::size_t pos_ = 0;
  int row_ = 0;
};

// A header as R's write.table writes it: every name quoted, one name fewer than the next record, whose first cell
// (the row's name) is quoted too. Its names belong over the columns after the row names.
bool IsRowNamesHeader(const CsvReader::Record& header, const CsvReader::Record& next) {
  if (header.cells.empty() || next.size() != header.size() + 1 || !next.cells.front().quoted) return false;
  for (const CsvReader::Cell& cell : header.cells)
    if (!cell.quoted) return false;
  return true;
}

void EmitRecord(const CsvReader::Record& record, int row, int offset, const CsvDialect& dialect,
                const CsvCellSink& sink) {
  for (std::size_t c = 0; c < record.size(); ++c) {
    const std::string_view text = record.cells[c].text;
    const int col = static_cast<int>(c) + offset;
    if (dialect.decimalComma && text.find(',') != std::string_view::npos) sink(row, col, DecimalCommaAsPoint(text));
    else sink(row, col, text);
  }
}

}  // namespace

void ReadCsv(std::string_view text, const CsvDialect& dialect, const CsvCellSink& cell,
             const std::function<void(std::size_t)>& done) {
  CsvReader reader(text, dialect.separator);
  CsvReader::Record header, record;
  if (!reader.Next(header)) return;
  const bool more = reader.Next(record);
  EmitRecord(header, 0, more && IsRowNamesHeader(header, record) ? 1 : 0, dialect, cell);
  std::size_t told = 0;
  for (int row = 1; more; row += row < kMaxRow) {
    EmitRecord(record, row, 0, dialect, cell);
    if (done && record.start - told >= kDoneStep) done(told = record.start);
    if (!reader.Next(record)) break;
  }
}

std::optional<std::string> CarriageReturnLines(std::string_view text) {
  if (text.find('\n') != std::string_view::npos || text.find('\r') == std::string_view::npos) return std::nullopt;
  std::string lines(text);
  std::replace(lines.begin(), lines.end(), '\r', '\n');
  return lines;
}

}  // namespace numbra::platform
