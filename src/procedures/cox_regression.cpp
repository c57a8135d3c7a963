#include "procedures/cox_regression.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/chi_square.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/matrix.h"
#include "numeric/normal.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

constexpr const char* kWhere = "qnt::DoSurvCoxRegression()";
constexpr Extended kZ975 = 1.96L;
// A converged fit's last Newton step moves no standardized coefficient by more than this, relative to 1 + |beta|.
constexpr Extended kCoxStepTolerance = 1e-3L;
// A pivot of the information below this share of its largest diagonal element marks a covariate as a linear
// combination of those before it (the double epsilon to the power 0.75, the tolerance of the usual Cholesky
// check for aliased covariates).
constexpr Extended kCoxAliasTolerance = 1.8189894035458617e-12L;
// A covariate before an aliased one takes part in the combination when its coefficient in it (on the
// standardized scale) is at least this large.
constexpr Extended kCoxAliasShare = 1e-3L;

// One case of the fit, in the working order.
struct TCoxCase {
  Extended Time = 0;
  bool Event = false;
  std::vector<Extended> X;  // standardized covariates
  bool Opens = false;       // opens a tie group of events
  bool Closes = false;      // closes a tie group of events
  Extended BaseFactor = 1;
};

// The cases by descending time; at a tied time the censored cases come first, so each event's risk set holds the
// cases censored at its own time (Breslow's convention). Times are compared as they are, not through a key.
std::vector<TCoxCase> SortedCases(const a2d& X, const a1d& T, const a1d& S, const a1d& Mean, const a1d& SD) {
  const std::size_t n = T.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (T[a] != T[b]) return T[a] > T[b];
    return S[a] == 0 && S[b] != 0;
  });
  std::vector<TCoxCase> cases(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t c = order[i];
    cases[i].Time = T[c];
    cases[i].Event = S[c] != 0;
    cases[i].X.resize(X.size());
    for (std::size_t j = 0; j < X.size(); ++j) cases[i].X[j] = (X[j][c] - Mean[j]) / SD[j];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!cases[i].Event) continue;
    const auto sameGroup = [&](std::size_t other) {
      return cases[other].Event && cases[other].Time == cases[i].Time;
    };
    cases[i].Opens = i == 0 || !sameGroup(i - 1);
    cases[i].Closes = i + 1 == n || !sameGroup(i + 1);
  }
  return cases;
}

// The covariates that take part in a (near) linear dependence among the standardized covariates in Info, the
// information at Beta = 0 (its score column is dropped): elimination in the order of the covariates, a covariate
// whose pivot falls below kCoxAliasTolerance of the largest diagonal element being left out, with the covariates
// its column then expresses it by. Ascending indices; empty when the information is of full rank.
std::vector<std::size_t> AliasedCovariates(std::vector<std::vector<Extended>> Info) {
  const std::size_t k = Info.size();
  Extended largest = 0;
  for (std::size_t p = 0; p < k; ++p) largest = std::max(largest, std::fabs(Info[p][p]));
  if (!std::isfinite(largest)) return {};  // values beyond the arithmetic: the fit reports them
  for (std::vector<Extended>& row : Info) row.resize(k);
  const TElimination e =
      EliminateGaussJordan(Info, static_cast<std::int32_t>(k), TPivotOrder::Diagonal, kCoxAliasTolerance);
  std::vector<bool> used(k, true), involved(k, false);
  for (const TDeficientColumn& d : e.Deficient) used[d.Column] = false;
  for (const TDeficientColumn& d : e.Deficient) {
    involved[d.Column] = true;
    for (std::int32_t j = 0; j < d.Column; ++j)
      if (used[j] && std::fabs(d.Values[j]) >= kCoxAliasShare) involved[j] = true;
  }
  std::vector<std::size_t> out;
  for (std::size_t j = 0; j < k; ++j)
    if (involved[j]) out.push_back(j);
  return out;
}

