// Stepwise regression on the correlation matrix: forward (3003) adds predictors by their partial contribution,
// backward (3004) eliminates the one with the smallest partial correlation until one is left.
#include "numeric/arrays.h"
#include "numeric/f_distribution.h"
#include "procedures/regression_stepwise.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/matrix.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

using ExtMatrix = std::vector<std::vector<Extended>>;

// The variables of a run: the predictors, then the dependent, with their names, moments and correlations.
struct TStepwiseData {
  std::int32_t N = 0;  // cases
  a2d X;
  a1s Names;
  TMoments M;
  std::int32_t Dep() const { return static_cast<std::int32_t>(X.size()) - 1; }
};

std::string ProbText(const char* Suffix) { return GetLangText("PROB", true) + Suffix; }

// Reads the dependent and the predictors (matched, listwise) into D; False when the run ends there.
bool ReadStepwiseData(TStepwiseData& D) {
  TRegressionInput in;
  if (!ReadRegressionInput(in, true, false)) return false;
  D.N = JoinDependentLast(in, D.X, D.Names);
  return true;
}

// What one step's model gives the search.
struct TStepwiseStep {
  bool Valid = false;  // False: the entered predictors' correlation matrix could not be inverted
  Extended R2 = 0;
  Extended StdError = 0;
  Extended Constant = 0;
  std::int32_t RemovedCount = 0;
};

// The regression of the dependent on the Entered predictors (1-based positions) from the correlation matrix;
// with Write the model is written, with Remove the predictors whose probability exceeds PRetain leave Entered.
TStepwiseStep WriteStepwiseStep(const TStepwiseData& D, bool Write, bool Remove, Extended PRetain, a1i& Entered) {
  IOutBufSheet& out = *OutBufIntf;
  TStepwiseStep step;
  const auto count = static_cast<std::int32_t>(Entered.size());
  const std::int32_t dep = D.Dep();
  const std::int32_t n = D.N;
  a2d block(count, a1d(count));
  a2d columns;
  std::vector<Extended> r(count);
  for (std::int32_t i = 0; i < count; ++i) {
    for (std::int32_t j = 0; j < count; ++j) block[i][j] = D.M.Corr[Entered[i] - 1][Entered[j] - 1];
    r[i] = D.M.Corr[Entered[i] - 1][dep];
    columns.push_back(D.X[Entered[i] - 1]);
  }
  ExtMatrix inv;
  const TInverseRoute route = InvertFromColumns(columns, block, true, inv);
  if (route == TInverseRoute::Singular) return step;  // collinear with the entered predictors: no model
  step.Valid = true;
  const Extended varY = D.M.Variances[dep];
  std::vector<Extended> beta(count, 0);
  if (route == TInverseRoute::Direct) {
    for (std::int32_t i = 0; i < count; ++i)
      for (std::int32_t j = 0; j < count; ++j) beta[i] += inv[i][j] * r[j];
    for (std::int32_t i = 0; i < count; ++i) step.R2 += beta[i] * r[i];
  } else {
    // Nearly collinear: the model from the QR solve, its coefficients standardised.
    std::vector<Extended> coef;
    step.R2 = FactorR2(columns, D.X[dep], coef);
    for (std::int32_t i = 0; i < count; ++i)
      beta[i] = coef[i] * std::sqrt(static_cast<Extended>(D.M.Variances[Entered[i] - 1])) / std::sqrt(varY);
  }
  step.R2 = SnapPerfectFit(step.R2);

  const Extended dfr = count;
  const Extended dfe = n - count - 1;
  const Extended sst = (n - 1) * varY;
  const Extended sse = (1 - step.R2) * sst;
  const Extended mse = dfe > 0 ? sse / dfe : kNaN;
  if (std::isgreater(mse, 0.0L)) {
    step.StdError = std::sqrt(mse);
  } else {
    MsgBoxKey("qnt.glm.error.1", platform::MB_OK, platform::MB_ICONINFORMATION);
    step.StdError = 0;
  }
  // No residual degrees of freedom, or an exact fit: no F test.
  const Extended f = dfe > 0 && step.R2 < 1 ? (step.R2 / dfr) / ((1 - step.R2) / dfe) : static_cast<Extended>(kNaN);
  const Extended probF = std::isgreater(f, 0.0L) ? FProbability(f, dfe, dfr, TTail::Upper) : static_cast<Extended>(kNaN);
  const Extended adjR2 = dfe > 0 ? 1 - (1 - step.R2) * (n - 1) / dfe : static_cast<Extended>(kNaN);

  if (Write) {
    out.WriteRow({TCellValue("$qnt.depvar")}, 0, false);
    out.WriteLiteralText(1, 0, D.Names[dep], fsBold, 0);
    out.SetHAlign(1, 0, haCenter);
    out.NextRow(1);
    WriteCentredHeader({"R", "$qnt.reg.R2", "$qnt.reg.R2A", "F", ProbText(" > F"), "d.f. 1", "d.f. 2", "$STDERR"});
    out.SetRowBorder(1, 0, bsBottom);
    out.WriteRow({std::sqrt(std::max<Extended>(step.R2, 0)), step.R2, adjR2, f, probF, count,
                  static_cast<std::int64_t>(dfe), step.StdError},
                 0, true);
    if (ExactFit(sse, dfe)) WriteExactFitNote();
    out.NextRow(1);
    WriteCentredHeader({"VAR", "$qnt.reg.beta", "B", "$STDERR", "t", ProbText(" > t"), "VIF", "TOL"});
  }
  a1i removed;
  Extended constant = D.M.Means[dep];
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t v = Entered[i] - 1;
    const Extended b = D.M.StdDevs[v] > 0
                           ? beta[i] * std::sqrt(varY) / std::sqrt(static_cast<Extended>(D.M.Variances[v]))
                           : static_cast<Extended>(kNaN);
    constant -= b * D.M.Means[v];
    const Extended ssx = (n - 1) * static_cast<Extended>(D.M.Variances[v]);
    Extended se = kNaN, t = kNaN, p = kNaN, vif = kNaN, tol = kNaN;
    if (inv[i][i] > 0 && std::isgreater(mse, 0.0L)) {
      se = std::sqrt(mse / ((1 / inv[i][i]) * ssx));
      t = b / se;
      p = FProbability(t * t, dfe, 1, TTail::Upper);
      vif = inv[i][i];
      tol = 1 / vif;
    } else {
      MsgBoxKey("qnt.reg.err.0", platform::MB_OK, platform::MB_ICONINFORMATION);
    }
    // Only a probability that was computed can exceed the limit.
    const bool exceeds = std::isgreater(p, PRetain);
    if (Write) WriteNamedRow(D.Names[v], {beta[i], b, se, t, p, vif, tol, exceeds ? "$qnt.reg.exc_lim" : TCellValue()});
    if (exceeds) removed.push_back(Entered[i]);
  }
  step.Constant = constant;
  if (Write) {
    out.SetRowBorder(1, 0, bsTop);
    out.NextRow(1);
    out.WriteRow({"$qnt.reg.const", constant}, 0, true);
  }
  if (Remove && !removed.empty()) {
    for (std::int32_t v : removed) std::erase(Entered, v);
    step.RemovedCount = static_cast<std::int32_t>(removed.size());
  }
  return step;
}

