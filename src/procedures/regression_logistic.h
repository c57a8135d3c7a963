#pragma once
// Binary logistic regression (3005): the content of its run handler.
#include "procedures/qnt_methods.h"

namespace numbra {

inline constexpr std::size_t kRegLogOptMaxIter = 0;   // real, default 20, a whole number in 5..10000
inline constexpr std::size_t kRegLogOptShowIter = 1;  // Boolean, default True
inline constexpr std::int32_t kRegLogMinIter = 5;
inline constexpr std::int32_t kRegLogMaxIter = 10000;

const TProcedureSetup& RegressionLogisticSetup3005();

}  // namespace numbra
