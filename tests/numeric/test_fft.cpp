// Complex arithmetic and the mixed-radix FFT with its inverse.
// Expected values: tests/reference/fft.py (SciPy, double precision); below 32768 points the transform works in
// long double, so it agrees with SciPy to about 4e-16 of the largest output and with a direct long double sum to
// 1e-16 of it, and a round trip returns the input to within 5e-20 * N; longer transforms run in double and keep
// within 1e-15 of the largest output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "numeric/complex_fft.h"
#include "numeric/fft_avx2.h"
#include "numeric/float_faults.h"

namespace numbra {
namespace {

TComplexArray Signal(std::int32_t n) {
  TComplexArray x(n);
  for (std::int64_t j = 0; j < n; ++j)
    x[j] = {static_cast<Extended>((37 * j) % 101) / 101 - 0.5L, static_cast<Extended>((53 * j) % 97) / 97};
  return x;
}

// X[k] = sum x[j] exp(-2 pi i jk/N), summed directly in long double.
TComplexArray DirectDft(const TComplexArray& x) {
  const std::int64_t n = static_cast<std::int64_t>(x.size());
  std::vector<Extended> c(n), s(n);
  for (std::int64_t m = 0; m < n; ++m) {
    const Extended a = -2 * std::numbers::pi_v<Extended> * m / n;
    c[m] = std::cos(a);
    s[m] = std::sin(a);
  }
  TComplexArray out(n);
  for (std::int64_t k = 0; k < n; ++k) {
    Extended re = 0, im = 0;
    for (std::int64_t j = 0; j < n; ++j) {
      const std::int64_t m = (j * k) % n;
      re += x[j].Re * c[m] - x[j].Im * s[m];
      im += x[j].Re * s[m] + x[j].Im * c[m];
    }
    out[k] = {re, im};
  }
  return out;
}

Extended MaxAbs(const TComplexArray& x) {
  Extended m = 0;
  for (const auto& z : x) m = std::max(m, std::hypot(z.Re, z.Im));
  return m;
}

// Transforms x into out and holds every bin to the direct sum within relTol of the largest output.
void ExpectDirectSum(const TComplexArray& x, Extended relTol, TComplexArray& out) {
  const std::int32_t n = static_cast<std::int32_t>(x.size());
  out = TComplexArray(n);
  FFT(x, out, n);
  const TComplexArray expected = DirectDft(x);
  const Extended tol = relTol * MaxAbs(expected);
  for (std::int32_t k = 0; k < n; ++k) {
    ASSERT_LE(std::fabs(out[k].Re - expected[k].Re), tol) << n << " bin " << k;
    ASSERT_LE(std::fabs(out[k].Im - expected[k].Im), tol) << n << " bin " << k;
  }
}

// Runs check on each path of the double passes: with AVX2 (where the processor has it) and without.
template <class Check>
void OnEachDoublePath(Check check) {
  for (const bool avx2 : {true, false}) {
    SCOPED_TRACE(avx2 ? "AVX2 passes" : "plain passes");
    const bool before = fft_detail::EnableAvx2(avx2);
    check();
    fft_detail::EnableAvx2(before);
  }
}

// A transform's output bin k of length n, as a reference computed it.
struct Bin {
  std::int32_t n, k;
  double re, im;
};

// Transforms Signal(n) once per length of the table and holds each bin to the reference within relTol of the
// largest output, |out[0]|.
void ExpectBins(const std::vector<Bin>& table, double relTol) {
  std::int32_t n = 0;
  TComplexArray out;
  for (const Bin& bin : table) {
    if (bin.n != n) {
      n = bin.n;
      out.assign(n, {});
      FFT(Signal(n), out, n);
    }
    const double tol = relTol * std::hypot(static_cast<double>(out[0].Re), static_cast<double>(out[0].Im));
    EXPECT_NEAR(static_cast<double>(out[bin.k].Re), bin.re, tol) << n << " bin " << bin.k;
    EXPECT_NEAR(static_cast<double>(out[bin.k].Im), bin.im, tol) << n << " bin " << bin.k;
  }
}

TEST(Complex, Arithmetic) {
  const TComplex a = MakeComplex(1.5, -2), b = MakeComplex(-0.5, 4);
  const TComplex sum = ComplexAdd(a, b), diff = ComplexSub(a, b), prod = ComplexMul(a, b), scaled = ComplexScale(a, 3);
  EXPECT_EQ(sum.Re, 1);
  EXPECT_EQ(sum.Im, 2);
  EXPECT_EQ(diff.Re, 2);
  EXPECT_EQ(diff.Im, -6);
  EXPECT_EQ(prod.Re, 7.25);  // (1.5 - 2i)(-0.5 + 4i) = -0.75 + 8 + (6 + 1)i
  EXPECT_EQ(prod.Im, 7);
  EXPECT_EQ(scaled.Re, 4.5);
  EXPECT_EQ(scaled.Im, -6);
}

TEST(FFT, FactorsOfTheLength) {
  // 10s, 8s, 5s, 4s, 3s, 2s, then leftover primes; a final 2 with an earlier 8 become 4 and 4; reversed.
  struct Case {
    std::int32_t n;
    std::vector<std::int32_t> factors;
  };
  const std::vector<Case> cases = {
      {1, {1}},          {2, {2}},          {12, {3, 4}},          {16, {4, 4}},
      {32, {4, 8}},      {48, {4, 3, 4}},   {1000, {10, 10, 10}},  {2042, {1021, 2}},
      {98, {7, 7, 2}},   {7, {7}},          {1031, {1031}},        {65536, {4, 4, 8, 8, 8, 8}},
      {59049, std::vector<std::int32_t>(10, 3)},                   {100000, {10, 10, 10, 10, 10}},
      {2 * 3 * 5 * 7 * 11 * 13, {13, 11, 7, 3, 10}}};
  for (const auto& c : cases) EXPECT_EQ(FFTFactors(c.n), c.factors) << c.n;
}

TEST(FFT, MatchesSciPy) {
  OnEachDoublePath([] {
    const std::vector<Bin> table = {
        {12, 0, -0.82178217821782185, 5.0618556701030926},       {12, 1, -1.6028634717889634, -0.90535595735352881},
        {12, 4, -0.99270014322792344, 0.62465140510903872},      {12, 5, 1.0934218059728971, 0.14073413434648596},
        {12, 6, 0.80198019801980225, -2.2783505154639174},       {12, 11, -0.52522693974030976, -1.3833958811431832},
        {16, 0, -1.0396039603960394, 6.5670103092783503},        {16, 1, -0.56606729064638639, -1.6434430228811396},
        {16, 5, -1.0201642259082435, -0.034759998802329328},     {16, 8, 0.069306930693069535, -1.3711340206185563},
        {16, 15, -1.2953188479674753, -0.94658408337854749},     {1000, 0, -4.8514851485148505, 493.68041237113403},
        {1000, 1, 0.10012728559324691, -1.1852524171625836},     {1000, 5, 0.1166414249533575, -1.4580483696463109},
        {1000, 333, -0.69740176692974654, 1.5354181652314369},   {1000, 500, 0.83168316831683264, -2.1958762886597918},
        {1000, 999, 0.10041134649902161, -1.1590415384945445},   {2042, 0, -10.376237623762362, 1009.4639175257732},
        {2042, 1, -0.27173806240834886, -1.0292222831410736},    {2042, 5, -0.2962739591687536, -1.1139771982423496},
        {2042, 680, 0.83394308173184939, -0.69602977581389824},  {2042, 1021, -0.029702970297024706, -0.86597938144329478},
        {2042, 2041, -0.2633988029004809, -0.99186801859236662}, {65536, 0, -324.66336633663377, 32428.896907216495},
        {65536, 1, -0.22675380849922355, -1.2888852470749814},   {65536, 5, -0.22287092679536535, -1.2898156832614007},
        {65536, 21845, -0.005154089394034278, 1.2696764244262271}, {65536, 32768, 0.88118811881187753, -1.1649484536101227},
        {65536, 65535, -0.22869105604342321, -1.2884372032797646}, {59049, 0, -292.51980198019805, 29218.917525773195},
        {59049, 1, -0.19679141758411056, -1.2066584050039153},   {59049, 5, -0.19186015749660479, -1.2085669994025672},
        {59049, 19683, -0.084529103994584909, 0.21372067299335995}, {59049, 29524, 0.59365049177518658, -0.44384610480536907},
        {59049, 59048, -0.19924644654859791, -1.2057144424237909}, {100000, 0, -495.51485148514854, 49484.298969072159},
        {100000, 1, -0.46504674109665212, -0.23726515850085272}, {100000, 5, -0.4638498505153924, -0.2378714874730985},
        {100000, 33333, -0.67209893567254753, -1.7050631055804444}, {100000, 50000, 0.16831683168319911, -0.58762886597942443},
        {100000, 99999, -0.46564655898308538, -0.23696157468363291}};
    ExpectBins(table, 4e-16);
  });
}

TEST(FFT, MatchesTheDirectSum) {
  // Every butterfly: 2, 3, 4, 5, 8, 10, the merged 4 * 4, and the odd-radix one for 7, 11, 13, 17, 1021.
  for (std::int32_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 20, 25, 30, 32, 49, 64, 80, 100, 112, 121, 128,
                         221, 243, 1000, 1021, 2042}) {
    TComplexArray out;
    ASSERT_NO_FATAL_FAILURE(ExpectDirectSum(Signal(n), 1e-16L, out));
  }
}

// Lengths with a large prime factor go through Rader or chirp-z convolutions; from 32768 on the passes run in
// double.
// A few bins of each against the direct sum of that bin, within 1e-15 of the largest output.
TEST(FFT, LargeLengthsMatchTheDirectSumAtSampledBins) {
  OnEachDoublePath([] {
    for (std::int32_t n : {1021 * 997, 1021 * 64, 997 * 3, 65536, 99991, 1033 * 1033}) {
      const TComplexArray x = Signal(n);
      TComplexArray out(n);
      FFT(x, out, n);
      const Extended tol = 1e-15L * MaxAbs(out);
      for (std::int64_t k : {std::int64_t{0}, std::int64_t{1}, std::int64_t{7}, std::int64_t{n / 3}, std::int64_t{n - 1}}) {
        Extended re = 0, im = 0;
        for (std::int64_t j = 0; j < n; ++j) {
          const Extended a = -2 * std::numbers::pi_v<Extended> * static_cast<Extended>((j * k) % n) / n;
          const Extended c = std::cos(a), s = std::sin(a);
          re += x[j].Re * c - x[j].Im * s;
          im += x[j].Re * s + x[j].Im * c;
        }
        EXPECT_LE(std::fabs(out[k].Re - re), tol) << n << " bin " << k;
        EXPECT_LE(std::fabs(out[k].Im - im), tol) << n << " bin " << k;
      }
    }
  });
}

// The long path widens its double results to extended reals by their bit patterns; zeros, infinities and
// NaNs must come out as the ordinary conversion gives them, and exact results exactly.
TEST(FFT, LongTransformsKeepExactAndSpecialValues) {
  OnEachDoublePath([] {
    const std::int32_t n = 32768;
    TComplexArray ones(n, {1, 0}), out(n);
    FFT(ones, out, n);
    EXPECT_EQ(out[0].Re, n);
    EXPECT_EQ(out[0].Im, 0);
    for (std::int32_t k = 1; k < n; ++k) {
      ASSERT_EQ(out[k].Re, 0) << k;
      ASSERT_EQ(out[k].Im, 0) << k;
    }
    TComplexArray tiny(n, {0, 0});
    tiny[0] = {1e-310L, -2.5L};  // a subnormal double
    FFT(tiny, out, n);
    for (std::int32_t k : {0, 1, n - 1}) {
      EXPECT_EQ(out[k].Re, static_cast<Extended>(1e-310)) << k;
      EXPECT_EQ(out[k].Im, -2.5L) << k;
    }
    TComplexArray bad(n, {0.5L, 0});
    bad[3] = {std::numeric_limits<Extended>::infinity(), 0};
    FFT(bad, out, n);
    EXPECT_TRUE(std::isinf(out[0].Re));
    bad[3] = {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::quiet_NaN()};
    FFT(bad, out, n);
    for (std::int32_t k : {0, 1, n - 1}) EXPECT_TRUE(std::isnan(out[k].Re) && std::isnan(out[k].Im)) << k;
    // The infinity and the NaN raise the invalid flag on purpose; the next test starts clean.
    ClearFloatFaults();
  });
}

TEST(FFT, SmallKnownTransforms) {
  TComplexArray one = {{2.5, -1}};
  FFT(one, one, 1);
  EXPECT_EQ(one[0].Re, 2.5);
  EXPECT_EQ(one[0].Im, -1);

  TComplexArray impulse = {{1, 0}, {0, 0}, {0, 0}, {0, 0}}, spectrum(4), back(4);
  FFT(impulse, spectrum, 4);
  for (const auto& z : spectrum) {
    EXPECT_EQ(z.Re, 1);
    EXPECT_EQ(z.Im, 0);
  }
  InverseFFT(spectrum, back, 4);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(back[j].Re, impulse[j].Re);
    EXPECT_EQ(back[j].Im, 0);
  }

