#pragma once
// The significance levels a user can choose. The process-wide choice is the frame's (frame/globals.h); a
// procedure passes the level of its run to the numeric routines.
#include <array>
#include <cstdint>

namespace numbra {

// Significance levels in percent; alpha = value / 100.
inline constexpr std::array<double, 5> ReliabilityLevels = {10, 5, 2, 1, 0.1};


}  // namespace numbra
