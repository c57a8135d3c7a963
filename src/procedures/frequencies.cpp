#include "procedures/frequencies.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/catalogue.h"
#include "frame/input_read.h"
#include "frame/messages.h"
#include "frame/procedure_table.h"
#include "frame/report_writer.h"
#include "numeric/arrays.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/spreadsheet.h"
#include "platform/text.h"
#include "procedures/compare_labels.h"
#include "procedures/empty_columns.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

// More intervals than this would be a width far too small for the data, not a table.
constexpr std::int32_t kMaxIntervals = 100000;
// A collected weight this close to zero counts as none.
constexpr double kZeroWeight = 1e-12;

bool IsMissing(double v) { return std::isnan(v); }
bool IsMissing(const std::string& s) { return platform::TrimChars(s, " ").empty(); }

// The optional layer column as texts (blanks kept in place) or as numbers.
void ReadLayer(const TRunContext& Context, std::size_t Row, a1s& Layer) {
  const recSelSource* row = FindSourceRow(Context.Rows, Context.Reference(Row));
  if (row) Layer = row->Texts;
}
void ReadLayer(const TRunContext& Context, std::size_t Row, a1d& Layer) {
  std::string name;
  Context.ReadSeries(Row, Layer, name, true);
}

bool ReadVariables(const TRunContext& Context, std::size_t Row, std::vector<a1s>& Vars, a1s& Names) {
  return ReadSourceTextSeriesList(Context.Rows, Context.Reference(Row), Vars, Names, false, true);
}
bool ReadVariables(const TRunContext& Context, std::size_t Row, std::vector<a1d>& Vars, a1s& Names) {
  return Context.ReadSeriesList(Row, Vars, Names, false, true);
}

