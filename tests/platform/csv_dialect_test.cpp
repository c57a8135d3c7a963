// Csv dialects: the separator found from the first lines, decimal commas with semicolons, quotes and line ends.
#include "platform/csv_dialect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/spreadsheet.h"
#include "spreadsheet_fixture.h"

namespace numbra::platform {
namespace {

TEST(CsvDialect, SeparatorFromTheFirstLines) {
  struct Case {
    const char* text;
    char separator;
  };
  const Case cases[] = {
      {"a,b\n1,2\n", ','},
      {"a;b\n1,5;2,5\n3;4\n", ';'},              // commas as decimal points do not count against semicolons
      {"a\tb\n1,5\t2\n", '\t'},
      {"\"x;y\",b\n\"1;2\",3\n", ','},          // separators inside quotes are no separators
      {"\"a\nb\";c\n1;2\n", ';'},                // a quoted line break keeps the record whole
      {"name,note\nA,\"x; y\"\nB,z;w\nC,v\n", ','},  // ragged: the separator on the most lines
      {"x\n1\n2\n", ','},                        // one column
      {"", ','},
      {"a;b\r\n1;2\r\n", ';'},
      // Decimal commas split every line into equal cells too: the semicolon still wins.
      {"1,5;2,25\n3,5;4,75\n-0,5;1,0\n", ';'},
      {"\"mpg\"\t\"make\"\n\"Mazda RX4\"\t21\t\"Mazda\"\n\"Datsun 710\"\t22.8\t\"Datsun\"\n", '\t'},
  };
  for (const Case& c : cases) {
    const CsvDialect d = DetectCsvDialect(c.text);
    EXPECT_EQ(d.separator, c.separator) << c.text;
    EXPECT_EQ(d.decimalComma, c.separator == ';') << c.text;
  }
}

TEST(CsvDialect, DecimalCommaOnlyInTheShapeOfANumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"1,5", "1.5"},         {"-0,25", "-0.25"},   {" 2,5E-3 ", " 2.5E-3 "}, {",5", ".5"},
      {"+3,", "+3."},         {"12", "12"},         {"1.500,25", "1.500,25"}, {"1,500,25", "1,500,25"},
      {"a,b", "a,b"},         {"1,5e", "1,5e"},     {",", ","},               {"1,5 kg", "1,5 kg"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(DecimalCommaAsPoint(in), want) << in;
}

// The cells as ReadCsv hands them over, by (row, column).
std::map<std::pair<int, int>, std::string> Cells(std::string_view text) {
  std::map<std::pair<int, int>, std::string> cells;
  ReadCsv(text, DetectCsvDialect(text), [&](int r, int c, std::string_view s) {
    if (!s.empty()) cells[{r, c}] = std::string(s);
  });
  return cells;
}

TEST(CsvDialect, QuotesAndLineEnds) {
  using Map = std::map<std::pair<int, int>, std::string>;
  // A quoted last cell before CR LF, a doubled quote, a quoted separator and line break.
  EXPECT_EQ(Cells("a,\"b\"\r\n\"x,\"\"y\"\"\",\"1\n2\"\r\n3,4"),
            (Map{{{0, 0}, "a"}, {{0, 1}, "b"}, {{1, 0}, "x,\"y\""}, {{1, 1}, "1\n2"}, {{2, 0}, "3"}, {{2, 1}, "4"}}));
  // With semicolons a number's comma becomes its point; a text's stays.
  EXPECT_EQ(Cells("v;w\n1,5;a,b\n"), (Map{{{0, 0}, "v"}, {{0, 1}, "w"}, {{1, 0}, "1.5"}, {{1, 1}, "a,b"}}));
  // Quotes with tabs, as R writes them: the tab after a closing quote separates; an empty cell between tabs stays.
  EXPECT_EQ(Cells("\"a b\"\t\t\"c\"\n1\t \"x\"\t3\n"),
            (Map{{{0, 0}, "a b"}, {{0, 2}, "c"}, {{1, 0}, "1"}, {{1, 1}, " \"x\""}, {{1, 2}, "3"}}));
  // R's header has no name over the row names: its names move over the columns after them.
  EXPECT_EQ(Cells("\"mpg\"\t\"make\"\n\"Mazda RX4\"\t21\t\"Mazda\"\n"),
            (Map{{{0, 1}, "mpg"}, {{0, 2}, "make"}, {{1, 0}, "Mazda RX4"}, {{1, 1}, "21"}, {{1, 2}, "Mazda"}}));
  // A plain header over a record with one more cell (a trailing separator) stays where it is.
  EXPECT_EQ(Cells("x,y\n1,2,\n"), (Map{{{0, 0}, "x"}, {{0, 1}, "y"}, {{1, 0}, "1"}, {{1, 1}, "2"}}));
  // Text after a closing quote cannot be read: the error names the row.
  try {
    Cells("a,b\n\"x\"y,2\n");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("row 2"), std::string::npos) << e.what();
  }
}

// Cells are handed over as views into the text; the unquoted copies of several cells of one record stay apart,
// and a quote left open takes the rest of the file.
TEST(CsvDialect, QuotedCopiesOfOneRecordStayApart) {
  using Map = std::map<std::pair<int, int>, std::string>;
  EXPECT_EQ(Cells("\"a\"\"\",\"b\"\"c\"\"\",\"\"\"\"\n\"d\"\"\",e,\"f\ng,h"),
            (Map{{{0, 0}, "a\""},
                 {{0, 1}, "b\"c\""},
                 {{0, 2}, "\""},
                 {{1, 0}, "d\""},
                 {{1, 1}, "e"},
                 {{1, 2}, "f\ng,h"}}));
}

// The reader tells how far it has read, in growing offsets at record starts, often enough for a large file.
TEST(CsvDialect, TellsHowFarItHasRead) {
  std::string text = "x,y\n";
  for (int i = 0; i < 1000000; ++i) text += "123456,7.5\n";
  std::vector<std::size_t> told;
  std::size_t cells = 0;
  ReadCsv(text, DetectCsvDialect(text), [&](int, int, std::string_view) { ++cells; },
          [&](std::size_t offset) { told.push_back(offset); });
  EXPECT_EQ(cells, 2000002u);
  ASSERT_GE(told.size(), 1u);
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_LT(told[i], text.size());
    EXPECT_EQ(text[told[i] - 1], '\n');
    if (i > 0) {
      EXPECT_GT(told[i], told[i - 1]);
    }
  }
}

