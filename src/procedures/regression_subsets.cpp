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
#include "frame/globals.h"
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

// The data of a best-subsets run: the predictors, then the dependent, with their moments and the deviation
// cross products about the means.
struct TSubsetData {
  std::int32_t N = 0;
  std::int32_t K = 0;  // predictors; the dependent is variable K
  a2d X;
  a1s Names;
  std::vector<Extended> Means, Variances, SD;
  ExtMatrix Dev;  // (K + 1) x (K + 1)
  Extended SST = 0;
};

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

// The subset's block of the deviation cross products inverted anew; SST = Dev[K][K]. X: the variables' columns.
TSubsetFit FitSubset(const ExtMatrix& Dev, const a2d& X, std::int32_t K, const a1i& Subset) {
  TSubsetFit fit;
  const auto c = static_cast<std::int32_t>(Subset.size());
  ExtMatrix block(c, std::vector<Extended>(c));
  std::vector<Extended> s(c);
  a2d columns;
  for (std::int32_t i = 0; i < c; ++i) {
    s[i] = Dev[K][Subset[i] - 1];
    for (std::int32_t j = 0; j < c; ++j) block[i][j] = Dev[Subset[i] - 1][Subset[j] - 1];
    columns.push_back(X[Subset[i] - 1]);
  }
  // A collinear subset has no fit: the QR test of the linear fit decides.
  const TLeastSquaresFit qr = ColumnsFactor(columns);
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
  fit.R2 = FactorR2(columns, X[K], coef);
  fit.B.assign(coef.begin(), coef.begin() + c);
  fit.SSR = fit.R2 * Dev[K][K];
  return fit;
}

// State of the increment tests along the sizes.
struct TIncrement {
  a1i Previous;  // the subset of the previous step (none at the start)
  Extended PreviousR2 = 0;
  bool EntryPassed = true;
};

// The increment test of a step: shown only when the previous step's subset lies inside this one; otherwise its
// cells stay empty under one note row. Only a test that fails clears the entry flag.
void WriteIncrementTest(const a1i& Best, Extended R2, std::int32_t DFE, double PEnter, TIncrement& Inc) {
  IOutBufSheet& out = *OutBufIntf;
  const auto c = static_cast<std::int32_t>(Best.size());
  const auto previousSize = static_cast<std::int32_t>(Inc.Previous.size());
  out.NextRow(1);
  if (std::includes(Best.begin(), Best.end(), Inc.Previous.begin(), Inc.Previous.end())) {
    const std::int32_t d1 = c - previousSize;
    const Extended fInc = d1 > 0 && DFE > 0 && R2 < 1 ? ((R2 - Inc.PreviousR2) / d1) / ((1 - R2) / DFE)
                                                       : static_cast<Extended>(kNaN);
    const Extended pInc = FProbability(fInc, DFE, d1, TTail::Upper);
    if (std::isgreater(pInc, PEnter)) Inc.EntryPassed = false;
    out.WriteRow({"$qnt.r2_inc", R2 - Inc.PreviousR2}, 0, true);
    out.WriteRow({"F", fInc, "d.f. 1", d1, "d.f. 2", DFE}, 0, true);
    out.WriteRow({"$PROB", pInc}, 0, true);
  } else {
    out.WriteRow({TCellValue("$qnt.r2_inc")}, 0, true);
    out.WriteRow({"F", TCellValue(), "d.f. 1", TCellValue(), "d.f. 2"}, 0, true);
    out.WriteRow({TCellValue("$PROB")}, 0, true);
    out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.not_nested", {previousSize, c}, true))}, 0, true);
  }
  out.NextRow(1);
  Inc.Previous = Best;
  Inc.PreviousR2 = R2;
}

