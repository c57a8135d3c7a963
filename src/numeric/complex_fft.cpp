#include "numeric/complex_fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <type_traits>

#include "numeric/fft_avx2.h"
#include "numeric/fft_butterflies.h"
#include "numeric/float_faults.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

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

// Odd radices up to this size use the direct symmetric butterfly (about 2r^2 operations); larger primes go
// through a chirp-z convolution of power-of-two length (about 20 M log2 M operations, M >= 2r - 1), which is
// cheaper from here on.
constexpr std::int32_t kMaxDirectRadix = 101;

// From this length on the passes run in double, which the compiler can keep in vector registers: the round
// trip then stays within about 1e-16 * log2 N of the input, below the 5e-20 * N that extended precision with
// running twiddles allowed, and the transform within 1e-15 of its largest magnitude. Shorter transforms, where
// extended precision costs little, keep it.
constexpr std::int32_t kDoubleFrom = 32768;

using namespace fft_detail;

// exp(-2 pi i q / L), 0 <= q < L, from its angle in extended precision.
template <class C>
C Root(std::int64_t q, std::int64_t L) {
  const Extended a = 2 * kPi * static_cast<Extended>(q) / static_cast<Extended>(L);
  return {static_cast<RealOf<C>>(std::cos(a)), static_cast<RealOf<C>>(-std::sin(a))};
}

template <class Real>
const ButterflyConstants<Real>& Constants() {
  static const ButterflyConstants<Real> k = [] {
    const Extended u = 2 * kPi / 5;
    const auto r = [](Extended x) { return static_cast<Real>(x); };
    return ButterflyConstants<Real>{r(-1.5L),
                                    r(std::sqrt(3.0L) / 2),
                                    r(-1.25L),
                                    r((std::cos(u) - std::cos(2 * u)) / 2),
                                    r(-std::sin(u)),
                                    r(-(std::sin(u) + std::sin(2 * u))),
                                    r(std::sin(u) - std::sin(2 * u)),
                                    r(1 / std::sqrt(2.0L))};
  }();
  return k;
}

// Any odd radix r by the symmetric direct formula: outputs m and r - m from the sums and differences of the
// input pairs (j, r - j) and the root table (cos 2pi k/r, -sin 2pi k/r). The caller's scratch holds r + 1 points.
template <class C>
void RadixOdd(C* z, std::int32_t r, const C* roots, C* scratch) {
  using Real = RealOf<C>;
  const std::int32_t half = (r - 1) / 2;
  C* const sums = scratch;
  C* const diffs = scratch + half + 1;  // both indexed 1..half
  C y0 = z[0];
  for (std::int32_t j = 1; j <= half; ++j) {
    sums[j] = z[j] + z[r - j];
    diffs[j] = z[j] - z[r - j];
    y0 = y0 + sums[j];
  }
  const C z0 = z[0];
  for (std::int32_t m = 1; m <= half; ++m) {
    Real aRe = z0.Re, aIm = z0.Im, bRe = 0, bIm = 0;
    std::int32_t k = 0;
    for (std::int32_t j = 1; j <= half; ++j) {
      k += m;
      if (k >= r) k -= r;
      const C& w = roots[k];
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

// The results of the double passes as extended reals. The widening is exact; on x86-64, where Extended is the
// 80-bit x87 format, it is done on the bit patterns, two values at a time (sign kept, exponent rebiased, the
// integer bit made explicit), because the x87 unit's own 80-bit stores cost several times more. Zeros,
// subnormals, infinities and NaNs take the ordinary conversion.
// The input of the double passes. One real at a time, so that the x87 unit's stores go straight into the
// block instead of through the stack to be paired in a vector register.
void ToDouble(const TComplex* from, DComplex* to, std::int32_t n) {
  static_assert(sizeof(TComplex) == 2 * sizeof(Extended) && sizeof(DComplex) == 2 * sizeof(double));
  const Extended* x = &from[0].Re;
  double* y = &to[0].Re;
  for (std::int64_t j = 0; j < 2 * static_cast<std::int64_t>(n); ++j) y[j] = static_cast<double>(x[j]);
}

void StoreExtended(const DComplex* from, TComplex* to, std::int32_t n) {
#if defined(__SSE2__) && defined(__x86_64__)
  if constexpr (std::numeric_limits<Extended>::digits == 64 && sizeof(Extended) == 16) {
    const __m128i exponentMask = _mm_set1_epi64x(0x7FF);
    const __m128i integerBit = _mm_set1_epi64x(static_cast<long long>(std::uint64_t{1} << 63));
    const __m128i signBit = _mm_set1_epi64x(0x8000);
    const __m128i rebias = _mm_set1_epi64x(16383 - 1023);
    const __m128i top = _mm_set1_epi64x(0x7FF);
    for (std::int32_t i = 0; i < n; ++i) {
      const __m128i bits = _mm_castpd_si128(_mm_loadu_pd(&from[i].Re));
      const __m128i exponent = _mm_and_si128(_mm_srli_epi64(bits, 52), exponentMask);
      // Exponent 0 or 0x7FF in either lane (the field sits in the low 32 bits of its lane).
      const __m128i special = _mm_or_si128(_mm_cmpeq_epi32(exponent, _mm_setzero_si128()),
                                           _mm_cmpeq_epi32(exponent, top));
      if ((_mm_movemask_epi8(special) & 0x0F0F) != 0) {
        to[i] = {from[i].Re, from[i].Im};
        continue;
      }
      const __m128i mantissa = _mm_or_si128(_mm_slli_epi64(bits, 11), integerBit);
      const __m128i high = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(bits, 48), signBit),
                                        _mm_add_epi64(exponent, rebias));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&to[i].Re), _mm_unpacklo_epi64(mantissa, high));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&to[i].Im), _mm_unpackhi_epi64(mantissa, high));
    }
    return;
  }
