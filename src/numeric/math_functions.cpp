/*
 * Computes the standard normal quantile (ndtri) and the binomial bound p of bdtri, and builds the
 * EFuncLib messages they raise on bad arguments. Both public functions return a NaN argument
 * unchanged and otherwise work inside FaultChecked. Argument checks go through RaiseFuncLibError,
 * which always throws, so nothing after a failed check runs. NdtriRaw chooses among three rational
 * approximations by how close y lies to 0 or 1, each a ratio of EvalPoly over EvalPoly1. bdtri has
 * a closed form for k = 0 and otherwise hands the problem to BetaQuantilePair.
 */
#include "numeric/math_functions.h"

#include <cmath>
#include <limits>

#include "numeric/arrays.h"
#include "numeric/beta.h"
#include "numeric/float_faults.h"

namespace numbra {

namespace {

constexpr double kSqrt2Pi = 2.50662827463100050242;
constexpr double kExpMinus2 = 0.1353352832366126919;

const char* const kNdtriName = "ndtri";
const char* const kBdtriName = "bdtri";

// c[0] x^N + c[1] x^(N-1) + ... + c[N] (N + 1 coefficients).
double EvalPoly(const double* c, int N, double x) {
  // Horner's rule from the leading coefficient: c = {2, 3, 4}, N = 2, x = 10 gives 2, then 23,
  // then 234.
  double r = c[0];
  for (int i = 1; i <= N; ++i) r = r * x + c[i];
  return r;
}

// x^(N+1) + c[0] x^N + ... + c[N] (leading coefficient 1, N + 1 coefficients given).
double EvalPoly1(const double* c, int N, double x) {
  // Horner's rule with the leading 1 folded into the start, so an 8-entry array such as kNdtriQ0
  // with N = 7 is a monic polynomial of degree 8.
  double r = x + c[0];
  for (int i = 1; i <= N; ++i) r = r * x + c[i];
  return r;
}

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

// The standard normal quantile: the x with Phi(x) = y0, 0 < y0 < 1. Cephes' ndtri (Moshier, ndtri.c): for
// exp(-2) < y0 < 1 - exp(-2) a rational approximation in y0 - 1/2; in the tails, with z = sqrt(-2 ln y),
// x = z - ln(z) / z - P(1/z) / Q(1/z), one pair of polynomials for z < 8 and another above.
double NdtriRaw(double y0) {
  if (y0 <= 0.0 || y0 >= 1.0) RaiseFuncLibError(kFuncLibDomain, kNdtriName);
  // A y below one half has a negative quantile, so negate starts true. The upper tail is mirrored
  // onto 1 - y and keeps a positive sign: y0 = 0.99 becomes y = 0.01 with negate false.
  bool negate = true;
  double y = y0;
  if (y > 1.0 - kExpMinus2) {
    y = 1.0 - y;
    negate = false;
  }
  if (y > kExpMinus2) {
    y -= 0.5;
    const double y2 = y * y;
    // In the central branch x is odd in y - 1/2, so only even powers enter the ratio; the sign
    // comes from y itself and negate is not consulted.
    const double x = y + y * (y2 * EvalPoly(kNdtriP0, 4, y2) / EvalPoly1(kNdtriQ0, 7, y2));
    return x * kSqrt2Pi;
  }
  // For y = 0.01, ln y is about -4.605 and u about 3.035, below 8, so P1/Q1 are used; u reaches 8
  // only for y below exp(-32).
  const double u = std::sqrt(-2.0 * std::log(y));
  const double x0 = u - std::log(u) / u;
  const double z = 1.0 / u;
  const double x1 = u < 8.0 ? z * EvalPoly(kNdtriP1, 8, z) / EvalPoly1(kNdtriQ1, 7, z)
                            : z * EvalPoly(kNdtriP2, 8, z) / EvalPoly1(kNdtriQ2, 7, z);
  const double x = x0 - x1;
  return negate ? -x : x;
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
    // A kind above 5 yields an empty message. The two precision-loss kinds share one text.
    default:
      return "";
  }
}

void RaiseFuncLibError(std::uint8_t Kind, const std::string& Name) {
  throw EFuncLib(FuncLibErrorMessage(Kind, Name));
}

double ndtri(double y) {
  if (std::isnan(y)) return y;
  return FaultChecked([&] { return NdtriRaw(y); });
}

double bdtri(std::int32_t k, std::int32_t n, double y) {
  if (std::isnan(y)) return y;
  return FaultChecked([&] {
    // n <= k also rejects every n <= 0, so dn = n - k is at least 1 below.
    if (y < 0.0 || y > 1.0 || k < 0 || n <= k) RaiseFuncLibError(kFuncLibDomain, kBdtriName);
    const double dn = static_cast<double>(n) - k;
    // sum_{j=0..k} C(n, j) p^j (1 - p)^(n - j) = I_(1-p)(n - k, k + 1); with k = 0 it is (1 - p)^n.
    if (k == 0) {
      // Both lines give 1 - y^(1/dn). Near y = 1, expm1 and log1p keep the digits that 1 - pow
      // would cancel.
      if (y > 0.8) return -std::expm1(std::log1p(y - 1.0) / dn);
      return 1.0 - std::pow(y, 1.0 / dn);
    }
    // The tail sum is passed both as y and as 1 - y, and p is read from the Y field of the
    // returned pair.
    return static_cast<double>(BetaQuantilePair(dn, k + 1.0, y, 1.0 - y).Y);
  });
}

}  // namespace numbra
