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
#include "procedures/series_input.h"

namespace numbra {

namespace {

// The series of row 0 (missing cells left out) with its name ("" when the row has none).
a1d ReadRowSeries(std::string& Name) {
  a1d x;
  const std::string ref = RowReference(0);
  OutBufIntf->ReadSeries(ref, x, Name, LabelsInFirstRow, false);
  Name = SeriesName(Name, 0, TUnnamed::Empty, ref, false);
  return x;
}

// At least Count values, else the read error (too short a series) and False.
bool HasValues(const a1d& x, std::size_t Count) {
  if (x.size() >= Count) return true;
  ShowDataReadError();
  return false;
}

// One number per row from row 0 down in column Col.
void WriteColumn(std::int32_t Col, const a1d& Values) {
  for (std::size_t i = 0; i < Values.size(); ++i)
    OutBufIntf->WriteNumber(Col, static_cast<std::int32_t>(i), Values[i], false);
}

// --- 5002 --------------------------------------------------------------------------------------------------

void RunMovingAverage() {
  IOutBufSheet& out = *OutBufIntf;
  std::string name;
  const a1d x = ReadRowSeries(name);
  const std::size_t n = x.size();
  if (!HasValues(x, 4)) return;  // the forecast and its standard error need four values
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
  out.Flush(1.1L);
}

// --- 5004 --------------------------------------------------------------------------------------------------

void RunRemoveMean() {
  std::string name;
  a1d x = ReadRowSeries(name);
  if (!HasValues(x, 2)) return;
  Extended sum = 0;
  for (double v : x) sum += v;
  const Extended m = sum / static_cast<Extended>(x.size());
  for (double& v : x) v = static_cast<double>(v - m);
  OutBufIntf->BeginSheet(1, "$qnt.time.dp.rm");
  WriteColumn(0, x);
  OutBufIntf->Flush(1.1L);
}

// --- 5005 --------------------------------------------------------------------------------------------------

void RunDifferences() {
  std::string name;
  a1d w = ReadRowSeries(name);
  if (!HasValues(w, 2)) return;
  const std::size_t n0 = w.size();
  std::int32_t lag = 1, times = 1;
  std::string text;
  if (!AdvOptInteger(kDiffOptLag, 1, lag, text) || lag < 1 || static_cast<std::size_t>(lag) > n0) {
    ShowParamError("qnt.time.acf.ao.4", text);
    return;
  }
  // The differenced series must keep at least one value: lag times the passes stays below the length.
  if (!AdvOptInteger(kDiffOptTimes, 1, times, text) || times < 1 ||
      static_cast<long long>(times) > static_cast<long long>(n0) - lag ||
      static_cast<long long>(lag) * times >= static_cast<long long>(n0)) {
    ShowParamError("qnt.time.acf.ao.5", text);
    return;
  }
  if (AdvOptBool(kDiffOptRemoveMean, false)) {
    Extended sum = 0;
    for (double v : w) sum += v;
    const Extended m = sum / static_cast<Extended>(n0);
    for (double& v : w) v = static_cast<double>(v - m);
  }
  w = LagDifferences(std::move(w), static_cast<std::size_t>(lag), static_cast<std::size_t>(times));
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(1, "$qnt.time.dp.diff");
  const std::int32_t offset = lag * times;
  for (std::int32_t i = 0; i < offset; ++i) out.WriteNumber(0, i, kNaN, false);
  out.NextRow(offset);
  WriteColumn(0, w);
  out.Flush(1.1L);
}

// --- 5006 --------------------------------------------------------------------------------------------------

void RunExpSmooth(bool& SheetBegun) {
  IOutBufSheet& out = *OutBufIntf;
  std::string name;
  const a1d x = ReadRowSeries(name);
  if (!HasValues(x, 2)) return;
  if (name.empty()) name = "-";
  double alpha = 0.1;
  std::string text;
  if (!AdvOptReal(kExpSmOptAlpha, 0.1, alpha, text) || !(alpha >= 0 && alpha <= 1)) {
    ShowParamError("qnt.time.expsm.ao.0", text);
    return;
  }
  const std::int32_t model = AdvOptItemIndex(kExpSmOptModel, 0);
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

  out.BeginSheet(8, GetLangText("qnt.time.dp.expsm", true) + " (" + name + ")");
  SheetBegun = true;
  out.ReserveRows(static_cast<std::int32_t>(n) + 26);
  out.WriteTitle("$qnt.time.dp.expsm", 0);
  out.WriteRow({"$qnt.time.expsm.ao.1", "@VAL|2@$qnt.time.expsm.ao.1.item" + std::to_string(model)}, 0, true);
  out.NextRow(1);
  out.WriteRow({"$qnt.series"}, 0, false);
  WriteNameCell(1, 0, name);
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
// missing either part is dropped. Without row 1 the imaginary parts are zero. False when fewer than two remain.
bool ReadComplexSeries(TComplexArray& Input) {
  a1d re, im;
  std::string name;
  OutBufIntf->ReadSeries(RowReference(0), re, name, LabelsInFirstRow, true);
  if (RowReference(1).empty()) {
    im.assign(re.size(), 0.0);
  } else {
    OutBufIntf->ReadSeries(RowReference(1), im, name, LabelsInFirstRow, true);
  }
  RemoveMissingPairs(re, im);
  if (re.size() < 2) return false;
  Input.resize(re.size());
  for (std::size_t i = 0; i < re.size(); ++i) Input[i] = MakeComplex(re[i], im[i]);
  return true;
}

void RunFourier(bool Inverse) {
  if (!OutBufIntf->IsAccepted()) return;
  TComplexArray input;
  if (!ReadComplexSeries(input)) {
    ShowDataReadError();
    return;
  }
  bool sheetBegun = false;
  RunGuarded(Inverse ? "qnt::DoTNB_FFT_Inv()" : "qnt::DoTNB_FFT()", [&] {
    IOutBufSheet& out = *OutBufIntf;
    const auto n = static_cast<std::int32_t>(input.size());
    TComplexArray output(input.size());
    if (Inverse)
      InverseFFT(input, output, n);
    else
      FFT(input, output, n);
    out.BeginSheet(4, Inverse ? "$qnt.fft.inverse.short" : "$qnt.fft.direct.short");
    sheetBegun = true;
    out.WriteTitle(Inverse ? "$qnt.fft.inverse" : "$qnt.fft.direct", 0);
    out.SetRowBorder(1, 0, bsBottom);
    out.WriteTitle("", 2);
    out.WriteRow({"Re", "Im"}, 0, true);
    for (const TComplex& z : output) out.WriteRow({static_cast<double>(z.Re), static_cast<double>(z.Im)}, 0, true);
    out.SetRowBorder(1, 0, bsTop);
  });
  // A transform that failed before its sheet began has nothing to show.
  if (sheetBegun) OutBufIntf->Flush(1.1L);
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

// Moving average, remove mean and differences write nothing after an error: their flush ends the guarded block.
void TQNTMethods::DoMovingAverage(platform::Component*) {
  if (!OutBufIntf->IsAccepted()) return;
  RunGuarded("qnt::DoMovingAverage()", RunMovingAverage);
}

void TQNTMethods::DP_RemoveMean(platform::Component*) {
  if (!OutBufIntf->IsAccepted()) return;
  RunGuarded("qnt::DP_RemoveMean()", RunRemoveMean);
}

void TQNTMethods::DP_Differences(platform::Component*) {
  if (!OutBufIntf->IsAccepted()) return;
  RunGuarded("qnt::DP_Differences())", RunDifferences);
}

void TQNTMethods::DP_ExpSmooth(platform::Component*) {
  if (!OutBufIntf->IsAccepted()) return;
  bool sheetBegun = false;
  RunGuarded("qnt::DP_ExpSmooth()", [&] { RunExpSmooth(sheetBegun); });
  if (sheetBegun) OutBufIntf->Flush(1.1L);
}

void TQNTMethods::DoTNB_FFT(platform::Component*) { RunFourier(false); }
void TQNTMethods::DoTNB_FFT_Inv(platform::Component*) { RunFourier(true); }

}  // namespace numbra
