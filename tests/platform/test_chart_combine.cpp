// Charts whose series are of several kinds are saved as combined charts: one chart group per kind in one plot
// area on shared axes. The saved chart parts are read back from the package.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <unistd.h>

#include "platform/spreadsheet.h"
#include "platform/spreadsheet_fixture.h"
#include "platform/xlsx_chart_combine.h"

namespace fs = std::filesystem;
using namespace numbra::platform;

namespace {

class ChartCombineTest : public SpreadsheetTest {
 protected:
  // A report sheet and a hidden data sheet as the report writer makes them: column B holds 1, 4, (empty), 5,
  // 2; column C the 6 points 0.5 .. 3; column D 6 x values.
  Workbook& NewBook() {
    Application& app = SpreadsheetApplication();
    app.SetSheetsInNewWorkbook(1);
    Workbook& wb = app.AddWorkbook();
    wb.Worksheets(1).SetName("Report");
    Worksheet& data = wb.AddWorksheet(&wb.Worksheets(1));
    data.SetName("ChartsData_Hidden");
    data.SetVisible(xlSheetHidden);
    const double counts[] = {1, 4, std::numeric_limits<double>::quiet_NaN(), 5, 2};
    for (int j = 0; j < 5; ++j)
      if (!std::isnan(counts[j])) data.Cells(j + 2, 2).SetValue(counts[j]);
    for (int j = 0; j < 6; ++j) {
      data.Cells(j + 2, 3).SetValue(0.5 * (j + 1));
      data.Cells(j + 2, 4).SetValue(10.0 + j);
    }
    return wb;
  }

