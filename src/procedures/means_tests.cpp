#include "procedures/means_tests.h"

#include "frame/nb_events.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/catalogue.h"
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

// A bold heading merged across Span columns with a bottom border of the given weight.
void WriteHeading(const std::string& Key, std::int32_t Span, std::uint8_t Weight) {
  OutBufIntf->SetNextFontStyle(fsBold);
  OutBufIntf->SetRowBorder(Weight, 0, bsBottom);
  OutBufIntf->WriteRow({TCellValue("@" + std::to_string(Span) + "@$" + Key)}, 0, true);
}

// One report row at the current row; the row moves down.
void WriteLine(const std::vector<TCellValue>& Values) { OutBufIntf->WriteRow(Values, 0, true); }

// The same with a bottom border of the given weight under it.
void WriteLineWithBorder(const std::vector<TCellValue>& Values, std::uint8_t Weight) {
  OutBufIntf->SetRowBorder(Weight, 0, bsBottom);
  WriteLine(Values);
}

// A header row whose cells after the first are the samples' names, bold and centred, with a thin bottom border.
void WriteNamesHeader(const std::string& First, const std::vector<std::string>& Names) {
  IOutBufSheet& out = *OutBufIntf;
  out.SetRowBorder(1, 0, bsBottom);
  std::vector<TCellValue> row{First.empty() ? TCellValue() : TCellValue(First)};
  for (const std::string& n : Names) row.push_back(UserText(n));
  out.SetNextAlign(haCenter);
  out.WriteRow(row, 0, false);
  for (std::size_t i = 0; i < Names.size(); ++i) out.SetFontStyle(static_cast<std::int32_t>(i + 1), 0, fsBold);
  out.NextRow(1);
}

// Reads the sample of an input row (missing values dropped) and its statistics in mode 0. False, after the
// "qnt.data.read_err" box, when it holds fewer than 2 values.
bool ReadSample(std::size_t Row, SData& S) {
  const std::string ref = RowReference(Row);
  std::string name;
  S.Values.clear();
  OutBufIntf->ReadSeries(ref, S.Values, name, LabelsInFirstRow, false);
  if (S.Values.size() < 2) {
    ShowDataReadError();
    return false;
  }
  S.Name = SeriesName(name, Row, TUnnamed::VarN, ref, false);
  CalcDescriptiveStats(S, 0, ProcedureAlpha());
  return true;
}

// The number of a row of kind 0x1: the typed number, else the first number of the picked cell. False, after the
// "qnt.data.read_err" box, when there is none.
bool ReadNumberRow(std::size_t Row, Extended& Value) {
  const std::string ref = RowReference(Row);
  if (platform::TryStrToFloat(ref, Value)) return true;
  a1d values;
  if (!ref.empty() && OutBufIntf->ReadValues(TCellValue(ref), values)) {
    for (double v : values)
      if (!std::isnan(v)) {
        Value = v;
        return true;
      }
  }
  ShowDataReadError();
  return false;
}

// A population variance must be above 0: otherwise the "qnt.param_err" box names it and False.
bool CheckPopulationVariance(Extended Variance) {
  if (std::isgreater(Variance, 0.0L)) return true;
  ShowParamError("qnt.bst.ztest.servar", platform::FloatToStr(Variance));
  return false;
}

// A level as a percentage rounded to the digits of its table (0.0005 as 0.05, not 0.04999...).
double PercentOf(double Level) { return std::round(Level * 1e6) / 1e4; }

std::string PercentText(Extended Level) { return platform::Format("%g", static_cast<double>(Level * 100)); }

// The critical-value label with the level in percent: "Critical Value (5%)".
std::string CriticalLabel(Extended AlphaPercent) {
  return platform::Format("%s (%g%%)", {Text("TTEST_CRIT"), static_cast<double>(AlphaPercent)});
}