// Plain cells of every length from 1 to 20, so that each kind of cell end (separator, CR, LF, the end of the text)
// falls at every place of an eight-byte word: each cell ends where it should, and never past the end of the text
// (which is cut from a longer one here).
TEST(CsvDialect, CellEndsAtEveryPlaceOfAWord) {
  using Map = std::map<std::pair<int, int>, std::string>;
  for (int length = 1; length <= 20; ++length)
    for (const std::string end : {",z\n", "\r\n", "\n", ""}) {
      const std::string cell(static_cast<std::size_t>(length), 'a');
      const std::string text = "h,i\n" + cell + end;
      const std::string longer = text + "qqqqqqqqqqqqqqqq";
      Map expected{{{0, 0}, "h"}, {{0, 1}, "i"}, {{1, 0}, cell}};
      if (end[0] == ',') expected[{1, 1}] = "z";
      EXPECT_EQ(Cells(std::string_view(longer).substr(0, text.size())), expected) << length << " " << end;
    }
}

// Through the loader: the semicolon file with decimal commas and the tab file give the comma file's cells.
TEST_F(SpreadsheetTest, CsvDialectsLoadToTheSameCells) {
  const char* files[][2] = {{"comma.csv", "x,y,label\r\n1.5,-2e3,\"a;b\"\r\n,3.25,c\r\n"},
                            {"semicolon.csv", "x;y;label\r\n1,5;-2e3;a;b\r\n;3,25;c\r\n"},
                            {"tab.csv", "x\ty\tlabel\n1.5\t-2e3\t\"a;b\"\n\t3.25\tc\n"}};
  // The semicolon file's "a;b" is two cells; the rest must agree.
  std::vector<std::vector<Variant>> sheets;
  for (const auto& [name, text] : files) {
    std::ofstream(Temp(name), std::ios::binary) << text;
    Worksheet& ws = SpreadsheetApplication().OpenWorkbook(Temp(name)).Worksheets(1);
    std::vector<Variant> cells;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 2; ++c) cells.push_back(ws.Cells(r, c).Value());
    sheets.push_back(cells);
  }
  EXPECT_EQ(sheets[0][2], Variant(1.5));
  EXPECT_EQ(sheets[0][3], Variant(-2000.0));
  EXPECT_TRUE(sheets[0][4].IsEmpty());
  EXPECT_EQ(sheets[0][5], Variant(3.25));
  EXPECT_EQ(sheets[1], sheets[0]);
  EXPECT_EQ(sheets[2], sheets[0]);
}

