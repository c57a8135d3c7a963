// Loading workbooks whose texts are inline strings: they are read from the worksheet parts beside liborcus, which
// drops them. The fixture and the rule of its cells: make_fixtures.py (write_inline_strings).
#include <string>
#include <vector>

#include "platform/spreadsheet.h"
#include "platform/spreadsheet_fixture.h"

namespace numbra::platform {
namespace {

TEST_F(SpreadsheetTest, InlineStringsComeBackInTheirCells) {
  constexpr int kRows = 30000;  // INLINE_ROWS of the fixture
  Workbook& wb = SpreadsheetApplication().OpenWorkbook(std::string(NUMBRA_TEST_DATA) + "/sheet_inline_strings.xlsx");
  ASSERT_EQ(wb.WorksheetsCount(), 3);
  Worksheet& ws = wb.Worksheets(1);
  EXPECT_EQ(ws.LastRow(), kRows);
  EXPECT_EQ(ws.LastColumn(), 3);
  struct Case {
    int row, col;
    Variant value;
  };
  std::vector<Case> cases = {
      {1, 1, Variant("Name")},
      {1, 2, Variant("Value")},                    // rich-text runs joined
      {1, 3, Variant("x & y <z>\rend")},           // entities and the _x000D_ escape decoded
      {2, 1, Variant("label 2")},
      {2, 2, Variant(2.0)},
      {2, 3, Variant()},                           // an empty inline text is an empty cell
  };
  // Rows and cells without an r attribute, all the way down, across the pieces the part is read in.
  for (int r : {3, 4, 1234, 8191, 8192, 15000, 29999, kRows}) {
    cases.push_back({r, 1, Variant("label " + std::to_string(r))});
    cases.push_back({r, 2, Variant(static_cast<double>(r))});
    cases.push_back({r, 3, Variant()});
  }
  for (const Case& c : cases) EXPECT_EQ(ws.Cells(c.row, c.col).Value(), c.value) << c.row << "," << c.col;
  // The other sheets of the package are read as they stand.
  EXPECT_EQ(wb.Worksheets(2).Cells(1, 2).Value(), Variant(42.0));
  EXPECT_EQ(wb.Worksheets(3).Cells(1, 1).Value(), Variant("end"));
}

}  // namespace
}  // namespace numbra::platform
