#pragma once
// Ranking with averaged ties, and the widening of a data range into a chart-axis range. Shared by the rank tests
// and the regression charts.
#include "numeric/arrays.h"

namespace numbra {

// Sorts Values ascending in place, equal values in the order the exchange sort (for i < j, swap the i-th and
// j-th values when the i-th is greater) leaves them: 3, 1, 3, 2 gives the input positions 1, 3, 2, 0. Returns in
// Ranks[i] the 1-based rank of the i-th smallest value, each run of equal values sharing the average of the ranks
// it covers, and in Index[i] its 0-based input position. O(n log n).
void RankValues(a1d& Values, a1d& Ranks, a1i& Index);

// Sum over the runs of equal values of t^3 - t, for a sorted series: the tie term of the rank tests.
Extended TieTerm(const a1d& SortedValues);

// Moves each bound away from zero by the factor 1.2, then floors Lo and ceils Hi to a multiple of 10^(c - 1),
// c being the order of magnitude of the widened span. An empty span (Hi == Lo) is first opened to +-1 (or +-10 %
// of the value), so a constant series still gets an axis that shows it.
void WidenAxisRange(Extended& Lo, Extended& Hi);

}  // namespace numbra