bool ReadProbabilityOption(std::size_t Index, double Default, double& Value) {
  std::string text;
  if (!AdvOptReal(Index, Default, Value, text) || Value < 0 || Value > 1) {
    ShowParamError(platform::Format("qnt.reg.sw.adv_par.%d", static_cast<int>(Index)), text);
    return false;
  }
  return true;
}

}  // namespace

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& RegressionStepwiseSetup3003() {
  static const TProcedureSetup setup{3003,
                                     "qnt.reg.stepw.fwd",
                                     "qnt.reg.stepw.short",
                                     "qnt.reg.stepw.fwd.descr",
                                     1502,
                                     {DependentRow(), PredictorsRow()},
                                     {{platform::Format("qnt.reg.sw.adv_par.%d", 0), TVariant(0.05), 0, {}},
                                      {platform::Format("qnt.reg.sw.adv_par.%d", 1), TVariant(0.1), 0, {}}},
                                     &TQNTMethods::DoRegStepwiseFwd};
  return setup;
}

const TProcedureSetup& RegressionStepwiseSetup3004() {
  static const TProcedureSetup setup{3004,
                                     "qnt.reg.stepw.bck",
                                     "qnt.reg.stepw.short",
                                     "qnt.reg.stepw.bck.descr",
                                     1502,
                                     {DependentRow(), PredictorsRow()},
                                     {},
                                     &TQNTMethods::DoRegStepwiseBck};
  return setup;
}

// --- procedures -------------------------------------------------------------------------------------------

