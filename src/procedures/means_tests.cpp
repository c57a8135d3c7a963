#include "procedures/means_tests.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/criteria_tables.h"
#include "numeric/distributions.h"
#include "numeric/f_distribution.h"
#include "numeric/float_faults.h"
#include "numeric/normal.h"
#include "numeric/series_stats.h"
#include "numeric/t_distribution.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

constexpr std::uint32_t kNumberRow = skRequired;  // 0x1

std::string Text(const std::string& Key) { return GetLangText(Key, true); }

void InfoBox(const std::string& Key) { MsgBoxKey(Key, platform::MB_OK, platform::MB_ICONINFORMATION); }

// --- report pieces ------------------------------------------------------------------------------------------

// A bold heading merged across Span columns with a bottom border of the given weight.
void WriteHeading(IOutBufSheet& Out, const std::string& Key, std::int32_t Span, std::uint8_t Weight) {
  Out.SetNextFontStyle(fsBold);
  Out.SetRowBorder(Weight, 0, bsBottom);
  Out.WriteRow({TCellValue("@" + std::to_string(Span) + "@$" + Key)}, 0, true);
}

// One report row at the current row; the row moves down.
void WriteLine(IOutBufSheet& Out, const std::vector<TCellValue>& Values) { Out.WriteRow(Values, 0, true); }

// The same with a bottom border of the given weight under it.
void WriteLineWithBorder(IOutBufSheet& Out, const std::vector<TCellValue>& Values, std::uint8_t Weight) {
  Out.SetRowBorder(Weight, 0, bsBottom);
  WriteLine(Out, Values);
}

// A header row whose cells after the first are the samples' names, bold and centred, with a thin bottom border.
void WriteNamesHeader(IOutBufSheet& Out, const std::string& First, const std::vector<std::string>& Names) {
  Out.SetRowBorder(1, 0, bsBottom);
  std::vector<TCellValue> row{First.empty() ? TCellValue() : TCellValue(First)};
  for (const std::string& n : Names) row.push_back(UserText(n));
  Out.SetNextAlign(haCenter);
  Out.WriteRow(row, 0, false);
  for (std::size_t i = 0; i < Names.size(); ++i) Out.SetFontStyle(static_cast<std::int32_t>(i + 1), 0, fsBold);
  Out.NextRow(1);
}

// --- reading the run's rows ---------------------------------------------------------------------------------

// Reads the sample of an input row (missing values dropped) and its statistics in mode 0. False, after the
// "qnt.data.read_err" box, when it holds fewer than 2 values. The sample keeps its label whatever the labels
// switch says.
bool ReadSample(const TRunContext& Context, std::size_t Row, SData& S) {
  std::string name;
  S.Values.clear();
  Context.ReadSeries(Row, S.Values, name, false);
  if (S.Values.size() < 2) {
    ShowDataReadError();
    return false;
  }
  S.Name = LabelledSeriesName(true, name, Row, TUnnamed::VarN, Context.Reference(Row));
  CalcDescriptiveStats(S, 0, Context.Alpha);
  return true;
}

// The number of a row of kind 0x1: the typed number, else the first number of the picked cell. False, after the
// "qnt.data.read_err" box, when there is none.
bool ReadNumberRow(const TRunContext& Context, std::size_t Row, Extended& Value) {
  const std::string ref = Context.Reference(Row);
  if (platform::TryStrToFloat(ref, Value)) return true;
  a1d values;
  if (!ref.empty() && Context.ReadValues(Row, values)) {
    for (double v : values)
      if (!std::isnan(v)) {
        Value = v;
        return true;
      }
  }
  ShowDataReadError();
  return false;
}

// The values of an input row: a typed number gives one value, otherwise the row's picked column, its blank and
// text cells left out or, with KeepMissing, kept as NaN.
a1d NumberOrSeries(const TRunContext& Context, std::size_t Row, bool KeepMissing = false) {
  long double number = 0;
  if (platform::TryStrToFloat(Context.Reference(Row), number)) return {static_cast<double>(number)};
  a1d values;
  std::string name;
  Context.ReadSeries(Row, values, name, KeepMissing);
  return values;
}


// A population variance must be above 0: otherwise the "qnt.param_err" box names it and False.
bool CheckPopulationVariance(Extended Variance) {
  if (std::isgreater(Variance, 0.0L)) return true;
  ShowParamError("qnt.bst.ztest.servar", platform::FloatToStr(Variance));
  return false;
}

// --- figures ------------------------------------------------------------------------------------------------

// A level as a percentage rounded to the digits of its table (0.0005 as 0.05, not 0.04999...).
double PercentOf(double Level) { return std::round(Level * 1e6) / 1e4; }

