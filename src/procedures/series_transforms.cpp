#include "procedures/series_transforms.h"

#include <cmath>
#include <limits>
#include <string>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/complex_fft.h"
#include "platform/locale.h"
#include "procedures/input_rows.h"
#include "procedures/series_input.h"

namespace numbra {

namespace {

// The series of row 0 with its name ("" when the row has none). Read as a time series (ReadTimeSeries) its
// missing cells are left out and one between its first and last value ends the run with its message: False.
// Otherwise it is read by row: position i is input row i, a missing cell kept as NaN.
bool ReadRowSeries(a1d& x, std::string& Name, bool TimeSeries) {
  const std::string ref = RowReference(0);
  if (TimeSeries) {
    if (!ReadTimeSeries(0, x, Name)) return false;
  } else {
    OutBufIntf->ReadSeries(ref, x, Name, LabelsInFirstRow, true);
  }
  Name = SeriesName(Name, 0, TUnnamed::Empty, ref, false);
  return true;
}

// At least Count values present, else the read error (too short a series) and False.
bool HasValues(const a1d& x, std::size_t Count) {
  if (CountPresent(x) >= Count) return true;
  ShowDataReadError();
  return false;
}

// One number per row from row 0 down in column Col.
void WriteColumn(std::int32_t Col, const a1d& Values) {
  for (std::size_t i = 0; i < Values.size(); ++i)
    OutBufIntf->WriteNumber(Col, static_cast<std::int32_t>(i), Values[i], false);
}

// --- 5002 --------------------------------------------------------------------------------------------------

// The series of row 0 (a time series unless TimeSeries is off, then read by row): at least Count values, else
// the read error and False.
bool ReadSeriesOfAtLeast(std::size_t Count, a1d& x, std::string& Name, bool TimeSeries = true) {
  return ReadRowSeries(x, Name, TimeSeries) && HasValues(x, Count);
}

void WriteMovingAverage(const a1d& x) {
  IOutBufSheet& out = *OutBufIntf;
  const std::size_t n = x.size();
  out.BeginSheet(2, "$MOVING_AVERAGE");
  out.WriteTitle("$MOVING_AVERAGE", 0);
  out.WriteTitle("", 2);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({"$FORECAST", "$STDERR"}, 0, true);

  a1d forecast(n, kNaN), stdErr(n, kNaN);
  std::vector<Extended> e(n, 0);
  for (std::size_t j = 2; j < n; ++j) {
    const Extended f = (static_cast<Extended>(x[j - 2]) + x[j - 1] + x[j]) / 3;
    forecast[j] = static_cast<double>(f);
    e[j] = (x[j] - f) * (x[j] - f);
    if (j >= 4) stdErr[j] = static_cast<double>(std::sqrt((e[j - 2] + e[j - 1] + e[j]) / 3));
  }
  WriteColumn(0, forecast);
  WriteColumn(1, stdErr);

  out.BeginChart(GetLangText("MOVING_AVERAGE", true), 1);
  out.SetChartAxis(kValueAxis, GetLangText("VALUE", true), 255, kNaN, kNaN);
  out.SetChartAxis(kCategoryAxis, GetLangText("DATAPOINT", true), 255, kNaN, kNaN);
  const a1d points = PointNumbers(n);
  out.AddLineSeries(x, points, GetLangText("ACTUAL", true), 0, 0, 255, 1, -1, -1);
  out.AddLineSeries(forecast, points, GetLangText("FORECAST", true), 0, 0, 255, 1, 2, static_cast<std::int32_t>(n) - 1);
  out.EndChart(TBufRect{3, 0, 11, 20});
  out.NextRow(static_cast<std::int32_t>(n) + 1);
}

// --- 5004 --------------------------------------------------------------------------------------------------

// Each value minus the mean of the values present; a missing value (NaN) stays missing.
void SubtractMean(a1d& x) {
  Extended sum = 0;
  for (double v : x)
    if (!std::isnan(v)) sum += v;
  const Extended m = sum / static_cast<Extended>(CountPresent(x));
  for (double& v : x) v = static_cast<double>(v - m);
}

// Report row i is input row i: a blank input cell stays a blank cell.
void WriteRemovedMean(a1d x) {
  SubtractMean(x);
  OutBufIntf->BeginSheet(1, "$qnt.time.dp.rm");
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!std::isnan(x[i])) OutBufIntf->WriteNumber(0, static_cast<std::int32_t>(i), x[i], false);
}

// --- 5005 --------------------------------------------------------------------------------------------------

struct TDifferencesInput {
  a1d W;
  std::int32_t Lag = 1, Times = 1;
  bool RemoveMean = false;
};

bool ReadDifferences(TDifferencesInput& In) {
  std::string name;
  if (!ReadSeriesOfAtLeast(2, In.W, name)) return false;
  const std::size_t n0 = In.W.size();
  std::string text;
  if (!AdvOptInteger(kDiffOptLag, 1, In.Lag, text) || In.Lag < 1 || static_cast<std::size_t>(In.Lag) > n0) {
    ShowParamError("qnt.time.acf.ao.4", text);
    return false;
  }
  // The differenced series must keep at least one value: lag times the passes stays below the length.
  if (!AdvOptInteger(kDiffOptTimes, 1, In.Times, text) || In.Times < 1 ||
      static_cast<long long>(In.Times) > static_cast<long long>(n0) - In.Lag ||
      static_cast<long long>(In.Lag) * In.Times >= static_cast<long long>(n0)) {
    ShowParamError("qnt.time.acf.ao.5", text);
    return false;
  }
  In.RemoveMean = AdvOptBool(kDiffOptRemoveMean, false);
  return true;
}

void WriteDifferences(TDifferencesInput& In) {
  if (In.RemoveMean) SubtractMean(In.W);
  const a1d w = LagDifferences(std::move(In.W), static_cast<std::size_t>(In.Lag), static_cast<std::size_t>(In.Times));
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(1, "$qnt.time.dp.diff");
  const std::int32_t offset = In.Lag * In.Times;
  for (std::int32_t i = 0; i < offset; ++i) out.WriteNumber(0, i, kNaN, false);
  out.NextRow(offset);
  WriteColumn(0, w);
}

// --- 5006 --------------------------------------------------------------------------------------------------

struct TExpSmoothInput {
  a1d X;
  std::string Name;
  double Alpha = 0.1;
  std::int32_t Model = 0;
};

bool ReadExpSmooth(TExpSmoothInput& In) {
  if (!ReadSeriesOfAtLeast(2, In.X, In.Name)) return false;
  if (In.Name.empty()) In.Name = "-";
  std::string text;
  if (!AdvOptReal(kExpSmOptAlpha, 0.1, In.Alpha, text) || !(In.Alpha >= 0 && In.Alpha <= 1)) {
    ShowParamError("qnt.time.expsm.ao.0", text);
    return false;
  }
  In.Model = AdvOptItemIndex(kExpSmOptModel, 0);
  return true;
}

void WriteExpSmooth(const TExpSmoothInput& In) {
  IOutBufSheet& out = *OutBufIntf;
  const a1d& x = In.X;
  const double alpha = In.Alpha;
  const std::size_t n = x.size();
  const auto nx = static_cast<Extended>(n);

  Extended sum = 0;
  for (double v : x) sum += v;
  a1d S(n), E(n);
  Extended s = sum / nx, e = x[0] - s;
  Extended ape = 0, ad = 0, sd = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (j > 0) {
      s = alpha * e + s;
      e = x[j] - s;
    }
    S[j] = static_cast<double>(s);
    E[j] = static_cast<double>(e);
    if (x[j] != 0) ape += std::fabs(e / x[j]);
    ad += std::fabs(e);
    sd += e * e;
  }

