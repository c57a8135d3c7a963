#include "procedures/rank_tests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/criteria_tables.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/normal.h"
#include "numeric/rank_correlation.h"
#include "numeric/ranking.h"
#include "numeric/t_distribution.h"
#include "platform/format.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/safe_stats.h"

namespace numbra {

namespace {

constexpr std::int32_t kGrey = 0x808080;

std::vector<TInputRowSetup> TwoVariableRows() {
  return {{.Kind = kColumnRowKind, .CaptionKey = "SERIES_N", .CaptionArgs = {1}},
          {.Kind = kColumnRowKind, .CaptionKey = "SERIES_N", .CaptionArgs = {2}}};
}

// Two series read for matching: missing cells kept, so that the pairs stay aligned.
struct TPairRead {
  a1d X, Y;
  std::string NameX, NameY;
};

TPairRead ReadPairRows(const TRunContext& Context) {
  TPairRead r;
  Context.ReadSeries(0, r.X, r.NameX, true);
  Context.ReadSeries(1, r.Y, r.NameY, true);
  r.NameX = LabelledSeriesName(Context.LabelsInFirstRow, r.NameX, 0, TUnnamed::SeriesN, Context.Reference(0));
  r.NameY = LabelledSeriesName(Context.LabelsInFirstRow, r.NameY, 1, TUnnamed::SeriesN, Context.Reference(1));
  return r;
}

}  // namespace

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& RankPercentileSetup4011() {
  static const TProcedureSetup setup{4011, "qnt.rankperc", "qnt.rankperc", "qnt.rankperc.descr", 0, {ColumnsRow()},
                                     {}, &DoNPSRankRerc};
  return setup;
}

const TProcedureSetup& RankCorrelationSetup4005() {
  static const TProcedureSetup setup{4005, "RANKCOR", "RANKCOR", "RANKCOR_COMMENT", 1202, TwoVariableRows(),
                                     {{"qnt.scatterplot", TVariant(false), 0, {}}}, &DoNPSRankCorr};
  return setup;
}

const TProcedureSetup& TwoIndependentSetup4006() {
  static const TProcedureSetup setup{4006, "qnt.nps.comp2ind", "", "NPS2INDGR_COMMENT", 1203, TwoVariableRows(),
                                     {}, &DoMannWhit};
  return setup;
}

const TProcedureSetup& TwoRelatedSetup4008() {
  static const TProcedureSetup setup{4008, "qnt.nps.comp2dep", "", "NPS2DEPGR_COMMENT", 1205, TwoVariableRows(),
                                     {}, &DoNPSWilc_Sign};
  return setup;
}

// --- computations -----------------------------------------------------------------------------------------

TRankPercentile RankAndPercentile(a1d Values) {
  const std::size_t n = Values.size();
  if (n < 2) throw std::invalid_argument("RankAndPercentile: fewer than two values");
  TRankPercentile r;
  a1i index;
  RankValues(Values, r.Rank, index);
  r.Value = std::move(Values);
  r.Position.resize(n);
  r.Percentile.resize(n);
  r.Descending.resize(n);
  const double last = static_cast<double>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    r.Position[i] = index[i] + 1;
    r.Percentile[i] = (r.Rank[i] - 1) / last;
    r.Descending[i] = static_cast<double>(n) + 1 - r.Rank[i];
  }
  return r;
}

TRankCorrelations RankCorrelations(const a1d& X, const a1d& Y) {
  TRankCorrelations r;
  SData sx, sy;
  sx.Values = X;
  sy.Values = Y;
  Extended t = 0;
  RankCorrelation(sx, sy, r.Spearman, t, r.Pearson, r.SumD2, r.Ranks, r.D);
  r.T = t;
  const Extended n = static_cast<Extended>(X.size());
  r.PT = (X.size() < 3 || std::isnan(t)) ? kNaN
                                          : OrOnFloatFault([&] { return TTwoTailP(std::fabs(t), TDf(n - 2)); }, kNaN);
  r.Tau = KendallTau(X, Y, r.Z, r.Concordant, r.Discordant);
  r.PZ = NormalTwoSidedP(r.Z);
  const std::int64_t pairs = r.Concordant + r.Discordant;
  r.Gamma = pairs == 0 ? kNaN : static_cast<Extended>(r.Concordant - r.Discordant) / static_cast<Extended>(pairs);
  return r;
}

