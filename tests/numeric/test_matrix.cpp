// Gauss-Jordan solver, inversion, determinant and the flat elimination routines.
// Expected values: tests/reference/matrix.R (R solve and det, double precision), compared to 1e-12 relative.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/float_faults.h"
#include "numeric/matrix.h"

namespace numbra {
namespace {

const a2d kA = {{0, 2, -1, 3}, {4, 1, 0.5, -2}, {1, -3, 2, 1}, {2, 0, 1, 5}};
const a1d kB = {1, -2, 3, 0.5};
const a1d kAInverse = {1.8750000000000018,  0.50000000000000033, 1.4166666666666681, -1.2083333333333344,
                       -3.375000000000004,  -0.50000000000000056, -2.7500000000000027, 2.3750000000000022,
                       -6.2500000000000062, -1.0000000000000009, -4.5000000000000044, 4.2500000000000036,
                       0.50000000000000044, 6.9388939039072333e-17, 0.33333333333333365, -0.16666666666666696};
const a1d kASolution = {4.5208333333333375, -9.4375000000000089, -15.625000000000016, 1.4166666666666679};
const double kADet = 11.999999999999989;

const a2d kS = {{6, 23.799999999999997, 36.5}, {23.799999999999997, 115.24000000000001, 109.44},
                {36.5, 109.44, 286.75}};
const a1d kSInverse = {35.489783610921812,  -4.7673955552439651, -2.6979366424856037,
                       -4.7673955552439651, 0.65402207149718539, 0.35722323369399406,
                       -2.6979366424856028, 0.35722323369399395, 0.21056731213689214};
const double kSDet = 593.63440000001754;

void ExpectMatrix(const a2d& got, const a1d& rowMajor, double relTol, const char* what) {
  const std::size_t n = got.size();
  ASSERT_EQ(n * n, rowMajor.size()) << what;
  double scale = 0;
  for (double v : rowMajor) scale = std::max(scale, std::fabs(v));
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(got[i].size(), n) << what;
    for (std::size_t j = 0; j < n; ++j)
      EXPECT_NEAR(got[i][j], rowMajor[i * n + j], relTol * scale) << what << " (" << i << ", " << j << ")";
  }
}

TEST(GaussJordan, InverseSolutionAndDeterminantMatchR) {
  a2d a = kA;
  a1d b = kB;
  Extended det = 0;
  ASSERT_EQ(GaussJordan(a, b, 0, 3, det), 1);
  ExpectMatrix(a, kAInverse, 1e-12, "inverse");
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], kASolution[i], 1e-12 * 16) << i;
  EXPECT_NEAR(static_cast<double>(det), kADet, 1e-12 * kADet);

  a2d s = kS;
  a1d rhs = {1, 2, 3};
  ASSERT_EQ(GaussJordan(s, rhs, 0, 2, det), 1);
  ExpectMatrix(s, kSInverse, 1e-12, "cross-product inverse");
  EXPECT_NEAR(static_cast<double>(det), kSDet, 1e-11 * kSDet);
}

TEST(GaussJordan, ExchangesAndSingularity) {
  a2d swap = {{0, 1}, {1, 0}};
  a1d b = {3, 4};
  Extended det = 0;
  EXPECT_EQ(GaussJordan(swap, b, 0, 1, det), 1);
  EXPECT_EQ(b, (a1d{4, 3}));
  EXPECT_EQ(det, -1);
  EXPECT_EQ(swap, (a2d{{0, 1}, {1, 0}}));

  struct Case {
    a2d a;
    const char* what;
  };
  const std::vector<Case> singular = {{{{0}}, "1 x 1 zero"},
                                      {{{1e-13}}, "1 x 1 below the tolerance"},
                                      {{{1, 2}, {2, 4}}, "rank 1"},
                                      {{{1, 2, 3}, {2, 4, 7}, {3, 6, 11}}, "rank 2"},
                                      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, "all ones"}};
  for (auto c : singular) {
    a1d rhs(c.a.size(), 1);
    EXPECT_EQ(GaussJordan(c.a, rhs, 0, static_cast<std::int32_t>(c.a.size()) - 1, det), 0) << c.what;
  }
}

TEST(InvertMatrix, MatchesR) {
  a2d a = kA;
  ASSERT_TRUE(InvertMatrix(a, 4));
  ExpectMatrix(a, kAInverse, 1e-12, "InvertMatrix");
  a2d s = kS;
  ASSERT_TRUE(InvertMatrixByCopy(s, 3));
  ExpectMatrix(s, kSInverse, 1e-12, "InvertMatrixByCopy");
}

