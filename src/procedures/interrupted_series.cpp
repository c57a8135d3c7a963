#include "procedures/interrupted_series.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/float_faults.h"
#include "numeric/matrix.h"
#include "platform/format.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

constexpr const char* kWhere = "qnt::DoInterruptedSerAnalysis()";
constexpr Extended kLog10e = 0.4342945L;
// The gamma grid: 0.01, 0.05, ..., by repeated addition.
constexpr Extended kGammaStep = 0.04L;

}  // namespace

// --- numerics ----------------------------------------------------------------------------------------------

bool SolveInterruptedSeries(TMatrix4& A, TVector4& B, Extended& Det) {
  TExtendedMatrix system(4);
  for (std::size_t i = 0; i < 4; ++i) {
    system[i].assign(A[i].begin(), A[i].end());
    system[i].push_back(B[i]);
  }
  if (!InvertWithSolution(system, 4, &Det)) {
    Det = 0;
    return false;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    std::copy(system[i].begin(), system[i].begin() + 4, A[i].begin());
    B[i] = system[i][4];
  }
  return true;
}

namespace {

// Whether the Count values of S from First on are all the same (so have no spread).
bool ConstantRun(const a1d& S, std::size_t First, std::size_t Count) {
  return std::all_of(S.begin() + static_cast<std::ptrdiff_t>(First),
                     S.begin() + static_cast<std::ptrdiff_t>(First + Count), [&](double v) { return v == S[First]; });
}

}  // namespace

std::vector<Extended> LaggedCorrelations(const a1d& S) {
  const std::size_t len = S.size();
  std::vector<Extended> r((3 * len) / 4);
  for (std::size_t j = 1; j <= r.size(); ++j) {
    const std::size_t m = len - j;
    // A constant run of values (one pair among them) has no correlation.
    if (ConstantRun(S, 0, m) || ConstantRun(S, j, m)) {
      r[j - 1] = kNaN;
      continue;
    }
    // Two passes: the products are taken of values centred on their run's mean, so a common offset of the series
    // does not cancel the digits of r.
    Extended sa = 0, sc = 0;
    for (std::size_t t = 0; t < m; ++t) {
      sa += S[t];
      sc += S[t + j];
    }
    const Extended ma = sa / static_cast<Extended>(m), mc = sc / static_cast<Extended>(m);
    Extended saa = 0, scc = 0, sac = 0;
    for (std::size_t t = 0; t < m; ++t) {
      const Extended a = S[t] - ma, c = S[t + j] - mc;
      saa += a * a;
      scc += c * c;
      sac += a * c;
    }
    const Extended num = sac;
    const Extended den = scc * saa;
    r[j - 1] = den > 0 ? num / std::sqrt(den) : kNaN;
  }
  return r;
}

namespace {

// The design of one gamma: N rows of Slope, Change In Slope, Level, Change In Level.
std::vector<TVector4> InterruptedDesign(std::size_t N, std::size_t NPre, Extended Phi) {
  std::vector<TVector4> x(N);
  Extended level = 1;
  for (std::size_t i = 0; i < N; ++i) {
    if (i == 1) level = Phi;
    if (i >= 2) level = Phi * x[i - 1][itLevel];
    if (std::fabs(level) < 1e-15L) level = 0;
    x[i][itSlope] = 1;
    x[i][itChangeInSlope] = i < NPre ? 0 : 1;
    x[i][itLevel] = level;
  }
  for (std::size_t i = 0; i < N; ++i) {
    const Extended change = i < NPre ? 0 : x[i - NPre][itLevel];
    x[i][itChangeInLevel] = std::fabs(change) < 1e-15L ? 0 : change;
  }
  return x;
}

// The series filtered with phi = 1 - gamma: Y'[i] = phi Y'[i-1] + (Y[i] - Y[i-1]).
std::vector<Extended> FilteredSeries(const a1d& Y, Extended Phi) {
  std::vector<Extended> f(Y.size());
  if (Y.empty()) return f;
  f[0] = Y[0];
  for (std::size_t i = 1; i < Y.size(); ++i)
    f[i] = std::fabs(Phi) <= 0.001L ? Y[i] - Y[i - 1] : Phi * f[i - 1] + (Y[i] - Y[i - 1]);
  return f;
}

// Normalises the posterior over the grid: relative to the largest, then to a trapezoid area of 1 with the
// grid's own step.
void NormalisePosterior(std::vector<TGammaFit>& Fits) {
  Extended mx = Fits.front().LogPost;
  for (const TGammaFit& f : Fits) mx = std::max(mx, f.LogPost);
  for (TGammaFit& f : Fits) {
    const Extended lp = f.LogPost - mx;
    f.Posterior = std::fabs(lp) < 35 ? std::exp(lp / kLog10e) : 0;
  }
  Extended area = 0;
  for (std::size_t k = 1; k < Fits.size(); ++k)
    area += kGammaStep / 2 * (Fits[k - 1].Posterior + Fits[k].Posterior);
  for (TGammaFit& f : Fits) f.Posterior /= area;
}

}  // namespace

