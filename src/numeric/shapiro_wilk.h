#pragma once
// The Shapiro-Wilk W test of normality and its p-value, after Royston's algorithm AS R94 (1995), which allows
// samples of 3 to 5000 values and right-censored (Type II) samples.
#include <cstdint>

#include "numeric/arrays.h"

namespace numbra {

// Fault codes of swilk. W and PW are meaningful for kSwilkOk and kSwilkTooLarge only.
inline constexpr std::int32_t kSwilkOk = 0;
inline constexpr std::int32_t kSwilkTooFew = 1;       // N < 3 or N1 < 3
inline constexpr std::int32_t kSwilkTooLarge = 2;     // N > 5000: W and PW computed all the same
inline constexpr std::int32_t kSwilkFewCoeffs = 3;    // N2 < N / 2
inline constexpr std::int32_t kSwilkBadCensor = 4;    // N1 > N, or censoring with N < 20
inline constexpr std::int32_t kSwilkTooCensored = 5;  // more than 80 % censored
inline constexpr std::int32_t kSwilkZeroRange = 6;    // X[N1] - X[1] below 1e-19

// Shapiro-Wilk W of the N1 smallest of N values and its p-value.
//  Init  in-out: false on entry makes swilk compute the coefficients A[1..N/2] (and set Init); true reuses A.
//  N     sample size; N1 the number of uncensored values (N1 = N for a complete sample); N2 = N / 2.
//  X     the values sorted ascending, used from index 1 (X[1..N1]; X[0] is ignored).
//  A     in-out coefficients, used from index 1; enlarged to N2 + 1 elements when swilk computes them.
//  W     in-out: W >= 0 on entry computes W from X; a negative W on entry asks for the p-value of -W alone.
//  PW    out: the p-value (upper tail).
// Returns the fault code. Raises std::runtime_error "swilk : x[i]s out of order" when X is not ascending, and
// std::invalid_argument when X or A hold fewer elements than N1 + 1 or N2 + 1.
std::int32_t swilk(bool& Init, std::int32_t N, std::int32_t N1, std::int32_t N2, const a1d& X, a1d& A, double& W,
                   double& PW);

}  // namespace numbra
