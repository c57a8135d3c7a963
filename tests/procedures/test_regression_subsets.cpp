// Best subsets (3006) against leaps::regsubsets and lm on Longley's data, simultaneous regression (3007) against
// lm of each variable on the others (tests/reference/regression_subsets.R), one predictor, the predictor limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/regression_subsets.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

struct TBestStep {
  std::vector<int> Members;  // 1-based positions among the predictors
  double R2, F, FIncrement, PIncrement;
  std::vector<double> B, SE;
  double Constant;
};

const std::vector<TBestStep> kLongleyBest = {
    {{2}, 0.96737377185412343, 415.10262067082914, 415.10262067082908, 8.3634787878653775e-12,
     {0.034752294347629026}, {0.0017057121554843958}, 51.843589781884148},
    {{3, 6}, 0.9823136832236683, 361.01575142533198, 10.981305506412284, 0.0055970770101606915,
     {-0.0099553032133255174, 0.84708874248525201}, {0.0018633839853372971, 0.036573895483190372},
     -1587.1389077681847},
    {{3, 4, 6}, 0.99284703994211987, 555.20905018802841, 17.67104521745074, 0.0012238386481905046,
     {-0.014696711188527068, -0.007722814912588331, 0.95637980448318993},
     {0.0016713744448146938, 0.0018371495360306913, 0.035524821750069824}, -1797.2211121979276},
    {{2, 3, 4, 6}, 0.99535870572018048, 589.75714007882027, 5.9527196279700432, 0.032833216434354023,
     {-0.040190469668258552, -0.02088390731791687, -0.010146388960167171, 1.8874095100365242},
     {0.016472721936383505, 0.0028997043255660198, 0.0018373373048169797, 0.38276647248145801},
     -3598.7293743176365},
    {{2, 3, 4, 5, 6}, 0.99546320005367239, 438.83936335321727, 0.23032607725296783, 0.64160652330336609,
     {-0.031961306864892347, -0.019721499420940924, -0.010199694296089658, -0.077537137753340382,
      1.8141013568270856},
     {0.024202884766403931, 0.0038609985787610517, 0.0019084345563125974, 0.16156162387247136,
      0.42528262108174708},
     -3449.8915996985065}};

struct TSimultaneousRow {
  double R2, F, Sigma, Constant;
  std::vector<double> Coef;  // on the other variables, in input order
};
const std::vector<TSimultaneousRow> kMtcarsSimultaneous = {
    {0.83476776170582967, 47.152818701457747, 2.5777848825208176, 27.610526858204913,
     {-0.017822271605542471, -4.358797200162682, 0.51083369424505809}},
    {0.80660390174947683, 38.926861250546175, 31.725952105065641, 494.56958828202602,
     {-2.6995976508812931, 25.042341650727746, -20.965779558965913}},
    {0.82017736319784096, 42.569661191220732, 0.43658212786316469, 1.2897476401326262,
     {-0.12502740718805638, 0.0047421743186229137, 0.2097493335411118}},
    {0.66806479732587842, 18.78460431878235, 1.0832763074611458, 15.467235904993196,
     {0.090212076573912656, -0.024443319025753314, 1.2913595317986584}}};
const std::vector<double> kMtcarsPartial = {
    -1, -0.21934667209623163, -0.73822023298938344, 0.21467037136449224, -0.21934667209623152, -1,
    0.34460869033479241, -0.71587236179602665, -0.73822023298938344, 0.34460869033479241, -1,
    0.52044385014786099, 0.21467037136449221, -0.71587236179602676, 0.52044385014786099, -1};

class RegressionSubsetsTest : public ProcedureTest {};

TEST_F(RegressionSubsetsTest, BestSubsetsMatchRegsubsetsAndLm) {
  const TCsv csv = ReadCsv("longley_full.csv");
  const std::vector<std::size_t> cols{0, 1, 2, 3, 4, 5};
  const a1s names = NamesOf(csv, cols);
  SelSources.clear();
  AddNumericRow({csv.Numbers(6)}, {"Employed"});
  AddNumericRow(Columns(csv, cols), names);
  SetOptions({0.05});
  QNTMethods.DoRegBestSubset();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  const TReport& r = Reports[0];
  for (std::size_t c = 0; c < kLongleyBest.size(); ++c) {
    const TBestStep& e = kLongleyBest[c];
    const std::string what = "size " + std::to_string(c + 1);
    const int step = RowWith(r, "#" + std::to_string(c + 1) + " variables entered in this step.");
    ASSERT_GE(step, 0) << what;
    for (std::size_t i = 0; i < e.Members.size(); ++i) EXPECT_EQ(r.Number(step + 1 + i, 0), e.Members[i]) << what;
    ExpectRel(r.Number(RowWith(r, "R-square", step), 1), e.R2, 1e-9, what + " R2");
    ExpectRel(r.Number(RowWith(r, "Regression", step), 4), e.F, 1e-9, what + " F");
    const int coef = RowWith(r, "VAR", step);
    for (std::size_t i = 0; i < e.Members.size(); ++i) {
      const int row = RowWith(r, names[e.Members[i] - 1], coef);
      ExpectRel(r.Number(row, 1), e.B[i], 1e-9, what + " b");
      ExpectRel(r.Number(row, 2), e.SE[i], 1e-9, what + " SE");
    }
    ExpectRel(r.Number(RowWith(r, "Intercept", coef), 1), e.Constant, 1e-9, what + " constant");
    const int increment = RowWith(r, "Squared R (R2) Increment", step);
    ExpectRel(r.Number(increment + 1, 1), e.FIncrement, 1e-9, what + " increment F");
    ExpectRel(r.Number(increment + 2, 1), e.PIncrement, 1e-7, what + " increment p");
  }
  // The size-5 increment fails the entry test: no full model.
  EXPECT_EQ(RowWith(r, "#6 variables entered in this step."), -1);
  EXPECT_GE(RowWith(r, "Last variable added failed the entry test."), 0);
  EXPECT_GE(RowWith(r, "Summary"), 0);
}

