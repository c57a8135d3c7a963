#pragma once
// Factorial analysis of variance with fixed or random factors: 2004 (two-way, with the randomized block design
// as an option) and 2005 (three-way), with the content of their run handlers.
#include <array>
#include <cstddef>

#include "procedures/anova_common.h"
#include "procedures/qnt_methods.h"

namespace numbra {

inline constexpr std::size_t kAnovaOptNoInteraction = 0;  // Boolean, default False (2004 only)

const TProcedureSetup& AnovaTwoWaySetup2004();
const TProcedureSetup& AnovaThreeWaySetup2005();

// The error term of one F test: a mean square (possibly a sum and difference of three) and its degrees of
// freedom, chosen from the factor types by the expected mean squares of the design.
struct TErrorTerm {
  Extended MS = 0;
  Extended DF = 0;
  bool Composite = false;
};

// The error terms of the three-way design. Effects are indexed A, B, C, AB, AC, BC, ABC; MS and DF hold the
// effects' mean squares and degrees of freedom in that order, followed by the error's.
std::array<TErrorTerm, 7> ThreeWayErrorTerms(const std::array<bool, 3>& Fixed, const std::array<Extended, 8>& MS,
                                             const std::array<Extended, 8>& DF);

}  // namespace numbra
