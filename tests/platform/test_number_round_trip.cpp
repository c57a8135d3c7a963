// Numbers keep every bit on their way in and out: a number cell of any format is read correctly rounded, and a
// saved double is written with the digits it needs to read back as itself (up to 17). The fixture holds 10,000
// seeded random doubles written by openpyxl (column A) beside their exact bits (column B, Python's float.hex):
// tests/reference/round_trip_openpyxl.py. Before, 52 of 3,000 such values came back one unit in the last place
// off, and a double that needs 17 digits was saved with 16.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "platform/spreadsheet.h"
#include "platform/spreadsheet_fixture.h"

namespace numbra::platform {
namespace {

std::string Data(const std::string& name) { return std::string(NUMBRA_TEST_DATA) + "/" + name; }

// The double of a float.hex text ("-0x1.8p+3").
double FromHex(std::string_view s) {
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.rfind("0x", 0) == 0) s.remove_prefix(2);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::hex);
  EXPECT_TRUE(ec == std::errc() && ptr == s.data() + s.size()) << s;
  return negative ? -v : v;
}

constexpr int kValues = 10000;

// The fixture's doubles, from their exact bits.
std::vector<double> ExpectedValues(Worksheet& ws) {
  std::vector<double> v;
  for (int r = 1; r <= kValues; ++r) v.push_back(FromHex(ws.Cells(r, 2).Value().AsString()));
  return v;
}

// The number of cells of column A (rows 1 ..) whose double differs in any bit from Expected.
int BitsDiffering(Worksheet& ws, const std::vector<double>& Expected) {
  int differ = 0;
  for (int r = 1; r <= static_cast<int>(Expected.size()); ++r) {
    const Variant v = ws.Cells(r, 1).Value();
    const bool same = v.kind() == Variant::Kind::Double &&
                      std::bit_cast<std::uint64_t>(v.AsDouble()) == std::bit_cast<std::uint64_t>(Expected[r - 1]);
    if (!same && differ++ < 5) ADD_FAILURE() << "row " << r << ": " << v.ToText() << " for " << Expected[r - 1];
  }
  return differ;
}

TEST_F(SpreadsheetTest, NumbersWrittenByOpenpyxlReadBackBitForBit) {
  Worksheet& ws = SpreadsheetApplication().OpenWorkbook(Data("round_trip_openpyxl.xlsx")).Worksheets(1);
  EXPECT_EQ(BitsDiffering(ws, ExpectedValues(ws)), 0);
}

TEST_F(SpreadsheetTest, NumbersSavedReadBackBitForBit) {
  Worksheet& source = SpreadsheetApplication().OpenWorkbook(Data("round_trip_openpyxl.xlsx")).Worksheets(1);
  const std::vector<double> expected = ExpectedValues(source);
  // Both ways of saving: a sheet held whole, and one streamed row by row (a big one).
  for (const int extraRows : {0, 60000}) {
    SCOPED_TRACE(extraRows ? "streamed" : "held whole");
    Workbook& wb = SpreadsheetApplication().AddWorkbook();
    Worksheet& ws = wb.Worksheets(1);
    for (int r = 1; r <= kValues; ++r) ws.CellAt(r, 1).value = Variant(expected[r - 1]);
    for (int r = kValues + 1; r <= kValues + extraRows; ++r) ws.CellAt(r, 3).value = Variant(r * 0.25);
    // 11.489962011614764 needs 17 digits: 16 gave 11.48996201161476.
    ws.CellAt(1, 2).value = Variant(11.489962011614764);
    const std::string path = Temp("numbers.xlsx");
    wb.SaveAs(path);
    Worksheet& back = SpreadsheetApplication().OpenWorkbook(path).Worksheets(1);
    EXPECT_EQ(BitsDiffering(back, expected), 0);
    EXPECT_EQ(back.Cells(1, 2).Value(), Variant(11.489962011614764));
    if (extraRows) {
      EXPECT_EQ(back.Cells(kValues + extraRows, 3).Value(), Variant((kValues + extraRows) * 0.25));
    }
  }
}

// Typed numbers and every text read as a number convert once, correctly rounded (the long double route rounds
// twice and can miss by a unit in the last place).
TEST(NumberText, ConvertsCorrectlyRounded) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {{"0.9541906088730031", 0.9541906088730031},
               {"11.489962011614764", 11.489962011614764},
               {"+2.5e-3", 2.5e-3},
               {" -1.7976931348623157e308 ", -1.7976931348623157e308},
               {"4.9e-324", 4.9e-324},
               // Just above the halfway point between 1 and the next double: through long double it lands on the
               // halfway point and then on 1.
               {"1.000000000000000111022302462515654042363166809082031250001", 1.0000000000000002}};
  for (const auto& c : cases) {
    double v = 0;
    ASSERT_TRUE(TryStrToFloat(c.text, v)) << c.text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(c.expected)) << c.text;
  }
  double v = 0;
  EXPECT_FALSE(TryStrToFloat("1e400", v));
  EXPECT_FALSE(TryStrToFloat("1.5x", v));
}

}  // namespace
}  // namespace numbra::platform