  Chart& NewChart(Workbook& wb, const std::string& title, int sheet = 1) {
    Chart& ch = wb.AddChart();
    if (!title.empty()) ch.SetChartTitle(title);
    ch.SetTitleFontSize(12);
    while (ch.SeriesCount() > 0) ch.SeriesCollection(1).Delete();
    ch.Location(xlLocationAsObject, wb.Worksheets(sheet).Name());
    return ch;
  }

};

Series& AddSeries(Chart& ch, int type, const char* name, const char* values, const char* xvalues = nullptr) {
  Series& s = ch.NewSeries();
  s.SetChartType(type);
  s.SetName(name);
  s.SetValues(values);
  if (xvalues) s.SetXValues(xvalues);
  return s;
}

// The text between the first open tag and its close tag, or "" when there is none.
std::string Element(const std::string& xml, const std::string& tag) {
  std::size_t a = xml.find("<" + tag + ">");
  if (a == std::string::npos) return {};
  std::size_t b = xml.find("</" + tag + ">", a);
  return b == std::string::npos ? std::string() : xml.substr(a, b - a);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

std::string ChartPart(const std::string& path, int k) {
  return ReadPackagePart(path, "xl/charts/chart" + std::to_string(k) + ".xml");
}

// Every axis id a chart group uses is that of an axis of the plot area.
void ExpectSharedAxes(const std::string& chart) {
  const std::regex axis(R"re(<c:(catAx|valAx)><c:axId val="(\d+)"/>)re");
  std::set<std::string> ids;
  for (std::sregex_iterator it(chart.begin(), chart.end(), axis), end; it != end; ++it) ids.insert((*it)[2]);
  EXPECT_EQ(ids.size(), 2u);
  for (const char* group : {"c:barChart", "c:lineChart", "c:scatterChart"}) {
    std::string g = Element(chart, group);
    if (g.empty()) continue;
    const std::regex id(R"re(<c:axId val="(\d+)"/>)re");
    int n = 0;
    for (std::sregex_iterator it(g.begin(), g.end(), id), end; it != end; ++it, ++n)
      EXPECT_TRUE(ids.count((*it)[1])) << group << " uses axis " << (*it)[1];
    EXPECT_EQ(n, 2) << group;
  }
}

TEST_F(ChartCombineTest, SeriesOfSeveralKindsGetAGroupEachOnSharedAxes) {
  struct SeriesCase {
    int type;
    const char* values;
    const char* xvalues;
    const char* group;    // the chart group that must hold the series
    const char* x_elem;   // where its x values or categories go
    const char* y_elem;
  };
  struct Case {
    const char* name;
    std::vector<SeriesCase> series;
  } cases[] = {
      {"histogram with normal curve",
       {{xlColumn, "ChartsData_Hidden!$B$2:$B$6", nullptr, "c:barChart", "", "c:val"},
        {xlLine, "ChartsData_Hidden!$C$2:$C$7", nullptr, "c:lineChart", "", "c:val"}}},
      {"line first, then columns over categories",
       {{xlLine, "ChartsData_Hidden!$C$2:$C$7", nullptr, "c:lineChart", "", "c:val"},
        {xlColumnClustered, "ChartsData_Hidden!$B$2:$B$6", "ChartsData_Hidden!$D$2:$D$6", "c:barChart", "c:cat",
         "c:val"}}},
      {"columns with a scatter line and scatter markers",
       {{xlColumn, "ChartsData_Hidden!$B$2:$B$6", nullptr, "c:barChart", "", "c:val"},
        {xlXYScatterLinesNoMarkers, "ChartsData_Hidden!$C$2:$C$7", "ChartsData_Hidden!$D$2:$D$7", "c:scatterChart",
         "c:xVal", "c:yVal"},
        {xlXYScatter, "ChartsData_Hidden!$D$2:$D$7", "ChartsData_Hidden!$C$2:$C$7", "c:scatterChart", "c:xVal",
         "c:yVal"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpreadsheetApplication().Reset();
    Workbook& wb = NewBook();
    Chart& ch = NewChart(wb, c.name);
    ch.SetHasLegend(false);
    int k = 0;
    for (const SeriesCase& s : c.series) AddSeries(ch, s.type, ("S" + std::to_string(++k)).c_str(), s.values, s.xvalues);
    const std::string path = Temp("combined.xlsx");
    wb.SaveAs(path);
    const std::string chart = ChartPart(path, 1);
    ExpectSharedAxes(chart);
    std::set<std::string> groups;
    k = 0;
    for (const SeriesCase& s : c.series) {
      SCOPED_TRACE(s.values);
      groups.insert(s.group);
      std::string group = Element(chart, s.group);
      ASSERT_FALSE(group.empty()) << s.group;
      // The series sits in its group with its name and its references in the right elements.
      std::string name = "<c:tx><c:v>S" + std::to_string(++k) + "</c:v></c:tx>";
      std::size_t at = group.find(name);
      ASSERT_NE(at, std::string::npos) << name;
      std::string ser = group.substr(at, group.find("</c:ser>", at) - at);
      EXPECT_NE(ser.find("<" + std::string(s.y_elem) + "><c:numRef><c:f>" + s.values + "</c:f>"), std::string::npos);
      if (s.xvalues)
        EXPECT_NE(ser.find("<" + std::string(s.x_elem) + "><c:numRef><c:f>" + s.xvalues + "</c:f>"), std::string::npos);
      else
        EXPECT_EQ(ser.find("<c:cat>"), std::string::npos);
    }
    for (const char* g : {"<c:barChart>", "<c:lineChart>", "<c:scatterChart>"})
      EXPECT_EQ(Count(chart, g), groups.count(std::string(g).substr(1, std::string(g).size() - 2)) ? 1 : 0) << g;
    EXPECT_EQ(Count(chart, "<c:plotArea>"), 1);
    EXPECT_EQ(Count(chart, "<c:catAx>"), 1);
    EXPECT_EQ(Count(chart, "<c:valAx>"), 1);
    EXPECT_EQ(chart.find("<c:legend>"), std::string::npos);
    EXPECT_NE(chart.find("<c:dispBlanksAs val=\"gap\"/>"), std::string::npos);
    EXPECT_NE(chart.find("<c:plotVisOnly val=\"0\"/>"), std::string::npos);

    // The package still loads, with the data the chart refers to.
    Workbook& back = SpreadsheetApplication().OpenWorkbook(path);  // through LoadWorkbookFile
    ASSERT_EQ(back.WorksheetsCount(), 2);
    EXPECT_EQ(back.Worksheets(2).Name(), "ChartsData_Hidden");
    EXPECT_EQ(back.Worksheets(2).Cells(5, 2).Value(), Variant(5.0));
    EXPECT_EQ(back.Worksheets(2).Cells(7, 3).Value(), Variant(3.0));
  }
}

TEST_F(ChartCombineTest, CombinedChartKeepsTitleAxesGroupSettingsAndCachedValues) {
  Workbook& wb = NewBook();
  Chart& ch = NewChart(wb, "Histogram for a<b & \"c\"\nsecond line");
  ch.SetTitleFontSize(14);
  ch.SetHasLegend(true);
  ch.Axes(xlValue).SetAxisTitle("No. of obs.");
  ch.Axes(xlValue).SetMinimumScale(0);
  ch.Axes(xlValue).SetMaximumScale(6);
  ch.Axes(xlCategory).SetAxisTitle("Value");
  ch.ChartGroups(1).overlap = 100;
  ch.ChartGroups(1).gap_width = 0;
  AddSeries(ch, xlColumn, "x & y", "ChartsData_Hidden!$B$2:$B$6");
  Series& curve = AddSeries(ch, xlLine, "Expected Normal", "ChartsData_Hidden!$C$2:$C$7");
  curve.SetMarkerStyle(xlMarkerStyleNone);
  curve.SetSmooth(true);
  ch.NewSeries().SetName("no values");  // left out, as a one-type chart leaves it out
  const std::string path = Temp("histogram.xlsx");
  wb.SaveAs(path);
  const std::string chart = ChartPart(path, 1);

  std::string title = Element(chart, "c:title");
  EXPECT_EQ(Count(title, "<a:p>"), 2);
  EXPECT_NE(title.find("<a:t>Histogram for a&lt;b &amp; &quot;c&quot;</a:t>"), std::string::npos);
  EXPECT_NE(title.find("<a:t>second line</a:t>"), std::string::npos);
  EXPECT_NE(title.find("sz=\"1400\" b=\"1\""), std::string::npos);
  EXPECT_NE(chart.find("<c:legend><c:legendPos val=\"r\"/>"), std::string::npos);
  EXPECT_EQ(chart.find("no values"), std::string::npos);
  EXPECT_EQ(Count(chart, "<c:ser>"), 2);

  std::string bar = Element(chart, "c:barChart");
  EXPECT_NE(bar.find("<c:v>x &amp; y</c:v>"), std::string::npos);
  EXPECT_NE(bar.find("<c:gapWidth val=\"0\"/><c:overlap val=\"100\"/>"), std::string::npos);
  // The empty cell (row 4) has no cached point: a gap.
  EXPECT_NE(bar.find("<c:ptCount val=\"5\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>4</c:v></c:pt>"
                     "<c:pt idx=\"3\"><c:v>5</c:v></c:pt><c:pt idx=\"4\"><c:v>2</c:v></c:pt></c:numCache>"),
            std::string::npos);
  std::string line = Element(chart, "c:lineChart");
  EXPECT_NE(line.find("<c:marker><c:symbol val=\"none\"/></c:marker>"), std::string::npos);
  EXPECT_NE(line.find("<c:smooth val=\"1\"/>"), std::string::npos);
  EXPECT_NE(line.find("<c:pt idx=\"5\"><c:v>3</c:v></c:pt>"), std::string::npos);
  EXPECT_NE(line.find("<c:idx val=\"1\"/>"), std::string::npos);  // colour of the second series

  std::string val = Element(chart, "c:valAx");
  EXPECT_NE(val.find("<c:max val=\"6\"/><c:min val=\"0\"/>"), std::string::npos);
  EXPECT_NE(val.find("<a:t>No. of obs.</a:t>"), std::string::npos);
  EXPECT_NE(Element(chart, "c:catAx").find("<a:t>Value</a:t>"), std::string::npos);

  // tests/reference/chart_combine_openpyxl.py reads this file; set NUMBRA_KEEP_TEST_OUTPUT to a folder to keep it.
  if (const char* keep = std::getenv("NUMBRA_KEEP_TEST_OUTPUT"))
    fs::copy_file(path, fs::path(keep) / "histogram.xlsx", fs::copy_options::overwrite_existing);
}

// Charts of one kind keep what libxlsxwriter writes; the combined charts replace the right parts when several
// sheets hold charts and a chart without data is left out.
TEST_F(ChartCombineTest, OnlyCombinedChartsAreReplacedAndInTheirOwnParts) {
  Workbook& wb = NewBook();
  Worksheet& other = wb.AddWorksheet(&wb.Worksheets(2));
  other.SetName("Second");
  NewChart(wb, "empty");  // no series: not written
  AddSeries(NewChart(wb, "One"), xlColumn, "a", "ChartsData_Hidden!$B$2:$B$6");
  Chart& two = NewChart(wb, "Two");
  AddSeries(two, xlColumn, "b", "ChartsData_Hidden!$B$2:$B$6");
  AddSeries(two, xlLine, "c", "ChartsData_Hidden!$C$2:$C$7");
  Chart& three = NewChart(wb, "Three", 3);
  AddSeries(three, xlXYScatter, "d", "ChartsData_Hidden!$C$2:$C$7", "ChartsData_Hidden!$D$2:$D$7");
  AddSeries(three, xlColumn, "e", "ChartsData_Hidden!$B$2:$B$6");
  AddSeries(NewChart(wb, "Four", 3), xlLine, "f", "ChartsData_Hidden!$C$2:$C$7");
  const std::string path = Temp("several.xlsx");
  wb.SaveAs(path);

  struct Expect {
    const char* title;
    bool combined;
    const char* groups;
  } expect[] = {{"One", false, "b"}, {"Two", true, "bl"}, {"Three", true, "bs"}, {"Four", false, "l"}};
  for (int k = 1; k <= 4; ++k) {
    const Expect& e = expect[k - 1];
    SCOPED_TRACE(e.title);
    const std::string chart = ChartPart(path, k);
    EXPECT_NE(chart.find(std::string("<a:t>") + e.title + "</a:t>"), std::string::npos);
    // Only the combined charts carry the explicit blank-cell setting.
    EXPECT_EQ(chart.find("dispBlanksAs") != std::string::npos, e.combined);
    const std::string groups = std::string(Count(chart, "<c:barChart>") ? "b" : "") +
                               (Count(chart, "<c:lineChart>") ? "l" : "") + (Count(chart, "<c:scatterChart>") ? "s" : "");
    EXPECT_EQ(groups, e.groups);
  }
  EXPECT_THROW(ChartPart(path, 5), ESpreadsheetError);
  Workbook& back = SpreadsheetApplication().OpenWorkbook(path);
  EXPECT_EQ(back.WorksheetsCount(), 3);
}

// libxlsxwriter cannot write a scatter series without x values (it crashed the saver): such a chart gets its
// part made here too, on two value axes, the series plotted against 1, 2, ...
TEST_F(ChartCombineTest, ScatterSeriesWithoutXValuesIsSaved) {
  Workbook& wb = NewBook();
  Chart& ch = NewChart(wb, "Scatter");
  ch.Axes(xlCategory).SetAxisTitle("x");
  ch.Axes(xlCategory).SetMinimumScale(-2.5);
  ch.Axes(xlCategory).SetMaximumScale(8);
  AddSeries(ch, xlXYScatterLinesNoMarkers, "no x", "ChartsData_Hidden!$C$2:$C$7");
  AddSeries(ch, xlXYScatter, "with x", "ChartsData_Hidden!$C$2:$C$7", "ChartsData_Hidden!$D$2:$D$7");
  ASSERT_TRUE(ChartNeedsOwnPart(ch));
  const std::string path = Temp("scatter.xlsx");
  wb.SaveAs(path);
  const std::string chart = ChartPart(path, 1);
  ExpectSharedAxes(chart);
  EXPECT_EQ(Count(chart, "<c:scatterChart>"), 1);
  EXPECT_EQ(Count(chart, "<c:valAx>"), 2);
  EXPECT_EQ(Count(chart, "<c:catAx>"), 0);
  EXPECT_EQ(Count(chart, "<c:xVal>"), 1);
  EXPECT_EQ(Count(chart, "<c:yVal>"), 2);
  EXPECT_NE(chart.find("<c:max val=\"8\"/><c:min val=\"-2.5\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/>"),
            std::string::npos);
  // A scatter chart whose series all have x values stays libxlsxwriter's.
  ch.SeriesCollection(1).SetXValues("ChartsData_Hidden!$D$2:$D$7");
  EXPECT_FALSE(ChartNeedsOwnPart(ch));
  wb.SaveAs(path);
  EXPECT_EQ(ChartPart(path, 1).find("dispBlanksAs"), std::string::npos);
}

// The tick labels of an axis of numbers the chart places itself (a value axis, the x axis of a scatter chart)
// take the axis' number format, in libxlsxwriter's parts and in combined ones; the category axis of a line or
// column chart shows its categories as the data has them.
TEST_F(ChartCombineTest, TickLabelsTakeTheAxisNumberFormat) {
  const struct {
    const char* label;
    int first, second;  // chart types of the two series
    bool xValues;       // of the first series
    int formatted;      // axes with the format
  } cases[] = {
      {"lines", xlLine, xlLine, true, 1},
      {"scatter", xlXYScatter, xlXYScatter, true, 2},
      {"columns and a line", xlColumn, xlLine, true, 1},
      {"scatter without x values", xlXYScatterLinesNoMarkers, xlXYScatter, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Workbook& wb = NewBook();
    Chart& ch = NewChart(wb, c.label);
    ch.Axes(xlValue).SetTickLabelNumberFormat("#,##0.00");
    ch.Axes(xlCategory).SetTickLabelNumberFormat("#,##0.00");
    AddSeries(ch, c.first, "a", "ChartsData_Hidden!$C$2:$C$7", c.xValues ? "ChartsData_Hidden!$D$2:$D$7" : nullptr);
    AddSeries(ch, c.second, "b", "ChartsData_Hidden!$C$2:$C$7", "ChartsData_Hidden!$D$2:$D$7");
    const std::string path = Temp("ticks.xlsx");
    wb.SaveAs(path);
    const std::string chart = ChartPart(path, 1);
    EXPECT_EQ(Count(chart, "<c:numFmt formatCode=\"#,##0.00\" sourceLinked=\"0\"/>"), c.formatted);
    if (c.formatted == 1) {
      EXPECT_EQ(Element(chart, "c:catAx").find("#,##0.00"), std::string::npos);
    }
  }
}

TEST_F(ChartCombineTest, ReplacingPartsFailsCleanly) {
  Workbook& wb = NewBook();
  wb.Worksheets(1).Cells(1, 1).SetValue("kept");
  const std::string path = Temp("book.xlsx");
  wb.SaveAs(path);
  const auto size = fs::file_size(path);

  // A part the package lacks: an error naming it, the file unchanged and no temporary file left.
  try {
    ReplacePackageParts(path, {{"xl/charts/chart1.xml", "<x/>"}});
    ADD_FAILURE() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_NE(std::string(e.what()).find("xl/charts/chart1.xml"), std::string::npos) << e.what();
  }
  EXPECT_EQ(fs::file_size(path), size);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // A replaced part reads back; the others are copied intact.
  ReplacePackageParts(path, {{"docProps/app.xml", "<Properties/>"}});
  EXPECT_EQ(ReadPackagePart(path, "docProps/app.xml"), "<Properties/>");
  Workbook& back = SpreadsheetApplication().OpenWorkbook(path);
  EXPECT_EQ(back.Worksheets(1).Cells(1, 1).Value(), Variant("kept"));

  const std::string text = Temp("not a package.xlsx");
  std::ofstream(text) << "plain text";
  EXPECT_THROW(ReplacePackageParts(text, {{"a", "b"}}), ESpreadsheetError);
}

}  // namespace
