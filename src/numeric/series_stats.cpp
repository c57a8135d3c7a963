#include "numeric/series_stats.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/t_distribution.h"

namespace numbra {
namespace {

constexpr const char* kEmptySeriesMessage = "The series holds no values";

// True when a[lo..hi] is already ascending and holds no NaN: the partitions below would leave it as it is, so
// a column read in order costs one pass instead of a sort.
bool InOrder(const double* a, std::int64_t lo, std::int64_t hi) {
  for (std::int64_t i = lo; i <= hi; ++i)
    if (std::isnan(a[i]) || (i > lo && std::isless(a[i], a[i - 1]))) return false;
  return true;
}

// Hoare partition around the middle element. std::isless/isgreater keep a NaN from raising the invalid flag.
// The smaller part is sorted by recursion and the larger one by the loop, so the stack stays O(log n) deep;
// the result is the same as recursing on both parts.
void SortRange(double* a, std::int64_t lo, std::int64_t hi) {
  if (InOrder(a, lo, hi)) return;
  while (lo < hi) {
    const double pivot = a[lo + (hi - lo) / 2];
    std::int64_t i = lo;
    std::int64_t j = hi;
    do {
      while (std::isless(a[i], pivot)) ++i;
      while (std::isgreater(a[j], pivot)) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) SortRange(a, lo, j);
      lo = i;
    } else {
      if (i < hi) SortRange(a, i, hi);
      hi = j;
    }
  }
}

a1d SortedCopy(const a1d& values) {
  a1d s = values;
  if (s.size() > 1) SortRange(s.data(), 0, static_cast<std::int64_t>(s.size()) - 1);
  return s;
}

// The absolute deviations |s[i] - center| in ascending order, from the sorted series s: below the center they
// fall and above it they rise, so the two runs are merged in one pass instead of sorted. Empty when s holds a
// NaN (the caller then sorts the deviations).
a1d SortedAbsDeviations(const a1d& s, Extended center) {
  for (double x : s)
    if (std::isnan(x)) return {};
  const std::size_t n = s.size();
  const std::size_t split = static_cast<std::size_t>(
      std::lower_bound(s.begin(), s.end(), center, [](double x, Extended c) { return x < c; }) - s.begin());
  a1d out;
  out.reserve(n);
  std::size_t left = split, right = split;  // the next below is s[left - 1], the next above s[right]
  while (left > 0 || right < n) {
    const double below = left > 0 ? static_cast<double>(center - s[left - 1]) : 0;
    const double above = right < n ? static_cast<double>(s[right] - center) : 0;
    if (right == n || (left > 0 && below <= above)) {
      out.push_back(below);
      --left;
    } else {
      out.push_back(above);
      ++right;
    }
  }
  return out;
}

Extended MedianOfSorted(const a1d& s) {
  const std::size_t n = s.size();
  if (n % 2 == 1) return s[n / 2];
  return (static_cast<Extended>(s[n / 2 - 1]) + s[n / 2]) / 2;
}

// The mode walk over a sorted series: the longest run of equal values, when no other run is as long.
bool FindModeSorted(const a1d& s, Extended& mode) {
  mode = kNaN;
  std::size_t run = 1;
  std::size_t best = 0;
  std::size_t bestPos = 0;
  bool unique = false;
  for (std::size_t j = 0; j + 1 < s.size(); ++j) {
    if (s[j + 1] == s[j]) {
      ++run;
      if (run > best) {
        best = run;
        bestPos = j + 1;
        unique = true;
      } else if (run == best) {
        unique = false;
      }
    } else {
      run = 1;
    }
  }
  if (!unique) return false;
  mode = s[bestPos];
  return true;
}

// One pass over the values: extremes and a long double sum (four accumulators, so the additions overlap).
void MinMaxSum(const a1d& v, double& mn, double& mx, Extended& sum) {
  mn = v[0];
  mx = v[0];
  Extended s[4] = {0, 0, 0, 0};
  const std::size_t n = v.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (std::size_t k = 0; k < 4; ++k) {
      const double x = v[i + k];
      s[k] += x;
      if (std::isless(x, mn)) mn = x;
      if (std::isgreater(x, mx)) mx = x;
    }
  }
  for (; i < n; ++i) {
    s[0] += v[i];
    if (std::isless(v[i], mn)) mn = v[i];
    if (std::isgreater(v[i], mx)) mx = v[i];
  }
  sum = (s[0] + s[1]) + (s[2] + s[3]);
}

