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

constexpr std::int32_t kTableWidth = 8;

Extended RangeP(Extended q, Extended df, Extended r) {
  if (!std::isfinite(q) || !std::isgreater(df, 0.0L)) return kNaN;
  return ValueOrNaN([&] { return StudentizedRangeP(q, df, r); });
}

// The usable degrees of freedom of the studentized range (at least 1, as StudentizedRangeP demands).
bool RangeDF(Extended df) { return std::isgreaterequal(df, 1.0L); }

Extended RangeCritical(Extended alpha, Extended df, Extended r) {
  if (!RangeDF(df)) return kNaN;
  return ValueOrNaN([&] { return StudentizedRangeCritical(alpha, df, r); });
}

// Tukey B's p: the level at which the mean of the critical values of k and of r means equals q.
Extended MeanCriticalP(Extended q, Extended df, Extended r, Extended k) {
  if (!std::isfinite(q) || !RangeDF(df)) return kNaN;
  return ValueOrNaN([&] { return StudentizedRangeMeanCriticalLevel(q, df, r, k); });
}

Extended TwoSidedP(Extended t, Extended df) {
  if (!std::isfinite(t) || !std::isgreater(df, 0.0L)) return kNaN;
  return ValueOrNaN([&] { return TTwoTailP(t, df); });
}

void ThinBottomBorder(IOutBufSheet& Out) {
  Out.SetRangeBorders(TBufRect{0, 0, kTableWidth, 1}, bsBottom, MakeBorderLine(0, 1));
}

// The columns of one pair after the difference: Cells[0] goes to column 2 and so on; Percent marks the
// probabilities. Verdict empty: no verdict cell.
struct TPairResult {
  std::vector<std::optional<Extended>> Cells;
  std::vector<bool> Percent;
  std::optional<bool> Significant;
  std::vector<bool> Whole = {};  // written as integers (the step r, the error df)
};

using TPairTest = std::function<TPairResult(std::size_t i, std::size_t j, Extended d)>;

// The common frame of every table: heading, optional border and extra row, the header row, one row per pair.
void WritePairTable(IOutBufSheet& out, const std::string& Heading, const a1s& HeaderKeys, bool BorderedHeader,
                    const std::function<void()>& BeforeHeader, const TPostHocGroups& Groups,
                    const TPairTest& Test) {
  out.NextRow(1);
  WriteBlockHeader(out, Heading, kTableWidth);
  if (BeforeHeader) BeforeHeader();
  if (BorderedHeader) ThinBottomBorder(out);
  for (std::size_t c = 0; c < HeaderKeys.size(); ++c) {
    const std::string& key = HeaderKeys[c];
    if (!key.empty() && key[0] == '=')
      out.WriteText(static_cast<std::int32_t>(c), 0, key.substr(1), fsItalic, 0);
    else
      WriteKeyCell(out, static_cast<std::int32_t>(c), 0, key, fsItalic, 0);
  }
  out.StyleRange(TBufRect{0, 0, kTableWidth, 1}, 1, static_cast<std::int8_t>(haCenter), fsItalic);
  const std::size_t k = Groups.Counts.size();
  for (std::size_t i = 0; i + 1 < k; ++i) {
    for (std::size_t j = i + 1; j < k; ++j) {
      if (!(Groups.Counts[i] > 0) || !(Groups.Counts[j] > 0)) continue;
      out.NextRow(1);
      out.WriteLiteralText(0, 0, platform::Format("%s vs %s", {Groups.Names[i], Groups.Names[j]}), 0, 0);
      const Extended d = Groups.Means[i] - Groups.Means[j];
      out.WriteNumber(1, 0, d, false);
      const TPairResult r = Test(i, j, d);
      std::int32_t col = 2;
      for (std::size_t c = 0; c < r.Cells.size(); ++c, ++col) {
        if (!r.Cells[c]) continue;
        if (c < r.Whole.size() && r.Whole[c] && std::isfinite(*r.Cells[c]) && *r.Cells[c] == std::trunc(*r.Cells[c]))
          out.WriteInteger(col, 0, static_cast<std::int64_t>(*r.Cells[c]), false);
        else
          out.WriteNumber(col, 0, *r.Cells[c], c < r.Percent.size() && r.Percent[c]);
      }
      if (r.Significant)
        WriteKeyCell(out, col, 0, *r.Significant ? "qnt.posthoc.significant" : "qnt.posthoc.not_significant", fsItalic, 0);
    }
  }
  out.SetRowBorder(1, 0, bsBottom);
}

