#include "procedures/descriptive_stats.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "frame/catalogue.h"
#include "frame/input_read.h"
#include "frame/messages.h"
#include "frame/run_outcome.h"
#include "numeric/arrays.h"
#include "numeric/series_stats.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

constexpr const char* kWhere = "qnt::DoDescriptiveStats()";

// The options of 1001 and 1013, in position order.
std::vector<TOptionSetup> DescriptiveStatsOptions() {
  return {{"qnt.bst.ds.ao.0", TVariant(false), 0, {}},
          {"qnt.bst.ds.ao.1", TVariant(false), 0, {}},
          {"qnt.bst.ds.ao.2", TVariant(std::int32_t{10}), 0, {}}};
}

// The statistics block of one series: rows 0 to 16 under its title.
void WriteStatisticsBlock(IOutBufSheet& out, const SData& s) {
  out.WriteTextColumn(0, 0, {"DS_SER_LEN", "DS_AVERAGE"}, fsItalic, 0, true);
  const std::string mean = GetLangText("DS_AVERAGE", true);
  out.WriteTextColumn(0, 2, {mean + " LCL", mean + " UCL"}, fsItalic, 0, false);
  out.WriteTextColumn(0, 4,
                      {"DS_VAR", "DS_STDDEV", "DS_STDERR", "DS_MIN", "DS_MAX", "DS_RANGE", "SUM", "DS_SUMERR",
                       "DS_SQ_SUM", "DS_COR_SQ_SUM", "DS_GEOM_MEAN", "DS_HARM_MEAN", "DS_MODE"},
                      fsItalic, 0, true);
  out.WriteTextColumn(2, 0,
                      {"DS_SKEW", "DS_SKEW_ERR", "DS_KURT", "DS_KURT_ERR", "DS_G1", "DS_G2", "DS_CO_VAR",
                       "DS_MEAN_DEV", "DS_M2", "DS_M3", "DS_M4", "DS_MED", "DS_MEDERR"},
                      fsItalic, 0, true);
  // The upper quartile is labelled Q3 (not Q2, which names the median).
  const std::string percentile = GetLangText("qnt.Percentile", true);
  out.WriteTextColumn(2, 13, {percentile + " 25% (Q1)", percentile + " 75% (Q3)", "IQR", "MAD"}, fsItalic, 0,
                      false);
  out.SetCellNote(0, 2, GetLangText("DS_LCL", true));
  out.SetCellNote(0, 3, GetLangText("DS_UCL", true));
  out.SetCellNote(2, 10, GetLangText("qnt.ds.m2ex", true));
  out.SetCellNote(2, 11, GetLangText("qnt.ds.m3ex", true));
  out.SetCellNote(2, 12, GetLangText("qnt.ds.m4ex", true));

  out.WriteInteger(1, 0, s.Count, false);
  WriteNumberColumn(out, 1, 1,
                    {s.Mean, s.LCL, s.UCL, s.Variance, s.StdDev, s.StdErr, s.Min, s.Max, s.Range, s.Sum,
                     s.SumStdErr, s.SumSquares, s.SumSqDev, s.GeometricMean, s.HarmonicMean, s.Mode});
  WriteNumberColumn(out, 3, 0,
                    {s.Skewness, s.SkewnessStdErr, s.Kurtosis, s.KurtosisStdErr, s.SkewnessG1, s.KurtosisG2,
                     s.CoefVariation, s.MeanAbsDev, s.M2, s.M3, s.M4, s.Median, s.MedianStdErr, s.Q1, s.Q3,
                     s.Q3 - s.Q1, s.MedianAbsDev});
}

}  // namespace

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& DescriptiveStatsSetup1001() {
  static const TProcedureSetup setup{
      1001,
      "qnt.DS",
      "qnt.DS",
      "qnt.bst.ds.descr",
      1001,
      {ColumnsRow()},
      DescriptiveStatsOptions(),
      &DoDescriptiveStats_Pre1};
  return setup;
}

