#pragma once
// Pairwise comparisons of group means after an analysis of variance: Scheffe contrasts, Bonferroni, Fisher LSD,
// Tukey-Kramer, Newman-Keuls, Tukey B and Tukey HSD. Each routine writes one table into the report Out: a heading,
// a header row and one row per pair of groups (in group order, pairs with an empty group left out), and leaves the
// current row on the table's last row. Alpha is the significance level of the run, as a fraction.
#include <cstdint>
#include <optional>
#include <string>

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

// Scheffe: t = |d| / sqrt((1/ni + 1/nj) MSE) against sqrt((k - 1) F(1 - alpha; k - 1, dfE)).
void PostHocScheffe(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error);
// Bonferroni: t on the two groups' own pooled variance with ni + nj - 2 df, or, given an error term, on its mean
// square with its df (a factorial design, whose levels' own variances hold the other factors' effects);
// significant when p <= alpha / m.
void PostHocBonferroni(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups,
                       const std::optional<TPostHocError>& Error = std::nullopt);
// Fisher LSD: t = |d| / sqrt((1/ni + 1/nj) MSE) with dfE degrees of freedom, significant when p <= alpha.
void PostHocFisherLSD(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error);
// Tukey-Kramer: q = |d| / sqrt((1/ni + 1/nj) / 2 MSE), studentized range of k means, significant when p <= alpha.
void PostHocTukeyKramer(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error);
// Newman-Keuls: q = |d| / sqrt(MSE / n), range of the r means the pair spans in the order of the means,
// significant when p < alpha.
void PostHocNewmanKeuls(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, Extended n,
                        const TPostHocError& Error);
// Tukey B: q as Newman-Keuls, significant when q reaches the mean of the critical values of k means (Tukey HSD)
// and of the r means the pair spans (Newman-Keuls); p is the level at which that mean equals q.
void PostHocTukeyB(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, Extended n,
                   const TPostHocError& Error);
// Tukey HSD: q = |d| / sqrt(MSE / n), range of k means, significant when p <= alpha.
void PostHocTukeyHSD(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, Extended n,
                     const TPostHocError& Error);

// The number of means a pair spans in the ascending order of the means of the non-empty groups (ties keep the
// group order): the step r of Newman-Keuls and Tukey B. One entry per group, 0 for an empty group.
std::vector<std::size_t> MeanRanks(const TPostHocGroups& Groups);

// The routines in the order the analyses run them: Scheffe, Bonferroni, Fisher LSD, and, when the groups have
// equal sizes, Tukey HSD, Tukey B, Tukey-Kramer and Newman-Keuls, all on Error (Bonferroni too). One-way uses its
// own order, and Bonferroni there the groups' own variances.
void RunFactorComparisons(IOutBufSheet& Out, Extended Alpha, const TPostHocGroups& Groups, const TPostHocError& Error,
                          bool EqualSizes);

}  // namespace numbra
