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

std::string ProbText(const char* Suffix) { return GetLangText("PROB", true) + Suffix; }

// Reads the dependent and the predictors (matched, listwise) into D; False when the run ends there.
bool ReadStepwiseData(const TRunContext& Context, TStepwiseData& D) {
  TRegressionInput in;
  if (!ReadRegressionInput(Context, in, true, false)) return false;
  D.N = JoinDependentLast(in, D.X, D.Names);
  return true;
}

}  // namespace

TStepwiseModel ComputeStepwiseModel(const TStepwiseData& D, const a1i& Entered, Extended PRetain) {
  TStepwiseModel step;
  const auto count = static_cast<std::int32_t>(Entered.size());
  const std::int32_t dep = D.Dep();
  const std::int32_t n = D.N;
  // A record made without its factor (a model computed alone) factors its variables here.
  const TCentredFactor own = D.Factor.R.empty() ? FactorCentredColumns(D.X) : TCentredFactor{};
  const TCentredFactor& factor = D.Factor.R.empty() ? own : D.Factor;
  auto column = [&D](std::int32_t v) { return D.Column.empty() ? v : D.Column[v]; };
  a2d block(count, a1d(count));
  a1i subset(count);
  std::vector<Extended> r(count);
  for (std::int32_t i = 0; i < count; ++i) {
    for (std::int32_t j = 0; j < count; ++j) block[i][j] = D.M.Corr[Entered[i] - 1][Entered[j] - 1];
    r[i] = D.M.Corr[Entered[i] - 1][dep];
    subset[i] = column(Entered[i] - 1);
  }
  ExtMatrix inv;
  const TInverseRoute route = InvertFromFactor(factor, subset, block, true, inv);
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
    step.R2 = SubsetR2(factor, subset, column(dep), coef);
    for (std::int32_t i = 0; i < count; ++i)
      beta[i] = coef[i] * std::sqrt(static_cast<Extended>(D.M.Variances[Entered[i] - 1])) / std::sqrt(varY);
  }
  step.R2 = SnapPerfectFit(step.R2);

  const Extended dfr = count;
  step.DFE = n - count - 1;
  const Extended dfe = step.DFE;
  const Extended sst = (n - 1) * varY;
  step.SSE = (1 - step.R2) * sst;
  const Extended mse = dfe > 0 ? step.SSE / dfe : kNaN;
  step.NoResidualVariance = !std::isgreater(mse, 0.0L);
  step.StdError = step.NoResidualVariance ? 0 : std::sqrt(mse);
  // No residual degrees of freedom, or an exact fit: no F test.
  step.F = dfe > 0 && step.R2 < 1 ? (step.R2 / dfr) / ((1 - step.R2) / dfe) : static_cast<Extended>(kNaN);
  step.ProbF =
      std::isgreater(step.F, 0.0L) ? FProbability(step.F, TNumeratorDf(dfr), TDenominatorDf(dfe), TTail::Upper) : static_cast<Extended>(kNaN);
  step.AdjR2 = dfe > 0 ? 1 - (1 - step.R2) * (n - 1) / dfe : static_cast<Extended>(kNaN);

  Extended constant = D.M.Means[dep];
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t v = Entered[i] - 1;
    TStepwiseTerm term;
    term.Variable = v;
    term.Beta = beta[i];
    term.B = D.M.StdDevs[v] > 0 ? beta[i] * std::sqrt(varY) / std::sqrt(static_cast<Extended>(D.M.Variances[v]))
                                : static_cast<Extended>(kNaN);
    constant -= term.B * D.M.Means[v];
    const Extended ssx = (n - 1) * static_cast<Extended>(D.M.Variances[v]);
    term.Estimable = inv[i][i] > 0 && std::isgreater(mse, 0.0L);
    if (term.Estimable) {
      term.SE = std::sqrt(mse / ((1 / inv[i][i]) * ssx));
      term.T = term.B / term.SE;
      term.P = FProbability(term.T * term.T, TNumeratorDf(1), TDenominatorDf(dfe), TTail::Upper);
      term.VIF = inv[i][i];
      term.TOL = 1 / term.VIF;
    }
    // Only a probability that was computed can exceed the limit.
    term.ExceedsRetention = std::isgreater(term.P, PRetain);
    if (term.ExceedsRetention) step.Removed.push_back(Entered[i]);
    step.Terms.push_back(term);
  }
  step.Constant = constant;
  return step;
}