const TProcedureSetup& DescriptiveStatsSetup1013() {
  static const TProcedureSetup setup{
      1013,
      "qnt.DS",
      "qnt.DS",
      "qnt.bst.ds.descr",
      1001,
      {SeriesRow(), GroupsRow(skText)},
      DescriptiveStatsOptions(),
      &DoDescriptiveStats_Pre2};
  return setup;
}

std::optional<TDSHistogramOptions> ReadDSHistogramOptions(const std::vector<TAdvOptValue>& Options) {
  TDSHistogramOptions o{AdvOptBool(Options, kDSOptHistogram, false), AdvOptBool(Options, kDSOptOverlay, false), 10};
  std::string text;
  if (!AdvOptInteger(Options, kDSOptIntervals, 10, o.Intervals, text) || o.Intervals < kDSMinIntervals ||
      o.Intervals > kDSMaxIntervals) {
    ShowParamError("qnt.bst.ds.ao.2", text);
    return std::nullopt;
  }
  return o;
}

// --- procedures -------------------------------------------------------------------------------------------

namespace {

// 1013: the values of row 0 split by the group labels of row 1, one series a group. Values and labels are read
// with their missing entries kept, so that an observation is paired with its own label and dropped as a whole
// when either is missing. False after the read-error box.
bool ReadGroupedSeries(const TRunContext& Context, ArrayOfSData& Series) {
  a1d values;
  std::string name;
  Context.ReadSeries(0, values, name, true);
  if (CountPresent(values) <= 1) {
    ShowDataReadError();
    return false;
  }
  a1s labels;
  if (const recSelSource* row = FindSourceRow(Context.Rows, Context.Reference(1))) labels = row->Texts;
  const std::size_t n = std::min(values.size(), labels.size());

  // Groups in ascending label order, without regard to case; a group keeps the spelling met first.
  std::map<std::string, std::size_t, platform::CaseInsensitiveLess> groupOf;
  std::size_t pairs = 0;
  TLeftOutRows leftOut;
  for (std::size_t k = 0; k < n; ++k) {
    const bool value = !std::isnan(values[k]), label = !labels[k].empty();
    leftOut.Total += value || label;
    if (value != label && leftOut.LeftOut++ == 0) leftOut.First = k;
    if (!value || !label) continue;
    ++pairs;
    groupOf.emplace(labels[k], 0);
  }
  NoteLeftOutRows(leftOut);
  if (pairs <= 1) {
    ShowDataReadError();
    return false;
  }
  const std::string seriesName =
      LabelledSeriesName(Context.LabelsInFirstRow, name, 0, TUnnamed::VarN, Context.Reference(0));
  Series.reserve(groupOf.size());
  for (auto& [label, index] : groupOf) {
    index = Series.size();
    Series.emplace_back();
    Series.back().Name = seriesName + " - " + label;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (std::isnan(values[k]) || labels[k].empty()) continue;
    Series[groupOf.find(labels[k])->second].Values.push_back(values[k]);
  }
  return true;
}

// The head of the report: the sheet and the level of the confidence limits.
void WriteReportHead(IOutBufSheet& out, double Alpha) {
  out.BeginSheet(4, "$qnt.DS");
  out.WriteText(0, 0, "$qnt.ci_level", fsItalic, 0);
  out.WriteNumber(1, 0, Alpha, true);
  out.NextRow(1);
}

// One statistics block per series that has values (and a histogram on request), each series computed as its
// block comes and emptied once written. The sheet is begun with the first such series, so a run without one
// writes nothing.
void ReportDescriptiveStats(IOutBufSheet& out, ArrayOfSData& Series, const TDSHistogramOptions& Histogram,
                            double Alpha) {
  out.BeginWork();
  out.SetProgress(-1);
  bool sheetBegun = false;
  const std::size_t count = Series.size();
  for (std::size_t i = 0; i < count; ++i) {
    out.SetProgress(static_cast<std::int32_t>(i * 100 / count));
    if (Series[i].Values.empty()) continue;
    if (!sheetBegun) {
      WriteReportHead(out, Alpha);
      sheetBegun = true;
    }
    WriteDescriptiveStatsBlock(out, ComputeDescriptiveStats(std::move(Series[i]), Alpha), i, Histogram);
  }
}


}  // namespace