namespace {

// A sum of squares of residuals at most this share of the series' own sum of squares is rounding noise: the fit
// is exact (a residual of about 1e-14 of the values, some hundred units in their last place).
constexpr Extended kExactFitShare = 1e-28L;

// The mean of Y and its sum of squares, in extended precision.
std::pair<Extended, Extended> SeriesSize(const a1d& Y) {
  Extended sum = 0, squares = 0;
  for (double v : Y) {
    sum += v;
    squares += static_cast<Extended>(v) * v;
  }
  return {sum / static_cast<Extended>(Y.size()), squares};
}

// The fit of one gamma to the series Centred (the series less Centre). A common offset of the series enters the
// filtered series only along the level column, so the fit of the centred series differs from the fit of the series
// only in the level, which gets Centre back. S2 comes from the residuals themselves; a sum of squares of residuals
// within the rounding level of the series (Squares: its sum of squares) is an exact fit, S2 = 0. False after a
// singular system.
bool FitGamma(const a1d& Centred, Extended Centre, Extended Squares, std::size_t NPre, Extended Gamma,
              TGammaFit& Fit) {
  const std::size_t n = Centred.size();
  const Extended phi = 1 - Gamma;
  const std::vector<Extended> yf = FilteredSeries(Centred, phi);
  const std::vector<TVector4> x = InterruptedDesign(n, NPre, phi);
  TMatrix4 inv{};
  TVector4 beta{};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t r = 0; r < 4; ++r) {
      for (std::size_t c = 0; c < 4; ++c) inv[r][c] += x[i][r] * x[i][c];
      beta[r] += x[i][r] * yf[i];
    }
  Fit.Gamma = Gamma;
  if (!SolveInterruptedSeries(inv, beta, Fit.Det)) return false;
  Extended sse = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Extended e = yf[i];
    for (std::size_t c = 0; c < 4; ++c) e -= x[i][c] * beta[c];
    sse += e * e;
  }
  if (sse <= kExactFitShare * Squares) sse = 0;
  Fit.S2 = sse / static_cast<Extended>(static_cast<std::int64_t>(n) - 4);
  Fit.Beta = beta;
  Fit.Beta[itLevel] += Centre;
  if (Fit.S2 == 0) return true;  // an exact fit: no standard errors to divide by
  for (std::size_t c = 0; c < 4; ++c) {
    Fit.SE[c] = std::sqrt(inv[c][c] * Fit.S2);
    Fit.T[c] = Fit.Beta[c] / Fit.SE[c];
  }
  return true;
}

}  // namespace

