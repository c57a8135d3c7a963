// Procedure 5001 from input rows to the flushed report: every column against R's acf, pacf and Box.test on
// LakeHuron, the white-noise standard errors, the differencing and mean-removal options against the same
// definitions in R, the lag limits, the option checks and the computation errors. Expected values:
// tests/reference/autocorrelation.R.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "procedures/autocorrelation.h"
#include "procedures/series_test_support.h"

namespace numbra::test {
namespace {

// LakeHuron: mean 579.00408163265308 variance 1.7201772178259032 
const a1d kR = {0.8319112103524533, 0.6099371035895681, 0.45825060533828971, 0.37050306516972231, 0.32555366613201969, 0.28485737391586113, 0.26477811565165299, 0.26403977406943258, 0.25769889378730421, 0.18274007982705151, 0.094798224470321657, 0.044423495985996854, 0.029216523698151389, 0.041166500239345455, 0.045268472394255306, 0.035098368662255734, 0.0049791130178124358, -0.032798637950831273, -0.05269249112458816, -0.052168262175091816};
const a1d kLcl = {0.75873339596373579, 0.46817708645732625, 0.28581827321842906, 0.18573683233241325, 0.13591237513203322, 0.091614822489179015, 0.070036908609931586, 0.069246918085209996, 0.06247251990407926, -0.016270654329919046, -0.10560904451655473, -0.15536676075284506, -0.17019087042862802, -0.15854934613600799, -0.15454041082618641, -0.16446779495877153, -0.1936329580400441, -0.22972437710934265, -0.24851496596819109, -0.24802169302624222};
const a1d kUcl = {0.88435316293988053, 0.72108869793489183, 0.60193918871160734, 0.52996331488875381, 0.49218119921667314, 0.45742380905135377, 0.44007828235803215, 0.43943796035280108, 0.43393152394744694, 0.36782377013647666, 0.28780539281329798, 0.2407224072229561, 0.22632524841294802, 0.23764610778243872, 0.24151986100969572, 0.23190410116079072, 0.20319913006944795, 0.16670704957176971, 0.14726800736020818, 0.1477822407662826};
const a1d kPacf = {0.8319112103524523, -0.26675162762712956, 0.13075413353793494, 0.03405704643561322, 0.062092087065482422, -0.021134109289729787, 0.091965212748250785, 0.045479475157101094, 0.0026929890950929654, -0.20003158996054618, 0.019358462786383493, 0.0094352431015310642, 0.011703248463673694, 0.034628964008037846, -0.014893501423170415, -0.025232021167842091, -0.073760812908642115, -0.02663858331236816, 0.060523178637623451, 0.020591192467533444};
const a1d kSe = {0.10101525445522107, 0.15597463568720657, 0.17866280703395246, 0.19027869729330507, 0.19750307002720516, 0.2029049672182634, 0.20694545193954297, 0.21037391562394875, 0.21372875412556766, 0.21687614054384563, 0.21844168386773946, 0.21886107776490729, 0.21895306754850183, 0.21899284532684596, 0.21907179559590112, 0.21916722551456749, 0.21922457312968149, 0.21922572708107657, 0.21927579325852137, 0.2194049606237638};
const a1d kWn = {0.09948848769417229, 0.098974331861078693, 0.098457491086358734, 0.097937922862872062, 0.097415583549898974, 0.096890428330360975, 0.096362411165943157, 0.095831484749990994, 0.095297600458045237, 0.094760708295868565, 0.094220756844806575, 0.093677693204314294, 0.093131462931466416, 0.092582009977255145, 0.092029276619465181, 0.091473203391897837, 0.090913729009698963, 0.090350790290525132, 0.089784322071260955, 0.089214257119977117};
const a1d kQ = {69.921106873389903, 107.89848238677813, 129.56098185488872, 143.872372373416, 155.04070417356206, 163.68427471755729, 171.23430785134622, 178.8257147674378, 186.13813560586661, 189.85700583764992, 190.86930115896843, 191.09418232823649, 191.19259799316177, 191.39031074638993, 191.63226856579371, 191.77949509909817, 191.78249457256922, 191.91427402736934, 192.25870043857145, 192.60063595482808};
// Nile differenced: mean -1.7935000000000003 variance 28120.164225 
const a1d kRd = {-0.39260972701520558, -0.05732969719169554, 0.045035494453980196, -0.08957504585839593, 0.00085988118015694129, 0.020623083683288839, -0.10101112771861843, 0.23839867883986371, -0.099876906035387847, -0.19217179731815737};
const a1d kLakehuron = {580.38, 581.86000000000001, 580.97000000000003, 580.79999999999995, 579.78999999999996, 580.38999999999999, 580.41999999999996, 580.82000000000005, 581.39999999999998, 581.32000000000005, 581.44000000000005, 581.67999999999995, 581.16999999999996, 580.52999999999997, 580.00999999999999, 579.90999999999997, 579.13999999999999, 579.15999999999997, 579.54999999999995, 579.66999999999996, 578.44000000000005, 578.24000000000001, 579.10000000000002, 579.09000000000003, 579.35000000000002, 578.82000000000005, 579.32000000000005, 579.00999999999999, 579, 579.79999999999995, 579.83000000000004, 579.72000000000003, 579.88999999999999, 580.00999999999999, 579.37, 578.69000000000005, 578.19000000000005, 578.66999999999996, 579.54999999999995, 578.91999999999996, 578.09000000000003, 579.37, 580.13, 580.13999999999999, 579.50999999999999, 579.24000000000001, 578.65999999999997, 578.86000000000001, 578.04999999999995, 577.78999999999996, 576.75, 576.75, 577.82000000000005, 578.63999999999999, 580.58000000000004, 579.48000000000002, 577.38, 576.89999999999998, 576.94000000000005, 576.24000000000001, 576.84000000000003, 576.85000000000002, 576.89999999999998, 577.78999999999996, 578.17999999999995, 577.50999999999999, 577.23000000000002, 578.41999999999996, 579.61000000000001, 579.04999999999995, 579.25999999999999, 579.22000000000003, 579.38, 579.10000000000002, 577.95000000000005, 578.12, 579.75, 580.85000000000002, 580.40999999999997, 579.96000000000004, 579.61000000000001, 578.75999999999999, 578.17999999999995, 577.21000000000004, 577.13, 579.10000000000002, 578.25, 577.90999999999997, 576.88999999999999, 575.96000000000004, 576.79999999999995, 577.67999999999995, 578.38, 578.51999999999998, 579.74000000000001, 579.30999999999995, 579.88999999999999, 579.96000000000004};
const a1d kNile = {1120, 1160, 963, 1210, 1160, 1160, 813, 1230, 1370, 1140, 995, 935, 1110, 994, 1020, 960, 1180, 799, 958, 1140, 1100, 1210, 1150, 1250, 1260, 1220, 1030, 1100, 774, 840, 874, 694, 940, 833, 701, 916, 692, 1020, 1050, 969, 831, 726, 456, 824, 702, 1120, 1100, 832, 764, 821, 768, 845, 864, 862, 698, 845, 744, 796, 1040, 759, 781, 865, 845, 944, 984, 897, 822, 1010, 771, 676, 649, 846, 812, 742, 801, 1040, 860, 874, 848, 890, 744, 749, 838, 1050, 918, 986, 797, 923, 975, 815, 1020, 906, 901, 1170, 912, 746, 919, 718, 714, 740};

// Report rows: 0 title, 1 means, 2 table header, 3 .. 2 + L the lags.
constexpr int kFirstLag = 3;

class ACFTest : public SeriesProcedureTest {
 protected:
  void Run(const a1d& Series, const std::string& Lags) {
    AddNumericRow({Series}, {"x"});
    AddTypedRow(Lags);
    QNTMethods.DoACF();
  }
  void SetUp() override {
    SeriesProcedureTest::SetUp();
    UseDefaults(AutocorrelationSetup5001());
  }
  // The number of lag rows of the flushed report.
  int LagRows() const {
    int k = 0;
    while (Reports.at(0).Has(kFirstLag + k, 0) && Reports[0].At(kFirstLag + k, 0).IsInteger()) ++k;
    return k;
  }
};

TEST_F(ACFTest, LakeHuronMatchesR) {
  Run(kLakehuron, "20");
  ASSERT_EQ(Boxes.count(), 0u) << BoxText();
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.SheetName, "Autocorrelation (x)");
  EXPECT_EQ(r.Text(0, 0), "Autocorrelation");
  EXPECT_EQ(r.Text(1, 0), "Overall mean");
  ExpectRel(r.Number(1, 1), 579.00408163265308, 1e-12, "mean");
  ExpectRel(r.Number(1, 3), 1.7201772178259032, 1e-12, "variance");
  ExpectRel(r.Number(1, 5), std::sqrt(1.0 / 98), 1e-12, "partial standard error");
  EXPECT_EQ(r.Text(2, 2), "LCL");
  EXPECT_EQ(r.Text(2, 6), "Box-Ljung Q");
  ASSERT_EQ(LagRows(), 20);
  for (int k = 0; k < 20; ++k) {
    const int row = kFirstLag + k;
    const std::string lag = "lag " + std::to_string(k + 1);
    EXPECT_EQ(r.Number(row, 0), k + 1);
    ExpectRel(r.Number(row, 1), kR[k], 1e-10, "acf " + lag);
    // The limits use the library's normal quantile (Odeh and Evans), within about 1e-9 of qnorm.
    ExpectRel(r.Number(row, 2), kLcl[k], 1e-8, "lcl " + lag);
    ExpectRel(r.Number(row, 3), kUcl[k], 1e-8, "ucl " + lag);
    ExpectRel(r.Number(row, 4), kSe[k], 1e-10, "se " + lag);
    ExpectRel(r.Number(row, 5), kPacf[k], 1e-10, "pacf " + lag);
    ExpectRel(r.Number(row, 6), kQ[k], 1e-10, "Q " + lag);
  }
  // Both correlograms, with +-2 standard errors and +-1/sqrt(n).
  ASSERT_EQ(r.Charts.size(), 2u);
  const TBufChartRec& acf = r.Charts[0];
  EXPECT_EQ(acf.Title, "Autocorrelation Function for x\r\n(with significance limits for the autocorrelations)");
  EXPECT_EQ(acf.ValueAxis.Min, -1);
  EXPECT_EQ(acf.ValueAxis.Max, 1);
  ASSERT_EQ(acf.Series.size(), 3u);
  EXPECT_EQ(acf.Series[0].Kind, serColumn);
  EXPECT_EQ(acf.Series[0].Color, 0xFF0000);
  ExpectRel(acf.Series[0].Y[4], kR[4], 1e-10, "acf chart");
  ExpectRel(acf.Series[1].Y[4], 2 * kSe[4], 1e-10, "upper limit");
  ExpectRel(acf.Series[2].Y[4], -2 * kSe[4], 1e-10, "lower limit");
  const TBufChartRec& pacf = r.Charts[1];
  EXPECT_EQ(pacf.Series[0].Name, "Partial Autocorrelation");
  ExpectRel(pacf.Series[0].Y[1], kPacf[1], 1e-10, "pacf chart");
  ExpectRel(pacf.Series[1].Y[7], std::sqrt(1.0 / 98), 1e-12, "pacf limit");
  EXPECT_EQ(pacf.Rect.Top, acf.Rect.Bottom);
}

TEST_F(ACFTest, WhiteNoiseChangesOnlyTheStandardErrors) {
  SetOption(kACFOptWhiteNoise, true);
  SetOption(kACFOptPlotPACF, false);
  Run(kLakehuron, "20");
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  for (int k = 0; k < 20; ++k) {
    ExpectRel(r.Number(kFirstLag + k, 4), kWn[k], 1e-12, "white-noise se");
    ExpectRel(r.Number(kFirstLag + k, 1), kR[k], 1e-10, "acf");
  }
  ASSERT_EQ(r.Charts.size(), 1u);
  ExpectRel(r.Charts[0].Series[1].Y[9], 2 * kWn[9], 1e-12, "limit");
}

TEST_F(ACFTest, DifferencedWithTheMeanRemovedUsesPlainProducts) {
  SetOption(kACFOptRemoveMean, true);
  SetOption(kACFOptDifference, true);
  SetOption(kACFOptPlotACF, false);
  SetOption(kACFOptPlotPACF, false);
  Run(kNile, "10");
  ASSERT_EQ(Boxes.count(), 0u) << BoxText();
  const TReport& r = Reports.at(0);
  ExpectRel(r.Number(1, 1), -1.7935000000000003, 1e-10, "mean of the differences");
  ExpectRel(r.Number(1, 3), 28120.164225, 1e-12, "variance about zero");
  for (int k = 0; k < 10; ++k) ExpectRel(r.Number(kFirstLag + k, 1), kRd[k], 1e-10, "lag " + std::to_string(k + 1));
  // The chart of the original and differenced series follows the table.
  ASSERT_EQ(r.Charts.size(), 1u);
  EXPECT_EQ(r.Charts[0].Title, "Original and Differenced Series");
  ASSERT_EQ(r.Charts[0].Series.size(), 2u);
  const a1d& original = r.Charts[0].Series[0].Y;
  const a1d& differenced = r.Charts[0].Series[1].Y;
  EXPECT_DOUBLE_EQ(differenced[0], original[0]);  // the first lag values stay as they are
  EXPECT_DOUBLE_EQ(differenced[1], original[1] - original[0]);
  EXPECT_EQ(r.Charts[0].Rect.Top, kFirstLag + 10);
}

TEST_F(ACFTest, LagCountIsLimitedByTheSeries) {
  const struct {
    std::size_t n;
    const char* lags;
    int expected;
  } cases[] = {{30, "40", 15}, {10, "40", 5}, {10, "0", 1}, {10, "-3", 1}, {30, "7.9", 7}, {30, "1e300", 15}};
  for (const auto& c : cases) {
    Reports.clear();
    SelSources.clear();
    Run(a1d(kLakehuron.begin(), kLakehuron.begin() + c.n), c.lags);
    ASSERT_EQ(Reports.size(), 1u) << c.lags;
    EXPECT_EQ(LagRows(), c.expected) << c.n << " values, lags " << c.lags;
  }
}

TEST_F(ACFTest, LagCountFromAPickedCell) {
  AddNumericRow({kLakehuron}, {"x"});
  AddNumericRow({{6}});
  QNTMethods.DoACF();
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(LagRows(), 6);
}

TEST_F(ACFTest, BadInputsAndOptionsEndWithTheirMessage) {
  const std::string readErr = "Cannot do the analysis. Check the variables and options for analysis.";
  const struct {
    const char* label;
    a1d series;
    const char* lags;
    TVariant lag, passes;
    std::string message;
  } cases[] = {
      {"one value", {1}, "5", 1, 1, readErr},
      {"no lag count", {1, 2, 3, 4, 5}, "abc", 1, 1, readErr},
      {"lag 0", {1, 2, 3, 4, 5}, "2", 0, 1,
       "Incorrect value of 'Get Differences Between Points With Lag Difference' : '0'."},
      {"lag above n", {1, 2, 3, 4, 5}, "2", 6, 1,
       "Incorrect value of 'Get Differences Between Points With Lag Difference' : '6'."},
      {"no passes", {1, 2, 3, 4, 5}, "2", 1, 0, "Incorrect value of 'Repeat Differencing Operation (Times)' : '0'."},
      // Passes are limited by the series: lag times passes must stay below its length.
      {"too many passes", {1, 2, 3, 4, 5}, "2", 1, 5,
       "Incorrect value of 'Repeat Differencing Operation (Times)' : '5'."},
      {"absurd passes", {1, 2, 3, 4, 5}, "2", 2, 1000000000,
       "Incorrect value of 'Repeat Differencing Operation (Times)' : '1000000000'."},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    SelSources.clear();
    UseDefaults(AutocorrelationSetup5001());
    SetOption(kACFOptDifference, true);
    SetOption(kACFOptDiffLag, c.lag);
    SetOption(kACFOptDiffPasses, c.passes);
    Run(c.series, c.lags);
    EXPECT_TRUE(Reports.empty()) << c.label;
    ASSERT_EQ(Boxes.count(), 1u) << c.label;
    EXPECT_EQ(BoxText(), c.message) << c.label;
  }
}

TEST_F(ACFTest, LagEqualToTheLengthIsAccepted) {
  SetOption(kACFOptDifference, true);
  SetOption(kACFOptDiffLag, std::int32_t{8});
  Run({3, 1, 4, 1, 5, 9, 2, 6}, "3");
  EXPECT_EQ(Boxes.count(), 0u) << BoxText();
  EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(ACFTest, ComputationErrorsAreReportedAndThePartialReportFlushed) {
  const struct {
    a1d series;
    const char* message;
  } cases[] = {{{4, 4, 4, 4, 4, 4}, "Floating point division by zero"},
               {{1, 2, 3}, "Floating point division by zero"},
               {{1, 2}, "Invalid floating point operation"}};
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    SelSources.clear();
    spy_->Logged.clear();
    Run(c.series, "2");
    ASSERT_EQ(Boxes.count(), 1u) << c.message;
    EXPECT_EQ(BoxText(), std::string("The analysis stopped with an error:\r\n") + c.message);
    ASSERT_EQ(spy_->Logged.size(), 1u);
    EXPECT_EQ(spy_->Logged[0].Where, "qnt::DoACF()");
    ASSERT_EQ(Reports.size(), 1u) << c.message;
    EXPECT_EQ(Reports[0].Text(2, 0), "Lag");  // the header was written before the error
    EXPECT_FALSE(Reports[0].Has(kFirstLag, 0));
  }
}

TEST(PartialAutocorrelations, SingularSystemGivesNaNFromItsOrderOn) {
  std::int32_t singular = -1;
  const a1d p = PartialAutocorrelations({1, 1, 1, 1}, singular);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_DOUBLE_EQ(p[0], 1);
  EXPECT_TRUE(std::isnan(p[1]));
  EXPECT_TRUE(std::isnan(p[2]));
  EXPECT_EQ(singular, 2);
  // An AR(1) pattern: phi_11 = 0.5 and nothing beyond.
  const a1d ar = PartialAutocorrelations({1, 0.5, 0.25, 0.125}, singular);
  EXPECT_EQ(singular, 0);
  EXPECT_NEAR(ar[0], 0.5, 1e-15);
  EXPECT_NEAR(ar[1], 0, 1e-15);
  EXPECT_NEAR(ar[2], 0, 1e-15);
}

}  // namespace
}  // namespace numbra::test