Extended KolmogorovSmirnovD(a1d X, a1d Y) {
  std::sort(X.begin(), X.end());
  std::sort(Y.begin(), Y.end());
  const Extended n1 = static_cast<Extended>(X.size()), n2 = static_cast<Extended>(Y.size());
  std::size_t i = 0, j = 0;
  Extended d = 0;
  while (i < X.size() && j < Y.size()) {
    const double v = std::min(X[i], Y[j]);
    while (i < X.size() && X[i] == v) ++i;
    while (j < Y.size() && Y[j] == v) ++j;
    d = std::max(d, std::fabs(static_cast<Extended>(i) / n1 - static_cast<Extended>(j) / n2));
  }
  return d;
}

namespace {

// The most runs a group of A values of the first sample and B of the second, all tied, can make when it starts
// with sample First and ends with sample Last (-1 when no such order exists).
std::int64_t GroupRuns(std::int64_t A, std::int64_t B, bool First, bool Last) {
  if (A == 0 || B == 0) return (First == (A > 0) && Last == (A > 0)) ? 1 : -1;
  if (First != Last) return 2 * std::min(A, B);
  // Starting and ending with the same sample: it has one run more than the other sample.
  const std::int64_t own = First ? A : B, other = First ? B : A;
  const std::int64_t otherRuns = std::min(other, own - 1);
  return otherRuns >= 1 ? 2 * otherRuns + 1 : -1;
}

}  // namespace

std::int32_t MostRuns(const a1d& Pooled, const a1i& Index, std::size_t N1, bool& TiesAcross) {
  // best[s]: the most runs of the values so far when the last of them belongs to sample s (1 the first sample).
  constexpr std::int64_t kNone = -1;
  std::array<std::int64_t, 2> best{kNone, kNone};
  TiesAcross = false;
  for (std::size_t i = 0; i < Pooled.size();) {
    std::int64_t a = 0, b = 0;
    std::size_t j = i;
    for (; j < Pooled.size() && Pooled[j] == Pooled[i]; ++j) (static_cast<std::size_t>(Index[j]) < N1 ? a : b) += 1;
    TiesAcross = TiesAcross || (a > 0 && b > 0);
    std::array<std::int64_t, 2> next{kNone, kNone};
    for (const bool last : {false, true})
      for (const bool first : {false, true}) {
        const std::int64_t runs = GroupRuns(a, b, first, last);
        if (runs < 0) continue;
        if (i == 0) {
          next[last] = std::max(next[last], runs);
          continue;
        }
        for (const bool before : {false, true})
          if (best[before] >= 0) next[last] = std::max(next[last], best[before] + runs - (before == first ? 1 : 0));
      }
    best = next;
    i = j;
  }
  return static_cast<std::int32_t>(std::max(best[0], best[1]));
}

