#pragma once
// The inverse normal and inverse binomial distributions of the sample sizes, in double precision, and the error
// they raise. Where a problem is met (an argument outside the domain) the routine raises EFuncLib and the
// computation stops.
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

// x with Phi(x) = y, 0 < y < 1: the standard normal quantile, by the rational approximations of the Cephes Math
// Library (S. L. Moshier, ndtri.c), accurate to double precision. Outside 0 < y < 1 it raises EFuncLib.
double ndtri(double y);
// p with sum_{j=0..k} C(n, j) p^j (1 - p)^(n - j) = y, 0 <= k < n, 0 <= y <= 1 (else EFuncLib): the binomial
// bound of Cephes' bdtri, from the library's incomplete beta, I_(1-p)(n - k, k + 1) = y, solved for its
// complement p (closed form at k = 0).
double bdtri(std::int32_t k, std::int32_t n, double y);

}  // namespace numbra
