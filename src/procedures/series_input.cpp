#include "procedures/series_input.h"

#include <string_view>
#include <variant>

#include "frame/globals.h"
#include "platform/locale.h"

namespace numbra {

bool TypedNumber(std::size_t Row, long double& Value) {
  const std::string ref = RowReference(Row);
  return !ref.empty() && ref[0] != '@' && platform::TryStrToFloat(ref, Value);
}

bool AdvOptNumber(std::size_t Index, double Default, double& Value, std::string& Text) {
  Value = Default;
  Text = platform::FloatToStr(Default);
  if (Index >= AdvOptValues.size()) return true;
  const TVariant& v = AdvOptValues[Index].Value;
  if (const auto* d = std::get_if<double>(&v)) {
    Value = *d;
    Text = platform::FloatToStr(*d);
    return true;
  }
  if (const auto* i = std::get_if<std::int32_t>(&v)) {
    Value = *i;
    Text = platform::IntToStr(*i);
    return true;
  }
  if (const auto* b = std::get_if<bool>(&v)) {
    Text = *b ? "True" : "False";
    return false;
  }
  if (const auto* s = std::get_if<std::string>(&v)) {
    const std::size_t first = s->find_first_not_of(" \t");
    if (first == std::string::npos) return true;  // an empty field keeps the default
    const std::size_t last = s->find_last_not_of(" \t");
    Text = *s;
    return platform::TryStrToFloat(std::string_view(*s).substr(first, last - first + 1), Value);
  }
  return true;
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

}  // namespace numbra
