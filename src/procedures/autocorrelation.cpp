#include "procedures/autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/normal.h"
#include "numeric/series_stats.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/safe_stats.h"
#include "procedures/series_input.h"

namespace numbra {

namespace {

constexpr const char* kWhere = "qnt::DoACF()";
// The fewest values (after differencing) the correlations are taken of.
constexpr std::size_t kMinACFValues = 4;
// A Yule-Walker system whose prediction-error ratio falls to this is singular.
constexpr Extended kSingularRatio = 1e-12L;

// --- read step -----------------------------------------------------------------------------------------------

// Reads the options and, when differencing is on, checks its lag and passes against the series length. The lag
// may reach n; more passes than the series allows (lag times passes reaching n, beyond the first) are refused.
bool ReadACFOptions(const std::vector<TAdvOptValue>& Options, std::size_t n, TACFOptions& o) {
  o.PlotACF = AdvOptBool(Options, kACFOptPlotACF, true);
  o.PlotPACF = AdvOptBool(Options, kACFOptPlotPACF, true);
  o.RemoveMean = AdvOptBool(Options, kACFOptRemoveMean, false);
  o.Difference = AdvOptBool(Options, kACFOptDifference, false);
  o.WhiteNoise = AdvOptBool(Options, kACFOptWhiteNoise, false);
  if (!o.Difference) return true;
  std::string text;
  if (!AdvOptInteger(Options, kACFOptDiffLag, 1, o.DiffLag, text) || o.DiffLag < 1 ||
      static_cast<std::size_t>(o.DiffLag) > n) {
    ShowParamError("qnt.time.acf.ao.4", text);
    return false;
  }
  const bool passesOk =
      AdvOptInteger(Options, kACFOptDiffPasses, 1, o.DiffPasses, text) && o.DiffPasses >= 1 &&
      (o.DiffPasses == 1 || static_cast<long long>(o.DiffLag) * o.DiffPasses < static_cast<long long>(n));
  if (!passesOk) {
    ShowParamError("qnt.time.acf.ao.5", text);
    return false;
  }
  return true;
}

// The lag count of row 1: the typed number, else the first value of the picked cells; truncated. False when
// there is none.
bool ReadLagCount(const TRunContext& Context, long double& Lags) {
  if (TypedNumber(Context, 1, Lags)) {
    Lags = std::trunc(Lags);
    return true;
  }
  a1d values;
  if (!Context.ReadValues(1, values) || values.empty() || std::isnan(values[0])) return false;
  Lags = std::trunc(static_cast<long double>(values[0]));
  return true;
}

// The series of 5001 with its name, the requested lag count and the options; False after the message.
struct TACFInput {
  a1d X;
  std::string Name;
  long double Lags = 0;
  TACFOptions Options;
};

bool ReadACFInput(const TRunContext& Context, TACFInput& In) {
  const std::string ref = Context.Reference(0);
  if (!ReadTimeSeries(Context, 0, In.X, In.Name)) return false;
  In.Name = LabelledSeriesName(Context.LabelsInFirstRow, In.Name, 0, TUnnamed::VarN, ref);
  if (In.X.size() < 2 || !ReadLagCount(Context, In.Lags)) {
    ShowDataReadError();
    return false;
  }
  return ReadACFOptions(Context.Options, In.X.size(), In.Options);
}

// --- compute step --------------------------------------------------------------------------------------------

// At least 1, at most n div 2 and, for n > 3, at most n - 3.
std::int32_t LimitLagCount(long double Lags, std::size_t n) {
  long double l = std::max<long double>(Lags, 1);
  l = std::min<long double>(l, static_cast<long double>(n / 2));
  if (n > 3) l = std::min<long double>(l, static_cast<long double>(n - 3));
  return static_cast<std::int32_t>(std::max<long double>(l, 1));
}

// The centre of the products: the mean of the series correlated, so that the correlations of differences are
// R's acf(diff(x, lag)) with or without the mean removed. A series whose mean was removed and that is not
// differenced is centred already, and its products are taken about zero.
Extended ACFCentre(Extended Mean, const TACFOptions& o) { return o.RemoveMean && !o.Difference ? 0 : Mean; }

// Fills Original, X, Mean and Variance of A from the series x; answers the centre of the products.
Extended PrepareACFSeries(a1d x, const TACFOptions& o, TAutocorrelation& A) {
  A.Original = x;
  if (o.RemoveMean) {
    const Extended m0 = ArithmeticMean(x);
    for (double& v : x) v = static_cast<double>(v - m0);
  }
  A.X = o.Difference ? LagDifferences(x, static_cast<std::size_t>(o.DiffLag), static_cast<std::size_t>(o.DiffPasses))
                     : x;
  if (A.X.empty()) return 0;
  A.Mean = ArithmeticMean(A.X);
  const Extended centre = ACFCentre(A.Mean, o);
  Extended ss = 0;
  for (double v : A.X) ss += (v - centre) * (v - centre);
  A.Variance = ss / static_cast<Extended>(A.X.size());
  return centre;
}

// r_0 = 1 and r_k, k = 1 .. L, of X about Centre: the lagged products over n, scaled by the variance.
a1d Autocorrelations(const a1d& X, Extended Centre, Extended Variance, std::int32_t L) {
  const std::size_t n = X.size();
  const auto nx = static_cast<Extended>(n);
  a1d r(static_cast<std::size_t>(L) + 1, 1.0);
  for (std::int32_t k = 1; k <= L; ++k) {
    Extended c = 0;
    for (std::size_t j = 0; j + k < n; ++j) c += (X[j] - Centre) * (X[j + k] - Centre);
    r[k] = static_cast<double>((c / nx) / Variance);
  }
  return r;
}

// --- write step ----------------------------------------------------------------------------------------------

// One chart of correlations by lag with its limit lines at +Limit[k] and -Limit[k].
void WriteCorrelogram(IOutBufSheet& out, const std::string& Title, const std::string& Key, const a1d& Values,
                      const a1d& Limit) {
  const std::string name = GetLangText(Key, true);
  const a1d lags = PointNumbers(Values.size());
  out.BeginChart(Title, 0);
  out.SetChartAxis(kValueAxis, name, 2, -1, 1);
  out.SetChartAxis(kCategoryAxis, GetLangText("qnt.time.lag", true), 2, kNaN, kNaN);
  out.AddColumnSeries(Values, lags, name, 0, 25, 0);
  out.SetSeriesColor(0xFF0000, -1);
  a1d upper(Limit.size()), lower(Limit.size());
  for (std::size_t k = 0; k < Limit.size(); ++k) {
    upper[k] = Limit[k];
    lower[k] = -Limit[k];
  }
  for (const a1d* line : {&upper, &lower}) {
    out.AddLineSeries(*line, lags, "", 0, 255, 0, 0, -1, -1);
    out.SetSeriesColor(255, -1);
  }
  out.EndChart(TBufRect{0, 0, 7, 20});
  out.NextRow(20);
}

// The header of the table: borders, the column titles and their notes.
void WriteACFHeader(IOutBufSheet& out, bool WhiteNoise) {
  const TBufRect header{0, 0, 7, 1};
  out.SetRangeBorders(header, bsTop, MakeBorderLine(0, 1));
  out.SetRangeBorders(header, bsBottom, MakeBorderLine(0, 2));
  WriteKeyCell(out, 0, 0, "qnt.time.lag", 0, 0);
  WriteKeyCell(out, 1, 0, "CORR", 0, 0);
  out.WriteText(2, 0, "LCL", 0, 0);
  out.WriteText(3, 0, "UCL", 0, 0);
  WriteKeyCell(out, 4, 0, "STDERR", 0, 0);
  WriteKeyCell(out, 5, 0, "qnt.time.part", 0, 0);
  WriteKeyCell(out, 6, 0, "qnt.time.blq", 0, 0);
  out.SetCellNote(2, 0, GetLangText("DS_LCL", true));
  out.SetCellNote(3, 0, GetLangText("DS_UCL", true));
  if (WhiteNoise) out.SetCellNote(4, 0, GetLangText("qnt.time.acf.wn", true));
  out.StyleRange(header, 1, static_cast<std::int8_t>(haCenter), fsItalic);
}

// The chart of the original series and its differences, each difference at the time point it belongs to.
void BeginDifferencesChart(IOutBufSheet& out, const TAutocorrelation& A) {
  const std::size_t skipped = A.Original.size() - A.X.size();
  a1d d(A.Original.size(), kNaN);
  std::copy(A.X.begin(), A.X.end(), d.begin() + static_cast<std::ptrdiff_t>(skipped));
  out.BeginChart(GetLangText("qnt.time.diffd.plot", true), 1);
  out.SetChartAxis(kValueAxis, GetLangText("VALUE", true), 255, kNaN, kNaN);
  out.SetChartAxis(kCategoryAxis, GetLangText("qnt.time.lag", true), 255, kNaN, kNaN);
  out.AddLineSeries(A.Original, {}, GetLangText("qnt.time.original", true), 0, 0, 255, 0, -1, -1);
  out.AddLineSeries(d, {}, GetLangText("qnt.time.diffd", true), 0, 0, 255, 0, static_cast<std::int32_t>(skipped),
                    -1);
}

// The sheet of 5001: the mean and variance, the table by lag (the correlations first, then their limits and the
// other columns), the note of a singular system, the differences' chart and the correlograms asked for.
void WriteACF(IOutBufSheet& out, const TAutocorrelation& A, const std::string& Name, const TACFOptions& o) {
  const std::int32_t L = A.Lags();
  out.BeginSheet(7, GetLangText("qnt.time.acf", true) + " (" + Name + ")");
  out.ReserveRows(20 * (o.PlotACF + o.PlotPACF + o.Difference) + L + 5);
  out.WriteTitle("$qnt.time.acf", 0);
  if (o.Difference) BeginDifferencesChart(out, A);

  WriteKeyCell(out, 0, 0, "qnt.ds.mean_over", fsBold, 0);
  out.WriteNumber(1, 0, A.Mean, false);
  WriteKeyCell(out, 2, 0, "DS_VAR", fsItalic, 0);
  // The variance of values near the top of the double range lies beyond it: "#N/A" with a note under the table.
  const double variance = InDoubleRange(A.Variance);
  out.WriteNumber(3, 0, variance, false);
  WriteKeyCell(out, 4, 0, "qnt.time.part.stderr", fsItalic, 0);
  out.WriteNumber(5, 0, A.PartialSE, false);
  out.NextRow(1);
  WriteACFHeader(out, o.WhiteNoise);

  for (std::int32_t k = 1; k <= L; ++k) {
    out.WriteInteger(0, k, k, false);
    out.WriteNumber(1, k, A.R[k - 1], false);
  }
  for (std::int32_t k = 1; k <= L; ++k) {
    out.WriteNumber(2, k, A.LCL[k - 1], false);
    out.WriteNumber(3, k, A.UCL[k - 1], false);
    out.WriteNumber(4, k, A.SE[k - 1], false);
    out.WriteNumber(5, k, A.Partial[k - 1], false);
    out.WriteNumber(6, k, A.Q[k - 1], false);
  }
  out.NextRow(L + 1);
  if (A.FirstSingular > 0) {
    out.WriteText(0, 0, FormatLangText("qnt.time.pcf.singular", {A.FirstSingular}, true), fsItalic, 0);
    out.NextRow(1);
  }
  if (std::isnan(variance)) WriteBeyondRangeNote(out, "DS_VAR");

  if (o.Difference) {
    out.EndChart(TBufRect{0, 0, 7, 20});
    out.NextRow(20);
  }
  if (o.PlotACF)
    WriteCorrelogram(out, FormatLangText("qnt.time.acf.plot", {Name}, true), "qnt.time.acf", A.R, A.Limit);
  if (o.PlotPACF)
    WriteCorrelogram(out, FormatLangText("qnt.time.pcf.plot", {Name}, true), "qnt.time.pcf", A.Partial,
                     a1d(A.Partial.size(), A.PartialLimit));
}

// The report, or the message that the prepared series cannot carry one.
void RunACF(IOutBufSheet& out, const TACFInput& In, double Alpha) {
  const TAutocorrelation acf = ComputeACF(In.X, In.Lags, In.Options, Alpha);
  switch (acf.Outcome) {
    case TACFOutcome::TooFewValues:
      ShowDataReadError();
      return;
    case TACFOutcome::NoVariance:
      MsgBoxKey("TOO_LOW_DATA", platform::MB_OK, platform::MB_ICONINFORMATION);
      return;
    case TACFOutcome::Correlated:
      break;
  }
  WriteACF(out, acf, In.Name, In.Options);
}

}  // namespace

TAutocorrelation ComputeACF(a1d Series, long double Lags, const TACFOptions& Options, double Alpha) {
  TAutocorrelation a;
  const Extended centre = PrepareACFSeries(std::move(Series), Options, a);
  if (a.X.size() < kMinACFValues) {
    a.Outcome = TACFOutcome::TooFewValues;
    return a;
  }
  if (a.Variance == 0) {
    a.Outcome = TACFOutcome::NoVariance;
    return a;
  }
  const auto nx = static_cast<Extended>(a.X.size());
  const std::int32_t L = LimitLagCount(Lags, a.X.size());
  const a1d r = Autocorrelations(a.X, centre, a.Variance, L);
  a.R.assign(r.begin() + 1, r.end());
  a.Partial = PartialAutocorrelations(r, a.FirstSingular);
  a.PartialSE = std::sqrt(1 / nx);

  // The limits of every lag, in the table and on both charts, are z standard errors either side of 0, z the
  // normal quantile of the chosen level: the table's limits, the charts' lines and the standard errors shown
  // agree on which correlations are significant (those outside the band).
  const Extended z = std::fabs(NormalQuantileOdehEvans(Alpha / 2));
  a.PartialLimit = static_cast<double>(z * a.PartialSE);
  for (a1d* column : {&a.LCL, &a.UCL, &a.SE, &a.Q, &a.Limit}) column->resize(a.R.size());
  Extended sumSq = 0, q2 = 0;
  for (std::int32_t k = 1; k <= L; ++k) {
    const Extended se = Options.WhiteNoise ? std::sqrt((nx - k) / (nx * (nx + 2))) : std::sqrt((1 + 2 * sumSq) / nx);
    sumSq += static_cast<Extended>(r[k]) * r[k];
    q2 += static_cast<Extended>(r[k]) * r[k] / (nx - k);
    // Bartlett's error bounds r_k under no correlation from lag k on: the band about 0 the charts draw.
    a.LCL[k - 1] = static_cast<double>(-z * se);
    a.UCL[k - 1] = static_cast<double>(z * se);
    a.SE[k - 1] = static_cast<double>(se);
    a.Q[k - 1] = static_cast<double>(nx * (nx + 2) * q2);
    a.Limit[k - 1] = static_cast<double>(z * se);
  }
  return a;
}

a1d PartialAutocorrelations(const a1d& R, std::int32_t& FirstSingular) {
  FirstSingular = 0;
  const std::size_t L = R.empty() ? 0 : R.size() - 1;
  a1d result(L, kNaN);
  std::vector<Extended> phi, next;
  Extended ratio = 1;  // the prediction-error ratio of the system of order k - 1
  for (std::size_t k = 1; k <= L; ++k) {
    if (ratio <= kSingularRatio) {
      FirstSingular = static_cast<std::int32_t>(k);
      break;
    }
    Extended num = R[k];
    for (std::size_t j = 1; j < k; ++j) num -= phi[j - 1] * R[k - j];
    const Extended pkk = num / ratio;
    next.assign(k, 0);
    for (std::size_t j = 1; j < k; ++j) next[j - 1] = phi[j - 1] - pkk * phi[k - j - 1];
    next[k - 1] = pkk;
    phi.swap(next);
    ratio *= 1 - pkk * pkk;
    result[k - 1] = static_cast<double>(pkk);
  }
  return result;
}

const TProcedureSetup& AutocorrelationSetup5001() {
  static const TProcedureSetup setup{5001,
                                     "qnt.time.acf",
                                     "qnt.time.acf",
                                     "qnt.time.acf.comment",
                                     1402,
                                     {SeriesRow(),
                                      {.Kind = skRequired | skKeepChoices,
                                       .CaptionKey = "qnt.time.lags_c",
                                       .DescriptionKey = "qnt.time.lags_c.comment",
                                       .InitialReference = "40"}},
                                     {{"qnt.time.acf.ao.0", TVariant(true), 0, {}},
                                      {"qnt.time.acf.ao.1", TVariant(true), 0, {}},
                                      {"qnt.time.acf.ao.2", TVariant(false), 0, {}},
                                      {"qnt.time.acf.ao.3", TVariant(false), 0, {}},
                                      {"qnt.time.acf.ao.4", TVariant(std::int32_t{1}), 0, {}},
                                      {"qnt.time.acf.ao.5", TVariant(std::int32_t{1}), 0, {}},
                                      {"qnt.time.acf.ao.6", TVariant(false), 0, {}}},
                                     &DoACF};
  return setup;
}

void DoACF(const TRunContext& Context) {
  TACFInput in;
  RunProcedure(Context, [&] { return ReadACFInput(Context, in); },
               {{kWhere, [&] { RunACF(Context.Out(), in, Context.Alpha); }}});
}

}  // namespace numbra