// The differences x - y of the pairs as a series with its mean, variance and standard error.
SData PairDifferences(const SData& X, const SData& Y) {
  SData d;
  const std::size_t n = std::min(X.Values.size(), Y.Values.size());
  d.Values.reserve(n);
  for (std::size_t i = 0; i < n; ++i) d.Values.push_back(X.Values[i] - Y.Values[i]);
  CalcDescriptiveStats(d, 0, ProcedureAlpha());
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

const TProcedureSetup& OneSampleTTestSetup1002() {
  static const TProcedureSetup setup{1002,
                                     "TTEST_OS",
                                     "TTEST_OS",
                                     "TTEST_OS_COMMENT",
                                     1008,
                                     {{kColumnsRowKind, "qnt.in.ranges", ""},
                                      {kColumnRowKind, "TTEST_OS_CONST", "TTEST_OS_CONST.descr"}},
                                     {},
                                     nullptr,
                                     ReaderCallback(&TNBEvents::ReadOneSampleTTest)};
  return setup;
}

const TProcedureSetup& FTestSetup1004() {
  static const TProcedureSetup setup{1004,
                                     "FTEST",
                                     "FTEST",
                                     "FTEST_COMMENT",
                                     1003,
                                     {{kColumnRowKind, "SERIES_N", ""}, {kColumnRowKind, "SERIES_N", ""}},
                                     {},
                                     &TQNTMethods::DoBSTFTest};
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
                                     &TQNTMethods::DoZTest1};
  return setup;
}

const TProcedureSetup& ZTest2Setup1012() {
  static const TProcedureSetup setup{1012,
                                     "qnt.bst.ztest2",
                                     "qnt.bst.ztest2",
                                     "qnt.bst.ztest2.descr",
                                     0,
                                     {{kColumnRowKind, "SERIES_N", "qnt.series.comment"},
                                      {kColumnRowKind, "SERIES_N", "qnt.series.comment"},
                                      {kNumberRow, "HYP_MEAN", ""},
                                      {kNumberRow, "qnt.bst.ztest.servar", ""},
                                      {kNumberRow, "qnt.bst.ztest.servar", ""}},
                                     {},
                                     &TQNTMethods::DoZTest2};
  return setup;
}

void AdjustMeansTestCaptions(const TProcedureSetup& Setup) {
  if (Setup.Number != 1004 && Setup.Number != 1012) return;
  // Both samples are "Variable #1" and "Variable #2".
  for (int i = 0; i < 2 && static_cast<std::size_t>(i) < SelSources.size(); ++i)
    SelSources[static_cast<std::size_t>(i)].Caption = FormatLangText("SERIES_N", {i + 1}, true);
  // The two population variances are told apart by their number.
  if (Setup.Number == 1012 && SelSources.size() == 5) {
    SelSources[3].Caption += " #1";
    SelSources[4].Caption += " #2";
  }
}

// --- 1002: one-sample t-test ------------------------------------------------------------------------------

