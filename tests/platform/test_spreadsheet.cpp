// The spreadsheet stand-in: references, shown texts, the object model, loading and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <unistd.h>

#include "platform/spreadsheet.h"
#include "platform/spreadsheet_fixture.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using namespace numbra::platform;

namespace numbra::platform {
// Variant lives in numbra::platform, so googletest finds this PrintTo by argument lookup when an
// EXPECT_EQ on Variants fails. Strings are quoted so that a text "1" and the number 1 print
// differently. Arrays print only a marker.
void PrintTo(const Variant& v, std::ostream* os) {
  if (v.IsArray()) *os << "<array>";
  else if (v.IsEmpty()) *os << "<empty>";
  else *os << (v.IsString() ? "\"" : "") << v.ToText() << (v.IsString() ? "\"" : "");
}
}  // namespace numbra::platform

namespace {

// Joins NUMBRA_TEST_DATA with a fixture's file name.
std::string Data(const std::string& name) { return std::string(NUMBRA_TEST_DATA) + "/" + name; }

// ---- references -------------------------------------------------------------------------------------------

TEST(SpreadsheetReference, ParsesAddressForms) {
  // CellRect is compared as {row1, col1, row2, col2}. "c20:a1" therefore becomes {1, 1, 20, 3}:
  // corners are sorted and case is ignored. "AA10" gives column 27 (A..Z are 1..26). A whole
  // column spans rows 1..kMaxRows, and a whole row spans columns 1..kMaxCols.
  struct Case {
    const char* text;
    const char* sheet;
    CellRect rect;
  } cases[] = {
      {"A1", "", {1, 1, 1, 1}},
      {"$B$3", "", {3, 2, 3, 2}},
      {"A1:C20", "", {1, 1, 20, 3}},
      {"$A$1:$C$20", "", {1, 1, 20, 3}},
      {"c20:a1", "", {1, 1, 20, 3}},  // corners in any order and case
      {"Sheet1!B2:C4", "Sheet1", {2, 2, 4, 3}},
      {"'My data'!$A$2", "My data", {2, 1, 2, 1}},
      {"'It''s'!A1", "It's", {1, 1, 1, 1}},
      {"=Data!AA10", "Data", {10, 27, 10, 27}},
      {"B:B", "", {1, 2, kMaxRows, 2}},
      {"3:4", "", {3, 1, 4, kMaxCols}},
      {"XFD1048576", "", {kMaxRows, kMaxCols, kMaxRows, kMaxCols}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedReference p = ParseReference(c.text);
    EXPECT_EQ(p.sheet, c.sheet);
    EXPECT_EQ(p.rect, c.rect);
  }
  // Each text must throw rather than be clamped or partly read. "XFE1" is one column past XFD,
  // "A1048577" is one row past the last, "A0" is row zero, "A1:B2:C3" has a third corner, and
  // "'open!A1" has an unclosed quote.
  for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A1:", "!A1", "'open!A1", "A1B2", "1A", "A-1",
                          "A1:B2:C3", "$", "$A$"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseReference(bad), ESpreadsheetError);
  }
}

// Column names count in base 26 with no zero digit: 702 = 26 × 27 is "ZZ", and 703 starts "AAA". A
// sheet name is quoted when it has a blank or an apostrophe (doubled inside) or reads as a cell
// address, as "A1" does.
TEST(SpreadsheetReference, WritesAbsoluteAddresses) {
  EXPECT_EQ(AbsoluteAddress({1, 1, 20, 3}), "$A$1:$C$20");
  EXPECT_EQ(AbsoluteAddress({3, 2, 3, 2}), "$B$3");
  EXPECT_EQ(ColumnName(1), "A");
  EXPECT_EQ(ColumnName(26), "Z");
  EXPECT_EQ(ColumnName(27), "AA");
  EXPECT_EQ(ColumnName(702), "ZZ");
  EXPECT_EQ(ColumnName(703), "AAA");
  EXPECT_EQ(QuoteSheetName("Data"), "Data");
  EXPECT_EQ(QuoteSheetName("My data"), "'My data'");
  EXPECT_EQ(QuoteSheetName("It's"), "'It''s'");
  EXPECT_EQ(QuoteSheetName("A1"), "'A1'");
}

// ---- shown texts ---------------------------------------------------------------------------------------------