// Sum of the deviations from m and of their squares; the first corrects the mean, the second then gives the sum
// of squared deviations about the corrected mean (ss - r^2 / n, the corrected two-pass form).
void DeviationSums(const a1d& v, Extended m, Extended& r, Extended& ss) {
  Extended a[2] = {0, 0}, b[2] = {0, 0};
  const std::size_t n = v.size();
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const Extended d0 = v[i] - m, d1 = v[i + 1] - m;
    a[0] += d0;
    a[1] += d1;
    b[0] += d0 * d0;
    b[1] += d1 * d1;
  }
  if (i < n) {
    const Extended d = v[i] - m;
    a[0] += d;
    b[0] += d * d;
  }
  r = a[0] + a[1];
  ss = b[0] + b[1];
}

// Rounds X / 10^Digit up or down to a whole number and scales back. The scale is applied by division for
// negative digits so 10^-k never enters as an inexact factor.
Extended RoundToDigit(std::int8_t digit, Extended x, bool up) {
  if (!std::isfinite(x)) return x;
  const int d = digit;
  const Extended scale = std::pow(10.0L, static_cast<Extended>(std::abs(d)));
  const Extended q = d >= 0 ? x / scale : x * scale;
  const Extended nearest = std::nearbyint(q);
  Extended k;
  if (std::fabs(q - nearest) <= DBL_EPSILON * std::fabs(q)) {
    k = nearest;  // representation noise of a decimal value (0.3 * 10 is not quite 3)
  } else {
    k = up ? std::ceil(q) : std::floor(q);
  }
  return d >= 0 ? k * scale : k / scale;
}

}  // namespace

void QuickSort(std::span<double> A, std::int32_t Lo, std::int32_t Hi) {
  if (Hi <= Lo) return;
  if (Lo < 0 || static_cast<std::size_t>(Hi) >= A.size()) throw std::out_of_range("QuickSort: range outside the array");
  SortRange(A.data(), Lo, Hi);
}

Extended Median(const a1d& Values) {
  if (Values.empty()) throw EMathError(kEmptySeriesMessage);
  return MedianOfSorted(SortedCopy(Values));
}

bool FindMode(const a1d& Values, Extended& Mode) {
  Mode = kNaN;
  if (Values.size() < 2) return false;
  return FindModeSorted(SortedCopy(Values), Mode);
}

Extended SumOf(const a1d& Values) {
  Extended s = 0;
  for (double x : Values) s += x;
  return s;
}

Extended ArithmeticMean(const a1d& Values) {
  if (Values.empty()) return kNaN;
  return SumOf(Values) / static_cast<Extended>(Values.size());
}

Extended GeometricMean(const a1d& Values) {
  if (Values.empty()) return kNaN;
  Extended sumLog = 0;
  for (double x : Values) {
    if (!std::isgreater(x, 0.0)) return kNaN;
    sumLog += std::log(static_cast<Extended>(x));
  }
  return std::exp(sumLog / static_cast<Extended>(Values.size()));
}

// Defined, like the geometric mean, only for values that are all positive: with a value of 0 or below the
// reciprocals may cancel and the quotient leaves the data's range ({-1, 2} would give -4).
Extended HarmonicMean(const a1d& Values) {
  if (Values.empty()) return kNaN;
  Extended s = 0;
  for (double x : Values) {
    if (!std::isgreater(x, 0.0)) return kNaN;
    s += 1 / static_cast<Extended>(x);
  }
  return static_cast<Extended>(Values.size()) / s;
}