TTwoIndependent TwoIndependentTests(const a1d& X, const a1d& Y, double Alpha) {
  TTwoIndependent r;
  const std::size_t n1 = X.size(), n2 = Y.size(), count = n1 + n2;
  if (n1 < 2 || n2 < 2) throw std::invalid_argument("TwoIndependentTests: a sample holds fewer than two values");
  r.N1 = static_cast<std::int32_t>(n1);
  r.N2 = static_cast<std::int32_t>(n2);
  const Extended a = static_cast<Extended>(n1), b = static_cast<Extended>(n2), N = a + b;

  // The pooled sample in ascending order (the count of runs below takes every order of equal values).
  a1d pooled(X);
  pooled.insert(pooled.end(), Y.begin(), Y.end());
  a1d ranks;
  a1i index;
  RankValues(pooled, ranks, index);
  r.TieTerm = TieTerm(pooled);
  for (std::size_t i = 0; i < count; ++i) (static_cast<std::size_t>(index[i]) < n1 ? r.W1 : r.W2) += ranks[i];
  r.Runs = MostRuns(pooled, index, n1, r.RunsTies);

  // Wald-Wolfowitz, one-sided as they defined it: only too few runs speak against a common distribution, so z
  // keeps its sign (with the continuity correction towards the mean) and p is the lower tail.
  const Extended m = 2 * a * b;
  const Extended expected = m / N + 1;
  const Extended sdRuns = SafeSqrt(m * (m - N) / (N * N * (N - 1)));
  r.RunsZ = std::isgreater(sdRuns, 0) ? (r.Runs - expected + 0.5L) / sdRuns : kNaN;
  // The lower tail, computed directly, so a small p keeps its digits.
  r.RunsP = NormalProbability(r.RunsZ, TTail::Lower);

  SData sx, sy;
  sx.Values = X;
  sy.Values = Y;
  r.Alpha = Alpha;
  try {
    RosenbaumQ(sx, sy, Alpha, r.Q, r.QCritical);
  } catch (const std::exception&) {
    r.QCritical = kNaN;
  }

  const Extended u1 = n2 < n1 ? a * b + a * (a + 1) / 2 - r.W1 : a * b + b * (b + 1) / 2 - r.W2;
  const Extended u2 = a * b - u1;
  r.ULarger = std::max(u1, u2);
  r.U = std::min(u1, u2);
  r.Z = (r.ULarger - a * b / 2) / (std::sqrt(a) * std::sqrt(b) * std::sqrt((N + 1) / 12));
  r.P = NormalTwoSidedP(r.Z);

  r.D = KolmogorovSmirnovD(X, Y);
  const Extended ne = std::sqrt(a * b / N);
  r.PD = OrOnFloatFault([&] { return KolmogorovQ(r.D * (0.11L / ne + ne + 0.12L)); }, kNaN);

  r.E1 = (N + 1) * a / 2;
  r.E2 = (N + 1) * b / 2;
  // The variance of the rank sum with the correction for ties, n1 n2 / 12 ((N + 1) - T / (N (N - 1))).
  r.SdW = SafeSqrt(a * b * (N + 1) / 12 - a * b * r.TieTerm / (N * (N - 1)) / 12);
  return r;
}

namespace {

// Differences of pairs within this many units in the last place of the larger value of their pairs are rounding
// noise: a pair whose values differ by no more than that has a zero difference, two pairs whose differences do
// are tied. (Pairs with the same exact difference differ in their last digits once their values are rounded in
// other units or with an offset.)
constexpr Extended kPairRounding = 8 * std::numeric_limits<double>::epsilon();

// The non-zero differences of the pairs: their magnitudes, each run of magnitudes within the rounding level of
// its smallest one set to that one (so ranking takes them as tied), and their signs.
struct TPairDifferences {
  a1d Magnitude;
  std::vector<bool> Negative;
};

TPairDifferences NonZeroDifferences(const a1d& X, const a1d& Y) {
  TPairDifferences r;
  a1d size;  // the larger magnitude of each kept pair's values
  const std::size_t pairs = std::min(X.size(), Y.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const Extended d = static_cast<Extended>(X[i]) - Y[i];
    const double larger = std::max(std::fabs(X[i]), std::fabs(Y[i]));
    if (std::fabs(d) <= kPairRounding * larger) continue;  // a zero difference favours neither side
    r.Magnitude.push_back(static_cast<double>(std::fabs(d)));
    r.Negative.push_back(d < 0);
    size.push_back(larger);
  }
  std::vector<std::size_t> order(r.Magnitude.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return r.Magnitude[a] < r.Magnitude[b]; });
  for (std::size_t k = 0; k < order.size();) {
    const std::size_t first = order[k];
    std::size_t j = k + 1;
    for (; j < order.size(); ++j) {
      const std::size_t at = order[j];
      if (r.Magnitude[at] - r.Magnitude[first] > kPairRounding * std::max(size[first], size[at])) break;
      r.Magnitude[at] = r.Magnitude[first];
    }
    k = j;
  }
  return r;
}

}  // namespace