TEST_F(RegressionSubsetsTest, OnePredictorAndThePredictorLimit) {
  SelSources.clear();
  AddNumericRow({{1, 3, 2, 5, 4, 6}}, {"y"});
  AddNumericRow({{1, 2, 3, 4, 5, 6}}, {"x"});
  SetOptions({0.05});
  QNTMethods.DoRegBestSubset();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  EXPECT_TRUE(spy_->Logged.empty());
  const TReport& r = Reports[0];
  EXPECT_GE(RowWith(r, "#1 variables entered in this step."), 0);
  EXPECT_EQ(RowWith(r, "#1 variables entered in this step.", RowWith(r, "#1 variables entered in this step.") + 1), -1);

  Reports.clear();
  SelSources.clear();
  AddNumericRow({a1d(30, 1.0)}, {"y"});
  AddNumericRow(a2d(22, a1d(30, 1.0)), {});
  QNTMethods.DoRegBestSubset();
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text,
            "Best subsets of 22 independent variables would take 4194303 model fits; at most 21 independent variables "
            "can be searched.");
}

TEST_F(RegressionSubsetsTest, SimultaneousMatchesLmOfEachVariable) {
  const TCsv csv = ReadCsv("mtcars.csv");
  const a1s names = NamesOf(csv, {0, 1, 2, 3});
  SelSources.clear();
  AddNumericRow(Columns(csv, {0, 1, 2, 3}), names);
  QNTMethods.DoRegSimult();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  const TReport& r = Reports[0];
  const int table = RowWith(r, "d.f. 1", 0, 5);
  const int raw = RowWith(r, "Raw Regression Coefficients");
  const int errors = RowWith(r, "Prediction Standard Errors");
  const int constants = RowWith(r, "Constant", raw, 1);
  const int partial = RowWith(r, "Partial Correlations");
  ASSERT_GT(table, 0);
  ASSERT_GT(raw, errors);
  ASSERT_GT(constants, raw);
  ASSERT_GT(partial, constants);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const TSimultaneousRow& e = kMtcarsSimultaneous[i];
    const int row = RowWith(r, names[i], table);
    ExpectRel(r.Number(row, 2), e.R2, 1e-9, names[i] + " R2");
    ExpectRel(r.Number(row, 3), e.F, 1e-9, names[i] + " F");
    EXPECT_EQ(r.Number(row, 5), 3);
    EXPECT_EQ(r.Number(row, 6), 28);
    ExpectRel(r.Number(RowWith(r, names[i], errors), 1), e.Sigma, 1e-9, names[i] + " prediction error");
    ExpectRel(r.Number(RowWith(r, names[i], constants), 1), e.Constant, 1e-9, names[i] + " constant");
    // Column i of the raw matrix predicts variable i from the others.
    std::size_t k = 0;
    for (std::size_t j = 0; j < names.size(); ++j) {
      const int rowJ = RowWith(r, names[j], raw + 1);
      if (j == i) {
        EXPECT_EQ(r.Number(rowJ, 1 + i), -1);
        continue;
      }
      ExpectRel(r.Number(rowJ, 1 + i), e.Coef[k++], 1e-9, names[j] + " for " + names[i]);
    }
    for (std::size_t j = 0; j < names.size(); ++j)
      ExpectRel(r.Number(RowWith(r, names[j], partial + 1), 1 + i), kMtcarsPartial[i * 4 + j], 1e-9, "partial");
  }
}

TEST_F(RegressionSubsetsTest, SimultaneousRefusesASingularCorrelationMatrix) {
  SelSources.clear();
  AddNumericRow({{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10.00001}, {5, 3, 4, 1, 2}}, {"a", "b", "c"});
  QNTMethods.DoRegSimult();
  ASSERT_EQ(Reports.size(), 1u);  // the matrices written so far
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Analysis Error: Matrix is singular!");
  EXPECT_GE(RowWith(Reports[0], "Matrix Determinant"), 0);
}

}  // namespace
}  // namespace numbra::test
