#include "numeric/ranking.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "numeric/series_stats.h"

namespace numbra {

namespace {

// Counts at the positions 0..N-1 (a Fenwick tree): how many lie below a position, and where the r-th lies.
class TCountTree {
 public:
  explicit TCountTree(std::size_t N) : tree_(N + 1, 0) {}
  void Add(std::size_t Position, std::int64_t Delta) {
    for (std::size_t i = Position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += Delta;
    total_ += Delta;
  }
  std::size_t Below(std::size_t Position) const {
    std::int64_t count = 0;
    for (std::size_t i = Position; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return static_cast<std::size_t>(count);
  }
  // The position of the count with R counts below it (0-based R < Total).
  std::size_t Find(std::size_t R) const {
    std::size_t at = 0;
    auto left = static_cast<std::int64_t>(R);
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2)
      if (at + step < tree_.size() && tree_[at + step] <= left) {
        at += step;
        left -= tree_[at];
      }
    return at;
  }
  std::size_t Total() const { return static_cast<std::size_t>(total_); }

 private:
  std::vector<std::int64_t> tree_;
  std::int64_t total_ = 0;
};

// Puts the E input positions of a run of equal values, given ascending, in the order the exchange sort of
// RankValues leaves them; Smaller counts the positions of every smaller value.
// Among the values up to this one (m smaller), each pass of that sort takes out the smallest value left. A copy
// of this value moves only while it is the first of them, onto the place of the first smaller value; so, once
// the first copy is reached, the copies that have been reached form a queue: a smaller value's place passes the
// front copy to the back, a copy met at its own place joins at the back. The queue is rotated by the smaller
// values between two copies (and after the last copy before place m), and its final order is found by undoing
// the rotations from the end, the back copy leaving at each step. Copies at places m and beyond never move.
void OrderLikeExchangeSort(std::int32_t* Positions, std::size_t E, const TCountTree& Smaller) {
  const std::size_t m = Smaller.Total();
  std::vector<std::size_t> place(E);  // each copy's place among the values up to this one, ascending
  std::size_t reached = 0;             // copies placed before m
  for (std::size_t t = 0; t < E; ++t) {
    place[t] = Smaller.Below(static_cast<std::size_t>(Positions[t])) + t;
    if (place[t] < m) ++reached;
  }
  std::vector<std::int32_t> queue(reached);
  if (reached > 0) {
    TCountTree present(reached);
    for (std::size_t i = 0; i < reached; ++i) present.Add(i, 1);
    std::size_t front = 0;
    for (std::size_t size = reached; size > 0; --size) {
      // The rotation while the queue held `size` copies: the smaller values up to the next copy, or up to m.
      const std::size_t next = size < reached ? place[size] : m;
      const std::size_t turns = (next - place[size - 1] - 1) % size;
      const std::size_t r = (present.Below(front) + size - turns) % size;
      front = present.Find(r);
      const std::size_t back = present.Find((r + size - 1) % size);
      queue[back] = Positions[size - 1];
      present.Add(back, -1);
    }
  }
  std::vector<std::int32_t> ordered;
  ordered.reserve(E);
  std::size_t fromQueue = 0, unmoved = reached;
  for (std::size_t x = m; x < m + E; ++x)
    ordered.push_back(unmoved < E && place[unmoved] == x ? Positions[unmoved++] : queue[fromQueue++]);
  std::copy(ordered.begin(), ordered.end(), Positions);
}

}  // namespace

void RankValues(a1d& Values, a1d& Ranks, a1i& Index) {
  const std::size_t n = Values.size();
  Index.resize(n);
  std::iota(Index.begin(), Index.end(), 0);
  // Ascending by value, equal values first in input order; then each run of equal values in the order the
  // exchange sort (for i < j, swap when the i-th value is greater than the j-th) leaves it.
  std::stable_sort(Index.begin(), Index.end(), [&](std::int32_t a, std::int32_t b) { return Values[a] < Values[b]; });
  TCountTree smaller(n);
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    while (j < n && Values[Index[j]] == Values[Index[i]]) ++j;
    if (j - i > 1) OrderLikeExchangeSort(&Index[i], j - i, smaller);
    for (std::size_t k = i; k < j; ++k) smaller.Add(static_cast<std::size_t>(Index[k]), 1);
    i = j;
  }
  a1d sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = Values[Index[i]];
  Values = std::move(sorted);
  Ranks.resize(n);
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && Values[j] == Values[i]) ++j;
    // Positions i..j-1 hold ranks i+1..j; each gets their average.
    const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
    for (std::size_t k = i; k < j; ++k) Ranks[k] = rank;
    i = j;
  }
}

Extended TieTerm(const a1d& SortedValues) {
  Extended sum = 0;
  std::size_t i = 0;
  while (i < SortedValues.size()) {
    std::size_t j = i + 1;
    while (j < SortedValues.size() && SortedValues[j] == SortedValues[i]) ++j;
    const Extended t = static_cast<Extended>(j - i);
    sum += t * t * t - t;
    i = j;
  }
  return sum;
}

void WidenAxisRange(Extended& Lo, Extended& Hi) {
  if (Hi == Lo) {
    const Extended half = Lo == 0 ? 1.0L : std::fabs(Lo) / 10;
    Lo -= half;
    Hi += half;
  }
  if (Lo > 0) Lo /= 1.2L;
  else if (Lo < 0) Lo *= 1.2L;
  if (Hi > 0) Hi *= 1.2L;
  else if (Hi < 0) Hi /= 1.2L;
  const auto c = static_cast<std::int8_t>(std::trunc(std::log10(Hi - Lo)));
  Lo = FloorToDigit(static_cast<std::int8_t>(c - 1), Lo);
  Hi = CeilToDigit(static_cast<std::int8_t>(c - 1), Hi);
}

}  // namespace numbra
