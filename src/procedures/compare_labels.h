#pragma once
// The order of category labels shared by the chi-square tables and the frequency tables: two labels that both read
// as numbers compare as numbers ("2" before "10"), any other pair as texts without regard to case.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

namespace numbra {

// -1, 0 or 1. Both labels numbers in the default format: their numeric order, no tolerance. Otherwise the texts
// compared without regard to case over their whole lengths ("2" and "a" compare as texts).
int CompareLabels(std::string_view A, std::string_view B);

// Sorts Items by Less with a merge sort that stays inside the vector whatever Less answers: labels that mix
// numbers and texts need not be ordered consistently ("1a" < "9" < "10" < "1a"), which a sort that trusts its
// comparison could run past the end on. Items that compare equal keep their order.
template <class T, class LessFn>
void SortLabelsSafely(std::vector<T>& Items, LessFn Less) {
  std::vector<T> buffer(Items.size());
  for (std::size_t width = 1; width < Items.size(); width *= 2) {
    for (std::size_t lo = 0; lo < Items.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, Items.size());
      const std::size_t hi = std::min(lo + 2 * width, Items.size());
      auto first = std::make_move_iterator(Items.begin());
      std::merge(first + lo, first + mid, first + mid, first + hi, buffer.begin() + lo,
                 [&Less](const T& a, const T& b) { return Less(a, b); });
    }
    Items.swap(buffer);
  }
}

// The labels in the groups that sorting them by CompareLabels and cutting the sorted list into runs of equal
// labels gives: Group[i] is the group of Labels[i], the groups numbered in sorted order, Count of them. When the
// labels are all numbers or all texts their order is consistent, and the groups come from the distinct labels
// alone (one pass and a sort of those), each group's labels in their given order as a stable sort leaves them.
// Labels that mix numbers and texts (or none at all) give an empty vector: only sorting them all tells their order.
std::vector<std::size_t> LabelGroups(const std::vector<std::string_view>& Labels, std::size_t& Count);

}  // namespace numbra