bool ReadNamedColumns(const TRunContext& Context, ArrayOfSData& Series) {
  a2d data;
  a1s names;
  if (!ReadColumnList(Context, data, names, 2)) return false;
  Series = NamedSeries(Context.LabelsInFirstRow, data, names);
  return true;
}

std::function<bool(ArrayOfSData& Series)> GivenSeries(ArrayOfSData& Series) {
  return [&Series](ArrayOfSData& Read) {
    Read = std::move(Series);
    return true;
  };
}

void RunSeriesReport(const TRunContext& Context, const std::string& Where,
                     const std::function<bool(ArrayOfSData& Series)>& Read, const TSeriesReportWriter& Write) {
  ArrayOfSData series;
  TDSHistogramOptions histogram;
  RunProcedure(
      Context,
      [&] {
        if (!Read(series)) return false;
        const std::optional<TDSHistogramOptions> options = ReadDSHistogramOptions(Context.Options);
        if (options) histogram = *options;
        return options.has_value();
      },
      {{Where, [&] { Write(Context.Out(), series, histogram, Context.Alpha); }}});
}

void DoDescriptiveStats_Pre1(const TRunContext& Context) {
  RunSeriesReport(
      Context, kWhere, [&Context](ArrayOfSData& Series) { return ReadNamedColumns(Context, Series); },
      ReportDescriptiveStats);
}

void DoDescriptiveStats_Pre2(const TRunContext& Context) {
  RunSeriesReport(
      Context, kWhere, [&Context](ArrayOfSData& Series) { return ReadGroupedSeries(Context, Series); },
      ReportDescriptiveStats);
}

void DoDescriptiveStats(const TRunContext& Context, ArrayOfSData& Series) {
  RunSeriesReport(Context, kWhere, GivenSeries(Series), ReportDescriptiveStats);
  Series.clear();
}

SData ComputeDescriptiveStats(SData Series, double Alpha) {
  CalcDescriptiveStats(Series, 3, Alpha);
  Series.Deviations.clear();
  Series.SquaredDeviations.clear();
  return Series;
}

void WriteDescriptiveStatsBlock(IOutBufSheet& Out, const SData& Stats, std::size_t Index,
                                const TDSHistogramOptions& Histogram) {
  Out.ReserveRows(std::max(Stats.Count + 2, 16) + 2 + (Histogram.Plot ? 20 : 0));
  Out.WriteTitle(FormatLangText("SERIES_N", {static_cast<int>(Index + 1)}, true) + " (" + Stats.Name + ")", 0);
  WriteStatisticsBlock(Out, Stats);
  Out.NextRow(17);
  if (Histogram.Plot && WriteDSHistogram(Out, Stats, Histogram.Overlay, TBufRect{0, 0, 7, 20}, Histogram.Intervals))
    Out.NextRow(20);
}

// --- histogram --------------------------------------------------------------------------------------------

