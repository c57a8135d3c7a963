#include "procedures/series_input.h"

#include <cstddef>
#include <utility>
#include <variant>

#include "frame/globals.h"
#include "platform/locale.h"

namespace numbra {

bool TypedNumber(std::size_t Row, long double& Value) {
  const std::string ref = RowReference(Row);
  return !ref.empty() && ref[0] != '@' && platform::TryStrToFloat(ref, Value);
}

std::int32_t AdvOptItemIndex(std::size_t Index, std::int32_t Default) {
  if (Index >= AdvOptValues.size()) return Default;
  const TVariant& v = AdvOptValues[Index].ItemIndex;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int32_t>(*d);
  return Default;
}

a1d PointNumbers(std::size_t N) {
  a1d x(N);
  for (std::size_t i = 0; i < N; ++i) x[i] = static_cast<double>(i + 1);
  return x;
}

TMeanAndSS MeanAndSS(const a1d& Values) {
  TMeanAndSS r;
  if (Values.empty()) return r;
  Extended sum = 0;
  for (double v : Values) sum += v;
  r.Mean = sum / static_cast<Extended>(Values.size());
  for (double v : Values) r.SS += (v - r.Mean) * (v - r.Mean);
  return r;
}

a1d LagDifferences(a1d Values, std::size_t Lag, std::size_t Passes) {
  for (std::size_t pass = 0; pass < Passes; ++pass) {
    if (Lag == 0 || Values.size() <= Lag) return {};
    for (std::size_t i = Values.size() - 1; i >= Lag; --i) Values[i] -= Values[i - Lag];
    Values.erase(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Lag));
  }
  return Values;
}

}  // namespace numbra