// Writes the best subset of its size: members, R2, analysis of variance, coefficients, increment test.
void WriteBestSubset(const TSubsetData& d, const a1i& Best, double PEnter, TIncrement& Inc) {
  IOutBufSheet& out = *OutBufIntf;
  const auto c = static_cast<std::int32_t>(Best.size());
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue("@6@" + FormatLangText("qnt.reg.vars_addstep", {c}, true))}, 0, true);
  for (std::int32_t v : Best) {
    out.WriteInteger(0, 0, v, false);
    out.WriteLiteralText(1, 0, d.Names[v - 1], fsItalic, 0);
    out.NextRow(1);
  }
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);

  const TSubsetFit fit = FitSubset(d.Dev, d.X, d.K, Best);
  out.WriteRow({"$qnt.reg.R2", fit.R2}, 0, true);
  out.WriteRow({TCellValue("$qnt.depvar")}, 0, false);
  out.WriteLiteralText(1, 0, d.Names[d.K], fsBold, 0);
  out.SetHAlign(1, 0, haCenter);
  out.NextRow(2);

  const std::int32_t dfe = d.N - c - 1;
  const Extended msr = fit.SSR / c;
  const Extended sse = (1 - fit.R2) * d.SST;
  const Extended mse = dfe > 0 ? sse / dfe : static_cast<Extended>(kNaN);
  const Extended f = dfe > 0 && std::isgreater(mse, 0.0L) ? msr / mse : static_cast<Extended>(kNaN);
  const Extended p = FProbability(f, dfe, c, TTail::Upper);
  WriteRegHeading("$ANOVA_SHORT", 6, 2, 0);
  WriteCentredHeader({"$VARIAT_SOURCE", "d.f.", "SS", "MS", "F", "$PROB"});
  out.WriteRow({"$qnt.reg", c, fit.SSR, msr, f, p}, 0, true);
  out.WriteRow({"$qnt.reg.residuals", dfe, sse, mse}, 0, true);
  out.WriteRow({"$TOTAL", d.N - 1, d.SST}, 0, true);
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);

  WriteCentredHeader({"VAR", "b", "$STDERR", "$qnt.reg.beta", "$qnt.tstat", "$PROB"});
  for (std::int32_t i = 0; i < c; ++i) {
    const std::int32_t v = Best[i] - 1;
    // A member whose variance cannot be estimated gets NaN statistics.
    const Extended var = fit.S[i][i] * mse;
    const Extended se = std::isgreater(var, 0.0L) ? std::sqrt(var) : static_cast<Extended>(kNaN);
    const Extended t = std::isnan(se) ? static_cast<Extended>(kNaN) : fit.B[i] / se;
    const Extended beta = fit.B[i] * d.SD[v] / d.SD[d.K];
    WriteNamedRow(d.Names[v], {fit.B[i], se, beta, t, FProbability(t * t, dfe, 1, TTail::Upper)});
  }
  Extended constant = d.Means[d.K];
  for (std::int32_t i = 0; i < c; ++i) constant -= fit.B[i] * d.Means[Best[i] - 1];
  out.SetRowBorder(1, 0, bsTop);
  out.WriteRow({"$qnt.reg.intercept", constant}, 0, true);
  WriteIncrementTest(Best, fit.R2, dfe, PEnter, Inc);
}

void WriteMatrixBlock(const char* Title, const a2d& Matrix, const a1s& Names) {
  OutBufIntf->NextRow(1);
  WriteBlockHeader(Title, 6);
  const auto p = static_cast<std::int32_t>(Names.size());
  WriteLabelledMatrix(Matrix, p, p, "", Names, Names);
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
    const TSubsetFit fit = FitSubset(D.Dev, D.Columns, K, subset);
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
  d.Columns = Variables;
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
      &TQNTMethods::DoRegBestSubset};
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
      &TQNTMethods::DoRegSimult};
  return setup;
}

// --- procedures -------------------------------------------------------------------------------------------

