// The host's command line on arbitrary arguments (the input split at zero bytes): it is parsed into options or
// refused with a UsageError naming the argument, and the report file names it gives are formed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace host = numbra::host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  try {
    const host::HostOptions o = host::ParseCommandLine(args);
    (void)host::ReportFileName(o.out, 1);
    (void)host::ReportFileName(o.out, 3);
  } catch (const host::UsageError&) {
  }
  return 0;
}
