#pragma once
// The significance levels a user can choose and the process-wide choice. Start-up and the options dialog set the
// choice; a procedure passes the level it means to the numeric routines, which never read it.
#include <array>
#include <cstdint>

namespace numbra {

// Significance levels in percent; alpha = value / 100.
inline constexpr std::array<double, 5> ReliabilityLevels = {10, 5, 2, 1, 0.1};

// Index into ReliabilityLevels (1 = 5 %). Start-up clamps it to 0..4.
inline std::int32_t ReliabilityLevel = 1;

// The chosen level as a fraction (0.05 by default); an index outside 0..4 is taken as the nearest bound.
inline double GlobalSignificanceLevel() {
  std::int32_t i = ReliabilityLevel;
  if (i < 0) i = 0;
  if (i > 4) i = 4;
  return ReliabilityLevels[static_cast<std::size_t>(i)] / 100.0;
}

}  // namespace numbra