namespace {

// The dependent and the predictors of 3006 (matched, listwise) and the entry probability; False after the
// message of bad data, a bad option or too many predictors.
bool ReadBestSubsetData(TSubsetData& d, double& PEnter) {
  TRegressionInput in;
  if (!ReadRegressionInput(in, true, false)) return false;
  std::string pEnterText;
  if (!AdvOptReal(0, 0.05, PEnter, pEnterText) || PEnter < 0 || PEnter > 1) {
    ShowParamError("qnt.reg.sw.adv_par.0", pEnterText);
    return false;
  }
  d.K = static_cast<std::int32_t>(in.X.size());
  if (d.K > kBestSubsetMaxPredictors) {
    const std::string fits = platform::FloatToStr(std::ldexp(1.0L, d.K) - 1);
    MsgBoxText(FormatLangText("qnt.reg.err.subsets", {d.K, fits, kBestSubsetMaxPredictors}, true), "",
               platform::MB_ICONERROR);
    return false;
  }
  d.N = JoinDependentLast(in, d.X, d.Names);
  return true;
}

// The raw and the deviation cross-product blocks, with the moments of every variable into d; False after the
// zero-variance ending.
bool WriteSubsetCrossProducts(TSubsetData& d) {
  const std::int32_t p = d.K + 1;
  a2d raw(p + 1, a1d(p + 1, 0));
  CalcSSCP(d.X, raw, true);
  WriteMatrixBlock("$qnt.reg.crossprod_mx", raw, d.Names);

  // Moments and deviation cross products about the means, in extended precision.
  TSubsetCrossProducts cross = DeviationCrossProducts(d.X);
  d.Means = std::move(cross.Means);
  d.Dev = std::move(cross.Dev);
  d.Variances.assign(p, 0);
  d.SD.assign(p, 0);
  for (std::int32_t i = 0; i < p; ++i) {
    d.Variances[i] = d.Dev[i][i] / (d.N - 1);
    if (!(d.Variances[i] > 0)) {
      EndWithZeroVariance();
      return false;
    }
    d.SD[i] = std::sqrt(d.Variances[i]);
  }
  a2d dev(p, a1d(p));
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < p; ++j) dev[i][j] = static_cast<double>(d.Dev[i][j]);
  WriteMatrixBlock("$qnt.reg.dev_crossprod_mx", dev, d.Names);
  d.SST = d.Dev[d.K][d.K];
  return true;
}

// The note of a full model the QR test refuses: the predictor that is a combination of those before it, or too
// few cases.
void WriteFullModelRefused(const TSubsetData& d) {
  const TLeastSquaresFit qr = ColumnsFactor(a2d(d.X.begin(), d.X.begin() + d.K));
  const bool named = qr.FailedColumn >= 0 && qr.FailedColumn < d.K;
  const std::string note = named ? FormatLangText("qnt.reg.full_collinear", {d.Names[qr.FailedColumn]}, true)
                                 : GetLangText("qnt.reg.full_few_cases", true);
  OutBufIntf->WriteRow({TCellValue("@6@" + note)}, 0, true);
}

// The best subset of each size with the test of its increment; the full model closes the search.
void WriteSubsetSearch(const TSubsetData& d, double PEnter) {
  TIncrement inc;
  // Sizes 1 to k - 1; the full model closes the search when every increment passed. With one predictor the
  // size-1 model is the full model and is written once.
  const std::int32_t largest = std::max(1, d.K - 1);
  const std::vector<a1i> bests = BestSubsetsBySweeps(TSubsetCrossProducts{d.K, {}, d.Dev, d.X}, largest);
  for (std::int32_t c = 1; c <= largest; ++c) {
    if (bests[c].empty()) continue;  // every subset of this size is collinear
    WriteBestSubset(d, bests[c], PEnter, inc);
  }
  if (d.K > 1) {
    a1i all(d.K);
    for (std::int32_t i = 0; i < d.K; ++i) all[i] = i + 1;
    if (!inc.EntryPassed) {
      OutBufIntf->WriteRow({TCellValue("@6@$qnt.reg.lastvar_failentr")}, 0, true);
    } else if (FitSubset(d.Dev, d.X, d.K, all).Valid) {
      WriteBestSubset(d, all, PEnter, inc);
    } else {
      WriteFullModelRefused(d);
    }
  }
}