// Expected texts of the numeric cases: tests/reference/spreadsheet_formats.py.
TEST(SpreadsheetFormat, ShowsNumbersAsFormatted) {
  // Worked cases. 2.675 is held just below 2.675 yet shows "2.68", since it is rounded at 15
  // significant digits before halves go away from zero. -0.0001 shows "0.00" with no minus sign.
  // "0.0," divides by 1000, so 1234 gives "1.2". The third section of "0;(0);"zero"" serves zero.
  // 0.1 + 0.2 shows "0.3" under General.
  struct Case {
    double value;
    const char* format;
    const char* text;
  } cases[] = {
      {1234.56789, "#,##0.0000", "1,234.5679"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {1234567.0, "#,##0", "1,234,567"},
      {2.5, "#,##0.####", "2.5"},
      {2.0, "#,##0.####", "2."},
      {0.5, "#.##", ".5"},
      {0.000123456, "0.0000E+0", "1.2346E-4"},
      {123456.0, "0.0000E+#", "1.2346E+5"},
      {9.99996, "0.0000E+0", "1.0000E+1"},
      {0.0, "0.00E+00", "0.00E+00"},
      {0.1234, "0.00%", "12.34%"},
      {0.5, "#,##0.0000%", "50.0000%"},
      {2.675, "0.00", "2.68"},  // halves away from zero at 15 significant digits
      {99.995, "0.00", "100.00"},
      {-0.0001, "0.00", "0.00"},
      {5.0, "0;(0)", "5"},
      {-5.0, "0;(0)", "(5)"},
      {0.0, "0;(0);\"zero\"", "zero"},
      {1234.0, "0.0,", "1.2"},
      {3.0, "\"n = \"0", "n = 3"},
      {42.0, "General", "42"},
      {-42.5, "General", "-42.5"},
      {1.0 / 3.0, "General", "0.333333333"},
      {2.0 / 3.0 * 1e5, "General", "66666.66667"},
      {1e12, "General", "1E+12"},
      {123456789012.0, "General", "1.23457E+11"},
      {1.5e-10, "General", "1.5E-10"},
      {0.1 + 0.2, "General", "0.3"},
  };
  for (const Case& c : cases) {
    // std::to_string prints six decimals (1.5e-10 shows as 0.000000), so the trace leans on the
    // format text to tell cases apart.
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
    EXPECT_EQ(FormatValue(Variant(c.value), c.format), c.text);
  }
}

// A value that is not a number ignores the format. An integer Variant formats as a number, and NaN
// shows as the error "#NUM!".
TEST(SpreadsheetFormat, ShowsOtherValuesAsTheyAre) {
  EXPECT_EQ(FormatValue(Variant(true), "0.00"), "TRUE");
  EXPECT_EQ(FormatValue(Variant(false), "General"), "FALSE");
  EXPECT_EQ(FormatValue(Variant::Error("#N/A"), "0.00"), "#N/A");
  EXPECT_EQ(FormatValue(Variant("text"), "0.00"), "text");
  EXPECT_EQ(FormatValue(Variant(), "0.00"), "");
  EXPECT_EQ(FormatValue(Variant(7), "0.0"), "7.0");
  EXPECT_EQ(FormatValue(Variant(std::numeric_limits<double>::quiet_NaN()), "0.00"), "#NUM!");
}

// ---- object model -------------------------------------------------------------------------------------------

TEST_F(SpreadsheetTest, NewWorkbooksAreCountedInCreationOrder) {
  // NewWorkbooks lists only the workbooks AddWorkbook made, in creation order, skipping the opened
  // one. ActiveWorkbook is the one created or opened last. Reset closes every workbook and clears
  // the selection.
  Application& app = SpreadsheetApplication();
  app.SetSheetsInNewWorkbook(1);
  Workbook& a = app.AddWorkbook();
  Workbook& opened = app.OpenWorkbook(Data("sheet_data.csv"));
  Workbook& b = app.AddWorkbook();
  EXPECT_EQ(a.WorksheetsCount(), 1);
  EXPECT_TRUE(a.IsNew());
  EXPECT_FALSE(opened.IsNew());
  EXPECT_EQ(app.ActiveWorkbook(), &b);
  EXPECT_EQ(app.NewWorkbooks(), (std::vector<Workbook*>{&a, &b}));
  EXPECT_THROW(app.SetSheetsInNewWorkbook(0), ESpreadsheetError);
  app.Reset();
  EXPECT_EQ(app.WorkbooksCount(), 0);
  EXPECT_EQ(app.ActiveWorkbook(), nullptr);
  EXPECT_FALSE(app.Selection().has_value());
}

// A workbook added here starts with 3 sheets. Names clash regardless of case. A name is refused
// when it is empty, holds ':', '/', '[', ']' or '?', starts and ends with a quote, or runs past 31
// characters (the last case has 32).
TEST_F(SpreadsheetTest, SheetNamesAreUniqueWithoutCase) {
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  ASSERT_EQ(wb.WorksheetsCount(), 3);
  wb.Worksheets(1).SetName("Report");
  EXPECT_THROW(wb.Worksheets(2).SetName("REPORT"), ESpreadsheetError);
  for (const char* bad : {"", "a:b", "a/b", "a[1]", "what?", "'quoted'", "12345678901234567890123456789012"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(wb.Worksheets(2).SetName(bad), ESpreadsheetError);
  }
  EXPECT_EQ(&wb.Worksheets("report"), &wb.Worksheets(1));
  // Renaming the first sheet to "Report" freed "Sheet1", which AddWorksheet takes. The new sheet
  // goes after the others, at index 4.
  Worksheet& added = wb.AddWorksheet();
  EXPECT_EQ(added.Name(), "Sheet1");  // the first free default name
  EXPECT_EQ(added.Index(), 4);
}

// A range of several cells gives a VariantArray indexed from (1, 1) at its top-left corner: B2:C4
// is 3 × 2, and a(3, 1) is the unset B4, so it is empty. A single cell gives a plain Variant.
TEST_F(SpreadsheetTest, RangeValuesComeAsOneValueOrAnArray) {
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  Worksheet& ws = wb.Worksheets(1);
  ws.Cells(2, 2).SetValue(1.5);
  ws.Cells(2, 3).SetValue("x");
  ws.Cells(3, 2).SetValue(true);
  ws.Cells(3, 3).SetValue(Variant::Error("#N/A"));
  ws.Cells(1, 1).SetValue(7);  // an integer is stored as a number
  EXPECT_EQ(ws.Cells(1, 1).Value().kind(), Variant::Kind::Double);

  Range r = ws.GetRange("B2:C4");
  EXPECT_EQ(r.Address(), "$B$2:$C$4");
  EXPECT_EQ(r.ExternalAddress(), "Sheet1!$B$2:$C$4");
  Variant v = r.Value();
  ASSERT_TRUE(v.IsArray());
  const VariantArray& a = v.AsArray();
  ASSERT_EQ(a.Rows(), 3);
  ASSERT_EQ(a.Cols(), 2);
  EXPECT_EQ(a(1, 1), Variant(1.5));
  EXPECT_EQ(a(1, 2), Variant("x"));
  EXPECT_EQ(a(2, 1), Variant(true));
  EXPECT_TRUE(a(2, 2).IsError());
  EXPECT_TRUE(a(3, 1).IsEmpty());
  EXPECT_THROW(a(4, 1), ESpreadsheetError);
  EXPECT_EQ(ws.GetRange("$B$2").Value(), Variant(1.5));
  // Cells on a range count from its own corner: (2, 2) of B2:C4 is C3.
  EXPECT_EQ(r.Cells(2, 2).Address(), "$C$3");
  // A range on another sheet is refused, even when that sheet exists in the workbook.
  EXPECT_THROW(ws.GetRange("Other!A1"), ESpreadsheetError);

  VariantArray two(1, 2);
  two(1, 1) = Variant(1.0);
  two(1, 2) = Variant("b");
  ws.GetRange("E1:F1").SetValue(Variant(two));
  EXPECT_EQ(ws.Cells(1, 6).Value(), Variant("b"));
  // An array set into a range must match its shape: the 1 × 2 array does not fit the 1 × 3 range
  // E1:G1.
  EXPECT_THROW(ws.GetRange("E1:G1").SetValue(Variant(two)), ESpreadsheetError);
}

// Font, fill, alignment and number format reach all four cells of A1:B2. The bottom border goes
// only on the range's outer edge, so row 1 keeps weight 0 and row 2 gets xlMedium.
TEST_F(SpreadsheetTest, FormatsApplyToEveryCellAndBordersToTheOuterEdge) {
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  Worksheet& ws = wb.Worksheets(1);
  Range r = ws.GetRange("A1:B2");
  r.Font().SetBold(true);
  r.Font().SetColor(0x0000FF);
  r.Font().SetItalic(true);
  r.Interior().SetColor(0x9FEAFD);
  r.SetHorizontalAlignment(xlCenter);
  r.SetNumberFormat("0.00");
  r.Borders(xlEdgeBottom).SetWeight(xlMedium);
  r.Borders(xlEdgeBottom).SetColor(0x808080);
  for (int row = 1; row <= 2; ++row)
    for (int col = 1; col <= 2; ++col) {
      const CellFormat& f = ws.FormatAt(row, col);
      EXPECT_TRUE(f.bold && f.italic && !f.underline);
      EXPECT_EQ(f.font_color, 0x0000FF);
      EXPECT_EQ(f.interior_color, 0x9FEAFD);
      EXPECT_EQ(f.horizontal_alignment, xlCenter);
      EXPECT_EQ(f.number_format, "0.00");
      EXPECT_EQ(f.border_bottom.weight, row == 2 ? xlMedium : 0);
    }
  EXPECT_EQ(ws.FormatAt(2, 1).border_bottom.color, 0x808080);
  // The report buffer's "no colour" and "default colour" values leave the automatic colour.
  ws.Cells(3, 1).Font().SetColor(0x20000000);
  ws.Cells(3, 1).Interior().SetColor(0x1FFFFFFF);
  EXPECT_EQ(ws.FormatAt(3, 1).font_color, xlColorAutomatic);
  EXPECT_EQ(ws.FormatAt(3, 1).interior_color, xlColorAutomatic);
  // 12 is no alignment, 11 is no border index, and 3 is no border weight; each is refused.
  EXPECT_THROW(r.SetHorizontalAlignment(12), ESpreadsheetError);
  EXPECT_THROW(r.Borders(11), ESpreadsheetError);
  EXPECT_THROW(r.Borders(xlEdgeTop).SetWeight(3), ESpreadsheetError);
  // Cells of the same format share one format entry.
  EXPECT_EQ(ws.FindCell(1, 1)->format, ws.FindCell(1, 2)->format);
  // format is an index into the workbook's interned formats, so equal formats share an index. A1
  // and A2 differ only by A2's bottom border.
  EXPECT_NE(ws.FindCell(1, 1)->format, ws.FindCell(2, 1)->format);
}

// A format change remembered by the workbook gives what interning the changed copy gives, from any format, the
// first time and when asked again (after other changes in between).
TEST_F(SpreadsheetTest, ChangedFormatIsTheInternedChangedCopy) {
  // For each starting format and change, ChangedFormat(from, change) must equal InternFormat of a
  // copy of format from that expect changed by hand. Setting an undrawn edge's colour also draws
  // it thin. An empty number format becomes "General". The colour values 0x20000000 and 0x1FFFFFFF
  // become automatic.
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  using K = FormatChange::Kind;
  struct Case {
    FormatChange change;
    std::function<void(CellFormat&)> expect;  // the change, made by hand
  };
  const std::string percent = "0.00%";
  const std::vector<Case> cases = {
      {{.kind = K::NumberFormat, .number_format = "#,##0.0000"}, [](CellFormat& f) { f.number_format = "#,##0.0000"; }},
      {{.kind = K::NumberFormat, .number_format = percent}, [](CellFormat& f) { f.number_format = "0.00%"; }},
      {{.kind = K::NumberFormat, .number_format = ""}, [](CellFormat& f) { f.number_format = "General"; }},
      {{.kind = K::Bold, .value = 1}, [](CellFormat& f) { f.bold = true; }},
      {{.kind = K::Bold, .value = 0}, [](CellFormat& f) { f.bold = false; }},
      {{.kind = K::Italic, .value = 1}, [](CellFormat& f) { f.italic = true; }},
      {{.kind = K::Underline, .value = 1}, [](CellFormat& f) { f.underline = true; }},
      {{.kind = K::FontColor, .value = 0x0000FF}, [](CellFormat& f) { f.font_color = 0x0000FF; }},
      {{.kind = K::FontColor, .value = 0x20000000}, [](CellFormat& f) { f.font_color = xlColorAutomatic; }},
      {{.kind = K::InteriorColor, .value = 0x9FEAFD}, [](CellFormat& f) { f.interior_color = 0x9FEAFD; }},
      {{.kind = K::HorizontalAlignment, .value = xlCenter}, [](CellFormat& f) { f.horizontal_alignment = xlCenter; }},
      {{.kind = K::VerticalAlignment, .value = xlTop}, [](CellFormat& f) { f.vertical_alignment = xlTop; }},
      {{.kind = K::BorderWeight, .side = xlEdgeLeft, .value = xlThick}, [](CellFormat& f) { f.border_left.weight = xlThick; }},
      {{.kind = K::BorderColor, .side = xlEdgeTop, .value = 0x808080},
       [](CellFormat& f) {
         f.border_top.color = 0x808080;
         if (f.border_top.weight == 0) f.border_top.weight = xlThin;
       }},
      {{.kind = K::BorderLine, .side = xlEdgeBottom, .value = xlMedium, .color = 0x808080},
       [](CellFormat& f) { f.border_bottom = {xlMedium, 0x808080}; }},
      {{.kind = K::BorderLine, .side = xlEdgeRight, .value = xlThin, .color = 0x1FFFFFFF},
       [](CellFormat& f) { f.border_right = {xlThin, xlColorAutomatic}; }},
      {{.kind = K::BorderNone, .side = xlEdgeLeft}, [](CellFormat& f) { f.border_left = {}; }},
      {{.kind = K::BorderDrawn, .side = xlEdgeLeft},
       [](CellFormat& f) {
         if (f.border_left.weight == 0) f.border_left.weight = xlThin;
       }},
  };
  // Starting formats: the default, and ones the changes above make (so that some changes change nothing).
  std::vector<std::uint32_t> starts{0};
  // Each start applies one more change to the previous start, so later starts already carry
  // earlier changes, and applying those again must return the same index.
  for (const Case& c : cases) starts.push_back(wb.ChangedFormat(starts.back(), c.change));
  // The second pass asks again after many other changes have been interned, so a remembered answer
  // must still match a fresh interning.
  for (int pass = 0; pass < 2; ++pass)
    for (std::uint32_t from : starts)
      for (std::size_t i = 0; i < cases.size(); ++i) {
        CellFormat expected = wb.Format(from);
        cases[i].expect(expected);
        const std::uint32_t index = wb.ChangedFormat(from, cases[i].change);
        EXPECT_EQ(index, wb.InternFormat(expected)) << "pass " << pass << ", format " << from << ", change " << i;
        EXPECT_EQ(wb.ChangedFormat(from, cases[i].change), index);  // asked again at once
      }
  // A border's weight and colour in one change is its weight and then its colour set on the range.
  Worksheet& ws = wb.Worksheets(1);
  ws.Cells(1, 1).Borders(xlEdgeBottom).SetWeight(xlMedium);
  ws.Cells(1, 1).Borders(xlEdgeBottom).SetColor(0x808080);
  // A1 began at the default format 0, so the two separate calls above must land on the same index
  // as one BorderLine change from 0.
  EXPECT_EQ(ws.FindCell(1, 1)->format,
            wb.ChangedFormat(0, {.kind = K::BorderLine, .side = xlEdgeBottom, .value = xlMedium, .color = 0x808080}));
}

// A1:C1 and C1:D1 overlap at C1, so the second merge takes in the first, leaving the one area
// A1:D1. Only the first cell's value survives: B1's 5.0 is cleared.
TEST_F(SpreadsheetTest, MergeTakesInOverlappingAreasAndKeepsTheFirstValue) {
  Worksheet& ws = SpreadsheetApplication().AddWorkbook().Worksheets(1);
  ws.Cells(1, 1).SetValue("title");
  ws.Cells(1, 2).SetValue(5.0);
  ws.GetRange("A1:C1").Merge();
  ws.GetRange("C1:D1").Merge();
  ASSERT_EQ(ws.MergedAreas().size(), 1u);
  EXPECT_EQ(ws.MergedAreas()[0], (CellRect{1, 1, 1, 4}));
  EXPECT_EQ(ws.Cells(1, 1).Value(), Variant("title"));
  EXPECT_TRUE(ws.Cells(1, 2).Value().IsEmpty());
  EXPECT_TRUE(ws.Cells(1, 3).MergeCells());
  EXPECT_FALSE(ws.Cells(2, 1).MergeCells());
}

// Width is the length of the shown text plus 0.71. "1,234.5679" is 10 characters, so 10.71, and
// "ab" gives 2.71. The merged title counts for no column, so column A fits row 2, and column C,
// holding only merged cells, keeps the default width.
TEST_F(SpreadsheetTest, AutoFitMeasuresShownTextsAndSkipsMergedTitles) {
  Worksheet& ws = SpreadsheetApplication().AddWorkbook().Worksheets(1);
  ws.Cells(1, 1).SetValue("A long report title over three columns");
  ws.GetRange("A1:C1").Merge();
  ws.Cells(2, 1).SetValue(1234.56789);
  ws.Cells(2, 1).SetNumberFormat("#,##0.0000");  // shows "1,234.5679", 10 characters
  ws.Cells(3, 2).SetValue("ab");
  ws.GetRange("A:A").EntireColumn().AutoFit();
  ws.GetRange("B:B").AutoFit();
  ws.GetRange("C:C").AutoFit();
  EXPECT_NEAR(ws.ColumnWidth(1), 10.71, 1e-9);
  EXPECT_NEAR(ws.ColumnWidth(2), 2.71, 1e-9);
  EXPECT_DOUBLE_EQ(ws.ColumnWidth(3), Worksheet::kDefaultColumnWidth);
  EXPECT_EQ(ws.Cells(2, 1).Text(), "1,234.5679");
}

// The handler runs once for each Select while it is set. Selecting a cell on "Last" makes that
// sheet active. Selecting on the hidden sheet throws and records nothing. After
// ClearSheetSelectionChange, selecting again adds nothing, so seen holds exactly two entries.
TEST_F(SpreadsheetTest, SelectionFiresTheEventUntilCleared) {
  Application& app = SpreadsheetApplication();
  Workbook& wb = app.OpenWorkbook(Data("sheet_openpyxl.xlsx"));
  std::vector<std::string> seen;
  app.SetSheetSelectionChange([&](Worksheet& sh, const Range& target) {
    seen.push_back(sh.Name() + "!" + target.Address());
  });
  Range r = wb.Worksheets("Data").GetRange("A2:B5");
  app.Select(r);
  ASSERT_TRUE(app.Selection().has_value());
  EXPECT_EQ(*app.Selection(), r);
  wb.Worksheets("Last").Cells(1, 1).Select();
  EXPECT_EQ(app.ActiveSheet(), &wb.Worksheets("Last"));
  EXPECT_THROW(app.Select(wb.Worksheets("Hidden").Cells(1, 1)), ESpreadsheetError);
  app.ClearSheetSelectionChange();
  app.Select(r);
  EXPECT_EQ(seen, (std::vector<std::string>{"Data!$A$2:$B$5", "Last!$A$1"}));
}

// The chart object spans C3 to H20. Widening column A must shift it to C3's new left while its
// width stays the distance measured before. Placing the chart on a sheet that does not exist
// throws.
TEST_F(SpreadsheetTest, ChartObjectsMoveWithTheCellsUnderThem) {
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  Worksheet& ws = wb.Worksheets(1);
  Chart& ch = wb.AddChart();
  ch.Location(xlLocationAsObject, ws.Name());
  ASSERT_EQ(ws.ChartObjectsCount(), 1);
  EXPECT_EQ(wb.ChartSheetsCount(), 0);
  ChartObject& obj = ws.ChartObjects(1);
  Range from = ws.Cells(3, 3), to = ws.Cells(20, 8);
  obj.SetLeft(from.Left());
  obj.SetTop(from.Top());
  obj.SetWidth(to.Left() - from.Left());
  obj.SetHeight(to.Top() - from.Top());
  EXPECT_DOUBLE_EQ(from.Left(), 96.0);  // two default columns of 64 pixels
  EXPECT_DOUBLE_EQ(from.Top(), 30.0);
  EXPECT_EQ(obj.TopLeft().col, 3);
  EXPECT_EQ(obj.TopLeft().row, 3);
  EXPECT_EQ(obj.BottomRight().col, 8);
  ws.SetColumnWidth(1, 20);  // widening column A moves the chart right and keeps its width
  EXPECT_DOUBLE_EQ(obj.Left(), ws.Cells(3, 3).Left());
  EXPECT_DOUBLE_EQ(obj.Width(), to.Left() - from.Left());
  EXPECT_THROW(ch.Location(xlLocationAsObject, "Nowhere"), ESpreadsheetError);
}

// Deleting the sheet removes the name defined on it and empties the series values that pointed
// there. Of the three sheets, two are deleted, and deleting the one left is refused.
TEST_F(SpreadsheetTest, DeletingASheetReleasesWhatPointsAtIt) {
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  Worksheet& data = wb.Worksheets(2);
  data.GetRange("A1:A3").SetName("ChartSeries_1");
  Chart& ch = wb.AddChart().Location(xlLocationAsObject, wb.Worksheets(1).Name());
  Series& s = ch.NewSeries();
  s.SetValues("=ChartSeries_1");
  ASSERT_TRUE(s.Values().has_value());
  EXPECT_EQ(&s.Values()->Worksheet(), &data);
  data.Delete();
  EXPECT_FALSE(s.Values().has_value());
  EXPECT_EQ(wb.FindName("ChartSeries_1"), nullptr);
  wb.Worksheets(2).Delete();
  EXPECT_THROW(wb.Worksheets(1).Delete(), ESpreadsheetError);  // the last visible sheet stays
}

// ---- loading ------------------------------------------------------------------------------------------------

TEST_F(SpreadsheetTest, LoadsTheSameCellsFromEveryFormat) {
  // Every format must give the same 5 × 3 grid. A4 is empty, and "x,y" keeps its comma as text. A
  // csv loads as one sheet named after the file without its extension.
  struct Case {
    const char* file;
    bool has_hidden_sheet;
  } cases[] = {
      {"sheet_openpyxl.xlsx", true},  // parts named by absolute path
      {"sheet_xlsxwriter.xlsx", true},
      {"sheet_handmade.ods", true},
      {"sheet_data.csv", false},
  };
  const Variant expected[5][3] = {
      {Variant("Height"), Variant("Weight"), Variant("Group")},
      {Variant(1.5), Variant(60.0), Variant("a")},
      {Variant(1.75), Variant(72.5), Variant("b")},
      {Variant(), Variant(80.0), Variant("a b")},
      {Variant(-0.125), Variant(1e-3), Variant("x,y")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Workbook& wb = SpreadsheetApplication().OpenWorkbook(Data(c.file));
    Worksheet& ws = wb.Worksheets(1);
    if (c.has_hidden_sheet) {
      ASSERT_EQ(wb.WorksheetsCount(), 3);
      EXPECT_EQ(wb.Worksheets(1).Name(), "Data");
      EXPECT_EQ(wb.Worksheets(2).Name(), "Hidden");
      EXPECT_EQ(wb.Worksheets(3).Name(), "Last");
      EXPECT_FALSE(wb.Worksheets(1).IsHidden());
      EXPECT_TRUE(wb.Worksheets(2).IsHidden());
      EXPECT_FALSE(wb.Worksheets(3).IsHidden());
      EXPECT_EQ(wb.Worksheets(2).Cells(1, 2).Value(), Variant(42.0));
      EXPECT_EQ(wb.Worksheets(3).Cells(1, 1).Value(), Variant("end"));
    } else {
      ASSERT_EQ(wb.WorksheetsCount(), 1);
      EXPECT_EQ(ws.Name(), "sheet_data");
    }
    Variant v = ws.GetRange("A1:C5").Value();
    const VariantArray& a = v.AsArray();
    for (int r = 1; r <= 5; ++r)
      for (int col = 1; col <= 3; ++col) {
        SCOPED_TRACE("row " + std::to_string(r) + " col " + std::to_string(col));
        EXPECT_EQ(a(r, col), expected[r - 1][col - 1]);
      }
    // LastRow and LastColumn are the used extent: 5 rows by 3 columns in every format.
    EXPECT_EQ(ws.LastRow(), 5);
    EXPECT_EQ(ws.LastColumn(), 3);
    EXPECT_FALSE(wb.IsNew());
  }
}

// An empty text cell reads as an empty cell, whether openpyxl wrote it as an inline string without text or the
// package's shared-string table holds an empty entry (<t/>); liborcus alone gives such a cell the string before it.
TEST_F(SpreadsheetTest, BlankTextCellsReadAsEmpty) {
  const std::vector<std::string> labels = {"p", "q", "", "r", "", "s", "p", "q"};
  for (const char* file : {"sheet_blank_labels.xlsx", "sheet_blank_shared.xlsx"}) {
    SCOPED_TRACE(file);
    Worksheet& ws = SpreadsheetApplication().OpenWorkbook(Data(file)).Worksheets(1);
    EXPECT_EQ(ws.Cells(1, 1).Value(), Variant("Group"));
    EXPECT_TRUE(ws.Cells(1, 2).Value().IsEmpty());  // the blank header over the values
    EXPECT_TRUE(ws.Cells(1, 3).Value().IsEmpty());  // a formula's empty text result (only the second file has one)
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
      // An empty label is expected as an empty Variant, not as an empty string.
      const Variant want = labels[i].empty() ? Variant() : Variant(labels[i]);
      EXPECT_EQ(ws.Cells(i + 2, 1).Value(), want) << "row " << i + 2;
      EXPECT_EQ(ws.Cells(i + 2, 2).Value(), Variant(static_cast<double>(i + 1)));
    }
  }
}

// A csv saved by a Windows program (code page 1252) or with a byte order mark gives the same UTF-8 label.
TEST_F(SpreadsheetTest, CsvTextComesOutAsUtf8) {
  // The code-page file and the byte-order-mark file must both give the same UTF-8 bytes in A1. The
  // plain file only checks that ASCII is left unchanged.
  for (const char* file : {"sheet_cp1252.csv", "sheet_bom.csv", "sheet_data.csv"}) {
    SCOPED_TRACE(file);
    Worksheet& ws = SpreadsheetApplication().OpenWorkbook(Data(file)).Worksheets(1);
    if (std::string(file) == "sheet_data.csv") {
      EXPECT_EQ(ws.Cells(1, 1).Value(), Variant("Height"));  // plain ASCII stays as it is
      continue;
    }
    EXPECT_EQ(ws.Cells(1, 1).Value(), Variant("Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac"));
    EXPECT_EQ(ws.Cells(1, 2).Value(), Variant("n"));
    EXPECT_EQ(ws.Cells(2, 1).Value(), Variant(1.5));
  }
}

// Blanks around a csv number belong to no part of it: "1, 2" is two numbers, as a spreadsheet program reads it.
// A text keeps its blanks.
TEST_F(SpreadsheetTest, CsvNumbersWithBlanksAroundThemAreNumbers) {
  // Written in binary so that the CRLF line ends reach the reader as they are.
  const std::string path = Temp("blanks.csv");
  {
    std::ofstream out(path, std::ios::binary);
    // " 3 " reads as 3 and "\t-4.5e1\t" as -45, while " y", " a" and "b " stay texts with their
    // blanks.
    out << "x, y,label\r\n1, 2, a\r\n 3 ,\t-4.5e1\t,b \r\n";
  }
  Worksheet& ws = SpreadsheetApplication().OpenWorkbook(path).Worksheets(1);
  EXPECT_EQ(ws.Cells(1, 2).Value(), Variant(" y"));
  EXPECT_EQ(ws.Cells(2, 1).Value(), Variant(1.0));
  EXPECT_EQ(ws.Cells(2, 2).Value(), Variant(2.0));
  EXPECT_EQ(ws.Cells(2, 3).Value(), Variant(" a"));
  EXPECT_EQ(ws.Cells(3, 1).Value(), Variant(3.0));
  EXPECT_EQ(ws.Cells(3, 2).Value(), Variant(-45.0));
  EXPECT_EQ(ws.Cells(3, 3).Value(), Variant("b "));
}

// A2:C31 is 30 × 3 = 90 cells: 86 numbers and 4 blanks account for all of them, so those columns
// hold no text.
TEST_F(SpreadsheetTest, LoadsTheExampleWorkbook) {
  Workbook& wb = SpreadsheetApplication().OpenWorkbook(std::string(NUMBRA_SOURCE_DIR) + "/examples/sample.xlsx");
  Worksheet& ws = wb.Worksheets(1);
  EXPECT_EQ(ws.LastRow(), 31);
  EXPECT_EQ(ws.LastColumn(), 4);
  EXPECT_EQ(ws.Cells(1, 1).Value(), Variant("Height"));
  EXPECT_EQ(ws.Cells(1, 4).Value(), Variant("Group"));
  int numbers = 0, blanks = 0;
  const VariantArray a = ws.GetRange("A2:C31").Value().AsArray();
  for (int r = 1; r <= a.Rows(); ++r)
    for (int c = 1; c <= a.Cols(); ++c) (a(r, c).IsNumber() ? numbers : blanks) += 1;
  EXPECT_EQ(numbers, 86);
  EXPECT_EQ(blanks, 4);
  EXPECT_EQ(ws.Cells(2, 4).Value(), Variant("A"));
}

// The cases are an empty file, a truncated file, a file that is no sheet, a zip that is no
// package, a package without its part, a missing path and a directory. Each message must quote its
// path, and no workbook may stay open afterwards.
TEST_F(SpreadsheetTest, BadFilesGiveAClearErrorNamingTheFile) {
  const std::string missing = Temp("missing.xlsx");
  for (const std::string& path : {Data("sheet_empty.xlsx"), Data("sheet_truncated.xlsx"), Data("sheet_not_a_sheet.xlsx"),
                                  Data("sheet_plain.zip"), Data("sheet_no_part.xlsx"), missing, dir_.string()}) {
    SCOPED_TRACE(path);
    try {
      SpreadsheetApplication().OpenWorkbook(path);
      ADD_FAILURE() << "no error";
    } catch (const ESpreadsheetError& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(SpreadsheetApplication().WorkbooksCount(), 0);
}

// Opening the fixture `file` fails naming the damaged part and its fault (`damaged`), and opens no workbook.
void ExpectDamagedPart(const std::string& file, const std::string& damaged) {
  // The whole message is compared, not a part of it, so wording changes break these tests.
  const std::string path = Data(file);
  SCOPED_TRACE(path);
  try {
    SpreadsheetApplication().OpenWorkbook(path);
    ADD_FAILURE() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open \"" + path + "\": the file is damaged or truncated (" + damaged + ")");
  }
  EXPECT_EQ(SpreadsheetApplication().WorkbooksCount(), 0);
}

// A worksheet part that ends inside a tag, after sound parts that liborcus may already be reading while the parts
// are checked, is refused by name.
TEST_F(SpreadsheetTest, ADamagedWorksheetPartAfterSoundOnesIsRefusedByName) {
  ExpectDamagedPart("sheet_damaged_middle.xlsx", "xl/worksheets/sheet2.xml ends inside a tag");
  ExpectDamagedPart("sheet_damaged_last.xlsx", "xl/worksheets/sheet3.xml ends inside a tag");
}

// An attribute value liborcus's parser would read past (a '&' opening no reference closed inside the value, a
// '<'), or a character reference it fails on (no number, one beyond Unicode), is refused naming its part, in the
// parts held in memory and in a worksheet part scanned beside.
TEST_F(SpreadsheetTest, AMalformedAttributeValueOrReferenceIsRefusedByItsPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"sheet_bad_value_strings.xlsx", "xl/sharedStrings.xml holds a malformed attribute value"},
      {"sheet_bad_value_sheet.xlsx", "xl/worksheets/sheet1.xml holds a malformed attribute value"},
      {"sheet_bad_reference_strings.xlsx", "xl/sharedStrings.xml holds a malformed character reference"},
      {"sheet_bad_reference_sheet.xlsx", "xl/worksheets/sheet1.xml holds a malformed character reference"},
      {"sheet_bad_number_sheet.xlsx", "xl/worksheets/sheet1.xml holds a malformed attribute value"},
      {"sheet_bad_reference_inline.xlsx", "xl/worksheets/sheet1.xml holds a malformed character reference"},
      {"sheet_bad_value_inline.xlsx", "xl/worksheets/sheet1.xml holds a malformed attribute value"},
      {"sheet_bad_reference.ods", "content.xml holds a malformed character reference"},  // ended the process
      {"sheet_bad_declaration_strings.xlsx", "xl/sharedStrings.xml holds a malformed attribute value"},  // aborted
      {"sheet_bad_declaration_sheet.xlsx", "xl/worksheets/sheet1.xml holds a malformed attribute value"},
  };
  // Each fixture must be refused naming its part and fault, with no workbook left open.
  for (const auto& [file, damaged] : cases) ExpectDamagedPart(file, damaged);
}

// ---- saving -----------------------------------------------------------------------------------------------------

int CountCharts(const std::string& path) {
  // Counts parts whose names start with "xl/charts/chart" and end in ".xml". The size check keeps
  // compare within the name.
  auto names = PackagePartNames(path);
  return static_cast<int>(std::count_if(names.begin(), names.end(), [](const std::string& n) {
    return n.rfind("xl/charts/chart", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".xml") == 0;
  }));
}

// SheetsInNewWorkbook is set to 1 only for this workbook and then restored. The test builds a
// formatted report with a hidden data sheet and four charts, saves it, checks the XML parts, and
// loads it back.
TEST_F(SpreadsheetTest, RoundTripKeepsValuesTextsSheetsAndCharts) {
  Application& app = SpreadsheetApplication();
  int saved = app.SheetsInNewWorkbook();
  app.SetSheetsInNewWorkbook(1);
  Workbook& wb = app.AddWorkbook();
  app.SetSheetsInNewWorkbook(saved);
  wb.SetAuthor("numbra test");
  wb.Activate();
  Worksheet& ws = *app.ActiveSheet();
  ws.SetName("Report");
  app.SetScreenUpdating(false);

  ws.Cells(1, 1).SetValue("Title");
  ws.Cells(1, 1).Font().SetBold(true);
  ws.Cells(1, 1).Interior().SetColor(0x9FEAFD);
  ws.GetRange("A1:D1").Merge();
  ws.Cells(1, 1).SetHorizontalAlignment(xlCenter);
  for (int c = 1; c <= 4; ++c) {
    ws.Cells(1, c).Borders(xlEdgeBottom).SetWeight(xlMedium);
    ws.Cells(1, c).Borders(xlEdgeBottom).SetColor(0x808080);
  }
  // An empty format reads as General, so 42 shows as "42".
  struct Fmt {
    const char* format;
    double value;
    const char* text;
  } fmts[] = {{"#,##0.0000", 1234.56789, "1,234.5679"}, {"#,##0.####", 2.5, "2.5"},
              {"0.0000E+#", 123456.0, "1.2346E+5"},     {"0.00%", 0.1234, "12.34%"},
              {"", 42.0, "42"}};
  int row = 2;
  for (const Fmt& f : fmts) {
    ws.Cells(row, 1).SetNumberFormat(f.format);
    ws.Cells(row, 1).SetValue(f.value);
    ws.Cells(row, 2).SetValue(std::string("label ") + std::to_string(row));
    ws.Cells(row, 2).Font().SetItalic(true);
    ws.Cells(row, 2).Font().SetUnderline(true);
    ws.Cells(row, 3).SetValue(row % 2 == 0);
    ws.Cells(row, 3).SetVerticalAlignment(xlTop);
    ws.Cells(row, 4).SetHorizontalAlignment(xlRight);
    ws.Cells(row, 4).Borders(xlEdgeLeft).SetWeight(xlThin);
    ws.Cells(row, 4).Borders(xlEdgeRight).SetWeight(xlThick);
    ++row;
  }
  ws.Cells(7, 1).SetValue(Variant::Error("#N/A"));

  Worksheet& hidden = wb.AddWorksheet(&ws);
  hidden.SetName("ChartsData_Hidden");
  hidden.SetVisible(xlSheetHidden);
  // The NaN point is skipped, leaving B3 and C3 empty. Column C gets each value times 2, so C5 =
  // 2.0 × 2 = 4.
  const double ys[] = {1.0, std::numeric_limits<double>::quiet_NaN(), 3.0, 2.0};
  for (int k = 1; k <= 2; ++k)
    for (int j = 0; j < 4; ++j)
      if (!std::isnan(ys[j])) hidden.Cells(j + 2, k + 1).SetValue(ys[j] * k);
  hidden.Cells(6, 2).SetValue(Variant::Error("#N/A"));
  hidden.GetRange("B2:B5").SetName("ChartSeries_1");
  hidden.GetRange("C2:C5").SetName("ChartSeries_2");

  // The fourth type is first set as a plain scatter; it takes its own type only after its X values
  // are set. The line chart's markers are turned off, and the column chart's bars get overlap 100
  // with no gap.
  const int types[] = {xlLine, xlColumn, xlXYScatter, xlXYScatterLinesNoMarkers};
  int i = 0;
  for (int type : types) {
    Chart& ch = wb.AddChart();
    ch.SetChartTitle("Chart " + std::to_string(i + 1));
    ch.SetTitleFontSize(12);
    ch.SetHasLegend(i % 2 == 0);
    ch.Axes(xlValue).SetAxisTitle("Value");
    ch.Axes(xlValue).SetMinimumScale(0);
    ch.Axes(xlValue).SetMaximumScale(10);
    ch.Axes(xlCategory).SetAxisTitle("Category");
    while (ch.SeriesCount() > 0) ch.SeriesCollection(1).Delete();
    Series& s = ch.NewSeries();
    s.SetChartType(type == xlXYScatterLinesNoMarkers ? xlXYScatter : type);
    if (type == xlLine) s.SetMarkerStyle(xlMarkerStyleNone);
    s.SetName("Series " + std::to_string(i + 1));
    s.SetValues("=ChartSeries_1");
    if (type == xlXYScatter || type == xlXYScatterLinesNoMarkers) s.SetXValues(hidden.GetRange("C2:C5"));
    if (type == xlXYScatterLinesNoMarkers) s.SetChartType(type);
    if (type == xlColumn) {
      ch.ChartGroups(1).overlap = 100;
      ch.ChartGroups(1).gap_width = 0;
    }
    // Once placed on "Report", the chart is that sheet's (i + 1)th object. It goes at column B,
    // rows 10, 30, 50 and 70.
    ch.Location(xlLocationAsObject, "Report");
    ChartObject& obj = ws.ChartObjects(i + 1);
    obj.SetLeft(ws.Cells(10 + 20 * i, 2).Left());
    obj.SetTop(ws.Cells(10 + 20 * i, 2).Top());
    obj.SetWidth(300);
    obj.SetHeight(200);
    ++i;
  }
  app.SetScreenUpdating(true);
  for (int c = 1; c <= 4; ++c) ws.Columns(c, c).AutoFit();
  ws.Cells(1, 1).Select();

  const std::string path = Temp("round trip.xlsx");
  wb.SaveAs(path);
  // SaveAs makes the saved path the workbook's FullName.
  EXPECT_EQ(wb.FullName(), path);
  EXPECT_EQ(CountCharts(path), 4);

  // What libxlsxwriter wrote: merge, hidden sheet, names, chart kinds, gaps, hidden data plotted.
  std::string sheet1 = ReadPackagePart(path, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet1.find("<mergeCell ref=\"A1:D1\"/>"), std::string::npos);
  std::string book = ReadPackagePart(path, "xl/workbook.xml");
  EXPECT_NE(book.find("state=\"hidden\""), std::string::npos);
  EXPECT_NE(book.find("ChartSeries_1"), std::string::npos);
  std::string styles = ReadPackagePart(path, "xl/styles.xml");
  for (const char* f : {"#,##0.0000", "#,##0.####", "0.0000E+#", "0.00%"})
    EXPECT_NE(styles.find(std::string("formatCode=\"") + f + "\""), std::string::npos) << f;
  EXPECT_NE(styles.find("style=\"medium\""), std::string::npos);
  EXPECT_NE(styles.find("style=\"thick\""), std::string::npos);
  EXPECT_NE(styles.find("FFFDEA9F"), std::string::npos);  // 0x9FEAFD as RGB
  std::string all_charts;
  for (int k = 1; k <= 4; ++k) all_charts += ReadPackagePart(path, "xl/charts/chart" + std::to_string(k) + ".xml");
  for (const char* tag : {"<c:lineChart>", "<c:barChart>", "<c:scatterChart>", "ChartsData_Hidden!$B$2:$B$5",
                          "ChartsData_Hidden!$C$2:$C$5", "Series 1", "Chart 4", "<c:overlap val=\"100\"/>",
                          "<c:max val=\"10\"/>", "<c:scatterStyle val=\"lineMarker\"/>"})
    EXPECT_NE(all_charts.find(tag), std::string::npos) << tag;
  // Without these elements empty cells are gaps and data of hidden sheets is plotted.
  EXPECT_EQ(all_charts.find("plotVisOnly"), std::string::npos);
  EXPECT_EQ(all_charts.find("dispBlanksAs"), std::string::npos);

  // The loaded copy must have both sheets, keep the hidden state, and hold every value saved.
  Workbook& back = app.OpenWorkbook(path);
  ASSERT_EQ(back.WorksheetsCount(), 2);
  Worksheet& r = back.Worksheets(1);
  EXPECT_EQ(r.Name(), "Report");
  EXPECT_FALSE(r.IsHidden());
  EXPECT_EQ(back.Worksheets(2).Name(), "ChartsData_Hidden");
  EXPECT_TRUE(back.Worksheets(2).IsHidden());
  EXPECT_EQ(r.Cells(1, 1).Value(), Variant("Title"));
  row = 2;
  for (const Fmt& f : fmts) {
    EXPECT_EQ(r.Cells(row, 1).Value(), Variant(f.value));
    EXPECT_EQ(FormatValue(r.Cells(row, 1).Value(), f.format), f.text);
    // The source workbook's cells must show the same texts that FormatValue gives for the loaded
    // values.
    EXPECT_EQ(ws.Cells(row, 1).Text(), f.text);
    EXPECT_EQ(r.Cells(row, 2).Value(), Variant(std::string("label ") + std::to_string(row)));
    EXPECT_EQ(r.Cells(row, 3).Value(), Variant(row % 2 == 0));
    ++row;
  }
  EXPECT_EQ(r.Cells(7, 1).Value(), Variant::Error("#N/A"));
  EXPECT_TRUE(back.Worksheets(2).Cells(3, 2).Value().IsEmpty());  // the NaN point stays a gap
  EXPECT_EQ(back.Worksheets(2).Cells(5, 3).Value(), Variant(4.0));
}

// A text that is not valid UTF-8 (a code-page text that slipped through) is saved with U+FFFD in place of each
// stray byte, so every part stays well-formed XML.
TEST_F(SpreadsheetTest, SavedTextsAreAlwaysValidUtf8) {
  // A lone \xE9 byte is not UTF-8, so each such byte must be saved as EF BF BD (U+FFFD). The valid
  // "caf\xC3\xA9" must keep its bytes unchanged.
  Application& app = SpreadsheetApplication();
  Workbook& wb = app.AddWorkbook();
  wb.SetAuthor("caf\xE9");
  Worksheet& ws = wb.Worksheets(1);
  ws.Cells(1, 1).SetValue("Moy\xE9nne");
  ws.Cells(2, 1).SetValue("caf\xC3\xA9");
  ws.Cells(3, 1).SetValue(1.5);
  ws.Cells(4, 1).SetValue(2.5);
  Chart& chart = wb.AddChart();
  chart.SetChartTitle("Histogramme \xE9");
  Series& s = chart.NewSeries();
  s.SetName("s\xE9rie");
  s.SetValues(ws.GetRange("A3:A4"));
  chart.Location(xlLocationAsObject, ws.Name());
  const std::string path = Temp("repaired.xlsx");
  wb.SaveAs(path);
  const std::string strings = ReadPackagePart(path, "xl/sharedStrings.xml");
  EXPECT_NE(strings.find("Moy\xEF\xBF\xBDnne"), std::string::npos) << strings;
  EXPECT_NE(strings.find("caf\xC3\xA9"), std::string::npos) << strings;
  // Only parts whose names hold ".xml" must be valid UTF-8; other parts are not checked.
  for (const std::string& part : PackagePartNames(path))
    EXPECT_TRUE(IsValidUtf8(ReadPackagePart(path, part)) || part.find(".xml") == std::string::npos) << part;
  EXPECT_NE(ReadPackagePart(path, "xl/charts/chart1.xml").find("s\xEF\xBF\xBDrie"), std::string::npos);
}

// Saving into a folder that does not exist throws. A second save to the same path replaces the
// file. Afterwards dir_ must hold only x.xlsx, so neither the failed save nor the replacement
// leaves another file there.
TEST_F(SpreadsheetTest, SavingIntoAMissingFolderFailsAndLeavesNothing) {
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  wb.Worksheets(1).Cells(1, 1).SetValue(1.0);
  EXPECT_THROW(wb.SaveAs(Temp("no/such/folder/x.xlsx")), ESpreadsheetError);
  const std::string path = Temp("x.xlsx");
  wb.SaveAs(path);
  wb.Worksheets(1).Cells(1, 1).SetValue(2.0);
  wb.SaveAs(path);  // replaces the earlier file
  EXPECT_EQ(SpreadsheetApplication().OpenWorkbook(path).Worksheets(1).Cells(1, 1).Value(), Variant(2.0));
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "x.xlsx");
}

