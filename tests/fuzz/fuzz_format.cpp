// Format on an arbitrary pattern with arbitrary arguments: it either formats or raises EConvertError, never reads
// an argument that was not given.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/format.h"
#include "platform/locale.h"

namespace pf = numbra::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string pattern = in.ConsumeRandomLengthString(256);
  pf::FormatArgs args;
  const int count = in.ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: args.emplace_back(in.ConsumeIntegral<long long>()); break;
      case 1: args.emplace_back(in.ConsumeIntegral<unsigned long long>()); break;
      case 2: args.emplace_back(in.ConsumeFloatingPoint<double>()); break;
      default: args.emplace_back(in.ConsumeRandomLengthString(64)); break;
    }
  }
  try {
    (void)pf::Format(pattern, args);
  } catch (const pf::EConvertError&) {
  }
  return 0;
}
