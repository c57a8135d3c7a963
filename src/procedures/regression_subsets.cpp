// Best subsets regression (3006): for each number of predictors the subset with the largest R2, with the test
// of its increment over the previous size. Simultaneous regression (3007): every variable of a set regressed on
// all the others at once, from the inverse of the correlation matrix.
#include "numeric/arrays.h"
#include "numeric/f_distribution.h"
#include "procedures/regression_subsets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/matrix.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/regression_core.h"

namespace numbra {

namespace {

using ExtMatrix = std::vector<std::vector<Extended>>;

// The fit of one subset (1-based predictor positions).
struct TSubsetFit {
  bool Valid = false;
  std::vector<Extended> B;
  ExtMatrix S;  // inverse of the subset's deviation cross products
  Extended SSR = 0, R2 = 0;
};

// The block inverted directly, or scaled to a unit diagonal when its units make a pivot look small. False when
// neither keeps its pivots above the inversion's limit.
bool InvertDirect(const ExtMatrix& Block, ExtMatrix& Inverse) {
  const auto c = static_cast<std::int32_t>(Block.size());
  if (InvertChecked(Block, c, Inverse)) return true;
  std::vector<Extended> scale(c);
  for (std::int32_t i = 0; i < c; ++i) scale[i] = std::sqrt(Block[i][i]);
  ExtMatrix scaled(c, std::vector<Extended>(c));
  for (std::int32_t i = 0; i < c; ++i)
    for (std::int32_t j = 0; j < c; ++j) scaled[i][j] = Block[i][j] / (scale[i] * scale[j]);
  if (!InvertChecked(scaled, c, Inverse)) return false;
  for (std::int32_t i = 0; i < c; ++i)
    for (std::int32_t j = 0; j < c; ++j) Inverse[i][j] /= scale[i] * scale[j];
  return true;
}

// The subset's block of the deviation cross products inverted anew; SST = Dev[K][K]. F: the variables' factor.
TSubsetFit FitSubset(const ExtMatrix& Dev, const TCentredFactor& F, std::int32_t K, const a1i& Subset) {
  TSubsetFit fit;
  const auto c = static_cast<std::int32_t>(Subset.size());
  ExtMatrix block(c, std::vector<Extended>(c));
  std::vector<Extended> s(c);
  a1i columns(c);
  for (std::int32_t i = 0; i < c; ++i) {
    s[i] = Dev[K][Subset[i] - 1];
    for (std::int32_t j = 0; j < c; ++j) block[i][j] = Dev[Subset[i] - 1][Subset[j] - 1];
    columns[i] = Subset[i] - 1;
  }
  // A collinear subset has no fit: the QR test of the linear fit decides.
  const TLeastSquaresFit qr = SubsetFactor(F, columns);
  if (qr.Failure != TFitFailure::None) return fit;
  fit.Valid = true;
  if (qr.MinRelativePivot > kDirectInverseLimit && InvertDirect(block, fit.S)) {
    fit.B.assign(c, 0);
    for (std::int32_t i = 0; i < c; ++i) {
      for (std::int32_t j = 0; j < c; ++j) fit.B[i] += fit.S[i][j] * s[j];
      fit.SSR += fit.B[i] * s[i];
    }
    fit.R2 = SnapPerfectFit(fit.SSR / Dev[K][K]);
    return fit;
  }
  // Nearly collinear: the inverse from the QR factor, the coefficients and R2 from the QR solve.
  fit.S = qr.Inverse;
  std::vector<Extended> coef;
  fit.R2 = SubsetR2(F, columns, K, coef);
  fit.B.assign(coef.begin(), coef.begin() + c);
  fit.SSR = fit.R2 * Dev[K][K];
  return fit;
}

// Walks every subset of Size predictors in lexicographic order (1, 2, ..., Size first).
template <class F>
void ForEachSubset(std::int32_t K, std::int32_t Size, F&& Visit) {
  a1i a(Size);
  for (std::int32_t i = 0; i < Size; ++i) a[i] = i + 1;
  while (true) {
    Visit(a);
    std::int32_t i = Size - 1;
    while (i >= 0 && a[i] == K - Size + i + 1) --i;
    if (i < 0) return;
    ++a[i];
    for (std::int32_t j = i + 1; j < Size; ++j) a[j] = a[j - 1] + 1;
  }
}

// Two subsets whose R2 differ by no more than this are tied: the same model reached through different blocks
// (a duplicated column, say) differs only by rounding, which must not decide.
constexpr Extended kTieTolerance = 1e-12L;

// The best subset of one size by refitting: the largest R2 among the subsets that can be fitted, the earlier on
// ties. Subsets: all of that size in lexicographic order, or only the given ones (in that order).
a1i BestByRefits(const TSubsetCrossProducts& D, std::int32_t Size, const std::vector<a1i>* Only = nullptr) {
  const std::int32_t K = D.K;
  a1i best;
  Extended bestR2 = -1;
  auto consider = [&](const a1i& subset) {
    const TSubsetFit fit = FitSubset(D.Dev, D.Factor, K, subset);
    if (fit.Valid && fit.R2 > bestR2 + kTieTolerance) {
      bestR2 = fit.R2;
      best = subset;
    }
  };
  if (Only) {
    for (const a1i& subset : *Only) consider(subset);
  } else {
    ForEachSubset(K, Size, consider);
  }
  return best;
}

// A predictor whose deviation sum of squares, after the members before it are swept out, keeps no more than
// this share of its own is collinear with them: that subset and every one containing it have no fit.
constexpr Extended kSweepTolerance = 1e-12L;
// Subsets whose R2 by sweeping lies this close to the best of their size are refitted, so that the choice, ties
// included, is that of the refits; it covers the rounding of both ways of computing R2 many times over.
constexpr Extended kCandidateMargin = 1e-9L;

// The subsets of one size that come within the margin of the best R2 found so far, in the order met.
struct TSizeCandidates {
  Extended Top = -1;
  std::vector<std::pair<Extended, a1i>> List;
  void Offer(Extended R2, const a1i& Subset) {
    if (R2 > Top) {
      Top = R2;
      std::erase_if(List, [this](const auto& e) { return e.first < Top - kCandidateMargin; });
    }
    if (R2 >= Top - kCandidateMargin) List.emplace_back(R2, Subset);
  }
};

}  // namespace

TSubsetCrossProducts DeviationCrossProducts(const a2d& Variables) {
  TSubsetCrossProducts d;
  const auto p = static_cast<std::int32_t>(Variables.size());
  d.K = p - 1;
  const std::size_t n = p ? Variables[0].size() : 0;
  d.Means.assign(p, 0);
  for (std::int32_t i = 0; i < p; ++i) {
    for (std::size_t t = 0; t < n; ++t) d.Means[i] += Variables[i][t];
    d.Means[i] /= static_cast<Extended>(n);
  }
  d.Dev.assign(p, std::vector<Extended>(p, 0));
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = i; j < p; ++j) {
      Extended s = 0;
      for (std::size_t t = 0; t < n; ++t) s += (Variables[i][t] - d.Means[i]) * (Variables[j][t] - d.Means[j]);
      d.Dev[i][j] = d.Dev[j][i] = s;
    }
  d.Factor = FactorCentredColumns(Variables);
  return d;
}