// One pass over the cases at Beta: returns -2 log partial likelihood and leaves the information with the score in
// Info and each case's baseline survival factor.
Extended CoxPass(std::vector<TCoxCase>& Cases, const std::vector<Extended>& Beta,
                 std::vector<std::vector<Extended>>& Info) {
  const std::size_t k = Beta.size();
  Extended ll = 0, s0 = 0, d = 0;
  std::vector<Extended> s1(k, 0), m(k, 0);
  std::vector<std::vector<Extended>> s2(k, std::vector<Extended>(k, 0));
  Info.assign(k, std::vector<Extended>(k + 1, 0));
  for (TCoxCase& c : Cases) {
    c.BaseFactor = 1;
    Extended eta = 0;
    for (std::size_t j = 0; j < k; ++j) eta += Beta[j] * c.X[j];
    const Extended r = std::exp(eta);
    s0 += r;
    for (std::size_t j = 0; j < k; ++j) {
      s1[j] += r * c.X[j];
      for (std::size_t l = 0; l < k; ++l) s2[j][l] += r * c.X[j] * c.X[l];
    }
    if (c.Opens) {
      d = 0;
      std::fill(m.begin(), m.end(), 0);
    }
    if (c.Event) {
      d += 1;
      for (std::size_t j = 0; j < k; ++j) m[j] += c.X[j];
    }
    if (!c.Closes) continue;
    Extended mb = 0;
    for (std::size_t j = 0; j < k; ++j) mb += m[j] * Beta[j];
    ll += mb - d * std::log(s0);
    for (std::size_t j = 0; j < k; ++j) {
      Info[j][k] += m[j] - d * s1[j] / s0;
      for (std::size_t l = 0; l < k; ++l) Info[j][l] += d * (s2[j][l] / s0 - s1[j] * s1[l] / (s0 * s0));
    }
    c.BaseFactor = d != 1 ? std::exp(-d / s0) : std::pow(1 - r / s0, 1 / r);
  }
  return -2 * ll;
}

// A pass at trial coefficients: a floating fault inside it (exp(eta) overflowing) only makes it fail the test
// against the last accepted pass, so its flags are dropped and its value is +infinity.
Extended TrialPass(std::vector<TCoxCase>& Cases, const std::vector<Extended>& Beta,
                   std::vector<std::vector<Extended>>& Info) {
  return OrOnFloatFault([&] { return CoxPass(Cases, Beta, Info); }, std::numeric_limits<Extended>::infinity());
}

// Whether the last Newton step still moves a coefficient: with separation the likelihood levels off while a
// coefficient grows without bound, by steps that do not shrink.
bool StepStillLarge(const std::vector<Extended>& Beta, const std::vector<Extended>& Step) {
  for (std::size_t j = 0; j < Beta.size(); ++j)
    if (std::fabs(Step[j]) > kCoxStepTolerance * (1 + std::fabs(Beta[j]))) return true;
  return false;
}

// The mean and the standard deviation about it (divisor n) of each covariate; raises EMathError for a covariate
// without spread.
void CovariateScales(const a2d& X, a1d& Mean, a1d& SD) {
  const std::size_t k = X.size();
  Mean.assign(k, 0);
  SD.assign(k, 0);
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t n = X[j].size();
    Extended sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += X[j][i];
    const Extended mean = sum / n;
    Extended ss = 0;
    for (std::size_t i = 0; i < n; ++i) ss += (X[j][i] - mean) * (X[j][i] - mean);
    Mean[j] = static_cast<double>(mean);
    SD[j] = static_cast<double>(std::sqrt(ss / n));
    if (!(SD[j] > 0)) throw EMathError(kZeroDivideMessage);
  }
}

}  // namespace

std::vector<std::size_t> CollinearCovariates(const a2d& X, const a1d& T, const a1d& S) {
  a1d mean, sd;
  CovariateScales(X, mean, sd);
  std::vector<TCoxCase> cases = SortedCases(X, T, S, mean, sd);
  std::vector<std::vector<Extended>> info;
  CoxPass(cases, std::vector<Extended>(X.size(), 0), info);
  return AliasedCovariates(std::move(info));
}

