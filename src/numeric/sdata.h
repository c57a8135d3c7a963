#pragma once
// SData: one named numeric series with its descriptive statistics (filled by CalcDescriptiveStats).
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/arrays.h"

namespace numbra {

struct SData {
  std::string Name;         // series name (first-row label or a generated name)
  a1d Values;               // the observations
  a1d Deviations;           // per value: Mean minus the value
  a1d SquaredDeviations;    // per value: square of its deviation
  Extended Mean = 0;
  Extended SumSqDev = 0;    // sum of squared deviations
  Extended Sum = 0;
  Extended SumStdErr = 0;   // standard error of the sum: Count * StdErr
  Extended Min = 0;
  Extended Max = 0;
  Extended Range = 0;
  Extended MeanAbsDev = 0;  // mean absolute deviation
  Extended StdDev = 0;
  Extended Variance = 0;    // sample variance, divisor Count - 1
  Extended StdErr = 0;      // standard error of the mean
  Extended M2 = 0;          // central moments, divisor Count
  Extended M3 = 0;
  Extended M4 = 0;
  Extended Skewness = 0;    // M3 * M2^-1.5
  Extended Kurtosis = 0;    // M4 / M2^2 (not the excess)
  Extended SkewnessStdErr = 0;
  Extended KurtosisStdErr = 0;
  Extended GeometricMean = 0;
  Extended HarmonicMean = 0;
  Extended SumSquares = 0;  // sum of squared values
  Extended LCL = 0;         // confidence limits of the mean
  Extended UCL = 0;
  Extended SkewnessG1 = 0;  // Fisher's skewness
  Extended KurtosisG2 = 0;  // Fisher's (excess) kurtosis
  Extended CoefVariation = 0;  // StdDev / Mean, a ratio
  Extended Median = 0;
  Extended MedianStdErr = 0;
  Extended Mode = 0;
  Extended Q1 = 0;
  Extended Q3 = 0;
  Extended MedianAbsDev = 0;
  std::int32_t Count = 0;
};

using ArrayOfSData = std::vector<SData>;

}  // namespace numbra
