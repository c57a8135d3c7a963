#include "procedures/control_charts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/series_stats.h"
#include "platform/locale.h"
#include "platform/message_box.h"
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
bool ReadSigmas(double& k) {
  std::string text;
  if (!AdvOptReal(0, 3, k, text) || !(k >= 0.25 && k <= 100)) {
    ShowParamError("qnt.cc.ao.nosigmas", text);
    return false;
  }
  return true;
}

// Measurements grouped by their integer group number, one slot per number present, in ascending order.
struct TSubgroups {
  std::string Name;  // of the measurements
  a1d Measurements;  // every measurement kept, in input order
  a1d GroupNumbers;  // of each slot
  a2d Values;        // the measurements of each slot, in input order
  a1d Means, StdDevs, Ranges;
  std::size_t N = 0;  // measurements
  Extended GrandMean = 0, Sigma = 0, StdErr = 0;
  // The pooled within-subgroup standard deviation sqrt(sum (n_i - 1) s_i^2 / sum (n_i - 1)) and its degrees of
  // freedom sum (n_i - 1) (0 when no subgroup holds two measurements).
  Extended WithinSigma = 0;
  std::size_t WithinDf = 0;
  std::size_t Slots() const { return Values.size(); }
  // The count shared by every slot, or 0 when the counts differ.
  std::size_t CommonCount() const {
    for (const a1d& v : Values)
      if (v.size() != Values[0].size()) return 0;
    return Values.empty() ? 0 : Values[0].size();
  }
};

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
bool ReadSubgroups(TSubgroups& g) {
  a1d groups;
  a1d& values = g.Measurements;
  std::string groupName;
  OutBufIntf->ReadSeries(RowReference(0), groups, groupName, LabelsInFirstRow, true);
  OutBufIntf->ReadSeries(RowReference(1), values, g.Name, LabelsInFirstRow, true);
  g.Name = SeriesName(g.Name, 1, TUnnamed::VarN, RowReference(1));
  g.N = static_cast<std::size_t>(RemoveMissingPairs(groups, values));
  if (g.N < 2) {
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
  for (std::size_t i = 0; i < g.N; ++i) g.Values[static_cast<std::size_t>(groups[i] - lo)].push_back(values[i]);
  DropEmptySlots(g);
  return true;
}

// Subgroups of single measurements have no variation within them.
bool HasWithinVariation(const TSubgroups& g) {
  return std::any_of(g.Values.begin(), g.Values.end(), [](const a1d& v) { return v.size() > 1; });
}

// The statistics of each subgroup and of all measurements: means and standard deviations about them, in two
// passes.
void ComputeSubgroupStats(TSubgroups& g) {
  const std::size_t present = g.Slots();
  g.Means.assign(present, kNaN);
  g.StdDevs.assign(present, kNaN);
  g.Ranges.assign(present, kNaN);
  Extended withinSS = 0;
  for (std::size_t j = 0; j < present; ++j) {
    const a1d& v = g.Values[j];
    const TMeanAndSS s = MeanAndSS(v);
    g.Means[j] = static_cast<double>(s.Mean);
    if (v.size() > 1) {
      g.StdDevs[j] = static_cast<double>(std::sqrt(s.SS / static_cast<Extended>(v.size() - 1)));
      withinSS += s.SS;
      g.WithinDf += v.size() - 1;
    }
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    g.Ranges[j] = *mx - *mn;
  }
  if (g.WithinDf > 0) g.WithinSigma = std::sqrt(withinSS / static_cast<Extended>(g.WithinDf));
  const TMeanAndSS all = MeanAndSS(g.Measurements);
  g.GrandMean = all.Mean;
  g.Sigma = std::sqrt(all.SS / static_cast<Extended>(g.N - 1));
  g.StdErr = g.Sigma / std::sqrt(static_cast<Extended>(g.N));
}

// The information box of groups whose sizes do not suit the chart.
void ShowGroupSizeError() { MsgBoxKey("qnt.cc.inc_group_size", platform::MB_OK, platform::MB_ICONINFORMATION); }

// Counts are never negative; a negative one shows the read error.
bool CountsAreValid(const a1d& Counts) {
  if (std::any_of(Counts.begin(), Counts.end(), [](double v) { return v < 0; })) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// The samples of the attribute charts: counts, subgroup sizes (none in the C chart) and the number of each.
struct TSamples {
  a1d Counts, Sizes, Numbers;
  std::string Name;  // of the counts
};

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
void ReadNumberedCounts(TSamples& In) {
  const std::string ref = RowReference(0);
  OutBufIntf->ReadSeries(ref, In.Counts, In.Name, LabelsInFirstRow, true);
  In.Name = SeriesName(In.Name, 0, TUnnamed::VarN, ref);
  In.Numbers = PointNumbers(In.Counts.size());
}

// Numbered counts of row 0 with the subgroup sizes of row 1 (one typed number, one value for every group, or a
// column paired by position). Whole sizes are truncated and at least 1; other sizes (inspection units) are real
// and above 0; none above kMaxSubgroupSize.
bool ReadCountsAndSizes(TSamples& In, bool WholeSizes) {
  a1d &Counts = In.Counts, &Sizes = In.Sizes;
  ReadNumberedCounts(In);
  long double typed = 0;
  a1d sizes;
  if (TypedNumber(1, typed)) {
    sizes.assign(1, static_cast<double>(typed));
  } else {
    OutBufIntf->ReadValues(TCellValue(RowReference(1)), sizes);
  }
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

// --- the chart with its limits -----------------------------------------------------------------------------

struct TLimitChart {
  std::string Title;
  std::uint8_t Legend = 0;
  std::string AxisTitle;
  double Unit = 0.05;  // of the value axis; NaN: a twentieth of the axis
  std::uint8_t LimitStyle = 2;  // S3 of the limit lines
  a1d X, Values, Centre, LCL, UCL;
};

// The smallest and largest of the plotted points and limits (missing ones left out).
void PointsAndLimitsRange(const TLimitChart& c, double& Lo, double& Hi) {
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

// The value axis of every control chart: from the lowest to the highest point or limit, a small margin either
// side, so that lines close to each other stay apart; both ends automatic (NaN) when nothing spans an axis.
void ValueAxisEnds(const TLimitChart& c, double& Lower, double& Upper) {
  double lo = 0, hi = 0;
  PointsAndLimitsRange(c, lo, hi);
  const double margin = (hi - lo) * kAxisMargin;
  Lower = lo - margin;
  Upper = hi + margin;
  if (!(std::isfinite(Lower) && std::isfinite(Upper) && Upper > Lower)) Lower = Upper = kNaN;
}

void WriteLimitChart(const TLimitChart& c) {
  IOutBufSheet& out = *OutBufIntf;
  double lower = kNaN, upper = kNaN;
  ValueAxisEnds(c, lower, upper);
  // A unit that would draw more than a hundred marks is left to the spreadsheet.
  const double span = upper - lower;
  const double given = std::isnan(c.Unit) ? span / 20 : c.Unit;
  const double unit = std::isfinite(span) && span / given <= 100 ? given : kNaN;
  out.BeginChart(c.Title, c.Legend);
  out.SetChartAxis(kValueAxis, c.AxisTitle, 2, lower, upper);
  out.SetChartAxisUnit(kValueAxis, unit);
  out.SetChartAxis(kCategoryAxis, GetLangText("qnt.sample", true), 2, kNaN, kNaN);
  out.AddLineSeries(c.Values, c.X, GetLangText("VALUE", true), 1, 1, 0, 0, -1, -1);
  out.SetSeriesColor(0, -1);
  out.AddLineSeries(c.Centre, c.X, GetLangText("DS_AVERAGE", true), 0, 255, 0, 0, -1, -1);
  out.SetSeriesColor(0x8000, -1);
  out.AddLineSeries(c.LCL, c.X, "LCL", 0, 255, c.LimitStyle, 0, -1, -1);
  out.SetSeriesColor(255, -1);
  out.AddLineSeries(c.UCL, c.X, "UCL", 0, 255, c.LimitStyle, 0, -1, -1);
  out.SetSeriesColor(255, -1);
  out.EndChart(TBufRect{0, 0, 7, 30});
  out.NextRow(30);
}

// --- tables ------------------------------------------------------------------------------------------------

void BeginChartSheet(const std::string& TitleKey) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(6, "$" + TitleKey);
  out.WriteTitle("$" + TitleKey, 0);
  out.NextRow(1);
}

void WriteTableHeader(const std::vector<TCellValue>& Header) {
  IOutBufSheet& out = *OutBufIntf;
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 6);
  out.WriteRow(Header, 0, true);
}

// A group number as the table shows it: a whole number where it is exact as one.
TCellValue GroupNumberCell(double Number) {
  if (std::fabs(Number) < 9e15) return static_cast<std::int64_t>(Number);
  return Number;
}

// Header and one row per slot of the subgroup charts: its group number (as on the chart), count, mean, standard
// deviation (StdDevs),
// then the chart's own columns; then the overall statistics.
void WriteSubgroupTable(const TSubgroups& g, const a1d& StdDevs, const std::vector<TCellValue>& Extra,
                        const std::vector<const a1d*>& Columns) {
  std::vector<TCellValue> header{"$GROUP", "$qnt.size", "$DS_AVERAGE", "$DS_STDDEV"};
  header.insert(header.end(), Extra.begin(), Extra.end());
  WriteTableHeader(header);
  for (std::size_t j = 0; j < g.Slots(); ++j) {
    std::vector<TCellValue> row{GroupNumberCell(g.GroupNumbers[j]), static_cast<std::int64_t>(g.Values[j].size()),
                                g.Means[j], StdDevs[j]};
    for (const a1d* c : Columns) row.emplace_back((*c)[j]);
    OutBufIntf->WriteRow(row, 0, true);
  }
  OutBufIntf->NextRow(1);
  OutBufIntf->WriteRow({"$qnt.gr_mean", static_cast<double>(g.GrandMean), "$DS_STDDEV", static_cast<double>(g.Sigma),
                        "$DS_STDERR", static_cast<double>(g.StdErr)},
                       0, true);
}

a1d Constant(std::size_t n, Extended v) { return a1d(n, static_cast<double>(v)); }

// --- the subgroup charts -----------------------------------------------------------------------------------

void RunXbar(const TSubgroups& g, double k) {
  BeginChartSheet("qnt.cc.xbar");
  const std::size_t G = g.Slots();
  TLimitChart c;
  c.LCL.assign(G, kNaN);
  c.UCL.assign(G, kNaN);
  // Sigma from the variation within the subgroups, so that shifts between them stand out against the limits.
  for (std::size_t j = 0; j < G; ++j) {
    const Extended half = k * g.WithinSigma / std::sqrt(static_cast<Extended>(g.Values[j].size()));
    c.LCL[j] = static_cast<double>(g.GrandMean - half);
    c.UCL[j] = static_cast<double>(g.GrandMean + half);
  }
  WriteSubgroupTable(g, g.StdDevs, {"LCL", "UCL"}, {&c.LCL, &c.UCL});
  OutBufIntf->NextRow(1);

  c.Title = FormatLangText("qnt.cc.xbar.title", {g.Name}, true);
  c.Legend = 1;
  c.AxisTitle = GetLangText("DS_AVERAGE", true);
  c.X = g.GroupNumbers;
  c.Values = g.Means;
  c.Centre = Constant(G, g.GrandMean);
  WriteLimitChart(c);
}

struct TConstantLimits {
  const char* CentreKey;
  Extended Centre, LCL, UCL;
};

// The end of the R and S charts: the row of the centre line and limits, and the chart of the subgroups' spread
// against them.
void WriteSpreadChart(const TSubgroups& g, const a1d& Spread, const TConstantLimits& L, const char* TitleKey,
                      const char* AxisKey) {
  const auto d = [](Extended x) { return static_cast<double>(x); };
  OutBufIntf->WriteRow({L.CentreKey, d(L.Centre), "LCL", d(L.LCL), "UCL", d(L.UCL)}, 0, true);
  OutBufIntf->NextRow(1);
  const std::size_t G = g.Slots();
  TLimitChart c;
  c.Title = FormatLangText(TitleKey, {g.Name}, true);
  c.AxisTitle = GetLangText(AxisKey, true);
  c.X = g.GroupNumbers;
  c.Values = Spread;
  c.Centre = Constant(G, L.Centre);
  c.LCL = Constant(G, L.LCL);
  c.UCL = Constant(G, L.UCL);
  WriteLimitChart(c);
}

void RunRChart(const TSubgroups& g, std::size_t m) {
  BeginChartSheet("qnt.cc.r");
  const std::size_t G = g.Slots();
  Extended sum = 0;
  for (double r : g.Ranges) sum += r;
  const Extended rBar = sum / static_cast<Extended>(G);
  const Extended lcl = ControlChartD3(static_cast<std::int32_t>(m)) * rBar;
  const Extended ucl = ControlChartD4(static_cast<std::int32_t>(m)) * rBar;
  WriteSubgroupTable(g, g.StdDevs, {"$DS_RANGE"}, {&g.Ranges});
  WriteSpreadChart(g, g.Ranges, {"$qnt.mean_range", rBar, lcl, ucl}, "qnt.cc.r.title", "qnt.sample_range");
}

void RunSChart(const TSubgroups& g, std::size_t m, double k) {
  BeginChartSheet("qnt.cc.s");
  const std::size_t G = g.Slots();
  Extended sum = 0;
  for (double s : g.StdDevs) sum += s;
  const Extended sBar = sum / static_cast<Extended>(G);
  const auto mm = static_cast<Extended>(m);
  const Extended c4 = std::sqrt(2 / (mm - 1)) * std::exp(LnGamma(mm / 2) - LnGamma((mm - 1) / 2));
  const Extended sigmaS = std::sqrt(1 - c4 * c4) * sBar / c4;
  const Extended ucl = sBar + k * sigmaS;
  const Extended lcl = std::max<Extended>(0, sBar - k * sigmaS);
  WriteSubgroupTable(g, g.StdDevs, {}, {});
  WriteSpreadChart(g, g.StdDevs, {"$qnt.mean_sigma", sBar, lcl, ucl}, "qnt.cc.s.title", "qnt.sample_stddev");
}

struct TCusumOptions {
  double K3 = 3;  // limit multiple
  bool AutoTarget = true;
  double Target = 0;
  std::size_t Centre = 0;  // the slot the V-mask is centred on
  double H = 4, K = 0.5;
};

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

bool ReadCusumOptions(const a1d& GroupNumbers, TCusumOptions& o) {
  if (!ReadSigmas(o.K3)) return false;
  o.AutoTarget = AdvOptBool(1, true);
  std::string text;
  if (!AdvOptReal(2, 0, o.Target, text) || !std::isfinite(o.Target)) {
    ShowParamError("qnt.cc.target", text);
    return false;
  }
  double centre = 0;
  const bool centreRead = AdvOptReal(3, 0, centre, text);
  double h = 4, kk = 0.5;
  std::string hText, kText;
  if (!AdvOptReal(4, 4, h, hText) || !(h > 0 && h <= 1000000)) {
    ShowParamError("H", hText);
    return false;
  }
  if (!AdvOptReal(5, 0.5, kk, kText) || !(kk > 0 && kk <= 1000000)) {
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

void RunCusum(const TSubgroups& g, std::size_t m, const TCusumOptions& o) {
  BeginChartSheet("qnt.cc.cusum");
  const std::size_t G = g.Slots();
  const Extended T = o.AutoTarget ? g.GrandMean : static_cast<Extended>(o.Target);
  a1d cusum(G);
  Extended c = 0, dev = 0;
  for (std::size_t j = 0; j < G; ++j) {
    c += g.Means[j] - T;
    dev += g.Means[j] - T;
    cusum[j] = static_cast<double>(c);
  }
  const Extended D = dev / static_cast<Extended>(G);
  const Extended ucl = g.GrandMean + o.K3 * g.Sigma;
  const Extended lcl = g.GrandMean - o.K3 * g.Sigma;
  WriteSubgroupTable(g, g.StdDevs, {"$qnt.cc.cum_dev"}, {&cusum});
  OutBufIntf->WriteRow(
      {"$qnt.cc.dev_mean", static_cast<double>(D), "LCL", static_cast<double>(lcl), "UCL", static_cast<double>(ucl)}, 0,
      true);
  OutBufIntf->WriteRow({"$qnt.cc.target", static_cast<double>(T)}, 0, true);
  OutBufIntf->NextRow(1);

  // The V-mask: its arms meet the centre group at +-w and open by one step per group towards the first; they
  // end at the centre group.
  const std::size_t centre = o.Centre;
  const Extended root = std::sqrt(static_cast<Extended>(m));
  const Extended w = o.H * g.Sigma / root;
  const Extended step = o.K * g.Sigma / root;
  TLimitChart chart;
  chart.LCL.assign(G, kNaN);
  chart.UCL.assign(G, kNaN);
  for (std::size_t j = 0; j <= centre; ++j) {
    const Extended offset = (static_cast<Extended>(j) - static_cast<Extended>(centre)) * step;
    chart.LCL[j] = static_cast<double>(cusum[centre] - w + offset);
    chart.UCL[j] = static_cast<double>(cusum[centre] + w - offset);
  }
  chart.Title = FormatLangText("qnt.cc.cusum.title", {g.Name}, true);
  chart.AxisTitle = GetLangText("qnt.cc.cum_sum", true);
  chart.X = g.GroupNumbers;
  chart.Values = cusum;
  chart.Centre = Constant(G, D);
  WriteLimitChart(chart);
}

// --- the attribute charts ----------------------------------------------------------------------------------

// One row per sample: its number, then its entry of each column.
void WriteSampleRows(const a1d& Numbers, const std::vector<const a1d*>& Columns) {
  for (std::size_t j = 0; j < Numbers.size(); ++j) {
    std::vector<TCellValue> row{GroupNumberCell(Numbers[j])};
    for (const a1d* c : Columns) row.emplace_back((*c)[j]);
    OutBufIntf->WriteRow(row, 0, true);
  }
}

void RunPChart(const TSamples& in, double k, double p0) {
  BeginChartSheet("qnt.cc.p");
  const a1d &x = in.Counts, &sizes = in.Sizes;
  const std::size_t n = x.size();
  a1d p(n);
  for (std::size_t j = 0; j < n; ++j) {
    p[j] = x[j] / sizes[j];
    if (p[j] > 1) throw std::runtime_error("PChart Error: Proportions greater than 1 are present.");
  }
  const Extended pBar = SumOf(x) / SumOf(sizes);
  const Extended target = p0 == 0 ? pBar : static_cast<Extended>(p0);
  TLimitChart c;
  c.LCL.resize(n);
  c.UCL.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    const Extended half = k * std::sqrt(target * (1 - target) / sizes[j]);
    c.LCL[j] = static_cast<double>(std::max<Extended>(0, target - half));
    c.UCL[j] = static_cast<double>(std::min<Extended>(1, target + half));
  }
  WriteTableHeader({"$qnt.cc.group_no", "$qnt.cc.p.prop"});
  WriteSampleRows(in.Numbers, {&p});
  OutBufIntf->NextRow(1);
  OutBufIntf->WriteRow(
      {"$qnt.cc.p.prop.avg", static_cast<double>(pBar), "$qnt.cc.p.prop.target", static_cast<double>(target)}, 0, true);
  OutBufIntf->NextRow(1);

  c.Title = FormatLangText("qnt.cc.p.title", {in.Name}, true);
  c.AxisTitle = GetLangText("qnt.cc.p.prop", true);
  c.X = in.Numbers;
  c.Values = p;
  // The centre line is the proportion the limits are centred on: the target when one is given.
  c.Centre = Constant(n, target);
  c.LimitStyle = 3;
  c.Unit = kNaN;
  WriteLimitChart(c);
}

void RunCChart(const TSamples& in, double k) {
  BeginChartSheet("qnt.cc.c");
  const a1d& counts = in.Counts;
  const std::size_t n = counts.size();
  const Extended total = SumOf(counts);
  const Extended cBar = total / static_cast<Extended>(n);
  const Extended ucl = cBar + k * std::sqrt(cBar);
  const Extended lcl = std::max<Extended>(0, cBar - k * std::sqrt(cBar));
  WriteTableHeader({"$qnt.cc.group_no", "$qnt.cc.c.nonconf"});
  WriteSampleRows(in.Numbers, {&counts});
  OutBufIntf->NextRow(1);
  OutBufIntf->WriteRow({"$qnt.cc.c.total", static_cast<double>(total), "$DS_AVERAGE", static_cast<double>(cBar)}, 0,
                       true);
  OutBufIntf->WriteRow({"LCL", static_cast<double>(lcl), "UCL", static_cast<double>(ucl)}, 0, true);
  OutBufIntf->NextRow(1);

  TLimitChart c;
  c.Title = FormatLangText("qnt.cc.c.title", {in.Name}, true);
  // The axis shows the nonconformities it plots.
  c.AxisTitle = GetLangText("qnt.cc.c.nonconf", true);
  c.X = in.Numbers;
  c.Values = counts;
  c.Centre = Constant(n, cBar);
  c.LCL = Constant(n, lcl);
  c.UCL = Constant(n, ucl);
  WriteLimitChart(c);
}

void RunUChart(const TSamples& in, double k) {
  BeginChartSheet("qnt.cc.u");
  const a1d &d = in.Counts, &sizes = in.Sizes;
  const std::size_t n = d.size();
  const Extended total = SumOf(d);
  const Extended uBar = total / SumOf(sizes);
  TLimitChart c;
  a1d u(n);
  c.LCL.resize(n);
  c.UCL.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    u[j] = d[j] / sizes[j];
    const Extended half = k * std::sqrt(uBar / sizes[j]);
    c.LCL[j] = static_cast<double>(std::max<Extended>(0, uBar - half));
    c.UCL[j] = static_cast<double>(uBar + half);
  }
  WriteTableHeader({"$qnt.cc.group_no", "$qnt.cc.u.def", "$qnt.cc.u.def.per_unit"});
  WriteSampleRows(in.Numbers, {&d, &u});
  OutBufIntf->NextRow(1);
  OutBufIntf->WriteRow({"$qnt.cc.c.total", static_cast<double>(total), "$DS_AVERAGE", static_cast<double>(uBar)}, 0,
                       true);
  OutBufIntf->NextRow(1);

  c.Title = FormatLangText("qnt.cc.u.title", {in.Name}, true);
  c.AxisTitle = GetLangText("qnt.cc.u.def.per_unit", true);
  c.X = in.Numbers;
  c.Values = u;
  c.Centre = Constant(n, uBar);
  c.LimitStyle = 3;
  c.Unit = kNaN;
  WriteLimitChart(c);
}

// The subgroup charts: the subgroups with the chart's own inputs (Read), then the subgroups' statistics and the
// chart guarded under Where.
void RunSubgroupChart(const std::string& Where, TSubgroups& g, const TReadStep& Read,
                      const std::function<void()>& Chart) {
  const auto chart = [&] {
    ComputeSubgroupStats(g);
    Chart();
  };
  RunProcedure([&] { return ReadSubgroups(g) && Read(); }, {{Where, chart}});
}

// Ends a read with the group-size box when the subgroups do not suit the chart.
bool GroupSizesSuit(bool Suit) {
  if (!Suit) ShowGroupSizeError();
  return Suit;
}

// --- run handlers ------------------------------------------------------------------------------------------

const TInputRowSetup kMeasurementsRow{kColumnRowKind, "qnt.cc.meas", "qnt.cc.meas.descr"};
// The sizes are picked as a range or typed as one number for every subgroup.
const TInputRowSetup kSizesRow{kColumnRowKind | skAlsoTyped, "qnt.cc.subgr_size.m",
                               "qnt.anova.grps.descr"};
const TOptionSetup kSigmasOption{"qnt.cc.ao.nosigmas", TVariant(3.0), 0, {}};

const TProcedureSetup kXbar{
    10101,           "qnt.cc.xbar",         "qnt.cc.xbar", "qnt.cc.xbar.descr", 1600, {GroupsRow(), kMeasurementsRow},
    {kSigmasOption}, &TQNTMethods::DoCCXbar};
const TProcedureSetup kRChart{10102,      "qnt.cc.r",
                              "qnt.cc.r", "qnt.cc.r.descr",
                              1600,       {GroupsRow(), kMeasurementsRow},
                              {},         &TQNTMethods::DoCCRChart};
const TProcedureSetup kSChart{10103,
                              "qnt.cc.s",
                              "qnt.cc.s",
                              "qnt.cc.s.descr",
                              1600,
                              {GroupsRow(), kMeasurementsRow},
                              {kSigmasOption},
                              &TQNTMethods::DoCCSChart};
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
                             &TQNTMethods::DoCCCUSUMChart};
const TProcedureSetup kPChart{10105,
                              "qnt.cc.p",
                              "qnt.cc.p",
                              "qnt.cc.p.descr",
                              1600,
                              {kMeasurementsRow, kSizesRow},
                              {kSigmasOption, {"qnt.cc.p.prop.title", TVariant(0.0), 0, {}}},
                              &TQNTMethods::DoCCPChart};
const TProcedureSetup kCChart{10106, "qnt.cc.c",         "qnt.cc.c",      "qnt.cc.c.descr",
                              1600,  {kMeasurementsRow}, {kSigmasOption}, &TQNTMethods::DoCCCChart};
const TProcedureSetup kUChart{10107,
                              "qnt.cc.u",
                              "qnt.cc.u",
                              "qnt.cc.u.descr",
                              1600,
                              {kMeasurementsRow, kSizesRow},
                              {kSigmasOption},
                              &TQNTMethods::DoCCUChart};

}  // namespace

