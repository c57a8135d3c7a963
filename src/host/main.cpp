// The `numbra` command.
#include <iostream>
#include <string>
#include <vector>

#include "host/host.h"

int main(int argc, char** argv) {
  // Drops the program name in argv[0], so RunHost sees only the arguments after it.
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status = numbra::host::RunHost(args, std::cout, std::cerr);
  // Flushes the report output before the status is returned.
  std::cout.flush();
  return status;
}