namespace {

// The entry candidates of one forward step, each with its partial correlation and F test against the model of
// the Entered predictors (whose R2 is R2Old); the chosen candidate (the largest partial correlation, 0 for none)
// and the smallest probability among those tested.
struct TEntryChoice {
  std::int32_t Choice = 0;
  Extended MinProb = kNaN;
};

TEntryChoice WriteEntryCandidates(const TStepwiseData& d, const a1i& Entered, Extended R2Old, double PRetain) {
  const std::int32_t k = d.Dep();
  OutBufIntf->NextRow(1);
  WriteRegHeading("$qnt.reg.entry_cand", 6, 2, 0x808080);
  WriteCentredHeader({"VARS", "$qnt.reg.partial", "F", "$PROB", "d.f. 1", "d.f. 2"});
  TEntryChoice result;
  Extended bestPartial = -1;
  for (std::int32_t c = 1; c <= k; ++c) {
    if (std::find(Entered.begin(), Entered.end(), c) != Entered.end()) continue;
    a1i trial = Entered;
    trial.push_back(c);
    const TStepwiseStep candidate = WriteStepwiseStep(d, false, false, PRetain, trial);
    const std::int32_t dfe = d.N - static_cast<std::int32_t>(trial.size()) - 1;
    if (!candidate.Valid || dfe <= 0) {
      // Collinear with the entered predictors, or no degrees of freedom left: no test, never chosen.
      WriteNamedRow(d.Names[c - 1], {kNaN, kNaN, kNaN, 1, dfe});
      continue;
    }
    // After a perfect fit nothing is left to explain: no partial correlation and no test.
    const Extended partial = R2Old < 1 ? (candidate.R2 - R2Old) / (1 - R2Old) : static_cast<Extended>(kNaN);
    const Extended f =
        candidate.R2 < 1 ? (candidate.R2 - R2Old) * dfe / (1 - candidate.R2) : static_cast<Extended>(kNaN);
    const Extended prob = FProbability(std::fabs(f), dfe, 1, TTail::Upper);
    WriteNamedRow(d.Names[c - 1], {std::sqrt(std::fabs(partial)), f, prob, 1, dfe});
    if (std::isnan(result.MinProb) || std::isless(prob, result.MinProb)) result.MinProb = prob;
    if (std::isgreater(partial, bestPartial)) {
      bestPartial = partial;
      result.Choice = c;
    }
  }
  OutBufIntf->SetRowBorder(1, 0, bsTop);
  return result;
}

// The report of 3003: the correlation blocks and the summary, then the steps of the forward search.
void WriteStepwiseForward(TStepwiseData& d, double PEnter, double PRetain) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(8, "$qnt.reg.stepw.fwd");
  out.WriteTitle("$qnt.reg.stepw.fwd", 0);
  const bool failed = WriteCorrelationBlocks(d.X, d.Names, d.M);
  out.NextRow(2);
  WriteRegHeading("$SUMMARY", 6, 2, 255);
  WriteVariableSummary(d.Names, d.M);
  if (failed) {
    EndWithZeroVariance();
    return;
  }
  const std::int32_t k = d.Dep();
  auto stepHeading = [&](std::int32_t s) {
    WriteRegHeading(FormatLangText("qnt.reg.stepw.step_n", {s}, true), 6, 2, 0);
  };
  auto finalStep = [&](a1i& entered) {
    out.NextRow(2);
    WriteRegHeading("$qnt.reg.stepw.step_final", 6, 2, 0);
    WriteStepwiseStep(d, true, false, PRetain, entered);
  };
  out.NextRow(2);
  WriteRegHeading("$qnt.reg.stepw.fwd", 6, 2, 255);
  // The first predictor: the largest absolute correlation with the dependent.
  std::int32_t first = 1;
  double best = 0;
  for (std::int32_t i = 0; i < k; ++i)
    if (std::fabs(d.M.Corr[i][k]) > best) {
      best = std::fabs(d.M.Corr[i][k]);
      first = i + 1;
    }
  a1i entered{first};
  std::int32_t s = 1;
  out.NextRow(1);
  stepHeading(s);
  TStepwiseStep last = WriteStepwiseStep(d, true, true, PRetain, entered);
  Extended r2Old = last.R2;
  // Every step's removal ends the search, the first step's included.
  bool done = last.RemovedCount > 0;
  if (done && entered.empty()) {
    out.NextRow(1);
    out.WriteRow({TCellValue("@6@" + GetLangText("qnt.reg.no_steps", true))}, 0, true);
    return;
  }
  if (done) finalStep(entered);
  for (std::int32_t guard = 0; !done && static_cast<std::int32_t>(entered.size()) < k && guard < k; ++guard) {
    ++s;
    const TEntryChoice entry = WriteEntryCandidates(d, entered, r2Old, PRetain);
    if (entry.Choice == 0 || !std::islessequal(entry.MinProb, static_cast<Extended>(PEnter))) {
      out.NextRow(1);
      out.WriteRow({TCellValue("@6@" + GetLangText("qnt.reg.no_steps", true))}, 0, true);
      finalStep(entered);
      break;
    }
    out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.var_added", {d.Names[entry.Choice - 1]}, true))}, 0,
                 true);
    entered.push_back(entry.Choice);
    out.NextRow(2);
    stepHeading(s);
    out.NextRow(1);
    last = WriteStepwiseStep(d, true, true, PRetain, entered);
    r2Old = last.R2;
    if (last.RemovedCount > 0 || static_cast<std::int32_t>(entered.size()) == k) {
      finalStep(entered);
      break;
    }
  }
}

