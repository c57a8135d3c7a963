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
const a1d kLcl = {0.63392494973107083, 0.30423243514088749, 0.10807793817491351, -0.0024363285503545828, -0.061545237957394583, -0.11282905411621535, -0.1408275169142158, -0.14828552384017507, -0.16120176675942482, -0.24232934474493281, -0.33333960863273171, -0.38453633405084137, -0.39992360300147778, -0.38805158947322316, -0.38410435700223122, -0.39446149993786445, -0.42469315484253045, -0.46247316751434842, -0.48246514859274076, -0.48219408302709749};
const a1d kUcl = {1.0298974709738358, 0.9156417720382487, 0.8084232725016659, 0.74344245888979921, 0.71265257022143391, 0.68254380194793762, 0.67038374821752178, 0.67636507197904017, 0.67659955433403329, 0.6078095043990358, 0.52293605757337502, 0.47338332602283512, 0.45835665039778051, 0.47038458995191412, 0.47464130179074182, 0.46465823726237593, 0.43465138087815536, 0.39687589161268588, 0.37708016634356439, 0.3778575586769139};
const a1d kPacf = {0.8319112103524523, -0.26675162762712956, 0.13075413353793494, 0.03405704643561322, 0.062092087065482422, -0.021134109289729787, 0.091965212748250785, 0.045479475157101094, 0.0026929890950929654, -0.20003158996054618, 0.019358462786383493, 0.0094352431015310642, 0.011703248463673694, 0.034628964008037846, -0.014893501423170415, -0.025232021167842091, -0.073760812908642115, -0.02663858331236816, 0.060523178637623451, 0.020591192467533444};
const a1d kSe = {0.10101525445522107, 0.15597463568720657, 0.17866280703395246, 0.19027869729330507, 0.19750307002720516, 0.2029049672182634, 0.20694545193954297, 0.21037391562394875, 0.21372875412556766, 0.21687614054384563, 0.21844168386773946, 0.21886107776490729, 0.21895306754850183, 0.21899284532684596, 0.21907179559590112, 0.21916722551456749, 0.21922457312968149, 0.21922572708107657, 0.21927579325852137, 0.2194049606237638};
const a1d kWn = {0.09948848769417229, 0.098974331861078693, 0.098457491086358734, 0.097937922862872062, 0.097415583549898974, 0.096890428330360975, 0.096362411165943157, 0.095831484749990994, 0.095297600458045237, 0.094760708295868565, 0.094220756844806575, 0.093677693204314294, 0.093131462931466416, 0.092582009977255145, 0.092029276619465181, 0.091473203391897837, 0.090913729009698963, 0.090350790290525132, 0.089784322071260955, 0.089214257119977117};
const a1d kQ = {69.921106873389903, 107.89848238677813, 129.56098185488872, 143.872372373416, 155.04070417356206, 163.68427471755729, 171.23430785134622, 178.8257147674378, 186.13813560586661, 189.85700583764992, 190.86930115896843, 191.09418232823649, 191.19259799316177, 191.39031074638993, 191.63226856579371, 191.77949509909817, 191.78249457256922, 191.91427402736934, 192.25870043857145, 192.60063595482808};
// Nile differences with the mean removed: mean -3.8383838383838382 variance 27982.802163044587
const a1d kRe = {-0.40204262787704975, -0.044274621849365273, 0.027404577697693628, -0.087897430228270776, 0.0005026228767060271, 0.046529265496682314, -0.13322828037604459, 0.23116331160188339, -0.084936441688138437, -0.18486615855090066};
const a1d kLakehuron = {580.38, 581.86000000000001, 580.97000000000003, 580.79999999999995, 579.78999999999996, 580.38999999999999, 580.41999999999996, 580.82000000000005, 581.39999999999998, 581.32000000000005, 581.44000000000005, 581.67999999999995, 581.16999999999996, 580.52999999999997, 580.00999999999999, 579.90999999999997, 579.13999999999999, 579.15999999999997, 579.54999999999995, 579.66999999999996, 578.44000000000005, 578.24000000000001, 579.10000000000002, 579.09000000000003, 579.35000000000002, 578.82000000000005, 579.32000000000005, 579.00999999999999, 579, 579.79999999999995, 579.83000000000004, 579.72000000000003, 579.88999999999999, 580.00999999999999, 579.37, 578.69000000000005, 578.19000000000005, 578.66999999999996, 579.54999999999995, 578.91999999999996, 578.09000000000003, 579.37, 580.13, 580.13999999999999, 579.50999999999999, 579.24000000000001, 578.65999999999997, 578.86000000000001, 578.04999999999995, 577.78999999999996, 576.75, 576.75, 577.82000000000005, 578.63999999999999, 580.58000000000004, 579.48000000000002, 577.38, 576.89999999999998, 576.94000000000005, 576.24000000000001, 576.84000000000003, 576.85000000000002, 576.89999999999998, 577.78999999999996, 578.17999999999995, 577.50999999999999, 577.23000000000002, 578.41999999999996, 579.61000000000001, 579.04999999999995, 579.25999999999999, 579.22000000000003, 579.38, 579.10000000000002, 577.95000000000005, 578.12, 579.75, 580.85000000000002, 580.40999999999997, 579.96000000000004, 579.61000000000001, 578.75999999999999, 578.17999999999995, 577.21000000000004, 577.13, 579.10000000000002, 578.25, 577.90999999999997, 576.88999999999999, 575.96000000000004, 576.79999999999995, 577.67999999999995, 578.38, 578.51999999999998, 579.74000000000001, 579.30999999999995, 579.88999999999999, 579.96000000000004};
const a1d kNile = {1120, 1160, 963, 1210, 1160, 1160, 813, 1230, 1370, 1140, 995, 935, 1110, 994, 1020, 960, 1180, 799, 958, 1140, 1100, 1210, 1150, 1250, 1260, 1220, 1030, 1100, 774, 840, 874, 694, 940, 833, 701, 916, 692, 1020, 1050, 969, 831, 726, 456, 824, 702, 1120, 1100, 832, 764, 821, 768, 845, 864, 862, 698, 845, 744, 796, 1040, 759, 781, 865, 845, 944, 984, 897, 822, 1010, 771, 676, 649, 846, 812, 742, 801, 1040, 860, 874, 848, 890, 744, 749, 838, 1050, 918, 986, 797, 923, 975, 815, 1020, 906, 901, 1170, 912, 746, 919, 718, 714, 740};