  out.BeginSheet(8, GetLangText("qnt.time.dp.expsm", true) + " (" + In.Name + ")");
  out.ReserveRows(static_cast<std::int32_t>(n) + 26);
  out.WriteTitle("$qnt.time.dp.expsm", 0);
  out.WriteRow({"$qnt.time.expsm.ao.1", "@VAL|2@$qnt.time.expsm.ao.1.item" + std::to_string(In.Model)}, 0, true);
  out.NextRow(1);
  out.WriteRow({"$qnt.series"}, 0, false);
  WriteNameCell(1, 0, In.Name);
  out.NextRow(1);
  out.WriteRow({"$qnt.size", static_cast<std::int64_t>(n)}, 0, true);
  out.WriteRow({"$qnt.time.expsm.ao.0", alpha}, 0, true);
  out.WriteRow({"MAPE", static_cast<double>(100 * ape / nx)}, 0, true);
  out.WriteRow({"MAD", static_cast<double>(ad / nx)}, 0, true);
  out.SetRowBorder(2, 0x808080, bsBottom);
  out.WriteRow({"MSD", static_cast<double>(sd / nx)}, 0, true);
  out.NextRow(1);

  out.BeginChart(GetLangText("qnt.time.dp.expsm", true), 1);
  out.SetChartAxis(kValueAxis, GetLangText("VALUE", true), 255, kNaN, kNaN);
  out.SetChartAxis(kCategoryAxis, "", 2, kNaN, kNaN);
  out.AddLineSeries(x, {}, GetLangText("qnt.time.original", true), 0, 0, 255, 0, -1, -1);
  out.AddLineSeries(S, {}, GetLangText("qnt.time.smoothed", true), 0, 0, 255, 0, -1, -1);
  out.AddLineSeries(E, {}, GetLangText("qnt.time.residuals", true), 0, 0, 255, 0, -1, -1);
  out.EndChart(TBufRect{0, 0, 8, 20});
  out.NextRow(20);
  out.NextRow(1);

