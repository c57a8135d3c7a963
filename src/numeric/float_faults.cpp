/*
 * Reports invalid, divide-by-zero and overflow by testing the IEEE status flags, and clears or
 * restores them around scoped work.
 */
#include "numeric/float_faults.h"

#include <cfenv>

namespace numbra {
namespace {
constexpr int kWatched = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

// Reads the flags before clearing them, so an outer fault survives the scope.
FloatFaultScope::FloatFaultScope() : saved_(std::fetestexcept(kWatched)) { std::feclearexcept(kWatched); }

FloatFaultScope::~FloatFaultScope() {
  if (saved_ != 0) std::feraiseexcept(saved_);
}

void CheckFloatFaults() {
  const int raised = std::fetestexcept(kWatched);
  if (raised == 0) return;
  // Cleared before throwing, so a later check does not report the same fault again.
  std::feclearexcept(kWatched);
  if (raised & FE_INVALID) throw EMathError(kInvalidOpMessage);
  if (raised & FE_DIVBYZERO) throw EMathError(kZeroDivideMessage);
  throw EMathError(kOverflowMessage);
}

void ClearFloatFaults() { std::feclearexcept(kWatched); }

}  // namespace numbra
