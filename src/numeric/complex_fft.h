#pragma once
// Complex numbers of extended reals and a mixed-radix fast Fourier transform of any length: prime factors the
// dedicated and odd butterflies do not take go through a Rader or chirp-z convolution.
#include <cstdint>
#include <span>
#include <vector>

#include "numeric/arrays.h"

namespace numbra {

struct TComplex {
  Extended Re = 0;
  Extended Im = 0;
};

using TComplexArray = std::vector<TComplex>;

TComplex MakeComplex(Extended Re, Extended Im);
TComplex ComplexAdd(const TComplex& A, const TComplex& B);
TComplex ComplexSub(const TComplex& A, const TComplex& B);
TComplex ComplexMul(const TComplex& A, const TComplex& B);
TComplex ComplexScale(const TComplex& Z, Extended X);

// The radices of the passes, in their order: 10, 8, 5, 4, 3 and 2 taken out as often as each divides N (a final
// 2 and the last 8 become 4 and 4), then the primes left over by trial division; the list is reversed, so a
// leftover prime comes first. N <= 1 gives {1}.
std::vector<std::int32_t> FFTFactors(std::int32_t N);

// Output[k] := sum over j of Input[j] * exp(-2 pi i j k / N), k = 0..N-1, unscaled. Output may be Input.
// N = 0 does nothing. Throws std::invalid_argument when N < 0 or a buffer is shorter than N, std::length_error
// (before writing any output) for a prime factor above 2^29.
void FFT(std::span<const TComplex> Input, std::span<TComplex> Output, std::int32_t N);

// Inverse transform with the 1/N factor: conj(FFT(conj(Input))) / N. Output may be Input.
void InverseFFT(std::span<const TComplex> Input, std::span<TComplex> Output, std::int32_t N);

}  // namespace numbra