namespace {

// The boxes of a model: no residual variance ("qnt.glm.error.1"), then one "qnt.reg.err.0" for each term
// whose standard error could not be estimated.
void ShowModelBoxes(const TStepwiseModel& Step) {
  if (!Step.Valid) return;
  if (Step.NoResidualVariance) MsgBoxKey("qnt.glm.error.1", platform::MB_OK, platform::MB_ICONINFORMATION);
  for (const TStepwiseTerm& term : Step.Terms)
    if (!term.Estimable) MsgBoxKey("qnt.reg.err.0", platform::MB_OK, platform::MB_ICONINFORMATION);
}

// The model's fit statistics, its terms and the constant.
void WriteStepwiseModel(IOutBufSheet& Out, const TStepwiseData& D, const TStepwiseModel& Step) {
  if (!Step.Valid) return;
  Out.WriteRow({TCellValue("$qnt.depvar")}, 0, false);
  Out.WriteLiteralText(1, 0, D.Names[D.Dep()], fsBold, 0);
  Out.SetHAlign(1, 0, haCenter);
  Out.NextRow(1);
  WriteCentredHeader(Out, {"R", "$qnt.reg.R2", "$qnt.reg.R2A", "F", ProbText(" > F"), "d.f. 1", "d.f. 2", "$STDERR"});
  Out.SetRowBorder(1, 0, bsBottom);
  Out.WriteRow({std::sqrt(std::max<Extended>(Step.R2, 0)), Step.R2, Step.AdjR2, Step.F, Step.ProbF,
                static_cast<std::int32_t>(Step.Terms.size()), static_cast<std::int64_t>(Step.DFE), Step.StdError},
               0, true);
  if (ExactFit(Step.SSE, Step.DFE)) WriteExactFitNote(Out);
  Out.NextRow(1);
  WriteCentredHeader(Out, {"VAR", "$qnt.reg.beta", "B", "$STDERR", "t", ProbText(" > t"), "VIF", "TOL"});
  for (const TStepwiseTerm& t : Step.Terms)
    WriteNamedRow(Out, D.Names[t.Variable],
                  {t.Beta, t.B, t.SE, t.T, t.P, t.VIF, t.TOL, t.ExceedsRetention ? "$qnt.reg.exc_lim" : TCellValue()});
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
  Out.WriteRow({"$qnt.reg.const", Step.Constant}, 0, true);
}

// A model computed and its boxes shown, written when asked; with Remove the predictors whose probability
// exceeds PRetain leave Entered.
TStepwiseModel StepwiseStep(IOutBufSheet& Out, const TStepwiseData& D, bool Write, bool Remove, Extended PRetain,
                            a1i& Entered) {
  TStepwiseModel step = ComputeStepwiseModel(D, Entered, PRetain);
  ShowModelBoxes(step);
  if (Write) WriteStepwiseModel(Out, D, step);
  if (Remove)
    for (std::int32_t v : step.Removed) std::erase(Entered, v);
  return step;
}

bool ReadProbabilityOption(const std::vector<TAdvOptValue>& Options, std::size_t Index, double Default, double& Value) {
  std::string text;
  if (!AdvOptReal(Options, Index, Default, Value, text) || Value < 0 || Value > 1) {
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
                                     DoRegStepwiseFwd};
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
                                     DoRegStepwiseBck};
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

TEntryChoice WriteEntryCandidates(IOutBufSheet& Out, const TStepwiseData& d, const a1i& Entered, Extended R2Old,
                                  double PRetain) {
  const std::int32_t k = d.Dep();
  Out.NextRow(1);
  WriteRegHeading(Out, "$qnt.reg.entry_cand", 6, 2, 0x808080);
  WriteCentredHeader(Out, {"VARS", "$qnt.reg.partial", "F", "$PROB", "d.f. 1", "d.f. 2"});
  TEntryChoice result;
  Extended bestPartial = -1;
  for (std::int32_t c = 1; c <= k; ++c) {
    if (std::find(Entered.begin(), Entered.end(), c) != Entered.end()) continue;
    a1i trial = Entered;
    trial.push_back(c);
    const TStepwiseModel candidate = StepwiseStep(Out, d, false, false, PRetain, trial);
    const std::int32_t dfe = d.N - static_cast<std::int32_t>(trial.size()) - 1;
    if (!candidate.Valid || dfe <= 0) {
      // Collinear with the entered predictors, or no degrees of freedom left: no test, never chosen.
      WriteNamedRow(Out, d.Names[c - 1], {kNaN, kNaN, kNaN, 1, dfe});
      continue;
    }
    // After a perfect fit nothing is left to explain: no partial correlation and no test.
    const Extended partial = R2Old < 1 ? (candidate.R2 - R2Old) / (1 - R2Old) : static_cast<Extended>(kNaN);
    const Extended f =
        candidate.R2 < 1 ? (candidate.R2 - R2Old) * dfe / (1 - candidate.R2) : static_cast<Extended>(kNaN);
    const Extended prob = FProbability(std::fabs(f), TNumeratorDf(1), TDenominatorDf(dfe), TTail::Upper);
    // The partial correlation carries the sign of the candidate's coefficient in the model it would enter.
    const Extended root = std::sqrt(std::fabs(partial));
    WriteNamedRow(Out, d.Names[c - 1], {candidate.Terms.back().Beta < 0 ? -root : root, f, prob, 1, dfe});
    if (std::isnan(result.MinProb) || std::isless(prob, result.MinProb)) result.MinProb = prob;
    if (std::isgreater(partial, bestPartial)) {
      bestPartial = partial;
      result.Choice = c;
    }
  }
  Out.SetRowBorder(1, 0, bsTop);
  return result;
}

// The report of 3003: the correlation blocks and the summary, then the steps of the forward search.
void WriteStepwiseForward(IOutBufSheet& Out, TStepwiseData& d, double PEnter, double PRetain) {
  Out.BeginSheet(8, "$qnt.reg.stepw.fwd");
  Out.WriteTitle("$qnt.reg.stepw.fwd", 0);
  const TCorrelationBlocks blocks = ComputeCorrelationBlocks(d.X);
  d.M = blocks.M;
  d.Factor = FactorCentredColumns(d.X);
  WriteCorrelationBlocks(Out, blocks, d.Names);
  Out.NextRow(2);
  WriteRegHeading(Out, "$SUMMARY", 6, 2, 255);
  WriteVariableSummary(Out, d.Names, d.M);
  if (blocks.ZeroVariance) {
    EndWithZeroVariance(Out);
    return;
  }
  const std::int32_t k = d.Dep();
  auto stepHeading = [&](std::int32_t s) {
    WriteRegHeading(Out, FormatLangText("qnt.reg.stepw.step_n", {s}, true), 6, 2, 0);
  };
  auto finalStep = [&](a1i& entered) {
    Out.NextRow(2);
    WriteRegHeading(Out, "$qnt.reg.stepw.step_final", 6, 2, 0);
    StepwiseStep(Out, d, true, false, PRetain, entered);
  };
  Out.NextRow(2);
  WriteRegHeading(Out, "$qnt.reg.stepw.fwd", 6, 2, 255);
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
  Out.NextRow(1);
  stepHeading(s);
  TStepwiseModel last = StepwiseStep(Out, d, true, true, PRetain, entered);
  Extended r2Old = last.R2;
  // Every step's removal ends the search, the first step's included.
  bool done = !last.Removed.empty();
  if (done && entered.empty()) {
    Out.NextRow(1);
    Out.WriteRow({TCellValue("@6@" + GetLangText("qnt.reg.no_steps", true))}, 0, true);
    return;
  }
  if (done) finalStep(entered);
  for (std::int32_t guard = 0; !done && static_cast<std::int32_t>(entered.size()) < k && guard < k; ++guard) {
    ++s;
    const TEntryChoice entry = WriteEntryCandidates(Out, d, entered, r2Old, PRetain);
    if (entry.Choice == 0 || !std::islessequal(entry.MinProb, static_cast<Extended>(PEnter))) {
      Out.NextRow(1);
      Out.WriteRow({TCellValue("@6@" + GetLangText("qnt.reg.no_steps", true))}, 0, true);
      finalStep(entered);
      break;
    }
    Out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.var_added", {d.Names[entry.Choice - 1]}, true))}, 0,
                 true);
    entered.push_back(entry.Choice);
    Out.NextRow(2);
    stepHeading(s);
    Out.NextRow(1);
    last = StepwiseStep(Out, d, true, true, PRetain, entered);
    r2Old = last.R2;
    if (!last.Removed.empty() || static_cast<std::int32_t>(entered.size()) == k) {
      finalStep(entered);
      break;
    }
  }
}