double ControlChartD3(std::int32_t n) { return n >= 2 && n <= 25 ? kD3D4[n] : kNaN; }
double ControlChartD4(std::int32_t n) { return n >= 2 && n <= 25 ? kD3D4[n + 24] : kNaN; }

const std::vector<const TProcedureSetup*>& ControlChartSetups() {
  static const std::vector<const TProcedureSetup*> setups{&kXbar,   &kRChart, &kSChart, &kCusum,
                                                          &kPChart, &kCChart, &kUChart};
  return setups;
}

void TQNTMethods::DoCCXbar(platform::Component*) {
  TSubgroups g;
  double k = 3;
  // Subgroups of single measurements have no variation within them to set the limits by.
  RunSubgroupChart(
      "qnt::DoCCXbar()", g, [&] { return ReadSigmas(k) && GroupSizesSuit(HasWithinVariation(g)); },
      [&] { RunXbar(g, k); });
}

void TQNTMethods::DoCCRChart(platform::Component*) {
  TSubgroups g;
  std::size_t m = 0;
  const auto read = [&] {
    m = g.CommonCount();
    return GroupSizesSuit(m >= 2 && m <= 25);
  };
  RunSubgroupChart("qnt::DoCCRChart()", g, read, [&] { RunRChart(g, m); });
}