void TQNTMethods::DoTTestSingle(ArrayOfSData& Series, const a1d& HypMeans) {
  RunProcedure(nullptr, {{"qnt::DoTTestSingle()", [&] {
    IOutBufSheet& out = *OutBufIntf;
    out.BeginSheet(11, "$TTEST_OS");
    out.ReserveRows(static_cast<std::int32_t>(Series.size()) + 1);
    out.WriteTitle("$TTEST_OS", 0);
    const std::string mean = Text("DS_AVERAGE");
    out.SetNextFontStyle(fsBold);
    out.SetNextAlign(haCenter);
    out.SetRowBorder(1, 0, bsBottom);
    WriteLine({TCellValue(), "$DS_AVERAGE", mean + " LCL", mean + " UCL", "$STDERR", "$qnt.size",
               "$TTEST_OS_CONST", "$RANK_DIFF", "$STATS", "d.f.",
               Text("PROB") + " - " + FormatLangText("qnt.tailed", {2}, true)});
    const Extended alpha = ProcedureAlpha();
    for (std::size_t i = 0; i < Series.size(); ++i) {
      SData& s = Series[i];
      CalcDescriptiveStats(s, 1, ProcedureAlpha());
      const Extended hyp = i < HypMeans.size() ? HypMeans[i] : kNaN;
      const Extended difference = s.Mean - hyp;
      Extended t = kNaN, lower = kNaN, upper = kNaN, p = kNaN;
      if (std::isgreater(s.StdErr, 0.0L)) {
        t = difference / s.StdErr;
        // The two-sided critical value, so the limits are those of the 1 - alpha interval.
        const Extended c = TQuantile(1 - alpha / 2, s.Count - 1);
        lower = s.Mean - c * s.StdErr;
        upper = s.Mean + c * s.StdErr;
        p = TTwoTailP(std::fabs(t), s.Count - 1);
      }
      WriteLine({UserText(FormatLangText("SERIES_N", {static_cast<int>(i + 1)}, true) + " (" + s.Name + ")"),
                 s.Mean, lower, upper, s.StdErr, s.Count, hyp, difference, t, s.Count - 1, p});
    }
    out.SetRowBorder(2, 0, bsTop);
  }}});
  Series.clear();
}

// --- 1003: comparison of two means ------------------------------------------------------------------------

namespace {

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

}  // namespace

bool CompareMeans(SData S1, SData S2, Extended HypDiff, Extended Level, std::uint8_t TestType,
                  TCompareMeansResult& R) {
  const Extended s = std::sqrt(S1.Variance / S1.Count + S2.Variance / S2.Count);
  if (!std::isgreater(s, 0.0L)) return false;
  const Extended n1 = S1.Count;
  const Extended diff = std::fabs(S1.Mean - S2.Mean - HypDiff);
  R = TCompareMeansResult{};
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
      CalcDescriptiveStats(S1, 2, ProcedureAlpha());
      CalcDescriptiveStats(S2, 2, ProcedureAlpha());
      const std::size_t n = static_cast<std::size_t>(S1.Count);
      R.Df = n1 - 1;
      S2.Count = S1.Count;
      Extended cp = 0;
      for (std::size_t i = 0; i < n && i < S2.Deviations.size(); ++i)
        cp += static_cast<Extended>(S1.Deviations[i]) * S2.Deviations[i];
      R.Correlation = cp / std::sqrt(S1.SumSqDev * S2.SumSqDev);
      // The variance is that of the differences themselves: var1 + var2 - 2 cov cancels to noise when the pairs
      // are strongly correlated.
      const SData differences = PairDifferences(S1, S2);
      if (DifferencesAreConstant(differences, S1, S2)) {
        R.ConstantDifference = true;
        return false;
      }
      R.T = std::fabs(differences.Mean - HypDiff) / differences.StdErr;
      break;
    }
    default:
      return false;
  }
  const Extended n2 = S2.Count;
  R.PooledVariance = ((n1 - 1) * S1.Variance + (n2 - 1) * S2.Variance) / (n1 + n2 - 2);
  R.P2 = TTwoTailP(R.T, R.Df);

  R.G = R.GProb = R.GCritical = R.PagurovaC = R.PagurovaProb = R.PagurovaCritical = kNaN;
  if (TestType == kTTestPaired) return true;  // both criteria compare independent samples
  GCriterion(S1, S2, HypDiff, Level, R);
  PagurovaCriterion(S1, S2, Level, R);
  return true;
}

