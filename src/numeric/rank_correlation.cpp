#include "numeric/rank_correlation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "numeric/arrays.h"

namespace numbra {
namespace {

std::string LengthMessage(const char* what, std::size_t a, std::size_t b) {
  return std::string(what) + " Error. Length1 = " + std::to_string(a) + " and Length2 = " + std::to_string(b);
}

// Average ranks (1-based) of v in input order; adds (t^3 - t)/12 of every run of t tied values to tieSum.
// Ties are values that compare neither less nor greater; NaN values sort last and tie with each other.
std::vector<Extended> AverageRanks(const a1d& v, Extended& tieSum) {
  const std::size_t n = v.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto less = [&](std::size_t a, std::size_t b) {
    const double x = v[a], y = v[b];
    if (std::isnan(x)) return false;
    if (std::isnan(y)) return true;
    return std::isless(x, y);
  };
  std::stable_sort(order.begin(), order.end(), less);
  std::vector<Extended> ranks(n);
  tieSum = 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    while (j < n && !less(order[i], order[j])) ++j;  // order[i] <= order[j] already holds
    const Extended t = static_cast<Extended>(j - i);
    const Extended avg = (static_cast<Extended>(i + 1) + static_cast<Extended>(j)) / 2;
    for (std::size_t k = i; k < j; ++k) ranks[order[k]] = avg;
    if (j - i > 1) tieSum += (t * t * t - t) / 12;
    i = j;
  }
  return ranks;
}

// x limited to [-1, 1] (rounding can carry a correlation just past it); NaN stays NaN.
Extended ClampUnit(Extended x) {
  if (std::isgreater(x, 1)) return 1;
  if (std::isless(x, -1)) return -1;
  return x;
}

Extended MeanOf(const a1d& v, std::size_t n) {
  Extended s = 0;
  for (std::size_t i = 0; i < n; ++i) s += v[i];
  return s / static_cast<Extended>(n);
}

// The pairs compared one by one: concordant, discordant, tied in x only, tied in y only (a value that is not a
// number ties with every other).
void CountPairsDirect(const a1d& X, const a1d& Y, std::int64_t& C, std::int64_t& D, std::int64_t& Tx,
                      std::int64_t& Ty) {
  const std::size_t n = X.size();
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const int sx = std::isless(X[i], X[j]) ? -1 : (std::isgreater(X[i], X[j]) ? 1 : 0);
      const int sy = std::isless(Y[i], Y[j]) ? -1 : (std::isgreater(Y[i], Y[j]) ? 1 : 0);
      if (sx == 0 && sy == 0) continue;  // tied in both: in neither factor
      if (sx == 0) {
        ++Tx;
      } else if (sy == 0) {
        ++Ty;
      } else if (sx == sy) {
        ++C;
      } else {
        ++D;
      }
    }
  }
}

// Pairs of runs of equal values: t(t-1)/2 for every run of t equal neighbours in sorted order.
template <typename Same>
std::int64_t TiedPairs(const std::vector<std::size_t>& Order, Same SameValue) {
  std::int64_t pairs = 0, run = 1;
  for (std::size_t k = 1; k <= Order.size(); ++k) {
    if (k < Order.size() && SameValue(Order[k - 1], Order[k])) {
      ++run;
    } else {
      pairs += run * (run - 1) / 2;
      run = 1;
    }
  }
  return pairs;
}