std::string PercentText(Extended Level) { return platform::Format("%g", static_cast<double>(Level * 100)); }

// The critical-value label with the level in percent: "Critical Value (5%)".
std::string CriticalLabel(Extended AlphaPercent) {
  return platform::Format("%s (%g%%)", {Text("TTEST_CRIT"), static_cast<double>(AlphaPercent)});
}

// The differences x - y of the pairs as a series with its mean, variance and standard error.
SData PairDifferences(const SData& X, const SData& Y, Extended Level) {
  SData d;
  const std::size_t n = std::min(X.Values.size(), Y.Values.size());
  d.Values.reserve(n);
  for (std::size_t i = 0; i < n; ++i) d.Values.push_back(X.Values[i] - Y.Values[i]);
  CalcDescriptiveStats(d, 0, Level);
  return d;
}

// Differences equal up to the rounding of the values they come from (a few units in the last place of the
// largest one) leave no variance to test with: 0.1 typed as 3.3 - 3.2 and as 1.1 - 1.0 differ in binary.
bool DifferencesAreConstant(const SData& D, const SData& X, const SData& Y) {
  const Extended size = std::max({std::fabs(X.Min), std::fabs(X.Max), std::fabs(Y.Min), std::fabs(Y.Max)});
  return !(D.StdDev > 8 * std::numeric_limits<double>::epsilon() * size);
}

// A two-sided p from a one-sided one; never above 1.
Extended TwoSided(Extended P1) { return std::isgreater(P1, 0.5L) ? 1.0L : 2 * P1; }

}  // namespace

// --- run handler content ----------------------------------------------------------------------------------

namespace {

// The rows of a sample numbered in its caption ("Variable #1"), and of a population variance numbered by a
// suffix (" #1").
TInputRowSetup NumberedSampleRow(std::int32_t Number, std::string DescriptionKey = {}) {
  return {.Kind = kColumnRowKind,
          .CaptionKey = "SERIES_N",
          .DescriptionKey = std::move(DescriptionKey),
          .CaptionArgs = {Number}};
}
TInputRowSetup NumberedVarianceRow(std::int32_t Number) {
  return {.Kind = kNumberRow, .CaptionKey = "qnt.bst.ztest.servar", .CaptionSuffix = " #" + std::to_string(Number)};
}

}  // namespace

const TProcedureSetup& OneSampleTTestSetup1002() {
  static const TProcedureSetup setup{1002,
                                     "TTEST_OS",
                                     "TTEST_OS",
                                     "TTEST_OS_COMMENT",
                                     1008,
                                     {{kColumnsRowKind, "qnt.in.ranges", ""},
                                      {kColumnRowKind, "TTEST_OS_CONST", "TTEST_OS_CONST.descr"}},
                                     {},
                                     DoTTestSingle};
  return setup;
}

const TProcedureSetup& FTestSetup1004() {
  static const TProcedureSetup setup{1004,
                                     "FTEST",
                                     "FTEST",
                                     "FTEST_COMMENT",
                                     1003,
                                     {NumberedSampleRow(1), NumberedSampleRow(2)},
                                     {},
                                     DoBSTFTest};
  return setup;
}

const TProcedureSetup& ZTest1Setup1011() {
  static const TProcedureSetup setup{1011,
                                     "qnt.bst.ztest1",
                                     "qnt.bst.ztest1",
                                     "qnt.bst.ztest1.descr",
                                     0,
                                     {SeriesRow(),
                                      {kNumberRow, "hypoth_mean", ""},
                                      {kNumberRow, "qnt.bst.ztest.servar", ""}},
                                     {},
                                     DoZTest1};
  return setup;
}

const TProcedureSetup& ZTest2Setup1012() {
  static const TProcedureSetup setup{1012,
                                     "qnt.bst.ztest2",
                                     "qnt.bst.ztest2",
                                     "qnt.bst.ztest2.descr",
                                     0,
                                     {NumberedSampleRow(1, "qnt.series.comment"),
                                      NumberedSampleRow(2, "qnt.series.comment"),
                                      {kNumberRow, "HYP_MEAN", ""},
                                      NumberedVarianceRow(1),
                                      NumberedVarianceRow(2)},
                                     {},
                                     DoZTest2};
  return setup;
}

// --- 1002: one-sample t-test ------------------------------------------------------------------------------