#endif
  for (std::int32_t i = 0; i < n; ++i) to[i] = {from[i].Re, from[i].Im};
}

template <class C>
struct Plan;

// A DFT of prime length p as a convolution (Bluestein): with w_n = exp(-pi i n^2 / p),
// X_k = w_k * sum_j (z_j w_j) conj(w_(k-j)), the sum a circular convolution of power-of-two length M >= 2p - 1.
template <class C>
struct Chirp {
  std::int32_t p = 0, m = 0;
  std::vector<C> w;        // w_n, n = 0..p-1
  std::vector<C> kernel;   // the transform of conj(w) wrapped to length M, divided by M
  std::shared_ptr<const Plan<C>> sub;
};

// A DFT of prime length p as a cyclic convolution of length p - 1 (Rader): with g a generator of the integers
// mod p, X_(g^-m) = x_0 + sum_q x_(g^q) w^(g^(q-m)), w = exp(-2 pi i / p). Used where p - 1 has only small
// factors, so the convolution's own transforms are shorter and cheaper than a chirp-z's power of two.
template <class C>
struct RaderStep {
  std::int32_t p = 0;
  std::vector<std::int32_t> gather;   // g^q mod p, q = 0..p-2
  std::vector<std::int32_t> scatter;  // g^-m mod p, m = 0..p-2
  std::vector<C> kernel;              // the transform of w^(g^-n), divided by p - 1
  std::shared_ptr<const Plan<C>> sub;
};

// One pass of the transform: radix, the span of the transforms already done (sofar) and the number of groups.
template <class C>
struct Pass {
  std::int32_t radix = 1;
  std::int64_t sofar = 1, remain = 1;
  std::vector<C> twiddles;  // row d (d = 1..sofar-1) holds exp(-2 pi i d m / (sofar radix)), m = 1..radix-1
  // Double passes of a dedicated radix after the first: the twiddles of data numbers 2q and 2q + 1 side by side
  // for each m (number 0's are 1), so that two data numbers are turned by one vector multiplication.
  std::vector<C> pairTwiddles;
  std::vector<C> roots;     // direct odd butterfly: exp(-2 pi i m / radix), m = 0..radix-1
  std::shared_ptr<const Chirp<C>> chirp;
  std::shared_ptr<const RaderStep<C>> rader;
};

// Everything a length needs that does not depend on the data: the digit-reversal order, and each pass's
// twiddles and tables, computed once from their angles rather than by running products.
template <class C>
struct Plan {
  std::int32_t n = 0;
  std::vector<std::int32_t> order;  // Output[i] = Input[order[i]]
  std::vector<Pass<C>> passes;
  // Output := the transform of Input, converted to C on the way; the two do not overlap.
  template <class In>
  void Execute(const In* in, C* out) const;
};

