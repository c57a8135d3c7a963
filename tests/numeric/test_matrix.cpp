// The inversion of the library (inverse, determinant, solutions through it) and the determinant by LU.
// Expected values: tests/reference/matrix.R (R solve and det, double precision), compared to 1e-12 relative.
#include <gtest/gtest.h>

#include <algorithm>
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
template <class Matrix>
void ExpectMatrix(const Matrix& got, const a1d& rowMajor, double relTol, const char* what) {
  const std::size_t n = got.size();
  ASSERT_EQ(n * n, rowMajor.size()) << what;
  double scale = 0;
  for (double v : rowMajor) scale = std::max(scale, std::fabs(v));
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(got[i].size(), n) << what;
    for (std::size_t j = 0; j < n; ++j)
      EXPECT_NEAR(static_cast<double>(got[i][j]), rowMajor[i * n + j], relTol * scale)
          << what << " (" << i << ", " << j << ")";
  }
}

// The inverse times the row-major N x M right-hand sides B.
a1d InverseTimes(const TExtendedMatrix& Inverse, const a1d& B, std::size_t M) {
  const std::size_t n = Inverse.size();
  a1d x(n * M, 0);
  for (std::size_t c = 0; c < M; ++c)
    for (std::size_t i = 0; i < n; ++i) {
      Extended s = 0;
      for (std::size_t k = 0; k < n; ++k) s += Inverse[i][k] * B[k * M + c];
      x[i * M + c] = static_cast<double>(s);
    }
  return x;
}

