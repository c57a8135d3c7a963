// The report writer: a buffered report through the spreadsheet stand-in into a new workbook, inspected in memory
// and, after saving it as xlsx, read back through liborcus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include <unistd.h>

#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/stream.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/out_buf_sheet.h"
#include "frame/report_writer.h"
#include "numeric/float_faults.h"
#include "platform/spreadsheet.h"

namespace numbra {
namespace {

namespace sp = numbra::platform;
namespace fs = std::filesystem;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class ReportWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sp::SpreadsheetApplication().Reset();
    LoadLanguageFromText(
        "[MESSAGES]\n"
        "N_A=#N/A\n"
        "qnt.DS=Descriptive Statistics\n"
        "qnt.mean=Mean\n"
        "qnt.long=Analysis of variance with repeated measures\n"
        "qnt.bad=Means: a/b [x]*?\n",
        "test");
    saved_ = {Precision, HideTrailingZeros, OutputOpts_ScientificNotation};
    Precision = 4;
    HideTrailingZeros = false;
    OutputOpts_ScientificNotation = false;
    dir_ = fs::temp_directory_path() / ("numbra-report-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Precision = saved_.precision;
    HideTrailingZeros = saved_.hide;
    OutputOpts_ScientificNotation = saved_.sci;
    FreeLanguage();
    sp::SpreadsheetApplication().Reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Flushes the buffer through the writer, as nb_init binds it, and returns the new workbook.
  sp::Workbook& Flush(TOutBufSheet& buf) {
    buf.FlushEvent = [](TOutBufSheet& b) { WriteOutputSheet(nullptr, b); };
    buf.Flush(1.1L);
    auto books = sp::SpreadsheetApplication().NewWorkbooks();
    EXPECT_FALSE(books.empty());
    return *books.back();
  }

  // A report of the single number 2.5 on a sheet "F", flushed into a new workbook.
  sp::Workbook& FlushTwoAndAHalf() {
    TOutBufSheet buf;
    buf.BeginSheet(1, "F");
    buf.WriteNumber(0, 0, 2.5L, false);
    return Flush(buf);
  }

  struct Saved {
    std::int32_t precision;
    bool hide, sci;
  } saved_{};
  fs::path dir_;
};

// A report that uses every writing operation. Sheet rows (1-based): 1 title, 2 header, 3 values, 4 percent and
// colours, 5-6 a text column (and a literal text in column E), charts from row 7.
void BuildReport(TOutBufSheet& buf) {
  buf.BeginSheet(4, "$qnt.DS");
  buf.WriteTitle("$qnt.DS", 0);
  buf.SetNextFontStyle(fsBold);
  buf.WriteRow({"@VAL|@Name", "@2@$qnt.mean", UserText("$raw")}, 0, true);
  buf.SetNextAlign(haRight);
  buf.WriteRow({UserText("@group"), 3.14159, 42, NaN}, 0, true);
  buf.WriteText(0, 0, "colours", fsUnderline, 0xFF0000);
  buf.SetCellColors(0, 0, 0x0000FF, 0x00FF00);
  buf.WriteNumber(1, 0, 0.25L, true);
  buf.WriteInteger(2, 0, 7, true);
  buf.SetCellColors(3, 0, clAutomatic, clDefault);  // the markers leave the cell as it is
  buf.SetRangeBorders({0, 0, 2, 1}, bsLeft | bsTop | 0x10, MakeBorderLine(0x0000FF, 3));
  buf.SetRowBorder(1, 0, bsBottom);
  buf.NextRow(1);
  buf.WriteTextColumn(0, 0, {"$qnt.mean", "plain"}, 0, 0, false);
  buf.StyleRange({1, 0, 3, 1}, 1, haRight, fsItalic);
  buf.WriteNumber(1, 1, 1234.5L, false);
  buf.SetFontStyle(2, 1, fsBold | fsItalic);
  buf.SetHAlign(3, 1, haLeft);
  buf.SetFontColor(3, 1, 0x123456);
  buf.WriteLiteralText(4, 1, "$E", 0, 0);  // a fifth column, fitted once EnsureColumns widens the table
  buf.NextRow(2);

  buf.BeginChart("Lines", 1);
  buf.SetChartAxis(kValueAxis, "Value", 0, 0.0, 10.0);
  buf.SetChartAxis(kCategoryAxis, "Index", 0, NaN, NaN);
  buf.SetChartAxisUnit(kValueAxis, 2.0);  // kept in the buffer; the report does not use it
  buf.AddLineSeries({1, 2, NaN, 4, 5}, {}, "line", 0, 0, 0, 1, -1, -1);
  buf.AddLineSeries({1, 2, 3, 4, 5}, {}, "part", 0, 0, 0, 0, 1, 3);
  buf.SetSeriesColor(0x0000FF, -1);  // likewise
  buf.EndChart({0, 0, 4, 10});
  buf.BeginChart("Scatter", 0);
  buf.SetChartAxis(kValueAxis, "Y", 0, NaN, 100.0);
  buf.SetChartAxis(kCategoryAxis, "X", 0, -1.0, NaN);
  buf.AddScatterSeries({3, 1, 2}, {1, 2, 3}, "xy", 0);
  buf.EndChart({4, 0, 8, 10});
  buf.BeginChart("Columns", 1);
  buf.AddColumnSeries({5, 6, 7}, {}, "cols", 0, 0, 0);
  buf.AddScatterSeries({1, 4}, {0, 1}, "fit", 0);
  buf.SetSeriesKind(serScatterLines, -1);
  buf.AddScatterSeries({2, 3}, {0, 1}, "kind3", 0);
  buf.SetSeriesKind(serScatter3, -1);
  buf.EndChart({0, 11, 8, 20});
  buf.EnsureColumns(5);  // widens the fitted columns only: the title merge was already buffered
}

TEST(ReportSheetName, ShorteningAndValidNames) {
  LoadLanguageFromText("[MESSAGES]\nqnt.DS=Descriptive Statistics\nqnt.bad=Means: a/b [x]*?\n", "test");
  const std::string cyr30 = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "\xD0\x96";  // 30 two-byte characters, no blank
    return s;
  }();
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Short", "Short"},
      {"$qnt.DS", "Descriptive Statistics"},
      {"1234567890123456789 1234567890", "1234567890123456789..."},        // blank at 20
      {"123456789012345678901234567890", "12345678901234567890123..."},    // no blank at 15-23
      {"12345678901234 67890123456789", "12345678901234..."},              // blank at 15 only
      {"1234567890123456789012 4567890", "1234567890123456789012..."},     // blank at 23
      {"1234567890123456789012345", "1234567890123456789012345"},          // 25 characters stay
      {"$qnt.bad", "Means_ a_b _x___"},
      {"'quoted'", "quoted"},
      {cyr30, cyr30.substr(0, 46) + "..."},                                // counted in characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string got = ReportSheetName(c.in);
    EXPECT_EQ(got, c.out);
    std::size_t characters = 0;
    for (unsigned char b : got) characters += (b & 0xC0) != 0x80;
    EXPECT_LE(characters, 31u);
    EXPECT_EQ(got.find_first_of(":\\/?*[]"), std::string::npos);
  }
  FreeLanguage();
}