std::vector<a1i> BestSubsetsByRefits(const TSubsetCrossProducts& D, std::int32_t MaxSize) {
  std::vector<a1i> best(MaxSize + 1);
  for (std::int32_t c = 1; c <= MaxSize; ++c) best[c] = BestByRefits(D, c);
  return best;
}

std::vector<a1i> BestSubsetsBySweeps(const TSubsetCrossProducts& D, std::int32_t MaxSize) {
  const std::int32_t K = D.K;
  const Extended sst = D.Dev[K][K];
  std::vector<TSizeCandidates> sizes(MaxSize + 1);
  // level[c]: the cross products (upper triangle) of the predictors after the last member and of the
  // dependent, with the c members of the current subset swept out.
  std::vector<ExtMatrix> level(MaxSize + 1, ExtMatrix(K + 1, std::vector<Extended>(K + 1, 0)));
  level[0] = D.Dev;
  a1i members;
  // Depth first, each subset extended by the predictors after its last member: every size is met in
  // lexicographic order, and each subset is one sweep away from its parent.
  auto visit = [&](auto&& self, std::int32_t depth, std::int32_t first) -> void {
    const ExtMatrix& m = level[depth];
    for (std::int32_t j = first; j < K; ++j) {
      const Extended pivot = m[j][j];
      if (!(pivot > kSweepTolerance * D.Dev[j][j])) continue;
      members.push_back(j + 1);
      sizes[depth + 1].Offer(1 - (m[K][K] - m[j][K] * m[j][K] / pivot) / sst, members);
      if (depth + 1 < MaxSize && j + 1 < K) {
        ExtMatrix& child = level[depth + 1];
        for (std::int32_t a = j + 1; a <= K; ++a) {
          const Extended f = m[j][a] / pivot;
          for (std::int32_t b = a; b <= K; ++b) child[a][b] = m[a][b] - f * m[j][b];
        }
        self(self, depth + 1, j + 1);
      }
      members.pop_back();
    }
  };
  visit(visit, 0, 0);

  std::vector<a1i> best(MaxSize + 1);
  for (std::int32_t c = 1; c <= MaxSize; ++c) {
    TSizeCandidates& s = sizes[c];
    std::erase_if(s.List, [&s](const auto& e) { return e.first < s.Top - kCandidateMargin; });
    std::vector<a1i> near;
    for (auto& e : s.List) near.push_back(std::move(e.second));
    best[c] = BestByRefits(D, c, &near);
    // Should the sweeps and the refits disagree on which subsets can be fitted, the refits decide alone.
    if (best[c].empty() && !near.empty()) best[c] = BestByRefits(D, c);
  }
  return best;
}