// A sheet of 200,000 cells and more is saved row by row, with its texts inline; loading it back reads those texts
// beside liborcus, and every cell comes back as it was.
TEST_F(SpreadsheetTest, BigSheetsAreStreamedAndReadBack) {
  // 50,001 rows × 4 columns = 200,004 cells, past the 200,000 at which a sheet is saved row by
  // row. "inlineStr" in the sheet part shows the streamed path was taken.
  constexpr int kRows = 50001, kCols = 4;
  Workbook& wb = SpreadsheetApplication().AddWorkbook();
  Worksheet& ws = wb.Worksheets(1);
  for (int c = 1; c <= kCols; ++c) ws.CellAt(1, c).value = Variant("Var" + std::to_string(c));
  for (int r = 2; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) ws.CellAt(r, c).value = Variant(r * 0.5 + c);
  ws.CellAt(30000, 2).value = Variant("middle");
  // A cell set to an empty Variant in the middle of the data must come back empty, not as 0 or an
  // empty text.
  ws.CellAt(30001, 3).value = Variant();
  ws.Cells(40000, 4).SetValue(true);
  const std::string path = Temp("big.xlsx");
  wb.SaveAs(path);
  EXPECT_NE(ReadPackagePart(path, "xl/worksheets/sheet1.xml").find("inlineStr"), std::string::npos);

  Worksheet& back = SpreadsheetApplication().OpenWorkbook(path).Worksheets(1);
  EXPECT_EQ(back.LastRow(), kRows);
  EXPECT_EQ(back.LastColumn(), kCols);
  struct Case {
    int row, col;
    Variant value;
  };
  const std::vector<Case> cases = {{1, 1, Variant("Var1")},       {1, 4, Variant("Var4")},
                                   {2, 1, Variant(2.0)},          {29999, 2, Variant(29999 * 0.5 + 2)},
                                   {30000, 2, Variant("middle")}, {30001, 3, Variant()},
                                   {40000, 4, Variant(true)},     {kRows, kCols, Variant(kRows * 0.5 + kCols)}};
  for (const Case& c : cases) EXPECT_EQ(back.Cells(c.row, c.col).Value(), c.value) << c.row << "," << c.col;
}