// The float number format of each combination of the output settings, in memory and after saving.
// `shown` is how 2.5 shows in that format.
struct FloatFormatCase {
  std::int32_t precision;
  bool hide, sci;
  const char* format;
  const char* shown;
  // Sets the output settings of the case.
  void Apply() const {
    Precision = precision;
    HideTrailingZeros = hide;
    OutputOpts_ScientificNotation = sci;
  }
};
const FloatFormatCase kFloatFormatCases[] = {
    {4, false, false, "#,##0.0000", "2.5000"},
    {4, true, false, "#,##0.####", "2.5"},
    {4, false, true, "0.0000E+#", "2.5000E+0"},
    {2, true, true, "0.##E+#", "2.5E+0"},
    {15, false, false, "#,##0.000000000000000", "2.500000000000000"},
};

TEST(FloatNumberFormat, FromTheOutputSettings) {
  const FloatFormatCase before{Precision, HideTrailingZeros, OutputOpts_ScientificNotation, "", ""};
  for (const FloatFormatCase& c : kFloatFormatCases) {
    c.Apply();
    EXPECT_EQ(FloatNumberFormat(), c.format);
  }
  before.Apply();
}

TEST_F(ReportWriterTest, EmptyBufferGivesOneEmptyNamedSheet) {
  auto& app = sp::SpreadsheetApplication();
  app.SetSheetsInNewWorkbook(3);
  TOutBufSheet buf;
  buf.BeginSheet(0, "Empty report");
  sp::Workbook& wb = Flush(buf);
  EXPECT_EQ(wb.WorksheetsCount(), 1);  // no data sheet without charts
  EXPECT_EQ(wb.Worksheets(1).Name(), "Empty report");
  EXPECT_EQ(wb.Author(), "Quillmarsh Numbra(r) 2008");
  EXPECT_EQ(wb.Worksheets(1).LastRow(), 0);
  EXPECT_TRUE(wb.Names().empty());
  ASSERT_TRUE(app.Selection().has_value());
  EXPECT_EQ(app.Selection()->Address(), "$A$1");
  EXPECT_EQ(&app.Selection()->Worksheet(), &wb.Worksheets(1));
  EXPECT_EQ(app.SheetsInNewWorkbook(), 3);
  EXPECT_TRUE(app.ScreenUpdating());
}