// Reads the variables, weights and layers of a run, pairing them case by case. False after the read-error box
// (or a refused read). With WeightsMustBeNumbers a weight cell that holds a text is noted, not counted as 0.
template <class T, class L>
bool ReadFreqData(const TRunContext& Context, std::size_t VarRow, std::size_t WeightRow, std::size_t LayerRow, TFreqData<T, L>& D,
                  bool WeightsMustBeNumbers = false) {
  std::vector<std::vector<T>> vars;
  a1s names;
  if (!ReadVariables(Context, VarRow, vars, names)) {
    Context.Out().CancelRun();
    return false;
  }
  if (const std::size_t k = FirstEmptyColumn(vars, [](const T& v) { return IsMissing(v); }); k != kNoEmptyColumn) {
    ShowEmptyColumn(Context, VarRow, k, names);
    return false;
  }
  if (vars.empty() || vars[0].size() < 2) {
    ShowDataReadError();
    return false;
  }
  std::size_t n = vars[0].size();
  for (const auto& v : vars) n = std::min(n, v.size());
  a1d weights;
  const recSelSource* weightRow = nullptr;
  if (Context.Given(WeightRow)) {
    std::string name;
    Context.ReadSeries(WeightRow, weights, name, true);
    if (WeightsMustBeNumbers) weightRow = FindSourceRow(Context.Rows, Context.Reference(WeightRow));
    n = std::min(n, weights.size());
    if (n < 2) {
      ShowDataReadError();
      return false;
    }
  }
  std::vector<L> layers;
  D.HasLayer = Context.Given(LayerRow);
  if (D.HasLayer) {
    ReadLayer(Context, LayerRow, layers);
    n = std::min(n, layers.size());
    if (n < 2) {
      ShowDataReadError();
      return false;
    }
  }
  D.Vars.assign(vars.size(), {});
  for (std::size_t k = 0; k < vars.size(); ++k)
    D.Names.push_back(
        LabelledSeriesName(Context.LabelsInFirstRow, k < names.size() ? names[k] : std::string(), k, TUnnamed::VarN));
  for (std::size_t i = 0; i < n; ++i) {
    bool missing = D.HasLayer && IsMissing(layers[i]);
    for (const auto& v : vars) missing = missing || IsMissing(v[i]);
    if (missing) continue;
    for (std::size_t k = 0; k < vars.size(); ++k) D.Vars[k].push_back(vars[k][i]);
    const double w = weights.empty() ? 1.0 : weights[i];
    if (weightRow && std::isnan(w) && D.NonNumericWeight.empty() && IsNonNumericCell(*weightRow, 0, i))
      D.NonNumericWeight = SourceCellAddress(*weightRow, 0, i);
    D.Weights.push_back(std::isnan(w) || w < 0 ? 0.0 : w);
    if (D.HasLayer) D.Layers.push_back(layers[i]);
  }
  if (D.Count() < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// The layers of a run: each a name and the cases it holds, in sorted order of the layer values.
struct TLayer {
  std::string Name;
  std::vector<std::size_t> Cases;
};

std::vector<std::size_t> AllCases(std::size_t N) {
  std::vector<std::size_t> all(N);
  std::iota(all.begin(), all.end(), std::size_t{0});
  return all;
}

// Text layers: equal under CompareLabels ("a" and "A", "9" and "9.0") is one layer, named as first met.
std::vector<TLayer> SplitLayers(const a1s& Layers, std::size_t N) {
  std::size_t count = 0;
  const std::vector<std::size_t> group = LabelGroups(std::vector<std::string_view>(Layers.begin(), Layers.begin() + N), count);
  if (!group.empty()) {
    std::vector<TLayer> out(count);
    for (std::size_t i = 0; i < N; ++i) {
      TLayer& layer = out[group[i]];
      if (layer.Cases.empty()) layer.Name = Layers[i];
      layer.Cases.push_back(i);
    }
    return out;
  }
  std::vector<std::size_t> order = AllCases(N);
  SortLabelsSafely(order, [&Layers](std::size_t a, std::size_t b) { return CompareLabels(Layers[a], Layers[b]) < 0; });
  std::vector<TLayer> out;
  for (std::size_t i : order) {
    if (out.empty() || CompareLabels(Layers[out.back().Cases.back()], Layers[i]) != 0) out.push_back({Layers[i], {}});
    out.back().Cases.push_back(i);
  }
  return out;
}

std::vector<TLayer> SplitLayers(const a1d& Layers, std::size_t N) {
  std::vector<std::size_t> order = AllCases(N);
  std::stable_sort(order.begin(), order.end(),
                   [&Layers](std::size_t a, std::size_t b) { return Layers[a] < Layers[b]; });
  std::vector<TLayer> out;
  for (std::size_t i : order) {
    if (out.empty() || Layers[out.back().Cases.back()] != Layers[i])
      out.push_back({platform::FloatToStr(Layers[i]), {}});
    out.back().Cases.push_back(i);
  }
  return out;
}

template <class T, class L>
std::vector<TLayer> Layers(const TFreqData<T, L>& D) {
  if (!D.HasLayer) return {TLayer{"1", AllCases(D.Count())}};
  return SplitLayers(D.Layers, D.Count());
}

// --- report pieces ----------------------------------------------------------------------------------------

void WriteReportHead(IOutBufSheet& out, const std::string& Key, std::size_t N) {
  out.BeginSheet(6, "$" + Key);
  out.WriteTitle("$" + Key, 0);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue("@5@$qnt.bst.nocases"), TCellValue(static_cast<std::int64_t>(N))}, 0, true);
}

void WriteLayerTitle(IOutBufSheet& out, const std::string& Name) {
  out.NextRow(1);
  out.WriteTitle(FormatLangText("qnt.bst.freq.rep.layer", {Name}, true), 0);
}

void WriteTableHeader(IOutBufSheet& out, const std::string& Name) {
  out.SetRowBorder(2, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.WriteRow({TCellValue("@4@" + FormatLangText("qnt.bst.freq.freqdist", {Name}, true))}, 0, true);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue::Literal(Name), TCellValue("$qnt.bst.count"), TCellValue("$qnt.bst.count_cum"),
                TCellValue("$qnt.bst.percent"), TCellValue("$qnt.bst.percent_cum")},
               0, true);
}

// One table row: the label, the count and its cumulative count, and both as fractions of the layer's weight.
void WriteTableRow(IOutBufSheet& out, const TCellValue& Label, double Count, double Cumulative, double Total) {
  out.WriteRow({Label, TCellValue(Count), TCellValue(Cumulative), TCellValue(Count / Total),
                TCellValue(Cumulative / Total)},
               0, true);
}

// The (value, weight) pairs of one variable in one layer.
template <class T>
std::vector<std::pair<T, double>> LayerValues(const std::vector<T>& Var, const a1d& Weights, const TLayer& Layer) {
  std::vector<std::pair<T, double>> v;
  v.reserve(Layer.Cases.size());
  for (std::size_t i : Layer.Cases) v.emplace_back(Var[i], Weights[i]);
  return v;
}