TTwoRelated TwoRelatedTests(const a1d& X, const a1d& Y) {
  TTwoRelated r;
  r.N = static_cast<std::int32_t>(std::min(X.size(), Y.size()));
  TPairDifferences differences = NonZeroDifferences(X, Y);
  a1d& magnitude = differences.Magnitude;
  const std::vector<bool>& negative = differences.Negative;
  const std::size_t n = magnitude.size();
  r.NSign = static_cast<std::int32_t>(n);
  a1d ranks;
  a1i index;
  RankValues(magnitude, ranks, index);
  Extended plus = 0, minus = 0;
  std::size_t negatives = 0;
  for (std::size_t i = 0; i < n; ++i) {
    (negative[static_cast<std::size_t>(index[i])] ? minus : plus) += ranks[i];
    if (negative[i]) ++negatives;
  }
  r.T = std::min(plus, minus);
  const Extended nn = static_cast<Extended>(n);
  const Extended sd = std::sqrt(nn * (nn + 1) * (2 * nn + 1) / 24);
  if (sd != 0) {
    r.Z = std::fabs((r.T - nn * (nn + 1) / 4) / sd);
    r.P = NormalTwoSidedP(r.Z);
  } else {
    r.Z = r.P = kNaN;
  }
  // The sign test: the smaller count against n/2, moved half a unit towards it.
  Extended s = static_cast<Extended>(std::min(negatives, n - negatives));
  if (s < nn / 2) s += 0.5L;
  else if (s > nn / 2) s -= 0.5L;
  if (n < 1) {
    r.SignZ = r.SignP = kNaN;
  } else {
    r.SignZ = std::fabs((s - nn / 2) / std::sqrt(nn) * 2);
    r.SignP = NormalTwoSidedP(r.SignZ);
  }
  return r;
}

// --- procedures -------------------------------------------------------------------------------------------

