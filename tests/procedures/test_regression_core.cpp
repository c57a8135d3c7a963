// The regression kernel: bordered cross products, moments of a constant variable, the labelled matrix block's
// width, the checked inversion, and a zero weight that stays in n.
#include <gtest/gtest.h>

#include "procedures/regression_core.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

class RegressionCoreTest : public ProcedureTest {};

TEST_F(RegressionCoreTest, BorderedCrossProductsHoldSumsAndN) {
  const a2d data{{1, 2, 3}, {4, 5, 7}};
  a2d m(3, a1d(3, -1));
  CalcSSCP(data, m, true);
  EXPECT_EQ(m, (a2d{{14, 35, 6}, {35, 90, 16}, {6, 16, 3}}));
  a2d plain(3, a1d(3, -1));
  CalcSSCP(data, plain, false);
  EXPECT_EQ(plain[2], (a1d{-1, -1, -1}));  // nothing outside the p x p block
}

TEST_F(RegressionCoreTest, ConstantVariableReportsZeroVarianceAndKeepsTheCovariances) {
  const a2d data{{1, 2, 3, 4}, {5, 5, 5, 5}};
  a2d cov(3, a1d(3, 0));
  a1d sd(2), var(2), mean(2);
  EXPECT_TRUE(CalcCovarianceMatrix(data, cov, sd, var, mean));
  EXPECT_EQ(sd[1], 0);
  EXPECT_DOUBLE_EQ(var[0], 5.0 / 3);
  EXPECT_EQ(cov[0][1], 0);
  EXPECT_EQ(cov[2][2], 4);  // the border keeps n
  EXPECT_EQ(mean[1], 5);
}

TEST_F(RegressionCoreTest, LabelledMatrixIsAtLeastSixWide) {
  for (const auto& [cols, width] : {std::pair{3, 4}, std::pair{8, 9}}) {
    TOutBufSheet buffer;
    IOutBufSheetRef saved = OutBufIntf;
    OutBufIntf = std::shared_ptr<IOutBufSheet>(&buffer, [](IOutBufSheet*) {});
    buffer.BeginSheet(4, "x");
    const a2d m(cols, a1d(cols, 1));
    WriteLabelledMatrix(m, cols, cols, "$qnt.reg.crossprod_mx", a1s(cols, "v"), a1s(cols, "v"));
    OutBufIntf = saved;
    EXPECT_EQ(buffer.ColCount(), width) << cols;
    // The title spans the block: 6 cells for a narrow matrix, Cols + 1 for a wide one.
    bool merged = false;
    for (const TBufFormatRec& f : buffer.Formats())
      merged = merged || (f.Kind == fkMerge && f.Row == 0 && f.Value == std::max(6, cols + 1));
    EXPECT_TRUE(merged) << cols;
  }
}

TEST_F(RegressionCoreTest, CheckedInversionRefusesASingularMatrix) {
  std::vector<std::vector<Extended>> inverse;
  EXPECT_FALSE(InvertChecked(a2d{{1, 2}, {2, 4}}, 2, inverse));
  EXPECT_TRUE(inverse.empty());
  ASSERT_TRUE(InvertChecked(a2d{{4, 2}, {2, 3}}, 2, inverse));
  EXPECT_NEAR(static_cast<double>(inverse[0][0]), 3.0 / 8, 1e-15);
  EXPECT_NEAR(static_cast<double>(inverse[0][1]), -2.0 / 8, 1e-15);
}

// A zero weight takes the case out of every sum, but it still counts in n, in the residual degrees of freedom
// and in the residual table.
TEST_F(RegressionCoreTest, ZeroWeightStaysInTheCaseCount) {
  SelSources.clear();
  AddNumericRow({{1, 3, 2, 5, 4, 6, 9}}, {"y"});
  AddNumericRow({{1, 2, 3, 4, 5, 6, 7}}, {"x"});
  AddNumericRow({{1, 1, 1, 1, 1, 1, 0}}, {"w"});
  SetOptions({1.0, false});
  QNTMethods.DoRegWLS();
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Number(RowWith(r, "Total Number Of Cases"), 1), 7);
  EXPECT_EQ(r.Number(RowWith(r, "Residual", RowWith(r, "Regression")), 1), 5);
  // The fit is that of the first six cases: lm(y ~ x) on them (tests/reference/regression_linear.R).
  ExpectRel(r.Number(RowWith(r, "x", RowWith(r, "Intercept")), 1), 0.88571428571428568, 1e-12, "slope");
  ExpectRel(r.Number(RowWith(r, "Intercept"), 1), 0.4, 1e-12, "constant");
  const int header = RowWith(r, "Observation");
  EXPECT_EQ(r.Number(header + 7, 0), 7);
}

}  // namespace
}  // namespace numbra::test