// Knight's count in O(n log n): with the cases sorted by x then y, the discordant pairs are the inversions of
// y, counted while merge-sorting it; the concordant ones are what remains of all pairs after the ties. The
// counts equal those of comparing every pair. False (nothing counted) when a value is not a number, whose
// comparisons no sort can order.
bool CountPairsSorted(const a1d& X, const a1d& Y, std::int64_t& C, std::int64_t& D, std::int64_t& Tx,
                      std::int64_t& Ty) {
  const std::size_t n = X.size();
  for (std::size_t i = 0; i < n; ++i)
    if (std::isnan(X[i]) || std::isnan(Y[i])) return false;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return X[a] < X[b] || (X[a] == X[b] && Y[a] < Y[b]); });
  const std::int64_t tiedX = TiedPairs(order, [&](std::size_t a, std::size_t b) { return X[a] == X[b]; });
  const std::int64_t tiedBoth =
      TiedPairs(order, [&](std::size_t a, std::size_t b) { return X[a] == X[b] && Y[a] == Y[b]; });
  // Bottom-up merge sort of y in that order; a value taken from the right run passes every greater value left.
  std::vector<double> y(n), buffer(n);
  for (std::size_t i = 0; i < n; ++i) y[i] = Y[order[i]];
  std::int64_t inversions = 0;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        if (y[j] < y[i]) {
          inversions += static_cast<std::int64_t>(mid - i);
          buffer[k++] = y[j++];
        } else {
          buffer[k++] = y[i++];
        }
      }
      while (i < mid) buffer[k++] = y[i++];
      while (j < hi) buffer[k++] = y[j++];
    }
    y.swap(buffer);
  }
  std::vector<std::size_t> sortedY(n);
  std::iota(sortedY.begin(), sortedY.end(), std::size_t{0});
  const std::int64_t tiedY = TiedPairs(sortedY, [&](std::size_t a, std::size_t b) { return y[a] == y[b]; });
  const std::int64_t all = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(n - 1) / 2;
  D = inversions;
  Tx = tiedX - tiedBoth;
  Ty = tiedY - tiedBoth;
  C = all - tiedX - tiedY + tiedBoth - D;
  return true;
}

// Sums over the groups of t tied values of v (a value that is not a number sorts last, tied with its kind):
// t(t - 1), t(t - 1)(2t + 5) and t(t - 1)(t - 2), the terms of the tie-corrected variance of Kendall's S.
struct TieGroupSums {
  Extended Pairs = 0, Spread = 0, Triples = 0;
};

TieGroupSums TieGroups(a1d v) {
  // Quiet comparisons: a NaN raises no flag that a later checked computation would take for its own.
  std::sort(v.begin(), v.end(),
            [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : std::isless(a, b); });
  TieGroupSums sums;
  for (std::size_t i = 0; i < v.size();) {
    std::size_t j = i + 1;
    while (j < v.size() && (v[j] == v[i] || (std::isnan(v[j]) && std::isnan(v[i])))) ++j;
    const Extended t = static_cast<Extended>(j - i);
    sums.Pairs += t * (t - 1);
    sums.Spread += t * (t - 1) * (2 * t + 5);
    sums.Triples += t * (t - 1) * (t - 2);
    i = j;
  }
  return sums;
}

// The variance of S = C - D under independence with the correction for the tie groups x of X and y of Y
// (Kendall).
Extended KendallScoreVariance(Extended n, const TieGroupSums& x, const TieGroupSums& y) {
  Extended v = (n * (n - 1) * (2 * n + 5) - x.Spread - y.Spread) / 18 + x.Pairs * y.Pairs / (2 * n * (n - 1));
  if (n > 2) v += x.Triples * y.Triples / (9 * n * (n - 1) * (n - 2));
  return v;
}

}  // namespace

Extended KendallTau(const a1d& X, const a1d& Y, Extended& Z, std::int64_t& Concordant, std::int64_t& Discordant) {
  const std::size_t n = X.size();
  if (Y.size() != n || n < 2) throw std::invalid_argument(LengthMessage("Kendall's Tau", X.size(), Y.size()));
  std::int64_t c = 0, d = 0, tx = 0, ty = 0;
  if (!CountPairsSorted(X, Y, c, d, tx, ty)) CountPairsDirect(X, Y, c, d, tx, ty);
  Concordant = c;
  Discordant = d;
  const Extended denom =
      static_cast<Extended>(c + d + tx) * static_cast<Extended>(c + d + ty);
  if (denom == 0) {
    Z = kNaN;
    return kNaN;
  }
  const Extended tau = static_cast<Extended>(c - d) / std::sqrt(denom);
  const Extended nn = static_cast<Extended>(n);
  const TieGroupSums x = TieGroups(X), y = TieGroups(Y);
  // Without ties tau is S / (n(n - 1)/2) and the variance of S is n(n - 1)(2n + 5)/18: z in its usual form.
  if (x.Pairs == 0 && y.Pairs == 0)
    Z = std::fabs(tau / std::sqrt(2 * (2 * nn + 5) / (9 * nn * (nn - 1))));
  else
    Z = std::fabs(static_cast<Extended>(c - d)) / std::sqrt(KendallScoreVariance(nn, x, y));
  return tau;
}

