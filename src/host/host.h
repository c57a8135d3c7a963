#pragma once
// The `numbra` host: loads libnumbra.so from its own folder, calls its exports by name and plays the spreadsheet
// program (loading the user's workbooks, saving the report workbooks the library made).
#include <ostream>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace numbra::host {

// Exit statuses.
constexpr int kExitReport = 0;
constexpr int kExitInternal = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoReport = 3;
constexpr int kExitPartialReport = 4;  // a report was saved, but the analysis stopped with an error before its end

// Runs one command line (without the program name); returns the exit status.
int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace numbra::host
