#include "procedures/compare_labels.h"

#include "platform/locale.h"
#include "platform/text.h"

namespace numbra {

int CompareLabels(std::string_view A, std::string_view B) {
  long double a = 0, b = 0;
  if (platform::TryStrToFloat(A, a) && platform::TryStrToFloat(B, b)) return a < b ? -1 : (a > b ? 1 : 0);
  const int c = platform::CompareText(A, B);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace numbra