Extended InterpolateQuantile(const a1d& Sorted, Extended p) {
  const std::size_t m = Sorted.size();
  if (m == 1 || p <= 0) return Sorted.front();
  if (p >= 1) return Sorted.back();
  const Extended h = (static_cast<Extended>(m) - 1) * p;
  const auto lo = static_cast<std::size_t>(std::floor(h));
  const Extended frac = h - static_cast<Extended>(lo);
  if (lo + 1 >= m) return Sorted.back();
  return Sorted[lo] + frac * (static_cast<Extended>(Sorted[lo + 1]) - Sorted[lo]);
}

bool HasNoSpread(const SData& Series) {
  if (Series.Count <= 1) return true;
  const Extended size = std::max(std::fabs(Series.Min), std::fabs(Series.Max));
  return !(Series.Range > 1e-12L * size);
}

TAxisScale RoundAxisScale(double Lo, double Hi, double Preferred) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!(std::isfinite(Lo) && std::isfinite(Hi) && Hi > Lo)) return {nan, nan, nan};
  const double span = Hi - Lo, marks = span / Preferred;
  double unit = Preferred;
  if (!(std::isfinite(marks) && marks >= 2 && marks <= 100)) {
    const double raw = span / 10, power = std::pow(10.0, std::floor(std::log10(raw))), f = raw / power;
    unit = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
  }
  return {std::floor(Lo / unit) * unit, std::ceil(Hi / unit) * unit, unit};
}

Extended CeilToDigit(std::int8_t Digit, Extended X) { return RoundToDigit(Digit, X, true); }

Extended FloorToDigit(std::int8_t Digit, Extended X) { return RoundToDigit(Digit, X, false); }