TEST(InvertMatrix, InverseDeterminantAndSolutionsMatchR) {
  TExtendedMatrix inverse;
  Extended det = 0;
  ASSERT_TRUE(InvertMatrix(kA, 4, inverse, &det));
  ExpectMatrix(inverse, kAInverse, 1e-12, "inverse");
  EXPECT_NEAR(static_cast<double>(det), kADet, 1e-12 * kADet);
  const a1d x = InverseTimes(inverse, kB, 1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(x[i], kASolution[i], 1e-12 * 16) << i;
  // Two right-hand sides, the columns (1, 0, 2, -1) and (0.5, 0.25, -3, 4), row-major.
  const a1d two = InverseTimes(inverse, {1, 0.5, 0, 0.25, 2, -3, -1, 4}, 2);
  const a1d expected = {5.9166666666666723, -8.020833333333341,  -11.250000000000011, 15.937500000000016,
                        -19.500000000000018, 27.125000000000025, 1.3333333333333346, -1.4166666666666685};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(two[i], expected[i], 1e-12 * 30) << i;

  ASSERT_TRUE(InvertMatrix(kS, 3, inverse, &det));
  ExpectMatrix(inverse, kSInverse, 1e-12, "cross-product inverse");
  EXPECT_NEAR(static_cast<double>(det), kSDet, 1e-11 * kSDet);
  // The extended form inverts the same block to the same figures.
  TExtendedMatrix s(3, std::vector<Extended>(3));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s[i][j] = kS[i][j];
  TExtendedMatrix again;
  ASSERT_TRUE(InvertMatrix(s, 3, again));
  EXPECT_EQ(again, inverse);
}

TEST(InvertMatrix, ExchangesAndTopLeftBlock) {
  TExtendedMatrix inverse;
  Extended det = 0;
  // The larger entry of column 0 is in row 1: the rows are exchanged and the determinant changes sign (R: solve
  // and det of matrix(c(1, 3, 2, 4), 2)).
  ASSERT_TRUE(InvertMatrix(a2d{{1, 2}, {3, 4}}, 2, inverse, &det));
  ExpectMatrix(inverse, {-2, 1, 1.5, -0.5}, 1e-15, "exchanged rows");
  EXPECT_NEAR(static_cast<double>(det), -2, 1e-15);
  ASSERT_TRUE(InvertMatrix(a2d{{2}}, 1, inverse, &det));
  EXPECT_EQ(inverse, (TExtendedMatrix{{0.5L}}));
  EXPECT_EQ(det, 2);
  // Only the N x N top-left block counts.
  ASSERT_TRUE(InvertMatrix(a2d{{4, 0, 9}, {0, 5, 9}, {9, 9, 9}}, 2, inverse));
  EXPECT_EQ(inverse, (TExtendedMatrix{{0.25L, 0}, {0, 1 / 5.0L}}));
}

// Singular blocks give no inverse, leave the determinant as it was and raise no floating fault; the test is
// relative to the largest diagonal magnitude, so a matrix is not singular for its small scale alone.
TEST(InvertMatrix, SingularityIsRelativeToTheDiagonal) {
  struct Case {
    a2d A;
    bool Regular;
    const char* What;
  };
  const std::vector<Case> cases = {{{{0}}, false, "1 x 1 zero"},
                                   {{{0, 0}, {0, 0}}, false, "zero"},
                                   {{{1, 2}, {2, 4}}, false, "rank 1"},
                                   {{{1, 2, 3}, {2, 4, 7}, {3, 6, 11}}, false, "rank 2"},
                                   {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false, "all ones"},
                                   {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, false, "rank 2, defect in the last pivot"},
                                   {{{1, 0}, {0, 1e-13}}, false, "a pivot below 1e-12 of the diagonal"},
                                   {{{0, 1}, {1, 0}}, false, "a zero diagonal, with no scale to judge by"},
                                   {{{1e-13}}, true, "1 x 1 of small scale"},
                                   {{{1e-20, 0}, {0, 3e-20}}, true, "2 x 2 of small scale"}};
  for (const Case& c : cases) {
    FloatFaultScope scope;
    TExtendedMatrix inverse;
    Extended det = 7;
    EXPECT_EQ(InvertMatrix(c.A, static_cast<std::int32_t>(c.A.size()), inverse, &det), c.Regular) << c.What;
    if (c.Regular) continue;
    EXPECT_TRUE(inverse.empty()) << c.What;
    EXPECT_EQ(det, 7) << c.What;
    EXPECT_NO_THROW(CheckFloatFaults()) << c.What;
  }
  TExtendedMatrix inverse;
  EXPECT_FALSE(InvertMatrix(a2d{}, 0, inverse));
  // A NaN pivot is singular too (its comparison leaves the invalid flag).
  FloatFaultScope scope;
  EXPECT_FALSE(InvertMatrix(a2d{{1, 0}, {0, kNaN}}, 2, inverse));
  ClearFloatFaults();
}

// The Newton step of [H | g]: H becomes its inverse and g the solution (R's solve), with the determinant; a
// singular H leaves the system as it was.
TEST(InvertWithSolution, InverseAndSolutionMatchR) {
  TExtendedMatrix system(4);
  for (std::size_t i = 0; i < 4; ++i) {
    system[i].assign(kA[i].begin(), kA[i].end());
    system[i].push_back(kB[i]);
  }
  Extended det = 0;
  ASSERT_TRUE(InvertWithSolution(system, 4, &det));
  EXPECT_NEAR(static_cast<double>(det), kADet, 1e-12 * kADet);
  TExtendedMatrix inverse(4);
  for (std::size_t i = 0; i < 4; ++i) {
    inverse[i].assign(system[i].begin(), system[i].begin() + 4);
    EXPECT_NEAR(static_cast<double>(system[i][4]), kASolution[i], 1e-12 * 16) << i;
  }
  ExpectMatrix(inverse, kAInverse, 1e-12, "inverse beside the solution");

  TExtendedMatrix singular = {{1, 2, 5}, {2, 4, 6}};
  const TExtendedMatrix before = singular;
  EXPECT_FALSE(InvertWithSolution(singular, 2));
  EXPECT_EQ(singular, before);
}

// The elimination in the diagonal order reports the column that is a combination of those before it, with its
// coefficients on them, and goes on with the columns after it; with partial pivoting it stops there (singular).
TEST(EliminateGaussJordan, ReportsTheDeficientColumnWithItsCoefficients) {
  const a2d x = {{1, 2, 3, 4, 5}, {2, 0, 1, 3, 1}, {5, 2, 5, 10, 7}, {1, 1, 0, 2, 5}};  // x3 = x1 + 2 x2
  TExtendedMatrix gram(4, std::vector<Extended>(4, 0));
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j)
      for (std::size_t t = 0; t < 5; ++t) gram[i][j] += x[i][t] * x[j][t];
  TExtendedMatrix a = gram;
  const TElimination e = EliminateGaussJordan(a, 4, TPivotOrder::Diagonal, 1e-12L);
  EXPECT_TRUE(e.Singular);
  ASSERT_EQ(e.Deficient.size(), 1u);
  EXPECT_EQ(e.Deficient[0].Column, 2);
  EXPECT_NEAR(static_cast<double>(e.Deficient[0].Values[0]), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(e.Deficient[0].Values[1]), 2, 1e-12);
  // The column after it still took its pivot: its own row is a unit one.
  EXPECT_NEAR(static_cast<double>(a[3][3]), 1, 1e-12);

  a = gram;
  const TElimination partial = EliminateGaussJordan(a, 4, TPivotOrder::Partial, 1e-12L);
  EXPECT_TRUE(partial.Singular);
  ASSERT_EQ(partial.Deficient.size(), 1u);
  EXPECT_EQ(partial.Deficient[0].Column, 2);
  TExtendedMatrix inverse;
  EXPECT_FALSE(InvertMatrix(gram, 4, inverse));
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

}  // namespace
}  // namespace numbra