namespace {

// The series of row 0 and their hypothesized means from row 1: a typed number for all of them, or the picked
// cells in order, a blank or text cell kept as NaN so that variable j always meets the j-th cell. False after
// a message (or a cancelled read).
bool ReadOneSampleInput(const TRunContext& Context, ArrayOfSData& Series, a1d& HypMeans) {
  a2d data;
  a1s names;
  if (!ReadColumnList(Context, data, names, 1)) return false;
  Series = NamedSeries(Context.LabelsInFirstRow, data, names);
  HypMeans = NumberOrSeries(Context, 1, true);
  if (HypMeans.empty()) {
    ShowDataReadError();
    return false;
  }
  if (HypMeans.size() > 1 && HypMeans.size() < Series.size()) {
    InfoBox("qnt.ds.1s_ttest_arr2");
    return false;
  }
  if (HypMeans.size() == 1) HypMeans.assign(Series.size(), HypMeans.front());
  // A variable whose hypothesized cell holds no number cannot be tested.
  if (std::any_of(HypMeans.begin(), HypMeans.begin() + static_cast<std::ptrdiff_t>(Series.size()),
                  [](double h) { return std::isnan(h); })) {
    ShowDataReadError();
    return false;
  }
  return true;
}

void WriteOneSampleTTest(IOutBufSheet& Out, const std::vector<TOneSampleTTestLine>& Lines) {
  Out.BeginSheet(11, "$TTEST_OS");
  Out.ReserveRows(static_cast<std::int32_t>(Lines.size()) + 1);
  Out.WriteTitle("$TTEST_OS", 0);
  const std::string mean = Text("DS_AVERAGE");
  Out.SetNextFontStyle(fsBold);
  Out.SetNextAlign(haCenter);
  Out.SetRowBorder(1, 0, bsBottom);
  WriteLine(Out, {TCellValue(), "$DS_AVERAGE", mean + " LCL", mean + " UCL", "$STDERR", "$qnt.size",
                  "$TTEST_OS_CONST", "$RANK_DIFF", "$STATS", "d.f.",
                  Text("PROB") + " - " + FormatLangText("qnt.tailed", {2}, true)});
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const TOneSampleTTestLine& l = Lines[i];
    WriteLine(Out, {UserText(FormatLangText("SERIES_N", {static_cast<int>(i + 1)}, true) + " (" + l.Name + ")"),
                    l.Mean, l.Lower, l.Upper, l.StdErr, l.Count, l.Hypothesized, l.Difference, l.T, l.Count - 1,
                    l.P});
  }
  Out.SetRowBorder(2, 0, bsTop);
}

}  // namespace

