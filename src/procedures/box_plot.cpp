#include "procedures/box_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "numeric/arrays.h"
#include "numeric/series_stats.h"
#include "procedures/input_rows.h"
#include "procedures/series_input.h"

namespace numbra {

namespace {

// The chart's four point lists; successive boxes are separated by a NaN point so the lines break between them.
struct TBoxChartData {
  a1d OutlineX, OutlineY, MeanX, MeanY, MildX, MildY, ExtremeX, ExtremeY;
};

void AddPoint(a1d& X, a1d& Y, double x, double y) {
  X.push_back(x);
  Y.push_back(y);
}

// The points of box b (counted from 0) added to the lists, each list opened by a separator after the first box.
// The box stands about x = b + 1, where the chart's category b + 1 names it.
void AddBoxPoints(TBoxChartData& d, const TBoxFigure& f, int b) {
  const double x = b + 0.5;
  const auto q1 = static_cast<double>(f.Q1), q3 = static_cast<double>(f.Q3), med = static_cast<double>(f.Median);
  if (b > 0) {
    AddPoint(d.OutlineX, d.OutlineY, kNaN, kNaN);
    AddPoint(d.MeanX, d.MeanY, kNaN, kNaN);
  }
  const double outline[13][2] = {{0.2, med}, {0.2, q1},  {0.5, q1}, {0.5, f.LowerWhisker}, {0.5, q1},
                                 {0.8, q1},  {0.8, q3},  {0.5, q3}, {0.5, f.UpperWhisker}, {0.5, q3},
                                 {0.2, q3},  {0.2, med}, {0.8, med}};
  for (const auto& p : outline) AddPoint(d.OutlineX, d.OutlineY, x + p[0], p[1]);
  AddPoint(d.MeanX, d.MeanY, x + 0.2, static_cast<double>(f.Mean));
  AddPoint(d.MeanX, d.MeanY, x + 0.8, static_cast<double>(f.Mean));
  const auto addOutliers = [&](a1d& X, a1d& Y, const a1d& values) {
    if (values.empty()) return;
    if (!X.empty()) AddPoint(X, Y, kNaN, kNaN);
    for (double v : values) AddPoint(X, Y, x + 0.5, v);
  };
  addOutliers(d.MildX, d.MildY, f.Mild);
  addOutliers(d.ExtremeX, d.ExtremeY, f.Extreme);
}

// The chart of the boxes: the x axis names each box under it, the value axis runs between round ticks that hold
// every point drawn.
void WriteBoxChart(IOutBufSheet& out, const TBoxChartData& d, const a1s& Names) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const a1d* y : {&d.OutlineY, &d.MeanY, &d.MildY, &d.ExtremeY})
    for (double v : *y)
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
  const double margin = (hi - lo) * 0.05;
  const TAxisScale axis = RoundAxisScale(lo - margin, hi + margin);
  out.BeginChart("", 1);
  out.SetChartAxis(kValueAxis, "", 2, axis.Min, axis.Max);
  out.SetChartAxisUnit(kValueAxis, axis.Unit);
  out.SetChartAxis(kCategoryAxis, "", 2, 0.5, static_cast<double>(Names.size()) + 0.5);
  out.SetChartAxisUnit(kCategoryAxis, 1);
  out.SetChartCategories(kCategoryAxis, Names);
  out.AddLineSeries(d.OutlineY, d.OutlineX, "Box", 0, 255, 0, 0, -1, -1);
  out.SetSeriesKind(serScatterLines, -1);
  out.SetSeriesColor(0, -1);
  out.AddLineSeries(d.MeanY, d.MeanX, "Mean Line", 0, 255, 0, 0, -1, -1);
  out.SetSeriesKind(serScatterLines, -1);
  out.SetSeriesColor(255, -1);
  if (!d.MildY.empty()) {
    out.AddScatterSeries(d.MildY, d.MildX, "Mild outliers", 2);
    out.SetSeriesColor(0xFFFFFF, -1);
  }
  if (!d.ExtremeY.empty()) {
    out.AddScatterSeries(d.ExtremeY, d.ExtremeX, "Extreme outliers", 3);
    out.SetSeriesColor(0, -1);
  }
  out.EndChart(TBufRect{0, 0, 11, 25});
  out.NextRow(25);
}

}  // namespace

