// The double passes of the dedicated radices with AVX2 and FMA. This file alone is compiled for that
// instruction set, so it calls no library template (whose shared copy could end up compiled for it and be
// run on a processor without it) and reads its constants from its caller. Avx2Available, which runs before
// the instruction set is known to be there, is in complex_fft.cpp.
#include "numeric/fft_avx2.h"

#if defined(NUMBRA_FFT_AVX2)
#include <immintrin.h>
#endif

namespace numbra::fft_detail {

#if defined(NUMBRA_FFT_AVX2)

namespace {

// Two double complex numbers (Re, Im, Re, Im) in one register.
struct V2 {
  __m256d v;
};

template <>
struct RealOfT<V2> {
  using type = double;
};

inline V2 operator+(V2 a, V2 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline V2 operator-(V2 a, V2 b) { return {_mm256_sub_pd(a.v, b.v)}; }
// (ar wr - ai wi, ai wr + ar wi) for both numbers.
inline V2 operator*(V2 a, V2 w) {
  const __m256d wr = _mm256_movedup_pd(w.v);
  const __m256d wi = _mm256_permute_pd(w.v, 0xF);
  const __m256d swapped = _mm256_permute_pd(a.v, 0x5);
  return {_mm256_fmaddsub_pd(a.v, wr, _mm256_mul_pd(swapped, wi))};
}
inline V2 Scale(double x, V2 a) { return {_mm256_mul_pd(_mm256_set1_pd(x), a.v)}; }
// (Im, -Re) for both numbers.
inline V2 MinusI(V2 z) {
  const __m256d negateIm = _mm256_setr_pd(0.0, -0.0, 0.0, -0.0);
  return {_mm256_xor_pd(_mm256_permute_pd(z.v, 0x5), negateIm)};
}
// (-c Im, c Re) for both numbers.
inline V2 TimesI(double c, V2 z) {
  return {_mm256_mul_pd(_mm256_permute_pd(z.v, 0x5), _mm256_setr_pd(-c, c, -c, c))};
}

inline V2 Load(const DComplex* at) { return {_mm256_loadu_pd(&at->Re)}; }
inline void Store(DComplex* at, V2 z) { _mm256_storeu_pd(&at->Re, z.v); }
// One number from each of two places, and back.
inline V2 Load(const DComplex* low, const DComplex* high) {
  return {_mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&low->Re)), _mm_loadu_pd(&high->Re), 1)};
}
inline void Store(DComplex* low, DComplex* high, V2 z) {
  _mm_storeu_pd(&low->Re, _mm256_castpd256_pd128(z.v));
  _mm_storeu_pd(&high->Re, _mm256_extractf128_pd(z.v, 1));
}

// Groups g and g + 1 together; an odd last group goes alone through the scalar butterfly.
template <std::int32_t R, class FlyV, class FlyS>
void VectorFirstPass(const DComplex* in, const std::int32_t* order, DComplex* out, std::int64_t groups, FlyV flyV,
                     FlyS flyS) {
  std::int64_t g = 0;
  for (; g + 1 < groups; g += 2, out += 2 * R, order += 2 * R) {
    V2 z[R];
    for (std::int32_t m = 0; m < R; ++m) z[m] = Load(in + order[m], in + order[R + m]);
    flyV(z);
    for (std::int32_t m = 0; m < R; ++m) Store(out + m, out + R + m, z[m]);
  }
  if (g < groups) {
    DComplex z[R];
    for (std::int32_t m = 0; m < R; ++m) z[m] = in[order[m]];
    flyS(z);
    for (std::int32_t m = 0; m < R; ++m) out[m] = z[m];
  }
}

// Data numbers d and d + 1 of every group together; an odd last number goes alone through the scalar
// butterfly with its own twiddles.
template <std::int32_t R, class FlyV, class FlyS>
void VectorPass(const FixedPassData& p, DComplex* y, FlyV flyV, FlyS flyS) {
  const std::int64_t s = p.sofar;
  const std::int64_t block = s * R;
  for (std::int64_t g = 0; g < p.remain; ++g) {
    DComplex* base = y + g * block;
    const DComplex* tw = p.pairTwiddles;
    std::int64_t d = 0;
    for (; d + 1 < s; d += 2, tw += 2 * (R - 1)) {
      V2 z[R];
      z[0] = Load(base + d);
      for (std::int32_t m = 1; m < R; ++m) z[m] = Load(base + d + m * s) * Load(tw + 2 * (m - 1));
      flyV(z);
      for (std::int32_t m = 0; m < R; ++m) Store(base + d + m * s, z[m]);
    }
    if (d < s) {
      const DComplex* row = p.twiddles + (d - 1) * (R - 1);
      DComplex z[R];
      z[0] = base[d];
      for (std::int32_t m = 1; m < R; ++m) z[m] = base[d + m * s] * row[m - 1];
      flyS(z);
      for (std::int32_t m = 0; m < R; ++m) base[d + m * s] = z[m];
    }
  }
}

// The scalar butterfly of radix R, for the one number or group left over by a vector pass.
template <std::int32_t R>
auto ScalarButterfly(const ButterflyConstants<double>& k) {
  return [&k](DComplex* z) { WithButterfly<DComplex>(R, k, [&]<std::int32_t>(auto fly) { fly(z); }); };
}

}  // namespace

void RunFixedPassAvx2(const FixedPassData& p, DComplex* y, const ButterflyConstants<double>& k) {
  const auto run = [&]<std::int32_t R>(auto flyV) { VectorPass<R>(p, y, flyV, ScalarButterfly<R>(k)); };
  WithButterfly<V2>(p.radix, k, run);
}

bool RunFirstPassAvx2(std::int32_t Radix, const DComplex* In, const std::int32_t* Order, DComplex* Out,
                      std::int64_t Groups, const ButterflyConstants<double>& k) {
  const auto run = [&]<std::int32_t R>(auto flyV) {
    VectorFirstPass<R>(In, Order, Out, Groups, flyV, ScalarButterfly<R>(k));
  };
  return WithButterfly<V2>(Radix, k, run);
}

#else

void RunFixedPassAvx2(const FixedPassData&, DComplex*, const ButterflyConstants<double>&) {}  // never called
bool RunFirstPassAvx2(std::int32_t, const DComplex*, const std::int32_t*, DComplex*, std::int64_t,
                      const ButterflyConstants<double>&) {
  return false;
}

#endif

}  // namespace numbra::fft_detail