std::vector<TOneSampleTTestLine> ComputeOneSampleTTest(ArrayOfSData Series, const a1d& HypMeans, Extended Alpha) {
  std::vector<TOneSampleTTestLine> lines;
  lines.reserve(Series.size());
  for (std::size_t i = 0; i < Series.size(); ++i) {
    SData& s = Series[i];
    CalcDescriptiveStats(s, 1, Alpha);
    TOneSampleTTestLine l;
    l.Name = s.Name;
    l.Mean = s.Mean;
    l.StdErr = s.StdErr;
    l.Count = s.Count;
    l.Hypothesized = i < HypMeans.size() ? HypMeans[i] : kNaN;
    l.Difference = s.Mean - l.Hypothesized;
    l.T = l.Lower = l.Upper = l.P = kNaN;
    if (std::isgreater(s.StdErr, 0.0L)) {
      l.T = l.Difference / s.StdErr;
      // The two-sided critical value, so the limits are those of the 1 - alpha interval.
      const Extended c = TQuantile(1 - Alpha / 2, TDf(s.Count - 1));
      l.Lower = s.Mean - c * s.StdErr;
      l.Upper = s.Mean + c * s.StdErr;
      l.P = TTwoTailP(std::fabs(l.T), TDf(s.Count - 1));
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

void DoTTestSingle(const TRunContext& Context) {
  ArrayOfSData series;
  a1d hyp;
  RunProcedure(Context, [&] { return ReadOneSampleInput(Context, series, hyp); },
               {{"qnt::DoTTestSingle()",
                 [&] { WriteOneSampleTTest(Context.Out(), ComputeOneSampleTTest(series, hyp, Context.Alpha)); }}});
}

// --- 1003: comparison of two means ------------------------------------------------------------------------

namespace {

// The samples of a comparison with what the dialog chose.
struct TCompareMeansInput {
  SData Sample1, Sample2;
  Extended HypDiff = 0;
  Extended AlphaPercent = 0;
  std::uint8_t TestType = kTTestEqualVariances;
};

// The first value of a summary row, or an error naming what is missing.
double FirstValue(const TRunContext& Context, std::size_t Row, const char* What, int Variable) {
  const a1d values = NumberOrSeries(Context, Row);
  if (values.empty())
    throw std::runtime_error(platform::Format("CompareMeans:: no %s for variable #%d", {What, Variable}));
  return values.front();
}

void RequireTwo(std::size_t Count, int Variable) {
  if (Count < 2) throw std::runtime_error(platform::Format("CompareMeans:: n%d < 2", {Variable}));
}

// A variable given by its summary figures: mean, standard deviation and size from the three rows after First.
SData SummarySample(const TRunContext& Context, std::size_t First, int Variable) {
  SData s;
  s.Mean = FirstValue(Context, First + 1, "mean", Variable);
  const double sd = FirstValue(Context, First + 2, "standard deviation", Variable);
  const double n = std::trunc(FirstValue(Context, First + 3, "sample size", Variable));
  if (!(n >= 2)) RequireTwo(0, Variable);
  if (!(n <= 2147483647.0)) throw std::runtime_error(platform::Format("CompareMeans:: n%d too large", {Variable}));
  if (!(sd >= 0))
    throw std::runtime_error(platform::Format("CompareMeans:: standard deviation %d < 0", {Variable}));
  s.Count = static_cast<std::int32_t>(n);
  s.StdDev = sd;
  s.Variance = static_cast<Extended>(sd) * sd;
  s.StdErr = sd / std::sqrt(n);
  s.Sum = s.Mean * n;
  s.Range = std::nan("");  // unknown: the G-criterion and its figures are NaN
  s.Name = FormatLangText("SERIES_N", {Variable}, true);
  return s;
}

// A variable given by its range; missing values kept when the pairs are matched afterwards. The sample keeps its
// label whatever the labels switch says.
SData RangeSample(const TRunContext& Context, std::size_t Row, int Variable, bool KeepMissing) {
  SData s;
  std::string name;
  Context.ReadSeries(Row, s.Values, name, KeepMissing);
  s.Name = LabelledSeriesName(true, name, static_cast<std::size_t>(Variable - 1), TUnnamed::VarN,
                              Context.Reference(Row));
  return s;
}

// The two variables (rows 0 to 3 and 4 to 7) by the dialog's choices, with their statistics, the hypothesized
// difference and the level. A sample that cannot be read ends the run with the "TTEST_LOW_DATA" box saying why;
// a paired test needs both ranges, of one length ("TTEST_WARN").
bool ReadCompareMeansInput(const TRunContext& Context, const TCompareMeansChoices& Choices, TCompareMeansInput& In) {
  const bool paired = Choices.TestType == kTTestPaired;
  try {
    if (paired && (Choices.Summary1 || Choices.Summary2)) {
      // The pairs are not in the summary figures.
      InfoBox("TTEST_WARN");
      return false;
    }
    In.Sample1 = Choices.Summary1 ? SummarySample(Context, 0, 1) : RangeSample(Context, 0, 1, paired);
    In.Sample2 = Choices.Summary2 ? SummarySample(Context, 4, 2) : RangeSample(Context, 4, 2, paired);
    if (paired) {
      if (In.Sample1.Values.size() != In.Sample2.Values.size()) {
        InfoBox("TTEST_WARN");
        return false;
      }
      RemoveMissingPairs(In.Sample1.Values, In.Sample2.Values);
    }
    for (auto [s, summary, v] :
         {std::tuple{&In.Sample1, Choices.Summary1, 1}, std::tuple{&In.Sample2, Choices.Summary2, 2}}) {
      if (summary) continue;
      RequireTwo(s->Values.size(), v);
      CalcDescriptiveStats(*s, 1, Context.Alpha);
    }
    In.HypDiff = platform::StrToFloat(Choices.HypDiffText);
  } catch (const std::exception& e) {
    MsgBoxAsIs(GetLangText("TTEST_LOW_DATA", true) + "\r\n" + e.what(), "", platform::MB_ICONINFORMATION);
    return false;
  }
  In.AlphaPercent = platform::StrToFloat(Choices.AlphaPercentText);
  In.TestType = Choices.TestType;
  return true;
}

// The G-criterion of samples of one size n with both ranges (a sample given by summary figures has none):
// G = |mean1 - mean2 - HypDiff| * 2 / (range1 + range2). Its p and its critical value come from the table only
// where it holds them; beyond it they are NaN and GBeyondTable is set.
void GCriterion(const SData& S1, const SData& S2, Extended HypDiff, Extended Level, TCompareMeansResult& R) {
  const Extended ranges = S1.Range + S2.Range;
  if (!std::isfinite(ranges) || ranges == 0 || S1.Count != S2.Count || S1.Count <= 0) return;
  const std::int32_t n = S1.Count;
  R.G = std::fabs(S1.Sum - S2.Sum - n * HypDiff) / ranges * 2 / n;
  if (GCriterionHoldsStatistic(n, R.G)) R.GProb = 1 - GCriterionLevel(n, R.G);
  if (GCriterionHoldsLevel(n, 1 - Level)) R.GCritical = GCriterionCritical(n, 1 - Level);
  R.GBeyondTable = std::isnan(R.GProb) || std::isnan(R.GCritical);
}

// The Pagurova routines take the significance level; their level at the statistic is its probability. Each
// fails alone, into NaN.
void PagurovaCriterion(const SData& S1, const SData& S2, Extended Level, TCompareMeansResult& R) {
  const Extended n1 = S1.Count, n2 = S2.Count;
  R.PagurovaC = S1.Variance / (S2.Variance / n2 * n1 + S1.Variance);
  const Extended c = R.PagurovaC;
  R.PagurovaCritical = OrOnFloatFault([&] { return PagurovaCritical(Level, c, n2 - 1, n1 - 1); }, kNaN);
  R.PagurovaProb = OrOnFloatFault([&] { return PagurovaLevel(R.TWelch, c, n2 - 1, n1 - 1); }, kNaN);
}

// The 1003 report. The t critical values are taken in the report's step, as its rows are written.
void WriteCompareMeans(IOutBufSheet& Out, const TCompareMeansInput& In, const TCompareMeansResult& R) {
  const SData& s1 = In.Sample1;
  const SData& s2 = In.Sample2;
  // The paired test counts pairs.
  const std::int32_t count2 = In.TestType == kTTestPaired ? s1.Count : s2.Count;
  const Extended alphaPercent = In.AlphaPercent;
  Out.BeginSheet(4, "$qnt.bst.compmeans");
  Out.WriteTitle(platform::Format("%s [ %s ]", {Text("qnt.bst.compmeans"),
                                                Text("qnt.bst.compmeans." + std::to_string(In.TestType))}),
                 0);
  WriteHeading(Out, "qnt.DS", 4, 2);
  Out.SetNextAlign(haCenter);
  WriteLineWithBorder(Out, {"VAR", "$qnt.size", "$DS_AVERAGE", "$DS_VAR"}, 1);
  WriteLine(Out, {UserText(s1.Name), s1.Count, s1.Mean, s1.Variance});
  WriteLineWithBorder(Out, {UserText(s2.Name), count2, s2.Mean, s2.Variance}, 1);
  Out.NextRow(1);

  WriteHeading(Out, "SUMMARY", 4, 2);
  WriteLine(Out, {"$DF", static_cast<std::int64_t>(R.Df), "$HYP_MEAN", In.HypDiff});
  WriteLine(Out, {"$STATS", R.T, "$TTEST_POOL_VAR", R.PooledVariance});
  Out.NextRow(1);

  const std::string critical = CriticalLabel(alphaPercent);
  WriteHeading(Out, "TTEST_TWO_TAIL", 4, 1);
  WriteLineWithBorder(Out, {"$PROB", R.P2, "t " + critical, TQuantile(1 - alphaPercent / 200, TDf(R.Df))}, 1);
  Out.NextRow(1);
  WriteHeading(Out, "TTEST_ONE_TAIL", 4, 1);
  WriteLineWithBorder(Out, {"$PROB", R.P2 / 2, "t " + critical, TQuantile(1 - alphaPercent / 100, TDf(R.Df))}, 1);
  if (In.TestType == kTTestPaired) WriteLine(Out, {"$PEARSON_COR", R.Correlation});
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
  if (In.TestType == kTTestPaired) return;  // the G and Pagurova criteria compare independent samples

  WriteHeading(Out, "GTEST", 4, 2);
  WriteLine(Out, {"$STATS", R.G, "$PROB", R.GProb});
  const std::string oneTailed = critical + " - " + FormatLangText("qnt.tailed", {1}, true);
  if (R.GBeyondTable) {
    WriteLine(Out, {oneTailed, R.GCritical});
    WriteLineWithBorder(Out,
                        {UserText(FormatLangText("qnt.bst.gtest.table",
                                                 {kGCriterionMinN, kGCriterionMaxN,
                                                  PercentOf(1 - kGCriterionHighestLevel),
                                                  PercentOf(1 - kGCriterionLowestLevel)},
                                                 true))},
                        2);
  } else {
    WriteLineWithBorder(Out, {oneTailed, R.GCritical}, 2);
  }
  Out.NextRow(2);

  WriteHeading(Out, "PAGUROVA_CRIT", 4, 2);
  WriteLine(Out, {"$STATS", R.TWelch, "$PROB", R.PagurovaProb});
  WriteLineWithBorder(Out, {"$PAGUR_PARAM", R.PagurovaC, critical, R.PagurovaCritical}, 2);
}

// The comparison's steps after Read: the computation, then the report or the message of samples that cannot be
// compared; an unknown test type ends the run without either.
void RunCompareMeans(const TRunContext& Context, const TReadStep& Read, const TCompareMeansInput& In) {
  bool known = false;
  TCompareMeansResult r;
  auto compute = [&] {
    if (In.TestType > kTTestPaired) return;
    r = CompareMeans(In.Sample1, In.Sample2, In.HypDiff, In.AlphaPercent / 100, In.TestType);
    known = true;
  };
  auto report = [&] {
    if (!known) return;
    if (!r.Computed) {
      InfoBox(r.ConstantDifference ? "TOO_LOW_DATA" : "TTEST_LOW_DATA");
      return;
    }
    WriteCompareMeans(Context.Out(), In, r);
  };
  RunProcedure(Context, Read, {{"qnt::DoCompareMeans()::1", compute}, {"qnt::DoCompareMeans()::2", report}});
}

}  // namespace

TCompareMeansResult CompareMeans(SData S1, SData S2, Extended HypDiff, Extended Level, std::uint8_t TestType) {
  TCompareMeansResult R;
  const Extended s = std::sqrt(S1.Variance / S1.Count + S2.Variance / S2.Count);
  if (!std::isgreater(s, 0.0L)) return R;
  const Extended n1 = S1.Count;
  const Extended diff = std::fabs(S1.Mean - S2.Mean - HypDiff);
  R.TWelch = diff / s;
  R.Correlation = kNaN;
  switch (TestType) {
    case kTTestEqualVariances: {
      const Extended n2 = S2.Count;
      R.Df = n1 + n2 - 2;
      R.T = diff * std::sqrt((n1 + n2 - 2) * n1 * n2 /
                             (((n1 - 1) * S1.StdDev * S1.StdDev + (n2 - 1) * S2.StdDev * S2.StdDev) * (n1 + n2)));
      break;
    }
    case kTTestUnequalVariances: {
      const Extended a = S1.Variance / n1, b = S2.Variance / S2.Count;
      R.Df = std::nearbyint((a + b) * (a + b) / (b * b / (S2.Count - 1) + a * a / (n1 - 1)));
      R.T = R.TWelch;
      break;
    }
    case kTTestPaired: {
      // The level only sets the confidence limits of the full statistics, which the test does not use.
      CalcDescriptiveStats(S1, 2, Level);
      CalcDescriptiveStats(S2, 2, Level);
      const std::size_t n = static_cast<std::size_t>(S1.Count);
      R.Df = n1 - 1;
      S2.Count = S1.Count;
      Extended cp = 0;
      for (std::size_t i = 0; i < n && i < S2.Deviations.size(); ++i)
        cp += static_cast<Extended>(S1.Deviations[i]) * S2.Deviations[i];
      // A constant sample has no correlation with the other; the differences may still vary and be tested.
      const Extended spread = S1.SumSqDev * S2.SumSqDev;
      R.Correlation = std::isgreater(spread, 0.0L) ? cp / std::sqrt(spread) : kNaN;
      // The variance is that of the differences themselves: var1 + var2 - 2 cov cancels to noise when the pairs
      // are strongly correlated.
      const SData differences = PairDifferences(S1, S2, Level);
      if (DifferencesAreConstant(differences, S1, S2)) {
        R.ConstantDifference = true;
        return R;
      }
      R.T = std::fabs(differences.Mean - HypDiff) / differences.StdErr;
      break;
    }
    default:
      return R;
  }
  const Extended n2 = S2.Count;
  R.PooledVariance = ((n1 - 1) * S1.Variance + (n2 - 1) * S2.Variance) / (n1 + n2 - 2);
  R.P2 = TTwoTailP(R.T, TDf(R.Df));
  R.Computed = true;

  R.G = R.GProb = R.GCritical = R.PagurovaC = R.PagurovaProb = R.PagurovaCritical = kNaN;
  if (TestType == kTTestPaired) return R;  // both criteria compare independent samples
  GCriterion(S1, S2, HypDiff, Level, R);
  PagurovaCriterion(S1, S2, Level, R);
  return R;
}

void DoCompareMeans(const TRunContext& Context, const TCompareMeansChoices& Choices) {
  TCompareMeansInput in;
  RunCompareMeans(Context, [&] { return ReadCompareMeansInput(Context, Choices, in); }, in);
}

void DoCompareMeans(const TRunContext& Context, SData Sample1, SData Sample2, Extended HypDiff,
                    Extended AlphaPercent, std::uint8_t TestType) {
  const TCompareMeansInput in{std::move(Sample1), std::move(Sample2), HypDiff, AlphaPercent, TestType};
  RunCompareMeans(Context, nullptr, in);
}

// --- 1004: F-test for two variances -----------------------------------------------------------------------

TFTestResult ComputeFTest(SData A, SData B, Extended Alpha) {
  // The sample with the larger variance stands second and gives the numerator.
  if (A.Variance > B.Variance) std::swap(A, B);
  TFTestResult r;
  r.Alpha = Alpha;
  const Extended dfA = A.Count - 1, dfB = B.Count - 1;
  // The test is two-sided with the larger variance on top: F is compared with the upper alpha/2 quantile.
  r.FCritical = FQuantile(1 - Alpha / 2, TNumeratorDf(dfB), TDenominatorDf(dfA));
  r.F = r.P1 = r.P2 = kNaN;
  if (A.Variance > 0) {
    r.F = B.Variance / A.Variance;
    r.P1 = FProbability(r.F, TNumeratorDf(dfB), TDenominatorDf(dfA), TTail::Upper);
    // Both tails of the ratio count: P(F <= f) is the upper tail of the inverted ratio.
    r.P2 = 2 * std::fmin(r.P1, FProbability(A.Variance / B.Variance, TNumeratorDf(dfA), TDenominatorDf(dfB), TTail::Upper));
    r.Verdict = r.F < r.FCritical ? TFTestResult::TVerdict::Accepted : TFTestResult::TVerdict::Rejected;
  } else if (B.Variance > 0) {
    // A constant sample beside one that varies: the ratio is infinite, certainly beyond any critical value.
    r.InfiniteRatio = true;
    r.F = std::numeric_limits<Extended>::infinity();
    r.P1 = r.P2 = 0;
    r.Verdict = TFTestResult::TVerdict::Rejected;
  }
  r.Smaller = std::move(A);
  r.Larger = std::move(B);
  return r;
}

namespace {

TCellValue VerdictCell(TFTestResult::TVerdict Verdict) {
  switch (Verdict) {
    case TFTestResult::TVerdict::Accepted:
      return Text("ACCEPTED");
    case TFTestResult::TVerdict::Rejected:
      return Text("REJECTED");
    case TFTestResult::TVerdict::Undecided:
      break;
  }
  return "#n/a";
}

void WriteFTest(IOutBufSheet& Out, const TFTestResult& R) {
  const SData& a = R.Smaller;
  const SData& b = R.Larger;
  Out.BeginSheet(5, "$FTEST_SHORT");
  Out.WriteTitle("$FTEST", 0);
  WriteHeading(Out, "qnt.DS", 5, 2);
  WriteNamesHeader(Out, "VAR", {a.Name, b.Name});
  WriteLine(Out, {"$qnt.size", a.Count, b.Count});
  WriteLine(Out, {"$DS_AVERAGE", a.Mean, b.Mean});
  WriteLine(Out, {"$DS_VAR", a.Variance, b.Variance});
  WriteLine(Out, {"$DS_STDDEV", a.StdDev, b.StdDev});
  WriteLineWithBorder(Out, {"$DS_STDERR", a.StdErr, b.StdErr}, 1);
  Out.NextRow(1);
  WriteHeading(Out, "SUMMARY", 5, 2);
  const std::string level = PercentText(R.Alpha);
  const TCellValue f = R.InfiniteRatio ? TCellValue("INF") : TCellValue(R.F);
  WriteLine(Out, {"F", f, "F " + FormatLangText("CRIT_CORR", {static_cast<double>(R.Alpha * 100)}, true),
                  R.FCritical});
  const std::string prob = Text("PROB") + " ";
  WriteLineWithBorder(Out,
                      {prob + FormatLangText("qnt.tailed", {1}, true), R.P1,
                       prob + FormatLangText("qnt.tailed", {2}, true), R.P2},
                      2);
  WriteLine(Out, {"H0 (" + level + "%)?", VerdictCell(R.Verdict)});
}

}  // namespace

void DoBSTFTest(const TRunContext& Context) {
  SData a, b;
  RunProcedure(Context, [&] { return ReadSample(Context, 0, a) && ReadSample(Context, 1, b); },
               {{"qnt::DoBSTFTest()", [&] { WriteFTest(Context.Out(), ComputeFTest(a, b, Context.Alpha)); }}});
}

// --- 1011, 1012: z-tests ----------------------------------------------------------------------------------

TZTestResult ComputeZTest(const TZTestInput& In, Extended Alpha) {
  const bool two = In.Samples.size() == 2;
  const SData& s1 = In.Samples[0];
  TZTestResult r;
  r.Alpha = Alpha;
  Extended d = s1.Mean;
  Extended se2 = In.Variances[0] / s1.Count;
  if (two) {
    d -= In.Samples[1].Mean;
    se2 += In.Variances[1] / In.Samples[1].Count;
  } else {
    d -= In.Hypothesized;
  }
  r.Difference = d;
  r.StdErr = std::sqrt(se2);
  r.Z = two ? (d - In.Hypothesized) / r.StdErr : d / r.StdErr;
  // The upper tail at |z|, computed directly so that small probabilities keep their digits.
  r.P1 = NormalProbability(std::fabs(r.Z), TTail::Upper);
  r.P2 = TwoSided(r.P1);
  r.Critical1 = std::fabs(NormalQuantileOdehEvans(Alpha));
  r.Critical2 = std::fabs(NormalQuantileOdehEvans(Alpha / 2));
  r.Lower = d - r.Critical2 * r.StdErr;
  r.Upper = d + r.Critical2 * r.StdErr;
  return r;
}

namespace {

// The z-test report of one or two samples.
void WriteZTest(IOutBufSheet& Out, const std::string& SheetKey, const TZTestInput& In, const TZTestResult& R) {
  const bool two = In.Samples.size() == 2;
  Out.BeginSheet(3, "$" + SheetKey);
  Out.WriteTitle("$" + SheetKey, 0);
  Out.SetRowBorder(2, 0, bsBottom);
  Out.NextRow(1);
  Out.SetRowBorder(1, 0, bsBottom);
  Out.WriteTitle("", 2);
  std::vector<std::string> names;
  for (const SData& s : In.Samples) names.push_back(s.Name);
  WriteNamesHeader(Out, "", names);

  auto both = [&](const std::string& key, auto field) {
    std::vector<TCellValue> row;
    row.emplace_back("$" + key);
    for (const SData& s : In.Samples) row.push_back(field(s));
    return row;
  };
  WriteLine(Out, both("DS_AVERAGE", [](const SData& s) { return s.Mean; }));
  WriteLine(Out, both("DS_VAR", [](const SData& s) { return s.Variance; }));
  if (two) WriteLine(Out, {"$qnt.bst.ztest.servar", In.Variances[0], In.Variances[1]});
  WriteLineWithBorder(Out, both("qnt.size", [](const SData& s) { return s.Count; }), 1);
  Out.NextRow(1);
  WriteLine(Out, {"$prob", R.Alpha});
  if (two) {
    WriteLine(Out, {"$HYP_MEAN", In.Hypothesized});
  } else {
    WriteLine(Out, {"$hypoth_mean", In.Hypothesized});
    WriteLine(Out, {"$qnt.bst.ztest.servar", In.Variances[0]});
  }
  WriteLine(Out, {"$qnt.bst.meandiff", R.Difference});
  // The limits' level as used: 99.9 % at the 0.1 % level.
  const std::string limit = Text("qnt.bst.meandiff") + " - " + LevelPercentText(100 - 100 * R.Alpha) + "% ";
  WriteLine(Out, {limit + Text("LCL"), R.Lower});
  WriteLine(Out, {limit + Text("UCL"), R.Upper});
  WriteLine(Out, {"$STDERR", R.StdErr});
  Out.NextRow(1);
  const std::string oneTail = Text("TTEST_ONE_TAIL"), twoTail = Text("TTEST_TWO_TAIL");
  const std::string critical = "z " + Text("TTEST_CRIT") + " - ";
  WriteLine(Out, {"z", R.Z});
  WriteLine(Out, {"P(Z<=z) - " + oneTail, R.P1});
  WriteLine(Out, {critical + oneTail, R.Critical1});
  WriteLineWithBorder(Out, {"P(Z<=z) - " + twoTail, R.P2}, 2);
  WriteLine(Out, {critical + twoTail, R.Critical2});
}

// Reads the samples of the first SampleRows rows, the hypothesized value of the next row and a population
// variance per sample from the rows after it. False after a message.
bool ReadZTestInput(const TRunContext& Context, std::size_t SampleRows, TZTestInput& In) {
  In.Samples.resize(SampleRows);
  for (std::size_t i = 0; i < SampleRows; ++i)
    if (!ReadSample(Context, i, In.Samples[i])) return false;
  if (!ReadNumberRow(Context, SampleRows, In.Hypothesized)) return false;
  for (std::size_t i = 0; i < SampleRows; ++i) {
    Extended v = 0;
    if (!ReadNumberRow(Context, SampleRows + 1 + i, v) || !CheckPopulationVariance(v)) return false;
    In.Variances.push_back(v);
  }
  return true;
}

void RunZTest(const TRunContext& Context, std::size_t SampleRows, const std::string& SheetKey,
              const std::string& Where) {
  TZTestInput in;
  RunProcedure(Context, [&] { return ReadZTestInput(Context, SampleRows, in); },
               {{Where, [&] { WriteZTest(Context.Out(), SheetKey, in, ComputeZTest(in, Context.Alpha)); }}});
}

}  // namespace

void DoZTest1(const TRunContext& Context) { RunZTest(Context, 1, "qnt.bst.ztest1", "qnt::DoZTest1()"); }

void DoZTest2(const TRunContext& Context) { RunZTest(Context, 2, "qnt.bst.ztest2", "qnt::DoZTest2()"); }

}  // namespace numbra