  TComplexArray wave(8), out(8);
  for (int j = 0; j < 8; ++j) {
    const Extended a = 2 * std::numbers::pi_v<Extended> * j / 8;
    wave[j] = {std::cos(a), std::sin(a)};
  }
  FFT(wave, out, 8);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(static_cast<double>(out[k].Re), k == 1 ? 8 : 0, 1e-17) << k;
    EXPECT_NEAR(static_cast<double>(out[k].Im), 0, 1e-17) << k;
  }
}

TEST(FFT, InPlaceAndInverse) {
  OnEachDoublePath([] {
    for (std::int32_t n : {12, 1000, 2042, 65536}) {
      const TComplexArray x = Signal(n);
      TComplexArray separate(n);
      FFT(x, separate, n);
      TComplexArray inPlace = x;
      FFT(inPlace, inPlace, n);
      for (std::int32_t k = 0; k < n; ++k) {
        ASSERT_EQ(inPlace[k].Re, separate[k].Re) << n;
        ASSERT_EQ(inPlace[k].Im, separate[k].Im) << n;
      }
      InverseFFT(inPlace, inPlace, n);
      const Extended tol = 5e-20L * n;  // the running twiddle loses about one ulp per step
      for (std::int32_t j = 0; j < n; ++j) {
        ASSERT_LE(std::fabs(inPlace[j].Re - x[j].Re), tol) << n << " " << j;
        ASSERT_LE(std::fabs(inPlace[j].Im - x[j].Im), tol) << n << " " << j;
      }
    }
  });
}

