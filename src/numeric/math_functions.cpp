#include "numeric/math_functions.h"

#include <cmath>
#include <limits>

#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace {

constexpr double kMachEp = 1.11022302462515654042e-16;  // rounding unit 2^-53
constexpr double kMaxLog = 709.782712893383996843;       // largest argument of exp
constexpr double kMinLog = -708.396418532264106224;      // smallest argument of exp
constexpr double kMaxGam = 171.624376956302725;          // gamma overflows above this
constexpr double kBig = 4.503599627370496e15;            // 2^52, rescaling of the continued fractions
constexpr double kBigInv = 2.22044604925031308085e-16;   // 2^-52
constexpr double kSqrt2Pi = 2.50662827463100050242;
constexpr double kEuler = 0.5772156649015329;
constexpr double kPi = 3.1415926535897932385;
constexpr double kExpMinus2 = 0.1353352832366126919;
constexpr double kMaxStirling = 143.01608;
constexpr double kMaxLnGam = 2.556348e305;
constexpr double kMaxNum = std::numeric_limits<double>::max();
constexpr double kLnSqrt2Pi = 0.91893853320467274175;
constexpr double kLnPi = 1.14472988584940017414;

const char* const kGammaName = "gamma";
const char* const kLnGamName = "LnGam";
const char* const kIncbetName = "incbet";
const char* const kIncbiName = "incbi";
const char* const kNdtriName = "ndtri";
const char* const kBdtriName = "bdtri";


// c[0] x^N + c[1] x^(N-1) + ... + c[N] (N + 1 coefficients).
double EvalPoly(const double* c, int N, double x) {
  double r = c[0];
  for (int i = 1; i <= N; ++i) r = r * x + c[i];
  return r;
}

// x^(N+1) + c[0] x^N + ... + c[N] (leading coefficient 1, N + 1 coefficients given).
double EvalPoly1(const double* c, int N, double x) {
  double r = x + c[0];
  for (int i = 1; i <= N; ++i) r = r * x + c[i];
  return r;
}

// Gamma: rational approximation on [2, 3) and Stirling's formula.
constexpr double kGammaP[] = {1.60119522476751861407E-4, 1.19135147006586384913E-3, 1.04213797561761569935E-2,
                              4.76367800457137231464E-2, 2.07448227648435975150E-1, 4.94214826801497100753E-1,
                              9.99999999999999996796E-1};
constexpr double kGammaQ[] = {-2.31581873324120129819E-5, 5.39605580493303397842E-4, -4.45641913851797240494E-3,
                              1.18139785222060435552E-2,  3.58236398605498653373E-2,  -2.34591795718243348568E-1,
                              7.14304917030273074085E-2,  1.00000000000000000320E0};
constexpr double kStirling[] = {7.87311395793093628397E-4, -2.29549961613378126380E-4, -2.68132617805781232825E-3,
                                3.47222221605458667310E-3, 8.33333333333482257126E-2};

// Log gamma: Stirling expansion (A) and the rational approximation on [2, 3) (B over C with leading 1).
constexpr double kLnGamA[] = {8.11614167470508450300E-4, -5.95061904284301438324E-4, 7.93650340457716943945E-4,
                              -2.77777777730099687205E-3, 8.33333333333331927722E-2};
constexpr double kLnGamB[] = {-1.37825152569120859100E3, -3.88016315134637840924E4, -3.31612992738871184744E5,
                              -1.16237097492762307383E6, -1.72173700820839662146E6, -8.53555664245765465627E5};
constexpr double kLnGamC[] = {-3.51815701436523470549E2, -1.70642106651881159223E4, -2.20528590553854454839E5,
                              -1.13933444367982507207E6, -2.53252307177582951285E6, -2.01889141433532773231E6};

// Inverse normal: |y - 0.5| <= 3/8, then z = sqrt(-2 ln y) in [2, 8) and [8, 64).
constexpr double kNdtriP0[] = {-5.99633501014107895267E1, 9.80010754185999661536E1, -5.66762857469070293439E1,
                               1.39312609387279679503E1, -1.23916583867381258016E0};
constexpr double kNdtriQ0[] = {1.95448858338141759834E0,  4.67627912898881538453E0, 8.63602421390890590575E1,
                               -2.25462687854119370527E2, 2.00260212380060660359E2, -8.20372256168333339912E1,
                               1.59056225126211695515E1,  -1.18331621121330003142E0};
