#pragma once
// Pairwise comparisons of group means after an analysis of variance: Scheffe contrasts, Bonferroni, Fisher LSD,
// Tukey-Kramer, Newman-Keuls, Tukey B and Tukey HSD. Each test computes one table (a heading, a header row and one
// row per pair of groups, in group order, pairs with an empty group left out); WritePairTable writes it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/out_buf_sheet.h"
#include "numeric/arrays.h"
#include "procedures/anova_common.h"

namespace numbra {

// The groups being compared, in the caller's order. The means are kept as computed about the data (not as sums
// over counts), so that large common offsets do not eat the differences.
struct TPostHocGroups {
  a1s Names;      // one label per group
  a1e Counts;     // 0 for an empty group
  a1e Means;      // NaN for an empty group
  a1e Variances;  // sample variance of each group (NaN below 2 values); used by Bonferroni only
  std::size_t NonEmpty() const;
  Extended SmallestCount() const;  // over the non-empty groups
};

// The groups reordered by the numeric value of their names (the factor codes: 1, 2, ..., 10), so that the pairs
// run in that order rather than in the order of the code texts.
TPostHocGroups InCodeOrder(const TPostHocGroups& Groups);

// The error term of the analysis the comparisons follow.
struct TPostHocError {
  Extended MSE = 0;
  Extended DF = 0;  // the error degrees of freedom of the ANOVA table
};

// One row of a comparison table: the pair, the difference of its means, the figures after it (Cells[0] in the
// third column, and so on; Percent marks the probabilities, Whole the figures written as integers when whole: the
// step r, the error df) and the verdict (none: no verdict cell).
struct TPairRow {
  std::string Pair;  // "1 vs 2"
  Extended Difference = 0;
  std::vector<std::optional<Extended>> Cells;
  std::vector<bool> Percent;
  std::optional<bool> Significant;
  std::vector<bool> Whole;
};

// A comparison table as the report shows it: its heading, the header row's keys (a leading "=" marks a text
// written as it stands), whether the header row has a border above it, Bonferroni's level per pair (written above
// the header as "Alpha/N") and one row per pair.
struct TPairTable {
  std::string Heading;
  a1s HeaderKeys;
  bool BorderedHeader = false;
  std::optional<Extended> PairLevel;
  std::vector<TPairRow> Rows;
};

// The tables, each at level Alpha (a fraction) on the error term of the analysis.
// Scheffe: t = |d| / sqrt((1/ni + 1/nj) MSE) against sqrt((k - 1) F(1 - alpha; k - 1, dfE)).
TPairTable ScheffeComparisons(Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error);
// Bonferroni: t on the two groups' own pooled variance with ni + nj - 2 df, or, given an error term, on its mean
// square with its df (a factorial design, whose levels' own variances hold the other factors' effects);
// significant when p <= alpha / m.
TPairTable BonferroniComparisons(Extended Alpha, const TPostHocGroups& Groups,
                                 const std::optional<TPostHocError>& Error = std::nullopt);
// Fisher LSD: t = |d| / sqrt((1/ni + 1/nj) MSE) with dfE degrees of freedom, significant when p <= alpha.
TPairTable FisherLSDComparisons(Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error);
// Tukey-Kramer: q = |d| / sqrt((1/ni + 1/nj) / 2 MSE), studentized range of k means, significant when p <= alpha.
TPairTable TukeyKramerComparisons(Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error);
// Newman-Keuls: q = |d| / sqrt(MSE / n), range of the r means the pair spans in the order of the means,
// significant when p < alpha.
TPairTable NewmanKeulsComparisons(Extended Alpha, const TPostHocGroups& Groups, Extended n,
                                  const TPostHocError& Error);
// Tukey B: q as Newman-Keuls, significant when q reaches the mean of the critical values of k means (Tukey HSD)
// and of the r means the pair spans (Newman-Keuls); p is the level at which that mean equals q.
TPairTable TukeyBComparisons(Extended Alpha, const TPostHocGroups& Groups, Extended n, const TPostHocError& Error);
// Tukey HSD: q = |d| / sqrt(MSE / n), range of k means, significant when p <= alpha.
TPairTable TukeyHSDComparisons(Extended Alpha, const TPostHocGroups& Groups, Extended n, const TPostHocError& Error);

// Writes one table into Out, leaving the current row on its last row.
void WritePairTable(IOutBufSheet& Out, const TPairTable& Table);

// The number of means a pair spans in the ascending order of the means of the non-empty groups (ties keep the
// group order): the step r of Newman-Keuls and Tukey B. One entry per group, 0 for an empty group.
std::vector<std::size_t> MeanRanks(const TPostHocGroups& Groups);

// The tables written into Out in the order the factorial analyses run them: Scheffe, Bonferroni, Fisher LSD, and, when the groups have
// equal sizes, Tukey HSD, Tukey B, Tukey-Kramer and Newman-Keuls, all on Error (Bonferroni too). One-way uses its
// own order, and Bonferroni there the groups' own variances.
void RunFactorComparisons(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error,
                          bool EqualSizes);

}  // namespace numbra
