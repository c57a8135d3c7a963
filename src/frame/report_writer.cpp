#include "frame/report_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/nb_events.h"
#include "platform/spreadsheet.h"
#include "platform/text.h"

namespace numbra {

namespace sp = numbra::platform;

namespace {

// "A1" address of a zero-based (column, row).
std::string CellAddressOf(std::int32_t col, std::int32_t row) { return CellAddress(TCellPoint{col, row}); }

// The characters of a UTF-8 text, one string each (a stray byte counts as one character).
std::vector<std::string> SplitCharacters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + len > s.size()) len = 1;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

bool IsHostColor(std::int64_t v) { return v >= 0 && v <= 0xFFFFFF; }

// Restores an application setting when the writer ends early.
class TScreenUpdatingGuard {
 public:
  explicit TScreenUpdatingGuard(sp::Application& app) : app_(app), saved_(app.ScreenUpdating()) {}
  ~TScreenUpdatingGuard() {
    if (armed_) app_.SetScreenUpdating(saved_);
  }
  void Release() { armed_ = false; }

 private:
  sp::Application& app_;
  bool saved_;
  bool armed_ = true;
};

sp::Workbook& AddReportWorkbook(sp::Application& app) {
  const int saved = app.SheetsInNewWorkbook();
  app.SetSheetsInNewWorkbook(1);
  try {
    sp::Workbook& wb = app.AddWorkbook();
    app.SetSheetsInNewWorkbook(saved);
    return wb;
  } catch (...) {
    app.SetSheetsInNewWorkbook(saved);
    throw;
  }
}

// The report's cells take their values and formats one by one, each format change looked up in the workbook's
// changes already made (a column's thousand cells take the same few), without a range object per cell.
class TCellWriter {
 public:
  explicit TCellWriter(sp::Worksheet& sheet) : sheet_(sheet), book_(sheet.Parent()) {}

  sp::Cell& At(std::int32_t row, std::int32_t col) { return sheet_.CellAt(row + 1, col + 1); }
  void Change(sp::Cell& cell, const sp::FormatChange& change) { cell.format = book_.ChangedFormat(cell.format, change); }
  void Change(std::int32_t row, std::int32_t col, const sp::FormatChange& change) { Change(At(row, col), change); }