// A loaded sheet's rows share large blocks of memory. Rows of changing width (a row wider than the one above it
// outgrows the room it was given), blank lines and text cells, over enough rows to fill several blocks and the
// large ones mapped of their own, keep every cell; a loaded row and the sheet then still grow.
TEST_F(SpreadsheetTest, LoadedRowsKeepTheirCellsAcrossBlocks) {
  constexpr int kRows = 40001;  // the last row is not blank
  auto width = [](int r) { return r % 500 == 0 ? 0 : 1 + r * 7 % 13; };  // 0: a blank line
  auto value = [](int r, int c) { return r * 100.0 + c + 0.5; };
  std::string text = "h\n";
  for (int r = 2; r <= kRows; ++r) {
    for (int c = 1; c <= width(r); ++c) {
      if (c > 1) text += ',';
      text += c == 3 && r % 7 == 0 ? "t" + std::to_string(r) : std::to_string(value(r, c));
    }
    text += '\n';
  }
  std::ofstream(Temp("ragged.csv"), std::ios::binary) << text;
  Worksheet& ws = SpreadsheetApplication().OpenWorkbook(Temp("ragged.csv")).Worksheets(1);
  ASSERT_EQ(ws.LastRow(), kRows);
  EXPECT_EQ(ws.LastColumn(), 13);
  int wrong = 0;
  for (int r = 2; r <= kRows; ++r) {
    for (int c = 1; c <= width(r); ++c) {
      const Cell* cell = ws.FindCell(r, c);
      const Variant want = c == 3 && r % 7 == 0 ? Variant("t" + std::to_string(r)) : Variant(value(r, c));
      wrong += !cell || !(cell->value == want);
    }
    wrong += ws.FindCell(r, width(r) + 1) != nullptr;
  }
  EXPECT_EQ(wrong, 0);
  ws.CellAt(2, 40).value = Variant(1.0);
  ws.CellAt(kRows + 3, 2).value = Variant("after");
  EXPECT_EQ(ws.FindCell(2, 1)->value, Variant(value(2, 1)));
  EXPECT_EQ(ws.FindCell(2, 40)->value, Variant(1.0));
  EXPECT_EQ(ws.LastRow(), kRows + 3);
  EXPECT_EQ(ws.LastColumn(), 40);
}

// Only text without a line feed has its carriage returns taken as line ends (a quoted CR LF stays as it is).
TEST(CsvDialect, CarriageReturnsAloneEndLines) {
  const struct {
    std::string text;
    std::optional<std::string> lines;
  } cases[] = {
      {"x,y\r1,2\r3,4\r", "x,y\n1,2\n3,4\n"},
      {"x,y\r\n1,2\r\n", std::nullopt},
      {"x,y\n1,\"a\rb\"\n", std::nullopt},
      {"x,y", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CarriageReturnLines(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace numbra::platform