namespace {

// State of the increment tests along the sizes.
struct TIncrement {
  a1i Previous;  // the subset of the previous step (none at the start)
  Extended PreviousR2 = 0;
  bool EntryPassed = true;
};

// The increment test of a model over the previous step's: computed only when the previous step's subset lies
// inside this one. Only a test that fails clears the entry flag.
void TestIncrement(TSubsetModel& M, double PEnter, TIncrement& Inc) {
  const auto c = static_cast<std::int32_t>(M.Members.size());
  M.PreviousSize = static_cast<std::int32_t>(Inc.Previous.size());
  M.Nested = std::includes(M.Members.begin(), M.Members.end(), Inc.Previous.begin(), Inc.Previous.end());
  if (M.Nested) {
    M.D1 = c - M.PreviousSize;
    M.R2Increment = M.R2 - Inc.PreviousR2;
    M.FIncrement = M.D1 > 0 && M.DFE > 0 && M.R2 < 1
                       ? ((M.R2 - Inc.PreviousR2) / M.D1) / ((1 - M.R2) / M.DFE)
                       : static_cast<Extended>(kNaN);
    M.PIncrement = FProbability(M.FIncrement, TNumeratorDf(M.D1), TDenominatorDf(M.DFE), TTail::Upper);
    if (std::isgreater(M.PIncrement, PEnter)) Inc.EntryPassed = false;
  }
  Inc.Previous = M.Members;
  Inc.PreviousR2 = M.R2;
}

// The model of one subset: its fit, analysis of variance, coefficients and constant.
TSubsetModel SubsetModel(const TSubsetCrossProducts& D, std::int32_t N, const std::vector<Extended>& SD,
                         const a1i& Best) {
  TSubsetModel m;
  m.Members = Best;
  const auto c = static_cast<std::int32_t>(Best.size());
  const std::int32_t k = D.K;
  const TSubsetFit fit = FitSubset(D.Dev, D.Factor, k, Best);
  const Extended sst = D.Dev[k][k];
  m.R2 = fit.R2;
  m.SSR = fit.SSR;
  m.DFE = N - c - 1;
  m.MSR = fit.SSR / c;
  m.SSE = (1 - fit.R2) * sst;
  m.MSE = m.DFE > 0 ? m.SSE / m.DFE : static_cast<Extended>(kNaN);
  m.F = m.DFE > 0 && std::isgreater(m.MSE, 0.0L) ? m.MSR / m.MSE : static_cast<Extended>(kNaN);
  m.P = FProbability(m.F, TNumeratorDf(c), TDenominatorDf(m.DFE), TTail::Upper);
  for (std::int32_t i = 0; i < c; ++i) {
    const std::int32_t v = Best[i] - 1;
    TSubsetTerm t;
    t.B = fit.B[i];
    // A member whose variance cannot be estimated gets NaN statistics.
    const Extended var = fit.S[i][i] * m.MSE;
    t.SE = std::isgreater(var, 0.0L) ? std::sqrt(var) : static_cast<Extended>(kNaN);
    t.T = std::isnan(t.SE) ? static_cast<Extended>(kNaN) : fit.B[i] / t.SE;
    t.Beta = fit.B[i] * SD[v] / SD[k];
    t.P = FProbability(t.T * t.T, TNumeratorDf(1), TDenominatorDf(m.DFE), TTail::Upper);
    m.Terms.push_back(t);
  }
  m.Constant = D.Means[k];
  for (std::int32_t i = 0; i < c; ++i) m.Constant -= fit.B[i] * D.Means[Best[i] - 1];
  return m;
}

// The best subset of each size with the test of its increment; the full model closes the search.
void SearchSubsets(const TSubsetCrossProducts& D, std::int32_t N, const std::vector<Extended>& SD, double PEnter,
                   TBestSubsets& R) {
  const std::int32_t k = D.K;
  TIncrement inc;
  auto add = [&](const a1i& members) {
    R.Models.push_back(SubsetModel(D, N, SD, members));
    TestIncrement(R.Models.back(), PEnter, inc);
  };
  // Sizes 1 to k - 1; the full model closes the search when every increment passed. With one predictor the
  // size-1 model is the full model and is written once.
  const std::int32_t largest = std::max(1, k - 1);
  const std::vector<a1i> bests = BestSubsetsBySweeps(D, largest);
  for (std::int32_t c = 1; c <= largest; ++c)
    if (!bests[c].empty()) add(bests[c]);  // empty: every subset of this size is collinear
  if (k <= 1) return;
  a1i all(k);
  for (std::int32_t i = 0; i < k; ++i) all[i] = i + 1;
  if (!inc.EntryPassed) {
    R.Ending = TSubsetEnding::EntryFailed;
  } else if (FitSubset(D.Dev, D.Factor, k, all).Valid) {
    add(all);
  } else {
    // The QR test refuses the full model: the predictor that is a combination of those before it, or too few
    // cases.
    R.Ending = TSubsetEnding::FullModelRefused;
    const TLeastSquaresFit qr = SubsetFactor(D.Factor, AllColumns(k));
    R.RefusedColumn = qr.FailedColumn >= 0 && qr.FailedColumn < k ? qr.FailedColumn : -1;
  }
}

}  // namespace