// The report of 3004: from all predictors, each step's correlation blocks, model and partial correlations, then
// the elimination of the predictor with the smallest, until one is left.
void WriteStepwiseBackward(IOutBufSheet& Out, TStepwiseData& d) {
  Out.BeginSheet(8, "$qnt.reg.stepw.bck");
  Out.WriteTitle("$qnt.reg.stepw.bck", 0);
  // The blocks and the factor of all the variables, formed once: each step takes the rows and columns of the
  // variables left.
  const TCorrelationBlocks all = ComputeCorrelationBlocks(d.X);
  d.Factor = FactorCentredColumns(d.X);
  d.Column = AllColumns(static_cast<std::int32_t>(d.X.size()));
  for (std::int32_t s = 1; d.X.size() > 1; ++s) {
    const auto J = static_cast<std::int32_t>(d.X.size());
    Out.NextRow(1);
    WriteRegHeading(Out, FormatLangText("qnt.reg.stepw.step_n", {s}, true), 6, 2, 0);
    const TCorrelationBlocks blocks = CorrelationSubBlocks(all, d.Column);
    d.M = blocks.M;
    WriteCorrelationBlocks(Out, blocks, d.Names);
    WriteRegHeading(Out, "$SUMMARY", 6, 2, 0);
    WriteVariableSummary(Out, d.Names, d.M);
    if (blocks.ZeroVariance) {
      EndWithZeroVariance(Out);
      return;
    }
    const Extended det = Determinant(d.M.Corr, J);
    Out.NextRow(1);
    Out.WriteRow({"$DM_CALCDET", det}, 0, true);
    Out.NextRow(1);
    // Singular as the QR judges the predictors about their means, as in the linear fit: the determinant is
    // shown, but its size depends on the number of variables and says little about conditioning.
    const a1i predictors(d.Column.begin(), d.Column.end() - 1);
    if (SubsetFactor(d.Factor, predictors).Failure != TFitFailure::None) {
      EndWithSingularMatrix(Out);
      return;
    }
    // The dependent an exact combination of the predictors leaves the whole correlation matrix singular: the
    // model is written (its F #N/A), the partial correlations are not defined.
    ExtMatrix q;
    const bool partials = InvertFromFactor(d.Factor, d.Column, d.M.Corr, true, q) != TInverseRoute::Singular;
    a1i entered(J - 1);
    for (std::int32_t i = 0; i < J - 1; ++i) entered[i] = i + 1;
    StepwiseStep(Out, d, true, false, 1, entered);

    // Partial correlation of each predictor with the dependent, the others held fixed.
    const std::int32_t dep = J - 1;
    std::int32_t eliminate = -1;
    Extended smallest = kNaN;
    Out.NextRow(1);
    WriteBlockHeader(Out, "$qnt.reg.part_corr", 6);
    Out.WriteTitle("", 2);
    Out.WriteRow({"VAR", "$VALUE"}, 0, true);
    for (std::int32_t i = 0; i < dep; ++i) {
      const Extended pc =
          partials ? -q[i][dep] / (std::sqrt(q[i][i]) * std::sqrt(q[dep][dep])) : static_cast<Extended>(kNaN);
      WriteNamedRow(Out, d.Names[i], {pc});
      if (std::isnan(smallest) || std::isless(std::fabs(pc), smallest)) {
        smallest = std::fabs(pc);
        eliminate = std::isnan(pc) ? -1 : i;
      }
    }
    Out.SetRowBorder(1, 0, bsTop);
    if (J < 3) break;
    Out.NextRow(1);
    if (eliminate < 0) {
      // Without partial correlations there is no weakest predictor: nothing is eliminated and the steps end.
      Out.WriteRow({TCellValue("@6@$qnt.reg.no_partials")}, 0, true);
      break;
    }
    Out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.var_elim", {eliminate + 1, d.Names[eliminate]}, true))},
                 0, true);
    d.X.erase(d.X.begin() + eliminate);
    d.Names.erase(d.Names.begin() + eliminate);
    d.Column.erase(d.Column.begin() + eliminate);
  }
}

}  // namespace

void DoRegStepwiseFwd(const TRunContext& Context) {
  double pEnter = 0.05, pRetain = 0.1;
  TStepwiseData d;
  auto read = [&] {
    return ReadProbabilityOption(Context.Options, 0, 0.05, pEnter) &&
           ReadProbabilityOption(Context.Options, 1, 0.1, pRetain) && ReadStepwiseData(Context, d);
  };
  RunProcedure(Context, read,
               {{"qnt::DoRegStepwiseFwd()", [&] { WriteStepwiseForward(Context.Out(), d, pEnter, pRetain); }}});
}

void DoRegStepwiseBck(const TRunContext& Context) {
  TStepwiseData d;
  RunProcedure(Context, [&] { return ReadStepwiseData(Context, d); },
               {{"qnt::DoRegStepwiseBck()", [&] { WriteStepwiseBackward(Context.Out(), d); }}});
}

}  // namespace numbra
