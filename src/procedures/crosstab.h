#pragma once
// Cross tabulation (procedure 1010): the weighted joint counts of two numeric coded variables per layer, with the
// shares of each cell in its row, its column and the layer's total.
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& CrossTabSetup1010();

}  // namespace numbra