// The correlation block and the summary of the variables.
void WriteSubsetSummary(const TSubsetData& d) {
  const std::int32_t p = d.K + 1;
  TMoments m;
  m.Means.assign(p, 0);
  m.Variances.assign(p, 0);
  m.StdDevs.assign(p, 0);
  a2d corr(p + 1, a1d(p + 1, 0));
  CorrFromCovariance(d.X, p, m.StdDevs, m.Variances, m.Means, corr);
  WriteMatrixBlock("$qnt.reg.prod_mom", corr, d.Names);
  OutBufIntf->NextRow(1);
  WriteRegHeading("$SUMMARY", 6, 2, 0);
  OutBufIntf->NextRow(1);
  WriteVariableSummary(d.Names, m);
}

// The report of 3006.
void WriteBestSubsets(TSubsetData& d, double PEnter) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(8, "$qnt.reg.best");
  out.WriteTitle("$qnt.reg.best", 0);
  if (!WriteSubsetCrossProducts(d)) return;
  WriteSubsetSearch(d, PEnter);
  WriteSubsetSummary(d);
}

// The variables of 3007 (input row 0), matched, with their names; False after the message of bad data (or the
// run cancelled).
bool ReadSimultaneousData(a2d& X, a1s& Names, std::int32_t& N) {
  if (!OutBufIntf->ReadSeriesList(RowReference(0), X, Names, true, true, LabelsInFirstRow, true)) {
    OutBufIntf->CancelRun();
    return false;
  }
  // An observation with a blank in any variable is dropped as a whole.
  N = X.empty() ? 0 : RemoveMissing(X);
  const auto p = static_cast<std::int32_t>(X.size());
  if (p < 2 || N < 2) {
    ShowDataReadError();
    return false;
  }
  Names.resize(p);
  for (std::int32_t i = 0; i < p; ++i)
    if (Names[i].empty()) Names[i] = platform::Format("Var%d", i + 1);
  return true;
}

