#pragma once
// Columns read with their missing entries kept (so that observations stay matched) still drop a column that holds
// no value at all, together with its name, as the readers drop a column left empty.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace numbra {

template <class Column, class IsMissingFn>
void DropEmptyColumns(std::vector<Column>& Columns, std::vector<std::string>& Names, IsMissingFn IsMissing) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < Columns.size(); ++k) {
    bool any = false;
    for (const auto& v : Columns[k]) any = any || !IsMissing(v);
    if (!any) continue;
    if (kept != k) {
      Columns[kept] = std::move(Columns[k]);
      if (k < Names.size()) Names[kept] = std::move(Names[k]);
    }
    ++kept;
  }
  Columns.resize(kept);
  if (Names.size() > kept) Names.resize(kept);
}

}  // namespace numbra