// A NaN probability is never significant.
bool AtMost(Extended p, Extended limit) { return std::islessequal(p, limit); }

Extended PairSE(const TPostHocGroups& g, std::size_t i, std::size_t j, Extended mse) {
  return SafeSqrt((1 / g.Counts[i] + 1 / g.Counts[j]) * mse);
}

}  // namespace

std::size_t TPostHocGroups::NonEmpty() const {
  return static_cast<std::size_t>(std::count_if(Counts.begin(), Counts.end(), [](Extended c) { return c > 0; }));
}

Extended TPostHocGroups::SmallestCount() const {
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
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return code(a) < code(b); });
  TPostHocGroups sorted;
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
  for (std::size_t g = 0; g < Groups.Counts.size(); ++g)
    if (Groups.Counts[g] > 0) order.push_back(g);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return std::isless(Groups.Means[a], Groups.Means[b]); });
  std::vector<std::size_t> rank(Groups.Counts.size(), 0);
  for (std::size_t r = 0; r < order.size(); ++r) rank[order[r]] = r + 1;
  return rank;
}

void PostHocScheffe(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  const Extended fq = FCritical(Alpha, Error.DF, k - 1);
  const Extended s = SafeSqrt((k - 1) * fq);
  const std::string critical = "=" + FormatLangText("CRIT_CORR", {static_cast<double>(Alpha * 100)}, true);
  WritePairTable(Out, "$qnt.sheffecontr", {"qnt.GvsG", "RANK_DIFF", "STATS", critical, "qnt.acceptedQ"}, false, nullptr,
                 Groups, [&](std::size_t i, std::size_t j, Extended d) {
                   const Extended t = std::fabs(SafeDiv(d, PairSE(Groups, i, j, Error.MSE)));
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
  if (!(df > 0)) return {kNaN, df};
  // A group of one value adds nothing to the pooled sum of squares.
  const Extended ssi = ni > 1 ? (ni - 1) * Groups.Variances[i] : 0;
  const Extended ssj = nj > 1 ? (nj - 1) * Groups.Variances[j] : 0;
  const Extended se = SafeSqrt((1 / ni + 1 / nj) * (ssi + ssj) / df);
  return {std::isgreater(se, 0.0L) ? std::fabs(d) / se : kNaN, df};
}

}  // namespace

void PostHocBonferroni(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups,
                       const std::optional<TPostHocError>& Error) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  const Extended m = k * (k - 1) / 2;
  const Extended limit = SafeDiv(Alpha, m);
  auto alphaRow = [&] {
    Out.WriteText(0, 0, "Alpha/N", fsItalic, 0);
    Out.WriteNumber(1, 0, limit, true);
    ThinBottomBorder(Out);
    Out.NextRow(1);
  };
  WritePairTable(Out, "$qnt.bonferroni_diff", {"GROUPS", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, true, alphaRow,
                 Groups, [&](std::size_t i, std::size_t j, Extended d) {
                   Extended t = kNaN, df = kNaN;
                   if (Error) {
                     const Extended se = PairSE(Groups, i, j, Error->MSE);
                     if (std::isgreater(se, 0.0L)) t = std::fabs(d) / se;
                     df = Error->DF;
                   } else {
                     std::tie(t, df) = PooledPairT(Groups, i, j, d);
                   }
                   const Extended p = std::isnan(t) ? kNaN : TwoSidedP(t, df);
                   TPairResult r{{t, p}, {false, true}, std::nullopt};
                   if (!std::isnan(p)) r.Significant = AtMost(p, limit);
                   return r;
                 });
}

void PostHocFisherLSD(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error) {
  WritePairTable(Out, "Fisher LSD", {"qnt.GvsG", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, false, nullptr, Groups,
                 [&](std::size_t i, std::size_t j, Extended d) {
                   const Extended t = std::fabs(SafeDiv(d, PairSE(Groups, i, j, Error.MSE)));
                   const Extended p = TwoSidedP(t, Error.DF);
                   return TPairResult{{t, p}, {false, true}, AtMost(p, Alpha)};
                 });
}

void PostHocTukeyKramer(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  WritePairTable(Out, "$qnt.tukey_kramer", {"GROUPS", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, true, nullptr,
                 Groups, [&](std::size_t i, std::size_t j, Extended d) {
                   const Extended se =
                       SafeSqrt((1 / Groups.Counts[i] + 1 / Groups.Counts[j]) / 2 * Error.MSE);
                   const Extended q = std::fabs(SafeDiv(d, se));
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
    if (!ofK_) ofK_ = RangeCritical(alpha_, df_, k_);
    auto it = cache_.find(r);
    if (it == cache_.end()) {
      const Extended steps = static_cast<Extended>(r);
      it = cache_.emplace(r, (*ofK_ + (steps == k_ ? *ofK_ : RangeCritical(alpha_, df_, steps))) / 2).first;
    }
    return it->second;
  }

 private:
  Extended alpha_, df_, k_;
  std::optional<Extended> ofK_;
  std::map<std::size_t, Extended> cache_;
};

// Newman-Keuls and Tukey B: the same table, with the step r from the order of the means. Newman-Keuls is
// significant when the p of the range of r means is below the level; Tukey B when q reaches the mean of the two
// critical values, and its p is the level at which that mean equals q.
void WriteOrderedMeansTable(IOutBufSheet& Out, Extended Alpha, const std::string& Heading,
                            const TPostHocGroups& Groups, Extended n, const TPostHocError& Error, bool TukeyB) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  const std::vector<std::size_t> rank = MeanRanks(Groups);
  const Extended se = SafeSqrt(SafeDiv(Error.MSE, n));
  TTukeyBCritical critical(Alpha, Error.DF, k);
  WritePairTable(Out, Heading, {"GROUPS", "RANK_DIFF", "STATS", "DF", "qnt.df_error", "PROB", "qnt.acceptedQ"}, true,
                 nullptr, Groups, [&](std::size_t i, std::size_t j, Extended d) {
                   const Extended q = std::fabs(SafeDiv(d, se));
                   const std::size_t lo = std::min(rank[i], rank[j]);
                   const std::size_t hi = std::max(rank[i], rank[j]);
                   const std::size_t steps = hi - lo + 1;
                   const Extended r = static_cast<Extended>(steps);
                   const Extended p = TukeyB ? MeanCriticalP(q, Error.DF, r, k) : RangeP(q, Error.DF, r);
                   const bool significant = TukeyB ? std::isgreaterequal(q, critical(steps)) : std::isless(p, Alpha);
                   return TPairResult{{q, r, Error.DF, p}, {false, false, false, true}, significant, {false, true, true}};
                 });
}

}  // namespace

void PostHocNewmanKeuls(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, Extended n,
                        const TPostHocError& Error) {
  WriteOrderedMeansTable(Out, Alpha, "$qnt.neuman_keuls", Groups, n, Error, false);
}

void PostHocTukeyB(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, Extended n,
                   const TPostHocError& Error) {
  WriteOrderedMeansTable(Out, Alpha, "$qnt.tukey_B", Groups, n, Error, true);
}

void PostHocTukeyHSD(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, Extended n,
                     const TPostHocError& Error) {
  const Extended k = static_cast<Extended>(Groups.NonEmpty());
  const Extended se = SafeSqrt(SafeDiv(Error.MSE, n));
  WritePairTable(Out, "$qnt.tukeyHSD", {"GROUPS", "RANK_DIFF", "STATS", "PROB", "qnt.acceptedQ"}, true, nullptr, Groups,
                 [&](std::size_t, std::size_t, Extended d) {
                   const Extended q = std::fabs(SafeDiv(d, se));
                   const Extended p = RangeP(q, Error.DF, k);
                   return TPairResult{{q, p}, {false, true}, AtMost(p, Alpha)};
                 });
}

void RunFactorComparisons(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error,
                          bool EqualSizes) {
  const Extended n = Groups.SmallestCount();
  PostHocScheffe(Out, Alpha, Groups, Error);
  PostHocBonferroni(Out, Alpha, Groups, Error);
  PostHocFisherLSD(Out, Alpha, Groups, Error);
  if (!EqualSizes) return;
  PostHocTukeyHSD(Out, Alpha, Groups, n, Error);
  PostHocTukeyB(Out, Alpha, Groups, n, Error);
  PostHocTukeyKramer(Out, Alpha, Groups, Error);
  PostHocNewmanKeuls(Out, Alpha, Groups, n, Error);
}

}  // namespace numbra