TBestSubsets ComputeBestSubsets(const a2d& Variables, double PEnter) {
  TBestSubsets r;
  const auto p = static_cast<std::int32_t>(Variables.size());
  const auto n = static_cast<std::int32_t>(Variables.back().size());
  r.CrossProducts.assign(p + 1, a1d(p + 1, 0));
  CalcSSCP(Variables, r.CrossProducts, true);

  // Moments and deviation cross products about the means, in extended precision.
  const TSubsetCrossProducts cross = DeviationCrossProducts(Variables);
  std::vector<Extended> sd(p, 0);
  for (std::int32_t i = 0; i < p; ++i) {
    const Extended variance = cross.Dev[i][i] / (n - 1);
    if (!(variance > 0)) {
      r.ZeroVariance = true;
      return r;
    }
    sd[i] = std::sqrt(variance);
  }
  r.SST = cross.Dev[p - 1][p - 1];
  r.Deviations.assign(p, a1d(p));
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < p; ++j) r.Deviations[i][j] = static_cast<double>(cross.Dev[i][j]);
  SearchSubsets(cross, n, sd, PEnter, r);

  TMoments& m = r.Summary;
  m.Means.assign(p, 0);
  m.Variances.assign(p, 0);
  m.StdDevs.assign(p, 0);
  m.Corr.assign(p + 1, a1d(p + 1, 0));
  CorrFromCovariance(Variables, p, m.StdDevs, m.Variances, m.Means, m.Corr);
  return r;
}