TEST_F(ReportWriterTest, CellsAndFormatsOnTheReportSheet) {
  TOutBufSheet buf;
  BuildReport(buf);
  sp::Workbook& wb = Flush(buf);
  ASSERT_EQ(wb.WorksheetsCount(), 2);
  sp::Worksheet& ws = wb.Worksheets(1);
  EXPECT_EQ(ws.Name(), "Descriptive Statistics");
  EXPECT_FALSE(ws.IsHidden());

  // Values with their number formats, as shown.
  struct CellCase {
    int row, col;
    const char* shown;
    const char* format;
  };
  const CellCase cells[] = {
      {1, 1, "Descriptive Statistics", "General"},
      {2, 1, "Name", "General"},
      {2, 2, "Mean", "General"},
      {2, 4, "$raw", "General"},      // a user's text is not a catalogue key
      {3, 1, "@group", "General"},    // nor a tag
      {3, 2, "3.1416", "#,##0.0000"},
      {3, 3, "42", "General"},
      {3, 4, "#N/A", "General"},      // NaN
      {4, 2, "25.0000%", "#,##0.0000%"},
      {4, 3, "7", "General"},         // the general format takes no percent sign
      {5, 1, "Mean", "General"},
      {6, 1, "plain", "General"},
      {6, 2, "1,234.5000", "#,##0.0000"},
      {6, 5, "$E", "General"},
  };
  for (const CellCase& c : cells) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    EXPECT_EQ(ws.ShownText(c.row, c.col), c.shown);
    EXPECT_EQ(ws.FormatAt(c.row, c.col).number_format, c.format);
  }
  EXPECT_TRUE(ws.FindCell(3, 2)->value.kind() == sp::Variant::Kind::Double);
  EXPECT_EQ(ws.FindCell(3, 3)->value.AsDouble(), 42);
  EXPECT_TRUE(ws.FindCell(3, 4)->value.IsString());

  // Merges: the title over the four columns, the tagged header over two.
  ASSERT_EQ(ws.MergedAreas().size(), 2u);
  EXPECT_EQ(ws.MergedAreas()[0], (sp::CellRect{1, 1, 1, 4}));
  EXPECT_EQ(ws.MergedAreas()[1], (sp::CellRect{2, 2, 2, 3}));

  // Fonts, fills, alignments.
  const sp::CellFormat& title = ws.FormatAt(1, 1);
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.interior_color, 0x9FEAFD);
  EXPECT_EQ(title.font_color, sp::xlColorAutomatic);
  EXPECT_EQ(title.horizontal_alignment, sp::xlCenter);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(ws.FormatAt(1, c).border_bottom, (sp::BorderStyle{sp::xlMedium, 0x808080})) << c;
    EXPECT_EQ(ws.FormatAt(4, c).border_bottom, (sp::BorderStyle{sp::xlThin, 0})) << c;
  }
  EXPECT_EQ(ws.FormatAt(1, 5).border_bottom.weight, 0);
  const sp::CellFormat& name = ws.FormatAt(2, 1);
  EXPECT_TRUE(name.bold && name.italic);
  EXPECT_EQ(name.horizontal_alignment, sp::xlCenter);
  EXPECT_TRUE(ws.FormatAt(2, 4).bold && ws.FormatAt(2, 4).italic);  // pending bold on every value
  EXPECT_FALSE(ws.FormatAt(3, 1).bold);
  EXPECT_TRUE(ws.FormatAt(3, 1).italic);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(ws.FormatAt(3, c).horizontal_alignment, sp::xlRight) << c;  // pending
  EXPECT_EQ(ws.FormatAt(4, 1).horizontal_alignment, sp::xlGeneral);
  const sp::CellFormat& colours = ws.FormatAt(4, 1);
  EXPECT_TRUE(colours.underline);
  EXPECT_EQ(colours.interior_color, 0x0000FF);
  EXPECT_EQ(colours.font_color, 0x00FF00);
  EXPECT_EQ(colours.border_left, (sp::BorderStyle{sp::xlThick, 0x0000FF}));
  EXPECT_EQ(colours.border_top, (sp::BorderStyle{sp::xlThick, 0x0000FF}));
  EXPECT_EQ(ws.FormatAt(4, 2).border_left, (sp::BorderStyle{sp::xlThick, 0x0000FF}));
  EXPECT_EQ(ws.FormatAt(4, 3).border_left.weight, 0);
  EXPECT_EQ(ws.FormatAt(4, 4).interior_color, sp::xlColorAutomatic);
  EXPECT_EQ(ws.FormatAt(4, 4).font_color, sp::xlColorAutomatic);
  EXPECT_EQ(ws.FormatAt(5, 2).horizontal_alignment, sp::xlRight);
  EXPECT_TRUE(ws.FormatAt(5, 3).italic);
  EXPECT_EQ(ws.FormatAt(5, 4).horizontal_alignment, sp::xlGeneral);
  EXPECT_TRUE(ws.FormatAt(6, 3).bold && ws.FormatAt(6, 3).italic);
  EXPECT_EQ(ws.FormatAt(6, 4).horizontal_alignment, sp::xlLeft);
  EXPECT_EQ(ws.FormatAt(6, 4).font_color, 0x123456);

  // Columns A:E fitted (ColCount after EnsureColumns); nothing else.
  for (int c = 1; c <= 5; ++c) EXPECT_TRUE(ws.ColumnWidthSet(c)) << c;
  EXPECT_FALSE(ws.ColumnWidthSet(6));
  EXPECT_EQ(sp::SpreadsheetApplication().Selection()->Address(), "$A$1");
  EXPECT_TRUE(sp::SpreadsheetApplication().ScreenUpdating());
}