 private:
  sp::Worksheet& sheet_;
  sp::Workbook& book_;
};

void WriteCells(TCellWriter& out, const TOutBufSheet& buffer, const std::string& floatFormat,
                const std::string& missingText) {
  using Change = sp::FormatChange::Kind;
  const sp::FormatChange floatChange{.kind = Change::NumberFormat, .number_format = floatFormat};
  const sp::FormatChange integerChange{.kind = Change::NumberFormat, .number_format = "General"};
  const sp::Variant missing(missingText);
  for (const TBufCellRec& rec : buffer.Cells()) {
    const TCellValue& v = rec.Value;
    if (v.IsFloat() || v.IsInteger()) {
      // A double is NaN exactly when its single-precision value is; testing the double itself keeps values beyond
      // the single range from raising the overflow flag (and from an out-of-range conversion).
      if (v.IsFloat() && std::isnan(v.AsFloat())) {
        out.At(rec.Row, rec.Col).value = missing;
      } else {
        // Cells hold numbers as doubles, integers too.
        sp::Cell& cell = out.At(rec.Row, rec.Col);
        out.Change(cell, v.IsFloat() ? floatChange : integerChange);
        cell.value = sp::Variant(v.IsFloat() ? v.AsFloat() : static_cast<double>(v.AsInteger()));
      }
    } else if (v.IsText()) {
      out.At(rec.Row, rec.Col).value = sp::Variant(v.AsText());
    }
  }
}

void ApplyFormat(sp::Worksheet& sheet, TCellWriter& out, const TBufFormatRec& f) {
  using Change = sp::FormatChange::Kind;
  const int row = f.Row + 1;
  const int col = f.Col + 1;
  switch (f.Kind) {
    case fkMerge: {
      // A merge of one cell (or none) merges nothing.
      if (f.Value < 2 || (f.Extra != 0 && f.Extra != 1)) return;
      const auto last = static_cast<std::int32_t>(f.Value - 1);
      const std::string to =
          f.Extra == 0 ? CellAddressOf(f.Col + last, f.Row) : CellAddressOf(f.Col, f.Row + last);
      sheet.GetRange(CellAddressOf(f.Col, f.Row) + ":" + to).Merge();
      return;
    }
    case fkFont: {
      if (f.Extra == 0) {
        if (f.Value & fsBold) out.Change(f.Row, f.Col, {.kind = Change::Bold, .value = 1});
        if (f.Value & fsItalic) out.Change(f.Row, f.Col, {.kind = Change::Italic, .value = 1});
        if (f.Value & fsUnderline) out.Change(f.Row, f.Col, {.kind = Change::Underline, .value = 1});
      } else if (f.Extra == 1) {
        // The "no colour" and "default colour" markers leave the cell's colour as it is.
        if (IsHostColor(f.Value))
          out.Change(f.Row, f.Col, {.kind = Change::FontColor, .value = static_cast<std::int32_t>(f.Value)});
      }
      return;
    }
    case fkFill:
      if (f.Extra == 0 && IsHostColor(f.Value))
        out.Change(f.Row, f.Col, {.kind = Change::InteriorColor, .value = static_cast<std::int32_t>(f.Value)});
      return;
    case fkHAlign: {
      static constexpr int kAlign[] = {sp::xlLeft, sp::xlRight, sp::xlCenter};
      if (f.Value >= 0 && f.Value <= 2)
        out.Change(f.Row, f.Col, {.kind = Change::HorizontalAlignment, .value = kAlign[f.Value]});
      return;
    }
    case fkVAlign: {
      static constexpr int kAlign[] = {sp::xlTop, sp::xlBottom, sp::xlCenter};
      if (f.Value >= 0 && f.Value <= 2)
        out.Change(f.Row, f.Col, {.kind = Change::VerticalAlignment, .value = kAlign[f.Value]});
      return;
    }
    case fkBorder: {
      const TBorderLine line = UnpackBorderLine(f.Value);
      static constexpr int kSide[] = {sp::xlEdgeLeft, sp::xlEdgeTop, sp::xlEdgeRight, sp::xlEdgeBottom};
      static constexpr int kWeight[] = {0, sp::xlThin, sp::xlMedium, sp::xlThick};
      if (line.Weight == 0 || line.Weight > 3 || f.Extra < 0 || f.Extra > 3) return;
      // The cell's side of this border: its weight and colour in one change.
      out.Change(f.Row, f.Col,
                 {.kind = Change::BorderLine, .side = kSide[f.Extra], .value = kWeight[line.Weight],
                  .color = static_cast<std::int32_t>(line.Color)});
      return;
    }
    case fkPercent:
      try {
        sp::Range cell = sheet.Cells(row, col);
        const std::string nf = cell.NumberFormat();
        // The general format takes no "%" (the host refuses it); the cell keeps it.
        if (!sp::SameText(nf, "General") && !nf.empty()) cell.SetNumberFormat(nf + "%");
      } catch (const std::exception&) {
        // A cell whose format cannot take "%" keeps its format.
      }
      return;
    default:
      return;
  }
}

// Puts one column of chart data on the data sheet (values from row 2, NaN as empty cells, "#N/A" right under
// the last value), names it "ChartSeries_" + k and returns the named range.
sp::Range PutSeriesData(sp::Workbook& wb, sp::Worksheet& data, std::int32_t k, const a1d& values) {
  const auto n = static_cast<std::int32_t>(values.size());
  for (std::int32_t j = 0; j < n; ++j)
    if (!std::isnan(values[j])) data.CellAt(j + 2, k + 1).value = sp::Variant(values[j]);
  data.Cells(n + 2, k + 1).SetValue(sp::Variant::Error("#N/A"));
  // An empty series still refers to one cell (its "#N/A"), never to a reversed range.
  const std::int32_t lastRow = n > 0 ? n : 1;
  sp::Range range = data.GetRange(CellAddressOf(k, 1) + ":" + CellAddressOf(k, lastRow));
  wb.AddName("ChartSeries_" + std::to_string(k), range);
  return range;
}

// Puts a chart's category labels as texts in column k of the data sheet, from row 2, and returns their range.
sp::Range PutCategoryTexts(sp::Worksheet& data, std::int32_t k, const a1s& labels) {
  const auto n = static_cast<std::int32_t>(labels.size());
  for (std::int32_t j = 0; j < n; ++j) data.CellAt(j + 2, k + 1).value = sp::Variant(labels[j]);
  return data.GetRange(CellAddressOf(k, 1) + ":" + CellAddressOf(k, n));
}

// Title and ends of an axis; its tick labels in the number format of the report's cells (NumberFormat).
void ApplyAxis(sp::Axis& axis, const TChartAxis& a, const std::string& NumberFormat) {
  if (!a.Title.empty()) axis.SetAxisTitle(a.Title);
  axis.SetTickLabelNumberFormat(NumberFormat);
  if (!std::isnan(a.Min)) axis.SetMinimumScale(a.Min);
  if (!std::isnan(a.Max)) axis.SetMaximumScale(a.Max);
  if (a.HasUnit && std::isfinite(a.Unit) && a.Unit > 0) axis.SetMajorUnit(a.Unit);
}

bool AllScatter(const TBufChartRec& rec) {
  return !rec.Series.empty() && std::all_of(rec.Series.begin(), rec.Series.end(), [](const TChartSeries& s) {
           return s.Kind == serScatter || s.Kind == serScatter3 || s.Kind == serScatterLines;
         });
}

// The categories of a chart of scatter series name its x values 1, 2, ... (a box plot's boxes): an unmarked
// series at the foot of the value axis carries them as labels below its points, and the x axis' own numbers are
// hidden.
void NameScatterCategories(sp::Workbook& wb, sp::Worksheet& data, std::int32_t& k, sp::Chart& chart,
                           const TBufChartRec& rec) {
  const double foot = rec.ValueAxis.Min;
  if (std::isnan(foot)) return;
  const std::size_t n = rec.Categories.size();
  a1d x(n), y(n, foot);
  for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<double>(j + 1);
  sp::Series& names = chart.NewSeries();
  names.SetChartType(sp::xlXYScatter);
  names.SetValues(PutSeriesData(wb, data, ++k, y));
  names.SetXValues(PutSeriesData(wb, data, ++k, x));
  names.SetPointLabels(rec.Categories);
  chart.Axes(sp::xlCategory, sp::xlPrimary).SetTickLabelsShown(false);
}

void WriteCharts(sp::Workbook& wb, sp::Worksheet& sheet, const TOutBufSheet& buffer, const std::string& NumberFormat) {
  sp::Worksheet& data = wb.AddWorksheet();
  data.SetName(kChartsDataSheet);
  data.SetVisible(sp::xlSheetHidden);
  std::int32_t k = 0;
  for (std::size_t i = 0; i < buffer.ChartCount(); ++i) {
    const TBufChartRec& rec = buffer.Charts()[i];
    sp::Chart& chart = wb.AddChart();
    const double x1 = sheet.Cells(rec.Rect.Top + 1, rec.Rect.Left + 1).Left();
    const double y1 = sheet.Cells(rec.Rect.Top + 1, rec.Rect.Left + 1).Top();
    const double x2 = sheet.Cells(rec.Rect.Bottom + 1, rec.Rect.Right + 1).Left();
    const double y2 = sheet.Cells(rec.Rect.Bottom + 1, rec.Rect.Right + 1).Top();
    if (!rec.Title.empty()) {
      chart.SetChartTitle(rec.Title);
      chart.SetTitleFontSize(12);
    }
    chart.SetHasLegend(rec.Legend != 0);
    ApplyAxis(chart.Axes(sp::xlValue, sp::xlPrimary), rec.ValueAxis, NumberFormat);
    ApplyAxis(chart.Axes(sp::xlCategory, sp::xlPrimary), rec.CategoryAxis, NumberFormat);
    // Category labels go before the chart's series data, once for all its series without x values.
    std::optional<sp::Range> categories;
    if (!rec.Categories.empty()) categories = PutCategoryTexts(data, ++k, rec.Categories);
    try {
      while (chart.SeriesCount() > 0) chart.SeriesCollection(1).Delete();
    } catch (const std::exception&) {
      // A default series that cannot be removed stays.
    }
    for (const TChartSeries& s : rec.Series) {
      sp::Series& series = chart.NewSeries();
      const bool scatter = s.Kind == serScatter || s.Kind == serScatter3 || s.Kind == serScatterLines;
      if (s.Kind == serLine) {
        series.SetChartType(sp::xlLine);
        series.SetMarkerStyle(sp::xlMarkerStyleNone);
        if (s.Style & kSeriesSmoothBit) series.SetSmooth(true);
      } else if (scatter) {
        series.SetChartType(sp::xlXYScatter);
      } else if (s.Kind == serColumn) {
        series.SetChartType(sp::xlColumn);
        sp::ChartGroup& group = chart.ChartGroups(1);
        group.overlap = 100;
        group.gap_width = 0;
      }
      series.SetName(s.Name);
      ++k;
      series.SetValues(PutSeriesData(wb, data, k, s.Y));
      // The x values of a scatter series place its points; those of a column or line series are its categories,
      // so that the category axis shows them (a histogram's bin centres) rather than 1, 2, 3...
      if (!s.X.empty()) {
        if (s.X.size() < s.Y.size())
          throw EOutBufError("Chart series \"" + s.Name + "\" has fewer x values than y values");
        ++k;
        series.SetXValues(PutSeriesData(wb, data, k, s.X));
      } else if (categories && !scatter) {
        series.SetXValues(*categories);
      }
      if (s.Kind == serScatterLines) series.SetChartType(sp::xlXYScatterLinesNoMarkers);
    }
    if (categories && AllScatter(rec)) NameScatterCategories(wb, data, k, chart, rec);
    chart.Location(sp::xlLocationAsObject, sheet.Name());
    sp::ChartObject& object = sheet.ChartObjects(static_cast<int>(i) + 1);
    object.SetLeft(x1);
    object.SetTop(y1);
    object.SetWidth(x2 - x1);
    object.SetHeight(y2 - y1);
  }
}

}  // namespace

