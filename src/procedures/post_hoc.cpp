/*
 * Builds the pairwise comparison tables that follow an analysis of variance and writes them into a
 * sheet. Each test function hands PairTable a closure that turns one pair's mean difference into
 * its cells and verdict. PairTable walks every pair of non-empty groups and collects the rows, and
 * WritePairTable lays them out under a heading and a header row. The studentized-range, F and t
 * figures come through guarded wrappers that give NaN for unusable input, and no test marks a NaN
 * figure significant. Newman-Keuls and Tukey B share OrderedMeansTable, which takes each pair's
 * step from MeanRanks.
 */
#include "procedures/post_hoc.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/studentized_range.h"
#include "numeric/t_distribution.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "procedures/qnt_methods.h"
#include "procedures/safe_stats.h"

namespace numbra {

namespace {

// Columns spanned by the heading block, the header styling and the border rectangles; the widest
// tables (Newman-Keuls, Tukey B) fill seven of them.
constexpr std::int32_t kTableWidth = 8;

// NaN for a non-finite q or a df that is not above 0, a NaN df included since isgreater is false
// for it; otherwise the p of StudentizedRangeP, passed through ValueOrNaN.
Extended RangeP(Extended q, Extended df, Extended r) {
  if (!std::isfinite(q) || !std::isgreater(df, 0.0L)) return kNaN;
  return ValueOrNaN([&] { return StudentizedRangeP(q, TDf(df), r); });
}

// The usable degrees of freedom of the studentized range (at least 1, as StudentizedRangeP demands).
bool RangeDF(Extended df) { return std::isgreaterequal(df, 1.0L); }

// Only df is checked here; alpha and the number of means r go to StudentizedRangeCritical as
// given.
Extended RangeCritical(Extended alpha, Extended df, Extended r) {
  if (!RangeDF(df)) return kNaN;
  return ValueOrNaN([&] { return StudentizedRangeCritical(alpha, TDf(df), r); });
}

// Tukey B's p: the level at which the mean of the critical values of k and of r means equals q.
Extended MeanCriticalP(Extended q, Extended df, Extended r, Extended k) {
  // A non-finite q, or a df below 1 (NaN included), gives NaN without calling
  // StudentizedRangeMeanCriticalLevel.
  if (!std::isfinite(q) || !RangeDF(df)) return kNaN;
  return ValueOrNaN([&] { return StudentizedRangeMeanCriticalLevel(q, TDf(df), r, k); });
}

// Same guard as RangeP: a non-finite t or a df not above 0 yields NaN instead of a call to
// TTwoTailP.
Extended TwoSidedP(Extended t, Extended df) {
  if (!std::isfinite(t) || !std::isgreater(df, 0.0L)) return kNaN;
  return ValueOrNaN([&] { return TTwoTailP(t, TDf(df)); });
}

// Bottom border under the current row, across all kTableWidth columns.
void ThinBottomBorder(IOutBufSheet& Out) {
  Out.SetRangeBorders(TBufRect{0, 0, kTableWidth, 1}, bsBottom, MakeBorderLine(0, 1));
}

// The columns of one pair after the difference, as a row holds them.
struct TPairResult {
  // One entry per column from the third on; an empty optional leaves its cell blank but still
  // takes its column.
  std::vector<std::optional<Extended>> Cells;
  // Marks the entries written as percentages (the probabilities); entries past its end are not.
  std::vector<bool> Percent;
  // Empty means the row gets no verdict cell.
  std::optional<bool> Significant;
  // Empty by default, so only tables that fill it write whole figures as integers.
  std::vector<bool> Whole = {};
};

using TPairTest = std::function<TPairResult(std::size_t i, std::size_t j, Extended d)>;

// The table of every pair of non-empty groups in group order, each row computed by Test.
TPairTable PairTable(const std::string& Heading, const a1s& HeaderKeys, bool BorderedHeader,
                     const TPostHocGroups& Groups, const TPairTest& Test) {
  // The table starts with no pair level; only Bonferroni sets one afterwards.
  TPairTable table{Heading, HeaderKeys, BorderedHeader, std::nullopt, {}};
  const std::size_t k = Groups.Counts.size();
  // Written as i + 1 < k so that k = 0 does not wrap the unsigned k - 1.
  for (std::size_t i = 0; i + 1 < k; ++i)
    for (std::size_t j = i + 1; j < k; ++j) {
      // A count of 0 (or NaN) drops every pair with that group: with groups A, B, C and B empty,
      // only A vs C is listed.
      if (!(Groups.Counts[i] > 0) || !(Groups.Counts[j] > 0)) continue;
      // Signed, first group minus second, as shown in the difference column; the tests take its
      // absolute value.
      const Extended d = Groups.Means[i] - Groups.Means[j];
      TPairResult r = Test(i, j, d);
      table.Rows.push_back({platform::Format("%s vs %s", {Groups.Names[i], Groups.Names[j]}), d,
                            std::move(r.Cells), std::move(r.Percent), r.Significant, std::move(r.Whole)});
    }
  return table;
}

void WritePairRow(IOutBufSheet& out, const TPairRow& r) {
  out.WriteLiteralText(0, 0, r.Pair, 0, 0);
  out.WriteNumber(1, 0, r.Difference, false);
  std::int32_t col = 2;
  // col advances even past an empty cell, so each figure stays under its header.
  for (std::size_t c = 0; c < r.Cells.size(); ++c, ++col) {
    if (!r.Cells[c]) continue;
    // A Whole figure is written as an integer only when finite and without fraction: a step r of
    // 3.0 shows as 3, an error df of 12.5 stays a number.
    if (c < r.Whole.size() && r.Whole[c] && std::isfinite(*r.Cells[c]) && *r.Cells[c] == std::trunc(*r.Cells[c]))
      out.WriteInteger(col, 0, static_cast<std::int64_t>(*r.Cells[c]), false);
    else
      out.WriteNumber(col, 0, *r.Cells[c], c < r.Percent.size() && r.Percent[c]);
  }
  // The verdict takes the column after the last cell, e.g. column 4 after two cells, column 6
  // after the four of Newman-Keuls.
  if (r.Significant)
    WriteKeyCell(out, col, 0, *r.Significant ? "qnt.posthoc.significant" : "qnt.posthoc.not_significant", fsItalic,
                 0);
}

// A NaN probability is never significant.
bool AtMost(Extended p, Extended limit) { return std::islessequal(p, limit); }

// sqrt((1/ni + 1/nj) MSE); e.g. ni = 4, nj = 5, MSE = 2 gives sqrt(0.9) = 0.949. The counts are
// above 0 here, as PairTable skips empty groups.
Extended PairSE(const TPostHocGroups& g, std::size_t i, std::size_t j, Extended mse) {
  return SafeSqrt((1 / g.Counts[i] + 1 / g.Counts[j]) * mse);
}

}  // namespace

std::size_t TPostHocGroups::NonEmpty() const {
  // Groups with a count above 0; a NaN count is not counted.
  return static_cast<std::size_t>(std::count_if(Counts.begin(), Counts.end(), [](Extended c) { return c > 0; }));
}

Extended TPostHocGroups::SmallestCount() const {
  // Starts as NaN, which the first positive count replaces; with no non-empty group the NaN is
  // returned. Counts {0, 5, 3, 7} give 3.
  Extended n = kNaN;
  for (Extended c : Counts)
    if (c > 0 && (std::isnan(n) || c < n)) n = c;
  return n;
}

TPostHocGroups InCodeOrder(const TPostHocGroups& Groups) {
  std::vector<std::size_t> order(Groups.Names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A name that is not a number keeps its place after the numeric ones.
  const auto code = [&](std::size_t g) {
    long double v = 0;
    return platform::TryStrToFloat(Groups.Names[g], v) ? v : std::numeric_limits<long double>::infinity();
  };
  // stable_sort keeps equal codes and the non-numeric names in their given order: names 10, 2, x,
  // 1 become 1, 2, 10, x.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return code(a) < code(b); });
  TPostHocGroups sorted;
  // Counts, Means and Variances are read at the same positions as Names, so each needs at least as
  // many entries.
  for (std::size_t g : order) {
    sorted.Names.push_back(Groups.Names[g]);
    sorted.Counts.push_back(Groups.Counts[g]);
    sorted.Means.push_back(Groups.Means[g]);
    sorted.Variances.push_back(Groups.Variances[g]);
  }
  return sorted;
}

std::vector<std::size_t> MeanRanks(const TPostHocGroups& Groups) {
  std::vector<std::size_t> order;
  // Only non-empty groups are ranked.
  for (std::size_t g = 0; g < Groups.Counts.size(); ++g)
    if (Groups.Counts[g] > 0) order.push_back(g);
  // Ascending means; the stable sort keeps tied means in group order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return std::isless(Groups.Means[a], Groups.Means[b]); });
  // Ranks are 1-based so that 0 can mark an empty group: means {5, -, 2, 8} with the second group
  // empty give ranks {2, 0, 1, 3}.
  std::vector<std::size_t> rank(Groups.Counts.size(), 0);
  for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = r + 1;
  return rank;
}

void WritePairTable(IOutBufSheet& Out, const TPairTable& Table) {
  // Moves to a new row before the heading.
  Out.NextRow(1);
  WriteBlockHeader(Out, Table.Heading, kTableWidth);
  // Bonferroni's per-pair level, as a percentage, on its own bordered row above the header.
  if (Table.PairLevel) {
    Out.WriteText(0, 0, "Alpha/N", fsItalic, 0);
    Out.WriteNumber(1, 0, *Table.PairLevel, true);
    ThinBottomBorder(Out);
    Out.NextRow(1);
  }
  if (Table.BorderedHeader) ThinBottomBorder(Out);
  for (std::size_t c = 0; c < Table.HeaderKeys.size(); ++c) {
    const std::string& key = Table.HeaderKeys[c];
    // A leading '=' marks text written as it stands, without the '='; other keys go through
    // WriteKeyCell.
    if (!key.empty() && key[0] == '=')
      Out.WriteText(static_cast<std::int32_t>(c), 0, key.substr(1), fsItalic, 0);
    else
      WriteKeyCell(Out, static_cast<std::int32_t>(c), 0, key, fsItalic, 0);
  }
  // Header row centred and italic across the full table width.
  Out.StyleRange(TBufRect{0, 0, kTableWidth, 1}, 1, static_cast<std::int8_t>(haCenter), fsItalic);
  for (const TPairRow& row : Table.Rows) {
    Out.NextRow(1);
    WritePairRow(Out, row);
  }
  // Closing border under the last pair row, or under the header when no pair was listed.
  Out.SetRowBorder(1, 0, bsBottom);
}

TPairTable ScheffeComparisons(Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error) {
  // k counts only non-empty groups, matching the pairs listed.
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  const Extended fq = FCritical(Alpha, TNumeratorDf(k - 1), TDenominatorDf(Error.DF));
  // One critical value serves every pair: with k = 3 and, say, F = 3.89, s = sqrt(2 × 3.89) =
  // 2.79.
  const Extended s = SafeSqrt((k - 1) * fq);
  // The key starts with '=' so that the formatted text, with the level in percent, is written as
  // it stands.
  const std::string critical = "=" + FormatLangText("CRIT_CORR", {static_cast<double>(Alpha * 100)}, true);
  return PairTable("$qnt.sheffecontr", {"qnt.GvsG", "RANK_DIFF", "STATS", critical, "qnt.acceptedQ"}, false, Groups,
                   [&](std::size_t i, std::size_t j, Extended d) {
                     const Extended t = std::fabs(SafeDiv(d, PairSE(Groups, i, j, Error.MSE)));
                     // Significant only when t exceeds s strictly; a NaN t never does.
                     return TPairResult{{t, s}, {false, false}, std::isgreater(t, s)};
                   });
}

namespace {

// The Bonferroni t of one pair on the two groups' own pooled variance (NaN without degrees of freedom or spread),
// with its degrees of freedom.
std::pair<Extended, Extended> PooledPairT(const TPostHocGroups& Groups, std::size_t i, std::size_t j, Extended d) {
  const Extended ni = Groups.Counts[i];
  const Extended nj = Groups.Counts[j];
  const Extended df = ni + nj - 2;
  // Two single-value groups leave df = 0 and no t.
  if (!(df > 0)) return {kNaN, df};
  // A group of one value adds nothing to the pooled sum of squares.
  const Extended ssi = ni > 1 ? (ni - 1) * Groups.Variances[i] : 0;
  const Extended ssj = nj > 1 ? (nj - 1) * Groups.Variances[j] : 0;
  // E.g. ni = 1, nj = 4 with variance 2: df = 3, pooled variance 6 / 3 = 2, se = sqrt(1.25 × 2) =
  // 1.58.
  const Extended se = SafeSqrt((1 / ni + 1 / nj) * (ssi + ssj) / df);
  // Zero spread gives NaN rather than an infinite t.
  return {std::isgreater(se, 0.0L) ? std::fabs(d) / se : kNaN, df};
}

}  // namespace

TPairTable BonferroniComparisons(Extended Alpha, const TPostHocGroups& Groups,
                                 const std::optional<TPostHocError>& Error) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  // Number of pairs among the non-empty groups; k = 4 gives m = 6 and, at alpha 0.05, a per-pair
  // limit of 0.00833.
  const Extended m = k * (k - 1) / 2;
  const Extended limit = SafeDiv(Alpha, m);
  TPairTable table = PairTable("$qnt.bonferroni_diff", {"GROUPS", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, true,
                               Groups, [&](std::size_t i, std::size_t j, Extended d) {
                                 Extended t = kNaN, df = kNaN;
                                 // With an error term every pair uses its MSE and df; without one,
                                 // each pair uses its own pooled variance.
                                 if (Error) {
                                   const Extended se = PairSE(Groups, i, j, Error->MSE);
                                   if (std::isgreater(se, 0.0L)) t = std::fabs(d) / se;
                                   df = Error->DF;
                                 } else {
                                   std::tie(t, df) = PooledPairT(Groups, i, j, d);
                                 }
                                 const Extended p = std::isnan(t) ? kNaN : TwoSidedP(t, df);
                                 // Unlike the other tests, a NaN p leaves the verdict cell empty
                                 // instead of reading not significant.
                                 TPairResult r{{t, p}, {false, true}, std::nullopt};
                                 if (!std::isnan(p)) r.Significant = AtMost(p, limit);
                                 return r;
                               });
  // Set once the rows are built, so that WritePairTable prints the Alpha/N row above the header.
  table.PairLevel = limit;
  return table;
}

TPairTable FisherLSDComparisons(Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error) {
  return PairTable("Fisher LSD", {"qnt.GvsG", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, false, Groups,
                   [&](std::size_t i, std::size_t j, Extended d) {
                     const Extended t = std::fabs(SafeDiv(d, PairSE(Groups, i, j, Error.MSE)));
                     const Extended p = TwoSidedP(t, Error.DF);
                     // Unadjusted: each pair's p is held against Alpha itself.
                     return TPairResult{{t, p}, {false, true}, AtMost(p, Alpha)};
                   });
}

TPairTable TukeyKramerComparisons(Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  return PairTable("$qnt.tukey_kramer", {"GROUPS", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, true, Groups,
                   [&](std::size_t i, std::size_t j, Extended d) {
                     // The halving makes equal counts n give sqrt(MSE / n), the same error as
                     // Tukey HSD.
                     const Extended se = SafeSqrt((1 / Groups.Counts[i] + 1 / Groups.Counts[j]) / 2 * Error.MSE);
                     const Extended q = std::fabs(SafeDiv(d, se));
                     // Range of all k non-empty means for every pair, whatever their distance in
                     // order.
                     const Extended p = RangeP(q, Error.DF, k);
                     return TPairResult{{q, p}, {false, true}, AtMost(p, Alpha)};
                   });
}

namespace {

// Tukey B's critical value for a pair r means apart: the mean of the critical values of k means (Tukey HSD) and of
// r means (Newman-Keuls) at the level, found once per step.
class TTukeyBCritical {
 public:
  TTukeyBCritical(Extended alpha, Extended df, Extended k) : alpha_(alpha), df_(df), k_(k) {}
  Extended operator()(std::size_t r) {
    // The critical value of k means is found once, on the first call, and shared by all steps.
    if (!ofK_) ofK_ = RangeCritical(alpha_, df_, k_);
    auto it = cache_.find(r);
    if (it == cache_.end()) {
      const Extended steps = static_cast<Extended>(r);
      // At r = k the mean is that value itself, so no second quantile is computed; e.g. critical
      // values 4.0 for k means and 3.0 for r means give 3.5.
      it = cache_.emplace(r, (*ofK_ + (steps == k_ ? *ofK_ : RangeCritical(alpha_, df_, steps))) / 2).first;
    }
    return it->second;
  }

 private:
  Extended alpha_, df_, k_;
  std::optional<Extended> ofK_;
  // Mean critical value per step, so pairs with the same step reuse it.
  std::map<std::size_t, Extended> cache_;
};

// Newman-Keuls and Tukey B: the same table, with the step r from the order of the means. Newman-Keuls is
// significant when the p of the range of r means is below the level; Tukey B when q reaches the mean of the two
// critical values, and its p is the level at which that mean equals q.
TPairTable OrderedMeansTable(Extended Alpha, const std::string& Heading, const TPostHocGroups& Groups, Extended n,
                             const TPostHocError& Error, bool TukeyB) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  const std::vector<std::size_t> rank = MeanRanks(Groups);
  // One standard error for all pairs, from the n the caller gives (RunFactorComparisons passes the
  // smallest count).
  const Extended se = SafeSqrt(SafeDiv(Error.MSE, n));
  // Built once per table; the closure uses it by reference while PairTable runs.
  TTukeyBCritical critical(Alpha, Error.DF, k);
  return PairTable(
      Heading, {"GROUPS", "RANK_DIFF", "STATS", "DF", "qnt.df_error", "PROB", "qnt.acceptedQ"}, true, Groups,
      [&](std::size_t i, std::size_t j, Extended d) {
        const Extended q = std::fabs(SafeDiv(d, se));
        // Both ranks are at least 1, as PairTable skips empty groups.
        const std::size_t lo = std::min(rank[i], rank[j]);
        const std::size_t hi = std::max(rank[i], rank[j]);
        // Means spanned, ends included: adjacent means give r = 2, ranks 1 and 4 give r = 4.
        const std::size_t steps = hi - lo + 1;
        const Extended r = static_cast<Extended>(steps);
        const Extended p = TukeyB ? MeanCriticalP(q, Error.DF, r, k) : RangeP(q, Error.DF, r);
        // Tukey B counts q equal to its critical mean as significant; Newman-Keuls needs p
        // strictly below Alpha, so a NaN p is not significant.
        const bool significant = TukeyB ? std::isgreaterequal(q, critical(steps)) : std::isless(p, Alpha);
        // Cells q, r, error df and p: only p is a percentage, and r and df are written as integers
        // when whole.
        return TPairResult{{q, r, Error.DF, p}, {false, false, false, true}, significant, {false, true, true}};
      });
}

}  // namespace

TPairTable NewmanKeulsComparisons(Extended Alpha, const TPostHocGroups& Groups, Extended n,
                                  const TPostHocError& Error) {
  return OrderedMeansTable(Alpha, "$qnt.neuman_keuls", Groups, n, Error, false);
}

TPairTable TukeyBComparisons(Extended Alpha, const TPostHocGroups& Groups, Extended n, const TPostHocError& Error) {
  return OrderedMeansTable(Alpha, "$qnt.tukey_B", Groups, n, Error, true);
}

TPairTable TukeyHSDComparisons(Extended Alpha, const TPostHocGroups& Groups, Extended n, const TPostHocError& Error) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  // Same error for every pair, so the pair indices go unused.
  const Extended se = SafeSqrt(SafeDiv(Error.MSE, n));
  return PairTable("$qnt.tukeyHSD", {"GROUPS", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, true, Groups,
                   [&](std::size_t, std::size_t, Extended d) {
                     const Extended q = std::fabs(SafeDiv(d, se));
                     const Extended p = RangeP(q, Error.DF, k);
                     return TPairResult{{q, p}, {false, true}, AtMost(p, Alpha)};
                   });
}

void RunFactorComparisons(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error,
                          bool EqualSizes) {
  // Smallest non-empty count, the common n of the Tukey HSD, Tukey B and Newman-Keuls tables.
  const Extended n = Groups.SmallestCount();
  WritePairTable(Out, ScheffeComparisons(Alpha, Groups, Error));
  // Error converts to the optional, so Bonferroni here uses the error term's MSE and df, not the
  // groups' own variances.
  WritePairTable(Out, BonferroniComparisons(Alpha, Groups, Error));
  WritePairTable(Out, FisherLSDComparisons(Alpha, Groups, Error));
  // With unequal sizes the tables that take one n are skipped, Tukey-Kramer along with them.
  if (!EqualSizes) return;
  WritePairTable(Out, TukeyHSDComparisons(Alpha, Groups, n, Error));
  WritePairTable(Out, TukeyBComparisons(Alpha, Groups, n, Error));
  WritePairTable(Out, TukeyKramerComparisons(Alpha, Groups, Error));
  WritePairTable(Out, NewmanKeulsComparisons(Alpha, Groups, n, Error));
}

}  // namespace numbra
