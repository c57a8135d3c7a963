/*
 * Runs two- and three-way factorial analysis of variance on a response and two or three factor
 * columns. Each run reads the columns into a TFactorialDesign, where every factor's values become
 * level indices and every combination of levels becomes one row-major group. It then computes the
 * sums of squares: as differences of margins when all cells have the same size, otherwise through
 * TypeIIISumsOfSquares. From those it builds table lines with F tests and omega squared, writes a
 * summary sheet, and runs post-hoc comparisons on the significant effects. RunFactorial orders the
 * steps: read and check, then compute in stage 1, then report and compare in stage 2, with the
 * computed result passed between the stages.
 */
#include "procedures/anova_factorial.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "platform/format.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/post_hoc.h"

namespace numbra {

namespace {

constexpr std::uint32_t kFactorRow = skRequired | skRange | skFactor;  // 0x10003
// Number of columns of the report sheet; the header styling and the bottom borders span columns 0
// to kWidth on their row.
constexpr std::int32_t kWidth = 8;

// The factor index is 0-based but the caption counts from 1, so f = 0 gives "#1".
std::string FactorCaption(std::size_t f) { return GetLangText("ANOVA_FACTOR", true) + " #" + std::to_string(f + 1); }

// Reads the response and the factors with their blanks kept, pairs them by position and drops every case that
// misses any of them; each factor is fixed or random as its input row says. A design with at most one case shows
// "qnt.data.read_err" (and nothing else).
bool ReadDesign(const TRunContext& Context, std::size_t Factors, TFactorialDesign& D) {
  const std::vector<recSelSource>& rows = Context.Rows;
  a2d data(Factors + 1);
  a1s names(Factors + 1, "");
  // Starts at the largest size_t so the first std::min takes the first series' length; after the
  // loop it is the length of the shortest series.
  std::size_t n = std::numeric_limits<std::size_t>::max();
  for (std::size_t v = 0; v <= Factors; ++v) {
    std::string name;
    Context.ReadSeries(v, data[v], name, true);
    // A name that is missing, or is only the series' reference, falls back to the input row's
    // default name; variable 0 is the response and variables 1 .. Factors are the factor rows.
    if (name.empty() || name == Context.Reference(v)) name = v < rows.size() ? rows[v].DefaultName : "";
    if (name.empty()) name = v == 0 ? GetLangText("ANOVA_RESPONSE", true) : FactorCaption(v - 1);
    names[v] = name;
    n = std::min(n, data[v].size());
    // Checked after each variable, so a series with at most one value stops the read before later
    // variables are read.
    if (n <= 1) {
      ShowDataReadError();
      return false;
    }
  }
  // The result is treated as the number of cases left; one case or none is refused with the same
  // message.
  if (RemoveMissing(data) <= 1) {
    ShowDataReadError();
    return false;
  }
  std::vector<bool> fixed;
  // Input rows are offset by one because row 0 is the response; a factor without its own row
  // counts as fixed.
  for (std::size_t row = 1; row <= Factors; ++row) fixed.push_back(row < rows.size() ? rows[row].FixedFactor : true);
  // Names keeps the response at index 0, which is why every later lookup of factor f's name uses
  // Names[f + 1].
  a1d y = std::move(data[0]);
  D = FactorialDesign(std::move(y), std::vector<a1d>(data.begin() + 1, data.end()), std::move(names),
                      std::move(fixed));
  return true;
}

// A combination of factor levels without a case leaves the interaction without its full degrees of freedom: it is
// refused with a message naming the combination ("wool = 2, tension = 3"). False when the design has one.
bool CheckEveryCellFilled(const TFactorialDesign& D) {
  // Lists every factor (0 .. n-1), so the groups counted are the full cells of the design.
  std::vector<std::size_t> factors(D.X.size());
  for (std::size_t f = 0; f < factors.size(); ++f) factors[f] = f;
  std::vector<std::size_t> count(D.Groups(factors), 0);
  for (std::size_t g : D.GroupOfCases(factors)) ++count[g];
  for (std::size_t g = 0; g < count.size(); ++g) {
    if (count[g] > 0) continue;
    std::string combination;
    // Decodes cell g in row-major order, last factor fastest: for levels 2 and 3, g = 4 gives 4 %
    // 3 = 1 for factor 1, then rest 1, so 1 % 2 = 1 for factor 0. Each part is prepended, so the
    // text lists the factors in their own order.
    for (std::size_t f = factors.size(), rest = g; f-- > 0; rest /= D.Levels(f)) {
      const std::string part = D.Names[f + 1] + " = " + D.Codes[f][rest % D.Levels(f)];
      combination = combination.empty() ? part : part + ", " + combination;
    }
    // Only the first empty cell found is named; the function returns right after the message.
    MsgBoxText(FormatLangText("qnt.anova.empty_cell", {combination}, true), "", platform::MB_ICONINFORMATION);
    return false;
  }
  return true;
}

// A sum of squares found as a difference may come out a few units of rounding below 0; a value clearly below 0
// means the design is too unbalanced for these formulas, which Unbalanced records for the report to say.
Extended CheckedSS(Extended SS, Extended Total, bool& Unbalanced) {
  // The tolerance scales with the total: with Total = 1000, -1e-8 is clamped to 0 silently, while
  // -0.01 sets Unbalanced. A NaN fails both comparisons and is returned unchanged.
  if (std::isless(SS, -1e-9L * std::fabs(Total))) Unbalanced = true;
  return std::isless(SS, 0.0L) ? 0 : SS;
}

// The message of a design too unbalanced for the formulas of equal cells, given by the report step.
void RefuseUnbalanced(bool Unbalanced) {
  // Throws before anything is written, because each report calls this as its first step.
  if (Unbalanced) throw std::runtime_error(GetLangText("ANOVA_NEGSS", true));
}

// The label of an effect's line: "Factor #1 + #2 (wool x tension)".
std::string EffectLabel(const TFactorialDesign& D, const std::vector<std::size_t>& Factors) {
  std::string numbers, names;
  for (std::size_t f : Factors) {
    // Factors {0, 1} give the numbers "#1 + #2" and the names "wool x tension", using Names[f + 1]
    // for the same reason as in ReadDesign.
    numbers += (numbers.empty() ? "#" : " + #") + std::to_string(f + 1);
    names += (names.empty() ? "" : " x ") + D.Names[f + 1];
  }
  return GetLangText("ANOVA_FACTOR", true) + " " + numbers + " (" + names + ")";
}

// --- report pieces shared by 2004 and 2005 --------------------------------------------------------------

void BottomBorder(IOutBufSheet& out, std::int32_t Row, std::uint8_t Weight) {
  out.SetRangeBorders(TBufRect{0, Row, kWidth, Row + 1}, bsBottom, MakeBorderLine(0, Weight));
}

// A cell starting with '=' is written literally without the '='; any other cell is passed to
// WriteKeyCell as a key. The row is then centred and italic, with a thin bottom border.
void HeaderRow(IOutBufSheet& out, std::int32_t Row, const a1s& Cells) {
  for (std::size_t c = 0; c < Cells.size(); ++c) {
    const std::string& t = Cells[c];
    if (!t.empty() && t[0] == '=')
      out.WriteText(static_cast<std::int32_t>(c), Row, t.substr(1), fsItalic, 0);
    else
      WriteKeyCell(out, static_cast<std::int32_t>(c), Row, t, fsItalic, 0);
  }
  out.StyleRange(TBufRect{0, Row, kWidth, Row + 1}, 1, static_cast<std::int8_t>(haCenter), fsItalic);
  BottomBorder(out, Row, 1);
}

// Rows 2 .. of the summary: the variables with their roles and factor types, then the statistics header.
// Returns the first row after the header.
std::int32_t WriteDesignSummary(IOutBufSheet& out, const TFactorialDesign& D) {
  // Fixed layout: row 2 is the title, row 3 the response, rows 4 .. 3+k the k factors, then the
  // statistics title and its header. With two factors the header is row 7 and the function returns
  // 8.
  WriteKeyCell(out, 0, 2, "SUMMARY", fsBold, 0);
  BottomBorder(out, 2, 3);
  WriteKeyCell(out, 0, 3, "ANOVA_RESPONSE", 0, 0);
  out.WriteLiteralText(1, 3, D.Names[0], fsItalic, 0);
  for (std::size_t f = 0; f < D.X.size(); ++f) {
    const auto row = static_cast<std::int32_t>(4 + f);
    out.WriteText(0, row, FactorCaption(f), 0, 0);
    out.WriteLiteralText(1, row, D.Names[f + 1], fsItalic, 0);
    WriteKeyCell(out, 2, row, D.Fixed[f] ? "FactorType.0" : "FactorType.1", fsItalic, 0);
  }
  const auto ds = static_cast<std::int32_t>(4 + D.X.size());
  WriteKeyCell(out, 0, ds, "qnt.DS", fsBold, 0);
  BottomBorder(out, ds, 2);
  HeaderRow(out, ds + 1, {"ANOVA_FACTOR", "GROUP", "qnt.size", "DS_AVERAGE", "DS_VAR", "DS_STDDEV"});
  return ds + 2;
}

// One summary row: label, code(s), count, mean, variance and standard deviation (missing below 2 values).
void WriteGroupRow(IOutBufSheet& out, std::int32_t Row, const std::string& Label, const std::string& Code,
                   const TGroupMoments& M, std::size_t g) {
  out.WriteLiteralText(0, Row, Label, fsItalic, 0);
  out.WriteLiteralText(1, Row, Code, fsItalic, 0);
  out.SetHAlign(1, Row, haCenter);
  // Counts are stored as Extended and written as integers.
  out.WriteInteger(2, Row, static_cast<std::int64_t>(M.Count[g]), false);
  out.WriteNumber(3, Row, M.Mean[g], false);
  const Extended v = M.Variance(g);
  out.WriteNumber(4, Row, v, false);
  out.WriteNumber(5, Row, SafeSqrt(v), false);
}

// The level rows of every factor; returns the next row.
std::int32_t WriteLevelRows(IOutBufSheet& out, const TFactorialDesign& D, const std::vector<TGroupMoments>& Levels,
                            std::int32_t Row) {
  // Levels[f] is the margin of factor f alone, so its group index is the level l itself.
  for (std::size_t f = 0; f < D.X.size(); ++f)
    for (std::size_t l = 0; l < D.Levels(f); ++l)
      WriteGroupRow(out, Row++, D.Names[f + 1], D.Codes[f][l], Levels[f], l);
  return Row;
}

// The groups of one margin, for the comparisons: the groups g(l) for l over the compared factor's levels.
template <class GroupOf>
TPostHocGroups ComparedGroups(const TGroupMoments& M, const TGroupCodes& Codes, GroupOf g) {
  // Names, counts, means and variances are filled in level order l = 0, 1, ...; the mapping g
  // turns a level into its group in M. InCodeOrder then arranges the finished set.
  TPostHocGroups groups;
  groups.Names = Codes.Texts();
  for (std::size_t l = 0; l < Codes.Count(); ++l) {
    groups.Counts.push_back(M.Count[g(l)]);
    groups.Means.push_back(M.Mean[g(l)]);
    groups.Variances.push_back(M.Variance(g(l)));
  }
  return InCodeOrder(groups);
}

void ComparisonTitle(IOutBufSheet& out, const std::string& Key, const platform::FormatArgs& Args) {
  out.NextRow(2);
  WriteSheetTitle(out, FormatLangText(Key, Args, true));
}

// The post-hoc routines receive only the mean square and degrees of freedom of the chosen
// denominator.
TPostHocError ComparisonError(const TErrorTerm& E) { return {E.MS, E.DF}; }

// Significant at level Alpha; an undefined probability never is.
bool Significant(Extended p, Extended Alpha) { return std::isless(p, Alpha); }

// The omega squared of an effect; the combined value is the sum of these before a negative one is shown as 0.
Extended Omega(Extended SS, Extended DF, Extended MSE, Extended SST) { return (SS - DF * MSE) / (SST + MSE); }
// Clamping is applied after summing, so one negative effect still lowers the combined value.
// Example: SS = 50, DF = 2, MSE = 5, SST = 200 give (50 - 10) / 205 ≈ 0.195.
Extended NotNegative(Extended w) { return std::isless(w, 0.0L) ? 0 : w; }

// F = |MS / denominator| with its probability and its critical value at level Alpha.
void FTest(TAnovaLine& Line, const TErrorTerm& Error, Extended Alpha) {
  // Needs Line.MS and Line.DF to be set. The absolute value keeps F non-negative whatever the sign
  // of either mean square.
  Line.F = std::fabs(SafeDiv(*Line.MS, Error.MS));
  Line.P = FUpperP(*Line.F, TNumeratorDf(*Line.DF), TDenominatorDf(Error.DF));
  // A probability above 1 is capped at 1; a NaN is left as it is.
  if (std::isgreater(*Line.P, 1.0L)) Line.P = 1;
  Line.FCrit = FCritical(Alpha, TNumeratorDf(*Line.DF), TDenominatorDf(Error.DF));
}

// --- two-way ----------------------------------------------------------------------------------------------

bool EqualCellSizes(const TGroupMoments& Cells) {
  // A cell with no cases counts as unequal, so any such design takes the Type III path.
  for (Extended c : Cells.Count)
    if (c == 0 || c != Cells.Count[0]) return false;
  return true;
}

}  // namespace

TTwoWay ComputeTwoWay(const TFactorialDesign& D, bool NoInteraction, Extended Alpha) {
  TTwoWay t;
  t.NoInteraction = NoInteraction;
  // Cell (i, j) of the two-factor margin is group i * b + j, where b is the number of levels of
  // factor 1.
  t.Cells = D.Margin({0, 1});
  t.A = D.Margin({0});
  t.B = D.Margin({1});
  const Extended sst = t.Cells.SSTotal;
  Extended ssa, ssb, ssab, sse = t.Cells.SSWithin(), additiveSSE = kNaN;
  t.TypeIII = !EqualCellSizes(t.Cells);
  if (!t.TypeIII) {
    ssa = CheckedSS(t.A.SSBetween(), sst, t.Unbalanced);
    ssb = CheckedSS(t.B.SSBetween(), sst, t.Unbalanced);
    // With equal cells the interaction is the between-cells sum of squares minus both main
    // effects, each result clamped by CheckedSS.
    ssab = CheckedSS(t.Cells.SSBetween() - ssa - ssb, sst, t.Unbalanced);
  } else if (NoInteraction) {
    // The additive model is fitted with adjusted main effects. Its residual comes back in
    // additiveSSE, so the interaction line holds the part of that residual that the full cell
    // model would explain.
    const std::vector<Extended> ss = TypeIIISumsOfSquares(t.Cells, D.LevelCounts(), {{0}, {1}}, additiveSSE);
    ssa = ss[0];
    ssb = ss[1];
    ssab = additiveSSE - sse;
  } else {
    Extended full = 0;
    // The residual of the full model is not used; the error is the within-cell sum of squares
    // computed above.
    const std::vector<Extended> ss = TypeIIISumsOfSquares(t.Cells, D.LevelCounts(), {{0}, {1}, {0, 1}}, full);
    ssa = ss[0];
    ssb = ss[1];
    ssab = ss[2];
  }
  // Example: 3 and 4 levels with 36 cases give dfA = 2, dfB = 3, dfAB = 6, dfT = 35, and an error
  // df of 35 - 11 = 24 for the full model.
  const Extended dfA = static_cast<Extended>(D.Levels(0)) - 1, dfB = static_cast<Extended>(D.Levels(1)) - 1;
  const Extended dfAB = dfA * dfB, dfT = t.Cells.N - 1;
  // The effects' lines are labelled by the report (EffectLabel).
  t.LineA = {{}, ssa, dfA, SafeDiv(ssa, dfA), {}, {}, {}, {}};
  t.LineB = {{}, ssb, dfB, SafeDiv(ssb, dfB), {}, {}, {}, {}};
  t.LineAB = {{}, ssab, dfAB, SafeDiv(ssab, dfAB), {}, {}, {}, {}};
  t.LineTotal = {"$TOTAL", sst, dfT, SafeDiv(sst, dfT), {}, {}, {}, {}};
  if (NoInteraction) {
    // The additive model: the interaction and the replicate variation together are the error.
    const Extended ss = t.TypeIII ? additiveSSE : ssab + sse, df = dfT - dfA - dfB;
    t.Error = {SafeDiv(ss, df), df};
    t.FactorError = {t.Error, t.Error};
    FTest(t.LineA, t.Error, Alpha);
    FTest(t.LineB, t.Error, Alpha);
    t.LineError = {"$GROUP1", ss, df, t.Error.MS, {}, {}, {}, {}};
    return t;
  }
  const Extended dfE = dfT - dfA - dfB - dfAB;
  t.Error = {SafeDiv(sse, dfE), dfE};
  // The interaction as a denominator, used when the other factor is random.
  const TErrorTerm interaction{*t.LineAB.MS, dfAB};
  // A random factor makes the interaction the error of the other factor's effect.
  t.FactorError = {D.Fixed[1] ? t.Error : interaction, D.Fixed[0] ? t.Error : interaction};
  FTest(t.LineA, t.FactorError[0], Alpha);
  FTest(t.LineB, t.FactorError[1], Alpha);
  FTest(t.LineAB, t.Error, Alpha);
  const Extended mse = t.Error.MS;
  const Extended wA = Omega(ssa, dfA, mse, sst), wB = Omega(ssb, dfB, mse, sst), wAB = Omega(ssab, dfAB, mse, sst);
  t.LineA.Omega = NotNegative(wA);
  t.LineB.Omega = NotNegative(wB);
  t.LineAB.Omega = NotNegative(wAB);
  // The effects are summed before clamping, as described at Omega.
  t.OmegaCombined = NotNegative(wA + wB + wAB);
  t.LineError = {"$GROUP1", sse, dfE, mse, {}, {}, {}, {}};
  return t;
}

namespace {

void WriteAnovaHeader(IOutBufSheet& out, std::int32_t Row) {
  WriteKeyCell(out, 0, Row, "ANOVA_SHORT", fsBold, 0);
  BottomBorder(out, Row, 3);
  HeaderRow(out, Row + 1, {"VARIAT_SOURCE", "=SS", "=d.f.", "=MS", "=F", "PROB", "F_CRIT", "OMEGA_SQR"});
}

void WriteTwoWayReport(IOutBufSheet& out, const TFactorialDesign& D, const TTwoWay& Computed) {
  // Runs before the sheet is started, so an unbalanced result leaves no partial sheet.
  RefuseUnbalanced(Computed.Unbalanced);
  // Computed is const; the copy receives the effect labels that are filled only at report time.
  TTwoWay t = Computed;
  t.LineA.Label = EffectLabel(D, {0});
  t.LineB.Label = EffectLabel(D, {1});
  t.LineAB.Label = EffectLabel(D, {0, 1});
  out.BeginSheet(kWidth, "$ANOVA2WAY");
  out.ReserveRows(250);
  WriteSheetTitle(out, "$ANOVA2WAY");
  std::int32_t row = WriteDesignSummary(out, D);
  const std::size_t b = D.Levels(1);
  for (std::size_t i = 0; i < D.Levels(0); ++i)
    for (std::size_t j = 0; j < b; ++j) {
      // Cells without cases get no summary row.
      if (t.Cells.Count[i * b + j] == 0) continue;
      WriteGroupRow(out, row++, D.Names[1] + " x " + D.Names[2],
                    platform::Format("%s x %s", {D.Codes[0][i], D.Codes[1][j]}), t.Cells, i * b + j);
    }
  // The added 1 leaves a blank row before the table.
  row = WriteLevelRows(out, D, {t.A, t.B}, row) + 1;
  WriteAnovaHeader(out, row);
  row += 2;
  WriteAnovaLine(out, t.LineA, TAnovaOrder::SSThenDF, row++, fsItalic);
  WriteAnovaLine(out, t.LineB, TAnovaOrder::SSThenDF, row++, fsItalic);
  // In the additive model the interaction line is omitted; its sum of squares is already part of
  // the error line.
  if (!t.NoInteraction) WriteAnovaLine(out, t.LineAB, TAnovaOrder::SSThenDF, row++, fsItalic);
  WriteAnovaLine(out, t.LineError, TAnovaOrder::SSThenDF, row++);
  WriteAnovaLine(out, t.LineTotal, TAnovaOrder::SSThenDF, row++);
  if (!t.NoInteraction) {
    WriteKeyCell(out, 0, row, "OMEGA_COMB", 0, 0);
    out.WriteNumber(1, row, t.OmegaCombined, false);
    BottomBorder(out, row++, 3);
  }
  // The note marks that the adjusted sums of squares were used.
  if (t.TypeIII) WriteKeyCell(out, 0, row++, "qnt.anova.type3", fsItalic, 0);
  out.NextRow(row);
}

void TwoWayComparisons(IOutBufSheet& out, Extended Alpha, const TFactorialDesign& D, const TTwoWay& t) {
  const bool equal = EqualCellSizes(t.Cells);
  const std::size_t a = D.Levels(0), b = D.Levels(1);
  const TGroupMoments* levels[] = {&t.A, &t.B};
  const TAnovaLine* lines[] = {&t.LineA, &t.LineB};
  for (std::size_t f = 0; f < 2; ++f) {
    // LineA and LineB always pass through FTest, so P is set. Comparisons run only for a fixed
    // factor with more than two levels and a significant effect, over that factor's own
    // denominator.
    if (D.Levels(f) <= 2 || !Significant(*lines[f]->P, Alpha) || !D.Fixed[f]) continue;
    ComparisonTitle(out, "qnt.comp_among_factor_", {static_cast<int>(f + 1), D.Names[f + 1]});
    RunFactorComparisons(out, Alpha, ComparedGroups(*levels[f], D.Codes[f], [](std::size_t l) { return l; }),
                         ComparisonError(t.FactorError[f]), equal);
  }
  // The NoInteraction test comes first because the additive model leaves LineAB.P unset, and the
  // dereference after it must not be reached in that case.
  if (t.NoInteraction || !Significant(*t.LineAB.P, Alpha) || !D.Fixed[0] || !D.Fixed[1]) return;
  // Each heading names the factor compared, then the factor whose levels are held fixed.
  ComparisonTitle(out, "qnt.comp_f_withineach_f_", {2, D.Names[2], 1, D.Names[1]});
  for (std::size_t i = 0; i < a; ++i) {
    ComparisonTitle(out, "qnt.comp_f_gr_", {1, D.Names[1], D.Codes[0][i]});
    // Holding A at level i, the levels j of B are cells i * b + j, tested over the within-cell
    // error.
    RunFactorComparisons(out, Alpha, ComparedGroups(t.Cells, D.Codes[1], [&](std::size_t j) { return i * b + j; }),
                         ComparisonError(t.Error), equal);
  }
  ComparisonTitle(out, "qnt.comp_f_withineach_f_", {1, D.Names[1], 2, D.Names[2]});
  for (std::size_t j = 0; j < b; ++j) {
    ComparisonTitle(out, "qnt.comp_f_gr_", {2, D.Names[2], D.Codes[1][j]});
    // The reverse direction: A's levels i within level j of B, again cells i * b + j.
    RunFactorComparisons(out, Alpha, ComparedGroups(t.Cells, D.Codes[0], [&](std::size_t i) { return i * b + j; }),
                         ComparisonError(t.Error), equal);
  }
}

// --- three-way --------------------------------------------------------------------------------------------

enum : std::size_t { eA, eB, eC, eAB, eAC, eBC, eABC, eError };
// The effects in the order of the table.
const std::vector<TEffect> kThreeWayEffects = {{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};

}  // namespace

TThreeWay ComputeThreeWay(const TFactorialDesign& D, Extended Alpha) {
  TThreeWay t;
  t.Cells = D.Margin({0, 1, 2});
  t.AB = D.Margin({0, 1});
  t.AC = D.Margin({0, 2});
  t.BC = D.Margin({1, 2});
  // Main-effect margins; their index is the level of that factor.
  t.Levels = {D.Margin({0}), D.Margin({1}), D.Margin({2})};
  const Extended sst = t.Cells.SSTotal;
  std::array<Extended, 8> ss{}, df{}, ms{};
  for (std::size_t f = 0; f < 3; ++f) df[f] = static_cast<Extended>(D.Levels(f)) - 1;
  t.TypeIII = !EqualCellSizes(t.Cells);
  if (!t.TypeIII) {
    bool& unbalanced = t.Unbalanced;
    // Uses f as eA, eB, eC, which are 0, 1, 2.
    for (std::size_t f = 0; f < 3; ++f) ss[f] = CheckedSS(t.Levels[f].SSBetween(), sst, unbalanced);
    ss[eAB] = CheckedSS(t.AB.SSBetween() - ss[eA] - ss[eB], sst, unbalanced);
    ss[eAC] = CheckedSS(t.AC.SSBetween() - ss[eA] - ss[eC], sst, unbalanced);
    ss[eBC] = CheckedSS(t.BC.SSBetween() - ss[eB] - ss[eC], sst, unbalanced);
    // The three-way interaction is what the cells explain beyond all main effects and two-way
    // interactions.
    ss[eABC] = CheckedSS(t.Cells.SSBetween() - ss[eA] - ss[eB] - ss[eC] - ss[eAB] - ss[eAC] - ss[eBC], sst,
                         unbalanced);
  } else {
    Extended full = 0;
    const std::vector<Extended> adjusted =
        TypeIIISumsOfSquares(t.Cells, D.LevelCounts(), kThreeWayEffects, full);
    // Only the seven effects are copied; the error slot is filled from the cells next.
    for (std::size_t e = 0; e < 7; ++e) ss[e] = adjusted[e];
  }
  ss[eError] = t.Cells.SSWithin();
  df[eAB] = df[eA] * df[eB];
  df[eAC] = df[eA] * df[eC];
  df[eBC] = df[eB] * df[eC];
  df[eABC] = df[eA] * df[eB] * df[eC];
  const Extended dfT = t.Cells.N - 1;
  df[eError] = dfT;
  // Example: levels 2, 3, 2 and 24 cases give effect dfs 1, 2, 1, 2, 1, 2, 2, which sum to 11, so
  // the error has 23 - 11 = 12.
  for (std::size_t e = 0; e < 7; ++e) df[eError] -= df[e];
  for (std::size_t e = 0; e < 8; ++e) ms[e] = SafeDiv(ss[e], df[e]);  // no error df: MSE is NaN
  const Extended mse = ms[eError];
  t.Error = {mse, df[eError]};

  // Picks each effect's denominator from which factors are random, using the mean squares and dfs
  // just computed.
  const std::array<TErrorTerm, 7> errors = ThreeWayErrorTerms({D.Fixed[0], D.Fixed[1], D.Fixed[2]}, ms, df);
  t.EffectError = errors;
  for (std::size_t e = 0; e < 7; ++e) {
    TAnovaLine& line = t.Lines[e];
    line = {{}, ss[e], df[e], ms[e], {}, {}, {}, {}};  // labelled by the report (EffectLabel)
    const Extended w = Omega(ss[e], df[e], mse, sst);
    // Every effect's omega is added to the combined value, including effects whose F test is
    // skipped below.
    t.OmegaCombined += w;
    // A composite denominator must be positive and have positive degrees of freedom to give a test.
    const TErrorTerm& err = errors[e];
    // A skipped line keeps F, P, the critical value and its own omega unset, which the comparisons
    // check before reading P.
    if (err.Composite && !(std::isgreater(err.MS, 0.0L) && std::isgreater(err.DF, 0.0L))) continue;
    FTest(line, err, Alpha);
    line.Omega = NotNegative(w);
  }
  t.OmegaCombined = NotNegative(t.OmegaCombined);
  t.LineError = {"$GROUP1", ss[eError], df[eError], mse, {}, {}, {}, {}};
  t.LineTotal = {"$TOTAL", sst, dfT, SafeDiv(sst, dfT), {}, {}, {}, {}};
  return t;
}

namespace {

void WriteThreeWayReport(IOutBufSheet& out, const TFactorialDesign& D, const TThreeWay& t) {
  // Runs before the sheet is started, as in the two-way report.
  RefuseUnbalanced(t.Unbalanced);
  out.BeginSheet(kWidth, "$qnt.anova.3way");
  out.ReserveRows(250);
  WriteSheetTitle(out, "$qnt.anova.3way");
  std::int32_t row = WriteDesignSummary(out, D);
  const std::size_t b = D.Levels(1), c = D.Levels(2);
  const std::string label = D.Names[1] + " x " + D.Names[2] + " x " + D.Names[3];
  for (std::size_t i = 0; i < D.Levels(0); ++i)
    for (std::size_t j = 0; j < b; ++j)
      for (std::size_t k = 0; k < c; ++k) {
        // Row-major cell index: with b = 3 and c = 2, the cell (1, 2, 1) is (3 + 2) * 2 + 1 = 11.
        const std::size_t g = (i * b + j) * c + k;
        if (t.Cells.Count[g] == 0) continue;
        WriteGroupRow(out, row++, label,
                      platform::Format("%s x %s x %s", {D.Codes[0][i], D.Codes[1][j], D.Codes[2][k]}), t.Cells, g);
      }
  row = WriteLevelRows(out, D, t.Levels, row);
  // The total row follows the level rows directly and covers all cases of the cells margin.
  WriteKeyCell(out, 0, row, "TOTAL", fsItalic, 0);
  out.WriteInteger(2, row, static_cast<std::int64_t>(t.Cells.N), false);
  out.WriteNumber(3, row, t.Cells.GrandMean, false);
  // The total variance uses N - 1; SafeDiv handles the case of N = 1.
  const Extended variance = SafeDiv(t.Cells.SSTotal, t.Cells.N - 1);
  out.WriteNumber(4, row, variance, false);
  out.WriteNumber(5, row, SafeSqrt(variance), false);
  row += 2;
  WriteAnovaHeader(out, row);
  row += 2;
  for (std::size_t e = 0; e < t.Lines.size(); ++e) {
    // A copy, because t is const and the label is added only here.
    TAnovaLine line = t.Lines[e];
    line.Label = EffectLabel(D, kThreeWayEffects[e]);
    WriteAnovaLine(out, line, TAnovaOrder::SSThenDF, row++, fsItalic);
  }
  WriteAnovaLine(out, t.LineError, TAnovaOrder::SSThenDF, row++);
  WriteAnovaLine(out, t.LineTotal, TAnovaOrder::SSThenDF, row++);
  WriteKeyCell(out, 0, row, "OMEGA_COMB", 0, 0);
  out.WriteNumber(1, row, t.OmegaCombined, false);
  BottomBorder(out, row++, 3);
  if (t.TypeIII) WriteKeyCell(out, 0, row++, "qnt.anova.type3", fsItalic, 0);
  out.NextRow(row);
}

// The comparisons among the levels of factor Compared within each level of factor Within, on their two-factor
// margin M (whose row-major order puts First before Second).
void WithinLevelComparisons(IOutBufSheet& out, Extended Alpha, const TFactorialDesign& D, const TGroupMoments& M,
                            const TErrorTerm& Error, std::size_t First, std::size_t Second, std::size_t Compared,
                            std::size_t Within, bool Equal) {
  // M's groups are i * n2 + j, where i indexes First and n2 is the level count of Second.
  const std::size_t n2 = D.Levels(Second);
  for (std::size_t w = 0; w < D.Levels(Within); ++w) {
    ComparisonTitle(out, "qnt.comp_f_gr_", {static_cast<int>(Within + 1), D.Names[Within + 1], D.Codes[Within][w]});
    RunFactorComparisons(out, Alpha, ComparedGroups(M, D.Codes[Compared],
                                        [&](std::size_t l) {
                                          // Puts the compared level and the held level in
                                          // First/Second order. For the A-by-C margin (First 0,
                                          // Second 2) comparing A within C level w, level l maps
                                          // to l * c + w.
                                          const std::size_t i = Compared == First ? l : w;
                                          const std::size_t j = Compared == First ? w : l;
                                          return i * n2 + j;
                                        }),
                         ComparisonError(Error), Equal);
  }
}

void ThreeWayComparisons(IOutBufSheet& out, Extended Alpha, const TFactorialDesign& D, const TThreeWay& t) {
  const bool equal = EqualCellSizes(t.Cells);
  for (std::size_t f = 0; f < 3; ++f) {
    // Unlike the two-way case, random factors do not block the comparisons; each factor is tested
    // over its own EffectError, and a skipped test (P unset) is passed over.
    if (D.Levels(f) <= 2 || !t.Lines[f].P || !Significant(*t.Lines[f].P, Alpha)) continue;
    ComparisonTitle(out, "qnt.comp_among_factor_", {static_cast<int>(f + 1), D.Names[f + 1]});
    RunFactorComparisons(out, Alpha, ComparedGroups(t.Levels[f], D.Codes[f], [](std::size_t l) { return l; }),
                         ComparisonError(t.EffectError[f]), equal);
  }
  // The heading of a block names the factor compared, then the factor held fixed.
  auto title = [&](std::size_t x, std::size_t y) {
    ComparisonTitle(out, "qnt.comp_f_withineach_f_",
                    {static_cast<int>(x + 1), D.Names[x + 1], static_cast<int>(y + 1), D.Names[y + 1]});
  };
  if (t.Lines[eAB].P && Significant(*t.Lines[eAB].P, Alpha)) {
    title(1, 0);
    // Both directions for A and B: B's levels within each level of A, then A's levels within each
    // level of B.
    WithinLevelComparisons(out, Alpha, D, t.AB, t.EffectError[eAB], 0, 1, 1, 0, equal);
    title(0, 1);
    WithinLevelComparisons(out, Alpha, D, t.AB, t.EffectError[eAB], 0, 1, 0, 1, equal);
  }
  if (t.Lines[eBC].P && Significant(*t.Lines[eBC].P, Alpha)) {
    title(1, 2);
    // For B and C only B's levels within each level of C are compared.
    WithinLevelComparisons(out, Alpha, D, t.BC, t.EffectError[eBC], 1, 2, 1, 2, equal);
  }
  if (t.Lines[eAC].P && Significant(*t.Lines[eAC].P, Alpha)) {
    title(0, 2);
    // For A and C only A's levels within each level of C are compared.
    WithinLevelComparisons(out, Alpha, D, t.AC, t.EffectError[eAC], 0, 2, 0, 2, equal);
  }
}

// Reads a design of Factors factors and checks that it can be analysed.
bool ReadCheckedDesign(const TRunContext& Context, std::size_t Factors, TFactorialDesign& D) {
  // Short-circuits: the spread check runs only on a design that was read, and the empty-cell check
  // only after that check passes.
  return ReadDesign(Context, Factors, D) && HasGroupsAndSpread(D.Y, D.LevelCounts()) && CheckEveryCellFilled(D);
}

// The steps of 2004 and 2005 after their Read: the analysis (stage 1 of Method), then the report and the
// comparisons (stage 2) into the context's sink; the progress reaches 100 once the report is flushed.
template <class Result, class Compute, class Report, class Compare>
void RunFactorial(const TRunContext& Context, const std::string& Method, const TReadStep& Read, Compute compute,
                  Report report, Compare compare) {
  // Shared by reference between the two stages, so stage 2 sees what stage 1 computed and has to
  // run after it.
  Result result;
  IOutBufSheet& out = Context.Out();
  RunProcedure(Context, Read,
               {{Method + "::1",
                 [&](TStageFlag& stage) {
                   stage.Begin();
                   result = compute();
                   stage.End();
                 }},
                {Method + "::2", [&] {
                   out.SetProgress(25);
                   report(result);
                   out.SetProgress(50);
                   compare(result);
                   // The sink is copied into the callback rather than reached through Context, so
                   // the callback holds no reference into this frame.
                   ShowAfterReport([sink = Context.Report] { sink->SetProgress(100); });
                 }}});
}

}  // namespace

std::array<TErrorTerm, 7> ThreeWayErrorTerms(const std::array<bool, 3>& Fixed, const std::array<Extended, 8>& MS,
                                             const std::array<Extended, 8>& DF) {
  std::array<TErrorTerm, 7> e;
  const TErrorTerm error{MS[eError], DF[eError]};
  // Every effect starts with the within-cell error, which stays in place for an all-fixed design
  // (random == 0).
  e.fill(error);
  auto two = [](std::size_t x, std::size_t y) -> std::size_t {
    const std::size_t lo = std::min(x, y), hi = std::max(x, y);
    // Maps an unordered pair to its slot: (0, 1) is eAB, (0, 2) is eAC, (1, 2) is eBC.
    return lo == 0 ? (hi == 1 ? eAB : eAC) : eBC;
  };
  auto term = [&](std::size_t effect) { return TErrorTerm{MS[effect], DF[effect]}; };
  int random = 0;
  for (bool f : Fixed) random += f ? 0 : 1;
  for (std::size_t x = 0; x < 3; ++x) {
    const std::size_t y = (x + 1) % 3, z = (x + 2) % 3;
    const bool ry = !Fixed[y], rz = !Fixed[z];
    if (random == 0) continue;
    if (random == 3 || (Fixed[x] && ry && rz)) {
      // A main effect over two random factors: MS(XY) + MS(XZ) - MS(XYZ), with Satterthwaite's degrees of freedom.
      const std::size_t xy = two(x, y), xz = two(x, z);
      const Extended ms = MS[xy] + MS[xz] - MS[eABC];
      const Extended spread = MS[xy] * MS[xy] / DF[xy] + MS[xz] * MS[xz] / DF[xz] + MS[eABC] * MS[eABC] / DF[eABC];
      // The combined mean square is the quasi-F denominator. Its df is ms squared divided by the
      // sum of each squared MS over its df, and the flag marks the term as composite.
      e[x] = {ms, SafeDiv(ms * ms, spread), true};
    } else if (Fixed[x]) {
      // One random factor among the others: the fixed factor is tested over its interaction with it.
      if (ry) e[x] = term(two(x, y));
      // Exactly one of y and z is random here, since both random was handled above, so only one of
      // these two assignments takes effect.
      if (rz) e[x] = term(two(x, z));
    } else if (random == 2) {
      // A random factor beside one other random factor: over their interaction.
      const std::size_t other = ry ? y : z;
      // With two random factors and x one of them, exactly one of y and z is random. A random x
      // with no other random factor keeps the error.
      e[x] = term(two(x, other));
    }
  }
  // Two-factor interactions: over ABC when the third factor is random, else over the error.
  for (std::size_t z = 0; z < 3; ++z) {
    const std::size_t x = (z + 1) % 3, y = (z + 2) % 3;
    // Example with Fixed = {true, false, true}: A is tested over AB and C over BC, B keeps the
    // error, AC goes over ABC, and ABC keeps the error.
    if (!Fixed[z]) e[two(x, y)] = term(eABC);
  }
  return e;
}

std::vector<std::size_t> TFactorialDesign::LevelCounts() const {
  std::vector<std::size_t> levels;
  for (std::size_t f = 0; f < X.size(); ++f) levels.push_back(Levels(f));
  return levels;
}

// The product of the level counts of the listed factors; an empty list gives 1 group.
std::size_t TFactorialDesign::Groups(const std::vector<std::size_t>& Factors) const {
  std::size_t groups = 1;
  for (std::size_t f : Factors) groups *= Levels(f);
  return groups;
}

std::vector<std::size_t> TFactorialDesign::GroupOfCases(const std::vector<std::size_t>& Factors) const {
  std::vector<std::size_t> group(Y.size(), 0);
  for (std::size_t i = 0; i < Y.size(); ++i)
    for (std::size_t f : Factors) group[i] = group[i] * Levels(f) + Index[f][i];
  return group;
}

TGroupMoments TFactorialDesign::Margin(const std::vector<std::size_t>& Factors) const {
  // Count, mean and spread for each group of the listed factors; the groups are numbered by
  // GroupOfCases.
  return GroupMoments(Y, GroupOfCases(Factors), Groups(Factors));
}

TFactorialDesign FactorialDesign(a1d Y, std::vector<a1d> X, a1s Names, std::vector<bool> Fixed) {
  TFactorialDesign D;
  D.Y = std::move(Y);
  D.X = std::move(X);
  D.Names = std::move(Names);
  D.Fixed = std::move(Fixed);
  for (const a1d& factor : D.X) {
    // Each factor's distinct values become its codes. Index[f][i] is case i's level in those
    // codes, and every factor column is read at the positions of Y.
    D.Codes.emplace_back(factor);
    std::vector<std::size_t> index(D.Y.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = D.Codes.back().IndexOf(factor[i]);
    D.Index.push_back(std::move(index));
  }
  return D;
}

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& AnovaTwoWaySetup2004() {
  // Built once on first use. The input rows list the response first, then one factor row per
  // factor with its number suffix, so ReadDesign's row v matches variable v. The single option
  // defaults to false.
  static const TProcedureSetup setup{2004,
                                     "ANOVA2WAY",
                                     "ANOVA_SHORT",
                                     "ANOVA_2WAY_COMMENT",
                                     1102,
                                     {{kColumnRowKind, "ANOVA_RESPONSE", "ANOVA_RESPONSE_DESCR"},
                                      {kFactorRow, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " #1"},
                                      {kFactorRow, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " #2"}},
                                     {{"qnt.anova.ao_nointer", TVariant(false), 0, {}}},
                                     &DoANOVATwoWay};
  return setup;
}

const TProcedureSetup& AnovaThreeWaySetup2005() {
  // Same layout with three factor rows and no options.
  static const TProcedureSetup setup{2005,
                                     "qnt.anova.3way",
                                     "ANOVA_SHORT",
                                     "ANOVA_3WAY_COMMENT",
                                     1102,
                                     {{kColumnRowKind, "ANOVA_RESPONSE", "ANOVA_RESPONSE_DESCR"},
                                      {kFactorRow, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " #1"},
                                      {kFactorRow, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " #2"},
                                      {kFactorRow, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " #3"}},
                                     {},
                                     &DoANOVAThreeWay};
  return setup;
}

// --- procedures -------------------------------------------------------------------------------------------

void DoANOVATwoWay(const TRunContext& Context) {
  TFactorialDesign design;
  bool noInteraction = false;
  IOutBufSheet& out = Context.Out();
  RunFactorial<TTwoWay>(
      Context, "qnt::DoANOVATwoWay()",
      [&] {
        // The no-interaction option is read only after the design has passed every check.
        if (!ReadCheckedDesign(Context, 2, design)) return false;
        noInteraction = AdvOptBool(Context.Options, kAnovaOptNoInteraction, false);
        return true;
      },
      [&] {
        out.SetProgress(-1);
        return ComputeTwoWay(design, noInteraction, Context.Alpha);
      },
      [&](const TTwoWay& t) { WriteTwoWayReport(out, design, t); },
      [&](const TTwoWay& t) { TwoWayComparisons(out, Context.Alpha, design, t); });
}

void DoANOVAThreeWay(const TRunContext& Context) {
  TFactorialDesign design;
  IOutBufSheet& out = Context.Out();
  RunFactorial<TThreeWay>(
      Context, "qnt::DoANOVAThreeWay()", [&] { return ReadCheckedDesign(Context, 3, design); },
      [&] { return ComputeThreeWay(design, Context.Alpha); },
      [&](const TThreeWay& t) { WriteThreeWayReport(out, design, t); },
      [&](const TThreeWay& t) {
        // A NaN error mean square (no error degrees of freedom) skips every comparison, while the
        // report is still written.
        if (!std::isnan(t.Error.MS)) ThreeWayComparisons(out, Context.Alpha, design, t);
      });
}

}  // namespace numbra
