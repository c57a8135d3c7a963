#include "procedures/control_charts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/series_stats.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/series_input.h"

namespace numbra {

namespace {

// D3 at index n and D4 at index n + 24, n = 2 .. 25.
constexpr double kD3D4[50] = {0,     0,     0,     0,     0,     0,     0,     0.076, 0.136, 0.184, 0.223, 0.256, 0.283,
                              0.307, 0.328, 0.347, 0.363, 0.378, 0.391, 0.403, 0.415, 0.425, 0.434, 0.443, 0.451, 0.459,
                              3.267, 2.574, 2.282, 2.114, 2.004, 1.924, 1.864, 1.816, 1.777, 1.744, 1.717, 1.693, 1.672,
                              1.653, 1.637, 1.622, 1.608, 1.597, 1.585, 1.575, 1.566, 1.557, 1.548, 1.541};

// --- reading -----------------------------------------------------------------------------------------------

// The limit multiple of option 0: 0.25 .. 100 standard deviations.
bool ReadSigmas(const std::vector<TAdvOptValue>& Options, double& k) {
  std::string text;
  if (!AdvOptReal(Options, 0, 3, k, text) || !(k >= 0.25 && k <= 100)) {
    ShowParamError("qnt.cc.ao.nosigmas", text);
    return false;
  }
  return true;
}

// Keeps the slots that hold measurements: a gap in the group numbers is no subgroup.
void DropEmptySlots(TSubgroups& g) {
  std::size_t kept = 0;
  for (std::size_t j = 0; j < g.Values.size(); ++j) {
    if (g.Values[j].empty()) continue;
    g.GroupNumbers[kept] = g.GroupNumbers[j];
    if (kept != j) g.Values[kept] = std::move(g.Values[j]);
    ++kept;
  }
  g.Values.resize(kept);
  g.GroupNumbers.resize(kept);
}

// Group numbers (row 0) and measurements (row 1), paired by position with an observation missing either
// dropped; group numbers truncated. False (with its message shown) when the data do not make a chart.
bool ReadSubgroups(const TRunContext& Context, TSubgroups& g) {
  a1d groups;
  a1d& values = g.Measurements;
  std::string groupName;
  Context.ReadSeries(0, groups, groupName, true);
  Context.ReadSeries(1, values, g.Name, true);
  g.Name = LabelledSeriesName(Context.LabelsInFirstRow, g.Name, 1, TUnnamed::VarN, Context.Reference(1));
  const auto n = static_cast<std::size_t>(RemoveMissingPairs(groups, values));
  if (n < 2) {
    ShowDataReadError();
    return false;
  }
  double lo = std::trunc(groups[0]), hi = lo;
  for (double& v : groups) {
    v = std::trunc(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  const double slots = hi - lo + 1;
  if (!(slots <= kMaxSubgroups)) {
    ShowParamError("GROUPS", platform::FloatToStr(slots));
    return false;
  }
  const auto G = static_cast<std::size_t>(slots);
  g.Values.assign(G, {});
  g.GroupNumbers.resize(G);
  for (std::size_t j = 0; j < G; ++j) g.GroupNumbers[j] = lo + static_cast<double>(j);
  for (std::size_t i = 0; i < n; ++i) g.Values[static_cast<std::size_t>(groups[i] - lo)].push_back(values[i]);
  DropEmptySlots(g);
  return true;
}

// Subgroups of single measurements have no variation within them.
bool HasWithinVariation(const TSubgroups& g) {
  return std::any_of(g.Values.begin(), g.Values.end(), [](const a1d& v) { return v.size() > 1; });
}

// The information box of groups whose sizes do not suit the chart.
void ShowGroupSizeError() { MsgBoxKey("qnt.cc.inc_group_size", platform::MB_OK, platform::MB_ICONINFORMATION); }

// Ends a read with the group-size box when the subgroups do not suit the chart.
bool GroupSizesSuit(bool Suit) {
  if (!Suit) ShowGroupSizeError();
  return Suit;
}

// Counts are never negative; a negative one shows the read error.
bool CountsAreValid(const a1d& Counts) {
  if (std::any_of(Counts.begin(), Counts.end(), [](double v) { return v < 0; })) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// Keeps the entries of Values whose Keep flag is set.
void KeepWhere(a1d& Values, const std::vector<bool>& Keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < Values.size(); ++i)
    if (Keep[i]) Values[kept++] = Values[i];
  Values.resize(kept);
}

// Drops the samples whose count, or size where the chart has sizes, is missing; each sample kept keeps its
// number. Counts and sizes are paired by position, cut to the shorter.
void DropMissingSamples(TSamples& In, bool HasSizes) {
  const std::size_t n = HasSizes ? std::min(In.Counts.size(), In.Sizes.size()) : In.Counts.size();
  In.Counts.resize(n);
  In.Numbers.resize(n);
  std::vector<bool> keep(n);
  for (std::size_t i = 0; i < n; ++i) keep[i] = !std::isnan(In.Counts[i]) && !(HasSizes && std::isnan(In.Sizes[i]));
  KeepWhere(In.Counts, keep);
  KeepWhere(In.Numbers, keep);
  if (!HasSizes) return;
  In.Sizes.resize(n);
  KeepWhere(In.Sizes, keep);
}

// The counts of row 0 (labels as chosen), each numbered by its row in the selection: a blank row keeps its
// number unused.
void ReadNumberedCounts(const TRunContext& Context, TSamples& In) {
  Context.ReadSeries(0, In.Counts, In.Name, true);
  In.Name = LabelledSeriesName(Context.LabelsInFirstRow, In.Name, 0, TUnnamed::VarN, Context.Reference(0));
  In.Numbers = PointNumbers(In.Counts.size());
}

// The counts of the C chart: at least two present, none negative.
bool ReadCounts(const TRunContext& Context, TSamples& In) {
  ReadNumberedCounts(Context, In);
  DropMissingSamples(In, false);
  if (In.Counts.size() < 2) {
    ShowDataReadError();
    return false;
  }
  return CountsAreValid(In.Counts);
}

// The subgroup sizes of row 1: one typed number, or the values of the picked range.
a1d ReadSizes(const TRunContext& Context) {
  long double typed = 0;
  a1d sizes;
  if (TypedNumber(Context, 1, typed))
    sizes.assign(1, static_cast<double>(typed));
  else
    Context.ReadValues(1, sizes);
  return sizes;
}

// Numbered counts of row 0 with the subgroup sizes of row 1 (one typed number, one value for every group, or a
// column paired by position). Whole sizes are truncated and at least 1; other sizes (inspection units) are real
// and above 0; none above kMaxSubgroupSize.
bool ReadCountsAndSizes(const TRunContext& Context, TSamples& In, bool WholeSizes) {
  a1d &Counts = In.Counts, &Sizes = In.Sizes;
  ReadNumberedCounts(Context, In);
  a1d sizes = ReadSizes(Context);
  const std::size_t given = CountPresent(sizes);
  if (given == 1) {
    const double one = *std::find_if(sizes.begin(), sizes.end(), [](double v) { return !std::isnan(v); });
    Sizes.assign(Counts.size(), one);
  } else {
    Sizes = std::move(sizes);
  }
  DropMissingSamples(In, true);
  if (given == 0 || Counts.size() < 2) {
    ShowDataReadError();
    return false;
  }
  if (!CountsAreValid(Counts)) return false;
  for (double& s : Sizes) {
    if (WholeSizes) s = std::trunc(s);
    if (!((WholeSizes ? s >= 1 : s > 0) && s <= kMaxSubgroupSize)) {
      ShowParamError("qnt.cc.subgr_size", platform::FloatToStr(s));
      return false;
    }
  }
  return true;
}

// The slot of the group numbered Number (0: the last slot); false when no group has that number.
bool CentreSlot(const a1d& GroupNumbers, double Number, std::size_t& Slot) {
  if (Number == 0) {
    Slot = GroupNumbers.size() - 1;
    return true;
  }
  const auto it = std::find(GroupNumbers.begin(), GroupNumbers.end(), Number);
  Slot = static_cast<std::size_t>(it - GroupNumbers.begin());
  return it != GroupNumbers.end();
}

bool ReadCusumOptions(const std::vector<TAdvOptValue>& Options, const a1d& GroupNumbers, TCusumOptions& o) {
  if (!ReadSigmas(Options, o.K3)) return false;
  o.AutoTarget = AdvOptBool(Options, 1, true);
  std::string text;
  if (!AdvOptReal(Options, 2, 0, o.Target, text) || !std::isfinite(o.Target)) {
    ShowParamError("qnt.cc.target", text);
    return false;
  }
  double centre = 0;
  const bool centreRead = AdvOptReal(Options, 3, 0, centre, text);
  double h = 4, kk = 0.5;
  std::string hText, kText;
  if (!AdvOptReal(Options, 4, 4, h, hText) || !(h > 0 && h <= 1000000)) {
    ShowParamError("H", hText);
    return false;
  }
  if (!AdvOptReal(Options, 5, 0.5, kk, kText) || !(kk > 0 && kk <= 1000000)) {
    ShowParamError("K", kText);
    return false;
  }
  centre = std::trunc(centre);
  if (!centreRead || !CentreSlot(GroupNumbers, centre, o.Centre)) {
    ShowParamError("qnt.cc.subgr_center", text);
    return false;
  }
  o.H = h;
  o.K = kk;
  return true;
}

// The target proportion of option 1 of the P chart: 0 (the average proportion) up to 1, 1 excluded.
bool ReadTargetProportion(const std::vector<TAdvOptValue>& Options, double& p0) {
  std::string text;
  if (AdvOptReal(Options, 1, 0, p0, text) && p0 >= 0 && p0 < 1) return true;
  ShowParamError("qnt.cc.p.prop", text);
  return false;
}

// --- computing ---------------------------------------------------------------------------------------------

a1d Constant(std::size_t n, Extended v) { return a1d(n, static_cast<double>(v)); }

// The mean of one entry per subgroup, summed in order.
Extended MeanOfSlots(const a1d& Values) {
  Extended sum = 0;
  for (double v : Values) sum += v;
  return sum / static_cast<Extended>(Values.size());
}

// The R and S charts: the spread of each subgroup against one centre value and constant limits.
TSubgroupChart SpreadChart(const TSubgroups& g, TSubgroupStats Stats, const a1d TSubgroupStats::*Spread,
                           Extended Centre, Extended LCL, Extended UCL) {
  const std::size_t G = g.Slots();
  TSubgroupChart c;
  c.Lines.X = g.GroupNumbers;
  c.Lines.Values = Stats.*Spread;
  c.Lines.Centre = Constant(G, Centre);
  c.Lines.LCL = Constant(G, LCL);
  c.Lines.UCL = Constant(G, UCL);
  c.Stats = std::move(Stats);
  c.Centre = Centre;
  c.LCL = LCL;
  c.UCL = UCL;
  return c;
}

// Lines whose limits are set point by point, NaN until then.
TChartLines LinesOf(const a1d& X, const a1d& Values, std::size_t n, Extended Centre) {
  TChartLines l;
  l.X = X;
  l.Values = Values;
  l.Centre = Constant(n, Centre);
  l.LCL.assign(n, kNaN);
  l.UCL.assign(n, kNaN);
  return l;
}

}  // namespace

std::size_t TSubgroups::CommonCount() const {
  for (const a1d& v : Values)
    if (v.size() != Values[0].size()) return 0;
  return Values.empty() ? 0 : Values[0].size();
}

// Means and standard deviations about them, in two passes.
TSubgroupStats ComputeSubgroupStats(const TSubgroups& g) {
  TSubgroupStats s;
  const std::size_t present = g.Slots();
  s.Means.assign(present, kNaN);
  s.StdDevs.assign(present, kNaN);
  s.Ranges.assign(present, kNaN);
  Extended withinSS = 0;
  for (std::size_t j = 0; j < present; ++j) {
    const a1d& v = g.Values[j];
    const TMeanAndSS m = MeanAndSS(v);
    s.Means[j] = static_cast<double>(m.Mean);
    if (v.size() > 1) {
      s.StdDevs[j] = static_cast<double>(std::sqrt(m.SS / static_cast<Extended>(v.size() - 1)));
      withinSS += m.SS;
      s.WithinDf += v.size() - 1;
    }
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    s.Ranges[j] = *mx - *mn;
  }
  if (s.WithinDf > 0) s.WithinSigma = std::sqrt(withinSS / static_cast<Extended>(s.WithinDf));
  const TMeanAndSS all = MeanAndSS(g.Measurements);
  const std::size_t N = g.Measurements.size();
  s.GrandMean = all.Mean;
  s.Sigma = std::sqrt(all.SS / static_cast<Extended>(N - 1));
  s.StdErr = s.Sigma / std::sqrt(static_cast<Extended>(N));
  return s;
}

TSubgroupChart ComputeXbarChart(const TSubgroups& g, double k) {
  TSubgroupChart c;
  c.Stats = ComputeSubgroupStats(g);
  const TSubgroupStats& s = c.Stats;
  const std::size_t G = g.Slots();
  c.Lines = LinesOf(g.GroupNumbers, s.Means, G, s.GrandMean);
  // Sigma from the variation within the subgroups, so that shifts between them stand out against the limits.
  for (std::size_t j = 0; j < G; ++j) {
    const Extended half = k * s.WithinSigma / std::sqrt(static_cast<Extended>(g.Values[j].size()));
    c.Lines.LCL[j] = static_cast<double>(s.GrandMean - half);
    c.Lines.UCL[j] = static_cast<double>(s.GrandMean + half);
  }
  return c;
}

TSubgroupChart ComputeRChart(const TSubgroups& g, std::size_t m) {
  TSubgroupStats s = ComputeSubgroupStats(g);
  const Extended rBar = MeanOfSlots(s.Ranges);
  const Extended lcl = ControlChartD3(static_cast<std::int32_t>(m)) * rBar;
  const Extended ucl = ControlChartD4(static_cast<std::int32_t>(m)) * rBar;
  return SpreadChart(g, std::move(s), &TSubgroupStats::Ranges, rBar, lcl, ucl);
}

TSubgroupChart ComputeSChart(const TSubgroups& g, std::size_t m, double k) {
  TSubgroupStats s = ComputeSubgroupStats(g);
  const Extended sBar = MeanOfSlots(s.StdDevs);
  const auto mm = static_cast<Extended>(m);
  const Extended c4 = std::sqrt(2 / (mm - 1)) * std::exp(LnGamma(mm / 2) - LnGamma((mm - 1) / 2));
  const Extended sigmaS = std::sqrt(1 - c4 * c4) * sBar / c4;
  const Extended ucl = sBar + k * sigmaS;
  const Extended lcl = std::max<Extended>(0, sBar - k * sigmaS);
  return SpreadChart(g, std::move(s), &TSubgroupStats::StdDevs, sBar, lcl, ucl);
}

TSubgroupChart ComputeCusumChart(const TSubgroups& g, std::size_t m, const TCusumOptions& o) {
  TSubgroupChart c;
  c.Stats = ComputeSubgroupStats(g);
  const TSubgroupStats& s = c.Stats;
  const std::size_t G = g.Slots();
  c.Target = o.AutoTarget ? s.GrandMean : static_cast<Extended>(o.Target);
  a1d cusum(G);
  Extended sum = 0;
  for (std::size_t j = 0; j < G; ++j) {
    sum += s.Means[j] - c.Target;
    cusum[j] = static_cast<double>(sum);
  }
  c.Centre = sum / static_cast<Extended>(G);
  c.UCL = s.GrandMean + o.K3 * s.Sigma;
  c.LCL = s.GrandMean - o.K3 * s.Sigma;
  c.Lines = LinesOf(g.GroupNumbers, cusum, G, c.Centre);
  // The V-mask: its arms meet the centre group at +-w and open by one step per group towards the first; they
  // end at the centre group.
  const std::size_t centre = o.Centre;
  const Extended root = std::sqrt(static_cast<Extended>(m));
  const Extended w = o.H * s.Sigma / root;
  const Extended step = o.K * s.Sigma / root;
  for (std::size_t j = 0; j <= centre; ++j) {
    const Extended offset = (static_cast<Extended>(j) - static_cast<Extended>(centre)) * step;
    c.Lines.LCL[j] = static_cast<double>(cusum[centre] - w + offset);
    c.Lines.UCL[j] = static_cast<double>(cusum[centre] + w - offset);
  }
  return c;
}

TAttributeChart ComputePChart(const TSamples& in, double k, double p0) {
  const a1d &x = in.Counts, &sizes = in.Sizes;
  const std::size_t n = x.size();
  a1d p(n);
  for (std::size_t j = 0; j < n; ++j) {
    p[j] = x[j] / sizes[j];
    if (p[j] > 1) throw std::runtime_error("PChart Error: Proportions greater than 1 are present.");
  }
  TAttributeChart c;
  c.Average = SumOf(x) / SumOf(sizes);
  c.Target = p0 == 0 ? c.Average : static_cast<Extended>(p0);
  // The centre line is the proportion the limits are centred on: the target when one is given.
  c.Lines = LinesOf(in.Numbers, p, n, c.Target);
  for (std::size_t j = 0; j < n; ++j) {
    const Extended half = k * std::sqrt(c.Target * (1 - c.Target) / sizes[j]);
    c.Lines.LCL[j] = static_cast<double>(std::max<Extended>(0, c.Target - half));
    c.Lines.UCL[j] = static_cast<double>(std::min<Extended>(1, c.Target + half));
  }
  return c;
}

TAttributeChart ComputeCChart(const TSamples& in, double k) {
  const a1d& counts = in.Counts;
  const std::size_t n = counts.size();
  TAttributeChart c;
  c.Total = SumOf(counts);
  c.Average = c.Total / static_cast<Extended>(n);
  c.UCL = c.Average + k * std::sqrt(c.Average);
  c.LCL = std::max<Extended>(0, c.Average - k * std::sqrt(c.Average));
  c.Lines.X = in.Numbers;
  c.Lines.Values = counts;
  c.Lines.Centre = Constant(n, c.Average);
  c.Lines.LCL = Constant(n, c.LCL);
  c.Lines.UCL = Constant(n, c.UCL);
  return c;
}

TAttributeChart ComputeUChart(const TSamples& in, double k) {
  const a1d &d = in.Counts, &sizes = in.Sizes;
  const std::size_t n = d.size();
  TAttributeChart c;
  c.Total = SumOf(d);
  c.Average = c.Total / SumOf(sizes);
  a1d u(n);
  for (std::size_t j = 0; j < n; ++j) u[j] = d[j] / sizes[j];
  c.Lines = LinesOf(in.Numbers, u, n, c.Average);
  for (std::size_t j = 0; j < n; ++j) {
    const Extended half = k * std::sqrt(c.Average / sizes[j]);
    c.Lines.LCL[j] = static_cast<double>(std::max<Extended>(0, c.Average - half));
    c.Lines.UCL[j] = static_cast<double>(c.Average + half);
  }
  return c;
}

namespace {

// --- the chart with its limits -----------------------------------------------------------------------------

// How a chart shows its lines: the title (formatted with the series name), the value axis's title and tick
// interval (NaN: a round step of about a tenth of the axis), the legend, the S3 style of the limit lines, and
// whether the axis plots a proportion or a count (it then does not go below 0).
struct TChartLook {
  const char* TitleKey = "";
  const char* AxisKey = "";
  std::uint8_t Legend = 0;
  double Unit = 0.05;
  std::uint8_t LimitStyle = 2;
  bool NotBelowZero = false;
};

// The smallest and largest of the plotted points and limits (missing ones left out).
void PointsAndLimitsRange(const TChartLines& c, double& Lo, double& Hi) {
  Lo = std::numeric_limits<double>::infinity();
  Hi = -Lo;
  for (const a1d* list : {&c.Values, &c.LCL, &c.UCL, &c.Centre})
    for (double v : *list)
      if (std::isfinite(v)) {
        Lo = std::min(Lo, v);
        Hi = std::max(Hi, v);
      }
}

// The share of the span of points and limits that the value axis shows beyond each of its ends.
constexpr double kAxisMargin = 0.05;

// The value axis of every control chart: from the lowest to the highest point or limit with a small margin
// either side, so that lines close to each other stay apart, widened to whole multiples of its tick interval
// (the chart's own unit, or a round step where that would draw fewer than two or more than a hundred marks), so
// that the ticks stand at round values; an axis of a proportion or a count starts at 0 at the lowest. All NaN
// (automatic) when nothing spans an axis.
void ValueAxisScale(const TChartLines& c, const TChartLook& Look, double& Lower, double& Upper, double& Unit) {
  double lo = 0, hi = 0;
  PointsAndLimitsRange(c, lo, hi);
  const double margin = (hi - lo) * kAxisMargin;
  const TAxisScale axis = RoundAxisScale(lo - margin, hi + margin, Look.Unit);
  Lower = Look.NotBelowZero && axis.Min < 0 ? 0 : axis.Min;
  Upper = axis.Max;
  Unit = axis.Unit;
}

void WriteLimitChart(IOutBufSheet& out, const TChartLook& Look, const std::string& Name, const TChartLines& c) {
  double lower = kNaN, upper = kNaN, unit = kNaN;
  ValueAxisScale(c, Look, lower, upper, unit);
  out.BeginChart(FormatLangText(Look.TitleKey, {Name}, true), Look.Legend);
  out.SetChartAxis(kValueAxis, GetLangText(Look.AxisKey, true), 2, lower, upper);
  out.SetChartAxisUnit(kValueAxis, unit);
  out.SetChartAxis(kCategoryAxis, GetLangText("qnt.sample", true), 2, kNaN, kNaN);
  out.AddLineSeries(c.Values, c.X, GetLangText("VALUE", true), 1, 1, 0, 0, -1, -1);
  out.SetSeriesColor(0, -1);
  out.AddLineSeries(c.Centre, c.X, GetLangText("DS_AVERAGE", true), 0, 255, 0, 0, -1, -1);
  out.SetSeriesColor(0x8000, -1);
  out.AddLineSeries(c.LCL, c.X, "LCL", 0, 255, Look.LimitStyle, 0, -1, -1);
  out.SetSeriesColor(255, -1);
  out.AddLineSeries(c.UCL, c.X, "UCL", 0, 255, Look.LimitStyle, 0, -1, -1);
  out.SetSeriesColor(255, -1);
  out.EndChart(TBufRect{0, 0, 7, 30});
  out.NextRow(30);
}

// --- tables ------------------------------------------------------------------------------------------------

void BeginChartSheet(IOutBufSheet& out, const std::string& TitleKey) {
  out.BeginSheet(6, "$" + TitleKey);
  out.WriteTitle("$" + TitleKey, 0);
  out.NextRow(1);
}

void WriteTableHeader(IOutBufSheet& out, const std::vector<TCellValue>& Header) {
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 6);
  out.WriteRow(Header, 0, true);
}

// A group number as the table shows it: a whole number where it is exact as one.
TCellValue GroupNumberCell(double Number) {
  if (std::fabs(Number) < 9e15) return static_cast<std::int64_t>(Number);
  return Number;
}

double Real(Extended x) { return static_cast<double>(x); }

// Header and one row per slot of the subgroup charts: its group number (as on the chart), count, mean, standard
// deviation, then the chart's own columns; then the overall statistics.
void WriteSubgroupTable(IOutBufSheet& out, const TSubgroups& g, const TSubgroupStats& s,
                        const std::vector<TCellValue>& Extra, const std::vector<const a1d*>& Columns) {
  std::vector<TCellValue> header{"$GROUP", "$qnt.size", "$DS_AVERAGE", "$DS_STDDEV"};
  header.insert(header.end(), Extra.begin(), Extra.end());
  WriteTableHeader(out, header);
  for (std::size_t j = 0; j < g.Slots(); ++j) {
    std::vector<TCellValue> row{GroupNumberCell(g.GroupNumbers[j]), static_cast<std::int64_t>(g.Values[j].size()),
                                s.Means[j], s.StdDevs[j]};
    for (const a1d* c : Columns) row.emplace_back((*c)[j]);
    out.WriteRow(row, 0, true);
  }
  out.NextRow(1);
  out.WriteRow({"$qnt.gr_mean", Real(s.GrandMean), "$DS_STDDEV", Real(s.Sigma), "$DS_STDERR", Real(s.StdErr)}, 0, true);
}

// One row per sample: its number, then its entry of each column.
void WriteSampleRows(IOutBufSheet& out, const a1d& Numbers, const std::vector<const a1d*>& Columns) {
  for (std::size_t j = 0; j < Numbers.size(); ++j) {
    std::vector<TCellValue> row{GroupNumberCell(Numbers[j])};
    for (const a1d* c : Columns) row.emplace_back((*c)[j]);
    out.WriteRow(row, 0, true);
  }
}

// --- the reports -------------------------------------------------------------------------------------------

void WriteXbarChart(IOutBufSheet& out, const TSubgroups& g, const TSubgroupChart& c) {
  WriteSubgroupTable(out, g, c.Stats, {"LCL", "UCL"}, {&c.Lines.LCL, &c.Lines.UCL});
  out.NextRow(1);
  WriteLimitChart(out, {"qnt.cc.xbar.title", "DS_AVERAGE", 1}, g.Name, c.Lines);
}

// The R and S charts: the table, the row of the centre line and limits, and the chart of the subgroups' spread
// against them.
void WriteSpreadChart(IOutBufSheet& out, const TSubgroups& g, const TSubgroupChart& c, const char* CentreKey,
                      const TChartLook& Look, const std::vector<TCellValue>& Extra,
                      const std::vector<const a1d*>& Columns) {
  WriteSubgroupTable(out, g, c.Stats, Extra, Columns);
  out.WriteRow({CentreKey, Real(c.Centre), "LCL", Real(c.LCL), "UCL", Real(c.UCL)}, 0, true);
  out.NextRow(1);
  WriteLimitChart(out, Look, g.Name, c.Lines);
}

void WriteRChart(IOutBufSheet& out, const TSubgroups& g, const TSubgroupChart& c) {
  WriteSpreadChart(out, g, c, "$qnt.mean_range", {"qnt.cc.r.title", "qnt.sample_range"}, {"$DS_RANGE"},
                   {&c.Stats.Ranges});
}

void WriteSChart(IOutBufSheet& out, const TSubgroups& g, const TSubgroupChart& c) {
  WriteSpreadChart(out, g, c, "$qnt.mean_sigma", {"qnt.cc.s.title", "qnt.sample_stddev"}, {}, {});
}

void WriteCusumChart(IOutBufSheet& out, const TSubgroups& g, const TSubgroupChart& c) {
  WriteSubgroupTable(out, g, c.Stats, {"$qnt.cc.cum_dev"}, {&c.Lines.Values});
  out.WriteRow({"$qnt.cc.dev_mean", Real(c.Centre), "LCL", Real(c.LCL), "UCL", Real(c.UCL)}, 0, true);
  out.WriteRow({"$qnt.cc.target", Real(c.Target)}, 0, true);
  out.NextRow(1);
  WriteLimitChart(out, {"qnt.cc.cusum.title", "qnt.cc.cum_sum"}, g.Name, c.Lines);
}

void WritePChart(IOutBufSheet& out, const TSamples& in, const TAttributeChart& c) {
  WriteTableHeader(out, {"$qnt.cc.group_no", "$qnt.cc.p.prop"});
  WriteSampleRows(out, in.Numbers, {&c.Lines.Values});
  out.NextRow(1);
  out.WriteRow({"$qnt.cc.p.prop.avg", Real(c.Average), "$qnt.cc.p.prop.target", Real(c.Target)}, 0, true);
  out.NextRow(1);
  WriteLimitChart(out, {"qnt.cc.p.title", "qnt.cc.p.prop", 0, kNaN, 3, true}, in.Name, c.Lines);
}

void WriteCChart(IOutBufSheet& out, const TSamples& in, const TAttributeChart& c) {
  WriteTableHeader(out, {"$qnt.cc.group_no", "$qnt.cc.c.nonconf"});
  WriteSampleRows(out, in.Numbers, {&in.Counts});
  out.NextRow(1);
  out.WriteRow({"$qnt.cc.c.total", Real(c.Total), "$DS_AVERAGE", Real(c.Average)}, 0, true);
  out.WriteRow({"LCL", Real(c.LCL), "UCL", Real(c.UCL)}, 0, true);
  out.NextRow(1);
  // The axis shows the nonconformities it plots.
  WriteLimitChart(out, {"qnt.cc.c.title", "qnt.cc.c.nonconf", 0, 0.05, 2, true}, in.Name, c.Lines);
}

void WriteUChart(IOutBufSheet& out, const TSamples& in, const TAttributeChart& c) {
  WriteTableHeader(out, {"$qnt.cc.group_no", "$qnt.cc.u.def", "$qnt.cc.u.def.per_unit"});
  WriteSampleRows(out, in.Numbers, {&in.Counts, &c.Lines.Values});
  out.NextRow(1);
  out.WriteRow({"$qnt.cc.c.total", Real(c.Total), "$DS_AVERAGE", Real(c.Average)}, 0, true);
  out.NextRow(1);
  WriteLimitChart(out, {"qnt.cc.u.title", "qnt.cc.u.def.per_unit", 0, kNaN, 3, true}, in.Name, c.Lines);
}

// Every chart: the read step, then one step guarded under Where that begins the chart's sheet and computes and
// writes the chart (a computation that throws leaves the sheet begun, reported as far as it came).
void RunChart(const TRunContext& Context, const std::string& Where, const std::string& SheetKey,
              const TReadStep& Read, const std::function<void(IOutBufSheet&)>& Chart) {
  RunProcedure(Context, Read, {{Where, [&] {
                                  IOutBufSheet& out = Context.Out();
                                  BeginChartSheet(out, SheetKey);
                                  Chart(out);
                                }}});
}

// --- run handlers ------------------------------------------------------------------------------------------

const TInputRowSetup kMeasurementsRow{kColumnRowKind, "qnt.cc.meas", "qnt.cc.meas.descr"};
// The sizes are picked as a range or typed as one number for every subgroup.
const TInputRowSetup kSizesRow{kColumnRowKind | skAlsoTyped, "qnt.cc.subgr_size.m",
                               "qnt.anova.grps.descr"};
const TOptionSetup kSigmasOption{"qnt.cc.ao.nosigmas", TVariant(3.0), 0, {}};

const TProcedureSetup kXbar{10101, "qnt.cc.xbar", "qnt.cc.xbar", "qnt.cc.xbar.descr", 1600,
                            {GroupsRow(), kMeasurementsRow}, {kSigmasOption}, &DoCCXbar};
const TProcedureSetup kRChart{10102, "qnt.cc.r", "qnt.cc.r", "qnt.cc.r.descr", 1600,
                              {GroupsRow(), kMeasurementsRow}, {}, &DoCCRChart};
const TProcedureSetup kSChart{10103, "qnt.cc.s", "qnt.cc.s", "qnt.cc.s.descr", 1600,
                              {GroupsRow(), kMeasurementsRow}, {kSigmasOption}, &DoCCSChart};
const TProcedureSetup kCusum{10104,
                             "qnt.cc.cusum",
                             "qnt.cc.cusum",
                             "qnt.cc.cusum.descr",
                             1600,
                             {GroupsRow(), kMeasurementsRow},
                             {kSigmasOption,
                              {"qnt.cc.target.auto", TVariant(true), 0, {}},
                              {"qnt.cc.target", TVariant(0.0), 0, {}},
                              {"qnt.cc.subgr_center", TVariant(0.0), 0, {}},
                              {"H", TVariant(4.0), 0, {}},
                              {"K", TVariant(0.5), 0, {}}},
                             &DoCCCUSUMChart};
const TProcedureSetup kPChart{10105,
                              "qnt.cc.p",
                              "qnt.cc.p",
                              "qnt.cc.p.descr",
                              1600,
                              {kMeasurementsRow, kSizesRow},
                              {kSigmasOption, {"qnt.cc.p.prop.title", TVariant(0.0), 0, {}}},
                              &DoCCPChart};
const TProcedureSetup kCChart{10106, "qnt.cc.c", "qnt.cc.c", "qnt.cc.c.descr", 1600,
                              {kMeasurementsRow}, {kSigmasOption}, &DoCCCChart};
const TProcedureSetup kUChart{10107, "qnt.cc.u", "qnt.cc.u", "qnt.cc.u.descr", 1600,
                              {kMeasurementsRow, kSizesRow}, {kSigmasOption}, &DoCCUChart};

}  // namespace

double ControlChartD3(std::int32_t n) { return n >= 2 && n <= 25 ? kD3D4[n] : kNaN; }
double ControlChartD4(std::int32_t n) { return n >= 2 && n <= 25 ? kD3D4[n + 24] : kNaN; }

const std::vector<const TProcedureSetup*>& ControlChartSetups() {
  static const std::vector<const TProcedureSetup*> setups{&kXbar,   &kRChart, &kSChart, &kCusum,
                                                          &kPChart, &kCChart, &kUChart};
  return setups;
}

void DoCCXbar(const TRunContext& Context) {
  TSubgroups g;
  double k = 3;
  // Subgroups of single measurements have no variation within them to set the limits by.
  const auto read = [&] {
    return ReadSubgroups(Context, g) && ReadSigmas(Context.Options, k) && GroupSizesSuit(HasWithinVariation(g));
  };
  RunChart(Context, "qnt::DoCCXbar()", "qnt.cc.xbar", read,
           [&](IOutBufSheet& out) { WriteXbarChart(out, g, ComputeXbarChart(g, k)); });
}

void DoCCRChart(const TRunContext& Context) {
  TSubgroups g;
  std::size_t m = 0;
  const auto read = [&] {
    if (!ReadSubgroups(Context, g)) return false;
    m = g.CommonCount();
    return GroupSizesSuit(m >= 2 && m <= 25);
  };
  RunChart(Context, "qnt::DoCCRChart()", "qnt.cc.r", read,
           [&](IOutBufSheet& out) { WriteRChart(out, g, ComputeRChart(g, m)); });
}

void DoCCSChart(const TRunContext& Context) {
  TSubgroups g;
  double k = 3;
  std::size_t m = 0;
  // Subgroups of one measurement have no standard deviation.
  const auto read = [&] {
    if (!ReadSubgroups(Context, g) || !ReadSigmas(Context.Options, k)) return false;
    m = g.CommonCount();
    return GroupSizesSuit(m >= 2);
  };
  RunChart(Context, "qnt::DoCCSChart()", "qnt.cc.s", read,
           [&](IOutBufSheet& out) { WriteSChart(out, g, ComputeSChart(g, m, k)); });
}

void DoCCCUSUMChart(const TRunContext& Context) {
  TSubgroups g;
  TCusumOptions o;
  std::size_t m = 0;
  const auto read = [&] {
    if (!ReadSubgroups(Context, g) || !ReadCusumOptions(Context.Options, g.GroupNumbers, o)) return false;
    m = g.CommonCount();
    return GroupSizesSuit(m >= 1);
  };
  RunChart(Context, "qnt::DoCCCUSUMChart()", "qnt.cc.cusum", read,
           [&](IOutBufSheet& out) { WriteCusumChart(out, g, ComputeCusumChart(g, m, o)); });
}

void DoCCPChart(const TRunContext& Context) {
  TSamples in;
  double k = 3, p0 = 0;
  const auto read = [&] {
    return ReadCountsAndSizes(Context, in, true) && ReadSigmas(Context.Options, k) &&
           ReadTargetProportion(Context.Options, p0);
  };
  RunChart(Context, "qnt::DoCCPChart()", "qnt.cc.p", read,
           [&](IOutBufSheet& out) { WritePChart(out, in, ComputePChart(in, k, p0)); });
}

void DoCCCChart(const TRunContext& Context) {
  TSamples in;
  double k = 3;
  const auto read = [&] { return ReadCounts(Context, in) && ReadSigmas(Context.Options, k); };
  RunChart(Context, "qnt::DoCCCChart()", "qnt.cc.c", read,
           [&](IOutBufSheet& out) { WriteCChart(out, in, ComputeCChart(in, k)); });
}

void DoCCUChart(const TRunContext& Context) {
  TSamples in;
  double k = 3;
  // Inspection units need not be whole.
  const auto read = [&] { return ReadCountsAndSizes(Context, in, false) && ReadSigmas(Context.Options, k); };
  RunChart(Context, "qnt::DoCCUChart()", "qnt.cc.u", read,
           [&](IOutBufSheet& out) { WriteUChart(out, in, ComputeUChart(in, k)); });
}

}  // namespace numbra