TEST_F(ReportWriterTest, ChartsReadTheHiddenDataSheet) {
  TOutBufSheet buf;
  BuildReport(buf);
  sp::Workbook& wb = Flush(buf);
  sp::Worksheet& ws = wb.Worksheets(1);
  sp::Worksheet& data = wb.Worksheets(2);
  EXPECT_EQ(data.Name(), "ChartsData_Hidden");
  EXPECT_TRUE(data.IsHidden());

  // One column per series (two for a scatter series with x values); NaN and points outside From..To are gaps,
  // "#N/A" right under each column's last value; row 1 and column A empty.
  struct Column {
    int col;
    std::vector<double> values;  // NaN: empty cell
  };
  const Column columns[] = {
      {2, {1, 2, NaN, 4, 5}}, {3, {NaN, 2, 3, 4, NaN}}, {4, {3, 1, 2}}, {5, {1, 2, 3}},
      {6, {5, 6, 7}},         {7, {1, 4}},              {8, {0, 1}},       {9, {2, 3}}, {10, {0, 1}},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(data.FindCell(1, c.col), nullptr);
    const int n = static_cast<int>(c.values.size());
    for (int j = 0; j < n; ++j) {
      const sp::Cell* cell = data.FindCell(j + 2, c.col);
      if (std::isnan(c.values[j]))
        EXPECT_TRUE(cell == nullptr || cell->value.IsEmpty()) << j;
      else
        EXPECT_EQ(cell ? cell->value.AsDouble() : NaN, c.values[j]) << j;
    }
    const sp::Cell* na = data.FindCell(n + 2, c.col);
    ASSERT_NE(na, nullptr);
    EXPECT_TRUE(na->value.IsError());
    EXPECT_EQ(na->value.AsString(), "#N/A");
    const sp::DefinedName* name = wb.FindName("ChartSeries_" + std::to_string(c.col - 1));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(&name->refers_to.Worksheet(), &data);
    EXPECT_EQ(name->refers_to.Rect(), (sp::CellRect{2, c.col, n + 1, c.col}));
  }
  EXPECT_EQ(data.LastColumn(), 10);
  EXPECT_EQ(wb.Names().size(), 9u);

  ASSERT_EQ(ws.ChartObjectsCount(), 3);
  EXPECT_EQ(wb.ChartSheetsCount(), 0);  // every chart moved onto the report sheet
  sp::Chart& lines = ws.ChartObjects(1).Chart();
  EXPECT_EQ(lines.ChartTitle(), "Lines");
  EXPECT_EQ(lines.TitleFontSize(), 12);
  EXPECT_TRUE(lines.HasLegend());
  EXPECT_EQ(lines.Axes(sp::xlValue).AxisTitle(), "Value");
  EXPECT_EQ(lines.Axes(sp::xlValue).MinimumScale(), 0.0);
  EXPECT_EQ(lines.Axes(sp::xlValue).MaximumScale(), 10.0);
  EXPECT_EQ(lines.Axes(sp::xlCategory).AxisTitle(), "Index");
  EXPECT_FALSE(lines.Axes(sp::xlCategory).MinimumScale().has_value());
  // Tick labels in the report's number format (shown where the axis is one of numbers).
  EXPECT_EQ(lines.Axes(sp::xlValue).TickLabelNumberFormat(), FloatNumberFormat());
  EXPECT_EQ(lines.Axes(sp::xlCategory).TickLabelNumberFormat(), FloatNumberFormat());
  ASSERT_EQ(lines.SeriesCount(), 2);
  EXPECT_EQ(lines.SeriesCollection(1).Name(), "line");
  EXPECT_EQ(lines.SeriesCollection(1).ChartType(), sp::xlLine);
  EXPECT_EQ(lines.SeriesCollection(1).MarkerStyle(), sp::xlMarkerStyleNone);
  EXPECT_TRUE(lines.SeriesCollection(1).Smooth());
  EXPECT_FALSE(lines.SeriesCollection(2).Smooth());
  EXPECT_EQ(lines.SeriesCollection(1).Values()->Rect(), (sp::CellRect{2, 2, 6, 2}));
  EXPECT_EQ(&lines.SeriesCollection(1).Values()->Worksheet(), &data);
  EXPECT_FALSE(lines.SeriesCollection(1).XValues().has_value());

  sp::Chart& scatter = ws.ChartObjects(2).Chart();
  EXPECT_FALSE(scatter.HasLegend());
  EXPECT_EQ(scatter.Axes(sp::xlValue).MaximumScale(), 100.0);
  EXPECT_EQ(scatter.Axes(sp::xlCategory).MinimumScale(), -1.0);
  ASSERT_EQ(scatter.SeriesCount(), 1);
  EXPECT_EQ(scatter.SeriesCollection(1).ChartType(), sp::xlXYScatter);
  EXPECT_EQ(scatter.SeriesCollection(1).Values()->Rect(), (sp::CellRect{2, 4, 4, 4}));
  EXPECT_EQ(scatter.SeriesCollection(1).XValues()->Rect(), (sp::CellRect{2, 5, 4, 5}));

  sp::Chart& columns3 = ws.ChartObjects(3).Chart();
  ASSERT_EQ(columns3.SeriesCount(), 3);
  EXPECT_EQ(columns3.SeriesCollection(1).ChartType(), sp::xlColumn);
  EXPECT_EQ(columns3.ChartGroups(1).overlap, 100);
  EXPECT_EQ(columns3.ChartGroups(1).gap_width, 0);
  EXPECT_EQ(columns3.SeriesCollection(2).ChartType(), sp::xlXYScatterLinesNoMarkers);
  EXPECT_EQ(columns3.SeriesCollection(2).XValues()->Rect(), (sp::CellRect{2, 8, 3, 8}));
  EXPECT_EQ(columns3.SeriesCollection(3).ChartType(), sp::xlXYScatter);  // kind 3 is drawn as kind 1
  EXPECT_EQ(columns3.SeriesCollection(3).Values()->Rect(), (sp::CellRect{2, 9, 3, 9}));
  EXPECT_EQ(columns3.SeriesCollection(3).XValues()->Rect(), (sp::CellRect{2, 10, 3, 10}));

  // Placed over the cells of their rectangles (shifted by the cursor: charts start at sheet row 7).
  struct Place {
    int index, row1, col1, row2, col2;
  };
  for (const Place& p : {Place{1, 7, 1, 17, 5}, Place{2, 7, 5, 17, 9}, Place{3, 18, 1, 27, 9}}) {
    SCOPED_TRACE(p.index);
    const sp::ChartObject& o = ws.ChartObjects(p.index);
    EXPECT_EQ(o.TopLeft().row, p.row1);
    EXPECT_EQ(o.TopLeft().col, p.col1);
    EXPECT_NEAR(o.TopLeft().dx, 0, 1e-6);
    EXPECT_EQ(o.BottomRight().row, p.row2);
    EXPECT_EQ(o.BottomRight().col, p.col2);
    EXPECT_NEAR(o.BottomRight().dy, 0, 1e-6);
  }
}