std::vector<TGammaFit> FitInterruptedSeries(const a1d& Y, std::size_t NPre, TSeriesFitEnd& End) {
  const std::size_t n = Y.size();
  const auto [centre, squares] = SeriesSize(Y);
  a1d centred(n);
  for (std::size_t i = 0; i < n; ++i) centred[i] = static_cast<double>(Y[i] - centre);
  std::vector<TGammaFit> fits;
  End = TSeriesFitEnd::Fitted;
  Extended gamma = 0.01L;
  for (std::size_t k = 0; k < kGammaCount; ++k, gamma += kGammaStep) {
    TGammaFit fit;
    if (!FitGamma(centred, centre, squares, NPre, gamma, fit)) {
      End = TSeriesFitEnd::Singular;
      return {};
    }
    if (fit.S2 == 0) {
      End = TSeriesFitEnd::ExactFit;
      return {};
    }
    fit.LogPost = kLog10e * (-0.5L * std::log(fit.Det) - 0.5L * static_cast<Extended>(n - 4) * std::log(fit.S2));
    // The first fault of a gamma is the one reported (a division by zero without degrees of freedom, say).
    CheckFloatFaults();
    fits.push_back(fit);
  }
  NormalisePosterior(fits);
  return fits;
}

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& InterruptedSeriesSetup() {
  static const TProcedureSetup setup{
      5003,
      "qnt.time.int",
      "qnt.time.int",
      "qnt.time.int.comment",
      0,
      {{kColumnsRowKind, "qnt.time.int.pre", ""},
       {kColumnsRowKind, "qnt.time.int.post", ""}},
      {},
      &DoInterruptedSerAnalysis};
  return setup;
}

// --- report -----------------------------------------------------------------------------------------------

