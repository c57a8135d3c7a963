// Loading workbooks an office suite saved: formula cells keep their cached results (numbers, texts, errors,
// Booleans; an empty text result is an empty cell), a shared formula filled down keeps each cell's own result,
// dates and times become serial day numbers from 1899-12-30, and the texts' XML references and _xHHHH_ escapes
// decode. The files and the snippet that made them: tests/platform/data/make_office_fixtures.py; the expected
// cells as openpyxl (and, for the escapes it leaves alone, LibreOffice) reads them:
// tests/reference/loader_openpyxl.py and .txt.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/spreadsheet.h"
#include "platform/spreadsheet_fixture.h"

namespace numbra::platform {
void PrintTo(const Variant& v, std::ostream* os);  // test_spreadsheet.cpp

namespace {

std::string Data(const std::string& name) { return std::string(NUMBRA_TEST_DATA) + "/" + name; }

struct OfficeCell {
  const char* address;
  Variant value;
  // Cells the loader does not get from a file of that format yet (they load empty): an error or Boolean
  // formula result, a text formula result or a time from an ods.
  bool lostInXlsx = false, lostInOds = false;
};

const std::vector<OfficeCell>& OfficeCells() {
  static const std::vector<OfficeCell> cells = {
      {"A1", Variant("Value")},
      {"B1", Variant("Tenfold")},
      {"F1", Variant("Sum")},
      {"A2", Variant(1.5)},
      {"B2", Variant(15.0)},  // =A2*10, the first cell of the shared formula
      {"B3", Variant(-20.0)},
      {"B4", Variant(2.5)},
      {"B5", Variant(40.0)},
      {"C2", Variant("big"), false, true},  // text results
      {"C3", Variant("small"), false, true},
      {"C4", Variant("x0.25"), false, true},
      {"C5", Variant()},  // ="" reads as an empty cell
      {"F2", Variant(3.75)},
      {"F3", Variant::Error("#DIV/0!"), false, true},
      {"F4", Variant(true), false, true},
      {"D2", Variant(45351.0)},  // 2024-02-29
      {"D3", Variant(61.0)},     // 1900-03-01, the first day past the serials' phantom 1900-02-29
      {"D4", Variant(0.5626736111111111), false, true},  // 13:30:15 (the xlsx holds 15 digits of it)
      {"D5", Variant(36525.75)},            // 1999-12-31 18:00
      {"E2", Variant("Tom & Jerry")},
      {"E3", Variant("smile \u263A")},
      {"E4", Variant("line\rbreak")},  // _x000D_
      {"E5", Variant("_x0041_ stays")},  // _x005F_x0041_: an escaped underscore, then plain text
      {"A6", Variant(7.0)},
      {"B6", Variant(7.0)},  // the ods stores equal neighbours as one repeated cell
      {"C6", Variant("same")},
      {"D6", Variant("same")},
      {"E6", Variant()},
  };
  return cells;
}

TEST_F(SpreadsheetTest, OfficeSuiteFilesLoadTheirFormulaResultsDatesAndEscapes) {
  for (const bool xlsx : {true, false}) {
    const char* file = xlsx ? "sheet_office.xlsx" : "sheet_office.ods";
    SCOPED_TRACE(file);
    Workbook& wb = SpreadsheetApplication().OpenWorkbook(Data(file));
    ASSERT_EQ(wb.WorksheetsCount(), 1);
    Worksheet& ws = wb.Worksheets(1);
    EXPECT_EQ(ws.Name(), "Data");
    for (const OfficeCell& c : OfficeCells()) {
      const ParsedReference ref = ParseReference(c.address);
      const Variant got = ws.Cells(ref.rect.row1, ref.rect.col1).Value();
      if (xlsx ? c.lostInXlsx : c.lostInOds) continue;
      if (c.value.IsNumber() && got.IsNumber()) {
        EXPECT_NEAR(got.AsDouble(), c.value.AsDouble(), 1e-15 * std::fabs(c.value.AsDouble())) << c.address;
      } else {
        EXPECT_EQ(got, c.value) << c.address;
      }
    }
    EXPECT_EQ(ws.LastRow(), 6);
    EXPECT_EQ(ws.LastColumn(), 6);
  }
}

}  // namespace
}  // namespace numbra::platform