TEST(InvertMatrix, EdgeCases) {
  a2d one = {{2}};
  EXPECT_TRUE(InvertMatrix(one, 1));
  EXPECT_EQ(one, (a2d{{0.5}}));
  a2d swap = {{0, 1}, {1, 0}};
  EXPECT_TRUE(InvertMatrix(swap, 2));
  EXPECT_EQ(swap, (a2d{{0, 1}, {1, 0}}));

  // Singular matrices are reported, never inverted, and stay as they were; the defect of the last two shows
  // only in the last pivot. No floating fault escapes either.
  const std::vector<a2d> singular = {{{1, 2, 3}, {2, 4, 7}, {3, 6, 11}},
                                     {{1, 2}, {2, 4}},
                                     {{0}},
                                     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  for (const a2d& m : singular) {
    const auto n = static_cast<std::int32_t>(m.size());
    FloatFaultScope scope;
    a2d a = m;
    EXPECT_FALSE(InvertMatrix(a, n)) << n;
    EXPECT_EQ(a, m);
    a2d c = m;
    EXPECT_FALSE(InvertMatrixByCopy(c, n)) << n;
    EXPECT_EQ(c, m);
    EXPECT_NO_THROW(CheckFloatFaults());
  }
}

TEST(Determinant, Table) {
  struct Case {
    a2d a;
    double det, tol;
  };
  const std::vector<Case> cases = {
      {{{0, 1}, {1, 0}}, -1, 0},  // a zero leading element of a regular matrix
      {{{2, 0}, {0, 3}}, 6, 0},
      {{{1, 2}, {2, 4}}, 0, 0},
      {{{1, 2, 3}, {2, 4, 7}, {3, 6, 11}}, 0, 1e-14},
      {{{0, 0}, {0, 0}}, 0, 0},
      {{{-4}}, -4, 0},
      {kA, kADet, 1e-12 * kADet},
      {kS, kSDet, 1e-11 * kSDet},
  };
  for (const auto& c : cases) {
    const a2d before = c.a;
    const Extended det = Determinant(c.a, static_cast<std::int32_t>(c.a.size()));
    EXPECT_NEAR(static_cast<double>(det), c.det, c.tol) << c.a.size();
    EXPECT_EQ(c.a, before);
  }
}

TEST(GaussSolve, TwoRightHandSidesAndSingular) {
  a1d flat;
  FlattenMatrix(kA, flat, 4);
  a1d b = {1, 0.5, 0, 0.25, 2, -3, -1, 4};  // columns (1, 0, 2, -1) and (0.5, 0.25, -3, 4), row-major
  ASSERT_EQ(GaussSolve(flat, b, 4, 1e-6, 2), 0);
  const a1d expected = {5.9166666666666723, -8.020833333333341,  -11.250000000000011, 15.937500000000016,
                        -19.500000000000018, 27.125000000000025, 1.3333333333333346, -1.4166666666666685};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(b[i], expected[i], 1e-12 * 30) << i;

  a1d singular = {1, 2, 2, 4};
  a1d rhs = {1, 1};
  EXPECT_EQ(GaussSolve(singular, rhs, 2, 1e-6, 1), -2);

  a1d inverse, work;
  FlattenMatrix(kS, flat, 3);
  ASSERT_EQ(InvertFlat(flat, work, inverse, 3), 0);
  a2d back;
  UnflattenMatrix(back, inverse, 3);
  ExpectMatrix(back, kSInverse, 1e-12, "InvertFlat");
}

TEST(LUProduct, FactorsReproduceTheRowExchangedMatrix) {
  a1d lu;
  FlattenMatrix(kA, lu, 4);
  const Extended det = LUProduct(lu, 4);
  EXPECT_NEAR(static_cast<double>(det), kADet, 1e-12 * kADet);
  // L (unit lower) times U must give A with its rows in some order: every product row is a row of A.
  for (int i = 0; i < 4; ++i) {
    a1d row(4, 0);
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k <= std::min(i, j); ++k) row[j] += (k == i ? 1.0 : lu[i * 4 + k]) * lu[k * 4 + j];
    bool found = false;
    for (const a1d& r : kA) {
      bool same = true;
      for (int j = 0; j < 4; ++j) same = same && std::fabs(r[j] - row[j]) < 1e-12;
      found = found || same;
    }
    EXPECT_TRUE(found) << "row " << i;
  }
}

}  // namespace
}  // namespace numbra
