#pragma once
// Stepwise forward (3003) and backward (3004) regression: the content of their run handlers.
#include "procedures/qnt_methods.h"
#include "procedures/regression_core.h"

namespace numbra {

const TProcedureSetup& RegressionStepwiseSetup3003();
const TProcedureSetup& RegressionStepwiseSetup3004();

}  // namespace numbra
