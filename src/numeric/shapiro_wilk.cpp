#include "numeric/shapiro_wilk.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "numeric/distributions.h"
#include "numeric/normal.h"

namespace numbra {
namespace {

// Polynomial coefficients of Royston's approximations, constant term first.
constexpr double kC1[] = {0.0, 0.221157, -0.147981, -2.071190, 4.434685, -2.706056};
constexpr double kC2[] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
constexpr double kC3[] = {0.5440, -0.39978, 0.025054, -6.714e-4};
constexpr double kC4[] = {1.3822, -0.77857, 0.062767, -0.0020322};
constexpr double kC5[] = {-1.5861, -0.31082, -0.083751, 0.0038915};
constexpr double kC6[] = {-0.4803, -0.082676, 0.0030302};
constexpr double kC7[] = {0.164, 0.533};
constexpr double kC8[] = {0.1736, 0.315};
constexpr double kC9[] = {0.256, -0.00635};
constexpr double kG[] = {-2.273, 0.459};

constexpr double kZ90 = 1.2816, kZ95 = 1.6449, kZ99 = 2.3263;
constexpr double kZm = 1.7509, kZss = 0.56268;
constexpr double kBf1 = 0.8378, kXx90 = 0.556, kXx95 = 0.622;
constexpr double kSmall = 1e-19;
constexpr double kPi6 = 1.90985931710274;   // 6 / pi
constexpr double kStqr = 1.04719755119660;  // asin(sqrt(3/4)) = pi / 3
constexpr double kSqrth = 0.70711;          // sqrt(1/2) to the precision of the algorithm

// c[0] + c[1] x + ... by Horner's rule.
template <std::size_t K>
double Poly(const double (&c)[K], double x) {
  double r = c[K - 1];
  for (std::size_t i = K - 1; i-- > 0;) r = r * x + c[i];
  return r;
}

// |a| with the sign of b.
double Sign(double a, double b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }

}  // namespace

std::int32_t swilk(bool& Init, std::int32_t N, std::int32_t N1, std::int32_t N2, const a1d& X, a1d& A, double& W,
                   double& PW) {
  PW = 1.0;
  if (!std::isless(W, 0)) W = 1.0;  // NaN on entry also asks for W
  const double an = N;
  const std::int32_t nn2 = N / 2;
  if (N2 < nn2) return kSwilkFewCoeffs;
  if (N < 3) return kSwilkTooFew;

  // Coefficients A[1..N/2] from the expected normal order statistics m_i, with Royston's polynomial
  // corrections for the two largest.
  if (!Init) {
    if (A.size() < static_cast<std::size_t>(N2) + 1) A.resize(static_cast<std::size_t>(N2) + 1, 0.0);
    if (N == 3) {
      A[1] = kSqrth;
    } else {
      const double an25 = an + 0.25;
      a1d m(static_cast<std::size_t>(nn2) + 1, 0.0);
      double summ2 = 0;
      for (std::int32_t i = 1; i <= nn2; ++i) {
        m[i] = NormalQuantileAS241((i - 0.375) / an25);
        summ2 += m[i] * m[i];
      }
      summ2 *= 2.0;
      const double ssumm2 = std::sqrt(summ2);
      const double rsn = 1.0 / std::sqrt(an);
      const double a1 = Poly(kC1, rsn) - m[1] / ssumm2;
      std::int32_t first;
      double fac;
      if (N > 5) {
        first = 3;
        const double a2 = -m[2] / ssumm2 + Poly(kC2, rsn);
        fac = std::sqrt((summ2 - 2.0 * m[1] * m[1] - 2.0 * m[2] * m[2]) / (1.0 - 2.0 * a1 * a1 - 2.0 * a2 * a2));
        A[2] = a2;
      } else {
        first = 2;
        fac = std::sqrt((summ2 - 2.0 * m[1] * m[1]) / (1.0 - 2.0 * a1 * a1));
      }
      A[1] = a1;
      for (std::int32_t i = first; i <= nn2; ++i) A[i] = -m[i] / fac;
    }
    Init = true;
  }
  if (A.size() < static_cast<std::size_t>(nn2) + 1)
    throw std::invalid_argument("swilk: the coefficient array holds fewer than N / 2 coefficients");

  if (N1 < 3) return kSwilkTooFew;
  const std::int32_t ncens = N - N1;
  if (ncens < 0 || (ncens > 0 && N < 20)) return kSwilkBadCensor;
  const double delta = ncens / an;
  if (delta > 0.8) return kSwilkTooCensored;

  std::int32_t ifault = kSwilkOk;
  double w1;
  if (std::isless(W, 0)) {
    // W given: only its p-value is wanted.
    w1 = 1.0 + W;
  } else {
    if (X.size() < static_cast<std::size_t>(N1) + 1)
      throw std::invalid_argument("swilk: fewer than N1 values given");
    const double range = X[N1] - X[1];
    if (!std::isgreaterequal(range, kSmall)) return kSwilkZeroRange;  // a NaN end value too

    // Check the order on the range-scaled values and accumulate their mean and that of the coefficients. The
    // values are taken from the smallest one (exact for values near each other), so W does not move with an
    // offset of the data.
    double xx = 0;
    double sx = xx;
    double sa = -A[1];
    for (std::int32_t i = 2, j = N - 1; i <= N1; ++i, --j) {
      const double xi = (X[i] - X[1]) / range;
      // A NaN value has no place in the order either.
      if (!std::islessequal(xx - xi, kSmall)) throw std::runtime_error("swilk : x[" + std::to_string(i) + "]s out of order");
      sx += xi;
      if (i != j) sa += Sign(1.0, i - j) * A[std::min(i, j)];
      xx = xi;
    }
    if (N > 5000) ifault = kSwilkTooLarge;

    // W is the squared correlation between the data and the coefficients.
    sa /= N1;
    sx /= N1;
    double ssa = 0, ssx = 0, sax = 0;
    for (std::int32_t i = 1, j = N; i <= N1; ++i, --j) {
      const double asa = (i != j) ? Sign(1.0, i - j) * A[std::min(i, j)] - sa : -sa;
      const double xsx = (X[i] - X[1]) / range - sx;
      ssa += asa * asa;
      ssx += xsx * xsx;
      sax += asa * xsx;
    }
    // w1 = 1 - W, computed so that W very near 1 (large samples) keeps its digits.
    const double ssassx = std::sqrt(ssa * ssx);
    w1 = (ssassx - sax) * (ssassx + sax) / (ssa * ssx);
  }
  if (w1 <= 0) {
    // A perfect fit (or rounding just past it): W = 1 and nothing speaks against normality. Taking the logarithm
    // below would raise a floating fault for a valid sample.
    W = 1.0;
    PW = 1.0;
    return ifault;
  }
  W = 1.0 - w1;

  if (N == 3) {
    // Exact for three values. W >= 3/4 in theory; rounding must not make the p-value negative.
    PW = std::clamp(kPi6 * (std::asin(std::sqrt(std::max(W, 0.0))) - kStqr), 0.0, 1.0);
    return ifault;
  }

  double y = std::log(w1);
  const double xx = std::log(an);
  double m, s;
  if (N <= 11) {
    const double gamma = Poly(kG, an);
    if (y >= gamma) {
      PW = kSmall;
      return ifault;
    }
    y = -std::log(gamma - y);
    m = Poly(kC3, an);
    s = std::exp(Poly(kC4, an));
  } else {
    m = Poly(kC5, xx);
    s = std::exp(Poly(kC6, xx));
  }
  if (ncens > 0) {
    // Censoring by the proportion delta: mean and standard deviation of the normal equivalent deviate of W.
    const double ld = -std::log(delta);
    const double bf = 1.0 + xx * kBf1;
    const double z90f = kZ90 + bf * std::pow(Poly(kC7, std::pow(kXx90, xx)), ld);
    const double z95f = kZ95 + bf * std::pow(Poly(kC8, std::pow(kXx95, xx)), ld);
    const double z99f = kZ99 + bf * std::pow(Poly(kC9, xx), ld);
    // Regress z90f, z95f, z99f on the normal deviates to get the pseudo-mean and pseudo-sd.
    const double zfm = (z90f + z95f + z99f) / 3.0;
    const double zsd = (kZ90 * (z90f - zfm) + kZ95 * (z95f - zfm) + kZ99 * (z99f - zfm)) / kZss;
    const double zbar = zfm - zsd * kZm;
    m += zbar * s;
    s *= zsd;
  }
  const double z = (y - m) / s;
  PW = static_cast<double>(NormalTailAS66(z, TTail::Upper));
  // AS 66 cuts its upper tail to 0 beyond z = 18.66 (below about 1e-77); the tail computed directly keeps those
  // digits.
  if (PW == 0) PW = static_cast<double>(NormalProbability(z, TTail::Upper));
  return ifault;
}

}  // namespace numbra