void TQNTMethods::DoCompareMeans(SData Sample1, SData Sample2, Extended HypDiff, Extended AlphaPercent,
                                 std::uint8_t TestType) {
  TCompareMeansResult r;
  bool computed = false;
  bool lowData = false;
  auto compute = [&] {
    if (TestType > kTTestPaired) return;
    computed = CompareMeans(Sample1, Sample2, HypDiff, AlphaPercent / 100, TestType, r);
    lowData = !computed;
  };
  auto report = [&] {
    if (lowData) {
      MsgBoxKey(r.ConstantDifference ? "TOO_LOW_DATA" : "TTEST_LOW_DATA", platform::MB_OK,
                platform::MB_ICONINFORMATION);
      return;
    }
    if (!computed) return;  // an unknown test type: no report
    if (TestType == kTTestPaired) Sample2.Count = Sample1.Count;
    IOutBufSheet& out = *OutBufIntf;
    out.BeginSheet(4, "$qnt.bst.compmeans");
    out.WriteTitle(platform::Format("%s [ %s ]", {Text("qnt.bst.compmeans"),
                                                  Text("qnt.bst.compmeans." + std::to_string(TestType))}),
                   0);
    WriteHeading("qnt.DS", 4, 2);
    out.SetNextAlign(haCenter);
    WriteLineWithBorder({"VAR", "$qnt.size", "$DS_AVERAGE", "$DS_VAR"}, 1);
    WriteLine({UserText(Sample1.Name), Sample1.Count, Sample1.Mean, Sample1.Variance});
    WriteLineWithBorder({UserText(Sample2.Name), Sample2.Count, Sample2.Mean, Sample2.Variance}, 1);
    out.NextRow(1);

    WriteHeading("SUMMARY", 4, 2);
    WriteLine({"$DF", static_cast<std::int64_t>(r.Df), "$HYP_MEAN", HypDiff});
    WriteLine({"$STATS", r.T, "$TTEST_POOL_VAR", r.PooledVariance});
    out.NextRow(1);

    const std::string critical = CriticalLabel(AlphaPercent);
    WriteHeading("TTEST_TWO_TAIL", 4, 1);
    WriteLineWithBorder({"$PROB", r.P2, "t " + critical, TQuantile(1 - AlphaPercent / 200, r.Df)}, 1);
    out.NextRow(1);
    WriteHeading("TTEST_ONE_TAIL", 4, 1);
    WriteLineWithBorder({"$PROB", r.P2 / 2, "t " + critical, TQuantile(1 - AlphaPercent / 100, r.Df)}, 1);
    if (TestType == kTTestPaired) WriteLine({"$PEARSON_COR", r.Correlation});
    out.SetRowBorder(1, 0, bsTop);
    out.NextRow(1);
    if (TestType == kTTestPaired) return;  // the G and Pagurova criteria compare independent samples

    WriteHeading("GTEST", 4, 2);
    WriteLine({"$STATS", r.G, "$PROB", r.GProb});
    const std::string oneTailed = critical + " - " + FormatLangText("qnt.tailed", {1}, true);
    if (r.GBeyondTable) {
      WriteLine({oneTailed, r.GCritical});
      WriteLineWithBorder({UserText(FormatLangText("qnt.bst.gtest.table",
                                                   {kGCriterionMinN, kGCriterionMaxN,
                                                    PercentOf(1 - kGCriterionHighestLevel),
                                                    PercentOf(1 - kGCriterionLowestLevel)},
                                                   true))},
                          2);
    } else {
      WriteLineWithBorder({oneTailed, r.GCritical}, 2);
    }
    out.NextRow(2);

    WriteHeading("PAGUROVA_CRIT", 4, 2);
    WriteLine({"$STATS", r.TWelch, "$PROB", r.PagurovaProb});
    WriteLineWithBorder({"$PAGUR_PARAM", r.PagurovaC, critical, r.PagurovaCritical}, 2);
  };
  RunProcedure(nullptr, {{"qnt::DoCompareMeans()::1", compute}, {"qnt::DoCompareMeans()::2", report}});
}

// --- 1004: F-test for two variances -----------------------------------------------------------------------