void CalcDescriptiveStats(SData& Series, StatsMode Mode, Extended Alpha) {
  const a1d& v = Series.Values;
  if (v.empty()) throw EMathError(kEmptySeriesMessage);
  const std::size_t count = v.size();
  const Extended n = static_cast<Extended>(count);
  Series.Count = static_cast<std::int32_t>(count);

  double mn = 0;
  double mx = 0;
  Extended sum = 0;
  MinMaxSum(v, mn, mx, sum);
  // Two passes: the mean of the sum, corrected by the mean residual; a constant series gets its value exactly.
  // The extremes pass over a NaN, the sum does not: a NaN among equal values must not make the series constant.
  Extended mean = mn;
  Extended ssQuick = 0;
  if (mn != mx || std::isnan(sum)) {
    mean = sum / n;
    Extended r = 0;
    DeviationSums(v, mean, r, ssQuick);
    mean += r / n;
    ssQuick -= r * r / n;
  }

  if (Mode == 0) {
    // The variance of a single value is undefined; this mode reports it as the fault it is.
    if (count < 2) throw EMathError(kInvalidOpMessage);
    Series.Mean = mean;
    Series.Variance = ssQuick / (n - 1);
    Series.StdDev = std::sqrt(Series.Variance);
    Series.StdErr = Series.StdDev / std::sqrt(n);
    return;
  }

  // Central moments from deviations about the mean (raw power sums lose every digit on large offsets).
  Series.Mean = mean;
  if (count < 2) {
    Series.M2 = Series.M3 = Series.M4 = Series.Skewness = Series.Kurtosis = kNaN;
  } else {
    Extended s2 = 0, s3 = 0, s4 = 0;
    for (double x : v) {
      const Extended d = x - mean;
      const Extended d2 = d * d;
      s2 += d2;
      s3 += d2 * d;
      s4 += d2 * d2;
    }
    Series.M2 = s2 / n;
    Series.M3 = s3 / n;
    Series.M4 = s4 / n;
    FloatFaultScope scope;
    try {
      Series.Skewness = Series.M3 * std::pow(Series.M2, -1.5L);
      Series.Kurtosis = Series.M4 / (Series.M2 * Series.M2);
      CheckFloatFaults();
    } catch (const EMathError&) {
      ClearFloatFaults();
      Series.M2 = Series.M3 = Series.M4 = Series.Skewness = Series.Kurtosis = kNaN;
    }
  }

  Series.Deviations.assign(count, 0.0);
  Series.SquaredDeviations.assign(count, 0.0);
  Extended sumSquares = 0, sumSqDev = 0, sumAbsDev = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Extended x = v[i];
    sumSquares += x * x;
    const Extended d = mean - x;
    sumAbsDev += std::fabs(d);
    Series.Deviations[i] = static_cast<double>(d);
    Series.SquaredDeviations[i] = static_cast<double>(d * d);
    sumSqDev += d * d;
  }
  Series.Sum = sum;
  Series.SumSquares = sumSquares;
  Series.SumSqDev = sumSqDev;
  Series.MeanAbsDev = sumAbsDev / n;

  if (count < 2) {
    Series.Variance = Series.StdDev = kNaN;
  } else {
    Series.Variance = sumSqDev / (n - 1);
    Series.StdDev = std::sqrt(Series.Variance);
  }
  Series.Min = mn;
  Series.Max = mx;
  Series.Range = static_cast<Extended>(mx) - mn;
  Series.StdErr = Series.StdDev / std::sqrt(n);
  Series.SumStdErr = n * Series.StdErr;
  if (Mode == 1) return;

  const a1d sorted = SortedCopy(v);
  Series.Median = MedianOfSorted(sorted);
  Series.MedianStdErr = std::sqrt(std::numbers::pi_v<Extended> / 2) * Series.StdErr;
  Extended mode = kNaN;
  FindModeSorted(sorted, mode);
  Series.Mode = mode;
  Series.GeometricMean = GeometricMean(v);
  Series.HarmonicMean = HarmonicMean(v);

  Series.SkewnessG1 = count >= 3 ? std::sqrt(n * (n - 1)) * Series.Skewness / (n - 2) : kNaN;
  Series.KurtosisG2 =
      count >= 4 ? (Series.Kurtosis - (3 * n - 3) / (n + 1)) * (n * n - 1) / ((n - 3) * (n - 2)) : kNaN;
  // The exact standard errors under normality of the two statistics shown, Skewness (the moment ratio g1) and
  // Kurtosis (b2 = M4 / M2^2): Var(g1) = 6(n - 2) / ((n + 1)(n + 3)), Var(b2) = 24n(n - 2)(n - 3) / ((n + 1)^2
  // (n + 3)(n + 5)).
  Series.SkewnessStdErr = count >= 2 ? std::sqrt(6 * (n - 2) / ((n + 1) * (n + 3))) : kNaN;
  Series.KurtosisStdErr =
      count >= 4 ? std::sqrt(24 * n * (n - 2) * (n - 3) / ((n + 3) * (n + 5))) / (n + 1) : kNaN;
  Series.CoefVariation = mean != 0 ? Series.StdDev / mean : kNaN;

  if (count < 2) {
    Series.LCL = Series.UCL = kNaN;
  } else {
    const Extended h = TCritical(TDf(static_cast<std::int32_t>(count - 1)), Alpha) * Series.StdErr;
    Series.LCL = mean - h;
    Series.UCL = mean + h;
  }
  if (Mode < 3) return;

  Series.Q1 = InterpolateQuantile(sorted, 0.25L);
  Series.Q3 = InterpolateQuantile(sorted, 0.75L);
  const a1d absDev = SortedAbsDeviations(sorted, Series.Median);
  if (!absDev.empty()) {
    Series.MedianAbsDev = MedianOfSorted(absDev);
  } else {
    a1d unsorted(count);
    for (std::size_t i = 0; i < count; ++i) unsorted[i] = static_cast<double>(std::fabs(v[i] - Series.Median));
    Series.MedianAbsDev = Median(unsorted);
  }
}

}  // namespace numbra