TDSHistogramBins DSHistogramBins(const SData& Series, std::int32_t Intervals) {
  TDSHistogramBins bins;
  const Extended mn = Series.Min;
  const Extended mx = Series.Max;
  std::size_t binCount = 1;
  if (Series.Count <= 1 || mx == mn) {
    // All values equal: one bin centred on the value, as wide as two units of its second significant digit.
    bins.Width = mn == 0 ? 1 : 2 * std::pow(10.0L, std::floor(std::log10(std::fabs(mn))) - 1);
    bins.Start = mn - bins.Width / 2;
  } else {
    const std::int32_t k = std::max<std::int32_t>(1, std::min(Series.Count, Intervals));
    const Extended h = (mx - mn) / k / 2;
    // The rounding digit: two significant digits of the half-width, kept inside the digit type's range.
    const Extended digit = std::clamp<Extended>(std::trunc(std::log10(h)) - 1, -128, 127);
    const auto d = static_cast<std::int8_t>(digit);
    bins.Width = 2 * CeilToDigit(d, h);
    bins.Start = FloorToDigit(d, mn - bins.Width / 2);
    const Extended end = CeilToDigit(d, mx + bins.Width / 2);
    // A quotient within rounding noise of a whole number is that number (4.8 / 0.8 is 6 bins, not 7).
    const Extended q = (end - bins.Start) / bins.Width;
    const Extended whole = std::nearbyint(q);
    const Extended bins_ = std::fabs(q - whole) <= 1e-9L * whole ? whole : std::ceil(q);
    binCount = static_cast<std::size_t>(std::max<Extended>(1, bins_));
  }
  bins.Edges.resize(binCount + 1);
  bins.Centres.resize(binCount);
  bins.Counts.assign(binCount, 0.0);
  for (std::size_t j = 0; j <= binCount; ++j)
    bins.Edges[j] = static_cast<double>(bins.Start + static_cast<Extended>(j) * bins.Width);
  for (std::size_t j = 0; j < binCount; ++j)
    bins.Centres[j] = static_cast<double>(bins.Start + bins.Width / 2 + static_cast<Extended>(j) * bins.Width);
  // A value goes to the last bin whose lower edge it reaches, so a value on an edge counts in the upper bin;
  // comparing with the edges themselves keeps a value on an edge from slipping down by a rounding of the quotient.
  for (double v : Series.Values) {
    const auto above = std::upper_bound(bins.Edges.begin(), bins.Edges.end() - 1, v);
    const std::size_t j = above == bins.Edges.begin() ? 0 : static_cast<std::size_t>(above - bins.Edges.begin()) - 1;
    bins.Counts[std::min(j, binCount - 1)] += 1;
  }
  return bins;
}

namespace {

// The normal curve over the columns as expected counts: n times the bin width times the normal density at each
// bin's centre, so that it reads on the same axis as the columns. A line over the columns' categories is drawn at
// the bins' centres, so the density is taken at each centre. (An XY curve over the columns would need a value
// axis of its own, which not every spreadsheet program draws over a column chart.)
a1d ExpectedNormalCounts(const SData& Series, const TDSHistogramBins& Bins) {
  a1d expected(Bins.Centres.size());
  const Extended scale = static_cast<Extended>(Series.Count) * Bins.Width * 0.3989422804014327L / Series.StdDev;
  for (std::size_t j = 0; j < expected.size(); ++j) {
    const Extended dx = Bins.Centres[j] - Series.Mean;
    expected[j] = static_cast<double>(scale * std::exp(-dx * dx / (2 * Series.Variance)));
  }
  return expected;
}

}  // namespace

bool WriteDSHistogram(IOutBufSheet& Out, const SData& Series, bool Overlay, TBufRect Place, std::int32_t Intervals) {
  // A column without spread (equal values, a single one, or a range lost in the rounding of its values) has no
  // histogram: the box says so.
  if (HasNoSpread(Series)) {
    MsgBoxText(FormatLangText("qnt.bst.ds.novar", {Series.Name}, true), "", platform::MB_ICONEXCLAMATION);
    return false;
  }
  const std::string countTitle = GetLangText("qnt.bst.ds.hist.l", true);
  Out.BeginChart(FormatLangText("qnt.bst.ds.hist", {Series.Name}, true), 0);
  Out.SetChartAxis(kValueAxis, countTitle, 1, kNaN, kNaN);
  Out.SetChartAxis(kCategoryAxis, GetLangText("value", true), 2, kNaN, kNaN);

  const TDSHistogramBins bins = DSHistogramBins(Series, Intervals);
  double top = *std::max_element(bins.Counts.begin(), bins.Counts.end());
  Out.AddColumnSeries(bins.Counts, bins.Centres, Series.Name, 0, 100, 1);
  Out.SetSeriesColor(0xFF0000, -1);

  if (Overlay && std::isgreater(Series.Variance, 0.0L)) {
    const a1d curve = ExpectedNormalCounts(Series, bins);
    Out.AddLineSeries(curve, bins.Centres, GetLangText("qnt.bst.ds.hist.en", true), 0, 255, 0, 1, -1, -1);
    Out.SetSeriesColor(255, -1);
    top = std::max(top, *std::max_element(curve.begin(), curve.end()));  // the curve stays inside the axis
  }
  Out.SetChartAxis(kValueAxis, countTitle, 2, 0, std::ceil(1.2 * top));
  Out.EndChart(Place);
  return true;
}

}  // namespace numbra