template <class C>
std::shared_ptr<const Plan<C>> PlanFor(std::int32_t n);

// Gathers the radix points of group g and data number d, turns them by their twiddles, applies Fly, scatters.
// Group by group, so that each block of sofar * R points is done while it is in the cache.
template <std::int32_t R, class C, class Fly>
void FixedPass(C* y, const Pass<C>& p, Fly fly) {
  const std::size_t s = static_cast<std::size_t>(p.sofar);
  const std::size_t block = s * R;
  const std::size_t groups = static_cast<std::size_t>(p.remain);
  C z[R];
  for (std::size_t g = 0; g < groups; ++g) {
    C* base = y + g * block;
    for (std::int32_t m = 0; m < R; ++m) z[m] = base[m * s];
    fly(z);
    for (std::int32_t m = 0; m < R; ++m) base[m * s] = z[m];
    const C* tw = p.twiddles.data();
    for (std::size_t d = 1; d < s; ++d, tw += R - 1) {
      C* at = base + d;
      z[0] = at[0];
      for (std::int32_t m = 1; m < R; ++m) z[m] = at[m * s] * tw[m - 1];
      fly(z);
      for (std::int32_t m = 0; m < R; ++m) at[m * s] = z[m];
    }
  }
}

// The same for an odd or chirp radix, whose point count is known only at run time.
template <class C, class Fly>
void GeneralPass(C* y, const Pass<C>& p, C* z, Fly fly) {
  const std::int32_t r = p.radix;
  const std::size_t s = static_cast<std::size_t>(p.sofar);
  const std::size_t block = s * static_cast<std::size_t>(r);
  for (std::size_t d = 0; d < s; ++d) {
    const C* tw = d == 0 ? nullptr : p.twiddles.data() + (d - 1) * static_cast<std::size_t>(r - 1);
    C* base = y + d;
    for (std::int64_t g = 0; g < p.remain; ++g, base += block) {
      z[0] = base[0];
      for (std::int32_t m = 1; m < r; ++m) z[m] = tw ? base[m * s] * tw[m - 1] : base[m * s];
      fly(z);
      for (std::int32_t m = 0; m < r; ++m) base[m * s] = z[m];
    }
  }
}

template <class C>
void ChirpButterfly(C* z, const Chirp<C>& c, std::vector<C>& a, std::vector<C>& b) {
  for (std::int32_t j = 0; j < c.p; ++j) a[j] = z[j] * c.w[j];
  std::fill(a.begin() + c.p, a.end(), C{});
  c.sub->Execute(a.data(), b.data());
  // The inverse transform of the product as conj(FFT(conj(.))); the 1/M is in the kernel.
  for (std::int32_t k = 0; k < c.m; ++k) a[k] = Conj(b[k] * c.kernel[k]);
  c.sub->Execute(a.data(), b.data());
  for (std::int32_t k = 0; k < c.p; ++k) z[k] = Conj(b[k]) * c.w[k];
}

template <class C>
void RaderButterfly(C* z, const RaderStep<C>& r, std::vector<C>& a, std::vector<C>& b) {
  const std::int32_t len = r.p - 1;
  for (std::int32_t q = 0; q < len; ++q) a[q] = z[r.gather[q]];
  r.sub->Execute(a.data(), b.data());
  const C x0 = z[0];
  z[0] = x0 + b[0];
  // The inverse transform of the product as conj(FFT(conj(.))); the 1/(p-1) is in the kernel.
  for (std::int32_t k = 0; k < len; ++k) b[k] = Conj(b[k] * r.kernel[k]);
  r.sub->Execute(b.data(), a.data());
  for (std::int32_t m = 0; m < len; ++m) z[r.scatter[m]] = x0 + Conj(a[m]);
}

