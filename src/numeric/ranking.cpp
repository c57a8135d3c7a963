#include "numeric/ranking.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "numeric/series_stats.h"

namespace numbra {

void RankValues(a1d& Values, a1d& Ranks, a1i& Index) {
  const std::size_t n = Values.size();
  Index.resize(n);
  std::iota(Index.begin(), Index.end(), 0);
  // A stable sort keeps equal values in input order, as an exchange sort that never swaps equal values does.
  std::stable_sort(Index.begin(), Index.end(), [&](std::int32_t a, std::int32_t b) { return Values[a] < Values[b]; });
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