// The x values of a column or line series are its categories (a histogram's bin centres label the axis); they
// take the data column after the values, as a scatter series' x values do.
TEST_F(ReportWriterTest, ColumnAndLineSeriesTakeTheirXValuesAsCategories) {
  TOutBufSheet buf;
  buf.BeginSheet(1, "H");
  buf.BeginChart("Histogram", 0);
  buf.AddColumnSeries({2, 5, 1}, {1.5, 2.5, 3.5}, "counts", 0, 100, 1);
  buf.AddLineSeries({2.2, 5.5, 1.1}, {1.5, 2.5, 3.5}, "curve", 0, 255, 0, 1, -1, -1);
  buf.AddColumnSeries({1, 1, 1}, {}, "plain", 0, 100, 1);
  buf.EndChart({0, 0, 7, 20});
  sp::Workbook& wb = Flush(buf);
  sp::Worksheet& data = wb.Worksheets(2);
  sp::Chart& chart = wb.Worksheets(1).ChartObjects(1).Chart();
  ASSERT_EQ(chart.SeriesCount(), 3);
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    const sp::Series& series = chart.SeriesCollection(s);
    ASSERT_TRUE(series.XValues().has_value());
    EXPECT_EQ(series.XValues()->Rect(), (sp::CellRect{2, 2 * s + 1, 4, 2 * s + 1}));
    EXPECT_EQ(data.FindCell(3, 2 * s + 1)->value.AsDouble(), 2.5);
  }
  EXPECT_FALSE(chart.SeriesCollection(3).XValues().has_value());
  EXPECT_EQ(chart.SeriesCollection(3).Values()->Rect(), (sp::CellRect{2, 6, 4, 6}));
}