// A big report has merged headings. Merges within one row are written with their row, so such a sheet is
// still streamed; a merge over several rows cannot be, and the sheet is then held whole. Either way every
// merge and cell comes back.
TEST_F(SpreadsheetTest, BigSheetsWithMergedHeadingsKeepTheirMerges) {
  // Each case starts from Reset, so workbooks of the previous case are closed. A merge within one
  // row keeps the sheet streamed, shown by "inlineStr"; a merge over two rows makes the sheet be
  // held whole, with no inline texts. Both must save every merge.
  struct Case {
    const char* name;
    std::vector<std::string> merges;
    bool streamed;
  };
  const std::vector<Case> cases = {{"headings within one row", {"A1:D1", "B30000:C30000"}, true},
                                   {"a merge over two rows", {"A1:D1", "A30000:A30001"}, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SpreadsheetApplication().Reset();
    constexpr int kRows = 50001, kCols = 4;
    Workbook& wb = SpreadsheetApplication().AddWorkbook();
    Worksheet& ws = wb.Worksheets(1);
    for (int r = 2; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) ws.CellAt(r, c).value = Variant(r * 0.5 + c);
    ws.CellAt(1, 1).value = Variant("Report title");
    for (const std::string& m : k.merges) ws.GetRange(m).Merge();
    const std::string path = Temp("big-merged.xlsx");
    wb.SaveAs(path);
    const std::string sheet = ReadPackagePart(path, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.find("inlineStr") != std::string::npos, k.streamed);
    for (const std::string& m : k.merges)
      EXPECT_NE(sheet.find("<mergeCell ref=\"" + m + "\"/>"), std::string::npos) << m;

    Worksheet& back = SpreadsheetApplication().OpenWorkbook(path).Worksheets(1);
    EXPECT_EQ(back.Cells(1, 1).Value(), Variant("Report title"));
    // A merged area keeps its first cell's value only, in the model as in the file.
    for (int r : {2, 29999, 30000, 30001, kRows})
      for (int c = 1; c <= kCols; ++c) ASSERT_EQ(back.Cells(r, c).Value(), ws.Cells(r, c).Value()) << r << "," << c;
    // B30000 is the first cell of B30000:C30000, so it keeps its value: 30000 × 0.5 + 2 = 15002.
    EXPECT_EQ(back.Cells(30000, 2).Value(), Variant(30000 * 0.5 + 2));
    EXPECT_EQ(back.Cells(kRows, kCols).Value(), Variant(kRows * 0.5 + kCols));
  }
}

}  // namespace