TCoxFit FitCoxRegression(const a2d& X, const a1d& T, const a1d& S) {
  const std::size_t k = X.size();
  TCoxFit fit;
  CovariateScales(X, fit.Mean, fit.SD);
  std::vector<TCoxCase> cases = SortedCases(X, T, S, fit.Mean, fit.SD);

  // Newton-Raphson on the standardized scale. A pass whose -2 log partial likelihood is higher than the last
  // accepted one (or not finite: an overshooting step makes exp(eta) overflow) is rejected and the step that led
  // there is halved; the information of the accepted pass stays.
  std::vector<Extended> beta(k, 0), step(k, 0);
  std::vector<std::vector<Extended>> info, trialInfo;
  Extended llPrev = 2e30L, ll = 1e30L;
  bool lastRejected = false;
  for (int pass = 1; std::fabs(llPrev - ll) > 1e-5L && pass <= kCoxMaxPasses; ++pass) {
    fit.Passes = pass;
    const Extended trial = pass == 1 ? CoxPass(cases, beta, trialInfo) : TrialPass(cases, beta, trialInfo);
    lastRejected = pass > 1 && !std::islessequal(trial, ll);
    if (lastRejected) {
      for (std::size_t j = 0; j < k; ++j) {
        step[j] /= 2;
        beta[j] -= step[j];
      }
      continue;
    }
    llPrev = ll;
    ll = trial;
    info.swap(trialInfo);
    if (pass == 1) fit.NullLL = ll;
    if (k == 0) continue;
    // The information with the score as its last column becomes the inverse information with the Newton step.
    if (!InvertWithSolution(info, static_cast<std::int32_t>(k))) throw EMathError(kZeroDivideMessage);
    for (std::size_t j = 0; j < k; ++j) {
      step[j] = info[j][k];
      beta[j] += step[j];
    }
  }
  // Ended on a rejected pass: the report shows the last accepted coefficients, with their baseline factors.
  if (lastRejected) {
    for (std::size_t j = 0; j < k; ++j) beta[j] -= step[j];
    CoxPass(cases, beta, trialInfo);
  }
  fit.Converged = std::fabs(llPrev - ll) <= 1e-5L && !StepStillLarge(beta, step);
  fit.FullLL = ll;
  fit.ChiSquare = fit.NullLL - fit.FullLL;
  fit.P = fit.ChiSquare > 0 ? ChiSquareProbability(fit.ChiSquare, TDf(static_cast<Extended>(k)), TTail::Upper) : 1;

  fit.Beta.resize(k);
  fit.SE.resize(k);
  for (std::size_t j = 0; j < k; ++j) {
    fit.Beta[j] = static_cast<double>(beta[j] / fit.SD[j]);
    fit.SE[j] = static_cast<double>(std::sqrt(info[j][j]) / fit.SD[j]);
  }

  // The survivor function at the mean of the covariates, from the smallest time up.
  Extended survival = 1;
  for (auto c = cases.rbegin(); c != cases.rend(); ++c) {
    if (c->BaseFactor < 1) {
      survival *= c->BaseFactor;
      fit.StepTimes.push_back(static_cast<double>(c->Time));
      fit.StepSurvival.push_back(static_cast<double>(survival));
    }
    fit.Times.push_back(static_cast<double>(c->Time));
    fit.Survival.push_back(static_cast<double>(survival));
  }
  return fit;
}

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& CoxRegressionSetup() {
  static const TProcedureSetup setup{
      3008,
      "qnt.surv.cox",
      "qnt.surv.cox.short",
      "qnt.surv.cox.comment",
      1302,
      {{kColumnsRowKind, "qnt.indvar", "qnt.indvar.descr"},
       {kColumnRowKind, "qnt.surv.time", "qnt.surv.time.descr"},
       {kColumnRowKind, "qnt.surv.status", "qnt.surv.status.descr"}},
      {},
      &DoSurvCoxRegression};
  return setup;
}

// --- report -----------------------------------------------------------------------------------------------