double WeightOf(const std::vector<std::pair<double, double>>& V) {
  double w = 0;
  for (const auto& p : V) w += p.second;
  return w;
}

// The weight of the sorted values in each interval: interval j takes the values not above B[j] that no earlier
// one took; the last interval takes whatever is left.
a1d CountIntervals(const std::vector<std::pair<double, double>>& Sorted, const a1d& B) {
  a1d counts(B.size(), 0.0);
  std::size_t j = 0;
  for (const auto& [value, weight] : Sorted) {
    while (j + 1 < B.size() && value > B[j]) ++j;
    counts[j] += weight;
  }
  return counts;
}

std::string IntervalLabel(const a1d& B, std::size_t J) {
  if (J == 0) return FormatLangText("qnt.bst.freq.out.1", {B[0]}, true);
  return FormatLangText("qnt.bst.freq.out.2", {B[J - 1], B[J]}, true);
}

// --- the discrete tables ----------------------------------------------------------------------------------

TFreqTable DiscreteTable(const TFreqData<std::string, std::string>& D, std::size_t S, const TLayer& Layer) {
  TFreqTable table;
  table.Name = D.Names[S];
  auto values = LayerValues(D.Vars[S], D.Weights, Layer);
  double total = 0;
  for (const auto& p : values) total += p.second;
  table.Total = total;
  if (total == 0) return table;
  std::vector<std::string_view> labels;
  labels.reserve(values.size());
  for (const auto& p : values) labels.emplace_back(p.first);
  std::size_t groups = 0;
  if (const std::vector<std::size_t> group = LabelGroups(labels, groups); !group.empty()) {
    // Each group's count summed in the order of its cases, labelled by its last, as the sort below leaves them.
    a1d counts(groups, 0.0);
    std::vector<std::size_t> last(groups);
    for (std::size_t i = 0; i < values.size(); ++i) {
      counts[group[i]] += values[i].second;
      last[group[i]] = i;
    }
    double cumulative = 0;
    for (std::size_t g = 0; g < groups; ++g) {
      cumulative += counts[g];
      table.Rows.push_back({values[last[g]].first, counts[g], cumulative});
    }
    return table;
  }
  SortLabelsSafely(values, [](const auto& a, const auto& b) { return CompareLabels(a.first, b.first) < 0; });
  double cumulative = 0;
  for (std::size_t i = 0; i < values.size();) {
    double count = 0;
    std::size_t last = i;
    for (; last < values.size() && CompareLabels(values[i].first, values[last].first) == 0; ++last)
      count += values[last].second;
    cumulative += count;
    table.Rows.push_back({values[last - 1].first, count, cumulative});
    i = last;
  }
  return table;
}

// --- the continuous tables --------------------------------------------------------------------------------

// An option as the text the user gave (numbers as their text).
std::string OptionText(const std::vector<TAdvOptValue>& Options, std::size_t Index) {
  if (Index >= Options.size()) return {};
  const TVariant& v = Options[Index].Value;
  if (const auto* s = std::get_if<std::string>(&v)) return std::string(platform::TrimChars(*s, " "));
  if (const auto* d = std::get_if<double>(&v)) return platform::FloatToStr(*d);
  if (const auto* i = std::get_if<std::int32_t>(&v)) return platform::IntToStr(*i);
  return {};
}

// False after the "qnt.param_err" box.
bool ReadContinuousOptions(const std::vector<TAdvOptValue>& Options, TContinuousOptions& O) {
  std::string text;
  if (!AdvOptInteger(Options, 0, 5, O.Intervals, text) || O.Intervals < 2 || O.Intervals > kMaxIntervals) {
    ShowParamError("qnt.bst.freq.bins_n", text);
    return false;
  }
  const std::pair<std::size_t, const char*> fields[] = {{1, "qnt.bst.freq.minval"}, {2, "qnt.bst.freq.width"}};
  for (const auto& [index, key] : fields) {
    const std::string t = OptionText(Options, index);
    double value = kNaN;
    if (!t.empty() && !platform::TryStrToFloat(t, value)) {
      ShowParamError(key, t);
      return false;
    }
    (index == 1 ? O.Minimum : O.Width) = t.empty() ? kNaN : value;
  }
  // A width of zero or below gives no intervals at all.
  if (!std::isnan(O.Width) && !(O.Width > 0)) {
    ShowParamError("qnt.bst.freq.width", OptionText(Options, 2));
    return false;
  }
  return true;
}