TSimultaneousRegression ComputeSimultaneousRegression(const a2d& X) {
  TSimultaneousRegression r;
  r.Blocks = ComputeCorrelationBlocks(X);
  if (r.Blocks.ZeroVariance) return r;
  const TMoments& m = r.Blocks.M;
  const auto p = static_cast<std::int32_t>(X.size());
  const auto n = static_cast<std::int32_t>(X[0].size());
  r.Determinant = Determinant(m.Corr, p);
  ExtMatrix q;
  // Singular as the QR judges it: the determinant is shown, but its size depends on the number of variables
  // and says little about conditioning.
  r.Singular = InvertFromColumns(X, m.Corr, true, q) == TInverseRoute::Singular;
  if (r.Singular) return r;
  const std::int32_t df1 = p - 1, df2 = n - p;
  r.Beta.assign(p, a1d(p));
  for (std::int32_t i = 0; i < p; ++i) {
    // 1 - R2 is 1 / Q[i][i] itself, not the difference, which cancels for a variable nearly explained.
    const Extended r2 = 1 - 1 / q[i][i];
    const Extended f = df2 > 0 && r2 < 1 ? (r2 / df1) / ((1 / q[i][i]) / df2) : static_cast<Extended>(kNaN);
    r.Fits.push_back({r2, f, FProbability(f, TNumeratorDf(df1), TDenominatorDf(df2), TTail::Upper)});
    for (std::int32_t j = 0; j < p; ++j) r.Beta[i][j] = static_cast<double>(-q[i][j] / q[j][j]);
  }
  for (std::int32_t i = 0; i < p; ++i) {
    const Extended v = df2 > 0 ? (n - 1) * static_cast<Extended>(m.Variances[i]) * (1 / q[i][i]) / df2 : -1;
    r.PredictionErrors.push_back(v >= 0 ? std::sqrt(v) : static_cast<Extended>(kNaN));
  }
  r.Raw = r.Beta;
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < p; ++j)
      if (i != j) r.Raw[i][j] = r.Raw[i][j] * m.StdDevs[j] / m.StdDevs[i];
  for (std::int32_t i = 0; i < p; ++i) {
    Extended constant = m.Means[i];
    for (std::int32_t j = 0; j < p; ++j)
      if (j != i) constant -= r.Raw[j][i] * m.Means[j];
    r.Constants.push_back(constant);
  }
  r.Partial.assign(p, a1d(p));
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < p; ++j)
      r.Partial[i][j] = static_cast<double>(-q[i][j] / (std::sqrt(q[i][i]) * std::sqrt(q[j][j])));
  return r;
}

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& RegressionBestSubsetSetup3006() {
  static const TProcedureSetup setup{
      3006,
      "qnt.reg.best",
      "qnt.reg.best.short",
      "qnt.reg.best.descr",
      0,
      {DependentRow(), PredictorsRow()},
      {{"qnt.reg.sw.adv_par.0", TVariant(0.05), 0, {}}},
      DoRegBestSubset};
  return setup;
}

const TProcedureSetup& RegressionSimultaneousSetup3007() {
  static const TProcedureSetup setup{
      3007,
      "qnt.reg.simult",
      "qnt.reg.simult.short",
      "qnt.reg.simult.descr",
      0,
      {ColumnsRow()},
      {},
      DoRegSimult};
  return setup;
}

