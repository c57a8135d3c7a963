#pragma once
// Series built from plain values for the kernels' tests.
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/sdata.h"

namespace numbra {

// A series holding only its values and their count.
inline SData Sample(const a1d& values) {
  SData s;
  s.Values = values;
  s.Count = static_cast<std::int32_t>(values.size());
  return s;
}

}  // namespace numbra
