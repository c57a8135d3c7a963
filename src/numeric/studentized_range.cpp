#include "numeric/studentized_range.h"

#include <cmath>
#include <limits>

#include "numeric/float_faults.h"

namespace numbra {

namespace {

// The 15-point Kronrod rule and the 7-point Gauss rule embedded in it (nodes on [-1, 1], the positive half).
constexpr Extended kNodes[8] = {0.991455371120812639206854697526329L, 0.949107912342758524526189684047851L,
                                0.864864423359769072789712788640926L, 0.741531185599394439863864773280788L,
                                0.586087235467691130294144845693013L, 0.405845151377397166906606412076961L,
                                0.207784955007898467600689403773245L, 0};
constexpr Extended kKronrod[8] = {0.022935322010529224963732008058970L, 0.063092092629978553290700663189204L,
                                  0.104790010322250183839876322541518L, 0.140653259715525918745189590510238L,
                                  0.169004726639267902826583426598550L, 0.190350578064785409913256402421014L,
                                  0.204432940075298892414161999234649L, 0.209482141084727828012999174891714L};
// The Gauss weights of the nodes 1, 3, 5 and 7.
constexpr Extended kGauss[4] = {0.129484966168869693270611432679082L, 0.279705391489276667901467771423780L,
                                0.381830050505118944950369775488975L, 0.417959183673469387755102040816327L};

// A piece is accepted when the Kronrod and Gauss values agree to this fraction of the integral found so far;
// the Kronrod value is then far more accurate than the difference.
constexpr Extended kPieceTolerance = 1e-7L;
// The walk outward from the mode stops once a piece, smaller than the one before it, adds less than this
// fraction of the total (the integrands are unimodal, so the rest is smaller still).
constexpr Extended kWalkTolerance = 1e-13L;
// Below the smallest normal double the integrand is rounding noise; no part is refined for it.
constexpr Extended kAbsoluteFloor = 1e-306L;
constexpr int kMaxDepth = 12;
constexpr int kMaxPieces = 400;

constexpr Extended kInvSqrt2 = 0.707106781186547524400844362104849039L;
constexpr Extended kInvSqrt2Pi = 0.398942280401432677939946059934381868L;
constexpr Extended kLnPi = 1.14472988584940017414342735135305871L;
constexpr Extended kHalfLn2Pi = 0.918938533204672741780329736405617640L;

struct TPiece {
  Extended Value;
  Extended Error;
};

template <class F>
TPiece Kronrod15(const F& f, Extended a, Extended b) {
  const Extended centre = (a + b) / 2, half = (b - a) / 2;
  const Extended fc = f(centre);
  Extended kronrod = kKronrod[7] * fc, gauss = kGauss[3] * fc;
  for (int i = 0; i < 7; ++i) {
    const Extended dx = half * kNodes[i];
    const Extended pair = f(centre - dx) + f(centre + dx);
    kronrod += kKronrod[i] * pair;
    if (i % 2 == 1) gauss += kGauss[i / 2] * pair;
  }
  return {kronrod * half, std::fabs((kronrod - gauss) * half)};
}

// The integral of f over [a, b] whose Kronrod estimate is Whole, bisected until each part's estimated error is
// below Tolerance (halved with each bisection).
template <class F>
Extended Adaptive(const F& f, Extended a, Extended b, const TPiece& Whole, Extended Tolerance, int Depth = kMaxDepth) {
  if (Whole.Error <= Tolerance || Depth == 0) return Whole.Value;
  const Extended m = (a + b) / 2;
  return Adaptive(f, a, m, Kronrod15(f, a, m), Tolerance / 2, Depth - 1) +
         Adaptive(f, m, b, Kronrod15(f, m, b), Tolerance / 2, Depth - 1);
}

// The integral over the whole line of a unimodal f >= 0: a piece of the given width centred on Start, then
// pieces outward on each side, each Growth times wider than the one before, until a piece that is smaller than
// the one before it adds less than kWalkTolerance of the total.
template <class F>
Extended WalkIntegral(const F& f, Extended Start, Extended Width, Extended Growth) {
  const Extended a = Start - Width / 2, b = Start + Width / 2;
  const TPiece first = Kronrod15(f, a, b);
  Extended total = Adaptive(f, a, b, first, std::fmax(kPieceTolerance * first.Value, kAbsoluteFloor));
  for (const int side : {-1, 1}) {
    Extended edge = side < 0 ? a : b, width = Width, previous = total;
    for (int piece = 0; piece < kMaxPieces; ++piece) {
      const Extended next = edge + side * width;
      const Extended lo = std::fmin(edge, next), hi = std::fmax(edge, next);
      const TPiece estimate = Kronrod15(f, lo, hi);
      const Extended value =
          Adaptive(f, lo, hi, estimate, std::fmax(kPieceTolerance * std::fmax(total, estimate.Value), kAbsoluteFloor));
      total += value;
      if (value <= previous && value <= kWalkTolerance * total) break;
      previous = value;
      edge = next;
      width *= Growth;
    }
  }
  return total;
}

// Phi(x), the standard normal distribution function, with full relative precision in the lower tail. The inner
// integrand works in double precision: its terms need no more, and the extended functions cost several times as
// much. It underflows only where the range's tail is below 1e-300.
double Phi(double x) { return std::erfc(-x * static_cast<double>(kInvSqrt2)) / 2; }

// r phi(z) [Phi(z)^(r-1) - (Phi(z) - Phi(z - w))^(r-1)], written as r phi(z) Phi(z)^(r-1) (1 - (1 - b/a)^(r-1))
// so that a small difference keeps its digits.
Extended RangeTailIntegrand(double z, double w, double r) {
  const double a = Phi(z);
  if (!(a > 0)) return 0;
  const double ratio = Phi(z - w) / a;
  const double bracket = ratio >= 1 ? 1 : -std::expm1((r - 1) * std::log1p(-ratio));
  const double power = r == 2 ? a : std::pow(a, r - 1);
  return r * static_cast<double>(kInvSqrt2Pi) * std::exp(-z * z / 2) * power * bracket;
}

// lnGamma(x) less its Stirling approximation (x - 1/2) ln x - x + ln sqrt(2 pi): the series for large x, where
// the difference would cancel, and the difference itself below.
Extended StirlingRemainder(Extended x) {
  if (x >= 30) {
    const Extended y = 1 / (x * x);
    return (1.0L / 12 - y * (1.0L / 360 - y * (1.0L / 1260 - y * (1.0L / 1680 - y / 1188)))) / x;
  }
  return std::lgamma(x) - ((x - 0.5L) * std::log(x) - x + kHalfLn2Pi);
}

// The density of u = ln s, where nu s^2 is chi-square on nu degrees of freedom:
// C exp(nu u - nu e^(2u) / 2), written about its mode at u = 0 so that large nu keeps its digits.
struct TLogChiDensity {
  Extended Nu;
  Extended LogScale;  // ln C - nu / 2
  explicit TLogChiDensity(Extended nu) : Nu(nu), LogScale((std::log(nu) - kLnPi) / 2 - StirlingRemainder(nu / 2)) {}
  Extended operator()(Extended u) const { return std::exp(LogScale - Nu * (std::expm1(2 * u) / 2 - u)); }
};

// A root of a decreasing f inside [lo, hi], where f(lo) = flo > 0 > f(hi) = fhi: regula falsi with the Illinois
// correction, falling back to bisection when the secant leaves the bracket or an end value is infinite.
template <class F>
Extended DecreasingRoot(const F& f, Extended lo, Extended flo, Extended hi, Extended fhi, const char* Failure) {
  int side = 0;
  for (int i = 0; i < 200; ++i) {
    Extended x = std::isfinite(fhi) && std::isfinite(flo) ? (lo * fhi - hi * flo) / (fhi - flo) : (lo + hi) / 2;
    if (!(x > lo && x < hi)) x = (lo + hi) / 2;
    const Extended fx = f(x);
    if (fx == 0 || hi - lo <= 1e-14L * hi) return x;
    if (fx > 0) {
      lo = x;
      flo = fx;
      if (side == 1) fhi /= 2;
      side = 1;
    } else {
      hi = x;
      fhi = fx;
      if (side == -1) flo /= 2;
      side = -1;
    }
    if (hi - lo <= 1e-14L * hi) return (lo + hi) / 2;
  }
  throw EMathError(Failure);
}

}  // namespace

Extended NormalRangeUpper(Extended w, Extended r) {
  if (!(w > 0)) return 1;
  const auto f = [w, r](Extended z) {
    return RangeTailIntegrand(static_cast<double>(z), static_cast<double>(w), static_cast<double>(r));
  };
  const Extended p = WalkIntegral(f, w / 2, 2, 1.6L);
  return std::fmin(p, Extended{1});
}

Extended StudentizedRangeUpper(Extended q, TDf Df, Extended r) {
  const Extended df = Df.Value;
  if (!(q > 0)) return 1;
  if (std::isinf(df)) return NormalRangeUpper(q, r);
  const TLogChiDensity density(df);
  const auto f = [&](Extended u) {
    const Extended g = density(u);
    return g > 0 ? g * NormalRangeUpper(q * std::exp(u), r) : 0;
  };
  // The tail of the range falls about like exp(-w^2 / 4), which moves the mode of the integrand to about
  // u = ln(nu / (nu + q^2 / 2)) / 2; its width there is about 1 / sqrt(2 nu).
  const Extended start = std::log(df / (df + q * q / 2)) / 2;
  const Extended width = std::fmin(Extended{3}, 3 / std::sqrt(2 * df));
  return std::fmin(WalkIntegral(f, start, width, 1.6L), Extended{1});
}

Extended StudentizedRangeLower(Extended q, TDf df, Extended r) { return 1 - StudentizedRangeUpper(q, df, r); }

Extended StudentizedRangeCritical(Extended alpha, TDf df, Extended r) {
  const Extended target = std::log(alpha);
  const auto gap = [&](Extended q) {
    const Extended p = StudentizedRangeUpper(q, df, r);
    return p > 0 ? std::log(p) - target : -std::numeric_limits<Extended>::infinity();
  };
  // Bracket: the tail is 1 at 0 and falls below alpha somewhere above.
  Extended lo = 0, flo = -target, hi = 1, fhi = gap(hi);
  for (int i = 0; fhi > 0; ++i) {
    if (i == 200) throw EMathError("Studentized range quantile did not converge");
    lo = hi;
    flo = fhi;
    hi *= 2;
    fhi = gap(hi);
  }
  return DecreasingRoot(gap, lo, flo, hi, fhi, "Studentized range quantile did not converge");
}

Extended StudentizedRangeMeanCriticalLevel(Extended q, TDf df, Extended r, Extended k) {
  const Extended atK = StudentizedRangeUpper(q, df, k);
  if (!(q > 0) || r >= k || atK == 0) return atK;
  constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
  // ln P(Q_k > q + t) - ln P(Q_r > q - t): falls from >= 0 at t = 0 to < 0 at t = q, where the tail of r is 1.
  const auto gap = [&](Extended t) {
    const Extended upperK = StudentizedRangeUpper(q + t, df, k), upperR = StudentizedRangeUpper(q - t, df, r);
    if (upperK == 0) return -kInf;
    if (upperR == 0) return kInf;
    return std::log(upperK) - std::log(upperR);
  };
  const Extended atR = StudentizedRangeUpper(q, df, r);
  const Extended atZero = atR == 0 ? kInf : std::log(atK) - std::log(atR);
  if (!(atZero > 0)) return atK;
  const Extended t = DecreasingRoot(gap, 0, atZero, q, gap(q), "Studentized range level did not converge");
  return StudentizedRangeUpper(q + t, df, k);
}

}  // namespace numbra