  out.SetRowBorder(1, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.SetNextAlign(haCenter);
  out.WriteRow({"$qnt.time.original", "$qnt.time.smoothed", "$qnt.time.residuals"}, 0, true);
  for (std::size_t j = 0; j < n; ++j) out.WriteRow({x[j], S[j], E[j]}, 0, true);
  out.SetRowBorder(1, 0, bsTop);
}

// --- 5007, 5008 --------------------------------------------------------------------------------------------

// The real and imaginary parts of rows 0 and 1, read with their blanks and paired by position; an observation
// missing either part is dropped. Without row 1 the imaginary parts are zero. Each part is a time series: a
// missing cell between its first and last value ends the run with its message. False after the message (the
// read error when fewer than two observations remain).
bool ReadComplexSeries(TComplexArray& Input) {
  a1d re, im;
  std::string name;
  OutBufIntf->ReadSeries(RowReference(0), re, name, LabelsInFirstRow, true);
  if (!SeriesHasNoGap(0, re)) return false;
  if (RowReference(1).empty()) {
    im.assign(re.size(), 0.0);
  } else {
    OutBufIntf->ReadSeries(RowReference(1), im, name, LabelsInFirstRow, true);
    if (!SeriesHasNoGap(1, im)) return false;
  }
  RemoveMissingPairs(re, im);
  if (re.size() < 2) {
    ShowDataReadError();
    return false;
  }
  Input.resize(re.size());
  for (std::size_t i = 0; i < re.size(); ++i) Input[i] = MakeComplex(re[i], im[i]);
  return true;
}

void WriteFourier(const TComplexArray& Input, bool Inverse) {
  IOutBufSheet& out = *OutBufIntf;
  const auto n = static_cast<std::int32_t>(Input.size());
  TComplexArray output(Input.size());
  if (Inverse)
    InverseFFT(Input, output, n);
  else
    FFT(Input, output, n);
  out.BeginSheet(4, Inverse ? "$qnt.fft.inverse.short" : "$qnt.fft.direct.short");
  out.WriteTitle(Inverse ? "$qnt.fft.inverse" : "$qnt.fft.direct", 0);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 2);
  out.WriteRow({"Re", "Im"}, 0, true);
  for (const TComplex& z : output) out.WriteRow({static_cast<double>(z.Re), static_cast<double>(z.Im)}, 0, true);
  out.SetRowBorder(1, 0, bsTop);
}

void RunFourier(bool Inverse) {
  TComplexArray input;
  const auto read = [&] { return ReadComplexSeries(input); };
  RunProcedure(read, {{Inverse ? "qnt::DoTNB_FFT_Inv()" : "qnt::DoTNB_FFT()", [&] { WriteFourier(input, Inverse); }}});
}

