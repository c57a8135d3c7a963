#pragma once
// Time-series transforms: the three-point moving average (5002), removing the mean (5004), differences (5005),
// simple exponential smoothing (5006) and the direct and inverse fast Fourier transform (5007, 5008).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "numeric/complex_fft.h"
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

// 5002: the mean of each value and the two before it as the forecast of that value (from the third on), and the
// root mean square of the last three forecast errors (from the fifth on); NaN where there is none.
struct TMovingAverage {
  a1d Forecast, StdErr;
};
TMovingAverage ComputeMovingAverage(const a1d& X);

// 5004: the mean of the values present and each value less it; a missing value (NaN) stays missing.
struct TCentredSeries {
  Extended Mean = 0;
  a1d Values;
};
TCentredSeries ComputeRemovedMean(a1d X);

// 5005: the differences of lag Lag taken Times times (of the centred series when RemoveMean); the first Offset =
// Lag x Times time points have none.
struct TDifferences {
  std::int32_t Offset = 0;
  a1d Values;
};
TDifferences ComputeDifferences(a1d X, std::int32_t Lag, std::int32_t Times, bool RemoveMean);

// 5006: simple exponential smoothing with constant Alpha started at the mean: the smoothed values, the residuals
// (each value less its smoothed value) and the fit's mean absolute percentage error (the mean over the values
// that are not zero, NaN when every value is), mean absolute deviation and mean squared deviation (NaN beyond
// the double range); Zeros counts the values of 0.
struct TExpSmoothing {
  a1d Smoothed, Residuals;
  double MAPE = 0, MAD = 0, MSD = 0;
  std::size_t Zeros = 0;
};
TExpSmoothing ComputeExpSmoothing(const a1d& X, double Alpha);

// 5007, 5008: the direct or the inverse discrete Fourier transform of Input.
TComplexArray ComputeFourier(const TComplexArray& Input, bool Inverse);

// The procedures on their run context: the series of input row 0 (5007 and 5008: the real parts in row 0, the
// imaginary parts in row 1 when given), the options, the figures and the report.
void DoMovingAverage(const TRunContext& Context);
void DP_RemoveMean(const TRunContext& Context);
void DP_Differences(const TRunContext& Context);
void DP_ExpSmooth(const TRunContext& Context);
void DoTNB_FFT(const TRunContext& Context);
void DoTNB_FFT_Inv(const TRunContext& Context);

}  // namespace numbra
