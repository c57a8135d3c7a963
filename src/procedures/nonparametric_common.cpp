#include "procedures/nonparametric_common.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/globals.h"
#include "frame/messages.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace {
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
}

std::string NPSSeriesName(const std::string& Label, std::size_t Index, const std::string& Reference) {
  if (LabelsInFirstRow && !Label.empty() && Label != Reference) return Label;
  return FormatLangText("SERIES_N", {static_cast<int>(Index + 1)}, true);
}

std::size_t CountPresent(const a1d& Values) {
  return static_cast<std::size_t>(std::count_if(Values.begin(), Values.end(), [](double v) { return !std::isnan(v); }));
}

}  // namespace numbra