// The report of 3004: from all predictors, each step's correlation blocks, model and partial correlations, then
// the elimination of the predictor with the smallest, until one is left.
void WriteStepwiseBackward(TStepwiseData& d) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(8, "$qnt.reg.stepw.bck");
  out.WriteTitle("$qnt.reg.stepw.bck", 0);
  for (std::int32_t s = 1; d.X.size() > 1; ++s) {
    const auto J = static_cast<std::int32_t>(d.X.size());
    out.NextRow(1);
    WriteRegHeading(FormatLangText("qnt.reg.stepw.step_n", {s}, true), 6, 2, 0);
    const bool failed = WriteCorrelationBlocks(d.X, d.Names, d.M);
    WriteRegHeading("$SUMMARY", 6, 2, 0);
    WriteVariableSummary(d.Names, d.M);
    if (failed) {
      EndWithZeroVariance();
      return;
    }
    const Extended det = Determinant(d.M.Corr, J);
    out.NextRow(1);
    out.WriteRow({"$DM_CALCDET", det}, 0, true);
    out.NextRow(1);
    // Singular as the QR judges the predictors, as in the linear fit: the determinant is shown, but its size
    // depends on the number of variables and says little about conditioning.
    if (SingularColumns(a2d(d.X.begin(), d.X.end() - 1))) {
      EndWithSingularMatrix();
      return;
    }
    // The dependent an exact combination of the predictors leaves the whole correlation matrix singular: the
    // model is written (its F #N/A), the partial correlations are not defined.
    ExtMatrix q;
    const bool partials = InvertFromColumns(d.X, d.M.Corr, true, q) != TInverseRoute::Singular;
    a1i all(J - 1);
    for (std::int32_t i = 0; i < J - 1; ++i) all[i] = i + 1;
    WriteStepwiseStep(d, true, false, 1, all);

    // Partial correlation of each predictor with the dependent, the others held fixed.
    const std::int32_t dep = J - 1;
    std::int32_t eliminate = dep - 1;
    Extended smallest = 1;
    out.NextRow(1);
    WriteBlockHeader("$qnt.reg.part_corr", 6);
    out.WriteTitle("", 2);
    out.WriteRow({"VAR", "$VALUE"}, 0, true);
    for (std::int32_t i = 0; i < dep; ++i) {
      const Extended pc =
          partials ? -q[i][dep] / (std::sqrt(q[i][i]) * std::sqrt(q[dep][dep])) : static_cast<Extended>(kNaN);
      WriteNamedRow(d.Names[i], {pc});
      if (std::isless(std::fabs(pc), smallest)) {
        smallest = std::fabs(pc);
        eliminate = i;
      }
    }
    out.SetRowBorder(1, 0, bsTop);
    if (J < 3) break;
    out.NextRow(1);
    out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.var_elim", {eliminate + 1, d.Names[eliminate]}, true))},
                 0, true);
    d.X.erase(d.X.begin() + eliminate);
    d.Names.erase(d.Names.begin() + eliminate);
  }
}

}  // namespace

void TQNTMethods::DoRegStepwiseFwd(platform::Component*) {
  double pEnter = 0.05, pRetain = 0.1;
  TStepwiseData d;
  auto read = [&] {
    return ReadProbabilityOption(0, 0.05, pEnter) && ReadProbabilityOption(1, 0.1, pRetain) && ReadStepwiseData(d);
  };
  RunProcedure(read, {{"qnt::DoRegStepwiseFwd()", [&] { WriteStepwiseForward(d, pEnter, pRetain); }}});
}

void TQNTMethods::DoRegStepwiseBck(platform::Component*) {
  TStepwiseData d;
  RunProcedure([&] { return ReadStepwiseData(d); },
               {{"qnt::DoRegStepwiseBck()", [&] { WriteStepwiseBackward(d); }}});
}

}  // namespace numbra