TFreqTable ContinuousTable(const TFreqData<double, double>& D, std::size_t S, const TLayer& Layer,
                           const TContinuousOptions& O, bool& MinimumShown) {
  TFreqTable table;
  table.Name = D.Names[S];
  auto values = LayerValues(D.Vars[S], D.Weights, Layer);
  const double total = WeightOf(values);
  table.Total = total;
  if (total != 0) {
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const TIntervalBounds b =
        ContinuousBounds(values.front().first, values.back().first, O.Minimum, O.Width, O.Intervals);
    if (b.MinimumAdjusted && !MinimumShown) {
      MinimumShown = true;
      MsgBoxKey("qnt.bst.freq.minval_err", platform::MB_OK, platform::MB_ICONINFORMATION);
    }
    const a1d counts = CountIntervals(values, b.Bounds);
    double cumulative = 0;
    for (std::size_t j = 0; j < counts.size(); ++j) {
      cumulative += counts[j];
      if (std::fabs(counts[j]) > kZeroWeight) table.Rows.push_back({IntervalLabel(b.Bounds, j), counts[j], cumulative});
    }
    if (b.Widened)
      table.Note =
          FormatLangText("qnt.bst.freq.widened", {static_cast<int>(b.Bounds.size() - 1), b.Bounds.back()}, true);
  }
  return table;
}

// --- the histogram ----------------------------------------------------------------------------------------

// A catalogue pattern of numbers ("%g To %g") filled with texts: each bound as the report shows its numbers.
std::string BoundsLabel(const std::string& Key, const a1d& Bounds) {
  std::string pattern = GetLangText(Key, true);
  platform::FormatArgs texts;
  for (std::size_t at = pattern.find("%g"); at != std::string::npos; at = pattern.find("%g", at + 2)) {
    pattern[at + 1] = 's';
    const double bound = Bounds[std::min(texts.size(), Bounds.size() - 1)];
    texts.emplace_back(platform::FormatValue(platform::Variant(bound), FloatNumberFormat()));
  }
  return platform::Format(pattern, texts);
}

// The label of histogram bin J (not the last): its bounds in the report's number format, computed from the data
// or given by the user.
std::string HistogramBinLabel(const a1d& B, std::size_t J) {
  if (J == 0) return BoundsLabel("qnt.bst.freq.out.1", {B[0]});
  return BoundsLabel("qnt.bst.freq.out.2", {B[J - 1], B[J]});
}