// qnorm(0.975): the limits are z standard errors either side at the default 5 % level (the library's normal
// quantile is within about 1e-9 of qnorm).
constexpr double kZ = 1.9599639845400536;

// Report rows: 0 title, 1 means, 2 table header, 3 .. 2 + L the lags.
constexpr int kFirstLag = 3;

class ACFTest : public SeriesContextTest {
 protected:
  void Run(const a1d& Series, const std::string& Lags) {
    AddNumericRow({Series}, {"x"});
    AddTypedRow(Lags);
    DoACF(Context());
  }
  void SetUp() override {
    SeriesContextTest::SetUp();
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
  ExpectNearScaled(r.Number(1, 1), 579.00408163265308, 1e-12, "mean");
  ExpectNearScaled(r.Number(1, 3), 1.7201772178259032, 1e-12, "variance");
  ExpectNearScaled(r.Number(1, 5), std::sqrt(1.0 / 98), 1e-12, "partial standard error");
  EXPECT_EQ(r.Text(2, 2), "LCL");
  EXPECT_EQ(r.Text(2, 6), "Box-Ljung Q");
  ASSERT_EQ(LagRows(), 20);
  for (int k = 0; k < 20; ++k) {
    const int row = kFirstLag + k;
    const std::string lag = "lag " + std::to_string(k + 1);
    EXPECT_EQ(r.Number(row, 0), k + 1);
    ExpectNearScaled(r.Number(row, 1), kR[k], 1e-10, "acf " + lag);
    // The limits use the library's normal quantile (Odeh and Evans), within about 1e-9 of qnorm.
    // The band about 0: R's limits r -+ z SE less r, that is -+ z SE.
    ExpectNearScaled(r.Number(row, 2), kLcl[k] - kR[k], 1e-8, "lcl " + lag);
    ExpectNearScaled(r.Number(row, 3), kUcl[k] - kR[k], 1e-8, "ucl " + lag);
    ExpectNearScaled(r.Number(row, 4), kSe[k], 1e-10, "se " + lag);
    ExpectNearScaled(r.Number(row, 5), kPacf[k], 1e-10, "pacf " + lag);
    ExpectNearScaled(r.Number(row, 6), kQ[k], 1e-10, "Q " + lag);
  }
  // Both correlograms, with lines at -+ z standard errors: each lag's own in the autocorrelations' chart, 1/sqrt(n)
  // in the partial correlations' chart.
  ASSERT_EQ(r.Charts.size(), 2u);
  const TBufChartRec& acf = r.Charts[0];
  EXPECT_EQ(acf.Title, "Autocorrelation Function for x\r\n(with significance limits for the autocorrelations)");
  EXPECT_EQ(acf.ValueAxis.Min, -1);
  EXPECT_EQ(acf.ValueAxis.Max, 1);
  ASSERT_EQ(acf.Series.size(), 3u);
  EXPECT_EQ(acf.Series[0].Kind, serColumn);
  EXPECT_EQ(acf.Series[0].Color, 0xFF0000);
  ExpectNearScaled(acf.Series[0].Y[4], kR[4], 1e-10, "acf chart");
  ExpectNearScaled(acf.Series[1].Y[4], kZ * kSe[4], 1e-8, "upper limit");
  ExpectNearScaled(acf.Series[2].Y[4], -kZ * kSe[4], 1e-8, "lower limit");
  const TBufChartRec& pacf = r.Charts[1];
  EXPECT_EQ(pacf.Series[0].Name, "Partial Autocorrelation");
  ExpectNearScaled(pacf.Series[0].Y[1], kPacf[1], 1e-10, "pacf chart");
  ExpectNearScaled(pacf.Series[1].Y[7], kZ * std::sqrt(1.0 / 98), 1e-8, "pacf limit");
  ExpectNearScaled(pacf.Series[2].Y[7], -kZ * std::sqrt(1.0 / 98), 1e-8, "pacf lower limit");
  EXPECT_EQ(pacf.Rect.Top, acf.Rect.Bottom);
}

TEST_F(ACFTest, WhiteNoiseChangesOnlyTheStandardErrors) {
  SetOption(kACFOptWhiteNoise, true);
  SetOption(kACFOptPlotPACF, false);
  Run(kLakehuron, "20");
  ASSERT_EQ(Reports.size(), 1u);
  const TReport& r = Reports[0];
  for (int k = 0; k < 20; ++k) {
    ExpectNearScaled(r.Number(kFirstLag + k, 4), kWn[k], 1e-12, "white-noise se");
    ExpectNearScaled(r.Number(kFirstLag + k, 1), kR[k], 1e-10, "acf");
    // The limits are those standard errors either side.
    ExpectNearScaled(r.Number(kFirstLag + k, 2), -kZ * kWn[k], 1e-8, "white-noise lcl");
    ExpectNearScaled(r.Number(kFirstLag + k, 3), kZ * kWn[k], 1e-8, "white-noise ucl");
  }
  ASSERT_EQ(r.Charts.size(), 1u);
  ExpectNearScaled(r.Charts[0].Series[1].Y[9], kZ * kWn[9], 1e-8, "limit");
}

// The mean removed is that of the differences: the correlations are R's acf(diff(x)) (with the products about
// zero, r1 was -0.4012 and the variance 27997.54).
TEST_F(ACFTest, DifferencedWithTheMeanRemovedIsTheAcfOfTheDifferences) {
  SetOption(kACFOptRemoveMean, true);
  SetOption(kACFOptDifference, true);
  SetOption(kACFOptPlotACF, false);
  SetOption(kACFOptPlotPACF, false);
  Run(kNile, "10");
  ASSERT_EQ(Boxes.count(), 0u) << BoxText();
  const TReport& r = Reports.at(0);
  ExpectNearScaled(r.Number(1, 1), -3.8383838383838382, 1e-10, "mean of the differences");
  ExpectNearScaled(r.Number(1, 3), 27982.802163044587, 1e-12, "variance about the mean of the differences");
  ExpectNearScaled(r.Number(1, 5), std::sqrt(1.0 / 99), 1e-12, "partial standard error of the 99 differences");
  for (int k = 0; k < 10; ++k)
    ExpectNearScaled(r.Number(kFirstLag + k, 1), kRe[k], 1e-10, "lag " + std::to_string(k + 1));
  // The chart of the original and differenced series follows the table; the first difference stands at the
  // second time point.
  ASSERT_EQ(r.Charts.size(), 1u);
  EXPECT_EQ(r.Charts[0].Title, "Original and Differenced Series");
  ASSERT_EQ(r.Charts[0].Series.size(), 2u);
  const a1d& original = r.Charts[0].Series[0].Y;
  const a1d& differenced = r.Charts[0].Series[1].Y;
  ASSERT_EQ(original.size(), kNile.size());
  ASSERT_EQ(differenced.size(), kNile.size());
  EXPECT_TRUE(std::isnan(differenced[0]));
  EXPECT_DOUBLE_EQ(differenced[1], original[1] - original[0]);
  EXPECT_DOUBLE_EQ(differenced[99], original[99] - original[98]);
  EXPECT_EQ(original, kNile) << "the original line is the series as given, not the series less its mean";
  EXPECT_EQ(r.Charts[0].Rect.Top, kFirstLag + 10);
}

// The table's limits are the band -+ z SE about 0 that the chart draws, so a limit of a correlation never
// leaves [-1, 1] (the series 1..10 showed an upper limit of 1.3198 at lag 1 as r + z SE). R: acf(1:10) with
// Bartlett's errors (tests/reference/autocorrelation.R).
TEST_F(ACFTest, LimitsAreTheBandAboutZero) {
  SetOption(kACFOptPlotPACF, false);
  Run({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "4");
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TReport& r = Reports[0];
  const double kUpper[] = {0.61979503230456146, 0.87212891621447608, 0.94398014335450398, 0.95291007758694479};
  const double kCorr[] = {0.70000000000000007, 0.41212121212121211, 0.1484848484848485, -0.078787878787878796};
  ASSERT_EQ(LagRows(), 4);
  for (int k = 0; k < 4; ++k) {
    const int row = kFirstLag + k;
    ExpectNearScaled(r.Number(row, 1), kCorr[k], 1e-12, "acf");
    ExpectNearScaled(r.Number(row, 2), -kUpper[k], 1e-8, "lcl");
    ExpectNearScaled(r.Number(row, 3), kUpper[k], 1e-8, "ucl");
    // The chart's lines are the same band.
    EXPECT_EQ(r.Charts.at(0).Series.at(1).Y[k], r.Number(row, 3));
    EXPECT_EQ(r.Charts.at(0).Series.at(2).Y[k], r.Number(row, 2));
  }
}

// Values near the top of the double range: the variance lies beyond it and is "#N/A" with a note under the
// table; the correlations (ratios) are those of the same series scaled down, and the run ends without a box.
TEST_F(ACFTest, VarianceBeyondTheDoubleRangeIsNotAvailable) {
  const a1d small{1, 3, 2, 5, 4, 6, 8, 7, 9, 12};
  a1d large;
  for (double v : small) large.push_back(v * 1e160);
  Run(small, "3");
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TReport base = Reports[0];
  Reports.clear();
  Rows.clear();
  Run(large, "3");
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  EXPECT_EQ(Boxes.count(), 0u) << BoxText();
  const TReport& r = Reports[0];
  EXPECT_TRUE(std::isnan(r.Number(1, 3))) << "variance";
  ExpectNearScaled(r.Number(1, 1), base.Number(1, 1) * 1e160, 1e-14, "mean");
  for (int k = 0; k < 3; ++k) ExpectNearScaled(r.Number(kFirstLag + k, 1), base.Number(kFirstLag + k, 1), 1e-12, "acf");
  EXPECT_EQ(r.Text(kFirstLag + 3, 0), "Variance lies beyond the range of numbers a cell can hold: it is not shown.");
}

// Every column of the table on the n - lag x passes differences, against R's acf, pacf and Box.test of
// diff(x, lag, differences); with "Remove Mean" the mean removed is that of the differences, so each case gives
// the same figures with the option off and on (drift12, a series with a drift and a season of 12, had r1 0.9613
// and a variance of 98.91 with the differences correlated about zero).
TEST_F(ACFTest, DifferencedSeriesMatchesRDiff) {
  const struct {
    const char* file;
    std::int32_t lag, passes;
    std::size_t n;
    double mean, variance;
    a1d r, lcl, ucl, pacf, q;
  } cases[] = {
      {"usaccdeaths.csv", 12, 1, 60, -169.94999999999999, 284051.34750000003,
       {0.68989212108912867, 0.5742008402782417, 0.53001953825150161, 0.42941261350643689, 0.35293777225142975,
        0.26692299796254287, 0.12185021891156499, 0.096573638562537284, 0.078042528766153266, 0.011159245600832745},
       {0.43686185871279676, 0.22069100493734017, 0.12113363499691299, -0.021319228402583434, -0.12326674748686595,
        -0.2257443654661368, -0.37999071714272492, -0.40715796060709253, -0.42687307347307935, -0.49452807182176678},
       {0.94292238346546053, 0.92771067561914322, 0.93890544150609023, 0.88014445541545716, 0.82914229198972544,
        0.75959036139122249, 0.62369115496585492, 0.60030523773216715, 0.58295813100538585, 0.51684656302343224},
       {0.68989212108912867, 0.18748194834603427, 0.15586345043744673, -0.034895431079480795, -0.017329819603898587,
        -0.070716208123716123, -0.18853951196229721, 0.047546197262162151, 0.046277387832152975,
        -0.031901944788812781},
       {30.009122646033692, 51.15582213761315, 69.489594850830798, 81.738704076097846, 90.163832520176086,
        95.072020280355332, 96.114145000308582, 96.781346148665733, 97.225604325566195, 97.234869265487248}},
      {"nottem.csv", 1, 2, 238, -0.037815126050420166, 29.879998587670354,
       {-0.36604983927194862, 0.1813451779455848, -0.017407200537301718, -0.13584879511244705, -0.079907138896926119,
        -0.14893013308041009, -0.090583156011987492, -0.12335386112712544, 0.023868760169016106,
        -0.023446778449796483},
       {-0.49309543455264859, 0.038285690315764315, -0.16413012928107151, -0.28260505343141479, -0.22867926296405083,
        -0.29839338949294669, -0.24242276628841042, -0.27606320651261856, -0.13044047497077829, -0.17781559395921881},
       {-0.23900424399124867, 0.32440466557540526, 0.12931572820646808, 0.010907463206520696, 0.068864985170198609,
        0.00053312333212654495, 0.061256454264435434, 0.029355484258367662, 0.17817799530881048, 0.13092203705962585},
       {-0.36604983927194862, 0.054679309688583526, 0.075698925264691755, -0.15015169767126049, -0.21864701706027787,
        -0.25521838409685565, -0.2458067360315041, -0.32467665586485278, -0.29735302083415516, -0.386249251632515},
       {32.293884951678599, 40.253429536349344, 40.327080460676058, 44.831967683008223, 46.397288783278967,
        51.858203183656535, 53.887152108784754, 57.666056105045165, 57.808162112511482, 57.945889310282396}},
      {"drift12.csv", 12, 1, 60, 9.7416666666666671, 4.0123772222222271,
       {0.23219539381775114, 0.15469200695975976, 0.045219486812958079, -0.18282183966215182, -0.00074518260325657419,
        -0.068146495032938598, 0.024383081388390192, 0.095477318632156138, -0.15142218266560964, -0.13124649896983112},
       {-0.020834868558580771, -0.11163113721685641, -0.22679553434642957, -0.45531772187704611, -0.28098415338298827,
        -0.34838559267763958, -0.25691498580011701, -0.18595603395929089, -0.43492176429782625, -0.41987774893113239},
       {0.48522565619408309, 0.42101515113637594, 0.3172345079723457, 0.089674042552742472, 0.27949378817647513,
        0.21209260261176241, 0.30568114857689738, 0.37691067122360317, 0.13207739896660697, 0.15738475099147017},
       {0.23219539381775095, 0.10652031708613595, -0.012408966588313508, -0.22054777974166564, 0.086443415196777201,
        -0.032122931837248479, 0.054113857497670233, 0.051446553364488445, -0.19912327318667378, -0.1209978042114255},
       {3.3993675828113834, 4.9341637087446024, 5.0676139437265943, 7.2879108939717234, 7.2879484522491298,
        7.607864648568027, 7.6495942509780921, 8.3017330269060317, 9.9741777316112916, 11.25576560740403}},
  };
  for (const auto& c : cases) {
    for (bool removeMean : {false, true}) {
      const std::string what = std::string(c.file) + (removeMean ? " mean removed" : "");
      Reports.clear();
      Rows.clear();
      UseDefaults(AutocorrelationSetup5001());
      SetOption(kACFOptDifference, true);
      SetOption(kACFOptDiffLag, c.lag);
      SetOption(kACFOptDiffPasses, c.passes);
      SetOption(kACFOptRemoveMean, removeMean);
      const a1d x = ReadCsv(c.file).Numbers(0);
      Run(x, "10");
      ASSERT_EQ(Boxes.count(), 0u) << BoxText();
      ASSERT_EQ(Reports.size(), 1u) << what;
      const TReport& r = Reports[0];
      ExpectNearScaled(r.Number(1, 1), c.mean, 1e-10, what + " mean");
      ExpectNearScaled(r.Number(1, 3), c.variance, 1e-12, what + " variance");
      ExpectNearScaled(r.Number(1, 5), std::sqrt(1.0 / static_cast<double>(c.n)), 1e-12, "partial standard error");
      ASSERT_EQ(LagRows(), 10);
      for (int k = 0; k < 10; ++k) {
        const int row = kFirstLag + k;
        const std::string lag = what + " lag " + std::to_string(k + 1);
        ExpectNearScaled(r.Number(row, 1), c.r[k], 1e-10, "acf " + lag);
        ExpectNearScaled(r.Number(row, 2), c.lcl[k] - c.r[k], 1e-8, "lcl " + lag);
        ExpectNearScaled(r.Number(row, 3), c.ucl[k] - c.r[k], 1e-8, "ucl " + lag);
        ExpectNearScaled(r.Number(row, 5), c.pacf[k], 1e-10, "pacf " + lag);
        ExpectNearScaled(r.Number(row, 6), c.q[k], 1e-10, "Q " + lag);
      }
      // The differences are drawn from their own first time point on.
      const TChartSeries& d = r.Charts.at(0).Series.at(1);
      ASSERT_EQ(d.Y.size(), x.size());
      const std::size_t first = x.size() - c.n;
      EXPECT_TRUE(std::isnan(d.Y[first - 1])) << what;
      EXPECT_FALSE(std::isnan(d.Y[first])) << what;
    }
  }
}

// The table, the charts and the standard errors of one sheet give one verdict. An AR(1) series (phi 0.9, 100
// values, 36 lags): the lags whose limits r -+ z SE exclude 0 are those whose bar crosses the chart's lines, 4 as
// in R's plot.acf (Fisher's interval for independent pairs called 15 significant). White noise (200 values, 40
// lags): 3 partial correlations cross the lines at -+ 1.96 / sqrt(n), as in R's plot of pacf (11 crossed one
// standard error).
TEST_F(ACFTest, TableAndChartsGiveOneVerdict) {
  const struct {
    const char* file;
    const char* lags;
    int significant, partialBeyond;
  } cases[] = {{"ar09.csv", "36", 4, 1}, {"whitenoise.csv", "40", 2, 3}};
  for (const auto& c : cases) {
    Reports.clear();
    Rows.clear();
    const a1d x = ReadCsv(c.file).Numbers(0);
    Run(x, c.lags);
    ASSERT_EQ(Reports.size(), 1u) << BoxText();
    const TReport& r = Reports[0];
    const int L = LagRows();
    EXPECT_EQ(L, std::stoi(c.lags));
    const TBufChartRec& acf = r.Charts.at(0);
    const TBufChartRec& pacf = r.Charts.at(1);
    int table = 0, chart = 0, partial = 0;
    for (int k = 0; k < L; ++k) {
      const int row = kFirstLag + k;
      const double rk = r.Number(row, 1), se = r.Number(row, 4);
      ExpectNearScaled(r.Number(row, 2), -kZ * se, 1e-8, std::string(c.file) + " lcl");
      ExpectNearScaled(r.Number(row, 3), kZ * se, 1e-8, std::string(c.file) + " ucl");
      const bool byTable = rk < r.Number(row, 2) || rk > r.Number(row, 3);
      const bool byChart = acf.Series[0].Y[k] > acf.Series[1].Y[k] || acf.Series[0].Y[k] < acf.Series[2].Y[k];
      EXPECT_EQ(byTable, byChart) << c.file << " lag " << k + 1;
      table += byTable;
      chart += byChart;
      partial += std::fabs(pacf.Series[0].Y[k]) > pacf.Series[1].Y[k];
      ExpectNearScaled(pacf.Series[1].Y[k], kZ / std::sqrt(static_cast<double>(x.size())), 1e-8, "pacf line");
    }
    EXPECT_EQ(table, c.significant) << c.file;
    EXPECT_EQ(chart, c.significant) << c.file;
    EXPECT_EQ(partial, c.partialBeyond) << c.file;
  }
}

TEST_F(ACFTest, LagCountIsLimitedByTheSeries) {
  const struct {
    std::size_t n;
    const char* lags;
    int expected;
  } cases[] = {{30, "40", 15}, {10, "40", 5}, {10, "0", 1}, {10, "-3", 1}, {30, "7.9", 7}, {30, "1e300", 15}};
  for (const auto& c : cases) {
    Reports.clear();
    Rows.clear();
    Run(a1d(kLakehuron.begin(), kLakehuron.begin() + c.n), c.lags);
    ASSERT_EQ(Reports.size(), 1u) << c.lags;
    EXPECT_EQ(LagRows(), c.expected) << c.n << " values, lags " << c.lags;
  }
}

TEST_F(ACFTest, LagCountFromAPickedCell) {
  AddNumericRow({kLakehuron}, {"x"});
  AddNumericRow({{6}});
  DoACF(Context());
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
    Rows.clear();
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

// A lag equal to the length passes the option check; the differences it leaves are then too few.
TEST_F(ACFTest, LagEqualToTheLengthIsAccepted) {
  const struct {
    std::int32_t lag;
    bool report;
  } cases[] = {{8, false}, {5, false}, {4, true}};
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    SetOption(kACFOptDifference, true);
    SetOption(kACFOptDiffLag, c.lag);
    Run({3, 1, 4, 1, 5, 9, 2, 6}, "3");
    if (c.report) {
      EXPECT_EQ(Boxes.count(), 0u) << BoxText();
      ASSERT_EQ(Reports.size(), 1u);
      EXPECT_EQ(LagRows(), 1);  // 4 differences: at most 4 div 2 and 4 - 3 lags
      EXPECT_DOUBLE_EQ(Reports[0].Number(1, 1), (2 + 8 - 2 + 5) / 4.0);  // 5-3, 9-1, 2-4, 6-1
    } else {
      EXPECT_TRUE(Reports.empty()) << c.lag;
      EXPECT_EQ(BoxText(), "Cannot do the analysis. Check the variables and options for analysis.") << c.lag;
    }
  }
}

// Fewer than four values (after differencing) leave no Fisher limits; a constant series no variance. Each ends
// with its message and no report, never an arithmetic error.
TEST_F(ACFTest, ShortOrConstantSeriesEndWithAMessage) {
  const struct {
    a1d series;
    bool difference;
    const char* message;
  } cases[] = {{{4, 4, 4, 4, 4, 4}, false, "Cannot do the analysis. Check the data."},
               {{1, 3, 5, 7, 9, 11}, true, "Cannot do the analysis. Check the data."},
               {{1, 2, 3}, false, "Cannot do the analysis. Check the variables and options for analysis."},
               {{1, 2}, false, "Cannot do the analysis. Check the variables and options for analysis."},
               {{1, 2, 4, 8}, true, "Cannot do the analysis. Check the variables and options for analysis."}};
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    spy_->Logged.clear();
    SetOption(kACFOptDifference, c.difference);
    Run(c.series, "2");
    ASSERT_EQ(Boxes.count(), 1u) << c.message;
    EXPECT_EQ(BoxText(), c.message) << c.series.size();
    EXPECT_EQ(Boxes.boxes()[0].icon(), platform::MB_ICONINFORMATION);
    EXPECT_TRUE(spy_->Logged.empty());
    EXPECT_TRUE(Reports.empty());
  }
}

// The compute step alone, without rows, options or buffer: every column of the LakeHuron table and both charts'
// limit lines.
TEST(ComputeACF, LakeHuronRecordMatchesR) {
  const TAutocorrelation a = ComputeACF(kLakehuron, 20, TACFOptions{}, 0.05);
  ASSERT_EQ(a.Outcome, TACFOutcome::Correlated);
  ExpectNearScaled(static_cast<double>(a.Mean), 579.00408163265308, 1e-12, "mean");
  ExpectNearScaled(static_cast<double>(a.Variance), 1.7201772178259032, 1e-12, "variance");
  ExpectNearScaled(static_cast<double>(a.PartialSE), std::sqrt(1.0 / 98), 1e-12, "partial standard error");
  ExpectNearScaled(a.PartialLimit, kZ * std::sqrt(1.0 / 98), 1e-8, "partial limit");
  EXPECT_EQ(a.FirstSingular, 0);
  ASSERT_EQ(a.Lags(), 20);
  a1d lcl(20), ucl(20);
  for (std::size_t k = 0; k < 20; ++k) {
    lcl[k] = kLcl[k] - kR[k];
    ucl[k] = kUcl[k] - kR[k];
  }
  const struct {
    const char* name;
    const a1d& actual;
    const a1d& expected;
    double tol;
  } columns[] = {{"acf", a.R, kR, 1e-10},      {"lcl", a.LCL, lcl, 1e-8},       {"ucl", a.UCL, ucl, 1e-8},
                 {"se", a.SE, kSe, 1e-10},     {"pacf", a.Partial, kPacf, 1e-10}, {"Q", a.Q, kQ, 1e-10}};
  for (const auto& c : columns) {
    ASSERT_EQ(c.actual.size(), 20u) << c.name;
    for (std::size_t k = 0; k < 20; ++k)
      ExpectNearScaled(c.actual[k], c.expected[k], c.tol, std::string(c.name) + " lag " + std::to_string(k + 1));
  }
  for (std::size_t k = 0; k < 20; ++k) ExpectNearScaled(a.Limit[k], kZ * kSe[k], 1e-8, "limit");
}

// The options reach the compute step as they reach the procedure: the Nile's differences with the mean removed,
// the lag count limited by the series, and the series that allow no correlations.
TEST(ComputeACF, OptionsLimitsAndOutcomes) {
  TACFOptions differenced;
  differenced.RemoveMean = differenced.Difference = true;
  const TAutocorrelation d = ComputeACF(kNile, 10, differenced, 0.05);
  ASSERT_EQ(d.Outcome, TACFOutcome::Correlated);
  EXPECT_EQ(d.X.size(), 99u);
  EXPECT_EQ(d.Original.size(), 100u);
  ExpectNearScaled(static_cast<double>(d.Mean), -3.8383838383838382, 1e-10, "mean of the differences");
  ExpectNearScaled(static_cast<double>(d.Variance), 27982.802163044587, 1e-12, "variance of the differences");
  ASSERT_EQ(d.Lags(), 10);
  for (std::size_t k = 0; k < 10; ++k) ExpectNearScaled(d.R[k], kRe[k], 1e-10, "lag " + std::to_string(k + 1));

  const struct {
    a1d series;
    long double lags;
    bool difference;
    TACFOutcome outcome;
    std::int32_t expectedLags;
  } cases[] = {{a1d(kLakehuron.begin(), kLakehuron.begin() + 30), 40, false, TACFOutcome::Correlated, 15},
               {a1d(kLakehuron.begin(), kLakehuron.begin() + 10), -3, false, TACFOutcome::Correlated, 1},
               {{4, 4, 4, 4, 4, 4}, 2, false, TACFOutcome::NoVariance, 0},
               {{1, 3, 5, 7, 9, 11}, 2, true, TACFOutcome::NoVariance, 0},
               {{1, 2, 3}, 2, false, TACFOutcome::TooFewValues, 0},
               {{1, 2, 4, 8}, 2, true, TACFOutcome::TooFewValues, 0}};
  for (const auto& c : cases) {
    TACFOptions o;
    o.Difference = c.difference;
    const TAutocorrelation a = ComputeACF(c.series, c.lags, o, 0.05);
    EXPECT_EQ(a.Outcome, c.outcome) << c.series.size() << " values";
    EXPECT_EQ(a.Lags(), c.expectedLags) << c.series.size() << " values";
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