// --- procedures -------------------------------------------------------------------------------------------

namespace {

// The dependent and the predictors of 3006 (matched, listwise, the dependent last) and the entry probability;
// False after the message of bad data, a bad option or too many predictors.
bool ReadBestSubsetData(const TRunContext& Context, a2d& Variables, a1s& Names, double& PEnter) {
  TRegressionInput in;
  if (!ReadRegressionInput(Context, in, true, false)) return false;
  std::string pEnterText;
  if (!AdvOptReal(Context.Options, 0, 0.05, PEnter, pEnterText) || PEnter < 0 || PEnter > 1) {
    ShowParamError("qnt.reg.sw.adv_par.0", pEnterText);
    return false;
  }
  const auto k = static_cast<std::int32_t>(in.X.size());
  if (k > kBestSubsetMaxPredictors) {
    const std::string fits = platform::FloatToStr(std::ldexp(1.0L, k) - 1);
    MsgBoxText(FormatLangText("qnt.reg.err.subsets", {k, fits, kBestSubsetMaxPredictors}, true), "",
               platform::MB_ICONERROR);
    return false;
  }
  JoinDependentLast(in, Variables, Names);
  return true;
}

void WriteMatrixBlock(IOutBufSheet& Out, const char* Title, const a2d& Matrix, const a1s& Names) {
  Out.NextRow(1);
  WriteBlockHeader(Out, Title, 6);
  const auto p = static_cast<std::int32_t>(Names.size());
  WriteLabelledMatrix(Out, Matrix, p, p, "", Names, Names);
}

// The increment test of a step: shown when the previous step's subset lies inside this one; otherwise its
// cells stay empty under one note row.
void WriteIncrementTest(IOutBufSheet& Out, const TSubsetModel& M) {
  const auto c = static_cast<std::int32_t>(M.Members.size());
  Out.NextRow(1);
  if (M.Nested) {
    Out.WriteRow({"$qnt.r2_inc", M.R2Increment}, 0, true);
    Out.WriteRow({"F", M.FIncrement, "d.f. 1", M.D1, "d.f. 2", M.DFE}, 0, true);
    Out.WriteRow({"$PROB", M.PIncrement}, 0, true);
  } else {
    Out.WriteRow({TCellValue("$qnt.r2_inc")}, 0, true);
    Out.WriteRow({"F", TCellValue(), "d.f. 1", TCellValue(), "d.f. 2"}, 0, true);
    Out.WriteRow({TCellValue("$PROB")}, 0, true);
    Out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.not_nested", {M.PreviousSize, c}, true))}, 0, true);
  }
  Out.NextRow(1);
}

// The best subset of its size: members, R2, analysis of variance, coefficients, increment test.
void WriteSubsetModel(IOutBufSheet& Out, const a1s& Names, std::int32_t N, Extended SST, const TSubsetModel& M) {
  const auto c = static_cast<std::int32_t>(M.Members.size());
  const std::size_t dep = Names.size() - 1;
  Out.NextRow(1);
  Out.SetRowBorder(1, 0, bsBottom);
  Out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.vars_addstep", {c}, true))}, 0, true);
  for (std::int32_t v : M.Members) {
    Out.WriteInteger(0, 0, v, false);
    Out.WriteLiteralText(1, 0, Names[v - 1], fsItalic, 0);
    Out.NextRow(1);
  }
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);

  Out.WriteRow({"$qnt.reg.R2", M.R2}, 0, true);
  Out.WriteRow({TCellValue("$qnt.depvar")}, 0, false);
  Out.WriteLiteralText(1, 0, Names[dep], fsBold, 0);
  Out.SetHAlign(1, 0, haCenter);
  Out.NextRow(2);

