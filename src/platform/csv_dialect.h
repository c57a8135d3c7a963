#pragma once
// Csv files as spreadsheet programs write them: the separator (comma, semicolon or tab) is found from the file's
// first lines, and a file separated by semicolons, as locales with a decimal comma write it, reads "1,5" as 1.5.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace numbra::platform {

struct CsvDialect {
  char separator = ',';
  bool decimalComma = false;  // with semicolons: a number's comma is its decimal point
};

// The dialect of csv text, from its first lines, separators inside double quotes not counted. A separator that
// splits every one of those lines into the same number of cells wins (tab, then semicolon, then comma, since a
// comma may also be a file's decimal point); failing that, the one found on the most lines; a file with none of
// them is one column, read as comma-separated.
CsvDialect DetectCsvDialect(std::string_view text);

// A cell's text with its decimal comma made a point when, blanks aside, it has the shape of a number written with
// one ("-1,5", "2,25E-3"); otherwise the text as it stands. No thousands separator is taken out.
std::string DecimalCommaAsPoint(std::string_view cell);

// Reads csv text in a dialect (quotes honoured with every separator, "" inside quotes a quote, CR LF line ends as
// LF) and hands each cell to `cell` with its row and column counted from 0, decimal commas made points where the
// dialect has them. A header of quoted names one shorter than the next record, whose first cell is quoted (R's
// write.table with row names), stands over the columns after the first.
// Throws std::runtime_error naming the row of a cell the csv rules cannot read (text after a closing quote).
// A cell's text is valid only during the call. `done`, when given, is told now and then the offset below which the
// text is read and no longer needed (so that a caller can let go of the pages of a large file).
using CsvCellSink = std::function<void(int row, int col, std::string_view text)>;
void ReadCsv(std::string_view text, const CsvDialect& dialect, const CsvCellSink& cell,
             const std::function<void(std::size_t offset)>& done = {});

// Csv text whose lines end in a carriage return alone (no line feed anywhere, as old Mac programs write it), with
// line feeds in their place; nullopt for any other text, which ReadCsv reads as it stands.
std::optional<std::string> CarriageReturnLines(std::string_view text);

}  // namespace numbra::platform
