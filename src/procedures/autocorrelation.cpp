#include "procedures/autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/normal.h"
#include "numeric/series_stats.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/series_input.h"

namespace numbra {

namespace {

constexpr const char* kWhere = "qnt::DoACF()";
// The fewest values (after differencing) the correlations are taken of.
constexpr std::size_t kMinACFValues = 4;
// A Yule-Walker system whose prediction-error ratio falls to this is singular.
constexpr Extended kSingularRatio = 1e-12L;

// The options of 5001 as the user chose them.
struct TACFOptions {
  bool PlotACF = true;
  bool PlotPACF = true;
  bool RemoveMean = false;
  bool Difference = false;
  std::int32_t DiffLag = 1;
  std::int32_t DiffPasses = 1;
  bool WhiteNoise = false;
};

// Reads the options and, when differencing is on, checks its lag and passes against the series length. The lag
// may reach n; more passes than the series allows (lag times passes reaching n, beyond the first) are refused.
bool ReadACFOptions(std::size_t n, TACFOptions& o) {
  o.PlotACF = AdvOptBool(kACFOptPlotACF, true);
  o.PlotPACF = AdvOptBool(kACFOptPlotPACF, true);
  o.RemoveMean = AdvOptBool(kACFOptRemoveMean, false);
  o.Difference = AdvOptBool(kACFOptDifference, false);
  o.WhiteNoise = AdvOptBool(kACFOptWhiteNoise, false);
  if (!o.Difference) return true;
  std::string text;
  if (!AdvOptInteger(kACFOptDiffLag, 1, o.DiffLag, text) || o.DiffLag < 1 || static_cast<std::size_t>(o.DiffLag) > n) {
    ShowParamError("qnt.time.acf.ao.4", text);
    return false;
  }
  const bool passesOk =
      AdvOptInteger(kACFOptDiffPasses, 1, o.DiffPasses, text) && o.DiffPasses >= 1 &&
      (o.DiffPasses == 1 || static_cast<long long>(o.DiffLag) * o.DiffPasses < static_cast<long long>(n));
  if (!passesOk) {
    ShowParamError("qnt.time.acf.ao.5", text);
    return false;
  }
  return true;
}

// The lag count of row 1: the typed number, else the first value of the picked cells; truncated. False when
// there is none.
bool ReadLagCount(long double& Lags) {
  if (TypedNumber(1, Lags)) {
    Lags = std::trunc(Lags);
    return true;
  }
  a1d values;
  if (!OutBufIntf->ReadValues(TCellValue(RowReference(1)), values) || values.empty() || std::isnan(values[0]))
    return false;
  Lags = std::trunc(static_cast<long double>(values[0]));
  return true;
}

// At least 1, at most n div 2 and, for n > 3, at most n - 3.
std::int32_t LimitLagCount(long double Lags, std::size_t n) {
  long double l = std::max<long double>(Lags, 1);
  l = std::min<long double>(l, static_cast<long double>(n / 2));
  if (n > 3) l = std::min<long double>(l, static_cast<long double>(n - 3));
  return static_cast<std::int32_t>(std::max<long double>(l, 1));
}

// One chart of correlations by lag with its limit lines at +Limit[k] and -Limit[k].
void WriteCorrelogram(const std::string& Title, const std::string& Key, const a1d& Values, const a1d& Limit) {
  IOutBufSheet& out = *OutBufIntf;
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
void WriteACFHeader(bool WhiteNoise) {
  IOutBufSheet& out = *OutBufIntf;
  const TBufRect header{0, 0, 7, 1};
  out.SetRangeBorders(header, bsTop, MakeBorderLine(0, 1));
  out.SetRangeBorders(header, bsBottom, MakeBorderLine(0, 2));
  WriteKeyCell(0, 0, "qnt.time.lag", 0, 0);
  WriteKeyCell(1, 0, "CORR", 0, 0);
  out.WriteText(2, 0, "LCL", 0, 0);
  out.WriteText(3, 0, "UCL", 0, 0);
  WriteKeyCell(4, 0, "STDERR", 0, 0);
  WriteKeyCell(5, 0, "qnt.time.part", 0, 0);
  WriteKeyCell(6, 0, "qnt.time.blq", 0, 0);
  out.SetCellNote(2, 0, GetLangText("DS_LCL", true));
  out.SetCellNote(3, 0, GetLangText("DS_UCL", true));
  if (WhiteNoise) out.SetCellNote(4, 0, GetLangText("qnt.time.acf.wn", true));
  out.StyleRange(header, 1, static_cast<std::int8_t>(haCenter), fsItalic);
}

// The series of 5001 prepared for the correlations: Original is the input (less its mean when asked), X the
// series the correlations are taken of (the differences when asked), Centre the value its products are taken
// about and V its variance about Centre.
struct TACFSeries {
  a1d Original, X;
  Extended Mean = 0, Centre = 0, V = 0;
};

// The centre of the products: the mean of the series correlated, so that the correlations of differences are
// R's acf(diff(x, lag)) with or without the mean removed. A series whose mean was removed and that is not
// differenced is centred already, and its products are taken about zero.
Extended ACFCentre(const TACFSeries& s, const TACFOptions& o) { return o.RemoveMean && !o.Difference ? 0 : s.Mean; }

TACFSeries PrepareACFSeries(a1d x, const TACFOptions& o) {
  TACFSeries s;
  if (o.RemoveMean) {
    const Extended m0 = ArithmeticMean(x);
    for (double& v : x) v = static_cast<double>(v - m0);
  }
  s.X = o.Difference ? LagDifferences(x, static_cast<std::size_t>(o.DiffLag), static_cast<std::size_t>(o.DiffPasses))
                     : x;
  s.Original = std::move(x);
  if (s.X.empty()) return s;
  s.Mean = ArithmeticMean(s.X);
  s.Centre = ACFCentre(s, o);
  Extended ss = 0;
  for (double v : s.X) ss += (v - s.Centre) * (v - s.Centre);
  s.V = ss / static_cast<Extended>(s.X.size());
  return s;
}

// The chart of the original series and its differences, each difference at the time point it belongs to.
void BeginDifferencesChart(const TACFSeries& s) {
  IOutBufSheet& out = *OutBufIntf;
  const std::size_t skipped = s.Original.size() - s.X.size();
  a1d d(s.Original.size(), kNaN);
  std::copy(s.X.begin(), s.X.end(), d.begin() + static_cast<std::ptrdiff_t>(skipped));
  out.BeginChart(GetLangText("qnt.time.diffd.plot", true), 1);
  out.SetChartAxis(kValueAxis, GetLangText("VALUE", true), 255, kNaN, kNaN);
  out.SetChartAxis(kCategoryAxis, GetLangText("qnt.time.lag", true), 255, kNaN, kNaN);
  out.AddLineSeries(s.Original, {}, GetLangText("qnt.time.original", true), 0, 0, 255, 0, -1, -1);
  out.AddLineSeries(d, {}, GetLangText("qnt.time.diffd", true), 0, 0, 255, 0, static_cast<std::int32_t>(skipped),
                    -1);
}

void WriteACF(const TACFSeries& series, const std::string& Name, std::int32_t L, const TACFOptions& o) {
  IOutBufSheet& out = *OutBufIntf;
  const a1d& x = series.X;
  const std::size_t n = x.size();
  const auto nx = static_cast<Extended>(n);
  out.BeginSheet(7, GetLangText("qnt.time.acf", true) + " (" + Name + ")");
  out.ReserveRows(20 * (o.PlotACF + o.PlotPACF + o.Difference) + L + 5);
  out.WriteTitle("$qnt.time.acf", 0);
  if (o.Difference) BeginDifferencesChart(series);

  const Extended m = series.Mean;
  const Extended centre = series.Centre;
  const Extended V = series.V;

  WriteKeyCell(0, 0, "qnt.ds.mean_over", fsBold, 0);
  out.WriteNumber(1, 0, m, false);
  WriteKeyCell(2, 0, "DS_VAR", fsItalic, 0);
  out.WriteNumber(3, 0, V, false);
  WriteKeyCell(4, 0, "qnt.time.part.stderr", fsItalic, 0);
  out.WriteNumber(5, 0, std::sqrt(1 / nx), false);
  out.NextRow(1);
  WriteACFHeader(o.WhiteNoise);

  a1d r(static_cast<std::size_t>(L) + 1, 1.0);
  for (std::int32_t k = 1; k <= L; ++k) {
    Extended c = 0;
    for (std::size_t j = 0; j + k < n; ++j) c += (x[j] - centre) * (x[j + k] - centre);
    const Extended rk = (c / nx) / V;
    r[k] = static_cast<double>(rk);
    out.WriteInteger(0, k, k, false);
    out.WriteNumber(1, k, rk, false);
  }

  // The limits of every lag, in the table and on both charts, are z standard errors either side, z the normal
  // quantile of the chosen level: the table's limits, the charts' lines and the standard errors shown agree on
  // which correlations are significant.
  const Extended z = std::fabs(NormalQuantileOdehEvans(ProcedureAlpha() / 2));
  std::int32_t singular = 0;
  const a1d partial = PartialAutocorrelations(r, singular);
  a1d acfLimit(L), pacfLimit(L, static_cast<double>(z * std::sqrt(1 / nx)));
  a1d acf(r.begin() + 1, r.end());
  Extended sumSq = 0, q2 = 0;
  for (std::int32_t k = 1; k <= L; ++k) {
    const Extended se = o.WhiteNoise ? std::sqrt((nx - k) / (nx * (nx + 2))) : std::sqrt((1 + 2 * sumSq) / nx);
    sumSq += static_cast<Extended>(r[k]) * r[k];
    q2 += static_cast<Extended>(r[k]) * r[k] / (nx - k);
    acfLimit[k - 1] = static_cast<double>(z * se);
    out.WriteNumber(2, k, r[k] - z * se, false);
    out.WriteNumber(3, k, r[k] + z * se, false);
    out.WriteNumber(4, k, se, false);
    out.WriteNumber(5, k, partial[k - 1], false);
    out.WriteNumber(6, k, nx * (nx + 2) * q2, false);
  }
  out.NextRow(L + 1);
  if (singular > 0) {
    out.WriteText(0, 0, FormatLangText("qnt.time.pcf.singular", {singular}, true), fsItalic, 0);
    out.NextRow(1);
  }

  if (o.Difference) {
    out.EndChart(TBufRect{0, 0, 7, 20});
    out.NextRow(20);
  }
  if (o.PlotACF) WriteCorrelogram(FormatLangText("qnt.time.acf.plot", {Name}, true), "qnt.time.acf", acf, acfLimit);
  if (o.PlotPACF)
    WriteCorrelogram(FormatLangText("qnt.time.pcf.plot", {Name}, true), "qnt.time.pcf", partial, pacfLimit);
}

// The series of 5001 with its name, the requested lag count and the options; False after the message.
struct TACFInput {
  a1d X;
  std::string Name;
  long double Lags = 0;
  TACFOptions Options;
};

bool ReadACFInput(TACFInput& In) {
  const std::string ref = RowReference(0);
  if (!ReadTimeSeries(0, In.X, In.Name)) return false;
  In.Name = SeriesName(In.Name, 0, TUnnamed::VarN, ref);
  if (In.X.size() < 2 || !ReadLagCount(In.Lags)) {
    ShowDataReadError();
    return false;
  }
  return ReadACFOptions(In.X.size(), In.Options);
}

// Prepares the series and writes the report, or ends with a message when the prepared series cannot carry it.
void RunACF(TACFInput& In) {
  const TACFSeries series = PrepareACFSeries(std::move(In.X), In.Options);
  // Fewer than four values leave no lag to correlate (at most n - 3 lags); a constant series has no variance to
  // scale by.
  if (series.X.size() < kMinACFValues) {
    ShowDataReadError();
    return;
  }
  if (series.V == 0) {
    MsgBoxKey("TOO_LOW_DATA", platform::MB_OK, platform::MB_ICONINFORMATION);
    return;
  }
  WriteACF(series, In.Name, LimitLagCount(In.Lags, series.X.size()), In.Options);
}

}  // namespace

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
                                     &TQNTMethods::DoACF};
  return setup;
}

void TQNTMethods::DoACF(platform::Component*) {
  TACFInput in;
  RunProcedure([&] { return ReadACFInput(in); }, {{kWhere, [&] { RunACF(in); }}});
}

}  // namespace numbra