  WriteRegHeading(Out, "$ANOVA_SHORT", 6, 2, 0);
  WriteCentredHeader(Out, {"$VARIAT_SOURCE", "d.f.", "SS", "MS", "F", "$PROB"});
  Out.WriteRow({"$qnt.reg", c, M.SSR, M.MSR, M.F, M.P}, 0, true);
  Out.WriteRow({"$qnt.reg.residuals", M.DFE, M.SSE, M.MSE}, 0, true);
  Out.WriteRow({"$TOTAL", N - 1, SST}, 0, true);
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);

  WriteCentredHeader(Out, {"VAR", "b", "$STDERR", "$qnt.reg.beta", "$qnt.tstat", "$PROB"});
  for (std::int32_t i = 0; i < c; ++i) {
    const TSubsetTerm& t = M.Terms[i];
    WriteNamedRow(Out, Names[M.Members[i] - 1], {t.B, t.SE, t.Beta, t.T, t.P});
  }
  Out.SetRowBorder(1, 0, bsTop);
  Out.WriteRow({"$qnt.reg.intercept", M.Constant}, 0, true);
  WriteIncrementTest(Out, M);
}

// The report of 3006: the raw and the deviation cross products, the best subsets, the correlations and the
// summary of the variables.
void WriteBestSubsets(IOutBufSheet& Out, const a1s& Names, std::int32_t N, const TBestSubsets& R) {
  Out.BeginSheet(8, "$qnt.reg.best");
  Out.WriteTitle("$qnt.reg.best", 0);
  WriteMatrixBlock(Out, "$qnt.reg.crossprod_mx", R.CrossProducts, Names);
  if (R.ZeroVariance) {
    EndWithZeroVariance(Out);
    return;
  }
  WriteMatrixBlock(Out, "$qnt.reg.dev_crossprod_mx", R.Deviations, Names);
  for (const TSubsetModel& m : R.Models) WriteSubsetModel(Out, Names, N, R.SST, m);
  if (R.Ending == TSubsetEnding::EntryFailed) Out.WriteRow({TCellValue("@6@$qnt.reg.lastvar_failentr")}, 0, true);
  if (R.Ending == TSubsetEnding::FullModelRefused) {
    const std::string note = R.RefusedColumn >= 0
                                 ? FormatLangText("qnt.reg.full_collinear", {Names[R.RefusedColumn]}, true)
                                 : GetLangText("qnt.reg.full_few_cases", true);
    Out.WriteRow({TCellValue("@6@" + note)}, 0, true);
  }
  WriteMatrixBlock(Out, "$qnt.reg.prod_mom", R.Summary.Corr, Names);
  Out.NextRow(1);
  WriteRegHeading(Out, "$SUMMARY", 6, 2, 0);
  Out.NextRow(1);
  WriteVariableSummary(Out, Names, R.Summary);
}

// The variables of 3007 (the run's input row 0), matched, with their names; False after the message of bad
// data (or the run cancelled).
bool ReadSimultaneousData(const TRunContext& Context, a2d& X, a1s& Names) {
  if (!Context.ReadSeriesList(0, X, Names, true, true)) {
    Context.Out().CancelRun();
    return false;
  }
  if (EndsOnEmptyColumn(Context, 0, X, Names)) return false;
  // An observation with a blank in any variable is dropped as a whole.
  const std::int32_t n = X.empty() ? 0 : RemoveMissing(X);
  const auto p = static_cast<std::int32_t>(X.size());
  if (p < 2 || n < 2) {
    ShowDataReadError();
    return false;
  }
  Names.resize(p);
  for (std::int32_t i = 0; i < p; ++i)
    if (Names[i].empty()) Names[i] = platform::Format("Var%d", i + 1);
  return true;
}