std::string FloatNumberFormat() {
  std::string nf = "0.";
  nf.append(static_cast<std::size_t>(std::max(0, Precision)), HideTrailingZeros ? '#' : '0');
  if (OutputOpts_ScientificNotation)
    nf += "E+#";
  else
    nf = "#,##" + nf;
  return nf;
}

std::string ReportSheetName(const std::string& BufferSheetName) {
  std::string name = BufferSheetName;
  if (!name.empty() && name[0] == '$') name = GetLangText(std::string_view(name).substr(1), true);
  std::vector<std::string> chars = SplitCharacters(name);
  if (chars.size() > 25) {
    std::size_t keep = 23;
    for (std::size_t p = 23; p >= 15; --p)
      if (chars[p - 1] == " ") {
        keep = p - 1;
        break;
      }
    chars.resize(keep);
    chars.insert(chars.end(), {".", ".", "."});
  }
  // Characters that a sheet name cannot hold.
  for (std::string& c : chars)
    if (c.size() == 1 && std::string_view(":\\/?*[]").find(c[0]) != std::string_view::npos) c = "_";
  while (!chars.empty() && chars.front() == "'") chars.erase(chars.begin());
  while (!chars.empty() && chars.back() == "'") chars.pop_back();
  std::string out;
  for (const std::string& c : chars) out += c;
  return out;
}