TFreqTable HistogramTable(const TFreqData<double, double>& D, std::size_t S, const TLayer& Layer,
                          const THistogramOptions& O) {
  TFreqTable table;
  table.Name = D.Names[S];
  auto values = LayerValues(D.Vars[S], D.Weights, Layer);
  const double total = WeightOf(values);
  table.Total = total;
  if (total == 0) return table;
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  a1d bounds = O.Bins;
  if (bounds.empty()) {
    a1d sorted;
    for (const auto& p : values) sorted.push_back(p.first);
    bounds = HistogramBounds(sorted);
  } else {
    bounds.push_back(values.back().first + 1000);
  }
  const a1d counts = CountIntervals(values, bounds);
  a1s labels(counts.size());
  a1d cumulative(counts.size());
  for (std::size_t j = 0; j < counts.size(); ++j) {
    labels[j] = j + 1 == counts.size() ? GetLangText("qnt.bst.freq.more", true) : HistogramBinLabel(bounds, j);
    cumulative[j] = counts[j] + (j > 0 ? cumulative[j - 1] : 0);
  }
  std::vector<std::size_t> order = AllCases(counts.size());
  if (O.Pareto)
    std::stable_sort(order.begin(), order.end(),
                     [&counts](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
  for (std::size_t j : order)
    if (!O.HideEmpty || std::fabs(counts[j]) > kZeroWeight) table.Rows.push_back({labels[j], counts[j], cumulative[j]});

  // The chart's columns stand in the table's order (Pareto: by count), each labelled as its row; an empty bin the
  // table hides keeps its place in the chart.
  for (std::size_t j : order) {
    table.ChartCounts.push_back(counts[j]);
    table.ChartLabels.push_back(labels[j]);
  }
  return table;
}

// The histogram's chart of one table, its columns in the table's order.
void WriteHistogramChart(IOutBufSheet& out, const TFreqTable& Table) {
  const std::string countText = GetLangText("qnt.bst.count", true);
  out.BeginChart(GetLangText("qnt.bst.histogram", true), 0);
  out.SetChartAxis(kValueAxis, countText, 2, 0,
                   1.1 * *std::max_element(Table.ChartCounts.begin(), Table.ChartCounts.end()));
  out.AddColumnSeries(Table.ChartCounts, {}, countText, 0, 0, 1);
  out.SetChartCategories(kCategoryAxis, Table.ChartLabels);
  out.EndChart(TBufRect{0, 0, 7, 20});
  out.NextRow(21);
}

// False after the read-error or duplicate-bin box.
bool ReadHistogramBins(const TRunContext& Context, a1d& Bins) {
  if (!Context.Given(1)) return true;
  std::string name;
  Context.ReadSeries(1, Bins, name, false);
  if (Bins.size() < 2) {
    ShowDataReadError();
    return false;
  }
  std::sort(Bins.begin(), Bins.end());
  for (std::size_t i = 1; i < Bins.size(); ++i)
    if (Bins[i] == Bins[i - 1]) {
      const std::string text = FormatLangText(
          "qnt.param_err", {"Bin[" + std::to_string(i) + "]", "Bin[" + std::to_string(i - 1) + "]"}, true);
      MsgBoxText(text, "", platform::MB_ICONINFORMATION);
      return false;
    }
  return true;
}

// The report of a frequency procedure of Kind: the head, then per layer the tables of every variable.
void WriteFreqReport(IOutBufSheet& out, const std::string& Key, TFreqKind Kind, const TFreqReport& Report) {
  WriteReportHead(out, Key, Report.Cases);
  for (const TFreqLayer& layer : Report.Layers) {
    WriteLayerTitle(out, layer.Name);
    for (const TFreqTable& t : layer.Tables) {
      WriteTableHeader(out, t.Name);
      if (Kind == TFreqKind::Continuous) {
        if (t.Total != 0) {
          for (const TFreqRow& r : t.Rows) WriteTableRow(out, r.Label, r.Count, r.Cumulative, t.Total);
          if (!t.Note.empty()) out.WriteRow({TCellValue(t.Note)}, 0, true);
        }
        out.NextRow(1);
        continue;
      }
      if (t.Total == 0) continue;
      for (const TFreqRow& r : t.Rows)
        WriteTableRow(out, Kind == TFreqKind::Discrete ? TCellValue::Literal(r.Label) : TCellValue(r.Label), r.Count,
                      r.Cumulative, t.Total);
      if (Kind == TFreqKind::Histogram) WriteHistogramChart(out, t);
    }
  }
}

// Runs a frequency procedure: Read fills the cases (false ends the run), then the guarded step Where: Compute
// of the cases and the report. A weight that is not a number stops it before the head, so no report counts it.
template <class T, class L>
void RunFreqProcedure(const TRunContext& Context, const std::string& Where, const std::string& Key, TFreqKind Kind,
                      const TFreqData<T, L>& D, const TReadStep& Read, const std::function<TFreqReport()>& Compute) {
  RunProcedure(Context, Read, {{Where, [&] {
                                  if (!D.NonNumericWeight.empty())
                                    throw std::runtime_error(
                                        FormatLangText("qnt.bst.freq.weight_err", {D.NonNumericWeight}, true));
                                  WriteFreqReport(Context.Out(), Key, Kind, Compute());
                                }}});
}

}  // namespace

// --- bounds -----------------------------------------------------------------------------------------------

TIntervalBounds ContinuousBounds(double Lo, double Hi, double A, double D, std::int32_t E) {
  TIntervalBounds r;
  const Extended lo = Lo, hi = Hi;
  Extended a = A, d = D;
  Extended e = E;
  if (std::isnan(A) && std::isnan(D)) {
    d = (hi - lo) / (e - 1);
    a = lo - d / 2;
  } else if (std::isnan(A)) {
    if (hi - lo > e * d) {
      a = lo - d / 2;
      e = std::ceil((hi + lo - 2 * a) / d);
    } else {
      a = lo - (e * d - (hi - lo)) / 2;
    }
  } else {
    if (a > lo) {
      a = lo;
      r.MinimumAdjusted = true;
    }
    if (std::isnan(D))
      d = (hi + lo - 2 * a) / (e - 1);
    else if (hi - lo > e * d)
      e = std::ceil((hi + lo - 2 * a) / d);
    // A minimum far below the data leaves the largest values above the last bound: more intervals count them.
    if (d > 0 && a + e * d < hi) {
      e = std::ceil((hi - a) / d);
      r.Widened = true;
    }
  }
  if (e > kMaxIntervals) throw std::runtime_error(FormatLangText("qnt.bst.freq.too_many", {kMaxIntervals}, true));
  if (!(e >= 1)) e = 1;
  const auto count = static_cast<std::size_t>(e);
  r.Bounds.resize(count + 1);
  r.Bounds[0] = static_cast<double>(a);
  for (std::size_t j = 1; j <= count; ++j) r.Bounds[j] = static_cast<double>(r.Bounds[j - 1] + d);
  // Sums of the width may fall a rounding short of the largest value; one more interval takes it.
  if (d > 0 && r.Bounds.back() < Hi && r.Bounds.size() <= static_cast<std::size_t>(kMaxIntervals)) {
    r.Bounds.push_back(static_cast<double>(r.Bounds.back() + d));
  }
  return r;
}

a1d HistogramBounds(const a1d& Sorted) {
  const std::size_t m = Sorted.size();
  if (m == 0) return {};
  const double hi = Sorted.back();
  if (m - 1 <= 1) return {Sorted.front(), hi + 1000};
  const auto r = static_cast<std::size_t>(std::trunc(std::log2(static_cast<double>(m - 1))));
  // The bounds are the smallest value and the quantiles themselves: truncated to whole numbers they left data
  // between 1.6 and 5.1 in bins such as "1 To 1". Equal quantiles (tied values) give one bound, never a bin of
  // no width.
  a1d b{Sorted[0]};
  for (std::size_t j = 1; j < r; ++j) {
    // The smallest t >= 1 with t / m >= j / r, then the value interpolated at x m = j m / r.
    std::size_t t = std::max<std::size_t>(1, (j * m + r - 1) / r);
    t = std::min(t, m - 2);
    const Extended xm = static_cast<Extended>(j) * m / r;
    const double bound = static_cast<double>(Sorted[t] + (Sorted[t + 1] - Sorted[t]) * (xm - (t - 1)));
    if (bound > b.back()) b.push_back(bound);
  }
  b.push_back(hi + 1000);
  return b;
}

// --- procedures -------------------------------------------------------------------------------------------

template <class T, class L, class TableFn>
TFreqReport ComputeLayers(const TFreqData<T, L>& D, TableFn Table) {
  TFreqReport report;
  report.Cases = D.Count();
  for (const TLayer& layer : Layers(D)) {
    TFreqLayer l{layer.Name, {}};
    Table(layer, l.Tables);
    report.Layers.push_back(std::move(l));
  }
  return report;
}

TFreqReport ComputeDiscreteFrequencies(const TFreqData<std::string, std::string>& D) {
  return ComputeLayers(D, [&D](const TLayer& layer, std::vector<TFreqTable>& Tables) {
    for (std::size_t s = 0; s < D.Vars.size(); ++s) Tables.push_back(DiscreteTable(D, s, layer));
  });
}

TFreqReport ComputeContinuousFrequencies(const TFreqData<double, double>& D, const TContinuousOptions& O) {
  return ComputeLayers(D, [&](const TLayer& layer, std::vector<TFreqTable>& Tables) {
    bool minimumShown = false;  // once per layer
    for (std::size_t s = 0; s < D.Vars.size(); ++s) Tables.push_back(ContinuousTable(D, s, layer, O, minimumShown));
  });
}

TFreqReport ComputeHistogram(const TFreqData<double, double>& D, const THistogramOptions& O) {
  return ComputeLayers(D, [&](const TLayer& layer, std::vector<TFreqTable>& Tables) {
    for (std::size_t s = 0; s < D.Vars.size(); ++s) Tables.push_back(HistogramTable(D, s, layer, O));
  });
}

void DoBSTFreqTables_Discr(const TRunContext& Context) {
  TFreqData<std::string, std::string> d;
  RunFreqProcedure(
      Context, "qnt::DoBSTFreqTables_Discr()", "qnt.bst.freq.short", TFreqKind::Discrete, d,
      [&] { return ReadFreqData(Context, 0, 1, 2, d, true); }, [&d] { return ComputeDiscreteFrequencies(d); });
}

void DoBSTFreqTables_Cont(const TRunContext& Context) {
  TContinuousOptions options;
  TFreqData<double, double> d;
  RunFreqProcedure(
      Context, "qnt::DoBSTFreqTables_Cont()", "qnt.bst.freq.short", TFreqKind::Continuous, d,
      [&] { return ReadContinuousOptions(Context.Options, options) && ReadFreqData(Context, 0, 1, 2, d, true); },
      [&] { return ComputeContinuousFrequencies(d, options); });
}

void DoBSTHistogram(const TRunContext& Context) {
  THistogramOptions options;
  TFreqData<double, double> d;
  RunFreqProcedure(
      Context, "qnt::DoBSTHistogram()", "qnt.bst.histogram", TFreqKind::Histogram, d,
      [&] {
        options.Pareto = AdvOptBool(Context.Options, 0, false);
        options.HideEmpty = AdvOptBool(Context.Options, 1, true);
        return ReadFreqData(Context, 0, 2, 3, d, true) && ReadHistogramBins(Context, options.Bins);
      },
      [&] { return ComputeHistogram(d, options); });
}

// --- run handlers -----------------------------------------------------------------------------------------

namespace {

TInputRowSetup OptionalRow(const char* Key, std::uint32_t Extra = 0) {
  return {skRange | skDataRange | Extra, Key, std::string(Key) + ".descr"};
}

}  // namespace

const TProcedureSetup& FreqTablesSetupDiscrete() {
  // The layer row holds labels, so it is read as texts.
  static const TProcedureSetup setup{
      1009,
      "qnt.bst.freq.short",
      "qnt.bst.freq.short",
      "qnt.bst.freq.descr",
      1010,
      {{kColumnsRowKind | skText, "qnt.bst.freq.discrvar", "qnt.bst.freq.discrvar.descr"},
       OptionalRow("qnt.bst.freq.freqvar"),
       OptionalRow("qnt.bst.freq.layervar", skText)},
      {},
      &DoBSTFreqTables_Discr};
  return setup;
}

const TProcedureSetup& FreqTablesSetupContinuous() {
  static const TProcedureSetup setup{
      1009,
      "qnt.bst.freq.short",
      "qnt.bst.freq.short",
      "qnt.bst.freq.descr",
      1010,
      {{kColumnsRowKind, "qnt.bst.freq.contvar", "qnt.bst.freq.contvar.descr"},
       OptionalRow("qnt.bst.freq.freqvar"),
       OptionalRow("qnt.bst.freq.layervar")},
      {{"qnt.bst.freq.bins_n", TVariant(std::int32_t{5}), 0, {}},
       {"qnt.bst.freq.minval", TVariant(std::string()), 0, {}},
       {"qnt.bst.freq.width", TVariant(std::string()), 0, {}}},
      &DoBSTFreqTables_Cont};
  return setup;
}

const TProcedureSetup& HistogramSetup1014() {
  static const TProcedureSetup setup{
      1014,
      "qnt.bst.histogram",
      "qnt.bst.histogram",
      "qnt.bst.histogram.descr",
      1014,
      {{kColumnsRowKind, "qnt.bst.freq.contvar", "qnt.bst.freq.contvar.descr"},
       OptionalRow("qnt.bst.freq.bins_var"),
       OptionalRow("qnt.bst.freq.freqvar"),
       OptionalRow("qnt.bst.freq.layervar")},
      {{"qnt.bst.pareto", TVariant(false), 0, {}}, {"qnt.bst.ds.hist.bins0", TVariant(true), 0, {}}},
      &DoBSTHistogram};
  return setup;
}

void RunFreqTablesHandler() {
  const int answer = MsgBoxKey("qnt.bst.freq.vartype", platform::MB_YESNO, platform::MB_ICONQUESTION);
  if (answer == platform::IDYES)
    RunCommonHandler(FreqTablesSetupDiscrete());
  else
    RunCommonHandler(FreqTablesSetupContinuous(), true);
}

}  // namespace numbra