// Every variable regressed on all the others: R and the F test of each, the standardised and the raw
// coefficients with the constants, the standard errors of prediction and the partial correlations.
void WriteSimultaneousFits(IOutBufSheet& Out, const a1s& Names, std::int32_t N, const TSimultaneousRegression& R) {
  const auto p = static_cast<std::int32_t>(Names.size());
  const std::int32_t df1 = p - 1, df2 = N - p;
  Out.SetRowBorder(2, 0, bsTop);
  Out.NextRow(1);
  Out.WriteTitle("", 7);
  Out.WriteRow({"VAR", "R", "$qnt.reg.R2", "F", GetLangText("PROB", true) + " > F", "d.f. 1", "d.f. 2"}, 0, true);
  for (std::int32_t i = 0; i < p; ++i) {
    const TVariableFit& f = R.Fits[i];
    WriteNamedRow(Out, Names[i], {std::sqrt(std::max<Extended>(f.R2, 0)), f.R2, f.F, f.ProbF,
                                  static_cast<double>(df1), static_cast<double>(df2)});
  }
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
  WriteRegHeading(Out, "$qnt.reg.beta", 6, 1, 0);
  WriteLabelledMatrix(Out, R.Beta, p, p, "", Names, Names);

  WriteRegHeading(Out, "$qnt.reg.pred_err", 6, 1, 0);
  Out.WriteTitle("", 2);
  Out.WriteRow({"VAR", "$STDERR"}, 0, true);
  for (std::int32_t i = 0; i < p; ++i) WriteNamedRow(Out, Names[i], {R.PredictionErrors[i]});
  Out.SetRowBorder(1, 0, bsTop);
  Out.NextRow(1);
  WriteRegHeading(Out, "$qnt.reg.coef_raw", 6, 1, 0);
  WriteLabelledMatrix(Out, R.Raw, p, p, "", Names, Names);

  Out.WriteTitle("", 2);
  Out.WriteRow({"VAR", "$qnt.reg.const"}, 0, true);
  for (std::int32_t i = 0; i < p; ++i) WriteNamedRow(Out, Names[i], {R.Constants[i]});
  Out.SetRowBorder(1, 0, bsTop);

  Out.NextRow(1);
  WriteBlockHeader(Out, "$qnt.reg.part_corr", 6);
  Out.WriteTitle("", 2);
  WriteLabelledMatrix(Out, R.Partial, p, p, "", Names, Names);
}

// The report of 3007: the correlation blocks, the summary and the determinant, then the fits unless a variable
// has no variance or the correlation matrix is singular.
void WriteSimultaneousRegression(IOutBufSheet& Out, const a1s& Names, std::int32_t N,
                                 const TSimultaneousRegression& R) {
  Out.BeginSheet(8, "$qnt.reg.simult");
  Out.WriteTitle("$qnt.reg.simult", 0);
  WriteCorrelationBlocks(Out, R.Blocks, Names);
  WriteVariableSummary(Out, Names, R.Blocks.M);
  if (R.Blocks.ZeroVariance) {
    EndWithZeroVariance(Out);
    return;
  }
  Out.NextRow(1);
  Out.WriteRow({"$DM_CALCDET", R.Determinant}, 0, true);
  Out.NextRow(1);
  if (R.Singular) {
    EndWithSingularMatrix(Out);
    return;
  }
  WriteSimultaneousFits(Out, Names, N, R);
}

}  // namespace

void DoRegBestSubset(const TRunContext& Context) {
  a2d variables;
  a1s names;
  double pEnter = 0.05;
  RunProcedure(Context, [&] { return ReadBestSubsetData(Context, variables, names, pEnter); },
               {{"qnt::DoRegBestSubset()", [&] {
                   const auto n = static_cast<std::int32_t>(variables.back().size());
                   WriteBestSubsets(Context.Out(), names, n, ComputeBestSubsets(variables, pEnter));
                 }}});
}

void DoRegSimult(const TRunContext& Context) {
  a2d x;
  a1s names;
  RunProcedure(Context, [&] { return ReadSimultaneousData(Context, x, names); },
               {{"qnt::DoRegSimult()", [&] {
                   const auto n = static_cast<std::int32_t>(x[0].size());
                   WriteSimultaneousRegression(Context.Out(), names, n, ComputeSimultaneousRegression(x));
                 }}});
}

}  // namespace numbra