template <class C>
void RunPass(C* y, const Pass<C>& p) {
  if (p.radix == 1) return;
  if constexpr (std::is_same_v<C, DComplex>) {
    // Two data numbers at a time in vector registers where the processor has them.
    if (!p.pairTwiddles.empty() && Avx2Available()) {
      RunFixedPassAvx2({p.radix, p.sofar, p.remain, p.twiddles.data(), p.pairTwiddles.data()}, y,
                       Constants<double>());
      return;
    }
  }
  const auto fixed = [&]<std::int32_t R>(auto fly) { FixedPass<R>(y, p, fly); };
  if (WithButterfly<C>(p.radix, Constants<RealOf<C>>(), fixed)) return;
  std::vector<C> z(static_cast<std::size_t>(p.radix));
  if (p.rader) {
    std::vector<C> a(static_cast<std::size_t>(p.radix - 1)), b(a.size());
    GeneralPass(y, p, z.data(), [&](C* v) { RaderButterfly(v, *p.rader, a, b); });
  } else if (!p.chirp) {
    std::vector<C> scratch(z.size() + 1);
    GeneralPass(y, p, z.data(), [&](C* v) { RadixOdd(v, p.radix, p.roots.data(), scratch.data()); });
  } else {
    std::vector<C> a(static_cast<std::size_t>(p.chirp->m)), b(a.size());
    GeneralPass(y, p, z.data(), [&](C* v) { ChirpButterfly(v, *p.chirp, a, b); });
  }
}

// The first pass (sofar = 1, no twiddles) of a dedicated radix fused with the digit-reversed copy: each group
// gathers its points from the input through the order table, so the data are written once instead of twice.
template <std::int32_t R, class C, class In, class Fly>
void FirstPass(const In* in, const std::int32_t* order, C* out, std::int64_t groups, Fly fly) {
  using Real = RealOf<C>;
  C z[R];
  for (std::int64_t g = 0; g < groups; ++g, out += R, order += R) {
    for (std::int32_t m = 0; m < R; ++m) {
      const In& v = in[order[m]];
      z[m] = {static_cast<Real>(v.Re), static_cast<Real>(v.Im)};
    }
    fly(z);
    for (std::int32_t m = 0; m < R; ++m) out[m] = z[m];
  }
}

template <class C, class In>
bool FusedFirstPass(const Pass<C>& p, const In* in, const std::int32_t* order, C* out) {
  if constexpr (std::is_same_v<C, DComplex> && std::is_same_v<In, DComplex>) {
    if (Avx2Available() && RunFirstPassAvx2(p.radix, in, order, out, p.remain, Constants<double>())) return true;
  }
  const auto first = [&]<std::int32_t R>(auto fly) { FirstPass<R>(in, order, out, p.remain, fly); };
  return WithButterfly<C>(p.radix, Constants<RealOf<C>>(), first);
}

template <class C>
template <class In>
void Plan<C>::Execute(const In* in, C* out) const {
  using Real = RealOf<C>;
  std::size_t first = 0;
  if (!passes.empty() && FusedFirstPass(passes[0], in, order.data(), out)) {
    first = 1;
  } else {
    for (std::int32_t i = 0; i < n; ++i) {
      const In& v = in[order[static_cast<std::size_t>(i)]];
      out[i] = {static_cast<Real>(v.Re), static_cast<Real>(v.Im)};
    }
  }
  for (std::size_t i = first; i < passes.size(); ++i) RunPass(out, passes[i]);
}

template <class C>
std::shared_ptr<const Chirp<C>> MakeChirp(std::int32_t p) {
  // The convolution's power of two, at least 2p - 1, must be a length itself.
  if (p > (std::int32_t{1} << 29)) throw std::length_error("FFT: a prime factor above 2^29 is too large");
  auto c = std::make_shared<Chirp<C>>();
  c->p = p;
  c->m = 1;
  while (c->m < 2 * p - 1) c->m *= 2;
  c->sub = PlanFor<C>(c->m);
  c->w.resize(static_cast<std::size_t>(p));
  const std::int64_t period = 2 * static_cast<std::int64_t>(p);
  for (std::int64_t j = 0; j < p; ++j) c->w[j] = Root<C>(j * j % period, period);  // exp(-pi i j^2 / p)
  std::vector<C> b(static_cast<std::size_t>(c->m)), spectrum(b.size());
  for (std::int32_t j = 0; j < p; ++j) {
    b[j] = Conj(c->w[j]);
    if (j > 0) b[c->m - j] = b[j];
  }
  c->sub->Execute(b.data(), spectrum.data());
  const RealOf<C> scale = static_cast<RealOf<C>>(1.0L / c->m);
  c->kernel.resize(b.size());
  for (std::size_t k = 0; k < b.size(); ++k) c->kernel[k] = Scale(scale, spectrum[k]);
  return c;
}

// The largest factor of p - 1 for which a prime p takes the Rader step rather than the chirp-z one.
constexpr std::int32_t kMaxRaderFactor = 17;

