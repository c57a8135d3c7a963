#pragma once
// Descriptive statistics of a series, an in-place quicksort of doubles, median, mode, geometric and harmonic
// means, and rounding to a power of ten.
#include <cstdint>
#include <limits>
#include <span>

#include "numeric/arrays.h"
#include "numeric/sdata.h"

namespace numbra {

// How much CalcDescriptiveStats computes:
// 0 mean, variance, standard deviation, standard error;
// 1 adds deviations, sums, extremes, moments, skewness, kurtosis;
// 2 adds median, mode, further means, shape errors, confidence limits, Fisher's coefficients, coefficient of
//   variation;
// 3 adds the quartiles (InterpolateQuantile) and the median absolute deviation.
using StatsMode = std::uint8_t;

// Fills Series from Series.Values (which it does not reorder). Fields a mode does not compute keep their content.
// Undefined statistics are NaN. Throws EMathError for an empty series, and in mode 0 for a single value (its
// variance is undefined). Alpha is the level of the confidence limits (modes 2 and 3): the limits of the 1 - Alpha
// interval, mean -+ TCritical(n - 1, Alpha) StdErr.
void CalcDescriptiveStats(SData& Series, StatsMode Mode, Extended Alpha);

// Sorts A[Lo..Hi] (inclusive) ascending in place; not stable. Does nothing when Hi <= Lo.
// Throws std::out_of_range when Lo..Hi is not inside A.
void QuickSort(std::span<double> A, std::int32_t Lo, std::int32_t Hi);

// Median of the values (a sorted copy is used). Throws EMathError for an empty series.
Extended Median(const a1d& Values);

// The single most frequent value. False (and Mode = NaN) when no value repeats or the highest frequency is shared.
bool FindMode(const a1d& Values, Extended& Mode);

// The sum of the values and their mean (NaN for an empty series), accumulated in Extended.
Extended SumOf(const a1d& Values);
Extended ArithmeticMean(const a1d& Values);

// exp(mean of ln x); NaN when a value is not positive or the series is empty.
Extended GeometricMean(const a1d& Values);

// n / sum(1/x); NaN when a value is zero, the reciprocals sum to zero, or the series is empty.
Extended HarmonicMean(const a1d& Values);

// The p-quantile of sorted values by linear interpolation between neighbouring values at the 0-based position
// (m - 1) p (Hyndman and Fan's definition 7): the quartiles of the descriptive statistics and of the box plot.
// 0 <= p <= 1; Sorted not empty.
Extended InterpolateQuantile(const a1d& Sorted, Extended p);

// True when a series has no spread to show: fewer than two values, or a range (Max - Min) of at most 1e-12 of the
// values' size (the larger of |Min| and |Max|), which takes in a series of equal values.
bool HasNoSpread(const SData& Series);

// 10^Digit times the ceiling (floor) of X / 10^Digit; a negative Digit rounds to decimals (-2: hundredths).
// A quotient within a few double rounding steps of a whole number counts as that number, so 0.3 stays 0.3.
Extended CeilToDigit(std::int8_t Digit, Extended X);

// A chart's value axis over Lo .. Hi: its ends whole multiples of its tick interval Unit, so that the ticks
// stand at round values. The interval is Preferred when that draws 2 to 100 marks over the span, otherwise a
// round step of about a tenth of it (1, 2 or 5 times a power of ten). All NaN (automatic) when Lo .. Hi is no
// span of finite numbers.
struct TAxisScale {
  double Min, Max, Unit;
};
TAxisScale RoundAxisScale(double Lo, double Hi, double Preferred = std::numeric_limits<double>::quiet_NaN());
Extended FloorToDigit(std::int8_t Digit, Extended X);

}  // namespace numbra