namespace {

// 4011: the columns of the first row, each with its missing cells left out, and their labels.
struct TRankInput {
  a2d Data;
  a1s Names;
};

// The table of one series: the heading row, then its values in ascending order with their ranks.
void WriteRankTable(IOutBufSheet& out, const TRankPercentile& R) {
  const std::string descending = GetLangText("RANK", true) + " " + GetLangText("qnt.sort.d", true);
  out.SetRowBorder(1, 0, bsBottom);
  out.SetNextAlign(haCenter);
  out.WriteRow({"$qnt.valindex", "$VALUE", "$RANK", "$qnt.Percentile", descending}, 0, true);
  for (std::size_t i = 0; i < R.Value.size(); ++i)
    out.WriteRow({R.Position[i], R.Value[i], R.Rank[i], R.Percentile[i], R.Descending[i]}, 0, true);
  out.SetRowBorder(1, 0, bsTop);
}

// The ranks of each series under its own guard; an error in one series ends the list, and the series before it
// stay in the report. Each series is ranked after its heading is written, so a failure leaves the heading shown.
void WriteRankPercentile(IOutBufSheet& out, bool LabelsRead, const TRankInput& In) {
  out.BeginSheet(5, "$qnt.rankperc");
  out.WriteTitle("$qnt.rankperc", 0);
  for (std::size_t k = 0; k < In.Data.size(); ++k) {
    const TGuardResult result = RunGuardedStageLogged(&out, "qnt::DoNPSRankRerc()", [&](TStageFlag&) {
      const std::string label = k < In.Names.size() ? In.Names[k] : "";
      out.NextRow(1);
      out.SetRowBorder(2, 0, bsBottom);
      out.SetNextFontStyle(fsBold);
      out.WriteRow({"@3@" + LabelledSeriesName(LabelsRead, label, k, TUnnamed::SeriesN)}, 0, true);
      if (In.Data[k].size() < 2) {
        out.WriteRow({"#N/A"}, 0, true);
        return;
      }
      WriteRankTable(out, RankAndPercentile(In.Data[k]));
    });
    if (result != TGuardResult::Completed) break;
  }
}

// 4005: the pairs of two series of equal length without missing values, and whether a scatter plot follows.
struct TRankCorrInput {
  TPairRead Pairs;
  bool Scatter = false;
};

// False after the read-error box (too few values) or the box of unequal lengths.
bool ReadRankCorrInput(const TRunContext& Context, TRankCorrInput& In) {
  In.Pairs = ReadPairRows(Context);
  TPairRead& p = In.Pairs;
  if (CountPresent(p.X) < 2 || CountPresent(p.Y) < 2) {
    ShowDataReadError();
    return false;
  }
  if (p.X.size() != p.Y.size()) {
    MsgBoxKey("EQLEN_WARN", platform::MB_OK, platform::MB_ICONINFORMATION);
    return false;
  }
  RemoveMissingPairs(p.X, p.Y);
  if (p.X.size() < 2) {
    ShowDataReadError();
    return false;
  }
  In.Scatter = AdvOptBool(Context.Options, 0, false);
  return true;
}

// The scatter plot of 4005 under the tables; each axis spans its series' range, widened (a range that cannot be
// widened is left to the chart).
void WriteRankCorrScatter(IOutBufSheet& out, const TPairRead& In, const TRankCorrelations& R) {
  auto axisRange = [](const a1d& v, double& lo, double& hi) {
    Extended l = *std::min_element(v.begin(), v.end()), h = *std::max_element(v.begin(), v.end());
    const bool ok = OrOnFloatFault([&] {
      WidenAxisRange(l, h);
      return true;
    }, false);
    lo = ok ? static_cast<double>(l) : static_cast<double>(kNaN);
    hi = ok ? static_cast<double>(h) : static_cast<double>(kNaN);
  };
  double loX, hiX, loY, hiY;
  axisRange(In.X, loX, hiX);
  axisRange(In.Y, loY, hiY);
  out.BeginChart(platform::Format("%s (%s = %.4f, %s = %.4f)",
                                  {GetLangText("qnt.scatterplot", true), GetLangText("SPEARMAN_R", true),
                                   static_cast<double>(R.Spearman), GetLangText("PEARSON_COR", true),
                                   static_cast<double>(R.Pearson)}),
                 0);
  out.SetChartAxis(kValueAxis, In.NameX, 2, loX, hiX);
  out.SetChartAxis(kCategoryAxis, In.NameY, 2, loY, hiY);
  out.AddScatterSeries(In.X, In.Y, "", 4);
  out.EndChart(TBufRect{0, 0, 10, 25});
  out.NextRow(20);
}

void WriteRankCorrelations(IOutBufSheet& out, const TRankCorrInput& Input, const TRankCorrelations& r) {
  const TPairRead& in = Input.Pairs;
  const std::int32_t n = static_cast<std::int32_t>(in.X.size());
  out.BeginSheet(8, "$RANKCOR");
  out.ReserveRows(std::max(n, 9) + 3 + (Input.Scatter ? 20 : 0));
  WriteSheetTitle(out, "$RANKCOR");
  out.WriteLiteralText(1, 1, in.NameX, 0, 0);
  out.WriteText(2, 1, "$RANK", 0, 0);
  out.WriteLiteralText(3, 1, in.NameY, 0, 0);
  out.WriteText(4, 1, "$RANK", 0, 0);
  out.WriteText(5, 1, "$RANK_DIFF", 0, 0);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    out.WriteInteger(0, i + 2, i + 1, false);
    out.WriteNumber(1, i + 2, in.X[k], false);
    out.WriteNumber(2, i + 2, r.Ranks[k][0], false);
    out.WriteNumber(3, i + 2, in.Y[k], false);
    out.WriteNumber(4, i + 2, r.Ranks[k][1], false);
    out.WriteNumber(5, i + 2, r.D[k], false);
  }
  out.WriteTextColumn(6, 1,
                      {"SPEARMAN_R", "RANK_DIFF_SQR_SUM", "TTEST_VALUE_R", "PROB", "KENDALL_TAU", "INV_COUNT", "Z",
                       "PROB", "GAMMA", "PEARSON_COR"},
                      0, 0, true);
  // Rows 1..10 of the value column; the two p-levels are shown as percentages, gamma as a coefficient.
  const std::pair<Extended, bool> values[] = {{r.Spearman, false}, {r.SumD2, false}, {r.T, false},
                                              {r.PT, true},        {r.Tau, false},   {0, false},
                                              {r.Z, false},        {r.PZ, true},     {r.Gamma, false},
                                              {r.Pearson, false}};
  for (std::int32_t row = 1; row <= 10; ++row) {
    const auto& [value, percent] = values[row - 1];
    if (row == 6) out.WriteInteger(7, row, r.Discordant, false);
    else out.WriteNumber(7, row, value, percent);
  }
  for (std::int32_t row : {1, 5, 9}) {
    out.SetCellColors(7, row, clAutomatic, 255);
    out.SetCellColors(6, row, clAutomatic, clDefault);
  }
  out.StyleRange(TBufRect{0, 1, 6, n + 2}, 1, static_cast<std::int8_t>(haCenter), 0);
  out.SetRangeBorders(TBufRect{0, 2, 6, n + 2}, bsLeft | bsTop | bsRight | bsBottom, MakeBorderLine(kGrey, 1));
  out.SetRangeBorders(TBufRect{0, 1, 6, 2}, bsBottom, MakeBorderLine(0, 1));
  out.SetRangeBorders(TBufRect{0, n + 1, 6, n + 2}, bsBottom, MakeBorderLine(0, 2));
  out.SetRangeBorders(TBufRect{6, 4, 8, 5}, bsBottom, MakeBorderLine(kGrey, 1));
  out.SetRangeBorders(TBufRect{6, 8, 8, 9}, bsBottom, MakeBorderLine(kGrey, 1));
  out.NextRow(std::max(n, 9) + 3);
  if (Input.Scatter) WriteRankCorrScatter(out, in, r);
}

