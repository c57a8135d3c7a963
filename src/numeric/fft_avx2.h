#pragma once
// The double passes of the dedicated radices with AVX2 and FMA, two data numbers at a time; chosen at run time
// on processors that have them (fft_avx2.cpp is the only file compiled for that instruction set).
#include <cstdint>

#include "numeric/fft_butterflies.h"

namespace numbra::fft_detail {

struct FixedPassData {
  std::int32_t radix;                // 2, 3, 4, 5, 8 or 10
  std::int64_t sofar, remain;        // sofar >= 2
  const DComplex* twiddles;          // row d = 1..sofar-1: exp(-2 pi i d m / (sofar radix)), m = 1..radix-1
  const DComplex* pairTwiddles;      // the same for data numbers 2q and 2q + 1 side by side, number 0's are 1
};

// True when the processor and this build can run RunFixedPassAvx2, and it has not been turned off.
bool Avx2Available();
// Turns the AVX2 passes off or back on (tests run both paths on one machine); returns the previous setting.
bool EnableAvx2(bool on);

void RunFixedPassAvx2(const FixedPassData& p, DComplex* y, const ButterflyConstants<double>& k);

// The first pass of a dedicated radix fused with the digit-reversed gather (out[g R + m] from in[order[g R + m]]),
// two groups at a time; false, doing nothing, for any other radix.
bool RunFirstPassAvx2(std::int32_t Radix, const DComplex* In, const std::int32_t* Order, DComplex* Out,
                      std::int64_t Groups, const ButterflyConstants<double>& k);

}  // namespace numbra::fft_detail
