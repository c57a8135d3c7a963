#pragma once
// Best subsets (3006) and simultaneous (3007) regression: the content of their run handlers.
#include <vector>

#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The search for the best subsets is cheap (about 2^k short sweeps), but every one of them is a possible step of
// the report, so the run stays bounded: beyond 21 predictors it is refused.
inline constexpr std::int32_t kBestSubsetMaxPredictors = 21;

// The deviation cross products about the means of the predictors 0..K-1 and the dependent K.
struct TSubsetCrossProducts {
  std::int32_t K = 0;
  std::vector<Extended> Means;
  std::vector<std::vector<Extended>> Dev;  // (K + 1) x (K + 1); Dev[K][K] is the total sum of squares
  a2d Columns;                             // the variables themselves, for the QR test of collinearity
};
// Variables: the predictors, then the dependent, each of the same length.
TSubsetCrossProducts DeviationCrossProducts(const a2d& Variables);

// For each size 1..MaxSize (index 0 unused) the subset of that many predictors (1-based positions, ascending)
// with the largest R2 among those that can be fitted, the earlier in lexicographic order on ties (R2 within
// 1e-12, the rounding of two fits of one model); empty when none of that size can be fitted. The two give the
// same subsets: BestSubsetsByRefits inverts the block of each subset anew, BestSubsetsBySweeps reaches each
// subset by one sweep from its parent and refits only those near the best of their size.
std::vector<a1i> BestSubsetsByRefits(const TSubsetCrossProducts& D, std::int32_t MaxSize);
std::vector<a1i> BestSubsetsBySweeps(const TSubsetCrossProducts& D, std::int32_t MaxSize);

const TProcedureSetup& RegressionBestSubsetSetup3006();
const TProcedureSetup& RegressionSimultaneousSetup3007();

}  // namespace numbra