void RankCorrelation(const SData& X, const SData& Y, Extended& Rs, Extended& T, Extended& R, Extended& SumD2,
                     a2d& Ranks, a1d& D) {
  const std::size_t n = X.Values.size();
  if (Y.Values.size() != n || n < 2)
    throw std::invalid_argument(LengthMessage("RankCorrelation", X.Values.size(), Y.Values.size()));

  Extended tieX = 0, tieY = 0;
  const std::vector<Extended> rx = AverageRanks(X.Values, tieX);
  const std::vector<Extended> ry = AverageRanks(Y.Values, tieY);
  const Extended nn = static_cast<Extended>(n);
  const Extended base = (nn * nn * nn - nn) / 12;
  const Extended tx = base - tieX;
  const Extended ty = base - tieY;

  Ranks.assign(n, a1d(2, 0.0));
  D.assign(n, 0.0);
  SumD2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Ranks[i][0] = static_cast<double>(rx[i]);
    Ranks[i][1] = static_cast<double>(ry[i]);
    const Extended di = rx[i] - ry[i];
    D[i] = static_cast<double>(di);
    SumD2 += di * di;
  }

  const Extended denom = 2 * std::sqrt(tx * ty);
  Rs = std::isgreater(denom, 0) ? ClampUnit((tx + ty - SumD2) / denom) : kNaN;

  // Pearson's r of the raw values, from deviations about the means (keeps its digits for data far from 0).
  const Extended mx = MeanOf(X.Values, n), my = MeanOf(Y.Values, n);
  Extended sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Extended dx = X.Values[i] - mx, dy = Y.Values[i] - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  const Extended p = sxx * syy;
  if (std::isnan(Rs) || !std::isgreater(p, 0)) {
    R = kNaN;
    T = kNaN;
    return;
  }
  R = ClampUnit(sxy / std::sqrt(p));
  if (n < 3) {
    T = kNaN;  // no degrees of freedom left
  } else if (std::isgreaterequal(std::fabs(Rs), 1)) {
    T = std::copysign(std::numeric_limits<Extended>::infinity(), Rs);
  } else {
    T = Rs * std::sqrt((nn - 2) / (1 - Rs * Rs));
  }
}

void PearsonCorrelation(const SData& X, const SData& Y, Extended& R, Extended& RVar) {
  const std::size_t n = X.Count > 0 ? static_cast<std::size_t>(X.Count) : 0;
  if (X.Deviations.size() < n || Y.Deviations.size() < n)
    throw std::invalid_argument(LengthMessage("PearsonCorrelation", X.Deviations.size(), Y.Deviations.size()));
  Extended s = 0;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<Extended>(X.Deviations[i]) * Y.Deviations[i];
  const Extended p = X.SumSqDev * Y.SumSqDev;
  if (std::isgreater(p, 0)) {
    R = ClampUnit(s / std::sqrt(p));
  } else {
    R = kNaN;  // a constant series has no correlation with anything
  }
  RVar = (n >= 3 && !std::isnan(R)) ? (1 - R * R) / static_cast<Extended>(n - 2) : kNaN;
}

Extended Covariance(const a1d& X, const a1d& Y) {
  const std::size_t n = X.size();
  if (Y.size() < n) throw std::invalid_argument(LengthMessage("Covariance", X.size(), Y.size()));
  if (n == 0) return kNaN;
  const Extended mx = MeanOf(X, n), my = MeanOf(Y, n);
  Extended s = 0;
  for (std::size_t i = 0; i < n; ++i) s += (X[i] - mx) * (Y[i] - my);
  return s / static_cast<Extended>(n);
}

}  // namespace numbra