void TQNTMethods::DoCCSChart(platform::Component*) {
  TSubgroups g;
  double k = 3;
  std::size_t m = 0;
  // Subgroups of one measurement have no standard deviation.
  const auto read = [&] {
    if (!ReadSigmas(k)) return false;
    m = g.CommonCount();
    return GroupSizesSuit(m >= 2);
  };
  RunSubgroupChart("qnt::DoCCSChart()", g, read, [&] { RunSChart(g, m, k); });
}

void TQNTMethods::DoCCCUSUMChart(platform::Component*) {
  TSubgroups g;
  TCusumOptions o;
  std::size_t m = 0;
  const auto read = [&] {
    if (!ReadCusumOptions(g.GroupNumbers, o)) return false;
    m = g.CommonCount();
    return GroupSizesSuit(m >= 1);
  };
  RunSubgroupChart("qnt::DoCCCUSUMChart()", g, read, [&] { RunCusum(g, m, o); });
}

void TQNTMethods::DoCCPChart(platform::Component*) {
  TSamples in;
  double k = 3, p0 = 0;
  const auto read = [&] {
    if (!ReadCountsAndSizes(in, true) || !ReadSigmas(k)) return false;
    std::string text;
    if (AdvOptReal(1, 0, p0, text) && p0 >= 0 && p0 < 1) return true;
    ShowParamError("qnt.cc.p.prop", text);
    return false;
  };
  RunProcedure(read, {{"qnt::DoCCPChart()", [&] { RunPChart(in, k, p0); }}});
}

void TQNTMethods::DoCCCChart(platform::Component*) {
  TSamples in;
  double k = 3;
  const auto read = [&] {
    ReadNumberedCounts(in);
    DropMissingSamples(in, false);
    if (in.Counts.size() < 2) {
      ShowDataReadError();
      return false;
    }
    return CountsAreValid(in.Counts) && ReadSigmas(k);
  };
  RunProcedure(read, {{"qnt::DoCCCChart()", [&] { RunCChart(in, k); }}});
}

void TQNTMethods::DoCCUChart(platform::Component*) {
  TSamples in;
  double k = 3;
  // Inspection units need not be whole.
  RunProcedure([&] { return ReadCountsAndSizes(in, false) && ReadSigmas(k); },
               {{"qnt::DoCCUChart()", [&] { RunUChart(in, k); }}});
}

}  // namespace numbra
