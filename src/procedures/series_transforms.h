#pragma once
// Time-series transforms: the three-point moving average (5002), removing the mean (5004), differences (5005),
// simple exponential smoothing (5006) and the direct and inverse fast Fourier transform (5007, 5008).
#include <vector>

#include "procedures/qnt_methods.h"

namespace numbra {

// Positions of the advanced options of 5005 and 5006.
inline constexpr std::size_t kDiffOptRemoveMean = 0;  // Boolean, False
inline constexpr std::size_t kDiffOptLag = 1;         // Integer, 1
inline constexpr std::size_t kDiffOptTimes = 2;       // Integer, 1
inline constexpr std::size_t kExpSmOptAlpha = 0;      // real, 0.1
inline constexpr std::size_t kExpSmOptModel = 1;      // pick list of one model

// The run-handler content of 5002, 5004, 5005, 5006, 5007 and 5008, in that order.
const std::vector<const TProcedureSetup*>& SeriesTransformSetups();

}  // namespace numbra