namespace {

// The F-test report of two samples.
void WriteFTest(SData a, SData b) {
  // The sample with the larger variance stands second and gives the numerator.
  if (a.Variance > b.Variance) std::swap(a, b);
  const Extended alpha = ProcedureAlpha();
  const Extended dfA = a.Count - 1, dfB = b.Count - 1;
  // The test is two-sided with the larger variance on top: F is compared with the upper alpha/2 quantile.
  const Extended fCrit = FQuantile(1 - alpha / 2, dfA, dfB);
  Extended f = kNaN, p = kNaN, p2 = kNaN;
  TCellValue fCell, verdict = "#n/a";
  if (a.Variance > 0) {
    f = b.Variance / a.Variance;
    p = FProbability(f, dfA, dfB, TTail::Upper);
    // Both tails of the ratio count: P(F <= f) is the upper tail of the inverted ratio.
    p2 = 2 * std::fmin(p, FProbability(a.Variance / b.Variance, dfB, dfA, TTail::Upper));
    fCell = f;
    verdict = Text(f < fCrit ? "ACCEPTED" : "REJECTED");
  } else if (b.Variance > 0) {
    // A constant sample beside one that varies: the ratio is infinite, certainly beyond any critical value.
    p = p2 = 0;
    fCell = "INF";
    verdict = Text("REJECTED");
  } else {
    fCell = kNaN;
  }

  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(5, "$FTEST_SHORT");
  out.WriteTitle("$FTEST", 0);
  WriteHeading("qnt.DS", 5, 2);
  WriteNamesHeader("VAR", {a.Name, b.Name});
  WriteLine({"$qnt.size", a.Count, b.Count});
  WriteLine({"$DS_AVERAGE", a.Mean, b.Mean});
  WriteLine({"$DS_VAR", a.Variance, b.Variance});
  WriteLine({"$DS_STDDEV", a.StdDev, b.StdDev});
  WriteLineWithBorder({"$DS_STDERR", a.StdErr, b.StdErr}, 1);
  out.NextRow(1);
  WriteHeading("SUMMARY", 5, 2);
  const std::string level = PercentText(alpha);
  WriteLine({"F", fCell, "F " + FormatLangText("CRIT_CORR", {static_cast<double>(alpha * 100)}, true), fCrit});
  const std::string prob = Text("PROB") + " ";
  WriteLineWithBorder({prob + FormatLangText("qnt.tailed", {1}, true), p,
                       prob + FormatLangText("qnt.tailed", {2}, true), p2},
                      2);
  WriteLine({"H0 (" + level + "%)?", verdict});
}

}  // namespace

void TQNTMethods::DoBSTFTest(platform::Component*) {
  SData a, b;
  RunProcedure([&] { return ReadSample(0, a) && ReadSample(1, b); },
               {{"qnt::DoBSTFTest()", [&] { WriteFTest(a, b); }}});
}

// --- 1011, 1012: z-tests ----------------------------------------------------------------------------------

namespace {

struct TZTestInput {
  std::vector<SData> Samples;        // one or two
  Extended Hypothesized = 0;         // mean, or difference of means
  std::vector<Extended> Variances;   // population variances, one per sample
};

// The z-test report of one or two samples.
void WriteZTest(const std::string& SheetKey, const TZTestInput& In) {
  const bool two = In.Samples.size() == 2;
  const SData& s1 = In.Samples[0];
  const Extended alpha = ProcedureAlpha();
  // d is the mean less the hypothesized mean, or of two samples the difference of their means with its limits;
  // the hypothesized difference enters only z.
  Extended d = s1.Mean;
  Extended se2 = In.Variances[0] / s1.Count;
  if (two) {
    d -= In.Samples[1].Mean;
    se2 += In.Variances[1] / In.Samples[1].Count;
  } else {
    d -= In.Hypothesized;
  }
  const Extended se = std::sqrt(se2);
  const Extended z = two ? (d - In.Hypothesized) / se : d / se;
  // The upper tail at |z|, computed directly so that small probabilities keep their digits.
  const Extended p1 = NormalProbability(std::fabs(z), TTail::Upper);
  const Extended z1 = std::fabs(NormalQuantileOdehEvans(alpha));
  const Extended z2 = std::fabs(NormalQuantileOdehEvans(alpha / 2));

  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(3, "$" + SheetKey);
  out.WriteTitle("$" + SheetKey, 0);
  out.SetRowBorder(2, 0, bsBottom);
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 2);
  std::vector<std::string> names;
  for (const SData& s : In.Samples) names.push_back(s.Name);
  WriteNamesHeader("", names);

