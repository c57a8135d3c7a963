/*
 * Implements the shared label order: CompareLabels compares one pair, as numbers when both parse
 * and otherwise by CompareText. LabelGroups gives each distinct label one slot and sorts those
 * slots once with SortLabelsSafely. It then numbers the runs of equal labels in sorted order and
 * maps every input label to its run.
 */
#include "procedures/compare_labels.h"

#include <cmath>
#include <numeric>
#include <unordered_map>

#include "platform/locale.h"
#include "platform/text.h"

namespace numbra {

int CompareLabels(std::string_view A, std::string_view B) {
  long double a = 0, b = 0;
  if (platform::TryStrToFloat(A, a) && platform::TryStrToFloat(B, b)) return a < b ? -1 : (a > b ? 1 : 0);
  const int c = platform::CompareText(A, B);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<std::size_t> LabelGroups(const std::vector<std::string_view>& Labels, std::size_t& Count) {
  std::unordered_map<std::string_view, std::size_t> index;
  std::vector<std::string_view> distinct;
  std::vector<std::size_t> group(Labels.size());
  for (std::size_t i = 0; i < Labels.size(); ++i) {
    // A repeated label keeps the slot of its first occurrence.
    const auto [at, added] = index.emplace(Labels[i], distinct.size());
    if (added) distinct.push_back(Labels[i]);
    group[i] = at->second;
  }
  std::vector<long double> numbers;
  for (std::string_view label : distinct) {
    long double v = 0;
    // The first label that fails to parse stops the scan, so numbers holds only a parsed prefix; a
    // NaN label gives the empty result.
    if (!platform::TryStrToFloat(label, v)) break;
    if (std::isnan(v)) return {};
    numbers.push_back(v);
  }
  const bool allNumbers = numbers.size() == distinct.size();
  if (distinct.empty() || (!numbers.empty() && !allNumbers)) return {};
  // When the first label is a text, any later number still makes a mix and gives the empty result.
  if (!allNumbers)
    for (std::string_view label : distinct) {
      long double v = 0;
      if (platform::TryStrToFloat(label, v)) return {};
    }
  // The numbers parsed once; texts by CompareText, as CompareLabels compares either.
  auto compare = [&](std::size_t a, std::size_t b) {
    if (allNumbers) return numbers[a] < numbers[b] ? -1 : (numbers[a] > numbers[b] ? 1 : 0);
    return platform::CompareText(distinct[a], distinct[b]);
  };
  std::vector<std::size_t> order(distinct.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  SortLabelsSafely(order, [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  std::vector<std::size_t> groupOfDistinct(distinct.size());
  Count = 0;
  // Count grows once per run: sorted labels "2", "2.0", "10" compare equal for "2" and "2.0"
  // (group 0), and "10" becomes group 1, so Count is 2.
  for (std::size_t k = 0; k < order.size(); ++Count) {
    const std::size_t first = order[k];
    for (; k < order.size() && compare(first, order[k]) == 0; ++k) groupOfDistinct[order[k]] = Count;
  }
  for (std::size_t& g : group) g = groupOfDistinct[g];
  return group;
}

}  // namespace numbra
