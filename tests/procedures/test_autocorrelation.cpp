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
// Nile differences with the mean removed: mean -3.8383838383838382 variance 27997.535353535353
const a1d kRe = {-0.40120811500002163, -0.043901411235332408, 0.02780908564823166, -0.08725659834415439, 0.00087237116109787445, 0.046042292322989474, -0.13266535726810008, 0.23172674651015457, -0.084677727765358854, -0.18446645375711285};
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
  ExpectRel(r.Number(1, 1), -3.8383838383838382, 1e-10, "mean of the differences");
  ExpectRel(r.Number(1, 3), 27997.535353535353, 1e-12, "variance about zero");
  ExpectRel(r.Number(1, 5), std::sqrt(1.0 / 99), 1e-12, "partial standard error of the 99 differences");
  for (int k = 0; k < 10; ++k) ExpectRel(r.Number(kFirstLag + k, 1), kRe[k], 1e-10, "lag " + std::to_string(k + 1));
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
  EXPECT_EQ(r.Charts[0].Rect.Top, kFirstLag + 10);
}

// Every column of the table on the n - lag x passes differences, against R's acf, pacf and Box.test of
// diff(x, lag, differences).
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
       {0.52856109582832034, 0.37494445588858044, 0.31903173959227726, 0.19696463338667519, 0.10876010938698466,
        0.013943352909174084, -0.13629144725933351, -0.16130669640796422, -0.17943808487089305,
        -0.24345531375962615},
       {0.8031248831904273, 0.72274638900184718, 0.69095237789889508, 0.61615294179580238, 0.55694892437224597,
        0.48778634992012604, 0.36449709663129887, 0.34210899622506136, 0.32551649491670681, 0.26433492641435252},
       {0.68989212108912867, 0.18748194834603427, 0.15586345043744673, -0.034895431079480795, -0.017329819603898587,
        -0.070716208123716123, -0.18853951196229721, 0.047546197262162151, 0.046277387832152975,
        -0.031901944788812781},
       {30.009122646033692, 51.15582213761315, 69.489594850830798, 81.738704076097846, 90.163832520176086,
        95.072020280355332, 96.114145000308582, 96.781346148665733, 97.225604325566195, 97.234869265487248}},
      {"nottem.csv", 1, 2, 238, -0.037815126050420166, 29.879998587670354,
       {-0.36604983927194862, 0.1813451779455848, -0.017407200537301718, -0.13584879511244705, -0.079907138896926119,
        -0.14893013308041009, -0.090583156011987492, -0.12335386112712544, 0.023868760169016106,
        -0.023446778449796483},
       {-0.47127495624617999, 0.055462331786748732, -0.14424971692847097, -0.2585443166455374, -0.20498606505058789,
        -0.27096044055383889, -0.21526539214850032, -0.24664680141893003, -0.10360752651889794,
        -0.15016088616612264},
       {-0.25055053858021564, 0.30155312550221824, 0.10999810134753601, -0.0088396810056338981,
        0.047739769087232417, -0.022188526775619291, 0.037004910797389386, 0.0038686396206316477,
        0.15057355771922706, 0.10402519395219344},
       {-0.36604983927194862, 0.054679309688583526, 0.075698925264691755, -0.15015169767126049,
        -0.21864701706027787, -0.25521838409685565, -0.2458067360315041, -0.32467665586485278,
        -0.29735302083415516, -0.386249251632515},
       {32.293884951678599, 40.253429536349344, 40.327080460676058, 44.831967683008223, 46.397288783278967,
        51.858203183656535, 53.887152108784754, 57.666056105045165, 57.808162112511482, 57.945889310282396}},
  };
  for (const auto& c : cases) {
    Reports.clear();
    SelSources.clear();
    UseDefaults(AutocorrelationSetup5001());
    SetOption(kACFOptDifference, true);
    SetOption(kACFOptDiffLag, c.lag);
    SetOption(kACFOptDiffPasses, c.passes);
    const a1d x = ReadCsv(c.file).Numbers(0);
    Run(x, "10");
    ASSERT_EQ(Boxes.count(), 0u) << BoxText();
    ASSERT_EQ(Reports.size(), 1u) << c.file;
    const TReport& r = Reports[0];
    ExpectRel(r.Number(1, 1), c.mean, 1e-12, std::string(c.file) + " mean");
    ExpectRel(r.Number(1, 3), c.variance, 1e-12, std::string(c.file) + " variance");
    ExpectRel(r.Number(1, 5), std::sqrt(1.0 / static_cast<double>(c.n)), 1e-12, "partial standard error");
    ASSERT_EQ(LagRows(), 10);
    for (int k = 0; k < 10; ++k) {
      const int row = kFirstLag + k;
      const std::string lag = std::string(c.file) + " lag " + std::to_string(k + 1);
      ExpectRel(r.Number(row, 1), c.r[k], 1e-10, "acf " + lag);
      ExpectRel(r.Number(row, 2), c.lcl[k], 1e-8, "lcl " + lag);
      ExpectRel(r.Number(row, 3), c.ucl[k], 1e-8, "ucl " + lag);
      ExpectRel(r.Number(row, 5), c.pacf[k], 1e-10, "pacf " + lag);
      ExpectRel(r.Number(row, 6), c.q[k], 1e-10, "Q " + lag);
    }
    // The differences are drawn from their own first time point on.
    const TChartSeries& d = r.Charts.at(0).Series.at(1);
    ASSERT_EQ(d.Y.size(), x.size());
    const std::size_t first = x.size() - c.n;
    EXPECT_TRUE(std::isnan(d.Y[first - 1])) << c.file;
    EXPECT_FALSE(std::isnan(d.Y[first])) << c.file;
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

// A lag equal to the length passes the option check; the differences it leaves are then too few.
TEST_F(ACFTest, LagEqualToTheLengthIsAccepted) {
  const struct {
    std::int32_t lag;
    bool report;
  } cases[] = {{8, false}, {5, false}, {4, true}};
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    SelSources.clear();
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
    SelSources.clear();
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