namespace {

// The correlogram block of one series: lags with r, then the chart over N lags.
void WriteCorrelogram(IOutBufSheet& out, const std::vector<Extended>& r, std::size_t N, const std::string& TitleKey,
                      const std::string& SeriesKey) {
  const std::string title = GetLangText(TitleKey, true);
  WriteBlockHeader(out, title, 6);
  out.WriteTitle("", 2);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({"$qnt.time.lag", "r"}, 0, true);
  a1d chartR(N, 0.0), lagX(N);
  for (std::size_t j = 0; j < N; ++j) lagX[j] = static_cast<double>(j);
  for (std::size_t j = 1; j <= r.size(); ++j) {
    out.WriteRow({static_cast<std::int64_t>(j), r[j - 1]}, 0, true);
    if (j < N) chartR[j] = static_cast<double>(r[j - 1]);
  }
  out.SetRowBorder(1, 0, bsTop);
  out.BeginChart(title, 0);
  out.SetChartAxis(kValueAxis, GetLangText("VALUE", true), 2, -1, 1);
  out.SetChartAxis(kCategoryAxis, GetLangText("qnt.time.lag", true), 2, kNaN, kNaN);
  out.AddLineSeries(chartR, lagX, GetLangText(SeriesKey, true), 0, 0, 0, 0, -1, -1);
  out.EndChart(TBufRect{0, 0, 8, 20});
  out.NextRow(21);
}

a1d Differences(const a1d& Y, std::size_t From, std::size_t To) {
  a1d d;
  for (std::size_t i = From; i + 1 < To; ++i) d.push_back(Y[i + 1] - Y[i]);
  return d;
}

// An empty row with a border, and the table's header row styled over Width cells.
void BeginGammaTable(IOutBufSheet& out, std::int32_t Width, const std::vector<TCellValue>& Header) {
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  out.NextRow(1);
  out.WriteTitle("", Width);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow(Header, 0, true);
}

void WriteGammaTable(IOutBufSheet& out, const std::vector<TGammaFit>& Fits) {
  BeginGammaTable(out, 12, {TCellValue(), "$GAMMA", "$qnt.reg.resid_var", "$qnt.time.int.plot1", "t",
                       "$qnt.reg.level_ch", "$qnt.reg.t_ch", "$qnt.time.int.plot2", "$qnt.reg.t_sl",
                       "$qnt.reg.ch_sl", "$qnt.reg.t_ch", "$qnt.time.int.plot3"});
  for (std::size_t k = 0; k < Fits.size(); ++k) {
    const TGammaFit& f = Fits[k];
    out.WriteRow({static_cast<std::int64_t>(k + 1), f.Gamma, f.S2, f.Beta[itLevel], f.T[itLevel],
                  f.Beta[itChangeInLevel], f.T[itChangeInLevel], f.Beta[itSlope], f.T[itSlope],
                  f.Beta[itChangeInSlope], f.T[itChangeInSlope], f.Posterior},
                 0, true);
  }
  out.SetRowBorder(1, 0, bsTop);
}

void WriteGammaChart(IOutBufSheet& out, const std::vector<TGammaFit>& Fits) {
  // The chart shows the estimated changes in level and slope and the posterior at each gamma.
  out.BeginChart(GetLangText("qnt.time.int.plot_est", true), 1);
  out.SetChartAxis(kCategoryAxis, GetLangText("GAMMA", true), 2, kNaN, kNaN);
  out.SetChartAxisUnit(kValueAxis, 1.0);
  out.SetChartAxisUnit(kCategoryAxis, 0.05);
  a1d x(Fits.size()), level(Fits.size()), slope(Fits.size()), posterior(Fits.size());
  double largest = 0;
  for (std::size_t k = 0; k < Fits.size(); ++k) {
    x[k] = static_cast<double>(Fits[k].Gamma);
    level[k] = static_cast<double>(Fits[k].Beta[itChangeInLevel]);
    slope[k] = static_cast<double>(Fits[k].Beta[itChangeInSlope]);
    posterior[k] = static_cast<double>(Fits[k].Posterior);
    largest = std::max({largest, level[k], slope[k]});
  }
  const a1d* series[] = {&level, &slope, &posterior};
  for (int s = 1; s <= 3; ++s)
    out.AddLineSeries(*series[s - 1], x, GetLangText(platform::Format("qnt.time.int.plot%d", s), true), 0, 0, 0, 0,
                      -1, -1);
  out.SetChartAxis(kValueAxis, GetLangText("qnt.time.int.est_axis", true), 2, kNaN, 5 * largest);
  out.EndChart(TBufRect{0, 0, 12, 30});
  out.NextRow(30);
}

void WriteLimitsTable(IOutBufSheet& out, const std::vector<TGammaFit>& Fits) {
  BeginGammaTable(out, 6, {"$GAMMA", "LCL 99", "LCL 95", "Delta", "UCL 95", "UCL 99"});
  for (const TGammaFit& f : Fits) {
    const Extended delta = f.Beta[itChangeInLevel], se = f.SE[itChangeInLevel];
    out.WriteRow({f.Gamma, delta - 2.58L * se, delta - 1.96L * se, delta, delta + 1.96L * se, delta + 2.58L * se}, 0,
                 true);
  }
  out.SetRowBorder(1, 0, bsTop);
}

// The columns of one input row with their missing cells kept, and their names. False (the run cancelled) when
// the read fails or gives fewer than 2 columns.
bool ReadPhase(const TRunContext& Context, std::size_t Row, a2d& Columns, a1s& Names) {
  if (Context.ReadSeriesList(Row, Columns, Names, false, true) && Columns.size() >= 2) return true;
  Context.Out().CancelRun();
  return false;
}

// Every time point must hold a value: a column without any is refused with a message naming it (dropping it would
// shift the series); a phase without any number shows the read-error box. False after the message.
bool TimePointsPresent(bool LabelsRead, const a2d& Pre, const a1s& PreNames, const a2d& Post, const a1s& PostNames) {
  const auto present = [](const a1d& c) { return CountPresent(c) > 0; };
  if (std::none_of(Pre.begin(), Pre.end(), present) || std::none_of(Post.begin(), Post.end(), present)) {
    ShowDataReadError();
    return false;
  }
  std::size_t offset = 0;
  for (const auto& [phase, names] : {std::pair{&Pre, &PreNames}, std::pair{&Post, &PostNames}}) {
    for (std::size_t t = 0; t < phase->size(); ++t)
      if (!present((*phase)[t])) {
        const std::string name =
            LabelledSeriesName(LabelsRead, t < names->size() ? (*names)[t] : std::string(), offset + t, TUnnamed::VarN);
        MsgBoxText(FormatLangText("qnt.time.int.empty_col", {name}, true), "", platform::MB_ICONINFORMATION);
        return false;
      }
    offset += phase->size();
  }
  return true;
}

// The model's four coefficients and its residual variance need at least 5 time points. False after the message.
bool EnoughTimePoints(const a2d& Pre, const a2d& Post) {
  const std::size_t n = Pre.size() + Post.size();
  if (n >= 5) return true;
  MsgBoxText(FormatLangText("qnt.time.int.few_points", {static_cast<std::int32_t>(n)}, true), "",
             platform::MB_ICONINFORMATION);
  return false;
}

// The value of each time point: the mean of the values present in its column, each column with its own count.
a1d TimePointMeans(const a2d& Pre, const a2d& Post) {
  a1d y;
  for (const a2d* phase : {&Pre, &Post})
    for (const a1d& column : *phase) {
      Extended sum = 0;
      std::size_t count = 0;
      for (double v : column)
        if (!std::isnan(v)) {
          sum += v;
          ++count;
        }
      y.push_back(static_cast<double>(sum / static_cast<Extended>(count)));
    }
  return y;
}

// The message of fits that stopped: a singular system, or a series the model fits exactly.
void ShowFitEnd(TSeriesFitEnd End) {
  if (End == TSeriesFitEnd::Singular)
    MsgBoxKey("qnt.reg.err.sing_mat", platform::MB_OK, platform::MB_ICONINFORMATION);
  else
    MsgBoxText(GetLangText("qnt.time.int.exact_fit", true), "", platform::MB_ICONINFORMATION);
}

// The report: the correlograms, then the fits of the gamma grid unless they stopped (the report ends with the
// correlograms and a message says why); a fault of the fits ends the report after the correlograms.
void WriteInterruptedSeries(IOutBufSheet& out, const TInterruptedSeries& Result) {
  const std::size_t n = Result.Y.size();
  out.BeginSheet(12, "$qnt.time.int");
  out.EnsureColumns(8);
  out.ReserveRows(165);
  out.WriteTitle("$qnt.time.int", 0);
  out.NextRow(1);
  WriteCorrelogram(out, Result.Correlograms[0], n, "qnt.time.int.corr0", "qnt.time.int.pre");
  WriteCorrelogram(out, Result.Correlograms[1], n, "qnt.time.int.corr1", "qnt.time.int.post");
  WriteCorrelogram(out, Result.Correlograms[2], n, "qnt.time.int.corr2", "qnt.time.int.pre");
  WriteCorrelogram(out, Result.Correlograms[3], n, "qnt.time.int.corr3", "qnt.time.int.post");
  if (Result.FitFault) std::rethrow_exception(Result.FitFault);
  if (Result.FitEnd != TSeriesFitEnd::Fitted) {
    ShowAfterReport([End = Result.FitEnd] { ShowFitEnd(End); });
    return;
  }
  WriteGammaTable(out, Result.Fits);
  WriteGammaChart(out, Result.Fits);
  if (n >= 30) WriteLimitsTable(out, Result.Fits);
}

}  // namespace

