#include "numeric/complex_fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "numeric/float_faults.h"

namespace numbra {

TComplex MakeComplex(Extended Re, Extended Im) { return {Re, Im}; }
TComplex ComplexAdd(const TComplex& A, const TComplex& B) { return {A.Re + B.Re, A.Im + B.Im}; }
TComplex ComplexSub(const TComplex& A, const TComplex& B) { return {A.Re - B.Re, A.Im - B.Im}; }
TComplex ComplexMul(const TComplex& A, const TComplex& B) {
  return {A.Re * B.Re - A.Im * B.Im, A.Re * B.Im + A.Im * B.Re};
}
TComplex ComplexScale(const TComplex& Z, Extended X) { return {X * Z.Re, X * Z.Im}; }

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;
constexpr const char* kPrimeFactorMessage =
    "Prime factor for FFT length too large. Change value for cMaxPrimeFactor in FFTs unit";

// Butterfly constants, from their defining expressions at full extended precision.
const Extended c3_1 = -1.5L;                                           // cos(2pi/3) - 1
const Extended c3_2 = std::sqrt(3.0L) / 2;                             // sin(2pi/3)
const Extended u5 = 2 * kPi / 5;
const Extended c5_1 = -1.25L;                                          // (cos u5 + cos 2u5)/2 - 1
const Extended c5_2 = (std::cos(u5) - std::cos(2 * u5)) / 2;
const Extended c5_3 = -std::sin(u5);
const Extended c5_4 = -(std::sin(u5) + std::sin(2 * u5));
const Extended c5_5 = std::sin(u5) - std::sin(2 * u5);
const Extended c8 = 1 / std::sqrt(2.0L);

inline TComplex operator+(const TComplex& a, const TComplex& b) { return {a.Re + b.Re, a.Im + b.Im}; }
inline TComplex operator-(const TComplex& a, const TComplex& b) { return {a.Re - b.Re, a.Im - b.Im}; }
inline TComplex operator*(const TComplex& a, const TComplex& b) {
  return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
}
inline TComplex operator*(Extended x, const TComplex& a) { return {x * a.Re, x * a.Im}; }
// i * c * z
inline TComplex TimesI(Extended c, const TComplex& z) { return {-c * z.Im, c * z.Re}; }

void Radix2(TComplex* z) {
  const TComplex a = z[0], b = z[1];
  z[0] = a + b;
  z[1] = a - b;
}

void Radix3(TComplex* z) {
  const TComplex t = z[1] + z[2];
  const TComplex y0 = z[0] + t;
  const TComplex s = y0 + c3_1 * t;
  const TComplex m = c3_2 * TComplex{z[1].Im - z[2].Im, z[2].Re - z[1].Re};
  z[0] = y0;
  z[1] = s + m;
  z[2] = s - m;
}

void Radix4(TComplex* z) {
  const TComplex t1 = z[0] + z[2];
  const TComplex t2 = z[1] + z[3];
  const TComplex m2 = z[0] - z[2];
  const TComplex m3 = {z[1].Im - z[3].Im, z[3].Re - z[1].Re};
  z[0] = t1 + t2;
  z[2] = t1 - t2;
  z[1] = m2 + m3;
  z[3] = m2 - m3;
}

void Radix5(TComplex* z) {
  const TComplex t1 = z[1] + z[4];
  const TComplex t2 = z[2] + z[3];
  const TComplex t3 = z[1] - z[4];
  const TComplex t4 = z[3] - z[2];
  const TComplex t5 = t1 + t2;
  const TComplex y0 = z[0] + t5;
  const TComplex m1 = c5_1 * t5;
  const TComplex m2 = c5_2 * (t1 - t2);
  const TComplex m3 = TimesI(c5_3, t3 + t4);
  const TComplex m4 = TimesI(c5_4, t4);
  const TComplex m5 = TimesI(c5_5, t3);
  const TComplex s1 = y0 + m1;
  const TComplex s2 = s1 + m2;
  const TComplex s3 = m3 - m4;
  const TComplex s4 = s1 - m2;
  const TComplex s5 = m3 + m5;
  z[0] = y0;
  z[1] = s2 + s3;
  z[2] = s4 + s5;
  z[3] = s4 - s5;
  z[4] = s2 - s3;
}

void Radix8(TComplex* z) {
  TComplex e[4] = {z[0], z[2], z[4], z[6]};
  TComplex o[4] = {z[1], z[3], z[5], z[7]};
  Radix4(e);
  Radix4(o);
  o[1] = {c8 * (o[1].Re + o[1].Im), c8 * (o[1].Im - o[1].Re)};   // times exp(-i pi/4)
  o[2] = {o[2].Im, -o[2].Re};                                     // times -i
  o[3] = {c8 * (o[3].Im - o[3].Re), -c8 * (o[3].Re + o[3].Im)};  // times exp(-3i pi/4)
  for (int m = 0; m < 4; ++m) {
    z[m] = e[m] + o[m];
    z[m + 4] = e[m] - o[m];
  }
}

// Two radix-5 butterflies on the index classes of 10 = 2 * 5, recombined by sum and difference; the index map
// makes the twiddles between them vanish.
void Radix10(TComplex* z) {
  TComplex a[5] = {z[0], z[2], z[4], z[6], z[8]};
  TComplex b[5] = {z[5], z[7], z[9], z[1], z[3]};
  Radix5(a);
  Radix5(b);
  static constexpr int kSum[5] = {0, 6, 2, 8, 4};
  static constexpr int kDiff[5] = {5, 1, 7, 3, 9};
  for (int m = 0; m < 5; ++m) {
    z[kSum[m]] = a[m] + b[m];
    z[kDiff[m]] = a[m] - b[m];
  }
}

// Any odd radix r by the symmetric direct formula: outputs m and r - m from the sums and differences of the
// input pairs (j, r - j) and the root table (cos 2pi k/r, -sin 2pi k/r).
void RadixOdd(TComplex* z, std::int32_t r, const std::vector<TComplex>& roots, std::vector<TComplex>& sums,
              std::vector<TComplex>& diffs) {
  const std::int32_t half = (r - 1) / 2;
  TComplex y0 = z[0];
  for (std::int32_t j = 1; j <= half; ++j) {
    sums[j] = z[j] + z[r - j];
    diffs[j] = z[j] - z[r - j];
    y0 = y0 + sums[j];
  }
  const TComplex z0 = z[0];
  for (std::int32_t m = 1; m <= half; ++m) {
    Extended aRe = z0.Re, aIm = z0.Im, bRe = 0, bIm = 0;
    std::int32_t k = 0;
    for (std::int32_t j = 1; j <= half; ++j) {
      k += m;
      if (k >= r) k -= r;
      const TComplex& w = roots[k];
      aRe += sums[j].Re * w.Re;
      aIm += sums[j].Im * w.Re;
      bRe += diffs[j].Re * w.Im;
      bIm += diffs[j].Im * w.Im;
    }
    z[m] = {aRe - bIm, aIm + bRe};
    z[r - m] = {aRe + bIm, aIm - bRe};
  }
  z[0] = y0;
}

void TwiddlePass(TComplex* y, std::int32_t sofar, std::int32_t radix, std::int32_t remain) {
  if (radix == 1) return;
  std::vector<TComplex> roots, sums, diffs;
  const bool odd = radix % 2 == 1 && radix != 3 && radix != 5;
  if (odd) {
    roots.resize(radix);
    sums.resize(radix);
    diffs.resize(radix);
    for (std::int32_t m = 0; m < radix; ++m) {
      const Extended a = 2 * kPi * m / radix;
      roots[m] = {std::cos(a), -std::sin(a)};
    }
  }
  std::vector<TComplex> z(radix), twiddles(radix);
  const Extended omega = 2 * kPi / (static_cast<Extended>(sofar) * radix);
  const TComplex step = {std::cos(omega), -std::sin(omega)};
  TComplex tw = {1, 0};
  const std::size_t stride = static_cast<std::size_t>(sofar);
  const std::size_t block = stride * static_cast<std::size_t>(radix);
  for (std::int32_t d = 0; d < sofar; ++d) {
    if (sofar > 1) {
      twiddles[0] = {1, 0};
      twiddles[1] = tw;
      for (std::int32_t m = 2; m < radix; ++m) twiddles[m] = twiddles[m - 1] * tw;
      tw = tw * step;
    }
    const bool turn = d > 0 && sofar > 1;
    for (std::int32_t g = 0; g < remain; ++g) {
      TComplex* base = y + static_cast<std::size_t>(d) + static_cast<std::size_t>(g) * block;
      for (std::int32_t m = 0; m < radix; ++m) z[m] = base[m * stride];
      if (turn)
        for (std::int32_t m = 1; m < radix; ++m) z[m] = z[m] * twiddles[m];
      switch (radix) {
        case 2: Radix2(z.data()); break;
        case 3: Radix3(z.data()); break;
        case 4: Radix4(z.data()); break;
        case 5: Radix5(z.data()); break;
        case 8: Radix8(z.data()); break;
        case 10: Radix10(z.data()); break;
        default: RadixOdd(z.data(), radix, roots, sums, diffs); break;
      }
      for (std::int32_t m = 0; m < radix; ++m) base[m * stride] = z[m];
    }
  }
}

void CheckBuffers(std::span<const TComplex> in, std::span<TComplex> out, std::int32_t n) {
  if (n < 0) throw std::invalid_argument("FFT: negative length");
  if (in.size() < static_cast<std::size_t>(n) || out.size() < static_cast<std::size_t>(n))
    throw std::invalid_argument("FFT: buffer shorter than the transform length");
}

}  // namespace