  auto both = [&](const std::string& key, auto field) {
    std::vector<TCellValue> row;
    row.emplace_back("$" + key);
    for (const SData& s : In.Samples) row.push_back(field(s));
    return row;
  };
  WriteLine(both("DS_AVERAGE", [](const SData& s) { return s.Mean; }));
  WriteLine(both("DS_VAR", [](const SData& s) { return s.Variance; }));
  if (two) WriteLine({"$qnt.bst.ztest.servar", In.Variances[0], In.Variances[1]});
  WriteLineWithBorder(both("qnt.size", [](const SData& s) { return s.Count; }), 1);
  out.NextRow(1);
  WriteLine({"$prob", alpha});
  if (two) {
    WriteLine({"$HYP_MEAN", In.Hypothesized});
  } else {
    WriteLine({"$hypoth_mean", In.Hypothesized});
    WriteLine({"$qnt.bst.ztest.servar", In.Variances[0]});
  }
  WriteLine({"$qnt.bst.meandiff", d});
  // The limits' level as used: 99.9 % at the 0.1 % level.
  const std::string limit = Text("qnt.bst.meandiff") + " - " + LevelPercentText(100 - 100 * alpha) + "% ";
  WriteLine({limit + Text("LCL"), d - z2 * se});
  WriteLine({limit + Text("UCL"), d + z2 * se});
  WriteLine({"$STDERR", se});
  out.NextRow(1);
  const std::string oneTail = Text("TTEST_ONE_TAIL"), twoTail = Text("TTEST_TWO_TAIL");
  const std::string critical = "z " + Text("TTEST_CRIT") + " - ";
  WriteLine({"z", z});
  WriteLine({"P(Z<=z) - " + oneTail, p1});
  WriteLine({critical + oneTail, z1});
  WriteLineWithBorder({"P(Z<=z) - " + twoTail, TwoSided(p1)}, 2);
  WriteLine({critical + twoTail, z2});
}

// Reads the samples of the first SampleRows rows, the hypothesized value of the next row and a population
// variance per sample from the rows after it. False after a message.
bool ReadZTestInput(std::size_t SampleRows, TZTestInput& In) {
  In.Samples.resize(SampleRows);
  for (std::size_t i = 0; i < SampleRows; ++i)
    if (!ReadSample(i, In.Samples[i])) return false;
  if (!ReadNumberRow(SampleRows, In.Hypothesized)) return false;
  for (std::size_t i = 0; i < SampleRows; ++i) {
    Extended v = 0;
    if (!ReadNumberRow(SampleRows + 1 + i, v) || !CheckPopulationVariance(v)) return false;
    In.Variances.push_back(v);
  }
  return true;
}

void RunZTest(std::size_t SampleRows, const std::string& SheetKey, const std::string& Where) {
  TZTestInput in;
  RunProcedure([&] { return ReadZTestInput(SampleRows, in); }, {{Where, [&] { WriteZTest(SheetKey, in); }}});
}

}  // namespace

void TQNTMethods::DoZTest1(platform::Component*) { RunZTest(1, "qnt.bst.ztest1", "qnt::DoZTest1()"); }

void TQNTMethods::DoZTest2(platform::Component*) { RunZTest(2, "qnt.bst.ztest2", "qnt::DoZTest2()"); }

}  // namespace numbra