constexpr double kNdtriP1[] = {4.05544892305962419923E0,   3.15251094599893866154E1,  5.71628192246421288162E1,
                               4.40805073893200834700E1,   1.46849561928858024014E1,  2.18663306850790267539E0,
                               -1.40256079171354495875E-1, -3.50424626827848203418E-2, -8.57456785154685413611E-4};
constexpr double kNdtriQ1[] = {1.57799883256466749731E1,   4.53907635128879210584E1,  4.13172038254672030440E1,
                               1.50425385692907503408E1,   2.50464946208309415979E0,  -1.42182922854787788574E-1,
                               -3.80806407691578277194E-2, -9.33259480895457427372E-4};
constexpr double kNdtriP2[] = {3.23774891776946035970E0,  6.91522889068984211695E0,  3.93881025292474443415E0,
                               1.33303460815807542389E0,  2.01485389549179081538E-1, 1.23716634817820021358E-2,
                               3.01581553508235416007E-4, 2.65806974686737550832E-6, 6.23974539184983293730E-9};
constexpr double kNdtriQ2[] = {6.02427039364742014255E0,  3.67983563856160859403E0,  1.37702099489081330271E0,
                               2.16236993594496635890E-1, 1.34204006088543189037E-2, 3.28014464682127739104E-4,
                               2.89247864745380683936E-6, 6.79019408009981274425E-9};

// ln(1 + x) = x - x^2/2 + x^3 LP(x)/LQ(x) on [1/sqrt 2 - 1, sqrt 2 - 1].
constexpr double kLogP[] = {4.5270000862445199635215E-5, 4.9854102823193375972212E-1, 6.5787325942061044846969E0,
                            2.9911919328553073277375E1,  6.0949667980987787057556E1,  5.7112963590585538103336E1,
                            2.0039553499201281259648E1};
constexpr double kLogQ[] = {1.5062909083469192043167E1, 8.3047565967967209469434E1, 2.2176239823732856465394E2,
                            3.0909872225312059774938E2, 2.1642788614495947685003E2, 6.0118660497603843919306E1};

// exp(x) = 1 + 2x EP(x^2)/(EQ(x^2) - x EP(x^2)) on [-0.5, 0.5].
constexpr double kExpP[] = {1.2617719307481059087798E-4, 3.0299440770744196129956E-2, 9.9999999999999999991025E-1};
constexpr double kExpQ[] = {3.0019850513866445504159E-6, 2.5244834034968410419224E-3, 2.2726554820815502876593E-1,
                            2.0000000000000000000897E0};

// Gamma(x) for x > 33 by Stirling's formula, sqrt(2 pi) x^(x - 1/2) e^-x (1 + P(1/x) / x), with the
// correction polynomial of Cephes' stirf (S. L. Moshier, Cephes Math Library, gamma.c).
double StirlingGamma(double x) {
  double w = 1.0 / x;
  w = 1.0 + w * EvalPoly(kStirling, 4, w);
  double y = std::exp(x);
  if (x > kMaxStirling) {
    // Halve the power so that it does not overflow on its way.
    const double v = std::pow(x, 0.5 * x - 0.25);
    y = v * (v / y);
  } else {
    y = std::pow(x, x - 0.5) / y;
  }
  return kSqrt2Pi * y * w;
}

// Gamma(x) = integral_0^inf t^(x-1) e^-t dt. Cephes' gamma (Moshier, gamma.c):
// reduced to [2, 3] by the recurrence and a rational approximation there, Stirling's formula above 33 and the
// reflection formula below -33; the poles at 0, -1, -2, ... overflow.
double GammaRaw(double x) {
  const double q = std::fabs(x);
  if (q > 33.0) {
    if (x < 0.0) {
      double p = std::floor(q);
      if (p == q) RaiseFuncLibError(kFuncLibOverflow, kGammaName);
      const double sign = std::fmod(p, 2.0) == 0 ? -1 : 1;
      double z = q - p;
      if (z > 0.5) {
        p += 1.0;
        z = q - p;
      }
      z = q * std::sin(kPi * z);
      if (z == 0.0) RaiseFuncLibError(kFuncLibOverflow, kGammaName);
      z = std::fabs(z);
      z = kPi / (z * StirlingGamma(q));
      return sign * z;
    }
    return StirlingGamma(x);
  }
  double z = 1.0;
  while (x >= 3.0) {
    x -= 1.0;
    z *= x;
  }
  bool small = false;
  while (x < 0.0) {
    if (x > -1.0e-9) {
      small = true;
      break;
    }
    z /= x;
    x += 1.0;
  }
  while (!small && x < 2.0) {
    if (x < 1.0e-9) {
      small = true;
      break;
    }
    z /= x;
    x += 1.0;
  }
  if (small) {
    if (x == 0.0) RaiseFuncLibError(kFuncLibSingularity, kGammaName);
    return z / ((1.0 + kEuler * x) * x);
  }
  if (x == 2.0) return z;
  x -= 2.0;
  return z * EvalPoly(kGammaP, 6, x) / EvalPoly(kGammaQ, 7, x);
}

