#pragma once
// Special functions in double precision: the gamma function and its logarithm, the regularised incomplete beta
// integral and its inverse, the inverse normal and inverse binomial distributions, ln(1 + x) and exp(x) - 1.
// Where a problem is met (domain, singularity, overflow, underflow, loss of precision) the routine raises EFuncLib
// and the computation stops.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace numbra {

// The module's error; its message names the failing function and the kind of failure.
class EFuncLib : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Error kinds of RaiseFuncLibError.
inline constexpr std::uint8_t kFuncLibDomain = 0;
inline constexpr std::uint8_t kFuncLibSingularity = 1;
inline constexpr std::uint8_t kFuncLibOverflow = 2;
inline constexpr std::uint8_t kFuncLibUnderflow = 3;
inline constexpr std::uint8_t kFuncLibTotalLoss = 4;
inline constexpr std::uint8_t kFuncLibPartialLoss = 5;

// The message of error kind Kind for the function Name (empty for a kind above 5).
std::string FuncLibErrorMessage(std::uint8_t Kind, const std::string& Name);
// Raises EFuncLib with FuncLibErrorMessage(Kind, Name).
[[noreturn]] void RaiseFuncLibError(std::uint8_t Kind, const std::string& Name);

// The special functions below follow the Cephes Math Library (S. L. Moshier): gamma.c, incbet.c, incbi.c, ndtri.c,
// bdtr.c and unity.c. A domain error, a singularity or a loss of precision raises EFuncLib naming the routine.

// Gamma(x) = integral_0^inf t^(x-1) e^-t dt (Cephes' gamma).
double GammaFn(double x);
// ln |Gamma(x)| (Cephes' lgam).
double LnGam(double x);
// Regularised incomplete beta integral I_x(a, b) = integral_0^x t^(a-1) (1-t)^(b-1) dt / B(a, b) (Cephes' incbet).
double incbet(double a, double b, double x);
// x with incbet(a, b, x) = y (Cephes' incbi).
double incbi(double a, double b, double y);
// x with Phi(x) = y, 0 < y < 1: the standard normal quantile (Cephes' ndtri).
double ndtri(double y);
// p with sum_{j=0..k} C(n, j) p^j (1 - p)^(n - j) = y, 0 <= k < n, through incbi (Cephes' bdtri).
double bdtri(std::int32_t k, std::int32_t n, double y);
// ln(1 + x), accurate for small x (Cephes' log1p).
double LogOnePlus(double x);
// exp(x) - 1, accurate for small x (Cephes' expm1).
double ExpMinusOne(double x);

}  // namespace numbra