// 4006: the two samples, each without its missing cells. False after the read-error box (fewer than two values).
struct TTwoSamples {
  a1d X, Y;
};

bool ReadTwoSamples(const TRunContext& Context, TTwoSamples& In) {
  std::string name;
  Context.ReadSeries(0, In.X, name, false);
  if (In.X.size() < 2) {
    ShowDataReadError();
    return false;
  }
  Context.ReadSeries(1, In.Y, name, false);
  if (In.Y.size() < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

void WriteTwoIndependent(IOutBufSheet& out, const TTwoIndependent& r) {
  out.BeginSheet(4, "$qnt.nps.comp2ind");
  out.ReserveRows(15);
  out.WriteTitle("$qnt.nps.comp2ind", 0);
  const std::string size = GetLangText("qnt.size", true);
  const std::string mean = GetLangText("DS_AVERAGE", true);
  out.WriteRow({platform::Format("%s #%d", {size, 1}), r.N1, platform::Format("%s #%d", {size, 2}), r.N2}, 0,
               true);
  WriteBlockHeader(out, "$NPSMANNWHIT", 4);
  out.WriteRow({FormatLangText("RANKSUM", {1}, true), r.W1, "$U_LARGER", r.ULarger}, 0, true);
  out.WriteRow({FormatLangText("RANKSUM", {2}, true), r.W2, "U", r.U}, 0, true);
  out.WriteRow({mean + " W1", r.E1, mean + " W2", r.E2}, 0, true);
  out.WriteRow({GetLangText("DS_STDDEV", true) + " W", r.SdW, "Multiplicity Factor", r.TieTerm}, 0, true);
  out.WriteRow({"Z", r.Z, "$PROB", r.P}, 0, true);
  out.NextRow(1);
  WriteBlockHeader(out, "$NPSKOLMSM", 4);
  out.WriteRow({"$MAXDIFF", r.D, "$PROB", r.PD}, 0, true);
  out.NextRow(1);
  WriteBlockHeader(out, "$NPSWWRT", 4);
  out.WriteRow({"$NPSWWRT_RCount", r.Runs, "Z", r.RunsZ}, 0, true);
  out.WriteRow({"$PROB", r.RunsP}, 0, true);
  if (r.RunsTies) out.WriteRow({"@4@$NPSWWRT_TIES"}, 0, true);
  out.NextRow(1);
  WriteBlockHeader(out, "$NPSROSENB", 4);
  const double levelPercent = r.Alpha * 100;
  out.WriteRow({"$NPSROSENB_Q", r.Q, FormatLangText("CRIT_CORR", {levelPercent}, true), r.QCritical}, 0, true);
}

// 4008: the pairs without missing values. False after the read-error box (fewer than two pairs) or the box that
// every difference is zero, which leaves nothing to rank or count.
bool ReadTwoRelated(const TRunContext& Context, TPairRead& In) {
  In = ReadPairRows(Context);
  if (CountPresent(In.X) < 2) {
    ShowDataReadError();
    return false;
  }
  RemoveMissingPairs(In.X, In.Y);
  if (In.X.size() < 2) {
    ShowDataReadError();
    return false;
  }
  if (NonZeroDifferences(In.X, In.Y).Magnitude.empty()) {
    MsgBoxKey("TOO_LOW_DATA", platform::MB_OK, platform::MB_ICONINFORMATION);
    return false;
  }
  return true;
}

void WriteTwoRelated(IOutBufSheet& out, const TTwoRelated& r) {
  out.BeginSheet(6, "$qnt.nps.comp2dep");
  out.WriteTitle("$NPSWILC", 0);
  out.WriteRow({"N", r.N, "T", r.T, "Z", r.Z}, 0, true);
  out.WriteRow({"$PROB", r.P}, 0, true);
  out.NextRow(1);
  out.WriteTitle("$NPSSIGNTEST", 0);
  out.WriteRow({"N", r.NSign, "Z", r.SignZ, "$PROB", r.SignP}, 0, true);
}

}  // namespace

void DoNPSRankRerc(const TRunContext& Context) {
  TRankInput in;
  RunProcedureSteps(Context, [&] { return ReadColumnList(Context, in.Data, in.Names, 2, true); },
                    {{"qnt::DoNPSRankRerc()",
                      [&] { WriteRankPercentile(Context.Out(), Context.LabelsInFirstRow, in); }}});
}

void DoNPSRankCorr(const TRunContext& Context) {
  TRankCorrInput in;
  RunProcedureSteps(Context, [&] { return ReadRankCorrInput(Context, in); },
                    {{"qnt::DoNPSRankCorr()", [&] {
                        WriteRankCorrelations(Context.Out(), in, RankCorrelations(in.Pairs.X, in.Pairs.Y));
                      }}});
}

void DoMannWhit(const TRunContext& Context) {
  TTwoSamples in;
  RunProcedureSteps(Context, [&] { return ReadTwoSamples(Context, in); },
                    {{"qnt::DoMannWhit()", [&] {
                        WriteTwoIndependent(Context.Out(), TwoIndependentTests(in.X, in.Y, Context.Alpha));
                      }}});
}

void DoNPSWilc_Sign(const TRunContext& Context) {
  TPairRead in;
  RunProcedureSteps(Context, [&] { return ReadTwoRelated(Context, in); },
                    {{"qnt::DoNPSWilc_Sign()", [&] { WriteTwoRelated(Context.Out(), TwoRelatedTests(in.X, in.Y)); }}});
}

}  // namespace numbra