// ln |Gamma(x)|. Cephes' lgam (Moshier, gamma.c): the reflection formula
// below -34, a rational approximation on [2, 3] after the recurrence below 13, Stirling's series above.
double LnGamRaw(double x) {
  if (x < -34.0) {
    // Reflection: ln |Gamma(x)| = ln pi - ln |q sin(pi z)| - ln Gamma(q) with q = -x; the poles are singular.
    const double q = -x;
    const double w = LnGamRaw(q);
    double p = std::floor(q);
    if (p == q) RaiseFuncLibError(kFuncLibSingularity, kLnGamName);
    double z = q - p;
    if (z > 0.5) {
      p += 1.0;
      z = p - q;
    }
    z = q * std::sin(kPi * z);
    if (z == 0.0) RaiseFuncLibError(kFuncLibSingularity, kLnGamName);
    return kLnPi - std::log(z) - w;
  }
  if (x < 13.0) {
    double z = 1.0;
    double p = 0.0;
    double u = x;
    while (u >= 3.0) {
      p -= 1.0;
      u = x + p;
      z *= u;
    }
    while (u < 2.0) {
      if (u == 0.0) RaiseFuncLibError(kFuncLibSingularity, kLnGamName);
      z /= u;
      p += 1.0;
      u = x + p;
    }
    if (z < 0.0) z = -z;
    if (u == 2.0) return std::log(z);
    p -= 2.0;
    x = x + p;
    p = x * EvalPoly(kLnGamB, 5, x) / EvalPoly1(kLnGamC, 5, x);
    return std::log(z) + p;
  }
  if (x > kMaxLnGam) return kMaxNum;
  double q = (x - 0.5) * std::log(x) - x + kLnSqrt2Pi;
  if (x > 1.0e8) return q;
  const double p = 1.0 / (x * x);
  if (x >= 1000.0) {
    q += ((7.9365079365079365079365e-4 * p - 2.7777777777777777777778e-3) * p + 0.0833333333333333333333) / x;
  } else {
    q += EvalPoly(kLnGamA, 4, p) / x;
  }
  return q;
}

// The regularized incomplete beta integral I_x(a, b) = integral_0^x t^(a-1) (1-t)^(b-1) dt / B(a, b) for a, b > 0
// and 0 <= x <= 1, with the domain errors of Cephes' incbet; the value is the one incomplete beta of the library
// (BetaLowerPair, in extended precision).
double IncBetRaw(double aa, double bb, double xx) {
  if (aa <= 0.0 || bb <= 0.0) RaiseFuncLibError(kFuncLibDomain, kIncbetName);
  if (xx <= 0.0 || xx >= 1.0) {
    if (xx == 0.0) return 0.0;
    if (xx == 1.0) return 1.0;
    RaiseFuncLibError(kFuncLibDomain, kIncbetName);
  }
  return static_cast<double>(BetaLowerPair(aa, bb, xx, 1.0 - xx));
}

// The standard normal quantile: the x with Phi(x) = y0, 0 < y0 < 1. Cephes' ndtri (Moshier, ndtri.c): for
// exp(-2) < y0 < 1 - exp(-2) a rational approximation in y0 - 1/2; in the tails, with z = sqrt(-2 ln y),
// x = z - ln(z) / z - P(1/z) / Q(1/z), one pair of polynomials for z < 8 and another above.
double NdtriRaw(double y0) {
  if (y0 <= 0.0 || y0 >= 1.0) RaiseFuncLibError(kFuncLibDomain, kNdtriName);
  bool negate = true;
  double y = y0;
  if (y > 1.0 - kExpMinus2) {
    y = 1.0 - y;
    negate = false;
  }
  if (y > kExpMinus2) {
    y -= 0.5;
    const double y2 = y * y;
    const double x = y + y * (y2 * EvalPoly(kNdtriP0, 4, y2) / EvalPoly1(kNdtriQ0, 7, y2));
    return x * kSqrt2Pi;
  }
  const double u = std::sqrt(-2.0 * std::log(y));
  const double x0 = u - std::log(u) / u;
  const double z = 1.0 / u;
  const double x1 = u < 8.0 ? z * EvalPoly(kNdtriP1, 8, z) / EvalPoly1(kNdtriQ1, 7, z)
                            : z * EvalPoly(kNdtriP2, 8, z) / EvalPoly1(kNdtriQ2, 7, z);
  const double x = x0 - x1;
  return negate ? -x : x;
}