template <class C>
std::shared_ptr<const RaderStep<C>> MakeRader(std::int32_t p) {
  std::vector<std::int32_t> primes;  // the distinct prime factors of p - 1
  for (std::int32_t f : FFTFactors(p - 1))
    for (std::int32_t d = 2; d <= f; ++d)
      if (f % d == 0 && std::find(primes.begin(), primes.end(), d) == primes.end()) {
        bool prime = true;
        for (std::int32_t e = 2; e * e <= d; ++e) prime = prime && d % e != 0;
        if (prime) primes.push_back(d);
      }
  const auto power = [p](std::int64_t base, std::int64_t e) {
    std::int64_t result = 1;
    for (base %= p; e > 0; e >>= 1, base = base * base % p)
      if (e & 1) result = result * base % p;
    return result;
  };
  std::int64_t g = 2;
  for (;; ++g) {
    bool generator = true;
    for (std::int32_t q : primes) generator = generator && power(g, (p - 1) / q) != 1;
    if (generator) break;
  }
  const std::int64_t inverse = power(g, p - 2);
  auto r = std::make_shared<RaderStep<C>>();
  r->p = p;
  const std::int32_t len = p - 1;
  r->sub = PlanFor<C>(len);
  r->gather.resize(static_cast<std::size_t>(len));
  r->scatter.resize(r->gather.size());
  std::vector<C> b(r->gather.size()), spectrum(b.size());
  std::int64_t up = 1, down = 1;
  for (std::int32_t q = 0; q < len; ++q, up = up * g % p, down = down * inverse % p) {
    r->gather[q] = static_cast<std::int32_t>(up);
    r->scatter[q] = static_cast<std::int32_t>(down);
    b[q] = Root<C>(down, p);
  }
  r->sub->Execute(b.data(), spectrum.data());
  const RealOf<C> scale = static_cast<RealOf<C>>(1.0L / len);
  r->kernel.resize(b.size());
  for (std::size_t k = 0; k < b.size(); ++k) r->kernel[k] = Scale(scale, spectrum[k]);
  return r;
}

std::vector<DComplex> PairTwiddles(const Pass<DComplex>& p) {
  const std::size_t r = static_cast<std::size_t>(p.radix) - 1;
  const std::size_t pairs = static_cast<std::size_t>(p.sofar) / 2;
  std::vector<DComplex> pt(pairs * r * 2);
  for (std::size_t q = 0; q < pairs; ++q)
    for (std::size_t m = 0; m < r; ++m)
      for (std::size_t half = 0; half < 2; ++half) {
        const std::size_t d = 2 * q + half;
        pt[(q * r + m) * 2 + half] = d == 0 ? DComplex{1, 0} : p.twiddles[(d - 1) * r + m];
      }
  return pt;
}

template <class C>
std::shared_ptr<const Plan<C>> BuildPlan(std::int32_t n, const std::vector<std::int32_t>& f) {
  auto plan = std::make_shared<Plan<C>>();
  plan->n = n;
  const std::size_t k = f.size();
  // Counted from 1: factor(i) = f[i - 1]; remain(0) = N, remain(i) = remain(i-1)/factor(i).
  std::vector<std::int64_t> remain(k + 2, 0);
  std::vector<std::int64_t> sofar(k + 1, 1);
  remain[0] = n;
  for (std::size_t i = 1; i <= k; ++i) {
    remain[i] = remain[i - 1] / f[i - 1];
    if (i > 1) sofar[i] = sofar[i - 1] * f[i - 2];
  }

  // Mixed-radix digit reversal.
  plan->order.resize(static_cast<std::size_t>(n));
  std::vector<std::int32_t> count(k + 2, 0);
  std::int64_t idx = 0;
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    plan->order[i] = static_cast<std::int32_t>(idx);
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
  plan->order[n - 1] = n - 1;

  for (std::size_t i = 1; i <= k; ++i) {
    Pass<C> p;
    p.radix = f[i - 1];
    p.sofar = sofar[i];
    p.remain = remain[i];
    if (p.radix > 1) {
      const std::int64_t span = p.sofar * p.radix;
      p.twiddles.reserve(static_cast<std::size_t>((p.sofar - 1) * (p.radix - 1)));
      for (std::int64_t d = 1; d < p.sofar; ++d)
        for (std::int64_t m = 1; m < p.radix; ++m) p.twiddles.push_back(Root<C>(d * m, span));
    }
    const bool special = p.radix <= 5 || p.radix == 8 || p.radix == 10;
    if constexpr (std::is_same_v<C, DComplex>)
      if (special && p.sofar > 1) p.pairTwiddles = PairTwiddles(p);
    if (!special && p.radix <= kMaxDirectRadix) {
      p.roots.resize(static_cast<std::size_t>(p.radix));
      for (std::int32_t m = 0; m < p.radix; ++m) p.roots[m] = Root<C>(m, p.radix);
    } else if (!special) {
      const std::vector<std::int32_t> g = FFTFactors(p.radix - 1);
      if (*std::max_element(g.begin(), g.end()) <= kMaxRaderFactor)
        p.rader = MakeRader<C>(p.radix);
      else
        p.chirp = MakeChirp<C>(p.radix);
    }
    plan->passes.push_back(std::move(p));
  }
  return plan;
}