void WriteOutputSheet(void* /*Sender*/, const TOutBufSheet& Buffer) {
  sp::Application& app = sp::SpreadsheetApplication();

  sp::Workbook& wb = AddReportWorkbook(app);
  wb.SetAuthor(kReportAuthor);
  wb.Activate();
  sp::Worksheet* active = wb.ActiveSheet();
  if (!active) throw sp::ESpreadsheetError("The new workbook has no active sheet");
  sp::Worksheet& sheet = *active;
  TScreenUpdatingGuard screen(app);
  app.SetScreenUpdating(false);

  const std::string name = ReportSheetName(Buffer.SheetName());
  if (!name.empty()) sheet.SetName(name);

  const std::string numberFormat = FloatNumberFormat();
  TCellWriter out(sheet);
  WriteCells(out, Buffer, numberFormat, GetLangText("N_A", true));
  for (const TBufFormatRec& f : Buffer.Formats()) ApplyFormat(sheet, out, f);
  if (Buffer.ChartCount() > 0) WriteCharts(wb, sheet, Buffer, numberFormat);

  app.SetScreenUpdating(true);
  screen.Release();

  for (std::int32_t c = 0; c < Buffer.ColCount(); ++c) {
    const std::string letters = ColumnLetters(c);
    sheet.GetRange(letters + ":" + letters).EntireColumn().AutoFit();
  }
  sheet.GetRange("A1").Select();
}

}  // namespace numbra