// The search of IncBiRaw for the x with I_x(a, b) = target. It may move to the complementary integral,
// I_(1-x)(shapeB, shapeA) = 1 - prob, where the root lies nearer zero; swapped tells which one it works on.
struct IncBiSearch {
  IncBiSearch(double ShapeA, double ShapeB, double Prob) : shapeA(ShapeA), shapeB(ShapeB), prob(Prob) {}
  double shapeA, shapeB, prob;   // the problem as given: I_x(shapeA, shapeB) = prob
  double a = 0.0, b = 0.0;       // the integral searched: (shapeA, shapeB), or (shapeB, shapeA) when swapped
  double target = 0.0;           // the value sought: prob, or 1 - prob when swapped
  bool swapped = false;
  double x0 = 0.0, yl = 0.0;     // the lower end of the bracket and the integral there
  double x1 = 1.0, yh = 1.0;     // the upper end of the bracket and the integral there
  double x = 0.0, y = 0.0;       // the current point and the integral there
  double threshold = 0.0;        // the relative width or error at which halving hands over to Newton steps
  bool newtonDone = false;       // a round of Newton steps has run: the next one ends the search
};

enum class IncBiStage { Halve, Newton, Done, Under };

// Works on I_x(shapeA, shapeB) = prob, or on the complementary I_x(shapeB, shapeA) = 1 - prob.
void IncBiWorkOn(IncBiSearch& s, bool Swapped) {
  s.swapped = Swapped;
  if (Swapped) {
    s.a = s.shapeB;
    s.b = s.shapeA;
    s.target = 1.0 - s.prob;
  } else {
    s.a = s.shapeA;
    s.b = s.shapeB;
    s.target = s.prob;
  }
}

// The first point: the mean a / (a + b) when a shape is at most 1, else the normal approximation of the inverse
// (Abramowitz and Stegun 26.5.22), which goes straight to Newton steps when it is within 20 % of the target.
IncBiStage IncBiStart(IncBiSearch& s) {
  if (s.shapeA <= 1.0 || s.shapeB <= 1.0) {
    s.threshold = 1.0e-6;
    IncBiWorkOn(s, false);
    s.x = s.a / (s.a + s.b);
    s.y = IncBetRaw(s.a, s.b, s.x);
    return IncBiStage::Halve;
  }
  s.threshold = 1.0e-4;
  double yp = -NdtriRaw(s.prob);
  IncBiWorkOn(s, s.prob > 0.5);
  if (s.swapped) yp = -yp;
  const double lgm = (yp * yp - 3.0) / 6.0;
  s.x = 2.0 / (1.0 / (2.0 * s.a - 1.0) + 1.0 / (2.0 * s.b - 1.0));
  double d = yp * std::sqrt(s.x + lgm) / s.x -
             (1.0 / (2.0 * s.b - 1.0) - 1.0 / (2.0 * s.a - 1.0)) * (lgm + 5.0 / 6.0 - 2.0 / (3.0 * s.x));
  d = 2.0 * d;
  if (d < kMinLog) {
    s.x = 1.0;
    return IncBiStage::Under;
  }
  s.x = s.a / (s.a + s.b * std::exp(d));
  s.y = IncBetRaw(s.a, s.b, s.x);
  yp = (s.y - s.target) / s.target;
  return std::fabs(yp) < 0.2 ? IncBiStage::Newton : IncBiStage::Halve;
}

