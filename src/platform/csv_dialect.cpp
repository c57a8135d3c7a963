#include "platform/csv_dialect.h"

#include <array>
#include <stdexcept>
#include <vector>

#include <orcus/csv_parser.hpp>

namespace numbra::platform {
namespace {

constexpr std::size_t kSampleBytes = 64 * 1024;
constexpr std::size_t kSampleLines = 20;
constexpr int kMaxRow = 1 << 30;  // rows past a sheet's last are dropped by the sheet; the count stops here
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

class CellHandler : public orcus::csv_handler {
 public:
  CellHandler(const CsvCellSink& sink, bool decimalComma) : sink_(sink), decimalComma_(decimalComma) {}
  void begin_row() { col_ = 0; }
  void end_row() { row_ += row_ < kMaxRow; }
  void cell(const char* p, std::size_t n, bool) {
    const std::string_view text(p ? p : "", p ? n : 0);
    if (decimalComma_ && text.find(',') != std::string_view::npos) sink_(row_, col_, DecimalCommaAsPoint(text));
    else sink_(row_, col_, text);
    ++col_;
  }
  int row() const { return row_; }

 private:
  const CsvCellSink& sink_;
  bool decimalComma_;
  int row_ = 0, col_ = 0;
};

}  // namespace

void ReadCsv(std::string_view text, const CsvDialect& dialect, const CsvCellSink& cell) {
  orcus::csv::parser_config config;
  // A CR before a line's LF ends the last cell as a separator would: the empty cell after it is no cell, and a
  // quoted last cell ends cleanly.
  config.delimiters = std::string(1, dialect.separator) + "\r";
  config.text_qualifier = '"';
  config.trim_cell_value = false;
  CellHandler handler(cell, dialect.decimalComma);
  orcus::csv_parser<CellHandler> parser(text.data(), text.size(), handler, config);
  try {
    parser.parse();
  } catch (const orcus::csv::parse_error& e) {
    throw std::runtime_error("row " + std::to_string(handler.row() + 1) + " cannot be read: " + e.what());
  }
}

}  // namespace numbra::platform