TBoxFigure ComputeBoxFigure(a1d x) {
  TBoxFigure f;
  std::sort(x.begin(), x.end());
  const std::size_t m = x.size();
  f.Median = m % 2 == 1 ? static_cast<Extended>(x[m / 2]) : (static_cast<Extended>(x[m / 2 - 1]) + x[m / 2]) / 2;
  f.Q1 = InterpolateQuantile(x, 0.25L);
  f.Q3 = InterpolateQuantile(x, 0.75L);
  const Extended iqr = f.Q3 - f.Q1;
  f.LowerInner = f.Q1 - 1.5L * iqr;
  f.UpperInner = f.Q3 + 1.5L * iqr;
  f.LowerOuter = f.Q1 - 3 * iqr;
  f.UpperOuter = f.Q3 + 3 * iqr;
  // The lower quartile lies within the fences, so both searches find a value.
  f.LowerWhisker = *std::lower_bound(x.begin(), x.end(), static_cast<double>(f.LowerInner),
                                     [&](double v, double) { return v < f.LowerInner; });
  f.UpperWhisker = *(std::upper_bound(x.begin(), x.end(), static_cast<double>(f.UpperInner),
                                      [&](double, double v) { return f.UpperInner < v; }) -
                     1);
  Extended sum = 0;
  for (double v : x) {
    sum += v;
    if (v < f.LowerOuter || v > f.UpperOuter)
      f.Extreme.push_back(v);
    else if (v < f.LowerInner || v > f.UpperInner)
      f.Mild.push_back(v);
  }
  f.Mean = sum / static_cast<Extended>(m);
  return f;
}

const TProcedureSetup& BoxPlotSetup10001() {
  static const TProcedureSetup setup{
      10001,
      "qnt.chart.box",
      "qnt.chart.box",
      "qnt.chart.box.descr",
      10001,
      {ColumnsRow()},
      {},
      &DoCharts_Box};
  return setup;
}

namespace {

// The columns of input row 0 (at least two values) with their names; false after the read-error box.
bool ReadBoxColumns(const TRunContext& Context, a2d& Data, a1s& Names) {
  if (!ReadColumnList(Context, Data, Names, 2)) return false;
  for (std::size_t k = 0; k < Data.size(); ++k)
    Names[k] = LabelledSeriesName(Context.LabelsInFirstRow, k < Names.size() ? Names[k] : "", k, TUnnamed::VarN);
  Names.resize(Data.size());
  return true;
}

// The chart of the boxes over the table of their figures. A column of one value is listed with that value as
// its mean, quartiles and median, not drawn (the reader leaves out columns without values).
void WriteBoxPlot(IOutBufSheet& out, const TBoxPlot& Plot, const a1s& Names) {
  const std::vector<TBoxFigure>& figures = Plot.Figures;
  out.BeginSheet(0, "$qnt.chart.box");
  TBoxChartData chart;
  a1s drawn;
  for (std::size_t k = 0; k < figures.size(); ++k)
    if (Plot.Drawn[k]) {
      AddBoxPoints(chart, figures[k], static_cast<int>(drawn.size()));
      drawn.push_back(Names[k]);
    }
  WriteBoxChart(out, chart, drawn);

  out.SetRowBorder(1, 0, bsBottom);
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 6);
  out.WriteRow({"#", "$qnt.series", "$DS_AVERAGE", "Q1", "$DS_MED", "Q3"}, 0, true);
  for (std::size_t k = 0; k < figures.size(); ++k) {
    if (k + 1 == figures.size()) out.SetRowBorder(1, 0, bsBottom);
    const TBoxFigure& f = figures[k];
    out.WriteRow({static_cast<std::int64_t>(k + 1), TCellValue(), static_cast<double>(f.Mean),
                  static_cast<double>(f.Q1), static_cast<double>(f.Median), static_cast<double>(f.Q3)},
                 0, false);
    WriteNameCell(out, 1, 0, Names[k]);
    out.NextRow(1);
  }
  // The table's six columns are fitted to their contents when the report is written.
  out.EnsureColumns(6);
}

}  // namespace

TBoxPlot ComputeBoxPlot(a2d Columns) {
  TBoxPlot plot;
  for (a1d& column : Columns) {
    plot.Drawn.push_back(column.size() > 1);
    plot.Figures.push_back(ComputeBoxFigure(std::move(column)));
  }
  return plot;
}

void DoCharts_Box(const TRunContext& Context) {
  a2d data;
  a1s names;
  RunProcedure(Context, [&] { return ReadBoxColumns(Context, data, names); },
               {{"qnt::DoCharts_Box()",
                 [&] { WriteBoxPlot(Context.Out(), ComputeBoxPlot(std::move(data)), names); }}});
}

}  // namespace numbra