// Interval halving on I_x - target, the step growing while it keeps one direction, until the bracket or the
// relative error falls below the threshold (then Newton steps). Past x = 0.75 it moves to the complementary
// integral and starts over (Halve again); an upper end below eps on the complementary one ends at 1 - eps.
IncBiStage IncBiHalve(IncBiSearch& s) {
  int dir = 0;
  double di = 0.5;
  for (int i = 0; i < 100; ++i) {
    if (i != 0) {
      s.x = s.x0 + di * (s.x1 - s.x0);
      if (s.x == 1.0) s.x = 1.0 - kMachEp;
      if (s.x == 0.0) {
        di = 0.5;
        s.x = s.x0 + di * (s.x1 - s.x0);
        if (s.x == 0.0) return IncBiStage::Under;
      }
      s.y = IncBetRaw(s.a, s.b, s.x);
      double yp = (s.x1 - s.x0) / (s.x1 + s.x0);
      if (std::fabs(yp) < s.threshold) return IncBiStage::Newton;
      yp = (s.y - s.target) / s.target;
      if (std::fabs(yp) < s.threshold) return IncBiStage::Newton;
    }
    if (s.y < s.target) {
      s.x0 = s.x;
      s.yl = s.y;
      if (dir < 0) {
        dir = 0;
        di = 0.5;
      } else if (dir > 3) {
        di = 1.0 - (1.0 - di) * (1.0 - di);
      } else if (dir > 1) {
        di = 0.5 * di + 0.5;
      } else {
        di = (s.target - s.y) / (s.yh - s.yl);
      }
      dir += 1;
      if (s.x0 > 0.75) {
        IncBiWorkOn(s, !s.swapped);
        s.x = 1.0 - s.x;
        s.y = IncBetRaw(s.a, s.b, s.x);
        s.x0 = 0.0;
        s.yl = 0.0;
        s.x1 = 1.0;
        s.yh = 1.0;
        return IncBiStage::Halve;
      }
    } else {
      s.x1 = s.x;
      if (s.swapped && s.x1 < kMachEp) {
        s.x = 0.0;
        return IncBiStage::Done;
      }
      s.yh = s.y;
      if (dir > 0) {
        dir = 0;
        di = 0.5;
      } else if (dir < -3) {
        di = di * di;
      } else if (dir < -1) {
        di = 0.5 * di;
      } else {
        di = (s.y - s.target) / (s.yh - s.yl);
      }
      dir -= 1;
    }
  }
  RaiseFuncLibError(kFuncLibPartialLoss, kIncbiName);
}

// Up to 8 Newton steps on I_x - target with the density x^(a-1) (1-x)^(b-1) / B(a, b), kept inside the bracket:
// Done when a step is below 128 eps relative (or the density underflows), else back to halving with the threshold
// tightened to 256 eps. A second round ends the search where it stands.
IncBiStage IncBiNewton(IncBiSearch& s) {
  if (s.newtonDone) return IncBiStage::Done;
  s.newtonDone = true;
  const double lgm = LnGamRaw(s.a + s.b) - LnGamRaw(s.a) - LnGamRaw(s.b);
  for (int i = 0; i < 8; ++i) {
    if (i != 0) s.y = IncBetRaw(s.a, s.b, s.x);
    if (s.y < s.yl) {
      s.x = s.x0;
      s.y = s.yl;
    } else if (s.y > s.yh) {
      s.x = s.x1;
      s.y = s.yh;
    } else if (s.y < s.target) {
      s.x0 = s.x;
      s.yl = s.y;
    } else {
      s.x1 = s.x;
      s.yh = s.y;
    }
    if (s.x == 1.0 || s.x == 0.0) break;
    double d = (s.a - 1.0) * std::log(s.x) + (s.b - 1.0) * std::log(1.0 - s.x) + lgm;
    if (d < kMinLog) return IncBiStage::Done;
    if (d > kMaxLog) break;
    d = std::exp(d);
    d = (s.y - s.target) / d;
    double xt = s.x - d;
    if (xt <= s.x0) {
      s.y = (s.x - s.x0) / (s.x1 - s.x0);
      xt = s.x0 + 0.5 * s.y * (s.x - s.x0);
      if (xt <= 0.0) break;
    }
    if (xt >= s.x1) {
      s.y = (s.x1 - s.x) / (s.x1 - s.x0);
      xt = s.x1 - 0.5 * s.y * (s.x1 - s.x);
      if (xt >= 1.0) break;
    }
    s.x = xt;
    if (std::fabs(d / s.x) < 128.0 * kMachEp) return IncBiStage::Done;
  }
  s.threshold = 256.0 * kMachEp;
  return IncBiStage::Halve;
}