TInterruptedSeries ComputeInterruptedSeries(const a2d& Pre, const a2d& Post) {
  TInterruptedSeries result;
  result.Y = TimePointMeans(Pre, Post);
  result.NPre = Pre.size();
  const a1d& y = result.Y;
  const std::size_t n = y.size(), nPre = result.NPre;
  result.Correlograms[0] = LaggedCorrelations(a1d(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(nPre)));
  result.Correlograms[1] = LaggedCorrelations(a1d(y.begin() + static_cast<std::ptrdiff_t>(nPre), y.end()));
  result.Correlograms[2] = LaggedCorrelations(Differences(y, 0, nPre));
  result.Correlograms[3] = LaggedCorrelations(Differences(y, nPre, n));
  try {
    result.Fits = FitInterruptedSeries(y, nPre, result.FitEnd);
  } catch (...) {
    result.FitFault = std::current_exception();
  }
  return result;
}

void DoInterruptedSerAnalysis(const TRunContext& Context) {
  a2d pre, post;
  a1s preNames, postNames;
  const auto read = [&] {
    return ReadPhase(Context, 0, pre, preNames) && ReadPhase(Context, 1, post, postNames) &&
           TimePointsPresent(Context.LabelsInFirstRow, pre, preNames, post, postNames) && EnoughTimePoints(pre, post);
  };
  RunProcedure(Context, read,
               {{kWhere, [&] { WriteInterruptedSeries(Context.Out(), ComputeInterruptedSeries(pre, post)); }}});
}

}  // namespace numbra
