#include "procedures/series_transforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "platform/locale.h"
#include "procedures/input_rows.h"
#include "procedures/safe_stats.h"
#include "procedures/series_input.h"

namespace numbra {

namespace {

// --- read steps ----------------------------------------------------------------------------------------------

// The series of row 0 with its name ("" when the row has none). Read as a time series (ReadTimeSeries) its
// missing cells are left out and one between its first and last value ends the run with its message: False.
// Otherwise it is read by row: position i is input row i, a missing cell kept as NaN.
bool ReadRowSeries(const TRunContext& Context, a1d& x, std::string& Name, bool TimeSeries) {
  const std::string ref = Context.Reference(0);
  if (TimeSeries) {
    if (!ReadTimeSeries(Context, 0, x, Name)) return false;
  } else {
    Context.ReadSeries(0, x, Name, true);
  }
  // The row's own label names the series whatever the labels switch says.
  Name = LabelledSeriesName(true, Name, 0, TUnnamed::Empty, ref);
  return true;
}

// At least Count values present, else the read error (too short a series) and False.
bool HasValues(const a1d& x, std::size_t Count) {
  if (CountPresent(x) >= Count) return true;
  ShowDataReadError();
  return false;
}

// The series of row 0 (a time series unless TimeSeries is off, then read by row): at least Count values, else
// the read error and False.
bool ReadSeriesOfAtLeast(const TRunContext& Context, std::size_t Count, a1d& x, std::string& Name,
                         bool TimeSeries = true) {
  return ReadRowSeries(Context, x, Name, TimeSeries) && HasValues(x, Count);
}

// The series of 5005 (its blank input rows before the first value counted in Leading, so that each difference
// stays on its input row), the lag, the passes and whether the mean is removed first.
struct TDifferencesInput {
  a1d W;
  std::size_t Leading = 0;
  std::int32_t Lag = 1, Times = 1;
  bool RemoveMean = false;
};

bool ReadDifferences(const TRunContext& Context, TDifferencesInput& In) {
  std::string name;
  a1d byRow;
  Context.ReadSeries(0, byRow, name, true);
  In.Leading = static_cast<std::size_t>(
      std::find_if(byRow.begin(), byRow.end(), [](double v) { return !std::isnan(v); }) - byRow.begin());
  if (!ReadSeriesOfAtLeast(Context, 2, In.W, name)) return false;
  const std::size_t n0 = In.W.size();
  std::string text;
  if (!AdvOptInteger(Context.Options, kDiffOptLag, 1, In.Lag, text) || In.Lag < 1 ||
      static_cast<std::size_t>(In.Lag) > n0) {
    ShowParamError("qnt.time.acf.ao.4", text);
    return false;
  }
  // The differenced series must keep at least one value: lag times the passes stays below the length.
  if (!AdvOptInteger(Context.Options, kDiffOptTimes, 1, In.Times, text) || In.Times < 1 ||
      static_cast<long long>(In.Times) > static_cast<long long>(n0) - In.Lag ||
      static_cast<long long>(In.Lag) * In.Times >= static_cast<long long>(n0)) {
    ShowParamError("qnt.time.acf.ao.5", text);
    return false;
  }
  In.RemoveMean = AdvOptBool(Context.Options, kDiffOptRemoveMean, false);
  return true;
}

struct TExpSmoothInput {
  a1d X;
  std::string Name;
  double Alpha = 0.1;
  std::int32_t Model = 0;
};

bool ReadExpSmooth(const TRunContext& Context, TExpSmoothInput& In) {
  if (!ReadSeriesOfAtLeast(Context, 2, In.X, In.Name)) return false;
  if (In.Name.empty()) In.Name = "-";
  std::string text;
  if (!AdvOptReal(Context.Options, kExpSmOptAlpha, 0.1, In.Alpha, text) || !(In.Alpha >= 0 && In.Alpha <= 1)) {
    ShowParamError("qnt.time.expsm.ao.0", text);
    return false;
  }
  In.Model = AdvOptItemIndex(Context.Options, kExpSmOptModel, 0);
  return true;
}

// The real and imaginary parts of rows 0 and 1, read with their blanks and paired by position; an observation
// missing either part is dropped. Without row 1 the imaginary parts are zero. Each part is a time series: a
// missing cell between its first and last value ends the run with its message. False after the message (the
// read error when fewer than two observations remain).
bool ReadComplexSeries(const TRunContext& Context, TComplexArray& Input) {
  a1d re, im;
  std::string name;
  Context.ReadSeries(0, re, name, true);
  if (!SeriesHasNoGap(Context, 0, re)) return false;
  if (Context.Reference(1).empty()) {
    im.assign(re.size(), 0.0);
  } else {
    Context.ReadSeries(1, im, name, true);
    if (!SeriesHasNoGap(Context, 1, im)) return false;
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

// --- write steps ---------------------------------------------------------------------------------------------

// One number per row from row 0 down in column Col.
void WriteColumn(IOutBufSheet& out, std::int32_t Col, const a1d& Values) {
  for (std::size_t i = 0; i < Values.size(); ++i) out.WriteNumber(Col, static_cast<std::int32_t>(i), Values[i], false);
}

void WriteMovingAverage(IOutBufSheet& out, const a1d& x, const TMovingAverage& Average) {
  const std::size_t n = x.size();
  out.BeginSheet(2, "$MOVING_AVERAGE");
  out.WriteTitle("$MOVING_AVERAGE", 0);
  out.WriteTitle("", 2);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({"$FORECAST", "$STDERR"}, 0, true);
  WriteColumn(out, 0, Average.Forecast);
  WriteColumn(out, 1, Average.StdErr);

  out.BeginChart(GetLangText("MOVING_AVERAGE", true), 1);
  out.SetChartAxis(kValueAxis, GetLangText("VALUE", true), 255, kNaN, kNaN);
  out.SetChartAxis(kCategoryAxis, GetLangText("DATAPOINT", true), 255, kNaN, kNaN);
  const a1d points = PointNumbers(n);
  out.AddLineSeries(x, points, GetLangText("ACTUAL", true), 0, 0, 255, 1, -1, -1);
  out.AddLineSeries(Average.Forecast, points, GetLangText("FORECAST", true), 0, 0, 255, 1, 2,
                    static_cast<std::int32_t>(n) - 1);
  out.EndChart(TBufRect{3, 0, 11, 20});
  out.NextRow(static_cast<std::int32_t>(n) + 1);
}

// Report row i is input row i: a blank input cell stays a blank cell.
void WriteRemovedMean(IOutBufSheet& out, const TCentredSeries& Centred) {
  out.BeginSheet(1, "$qnt.time.dp.rm");
  for (std::size_t i = 0; i < Centred.Values.size(); ++i)
    if (!std::isnan(Centred.Values[i])) out.WriteNumber(0, static_cast<std::int32_t>(i), Centred.Values[i], false);
}

// The differences at the time points they belong to, blank cells (NaN) before them.
void WriteDifferences(IOutBufSheet& out, const TDifferences& Differences) {
  out.BeginSheet(1, "$qnt.time.dp.diff");
  for (std::int32_t i = 0; i < Differences.Offset; ++i) out.WriteNumber(0, i, kNaN, false);
  out.NextRow(Differences.Offset);
  WriteColumn(out, 0, Differences.Values);
}

void WriteExpSmooth(IOutBufSheet& out, const TExpSmoothInput& In, const TExpSmoothing& Fit) {
  const a1d& x = In.X;
  const std::size_t n = x.size();
  out.BeginSheet(8, GetLangText("qnt.time.dp.expsm", true) + " (" + In.Name + ")");
  out.ReserveRows(static_cast<std::int32_t>(n) + 26);
  out.WriteTitle("$qnt.time.dp.expsm", 0);
  out.WriteRow({"$qnt.time.expsm.ao.1", "@VAL|2@$qnt.time.expsm.ao.1.item" + std::to_string(In.Model)}, 0, true);
  out.NextRow(1);
  out.WriteRow({"$qnt.series"}, 0, false);
  WriteNameCell(out, 1, 0, In.Name);
  out.NextRow(1);
  out.WriteRow({"$qnt.size", static_cast<std::int64_t>(n)}, 0, true);
  out.WriteRow({"$qnt.time.expsm.ao.0", In.Alpha}, 0, true);
  out.WriteRow({"MAPE", Fit.MAPE}, 0, true);
  out.WriteRow({"MAD", Fit.MAD}, 0, true);
  out.SetRowBorder(2, 0x808080, bsBottom);
  out.WriteRow({"MSD", Fit.MSD}, 0, true);
  // The notes stand in the blank row under the figures (a second one adds a row).
  std::int32_t notes = 0;
  const auto note = [&](const std::string& Text) { out.WriteText(0, notes++, Text, fsItalic, 0); };
  if (Fit.Zeros > 0) note(FormatLangText("qnt.time.expsm.mape_zeros", {static_cast<std::int32_t>(Fit.Zeros)}, true));
  for (const auto& [figure, value] : {std::pair{"MAD", Fit.MAD}, std::pair{"MSD", Fit.MSD}})
    if (std::isnan(value)) note(BeyondRangeText(figure));
  out.NextRow(std::max<std::int32_t>(notes, 1));

  out.BeginChart(GetLangText("qnt.time.dp.expsm", true), 1);
  out.SetChartAxis(kValueAxis, GetLangText("VALUE", true), 255, kNaN, kNaN);
  out.SetChartAxis(kCategoryAxis, "", 2, kNaN, kNaN);
  out.AddLineSeries(x, {}, GetLangText("qnt.time.original", true), 0, 0, 255, 0, -1, -1);
  out.AddLineSeries(Fit.Smoothed, {}, GetLangText("qnt.time.smoothed", true), 0, 0, 255, 0, -1, -1);
  out.AddLineSeries(Fit.Residuals, {}, GetLangText("qnt.time.residuals", true), 0, 0, 255, 0, -1, -1);
  out.EndChart(TBufRect{0, 0, 8, 20});
  out.NextRow(20);
  out.NextRow(1);

  out.SetRowBorder(1, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.SetNextAlign(haCenter);
  out.WriteRow({"$qnt.time.original", "$qnt.time.smoothed", "$qnt.time.residuals"}, 0, true);
  for (std::size_t j = 0; j < n; ++j) out.WriteRow({x[j], Fit.Smoothed[j], Fit.Residuals[j]}, 0, true);
  out.SetRowBorder(1, 0, bsTop);
}

void WriteFourier(IOutBufSheet& out, const TComplexArray& Output, bool Inverse) {
  out.BeginSheet(4, Inverse ? "$qnt.fft.inverse.short" : "$qnt.fft.direct.short");
  out.WriteTitle(Inverse ? "$qnt.fft.inverse" : "$qnt.fft.direct", 0);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteTitle("", 2);
  out.WriteRow({"Re", "Im"}, 0, true);
  for (const TComplex& z : Output) out.WriteRow({static_cast<double>(z.Re), static_cast<double>(z.Im)}, 0, true);
  out.SetRowBorder(1, 0, bsTop);
}

void RunFourier(const TRunContext& Context, bool Inverse) {
  TComplexArray input;
  RunProcedure(Context, [&] { return ReadComplexSeries(Context, input); },
               {{Inverse ? "qnt::DoTNB_FFT_Inv()" : "qnt::DoTNB_FFT()",
                 [&] { WriteFourier(Context.Out(), ComputeFourier(input, Inverse), Inverse); }}});
}

// --- run handler content -------------------------------------------------------------------------------------

const TProcedureSetup kMovingAverage{5002,
                                     "MOVING_AVERAGE",
                                     "MOVING_AVERAGE",
                                     "MOVING_AVERAGE_COMMENT",
                                     1401,
                                     {SeriesRow()},
                                     {},
                                     &DoMovingAverage};
const TProcedureSetup kRemoveMean{
    5004, "qnt.time.dp.rm", "qnt.time.dp.rm", "qnt.time.dp.rm.comment", 0, {SeriesRow()}, {}, &DP_RemoveMean};
const TProcedureSetup kDifferences{5005,
                                   "qnt.time.dp.diff",
                                   "qnt.time.dp.diff",
                                   "qnt.time.dp.diff.comment",
                                   0,
                                   {SeriesRow()},
                                   {{"qnt.time.acf.ao.2", TVariant(false), 0, {}},
                                    {"qnt.time.acf.ao.4", TVariant(std::int32_t{1}), 0, {}},
                                    {"qnt.time.acf.ao.5", TVariant(std::int32_t{1}), 0, {}}},
                                   &DP_Differences};
const TProcedureSetup kExpSmooth{
    5006,
    "qnt.time.dp.expsm",
    "qnt.time.dp.expsm",
    "qnt.time.dp.expsm.comment",
    0,
    {SeriesRow()},
    {{"qnt.time.expsm.ao.0", TVariant(0.1), 0, {}},
     {"qnt.time.expsm.ao.1", TVariant(std::string("qnt.time.expsm.ao.1.item0")), 1, TVariant(std::int32_t{0})}},
    &DP_ExpSmooth};
const std::vector<TInputRowSetup> kComplexRows{{kColumnRowKind, "Re", "qnt.re_series.descr"},
                                               {skRange | skDataRange, "Im", "qnt.im_series.descr"}};
const TProcedureSetup kFFT{
    5007, "qnt.fft.direct", "qnt.fft.direct", "qnt.fft.direct.descr", 0, kComplexRows, {}, &DoTNB_FFT};
const TProcedureSetup kFFTInverse{
    5008, "qnt.fft.inverse", "qnt.fft.inverse", "qnt.fft.direct.descr", 0, kComplexRows, {}, &DoTNB_FFT_Inv};

}  // namespace

const std::vector<const TProcedureSetup*>& SeriesTransformSetups() {
  static const std::vector<const TProcedureSetup*> setups{&kMovingAverage, &kRemoveMean, &kDifferences,
                                                          &kExpSmooth,     &kFFT,        &kFFTInverse};
  return setups;
}

// --- compute steps -------------------------------------------------------------------------------------------

TMovingAverage ComputeMovingAverage(const a1d& X) {
  const std::size_t n = X.size();
  TMovingAverage average{a1d(n, kNaN), a1d(n, kNaN)};
  std::vector<Extended> e(n, 0);  // the squared forecast errors
  for (std::size_t j = 2; j < n; ++j) {
    const Extended f = (static_cast<Extended>(X[j - 2]) + X[j - 1] + X[j]) / 3;
    average.Forecast[j] = static_cast<double>(f);
    e[j] = (X[j] - f) * (X[j] - f);
    if (j >= 4) average.StdErr[j] = static_cast<double>(std::sqrt((e[j - 2] + e[j - 1] + e[j]) / 3));
  }
  return average;
}

TCentredSeries ComputeRemovedMean(a1d X) {
  Extended sum = 0;
  for (double v : X)
    if (!std::isnan(v)) sum += v;
  TCentredSeries centred;
  centred.Mean = sum / static_cast<Extended>(CountPresent(X));
  for (double& v : X) v = static_cast<double>(v - centred.Mean);
  centred.Values = std::move(X);
  return centred;
}

TDifferences ComputeDifferences(a1d X, std::int32_t Lag, std::int32_t Times, bool RemoveMean) {
  if (RemoveMean) X = ComputeRemovedMean(std::move(X)).Values;
  return {Lag * Times, LagDifferences(std::move(X), static_cast<std::size_t>(Lag), static_cast<std::size_t>(Times))};
}

TExpSmoothing ComputeExpSmoothing(const a1d& X, double Alpha) {
  const std::size_t n = X.size();
  const auto nx = static_cast<Extended>(n);
  Extended sum = 0;
  for (double v : X) sum += v;
  TExpSmoothing fit{a1d(n), a1d(n)};
  Extended s = sum / nx, e = X[0] - s;
  Extended ape = 0, ad = 0, sd = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (j > 0) {
      s = Alpha * e + s;
      e = X[j] - s;
    }
    fit.Smoothed[j] = static_cast<double>(s);
    fit.Residuals[j] = static_cast<double>(e);
    if (X[j] != 0)
      ape += std::fabs(e / X[j]);
    else
      ++fit.Zeros;
    ad += std::fabs(e);
    sd += e * e;
  }
  // The percentage error of a zero value does not exist: MAPE is the mean over the others.
  const std::size_t nonZero = n - fit.Zeros;
  fit.MAPE = nonZero > 0 ? static_cast<double>(100 * ape / static_cast<Extended>(nonZero)) : kNaN;
  fit.MAD = InDoubleRange(ad / nx);
  fit.MSD = InDoubleRange(sd / nx);
  return fit;
}

TComplexArray ComputeFourier(const TComplexArray& Input, bool Inverse) {
  const auto n = static_cast<std::int32_t>(Input.size());
  TComplexArray output(Input.size());
  if (Inverse)
    InverseFFT(Input, output, n);
  else
    FFT(Input, output, n);
  return output;
}

// --- the procedures ------------------------------------------------------------------------------------------

void DoMovingAverage(const TRunContext& Context) {
  a1d x;
  std::string name;
  // The forecast and its standard error need four values.
  RunProcedure(Context, [&] { return ReadSeriesOfAtLeast(Context, 4, x, name); },
               {{"qnt::DoMovingAverage()", [&] { WriteMovingAverage(Context.Out(), x, ComputeMovingAverage(x)); }}});
}

void DP_RemoveMean(const TRunContext& Context) {
  a1d x;
  std::string name;
  // Read by row: each value is centred on its own, so a blank cell breaks nothing and stays blank.
  RunProcedure(Context, [&] { return ReadSeriesOfAtLeast(Context, 2, x, name, false); },
               {{"qnt::DP_RemoveMean()", [&] { WriteRemovedMean(Context.Out(), ComputeRemovedMean(std::move(x))); }}});
}

void DP_Differences(const TRunContext& Context) {
  TDifferencesInput in;
  RunProcedure(Context, [&] { return ReadDifferences(Context, in); },
               {{"qnt::DP_Differences())", [&] {
                   TDifferences d = ComputeDifferences(std::move(in.W), in.Lag, in.Times, in.RemoveMean);
                   d.Offset += static_cast<std::int32_t>(in.Leading);
                   WriteDifferences(Context.Out(), d);
                 }}});
}

void DP_ExpSmooth(const TRunContext& Context) {
  TExpSmoothInput in;
  RunProcedure(
      Context, [&] { return ReadExpSmooth(Context, in); },
      {{"qnt::DP_ExpSmooth()", [&] { WriteExpSmooth(Context.Out(), in, ComputeExpSmoothing(in.X, in.Alpha)); }}});
}

void DoTNB_FFT(const TRunContext& Context) { RunFourier(Context, false); }
void DoTNB_FFT_Inv(const TRunContext& Context) { RunFourier(Context, true); }

}  // namespace numbra