// The inverse of the regularized incomplete beta integral: the x in [0, 1] with I_x(shapeA, shapeB) = prob.
// Cephes' incbi (Moshier, incbi.c): a first point (IncBiStart), then interval halving and Newton steps in turn
// until one settles, at most 1000 rounds; the result is 1 - x when the search ended on the complementary integral.
double IncBiRaw(double shapeA, double shapeB, double prob) {
  if (prob <= 0) return 0.0;
  if (prob >= 1.0) return 1.0;
  IncBiSearch s(shapeA, shapeB, prob);
  IncBiStage stage = IncBiStart(s);
  for (int round = 0; stage == IncBiStage::Halve || stage == IncBiStage::Newton; ++round) {
    if (round > 1000) RaiseFuncLibError(kFuncLibPartialLoss, kIncbiName);
    stage = stage == IncBiStage::Halve ? IncBiHalve(s) : IncBiNewton(s);
  }
  if (stage == IncBiStage::Under) RaiseFuncLibError(kFuncLibUnderflow, kIncbiName);
  if (s.swapped) s.x = s.x <= kMachEp ? 1.0 - kMachEp : 1.0 - s.x;
  return s.x;
}

// ln(1 + x), accurate for small x: a rational approximation for 1 + x in [1/sqrt(2), sqrt(2)], log elsewhere
// (Cephes' log1p, Moshier, unity.c).
double LogOnePlusRaw(double x) {
  const double z = 1.0 + x;
  if (z < 0.70710678118654752440 || z > 1.41421356237309504880) return std::log(z);
  const double x2 = x * x;
  return x + (-0.5 * x2 + x * (x2 * EvalPoly(kLogP, 6, x) / EvalPoly1(kLogQ, 5, x)));
}

// exp(x) - 1, accurate for small x: a rational approximation for |x| <= 1/2, exp elsewhere (Cephes' expm1,
// Moshier, unity.c).
double ExpMinusOneRaw(double x) {
  if (x < -0.5 || x > 0.5) return std::exp(x) - 1.0;
  const double xx = x * x;
  double r = x * EvalPoly(kExpP, 2, xx);
  r = r / (EvalPoly(kExpQ, 3, xx) - r);
  return r + r;
}

}  // namespace

std::string FuncLibErrorMessage(std::uint8_t Kind, const std::string& Name) {
  switch (Kind) {
    case kFuncLibDomain:
      return "Аргумент " + Name + " вне области определения";
    case kFuncLibSingularity:
      return "Функция " + Name + " в точке сингулярности (разрыв)";
    case kFuncLibOverflow:
      return Name + " - переполнение (overflow)";
    case kFuncLibUnderflow:
      return Name + " - антипереполнение (underflow) ";
    case kFuncLibTotalLoss:
    case kFuncLibPartialLoss:
      return Name + " - потеря точности вычислений";
    default:
      return "";
  }
}

void RaiseFuncLibError(std::uint8_t Kind, const std::string& Name) {
  throw EFuncLib(FuncLibErrorMessage(Kind, Name));
}

namespace {

// Raw(x) with its floating faults checked; a NaN x comes back as it is, without a call.
double Checked(double (*Raw)(double), double x) {
  if (std::isnan(x)) return x;
  return FaultChecked([&] { return Raw(x); });
}

// Raw(a, b, x) with its floating faults checked; NaN, without a call, when an argument is NaN.
double Checked(double (*Raw)(double, double, double), double a, double b, double x) {
  if (std::isnan(a) || std::isnan(b) || std::isnan(x)) return kNaN;
  return FaultChecked([&] { return Raw(a, b, x); });
}

}  // namespace

double GammaFn(double x) { return Checked(GammaRaw, x); }

double LnGam(double x) { return Checked(LnGamRaw, x); }

double incbet(double a, double b, double x) { return Checked(IncBetRaw, a, b, x); }

double incbi(double a, double b, double y) { return Checked(IncBiRaw, a, b, y); }

double ndtri(double y) { return Checked(NdtriRaw, y); }

double bdtri(std::int32_t k, std::int32_t n, double y) {
  if (std::isnan(y)) return y;
  return FaultChecked([&] {
    if (y < 0.0 || y > 1.0 || k < 0 || n <= k) RaiseFuncLibError(kFuncLibDomain, kBdtriName);
    const double dn = static_cast<double>(n) - k;
    if (k == 0) {
      if (y > 0.8) return -ExpMinusOneRaw(LogOnePlusRaw(y - 1.0) / dn);
      return 1.0 - std::pow(y, 1.0 / dn);
    }
    const double dk = static_cast<double>(k) + 1;
    if (IncBetRaw(dn, dk, 0.5) > 0.5) return IncBiRaw(dk, dn, 1.0 - y);
    return 1.0 - IncBiRaw(dn, dk, y);
  });
}

double LogOnePlus(double x) { return Checked(LogOnePlusRaw, x); }

double ExpMinusOne(double x) { return Checked(ExpMinusOneRaw, x); }

}  // namespace numbra