// Category labels (SetChartCategories) label the columns of a series given no x values: a text column on the data
// sheet before the series' values. A series with x values keeps its own.
TEST_F(ReportWriterTest, CategoryLabelsLabelTheSeriesWithoutXValues) {
  TOutBufSheet buf;
  buf.BeginSheet(1, "H");
  buf.BeginChart("Histogram", 0);
  buf.AddColumnSeries({4, 1, 2}, {}, "Count", 0, 0, 1);
  buf.AddLineSeries({1, 2, 3}, {7, 8, 9}, "own", 0, 255, 0, 0, -1, -1);
  buf.SetChartCategories(kCategoryAxis, {"Up To 1", "1 To 5", "More"});
  buf.EndChart({0, 0, 7, 20});
  sp::Workbook& wb = Flush(buf);
  sp::Worksheet& data = wb.Worksheets(2);
  sp::Chart& chart = wb.Worksheets(1).ChartObjects(1).Chart();
  ASSERT_EQ(chart.SeriesCount(), 2);
  const sp::Series& counts = chart.SeriesCollection(1);
  ASSERT_TRUE(counts.XValues().has_value());
  EXPECT_EQ(counts.XValues()->Rect(), (sp::CellRect{2, 2, 4, 2}));
  EXPECT_EQ(data.FindCell(2, 2)->value.AsString(), "Up To 1");
  EXPECT_EQ(data.FindCell(4, 2)->value.AsString(), "More");
  EXPECT_EQ(counts.Values()->Rect(), (sp::CellRect{2, 3, 4, 3}));
  ASSERT_TRUE(chart.SeriesCollection(2).XValues().has_value());
  EXPECT_EQ(data.FindCell(2, chart.SeriesCollection(2).XValues()->Rect().col1)->value.AsDouble(), 7);
}

TEST_F(ReportWriterTest, HostErrorLeavesTheApplicationSettingsRestored) {
  auto& app = sp::SpreadsheetApplication();
  app.SetSheetsInNewWorkbook(5);
  TOutBufSheet buf;
  buf.BeginSheet(2, "Broken");
  buf.WriteInteger(0, 0, 1, false);
  buf.WriteInteger(0, -3, 2, false);  // no such row on a sheet: the host refuses it
  buf.FlushEvent = [](TOutBufSheet& b) { WriteOutputSheet(nullptr, b); };
  EXPECT_THROW(buf.Flush(1.1L), sp::ESpreadsheetError);
  EXPECT_TRUE(app.ScreenUpdating());
  EXPECT_EQ(app.SheetsInNewWorkbook(), 5);
  // The parts written so far stay in the new workbook.
  ASSERT_EQ(app.NewWorkbooks().size(), 1u);
  EXPECT_EQ(app.NewWorkbooks()[0]->Worksheets(1).ShownText(1, 1), "1");
}

TEST_F(ReportWriterTest, SettingsChangeTheFloatFormat) {
  for (const FloatFormatCase& c : kFloatFormatCases) {
    SCOPED_TRACE(c.format);
    c.Apply();
    sp::Worksheet& ws = FlushTwoAndAHalf().Worksheets(1);
    EXPECT_EQ(ws.FormatAt(1, 1).number_format, c.format);
    EXPECT_EQ(ws.ShownText(1, 1), c.shown);
  }
}