namespace {

struct TCoxInput {
  a2d X;
  a1s Names;
  a1d T, S;
  std::string TimeName, StatusName;
};

// e^X as a figure a cell can hold: NaN ("#N/A") where it lies beyond the double range (the coefficient of a fit
// that did not converge may grow without bound).
Extended RiskRatio(Extended X) {
  static const Extended lnLargest = std::log(static_cast<Extended>(std::numeric_limits<double>::max()));
  return X <= lnLargest ? std::exp(X) : kNaN;
}

// A bold heading merged across the table with a medium border above it.
void WriteCoxHeading(IOutBufSheet& Out, const std::string& Key) {
  Out.SetRowBorder(2, 0, bsTop);
  Out.SetNextFontStyle(fsBold);
  Out.WriteRow({TCellValue("@9@$" + Key)}, 0, true);
}

// A bold, centred header row with a thin border above it.
void WriteCoxHeader(IOutBufSheet& Out, const std::vector<TCellValue>& Cells) {
  Out.SetRowBorder(1, 0, bsTop);
  Out.SetNextFontStyle(fsBold);
  Out.SetNextAlign(haCenter);
  Out.WriteRow(Cells, 0, false);
}

// The closing border of a table under its last row, then one empty row.
void CloseCoxTable(IOutBufSheet& Out) {
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
}

void WriteCoxReport(IOutBufSheet& out, const TCoxInput& In, const TCoxFit& Fit) {
  const std::size_t k = In.X.size();
  out.ReserveRows(static_cast<std::int32_t>(k + 18 + Fit.StepTimes.size()));
  out.BeginSheet(9, "$qnt.surv.cox");
  out.WriteTitle("$qnt.surv.cox", 0);
  out.NextRow(1);

  out.WriteRow({"$qnt.surv.time"}, 0, false);
  WriteNameCell(out, 1, 0, In.TimeName);
  out.NextRow(1);
  out.WriteRow({"$qnt.surv.status"}, 0, false);
  WriteNameCell(out, 1, 0, In.StatusName);
  out.NextRow(1);
  out.WriteRow({"$qnt.size", static_cast<std::int64_t>(In.T.size())}, 0, true);
  out.NextRow(1);

  if (!Fit.Converged) {
    out.WriteText(0, 0, FormatLangText("qnt.surv.cox.no_conv", {Fit.Passes}, true), fsBold, 255);
    out.NextRow(1);
  }
  WriteCoxHeading(out, "qnt.mfit");
  out.WriteRow({"@2@$qnt.nmll", Fit.NullLL}, 0, true);
  out.WriteRow({"@2@$qnt.fmll", Fit.FullLL}, 0, true);
  out.WriteRow({"$qnt.chi2", Fit.ChiSquare}, 0, true);
  out.WriteRow({"$DF", static_cast<std::int64_t>(k)}, 0, true);
  out.SetRowBorder(2, 0, bsTop);
  out.WriteRow({"$PROB", Fit.P}, 0, true);
  out.NextRow(1);

  const std::string risk = GetLangText("qnt.riskratio", true);
  WriteCoxHeading(out, "qnt.coef_se");
  WriteCoxHeader(out, {"$qnt.covar", "Beta", "$STDERR", "$prob", "LCL [Beta]", "UCL [Beta]", "$qnt.riskratio",
                  "LCL [" + risk + "]", "UCL [" + risk + "]"});
  out.SetCellNote(4, 0, GetLangText("DS_LCL", true) + " [Beta]");
  out.SetCellNote(5, 0, GetLangText("DS_UCL", true) + " [Beta]");
  out.SetCellNote(7, 0, GetLangText("DS_LCL", true) + " [" + risk + "]");
  out.SetCellNote(8, 0, GetLangText("DS_UCL", true) + " [" + risk + "]");
  out.NextRow(1);
  for (std::size_t j = 0; j < k; ++j) {
    const Extended b = Fit.Beta[j], se = Fit.SE[j];
    const Extended p = NormalTwoSidedTail(b / se);
    out.WriteRow({TCellValue(), b, se, p, b - kZ975 * se, b + kZ975 * se, RiskRatio(b), RiskRatio(b - kZ975 * se),
                  RiskRatio(b + kZ975 * se)},
                 0, false);
    WriteNameCell(out, 0, 0, In.Names[j]);
    out.NextRow(1);
  }
  CloseCoxTable(out);

  WriteCoxHeading(out, "qnt.surv.basef");
  WriteCoxHeader(out, {"$qnt.surv.time_", "$qnt.surv.surv"});
  out.NextRow(1);
  for (std::size_t i = 0; i < Fit.StepTimes.size(); ++i)
    out.WriteRow({Fit.StepTimes[i], Fit.StepSurvival[i]}, 0, true);
  CloseCoxTable(out);

  const std::string title = GetLangText("qnt.surv.basef", true);
  out.BeginChart(title, 0);
  out.SetChartAxis(kValueAxis, GetLangText("qnt.surv.surv", true), 2, kNaN, kNaN);
  out.SetChartAxis(kCategoryAxis, GetLangText("qnt.surv.time_", true), 2, kNaN, kNaN);
  out.AddLineSeries(Fit.Survival, Fit.Times, title, 0, 0, 1, 0, -1, -1);
  out.SetSeriesKind(serScatterLines, -1);
  out.EndChart(TBufRect{0, 0, 9, 20});
}

// Reads the covariates, times and status of the run, matched case by case: a case missing in any of them is
// dropped as a whole. False (after the message or CancelRun) when the run cannot go on.
bool ReadCoxInput(const TRunContext& Context, TCoxInput& In) {
  if (!Context.ReadSeriesList(0, In.X, In.Names, true, true)) {
    Context.Out().CancelRun();
    return false;
  }
  if (EndsOnEmptyColumn(Context, 0, In.X, In.Names)) return false;
  const std::string timeRef = Context.Reference(1), statusRef = Context.Reference(2);
  std::string timeName, statusName;
  Context.ReadSeries(1, In.T, timeName, true);
  Context.ReadSeries(2, In.S, statusName, true);
  if (In.X.empty() || In.X[0].size() < 2 || In.T.size() < 2 || In.S.size() < 2 ||
      RemoveMissingXYZ(In.X, In.T, In.S) < 2) {
    ShowDataReadError();
    return false;
  }
  // A status is 0 (censored) or 1 (an event); any other code has no meaning here.
  if (std::any_of(In.S.begin(), In.S.end(), [](double s) { return s != 0 && s != 1; })) {
    ShowDataReadError();
    return false;
  }
  In.Names.resize(In.X.size());
  const bool labels = Context.LabelsInFirstRow;
  for (std::size_t j = 0; j < In.X.size(); ++j)
    In.Names[j] = LabelledSeriesName(labels, In.Names[j], j, TUnnamed::VarN);
  In.TimeName = LabelledSeriesName(labels, timeName, 0, TUnnamed::VarN, timeRef);
  In.StatusName = LabelledSeriesName(labels, statusName, 0, TUnnamed::VarN, statusRef);
  return true;
}

// The data give no partial likelihood to maximise: every case censored, a covariate without spread, or
// covariates that are collinear (or nearly so). Shows the message that says so and returns false.
bool CoxDataFit(const TCoxInput& In) {
  if (std::none_of(In.S.begin(), In.S.end(), [](double s) { return s == 1; })) {
    MsgBoxKey("qnt.surv.cox.no_events", platform::MB_OK, platform::MB_ICONINFORMATION);
    return false;
  }
  for (std::size_t j = 0; j < In.X.size(); ++j) {
    const a1d& x = In.X[j];
    if (std::all_of(x.begin(), x.end(), [&](double v) { return v == x.front(); })) {
      MsgBoxText(FormatLangText("qnt.surv.cox.constant", {In.Names[j]}, true), "", platform::MB_ICONINFORMATION);
      return false;
    }
  }
  std::vector<std::size_t> collinear;
  try {
    collinear = CollinearCovariates(In.X, In.T, In.S);
  } catch (const EMathError&) {
    // Values beyond the arithmetic: the fit's guarded stage reports them.
  }
  if (!collinear.empty()) {
    std::string names;
    for (std::size_t j : collinear) names += (names.empty() ? "\"" : ", \"") + In.Names[j] + "\"";
    MsgBoxText(FormatLangText("qnt.surv.cox.collinear", {names}, true), "", platform::MB_ICONINFORMATION);
    return false;
  }
  return true;
}

}  // namespace

void DoSurvCoxRegression(const TRunContext& Context) {
  TCoxInput in;
  TCoxFit fit;
  // A failed fit writes nothing; a failure while writing still flushes the report as far as it was built.
  RunProcedureSteps(Context, [&] { return ReadCoxInput(Context, in) && CoxDataFit(in); },
                    {{std::string(kWhere) + "::1", [&] { fit = FitCoxRegression(in.X, in.T, in.S); }},
                     {std::string(kWhere) + "::2", [&] { WriteCoxReport(Context.Out(), in, fit); }}});
}

}  // namespace numbra