// The plans of the last few lengths, so that repeated transforms of one length (and the chirp convolutions of
// every pass) pay for their tables once. At most kKept plans and kKeptPoints points in all are kept (a plan
// holds about 24 bytes per point in double, 36 in extended precision).
template <class C>
std::shared_ptr<const Plan<C>> PlanFor(std::int32_t n) {
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const Plan<C>>> recent;
  constexpr std::size_t kKept = 8;
  constexpr std::int64_t kKeptPoints = std::int64_t{1} << 22;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = recent.begin(); it != recent.end(); ++it)
      if ((*it)->n == n) {
        std::shared_ptr<const Plan<C>> plan = *it;
        recent.erase(it);
        recent.push_back(plan);
        return plan;
      }
  }
  std::shared_ptr<const Plan<C>> plan = BuildPlan<C>(n, FFTFactors(n));
  std::lock_guard<std::mutex> lock(mutex);
  recent.push_back(plan);
  std::int64_t points = 0;
  for (const auto& p : recent) points += p->n;
  while (recent.size() > 1 && (recent.size() > kKept || points > kKeptPoints)) {
    points -= recent.front()->n;
    recent.erase(recent.begin());
  }
  return plan;
}

std::atomic<bool> avx2Enabled{true};

void CheckBuffers(std::span<const TComplex> in, std::span<TComplex> out, std::int32_t n) {
  if (n < 0) throw std::invalid_argument("FFT: negative length");
  if (in.size() < static_cast<std::size_t>(n) || out.size() < static_cast<std::size_t>(n))
    throw std::invalid_argument("FFT: buffer shorter than the transform length");
}

}  // namespace

namespace fft_detail {

bool Avx2Available() {
#if defined(NUMBRA_FFT_AVX2)
  static const bool present = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return present && avx2Enabled.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

bool EnableAvx2(bool on) { return avx2Enabled.exchange(on); }

}  // namespace fft_detail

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
  if (N >= kDoubleFrom) {
    // Converted in input order first: the digit-reversed gather then reads the compact doubles, not the
    // wider extended values scattered over twice the memory.
    // The two work blocks stay with the thread up to kKeptScratch points, so that repeated transforms do not
    // pay for fresh pages each time.
    constexpr std::size_t kKeptScratch = std::size_t{1} << 18;
    thread_local std::vector<DComplex> kept;
    std::vector<DComplex> local;
    std::vector<DComplex>& scratch = static_cast<std::size_t>(N) <= kKeptScratch ? kept : local;
    if (scratch.size() < 2 * static_cast<std::size_t>(N)) scratch.resize(2 * static_cast<std::size_t>(N));
    DComplex* const values = scratch.data();
    DComplex* const work = values + N;
    ToDouble(Input.data(), values, N);
    PlanFor<DComplex>(N)->Execute(values, work);
    StoreExtended(work, Output.data(), N);
    return;
  }
  const std::shared_ptr<const Plan<TComplex>> plan = PlanFor<TComplex>(N);
  // The digit-reversed copy goes through a temporary block when the buffers overlap.
  const TComplex* in = Input.data();
  const bool overlap = in < Output.data() + N && Output.data() < in + N;
  if (overlap) {
    const TComplexArray copy(in, in + N);
    plan->Execute(copy.data(), Output.data());
  } else {
    plan->Execute(in, Output.data());
  }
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