const TProcedureSetup kMovingAverage{5002,
                                     "MOVING_AVERAGE",
                                     "MOVING_AVERAGE",
                                     "MOVING_AVERAGE_COMMENT",
                                     1401,
                                     {SeriesRow()},
                                     {},
                                     &TQNTMethods::DoMovingAverage};
const TProcedureSetup kRemoveMean{
    5004, "qnt.time.dp.rm",           "qnt.time.dp.rm", "qnt.time.dp.rm.comment", 0, {SeriesRow()},
    {},   &TQNTMethods::DP_RemoveMean};
const TProcedureSetup kDifferences{5005,
                                   "qnt.time.dp.diff",
                                   "qnt.time.dp.diff",
                                   "qnt.time.dp.diff.comment",
                                   0,
                                   {SeriesRow()},
                                   {{"qnt.time.acf.ao.2", TVariant(false), 0, {}},
                                    {"qnt.time.acf.ao.4", TVariant(std::int32_t{1}), 0, {}},
                                    {"qnt.time.acf.ao.5", TVariant(std::int32_t{1}), 0, {}}},
                                   &TQNTMethods::DP_Differences};
const TProcedureSetup kExpSmooth{
    5006,
    "qnt.time.dp.expsm",
    "qnt.time.dp.expsm",
    "qnt.time.dp.expsm.comment",
    0,
    {SeriesRow()},
    {{"qnt.time.expsm.ao.0", TVariant(0.1), 0, {}},
     {"qnt.time.expsm.ao.1", TVariant(std::string("qnt.time.expsm.ao.1.item0")), 1, TVariant(std::int32_t{0})}},
    &TQNTMethods::DP_ExpSmooth};
const std::vector<TInputRowSetup> kComplexRows{{kColumnRowKind, "Re", "qnt.re_series.descr"},
                                               {skRange | skDataRange, "Im", "qnt.im_series.descr"}};
const TProcedureSetup kFFT{5007, "qnt.fft.direct",       "qnt.fft.direct", "qnt.fft.direct.descr", 0, kComplexRows,
                           {},   &TQNTMethods::DoTNB_FFT};
const TProcedureSetup kFFTInverse{
    5008, "qnt.fft.inverse",          "qnt.fft.inverse", "qnt.fft.direct.descr", 0, kComplexRows,
    {},   &TQNTMethods::DoTNB_FFT_Inv};

}  // namespace

const std::vector<const TProcedureSetup*>& SeriesTransformSetups() {
  static const std::vector<const TProcedureSetup*> setups{&kMovingAverage, &kRemoveMean, &kDifferences,
                                                          &kExpSmooth,     &kFFT,        &kFFTInverse};
  return setups;
}

void TQNTMethods::DoMovingAverage(platform::Component*) {
  a1d x;
  std::string name;
  // The forecast and its standard error need four values.
  RunProcedure([&] { return ReadSeriesOfAtLeast(4, x, name); },
               {{"qnt::DoMovingAverage()", [&] { WriteMovingAverage(x); }}});
}

void TQNTMethods::DP_RemoveMean(platform::Component*) {
  a1d x;
  std::string name;
  // Read by row: each value is centred on its own, so a blank cell breaks nothing and stays blank.
  RunProcedure([&] { return ReadSeriesOfAtLeast(2, x, name, false); },
               {{"qnt::DP_RemoveMean()", [&] { WriteRemovedMean(std::move(x)); }}});
}

void TQNTMethods::DP_Differences(platform::Component*) {
  TDifferencesInput in;
  RunProcedure([&] { return ReadDifferences(in); }, {{"qnt::DP_Differences())", [&] { WriteDifferences(in); }}});
}

void TQNTMethods::DP_ExpSmooth(platform::Component*) {
  TExpSmoothInput in;
  RunProcedure([&] { return ReadExpSmooth(in); }, {{"qnt::DP_ExpSmooth()", [&] { WriteExpSmooth(in); }}});
}

void TQNTMethods::DoTNB_FFT(platform::Component*) { RunFourier(false); }
void TQNTMethods::DoTNB_FFT_Inv(platform::Component*) { RunFourier(true); }

}  // namespace numbra