// Every variable regressed on all the others, from Q, the inverse of the correlation matrix: R and the F test
// of each, the standardised and the raw coefficients with the constants, the standard errors of prediction and
// the partial correlations.
void WriteSimultaneousFits(const a1s& Names, std::int32_t N, const TMoments& m, const ExtMatrix& q) {
  IOutBufSheet& out = *OutBufIntf;
  const auto p = static_cast<std::int32_t>(Names.size());
  const std::int32_t df1 = p - 1, df2 = N - p;
  out.SetRowBorder(2, 0, bsTop);
  out.NextRow(1);
  out.WriteTitle("", 7);
  out.WriteRow({"VAR", "R", "$qnt.reg.R2", "F", GetLangText("PROB", true) + " > F", "d.f. 1", "d.f. 2"}, 0, true);
  a2d b(p, a1d(p));
  for (std::int32_t i = 0; i < p; ++i) {
    // 1 - R2 is 1 / Q[i][i] itself, not the difference, which cancels for a variable nearly explained.
    const Extended r2 = 1 - 1 / q[i][i];
    const Extended f = df2 > 0 && r2 < 1 ? (r2 / df1) / ((1 / q[i][i]) / df2) : static_cast<Extended>(kNaN);
    WriteNamedRow(Names[i], {std::sqrt(std::max<Extended>(r2, 0)), r2, f, FProbability(f, df2, df1, TTail::Upper),
                             static_cast<double>(df1), static_cast<double>(df2)});
    for (std::int32_t j = 0; j < p; ++j) b[i][j] = static_cast<double>(-q[i][j] / q[j][j]);
  }
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);
  WriteRegHeading("$qnt.reg.beta", 6, 1, 0);
  WriteLabelledMatrix(b, p, p, "", Names, Names);

  WriteRegHeading("$qnt.reg.pred_err", 6, 1, 0);
  out.WriteTitle("", 2);
  out.WriteRow({"VAR", "$STDERR"}, 0, true);
  for (std::int32_t i = 0; i < p; ++i) {
    const Extended v = df2 > 0 ? (N - 1) * static_cast<Extended>(m.Variances[i]) * (1 / q[i][i]) / df2 : -1;
    WriteNamedRow(Names[i], {v >= 0 ? std::sqrt(v) : static_cast<Extended>(kNaN)});
  }
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < p; ++j)
      if (i != j) b[i][j] = b[i][j] * m.StdDevs[j] / m.StdDevs[i];
  out.SetRowBorder(1, 0, bsTop);
  out.NextRow(1);
  WriteRegHeading("$qnt.reg.coef_raw", 6, 1, 0);
  WriteLabelledMatrix(b, p, p, "", Names, Names);

  out.WriteTitle("", 2);
  out.WriteRow({"VAR", "$qnt.reg.const"}, 0, true);
  for (std::int32_t i = 0; i < p; ++i) {
    Extended constant = m.Means[i];
    for (std::int32_t j = 0; j < p; ++j)
      if (j != i) constant -= b[j][i] * m.Means[j];
    WriteNamedRow(Names[i], {constant});
  }
  out.SetRowBorder(1, 0, bsTop);

  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < p; ++j)
      b[i][j] = static_cast<double>(-q[i][j] / (std::sqrt(q[i][i]) * std::sqrt(q[j][j])));
  out.NextRow(1);
  WriteBlockHeader("$qnt.reg.part_corr", 6);
  out.WriteTitle("", 2);
  WriteLabelledMatrix(b, p, p, "", Names, Names);
}

// The report of 3007: the correlation blocks, the summary and the determinant, then the fits unless a variable
// has no variance or the correlation matrix is singular.
void WriteSimultaneousRegression(const a2d& X, const a1s& Names, std::int32_t N) {
  IOutBufSheet& out = *OutBufIntf;
  const auto p = static_cast<std::int32_t>(X.size());
  out.BeginSheet(8, "$qnt.reg.simult");
  out.WriteTitle("$qnt.reg.simult", 0);
  TMoments m;
  const bool failed = WriteCorrelationBlocks(X, Names, m);
  WriteVariableSummary(Names, m);
  if (failed) {
    EndWithZeroVariance();
    return;
  }
  const Extended det = Determinant(m.Corr, p);
  out.NextRow(1);
  out.WriteRow({"$DM_CALCDET", det}, 0, true);
  out.NextRow(1);
  ExtMatrix q;
  // Singular as the QR judges it: the determinant is shown, but its size depends on the number of variables
  // and says little about conditioning.
  if (InvertFromColumns(X, m.Corr, true, q) == TInverseRoute::Singular) {
    EndWithSingularMatrix();
    return;
  }
  WriteSimultaneousFits(Names, N, m, q);
}

}  // namespace

void TQNTMethods::DoRegBestSubset(platform::Component*) {
  TSubsetData d;
  double pEnter = 0.05;
  RunProcedure([&] { return ReadBestSubsetData(d, pEnter); },
               {{"qnt::DoRegBestSubset()", [&] { WriteBestSubsets(d, pEnter); }}});
}

void TQNTMethods::DoRegSimult(platform::Component*) {
  a2d x;
  a1s names;
  std::int32_t n = 0;
  RunProcedure([&] { return ReadSimultaneousData(x, names, n); },
               {{"qnt::DoRegSimult()", [&] { WriteSimultaneousRegression(x, names, n); }}});
}

}  // namespace numbra
