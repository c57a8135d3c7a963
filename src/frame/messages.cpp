#include "frame/messages.h"

#include "frame/catalogue.h"

namespace numbra {

std::string ApplyTextEscapes(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  // Backslash + n, either case.
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\\' && i + 1 < S.size() && (S[i + 1] == 'n' || S[i + 1] == 'N')) {
      out += "\r\n";
      ++i;
    } else {
      out += S[i];
    }
  }
  std::string result;
  result.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == ' ') {
      result += ' ';
      ++i;
    } else {
      result += out[i];
    }
  }
  return result;
}

}  // namespace numbra
