#pragma once
// Best subsets (3006) and simultaneous (3007) regression: the content of their run handlers.
#include "procedures/qnt_methods.h"

namespace numbra {

// Best subsets fits all 2^k - 1 subsets: 20 predictors (about a million fits) take about 10 seconds, and each
// one more doubles the time, so beyond 21 (about 20 seconds, well within a minute) the run is refused.
inline constexpr std::int32_t kBestSubsetMaxPredictors = 21;

const TProcedureSetup& RegressionBestSubsetSetup3006();
const TProcedureSetup& RegressionSimultaneousSetup3007();

}  // namespace numbra