// Values beyond single precision are numbers like any other: only NaN becomes the "N_A" text, and writing them
// leaves no floating fault behind for a procedure that flushes inside its guarded computation.
TEST_F(ReportWriterTest, HugeValuesAreWrittenWithoutAFloatFault) {
  const double values[] = {1e300, -1e300, std::numeric_limits<double>::max(), 1e-300};
  TOutBufSheet buf;
  buf.BeginSheet(4, "Huge");
  for (int c = 0; c < 4; ++c) buf.WriteNumber(c, 0, values[c], false);
  FloatFaultScope scope;
  sp::Worksheet& ws = Flush(buf).Worksheets(1);
  EXPECT_NO_THROW(CheckFloatFaults());
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    ASSERT_NE(ws.FindCell(1, c + 1), nullptr);
    EXPECT_EQ(ws.FindCell(1, c + 1)->value.kind(), sp::Variant::Kind::Double);
    EXPECT_EQ(ws.FindCell(1, c + 1)->value.AsDouble(), values[c]);
  }
}

// ---- the saved file, read back through liborcus -------------------------------------------------------------

std::string ZipEntry(const std::string& path, const std::string& entry) {
  orcus::zip_archive_stream_fd stream(path.c_str());
  orcus::zip_archive archive(&stream);
  archive.load();
  std::vector<unsigned char> bytes;
  if (!archive.read_file_entry(entry, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

// A saved xlsx file read into liborcus's document model.
struct OrcusBook {
  orcus::spreadsheet::document doc{orcus::spreadsheet::range_size_t{1048576, 16384}};
  orcus::spreadsheet::import_factory factory{doc};
  explicit OrcusBook(const std::string& path) {
    orcus::orcus_xlsx loader(&factory);
    loader.read_file(path);
  }
};

// The number format that a saved cell's format names, through liborcus's document model.
std::string SavedNumberFormat(const orcus::spreadsheet::document& doc, const orcus::spreadsheet::sheet& sheet,
                              int row, int col) {
  const orcus::spreadsheet::styles& styles = doc.get_styles();
  const orcus::spreadsheet::cell_format_t* xf = styles.get_cell_format(sheet.get_cell_format(row, col));
  if (!xf) return "(no cell format)";
  for (std::size_t i = 0; i < styles.get_number_format_count(); ++i)
    if (const auto* nf = styles.get_number_format(i); nf && nf->identifier == xf->number_format)
      return std::string(nf->format_string);
  return "(no number format)";
}

TEST_F(ReportWriterTest, SavedReportReadsBackThroughLiborcus) {
  TOutBufSheet buf;
  BuildReport(buf);
  sp::Workbook& wb = Flush(buf);
  const std::string path = (dir_ / "report.xlsx").string();
  wb.SaveAs(path);
  // tests/reference/report_writer_openpyxl.py reads this file; set NUMBRA_KEEP_TEST_OUTPUT to a folder to keep it.
  if (const char* keep = std::getenv("NUMBRA_KEEP_TEST_OUTPUT"))
    fs::copy_file(path, fs::path(keep) / "report.xlsx", fs::copy_options::overwrite_existing);

  // Merges and number formats through liborcus's document model. The expected values are what openpyxl reads
  // from the same file (tests/reference/report_writer_openpyxl.py).
  namespace ss = orcus::spreadsheet;
  const OrcusBook saved(path);
  const ss::sheet* report = saved.doc.get_sheet(0);
  ASSERT_NE(report, nullptr);
  struct Merge {
    int row, col, lastRow, lastCol;  // 0-based
  };
  for (const Merge& m : {Merge{0, 0, 0, 3}, Merge{1, 1, 1, 2}}) {
    const ss::range_t r = report->get_merge_cell_range(m.row, m.col);
    EXPECT_EQ(r.first.row, m.row);
    EXPECT_EQ(r.first.column, m.col);
    EXPECT_EQ(r.last.row, m.lastRow);
    EXPECT_EQ(r.last.column, m.lastCol);
  }
  struct Format {
    int row, col;  // 0-based
    const char* format;
  };
  const Format formats[] = {
      {2, 1, "#,##0.0000"}, {3, 1, "#,##0.0000%"}, {5, 1, "#,##0.0000"},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(std::to_string(f.row) + "," + std::to_string(f.col));
    EXPECT_EQ(SavedNumberFormat(saved.doc, *report, f.row, f.col), f.format);
  }

  // Values, texts, sheet names and visibility through the stand-in's loader.
  sp::Workbook& back = sp::SpreadsheetApplication().OpenWorkbook(path);
  ASSERT_EQ(back.WorksheetsCount(), 2);
  EXPECT_EQ(back.Worksheets(1).Name(), "Descriptive Statistics");
  EXPECT_FALSE(back.Worksheets(1).IsHidden());
  EXPECT_EQ(back.Worksheets(2).Name(), "ChartsData_Hidden");
  EXPECT_TRUE(back.Worksheets(2).IsHidden());
  sp::Worksheet& ws = back.Worksheets(1);
  EXPECT_EQ(ws.FindCell(1, 1)->value.AsString(), "Descriptive Statistics");
  EXPECT_EQ(ws.FindCell(2, 4)->value.AsString(), "$raw");
  EXPECT_EQ(ws.FindCell(3, 1)->value.AsString(), "@group");
  EXPECT_DOUBLE_EQ(ws.FindCell(3, 2)->value.AsDouble(), 3.14159);
  EXPECT_DOUBLE_EQ(ws.FindCell(3, 3)->value.AsDouble(), 42);
  EXPECT_EQ(ws.FindCell(3, 4)->value.ToText(), "#N/A");
  EXPECT_DOUBLE_EQ(ws.FindCell(6, 2)->value.AsDouble(), 1234.5);
  EXPECT_DOUBLE_EQ(back.Worksheets(2).FindCell(5, 2)->value.AsDouble(), 4);
  const sp::Cell* gap = back.Worksheets(2).FindCell(4, 2);  // the NaN point of the first line series
  EXPECT_TRUE(gap == nullptr || gap->value.IsEmpty());

  // The charts are native charts whose series read the hidden sheet's ranges.
  const std::string chart1 = ZipEntry(path, "xl/charts/chart1.xml");
  const std::string chart2 = ZipEntry(path, "xl/charts/chart2.xml");
  const std::string chart3 = ZipEntry(path, "xl/charts/chart3.xml");
  EXPECT_NE(chart1.find("<c:lineChart>"), std::string::npos);
  EXPECT_NE(chart1.find("ChartsData_Hidden!$B$2:$B$6"), std::string::npos);
  EXPECT_NE(chart1.find("ChartsData_Hidden!$C$2:$C$6"), std::string::npos);
  EXPECT_NE(chart1.find("Lines"), std::string::npos);
  EXPECT_NE(chart1.find("Value"), std::string::npos);
  EXPECT_NE(chart1.find("Index"), std::string::npos);
  EXPECT_NE(chart1.find("<c:max val=\"10\"/>"), std::string::npos);
  // Empty cells show as gaps: the file says so, or leaves it to the default, which is a gap.
  EXPECT_TRUE(chart1.find("dispBlanksAs") == std::string::npos ||
              chart1.find("<c:dispBlanksAs val=\"gap\"/>") != std::string::npos);
  EXPECT_NE(chart2.find("<c:scatterChart>"), std::string::npos);
  EXPECT_NE(chart2.find("ChartsData_Hidden!$E$2:$E$4"), std::string::npos);
  EXPECT_NE(chart2.find("<c:min val=\"-1\"/>"), std::string::npos);
  // Tick labels in the cells' number format: the line chart's value axis, both axes of the scatter chart.
  const std::string ticks = "<c:numFmt formatCode=\"#,##0.0000\" sourceLinked=\"0\"/>";
  const auto count = [](const std::string& xml, const std::string& part) {
    int n = 0;
    for (std::size_t at = xml.find(part); at != std::string::npos; at = xml.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(chart1, ticks), 1);
  EXPECT_EQ(count(chart2, ticks), 2);
  EXPECT_NE(chart3.find("<c:barChart>"), std::string::npos);
  EXPECT_NE(chart3.find("ChartsData_Hidden!$H$2:$H$3"), std::string::npos);
  EXPECT_NE(chart3.find("ChartsData_Hidden!$I$2:$I$3"), std::string::npos);
  EXPECT_NE(chart3.find("ChartsData_Hidden!$J$2:$J$3"), std::string::npos);
}

// The scientific and hidden-zero forms survive saving as well.
TEST_F(ReportWriterTest, SavedFloatFormatsFollowTheSettings) {
  for (const FloatFormatCase& c : kFloatFormatCases) {
    SCOPED_TRACE(c.format);
    c.Apply();
    const std::string path = (dir_ / "formats.xlsx").string();
    FlushTwoAndAHalf().SaveAs(path);
    const OrcusBook saved(path);
    ASSERT_NE(saved.doc.get_sheet(0), nullptr);
    EXPECT_EQ(SavedNumberFormat(saved.doc, *saved.doc.get_sheet(0), 0, 0), c.format);
  }
}

}  // namespace
}  // namespace numbra