std::vector<std::int32_t> FFTFactors(std::int32_t N) {
  if (N <= 1) return {1};
  std::vector<std::int32_t> f;
  static constexpr std::int32_t kRadices[] = {2, 3, 4, 5, 8, 10};
  std::int32_t remain = N;
  for (int j = 5; j >= 0 && remain > 1; --j)
    while (remain % kRadices[j] == 0) {
      f.push_back(kRadices[j]);
      remain /= kRadices[j];
    }
  if (!f.empty() && f.back() == 2) {
    for (std::size_t k = f.size() - 1; k-- > 0;)
      if (f[k] == 8) {
        f[k] = 4;
        f.back() = 4;
        break;
      }
  }
  if (remain > 1) {
    const auto limit = static_cast<std::int32_t>(std::sqrt(static_cast<double>(remain)));
    for (std::int32_t d = 2; d <= limit; ++d)
      while (remain % d == 0) {
        f.push_back(d);
        remain /= d;
      }
    if (remain > 1) f.push_back(remain);
  }
  std::reverse(f.begin(), f.end());
  return f;
}

void FFT(std::span<const TComplex> Input, std::span<TComplex> Output, std::int32_t N) {
  CheckBuffers(Input, Output, N);
  if (N == 0) return;
  const std::vector<std::int32_t> f = FFTFactors(N);
  if (*std::max_element(f.begin(), f.end()) > cMaxPrimeFactor) throw EMathError(kPrimeFactorMessage);

  const std::size_t k = f.size();
  // Counted from 1: factor(i) = f[i - 1]; remain(0) = N, remain(i) = remain(i-1)/factor(i).
  std::vector<std::int64_t> remain(k + 2, 0);
  std::vector<std::int32_t> sofar(k + 1, 1);
  remain[0] = N;
  for (std::size_t i = 1; i <= k; ++i) {
    remain[i] = remain[i - 1] / f[i - 1];
    if (i > 1) sofar[i] = sofar[i - 1] * f[i - 2];
  }

  // Mixed-radix digit reversal into the output (through a temporary block when the buffers overlap).
  const TComplex* in = Input.data();
  const bool overlap = in < Output.data() + N && Output.data() < in + N;
  TComplexArray temp;
  TComplex* dst = Output.data();
  if (overlap) {
    temp.resize(static_cast<std::size_t>(N));
    dst = temp.data();
  }
  std::vector<std::int32_t> count(k + 2, 0);
  std::int64_t idx = 0;
  for (std::int32_t i = 0; i + 1 < N; ++i) {
    dst[i] = in[idx];
    idx += remain[1];
    ++count[1];
    std::size_t j = 1;
    while (j <= k && count[j] >= f[j - 1]) {
      count[j] = 0;
      idx = idx - remain[j - 1] + remain[j + 1];
      ++j;
      ++count[j];
    }
  }
  dst[N - 1] = in[N - 1];
  if (overlap) std::copy(temp.begin(), temp.end(), Output.data());

  for (std::size_t i = 1; i <= k; ++i)
    TwiddlePass(Output.data(), sofar[i], f[i - 1], static_cast<std::int32_t>(remain[i]));
}

void InverseFFT(std::span<const TComplex> Input, std::span<TComplex> Output, std::int32_t N) {
  CheckBuffers(Input, Output, N);
  if (N == 0) return;
  TComplexArray conj(static_cast<std::size_t>(N));
  for (std::int32_t i = 0; i < N; ++i) conj[i] = {Input[i].Re, -Input[i].Im};
  FFT(conj, Output, N);
  const Extended scale = 1.0L / N;
  for (std::int32_t i = 0; i < N; ++i) Output[i] = {Output[i].Re * scale, -Output[i].Im * scale};
}

}  // namespace numbra