// Prime factors above the odd butterflies' reach (1031, 1033, the prime 99991) go through Rader or chirp-z
// convolutions: whole transforms against the direct sum, and sampled bins against R's fft (tests/reference/fft.R).
TEST(FFT, LargePrimeFactorsAreTransformed) {
  for (std::int32_t n : {1031, 2 * 1031, 1031 * 7}) {
    const TComplexArray x = Signal(n);
    TComplexArray out;
    ASSERT_NO_FATAL_FAILURE(ExpectDirectSum(x, 1e-15L, out));
    TComplexArray back(n);
    InverseFFT(out, back, n);
    for (std::int32_t j = 0; j < n; ++j) ASSERT_LE(std::fabs(back[j].Re - x[j].Re), 1e-15L) << n << " " << j;
  }
  OnEachDoublePath([] {
    const std::vector<Bin> table = {
        {1031, 0, -5.5693069306930969, 508.8969072164943},
        {1031, 1, -0.40431120026387224, -1.3320843841400918},
        {1031, 5, -0.11084870355828252, -1.6974956370380339},
        {1031, 343, -2.2598799632599538, -0.80166108467078501},
        {1031, 515, 1.653935889785491, -1.1324343908590966},
        {1031, 1030, -0.52842881233591577, -1.2568999431820242},
        {2062, 0, -10.584158415841554, 1018.9175257731937},
        {2062, 1, -0.382091777724406, -1.4731712255091385},
        {2062, 5, -0.40158217398821205, -1.5877450936544868},
        {2062, 687, -1.1131384943601454, 0.32097239093758584},
        {2062, 1031, 1.3069306930693325, -1.3298969072164954},
        {2062, 2061, -0.3697283072407398, -1.4369430912585577},
        {99991, 0, -495.50000000002757, 49479.309278377827},
        {99991, 1, -0.49445677501464075, -0.77320595232881062},
        {99991, 5, -0.49208613011774371, -0.77324812788260067},
        {99991, 33330, 0.030167879331369885, -0.099944959365039554},
        {99991, 49995, 2.3168702482861345, -0.62811675886534091},
        {99991, 99990, -0.49564226702251574, -0.77318604340157715},
        {1067089, 0, -5283.3910891088672, 528043.6701030971},
        {1067089, 1, -0.772244813247564, -0.37117442125843053},
        {1067089, 5, -0.77211516989825613, -0.37133601836767094},
        {1067089, 355696, -1.2889618719446791, -0.7404202321429324},
        {1067089, 533544, -0.39604816351237632, -1.814376468583794},
        {1067089, 1067088, -0.77230964365416099, -0.37109361944946462}};
    // Within 1e-12 of the largest output: R's transform of a prime length sums its terms directly and is off the
    // exact sum by up to 5.5e-13 of it at 99991 (the direct sums here and in LargeLengthsMatchTheDirectSum...
    // hold ours to 1e-15).
    ExpectBins(table, 1e-12);
  });
}

TEST(FFT, EmptyAndShortBuffers) {
  TComplexArray none;
  EXPECT_NO_THROW(FFT(none, none, 0));
  EXPECT_NO_THROW(InverseFFT(none, none, 0));
  TComplexArray x(8), shortOut(7);
  EXPECT_THROW(FFT(x, shortOut, 8), std::invalid_argument);
  EXPECT_THROW(InverseFFT(shortOut, x, 8), std::invalid_argument);
  EXPECT_THROW(FFT(x, x, -1), std::invalid_argument);
}

}  // namespace
}  // namespace numbra
