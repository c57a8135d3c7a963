#pragma once
// The butterflies of the transform's dedicated radices (2, 3, 4, 5, 8, 10), written once over any complex type
// that has +, -, *, Scale (by a real), MinusI (times -i) and TimesI (times i c): the extended and double
// complex numbers of complex_fft.cpp, and the vector of two double complex numbers of fft_avx2.cpp.
//
// Internal to the transform. The templates are in an unnamed namespace on purpose: each file that includes
// this one gets its own copy, compiled for that file's instruction set, which must never be merged with
// another file's.
#include <cstdint>
#include <type_traits>

#include "numeric/complex_fft.h"

namespace numbra::fft_detail {

// The complex type of the double passes (no member initialisers: work buffers are filled before being read).
struct DComplex {
  double Re;
  double Im;
};

// The butterflies' constants, from their defining expressions at full extended precision (complex_fft.cpp).
template <class Real>
struct ButterflyConstants {
  Real c3_1;  // cos(2pi/3) - 1
  Real c3_2;  // sin(2pi/3)
  Real c5_1;  // (cos u + cos 2u)/2 - 1, u = 2pi/5
  Real c5_2;  // (cos u - cos 2u)/2
  Real c5_3;  // -sin u
  Real c5_4;  // -(sin u + sin 2u)
  Real c5_5;  // sin u - sin 2u
  Real c8;    // 1/sqrt(2)
};

namespace {

template <class C>
concept Complex = std::is_same_v<C, TComplex> || std::is_same_v<C, DComplex>;

template <class C>
struct RealOfT {
  using type = std::remove_cvref_t<decltype(C{}.Re)>;
};
template <class C>
using RealOf = typename RealOfT<C>::type;

template <Complex C>
inline C operator+(const C& a, const C& b) { return {a.Re + b.Re, a.Im + b.Im}; }
template <Complex C>
inline C operator-(const C& a, const C& b) { return {a.Re - b.Re, a.Im - b.Im}; }
template <Complex C>
inline C operator*(const C& a, const C& b) {
  return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}
template <Complex C>
inline C Scale(RealOf<C> x, const C& a) { return {x * a.Re, x * a.Im}; }
template <Complex C>
inline C Conj(const C& a) { return {a.Re, -a.Im}; }
// -i * z
template <Complex C>
inline C MinusI(const C& z) { return {z.Im, -z.Re}; }
// i * c * z
template <Complex C>
inline C TimesI(RealOf<C> c, const C& z) { return {-c * z.Im, c * z.Re}; }

template <class C>
[[gnu::always_inline]] inline void Radix2(C* z) {
  const C a = z[0], b = z[1];
  z[0] = a + b;
  z[1] = a - b;
}

template <class C, class K>
[[gnu::always_inline]] inline void Radix3(C* z, const K& k) {
  const C t = z[1] + z[2];
  const C y0 = z[0] + t;
  const C s = y0 + Scale(k.c3_1, t);
  const C m = Scale(k.c3_2, MinusI(z[1] - z[2]));
  z[0] = y0;
  z[1] = s + m;
  z[2] = s - m;
}

template <class C>
[[gnu::always_inline]] inline void Radix4(C* z) {
  const C t1 = z[0] + z[2];
  const C t2 = z[1] + z[3];
  const C m2 = z[0] - z[2];
  const C m3 = MinusI(z[1] - z[3]);
  z[0] = t1 + t2;
  z[2] = t1 - t2;
  z[1] = m2 + m3;
  z[3] = m2 - m3;
}

template <class C, class K>
[[gnu::always_inline]] inline void Radix5(C* z, const K& k) {
  const C t1 = z[1] + z[4];
  const C t2 = z[2] + z[3];
  const C t3 = z[1] - z[4];
  const C t4 = z[3] - z[2];
  const C t5 = t1 + t2;
  const C y0 = z[0] + t5;
  const C m1 = Scale(k.c5_1, t5);
  const C m2 = Scale(k.c5_2, t1 - t2);
  const C m3 = TimesI(k.c5_3, t3 + t4);
  const C m4 = TimesI(k.c5_4, t4);
  const C m5 = TimesI(k.c5_5, t3);
  const C s1 = y0 + m1;
  const C s2 = s1 + m2;
  const C s3 = m3 - m4;
  const C s4 = s1 - m2;
  const C s5 = m3 + m5;
  z[0] = y0;
  z[1] = s2 + s3;
  z[2] = s4 + s5;
  z[3] = s4 - s5;
  z[4] = s2 - s3;
}

template <class C, class K>
[[gnu::always_inline]] inline void Radix8(C* z, const K& k) {
  C e[4] = {z[0], z[2], z[4], z[6]};
  C o[4] = {z[1], z[3], z[5], z[7]};
  Radix4(e);
  Radix4(o);
  o[1] = Scale(k.c8, o[1] + MinusI(o[1]));  // times exp(-i pi/4)
  o[2] = MinusI(o[2]);
  o[3] = Scale(k.c8, MinusI(o[3]) - o[3]);  // times exp(-3i pi/4)
  for (int m = 0; m < 4; ++m) {
    z[m] = e[m] + o[m];
    z[m + 4] = e[m] - o[m];
  }
}

// Two radix-5 butterflies on the index classes of 10 = 2 * 5, recombined by sum and difference; the index map
// makes the twiddles between them vanish.
template <class C, class K>
[[gnu::always_inline]] inline void Radix10(C* z, const K& k) {
  C a[5] = {z[0], z[2], z[4], z[6], z[8]};
  C b[5] = {z[5], z[7], z[9], z[1], z[3]};
  Radix5(a, k);
  Radix5(b, k);
  constexpr int kSum[5] = {0, 6, 2, 8, 4};
  constexpr int kDiff[5] = {5, 1, 7, 3, 9};
  for (int m = 0; m < 5; ++m) {
    z[kSum[m]] = a[m] + b[m];
    z[kDiff[m]] = a[m] - b[m];
  }
}

// Calls fly(z) with the butterfly of the given dedicated radix; false for any other radix.
template <class C, class K, class Run>
[[gnu::always_inline]] inline bool WithButterfly(std::int32_t radix, const K& k, Run run) {
  switch (radix) {
    case 2: run.template operator()<2>([](C* z) { Radix2(z); }); return true;
    case 3: run.template operator()<3>([&k](C* z) { Radix3(z, k); }); return true;
    case 4: run.template operator()<4>([](C* z) { Radix4(z); }); return true;
    case 5: run.template operator()<5>([&k](C* z) { Radix5(z, k); }); return true;
    case 8: run.template operator()<8>([&k](C* z) { Radix8(z, k); }); return true;
    case 10: run.template operator()<10>([&k](C* z) { Radix10(z, k); }); return true;
    default: return false;
  }
}

}  // namespace
}  // namespace numbra::fft_detail
