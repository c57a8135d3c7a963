// Procedures 5002 and 5004 to 5008 from input rows to the flushed report: against R's stats::filter (moving
// average, recursive filter of the exponential smoothing), x - mean(x, na.rm = TRUE), diff, and fft /
// fft(inverse = TRUE) on data sets that R ships, with the edge cases and messages of each. Expected values:
// tests/reference/series_transforms.R (which also writes tests/procedures/data/fft_reference.csv).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "numeric/complex_fft.h"
#include "procedures/autocorrelation.h"
#include "procedures/series_test_support.h"
#include "procedures/series_transforms.h"

namespace numbra::test {
namespace {

const a1d kNile = {1120, 1160, 963, 1210, 1160, 1160, 813, 1230, 1370, 1140, 995, 935, 1110, 994, 1020, 960, 1180, 799, 958, 1140, 1100, 1210, 1150, 1250, 1260, 1220, 1030, 1100, 774, 840, 874, 694, 940, 833, 701, 916, 692, 1020, 1050, 969, 831, 726, 456, 824, 702, 1120, 1100, 832, 764, 821, 768, 845, 864, 862, 698, 845, 744, 796, 1040, 759, 781, 865, 845, 944, 984, 897, 822, 1010, 771, 676, 649, 846, 812, 742, 801, 1040, 860, 874, 848, 890, 744, 749, 838, 1050, 918, 986, 797, 923, 975, 815, 1020, 906, 901, 1170, 912, 746, 919, 718, 714, 740};
// Three-point moving averages, 98 of them, one for each input value from the third on. The first
// is (1120 + 1160 + 963) / 3 = 1081, and entry j stands for series index j + 2.
const a1d kMaForecast = {1081, 1111, 1111, 1176.6666666666665, 1044.3333333333333, 1067.6666666666665, 1137.6666666666665, 1246.6666666666665, 1168.3333333333333, 1023.3333333333333, 1013.3333333333333, 1012.9999999999999, 1041.3333333333333, 991.33333333333326, 1053.3333333333333, 979.66666666666663, 979, 965.66666666666652, 1066, 1150, 1153.3333333333333, 1203.3333333333333, 1220, 1243.3333333333333, 1170, 1116.6666666666665, 968, 904.66666666666663, 829.33333333333326, 802.66666666666663, 836, 822.33333333333326, 824.66666666666652, 816.66666666666663, 769.66666666666663, 876, 920.66666666666663, 1013, 950, 842, 671, 668.66666666666663, 660.66666666666663, 881.99999999999989, 974, 1017.3333333333333, 898.66666666666663, 805.66666666666652, 784.33333333333326, 811.33333333333326, 825.66666666666663, 856.99999999999989, 808, 801.66666666666652, 762.33333333333326, 794.99999999999989, 860, 865, 859.99999999999989, 801.66666666666663, 830.33333333333326, 884.66666666666652, 924.33333333333326, 941.66666666666663, 901, 909.66666666666663, 867.66666666666663, 819, 698.66666666666663, 723.66666666666663, 769, 800, 784.99999999999989, 861, 900.33333333333326, 924.66666666666663, 860.66666666666663, 870.66666666666652, 827.33333333333326, 794.33333333333326, 777, 878.99999999999989, 935.33333333333326, 984.66666666666663, 900.33333333333326, 901.99999999999989, 898.33333333333326, 904.33333333333326, 936.66666666666663, 913.66666666666663, 942.33333333333326, 992.33333333333326, 994.33333333333326, 942.66666666666663, 859, 794.33333333333326, 783.66666666666663, 724};
// Standard errors, 96 of them: the first four series indices have none, so entry j stands for
// series index j + 4.
const a1d kMaStderr = {93.320237176438141, 64.497487748949766, 136.86232606636599, 163.44723919356974, 211.22342041860171, 174.84151553780234, 178.3264796190777, 128.09501681694456, 125.42151153432791, 76.394201835440853, 58.19666529838161, 24.480528921906327, 76.335516708221178, 128.66839377079191, 127.96599664089011, 145.45738844022969, 103.26198253489545, 108.24064410856514, 39.862727415933755, 43.927549779490683, 35.538190203821088, 37.957090783419396, 85.136056686624542, 82.5070142921643, 138.46031655048048, 118.45611783209785, 120.84823662882424, 77.428102851039228, 90.5898367286227, 87.059792139697905, 93.493711414586926, 91.786588223867255, 101.9684046926083, 110.50674522734229, 120.40933272553008, 114.59946351112225, 104.60100558967095, 99.252204005754962, 156.88849543545251, 167.14209966816105, 154.98590138986719, 165.81203101593579, 157.29848955032858, 188.74007209603059, 150.952040458281, 132.56277339015233, 78.818356575948286, 23.347614677116667, 30.928232338036352, 29.596671484526194, 67.316279468502145, 68.319781854105756, 69.074570547317194, 27.171608275851096, 104.46229161937033, 120.60541723598764, 128.94055477880752, 84.632757864220039, 59.068384725452503, 50.815570667092096, 49.314185473237799, 55.002020164919671, 62.706252272593012, 78.108661254453494, 92.470215424972068, 115.26812543257888, 103.69863744238592, 112.37025440068237, 80.169034384069249, 82.013097418327945, 42.696604080418396, 109.02751946183129, 106.33873201202807, 109.90130252320166, 38.097827292963053, 32.152414804766657, 49.928838248940728, 55.896730176678851, 65.116704348309725, 108.03874476487766, 105.29711050870056, 99.235783569943933, 60.497933849016647, 60.883921127436004, 75.269638756397114, 69.039172991913858, 83.271977412706036, 70.672169597059579, 53.8877434013421, 105.4082012411221, 115.54604661730704, 160.23108312683902, 127.8756629902077, 126.62879550817755, 68.993290065585853, 60.377209337691333};
// The centred reference series. Adding 579.00408163265308 to each entry gives the raw input, and
// centring that input must recover the same number as its mean.
const a1d kRm = {1.3759183673469124, 2.8559183673469306, 1.9659183673469443, 1.7959183673468715, 0.78591836734688059, 1.3859183673469033, 1.415918367346876, 1.815918367346967, 2.3959183673468942, 2.315918367346967, 2.4359183673469715, 2.6759183673468669, 2.165918367346876, 1.5259183673468897, 1.0059183673469079, 0.90591836734688513, 0.13591836734690332, 0.15591836734688513, 0.54591836734687149, 0.66591836734687604, -0.56408163265302846, -0.76408163265307394, 0.095918367346939704, 0.085918367346948799, 0.3459183673469397, -0.18408163265303301, 0.31591836734696699, 0.0059183673469078713, -0.0040816326530830338, 0.79591836734687149, 0.82591836734695789, 0.71591836734694425, 0.88591836734690332, 1.0059183673469079, 0.36591836734692151, -0.31408163265302846, -0.81408163265302846, -0.33408163265312396, 0.54591836734687149, -0.084081632653123961, -0.9140816326530512, 0.36591836734692151, 1.1259183673469124, 1.1359183673469033, 0.50591836734690787, 0.23591836734692606, -0.34408163265311487, -0.14408163265306939, -0.95408163265312851, -1.2140816326531194, -2.254081632653083, -2.254081632653083, -1.184081632653033, -0.36408163265309668, 1.5759183673469579, 0.47591836734693516, -1.6240816326530876, -2.1040816326531058, -2.0640816326530285, -2.7640816326530739, -2.1640816326530512, -2.1540816326530603, -2.1040816326531058, -1.2140816326531194, -0.82408163265313306, -1.4940816326530921, -1.7740816326530648, -0.58408163265312396, 0.60591836734693061, 0.045918367346871491, 0.25591836734690787, 0.21591836734694425, 0.37591836734691242, 0.095918367346939704, -1.0540816326530376, -0.88408163265307849, 0.74591836734691697, 1.8459183673469397, 1.4059183673468851, 0.95591836734695335, 0.60591836734693061, -0.24408163265309213, -0.82408163265313306, -1.7940816326530467, -1.8740816326530876, 0.095918367346939704, -0.75408163265308303, -1.0940816326531149, -2.1140816326530967, -3.0440816326530467, -2.2040816326531285, -1.3240816326531331, -0.62408163265308758, -0.48408163265310122, 0.73591836734692606, 0.3059183673468624, 0.88591836734690332, 0.95591836734695335};
// Differences with lag 2, taken three times. Each pass loses two values, so the 98 inputs leave 98
// - 6 = 92, and the report starts them at row 6.
const a1d kDiff23 = {3.5800000000001546, 0.18999999999994088, -1.4600000000000364, -0.7700000000000955, -1.2899999999999636, -0.21000000000003638, 0.62999999999976808, -1.3699999999997772, -0.57999999999969987, 2.0399999999998499, 1.1799999999998363, -0.65999999999996817, 0.99000000000000909, 1.3899999999999864, -2.7999999999998408, -3.1999999999999318, 3.2899999999997362, 4.2199999999999136, -2.1799999999998363, -3.3999999999999773, 0.12999999999999545, 1.5799999999999272, -0.010000000000104592, 0.14000000000010004, 1.4400000000001683, -1.4699999999999136, -1.9200000000001864, 1.2399999999997817, 0.19000000000016826, -1.9799999999997908, -0.080000000000040927, 2.9099999999997408, 3.1999999999998181, -1.0299999999997453, -5.3599999999996726, -0.070000000000050022, 6.319999999999709, 0.11999999999989086, -6.1599999999998545, -1.9899999999998954, 2.42999999999995, 2.1899999999999409, 0.47000000000002728, -1.2100000000000364, -0.92999999999994998, 0.72000000000014097, 3.0599999999999454, 2.8999999999998636, -0.68000000000006366, -3.9799999999999045, -7.6499999999999773, -2.3700000000001182, 8.720000000000141, 5.3400000000001455, -2.4200000000001864, -0.65000000000009095, -0.17999999999994998, -0.94000000000005457, 1.0600000000000591, -1.5499999999998408, -3.4499999999999318, 2.4099999999998545, 5.5599999999998317, -1.4699999999999136, -6.0599999999999454, -0.17999999999994998, 3.2000000000000455, 0.16999999999984539, -2.0199999999999818, -0.56999999999993634, 4.779999999999859, 4.57000000000005, -4.3699999999998909, -7.3300000000000409, -0.31999999999993634, 3.3099999999999454, 0.82999999999981355, -0.039999999999849933, 1.0100000000002183, 3.7899999999998499, 1.7899999999998499, -6.5199999999999818, -4.6499999999999773, 2.3200000000001637, 3.75, 4.4299999999997226, 0.40000000000009095, -4.5499999999997272, -1.8900000000001, 0.82999999999981355, -0.99000000000000909, -0.089999999999804459};
// Smoothed values for alpha 0.3, one per input value. Each follows from the one before and the
// input before it: 0.3 × 1120 + 0.7 × 919.35 = 979.545 gives the second.
const a1d kEsSmoothed = {919.35000000000002, 979.54499999999996, 1033.6814999999999, 1012.4770499999998, 1071.7339349999997, 1098.2137544999998, 1116.7496281499998, 1025.6247397049997, 1086.9373177934997, 1171.8561224554496, 1162.2992857188146, 1112.1095000031701, 1058.976650002219, 1074.2836550015531, 1050.1985585010871, 1041.1389909507609, 1016.7972936655326, 1065.7581055658729, 985.73067389611106, 977.41147172727767, 1026.1880302090944, 1048.3316211463662, 1096.8321348024563, 1112.7824943617193, 1153.9477460532034, 1185.7634222372424, 1196.0343955660696, 1146.2240768962488, 1132.3568538273742, 1024.8497976791618, 969.39485837541326, 940.77640086278916, 866.74348060395232, 888.72043642276662, 872.00430549593659, 820.70301384715549, 849.2921096930088, 802.10447678510616, 867.47313374957423, 922.23119362470197, 936.26183553729129, 904.68328487610381, 851.07829941327259, 732.5548095892907, 759.98836671250342, 742.59185669875239, 855.81429968912664, 929.07000978238864, 899.94900684767208, 859.16430479337032, 847.71501335535913, 823.80050934875135, 830.16035654412588, 840.31224958088796, 846.81857470662158, 802.17300229463501, 815.02110160624443, 793.71477112437105, 794.40033978705969, 868.08023785094178, 835.35616649565918, 819.04931654696134, 832.83452158287287, 836.48416510801098, 868.73891557560773, 903.31724090292528, 901.42206863204751, 877.59544804243319, 917.31681362970323, 873.42176954079218, 814.19523867855446, 764.63666707498805, 789.04566695249162, 795.93196686674412, 779.75237680672092, 786.12666376470452, 862.28866463529312, 861.60206524470516, 865.32144567129353, 860.12501196990536, 869.08750837893376, 831.56125586525354, 806.79287910567746, 816.15501537397415, 886.30851076178192, 895.81595753324723, 922.87117027327304, 885.10981919129108, 896.47687343390373, 920.03381140373256, 888.52366798261278, 927.96656758782888, 921.37659731148028, 915.26361811803622, 991.68453268262533, 967.77917287783771, 901.24542101448628, 906.57179471014024, 850.00025629709808, 809.20017940796856};
// MAPE, MAD and MSD of that fit, in the order they stand on report rows 6 to 8.
const a1d kEsFit = {13.255762779552569, 116.31620776737029, 21163.235505884171};

// Finds a setup by its number in a linear pass over the registered setups. An unknown number
// throws std::out_of_range, so the test fails instead of running some other procedure.
const TProcedureSetup& SetupOf(std::int32_t Number) {
  for (const TProcedureSetup* s : SeriesTransformSetups())
    if (s->Number == Number) return *s;
  throw std::out_of_range("no setup");
}

class TransformTest : public SeriesContextTest {
 protected:
  // Loads the setup's default options first and then adds the series as one numeric row labelled
  // "x". Tests that need other options set them after this call, so their values are not replaced
  // by the defaults.
  void Prepare(std::int32_t Number, const a1d& Series) {
    UseDefaults(SetupOf(Number));
    AddNumericRow({Series}, {"x"});
  }
  // Column Col of the report from Row down, N values.
  a1d Column(int Row, int Col, std::size_t N) const {
    a1d v;
    // Only the first report is read, and at() throws when none was written, so callers check the
    // report count before reading a column.
    for (std::size_t i = 0; i < N; ++i) v.push_back(Reports.at(0).Number(Row + static_cast<int>(i), Col));
    return v;
  }
  // The sizes are asserted first, so the loop never indexes past the shorter vector. Each element
  // then goes through ExpectNearScaled with its index added to the label, so a failure names the
  // position.
  static void ExpectColumn(const a1d& Actual, const a1d& Expected, double Tol, const std::string& What) {
    ASSERT_EQ(Actual.size(), Expected.size()) << What;
    for (std::size_t i = 0; i < Actual.size(); ++i)
      ExpectNearScaled(Actual[i], Expected[i], Tol, What + " " + std::to_string(i));
  }
};

// In this report row 1 holds the two headings and series index j sits on row 2 + j. The forecast
// therefore starts on row 4 and the standard error on row 6.
TEST_F(TransformTest, MovingAverageOfNileMatchesStatsFilter) {
  Prepare(5002, a1d(kNile.begin(), kNile.end()));
  DoMovingAverage(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TReport& r = Reports[0];
  EXPECT_EQ(r.SheetName, "$MOVING_AVERAGE");
  EXPECT_EQ(r.Text(1, 0), "Forecast");
  EXPECT_EQ(r.Text(1, 1), "Standard Error");
  // The first two rows have no forecast and the first four no standard error, matching the leading
  // NaN of the compute step.
  for (int j = 0; j < 2; ++j) EXPECT_TRUE(std::isnan(r.Number(2 + j, 0)));
  for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isnan(r.Number(2 + j, 1)));
  ExpectColumn(Column(4, 0, 98), kMaForecast, 1e-13, "forecast");
  ExpectColumn(Column(6, 1, 96), kMaStderr, 1e-12, "standard error");
  // One chart, holding the actual series and the forecast. The forecast line has no second point;
  // its third point is the first average.
  ASSERT_EQ(r.Charts.size(), 1u);
  const TBufChartRec& chart = r.Charts[0];
  EXPECT_EQ(chart.Title, "Moving Average");
  EXPECT_EQ(chart.Rect, (TBufRect{3, 2, 11, 22}));
  ASSERT_EQ(chart.Series.size(), 2u);
  EXPECT_EQ(chart.Series[0].Name, "Actual");
  // The actual series' x positions end at 100, one per input value.
  EXPECT_EQ(chart.Series[0].X.back(), 100);
  EXPECT_EQ(chart.Series[1].Name, "Forecast");
  EXPECT_TRUE(std::isnan(chart.Series[1].Y[1]));
  ExpectNearScaled(chart.Series[1].Y[2], kMaForecast[0], 1e-13, "forecast line");
}

// Four values are the fewest that give a report: two forecasts, (1 + 2 + 3) / 3 = 2 and (2 + 3 +
// 4) / 3 = 3, and no standard error in any of the rows 2 to 5.
TEST_F(TransformTest, MovingAverageEdgeCases) {
  Prepare(5002, {1, 2, 3, 4});
  DoMovingAverage(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Column(4, 0, 2), (a1d{2, 3}));
  for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isnan(Reports[0].Number(2 + j, 1)));
  // Three values are too few: the read error, no report, nothing logged.
  Reports.clear();
  Prepare(5002, {1, 2, 3});
  DoMovingAverage(Context());
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(BoxText(), "Cannot do the analysis. Check the variables and options for analysis.");
  // The refusal shows only in the message box; the log spy receives nothing.
  EXPECT_TRUE(spy_->Logged.empty());
}

TEST_F(TransformTest, RemoveMeanOfLakeHuron) {
  // Prepare gets a zero series of the right length, and its numbers are then replaced by the
  // centred reference plus its mean.
  Prepare(5004, a1d(kRm.size()));
  Rows[0].Numbers[0] = kRm;
  for (double& v : Rows[0].Numbers[0]) v += 579.00408163265308;
  DP_RemoveMean(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // The centred column starts on row 0 of column 0, with no heading rows above it, unlike the
  // moving-average report.
  EXPECT_EQ(Reports[0].SheetName, "$qnt.time.dp.rm");
  ExpectColumn(Column(0, 0, kRm.size()), kRm, 1e-12, "centred");
  Reports.clear();
  // Mean (1 + 2 + 3) / 3 = 2, so the centred values are -1, 0 and 1.
  Prepare(5004, {1, 2, 3});
  DP_RemoveMean(Context());
  EXPECT_EQ(Column(0, 0, 3), (a1d{-1, 0, 1}));
  Reports.clear();
  // One value is no series, for any of the transforms that need two.
  for (std::int32_t number : {5004, 5005, 5006}) {
    Reports.clear();
    Boxes.clear();
    Prepare(number, {5});
    // Run is called through the setup, so each of the three procedures is reached by its
    // registered entry point.
    SetupOf(number).Run(Context());
    EXPECT_TRUE(Reports.empty()) << number;
    EXPECT_EQ(BoxText(), "Cannot do the analysis. Check the variables and options for analysis.") << number;
    EXPECT_TRUE(spy_->Logged.empty()) << number;
  }
}

// Each centred value stays on its input row and a blank input cell stays blank, the mean that of the values
// present (R's x - mean(x, na.rm = TRUE)): centring needs no time order, so a blank is no gap. The column used to
// close up over its blanks, each value after one standing a row too high.
TEST_F(TransformTest, RemoveMeanKeepsEachValueOnItsRow) {
  // In the first case the seven present values sum to 4064.46, giving a mean of 4064.46 / 7 =
  // 580.6371…. So 580.38 becomes -0.2571…, and the blank is left out of both the sum and the
  // count.
  const struct {
    const char* label;
    a1d series, expected;  // expected: NaN where the input is blank
  } cases[] = {
      {"a blank inside",
       {580.38, 581.86, kNaN, 580.80, 579.79, 580.39, 580.42, 580.82},
       {-0.25714285714286689, 1.2228571428571513, kNaN, 0.16285714285709219, -0.84714285714289872,
        -0.24714285714287598, -0.21714285714290327, 0.18285714285718768}},
      {"blanks before, inside and after",
       {kNaN, kNaN, 581.40, 581.32, 581.44, 581.68, kNaN, kNaN, 581.17, 580.53, 580.01, kNaN},
       {kNaN, kNaN, 0.32142857142855519, 0.24142857142862795, 0.36142857142863249, 0.6014285714285279, kNaN, kNaN,
        0.091428571428536998, -0.54857142857144936, -1.0685714285714312, kNaN}},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE adds the case label to every failure inside this pass of the loop.
    SCOPED_TRACE(c.label);
    Reports.clear();
    Prepare(5004, c.series);
    DP_RemoveMean(Context());
    ASSERT_EQ(Reports.size(), 1u) << BoxText();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const int row = static_cast<int>(i);
      // Has tells a written cell from an absent one. A blank input row must leave no cell at all,
      // and every other row must have one.
      ASSERT_EQ(Reports[0].Has(row, 0), !std::isnan(c.expected[i])) << "row " << i;
      if (!std::isnan(c.expected[i]))
        ExpectNearScaled(Reports[0].Number(row, 0), c.expected[i], 1e-12, "row " + std::to_string(i));
    }
    // No cell is written below the last input row, even when that row is blank.
    EXPECT_FALSE(Reports[0].Has(static_cast<int>(c.expected.size()), 0));
  }
  // One value among blanks is still no series.
  Reports.clear();
  // After the blanks around it are set aside, one value remains, which draws the same refusal as
  // the single {5} above.
  Prepare(5004, {kNaN, 5, kNaN});
  DP_RemoveMean(Context());
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(BoxText(), "Cannot do the analysis. Check the variables and options for analysis.");
}

TEST_F(TransformTest, DifferencesMatchDiff) {
  // LakeHuron back from its centred values.
  a1d lake = kRm;
  for (double& v : lake) v += 579.00408163265308;
  Prepare(5005, lake);
  // Lag 2 applied three times: the first lag × times = 6 report rows stay NaN, and the differences
  // follow from row 6.
  SetOption(kDiffOptLag, std::int32_t{2});
  SetOption(kDiffOptTimes, std::int32_t{3});
  DP_Differences(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(std::isnan(Reports[0].Number(i, 0)));
  ExpectColumn(Column(6, 0, kDiff23.size()), kDiff23, 1e-9, "differences");
  // Nothing is written below the last difference.
  EXPECT_FALSE(Reports[0].Has(6 + static_cast<int>(kDiff23.size()), 0));

  const struct {
    std::int32_t lag, times;
    a1d expected;  // after the NaN cells
  } cases[] = {{1, 1, {3, 5, 7}}, {1, 2, {2, 2}}};
  for (const auto& c : cases) {
    Reports.clear();
    Prepare(5005, {1, 4, 9, 16});
    SetOption(kDiffOptLag, c.lag);
    SetOption(kDiffOptTimes, c.times);
    DP_Differences(Context());
    ASSERT_EQ(Reports.size(), 1u);
    // Offset is lag × times, the number of leading rows the chain of passes leaves without a
    // value; the row just above it must be NaN.
    const int offset = c.lag * c.times;
    EXPECT_TRUE(std::isnan(Reports[0].Number(offset - 1, 0)));
    EXPECT_EQ(Column(offset, 0, c.expected.size()), c.expected);
  }
}

// Each difference stands on the input row of its later value: blank cells before the series stay blank rows
// (they were passed over, so 4 - 1 stood on output row 2 of a series whose first two cells are blank). R:
// diff(c(1, 4, 9, 16)) is 3 5 7; with lag 2, 8 12.
TEST_F(TransformTest, DifferencesKeepTheirRows) {
  // In the second case the lag is 2: 9 - 1 = 8 stands on row 3 beside the 9, and 16 - 4 = 12 on
  // row 4. The trailing blank row 5 gets no cell.
  const struct {
    a1d series;
    std::int32_t lag;
    a1d expected;  // by output row, NaN for a blank row
  } cases[] = {{{kNaN, kNaN, 1, 4, 9, 16}, 1, {kNaN, kNaN, kNaN, 3, 5, 7}},
               {{kNaN, 1, 4, 9, 16, kNaN}, 2, {kNaN, kNaN, kNaN, 8, 12}},
               {{1, 4, 9, 16}, 1, {kNaN, 3, 5, 7}}};
  for (const auto& c : cases) {
    Reports.clear();
    // Rows and Reports are both cleared, so each case runs on its own input row alone and its
    // output is the only report.
    Rows.clear();
    Prepare(5005, c.series);
    SetOption(kDiffOptLag, c.lag);
    DP_Differences(Context());
    ASSERT_EQ(Reports.size(), 1u) << BoxText();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const double got = Reports[0].Number(static_cast<int>(i), 0);
      // NaN never compares equal, so blank rows are checked with isnan. The other rows must match
      // exactly, since differences of small integers carry no rounding.
      if (std::isnan(c.expected[i])) EXPECT_TRUE(std::isnan(got)) << "row " << i;
      else EXPECT_EQ(got, c.expected[i]) << "row " << i;
    }
    EXPECT_FALSE(Reports[0].Has(static_cast<int>(c.expected.size()), 0));
  }
}

TEST_F(TransformTest, DifferencesThatWouldLeaveNoValueAreRefused) {
  // The cases fix which option the message names. Lag 0, and lag 5 on four values, name the lag.
  // Lag 4 passes that check, but like 3 × 2 and 2 × 2 it puts lag × times at or above the length,
  // so Times is named. Times 0 names Times as well.
  const struct {
    std::int32_t lag, times;
    const char* message;
  } cases[] = {
      {0, 1, "Incorrect value of 'Get Differences Between Points With Lag Difference' : '0'."},
      {5, 1, "Incorrect value of 'Get Differences Between Points With Lag Difference' : '5'."},
      {3, 2, "Incorrect value of 'Repeat Differencing Operation (Times)' : '2'."},
      // Lag times passes reaching the length would leave a negative number of values.
      {2, 2, "Incorrect value of 'Repeat Differencing Operation (Times)' : '2'."},
      {4, 1, "Incorrect value of 'Repeat Differencing Operation (Times)' : '1'."},
      {1, 0, "Incorrect value of 'Repeat Differencing Operation (Times)' : '0'."},
  };
  for (const auto& c : cases) {
    // Boxes is cleared each round, so BoxText holds only this case's message. Reports stays empty
    // throughout, because every case is refused.
    Boxes.clear();
    Prepare(5005, {1, 4, 9, 16});
    SetOption(kDiffOptLag, c.lag);
    SetOption(kDiffOptTimes, c.times);
    DP_Differences(Context());
    EXPECT_TRUE(Reports.empty()) << c.message;
    EXPECT_EQ(BoxText(), c.message);
  }
}

TEST_F(TransformTest, ExponentialSmoothingOfNileMatchesTheRecursiveFilter) {
  Prepare(5006, a1d(kNile.begin(), kNile.end()));
  // Alpha 0.3 matches the reference filter; the other options keep the setup's defaults.
  SetOption(kExpSmOptAlpha, 0.3);
  DP_ExpSmooth(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TReport& r = Reports[0];
  // Layout: the model text on row 1, the variable name on row 3, the count on row 4 and alpha on
  // row 5. Then MAPE, MAD and MSD follow on rows 6 to 8, and their labels in column 0 serve as
  // failure labels.
  EXPECT_EQ(r.SheetName, "Exponential Smoothing (x)");
  EXPECT_EQ(r.Text(1, 1), "No Trend, No Seasonality");
  EXPECT_EQ(r.Text(3, 1), "x");
  EXPECT_EQ(r.Number(4, 1), 100);
  EXPECT_EQ(r.Number(5, 1), 0.3);
  for (int i = 0; i < 3; ++i) ExpectNearScaled(r.Number(6 + i, 1), kEsFit[i], 1e-12, r.Text(6 + i, 0));
  // The table heading stands on row 31. Smoothed values run from row 32 in column 1, and residuals
  // (input minus smoothed) in column 2.
  EXPECT_EQ(r.Text(31, 1), "Smoothed");
  ExpectColumn(Column(32, 1, 100), kEsSmoothed, 1e-13, "smoothed");
  for (int j = 0; j < 100; ++j) ExpectNearScaled(r.Number(32 + j, 2), kNile[j] - kEsSmoothed[j], 1e-12, "residual");
  ASSERT_EQ(r.Charts.size(), 1u);
  EXPECT_EQ(r.Charts[0].Series.size(), 3u);
  // The chart holds three series at a fixed rectangle starting at row 10, below the fit rows and
  // the blank row 9.
  EXPECT_EQ(r.Charts[0].Rect, (TBufRect{0, 10, 8, 30}));
}

TEST_F(TransformTest, ExponentialSmoothingEdgeCases) {
  // With alpha 0 the first smoothed value, the mean (1 + 2 + 6) / 3 = 3, is carried unchanged to
  // every row.
  Prepare(5006, {1, 2, 6});
  SetOption(kExpSmOptAlpha, 0.0);
  DP_ExpSmooth(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Column(32, 1, 3), (a1d{3, 3, 3}));  // with alpha 0 every smoothed value is the mean
  Reports.clear();
  Prepare(5006, {1, 2, 6});
  // Alpha 1.5 is refused with its value quoted in the message, and no report is written.
  SetOption(kExpSmOptAlpha, 1.5);
  DP_ExpSmooth(Context());
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(BoxText(), "Incorrect value of 'Alpha' : '1.5'.");
}

// MAPE is the mean over the values that are not zero, with a note that zeros are left out; every value zero
// leaves it "#N/A" (it divided by all n: 0,0,0,0,4 showed 17.38 and an all-zero series 0.0000). Expected: the
// formula in exact arithmetic (tests/reference/series_transforms_mape.py).
TEST_F(TransformTest, PercentageErrorLeavesOutZeros) {
  const struct {
    // The series {0, 0, 0, 0, 4} has four zeros and {2, 0, 3, 0, 5, 4} has two. An all-zero series
    // leaves no value to average, so its MAPE must be NaN while the note still counts four zeros.
    a1d series;
    double mape;  // NaN: not available
    int zeros;
  } cases[] = {{{0, 0, 0, 0, 4}, 86.878, 4}, {{2, 0, 3, 0, 5, 4}, 38.10797916666667, 2}, {{0, 0, 0, 0}, kNaN, 4}};
  for (const auto& c : cases) {
    Reports.clear();
    Rows.clear();
    // No alpha is set here, so the setup's default alpha applies to all three cases.
    Prepare(5006, c.series);
    DP_ExpSmooth(Context());
    ASSERT_EQ(Reports.size(), 1u) << BoxText();
    const TReport& r = Reports[0];
    EXPECT_EQ(r.Text(6, 0), "MAPE");
    if (std::isnan(c.mape)) EXPECT_TRUE(std::isnan(r.Number(6, 1)));
    else ExpectNearScaled(r.Number(6, 1), c.mape, 1e-13, "MAPE");
    // The note on row 9 quotes the number of zero values left out of the mean.
    EXPECT_EQ(r.Text(9, 0), "MAPE is the mean over the values that are not zero: " + std::to_string(c.zeros) +
                                " zero values are left out.");
    EXPECT_EQ(r.Charts.at(0).Rect.Top, 10) << "the note takes the blank row";
  }
  // Without a zero there is no note.
  Reports.clear();
  Rows.clear();
  Prepare(5006, {1, 2, 6});
  DP_ExpSmooth(Context());
  // A series without zeros writes nothing on row 9.
  EXPECT_FALSE(Reports.at(0).Has(9, 0));
}

// Values near the top of the double range: the mean squared deviation lies beyond it and is "#N/A" with a note;
// the report completes without a box (a raw overflow box ended the run with the table written).
TEST_F(TransformTest, SquaredDeviationBeyondTheDoubleRangeIsNotAvailable) {
  // The deviations here are around 1e160, so their squares are near 1e320, beyond the largest
  // double (about 1.8e308). Their absolute values stay well inside the range.
  Prepare(5006, {1e160, 3e160, 2e160, 5e160});
  DP_ExpSmooth(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  // The overflow must not raise any box; the report is written in full.
  EXPECT_EQ(Boxes.count(), 0u) << BoxText();
  const TReport& r = Reports[0];
  // Only MSD on row 8 is blanked. MAD on row 7 keeps its number, and the note on row 9 explains
  // the gap.
  EXPECT_TRUE(std::isnan(r.Number(8, 1)));
  EXPECT_FALSE(std::isnan(r.Number(7, 1))) << "MAD stays";
  EXPECT_EQ(r.Text(9, 0), "MSD lies beyond the range of numbers a cell can hold: it is not shown.");
}

// The FFT reference: per length, the input and both transforms.
struct TFFTCase {
  // Re and Im hold the input, Fre and Fim the direct transform, and Ire and Iim the inverse, one
  // entry per point.
  a1d Re, Im, Fre, Fim, Ire, Iim;
};
// Each CSV row adds one point to the case keyed by the length in column 0. Column 1 is not read,
// and columns 2 to 7 fill the six vectors in field order. operator[] creates a case at its first
// row, so points keep file order. std::stoi and std::stod throw on a cell that holds no number.
std::map<int, TFFTCase> FFTReference() {
  const TCsv csv = ReadCsv("fft_reference.csv");
  std::map<int, TFFTCase> cases;
  for (std::size_t i = 0; i < csv.Columns[0].size(); ++i) {
    TFFTCase& c = cases[std::stoi(csv.Columns[0][i])];
    a1d* fields[] = {&c.Re, &c.Im, &c.Fre, &c.Fim, &c.Ire, &c.Iim};
    for (int k = 0; k < 6; ++k) fields[k]->push_back(std::stod(csv.Columns[2 + k][i]));
  }
  return cases;
}

TEST_F(TransformTest, FourierTransformsMatchRForEveryLength) {
  for (const auto& [n, c] : FFTReference()) {
    // An imaginary row is added only when some imaginary part is non-zero, so real references run
    // on a single input row.
    const bool complexInput = std::any_of(c.Im.begin(), c.Im.end(), [](double v) { return v != 0; });
    for (bool inverse : {false, true}) {
      SCOPED_TRACE("length " + std::to_string(n) + (inverse ? " inverse" : " direct"));
      Reports.clear();
      Boxes.clear();
      // Length one is handled apart, because the procedure refuses a single value while the
      // routine still has to transform it.
      if (n == 1) {
        // A single value is no series for the procedure; the routine itself transforms it.
        TComplexArray z{MakeComplex(c.Re[0], 0)};
        inverse ? InverseFFT(z, z, 1) : FFT(z, z, 1);
        // A one-point transform, direct or inverse, returns the point itself, so this check pins
        // the reference value 7.5.
        EXPECT_EQ(static_cast<double>(z[0].Re), 7.5);
        Prepare(inverse ? 5008 : 5007, c.Re);
        (inverse ? DoTNB_FFT_Inv : DoTNB_FFT)(Context());
        EXPECT_TRUE(Reports.empty());
        EXPECT_EQ(BoxText(), "Cannot do the analysis. Check the variables and options for analysis.");
        continue;
      }
      Prepare(inverse ? 5008 : 5007, c.Re);
      if (complexInput) AddNumericRow({c.Im}, {"im"});
      (inverse ? DoTNB_FFT_Inv : DoTNB_FFT)(Context());
      ASSERT_EQ(Reports.size(), 1u) << BoxText();
      const a1d& re = inverse ? c.Ire : c.Fre;
      const a1d& im = inverse ? c.Iim : c.Fim;
      // The tolerance is 1e-11 of the largest modulus among the expected outputs, so small bins
      // are held to the error size of the large ones. With outputs of modulus 100, each part may
      // be off by 1e-9.
      double scale = 0;
      for (std::size_t k = 0; k < re.size(); ++k) scale = std::max(scale, std::hypot(re[k], im[k]));
      for (std::size_t k = 0; k < re.size(); ++k) {
        // Report row 2 + k holds bin k, with the real part in column 0 and the imaginary part in
        // column 1.
        ASSERT_NEAR(Reports[0].Number(2 + static_cast<int>(k), 0), re[k], 1e-11 * scale) << k;
        ASSERT_NEAR(Reports[0].Number(2 + static_cast<int>(k), 1), im[k], 1e-11 * scale) << k;
      }
      // Exactly n bins are written; the row after the last one stays empty.
      EXPECT_FALSE(Reports[0].Has(2 + n, 0));
    }
  }
}

TEST_F(TransformTest, FourierLayoutAndPairing) {
  Prepare(5007, {1, 1, 1, 1});
  const TReport& r = RunToOneReport(DoTNB_FFT);
  EXPECT_EQ(r.SheetName, "$qnt.fft.direct.short");
  EXPECT_EQ(r.Text(0, 0), "Fast Fourier Transform - Direct");
  EXPECT_EQ(r.Text(1, 0), "Re");
  // For four ones, the whole sum 1 + 1 + 1 + 1 = 4 lands in bin 0, and the other bins cancel to
  // zero.
  EXPECT_EQ(Column(2, 0, 4), (a1d{4, 0, 0, 0}));
  EXPECT_EQ(Column(2, 1, 4), (a1d{0, 0, 0, 0}));

  // The inverse of (4, 0, 0, 0) gives the ones back.
  Reports.clear();
  Prepare(5008, {4, 0, 0, 0});
  DoTNB_FFT_Inv(Context());
  // The inverse divides by the length: (4 + 0 + 0 + 0) / 4 = 1 at every point, so direct then
  // inverse returns the input.
  EXPECT_EQ(Column(2, 0, 4), (a1d{1, 1, 1, 1}));

  // Real and imaginary parts pair by position: a blank before the first value of either drops that observation
  // only, and a shorter imaginary column shortens the series (a blank inside either is a gap, below).
  Reports.clear();
  // UseDefaults is called directly so that the two rows can carry their own labels, "re" and "im".
  UseDefaults(SetupOf(5007));
  AddNumericRow({{kNaN, 1, 5, 7}}, {"re"});
  // The 9 pairs with the blank real cell and is dropped along with it. The 7 has no imaginary
  // partner and is cut off, which leaves two points.
  AddNumericRow({{9, 2, 6}}, {"im"});
  DoTNB_FFT(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // (1 + 2i) and (5 + 6i): sum and difference.
  EXPECT_EQ(Column(2, 0, 2), (a1d{6, -4}));
  EXPECT_EQ(Column(2, 1, 2), (a1d{8, -4}));
  // The pairing leaves two points, so no third row is written.
  EXPECT_FALSE(Reports[0].Has(4, 0));
}

// A length with a prime factor above 1021 is transformed: 1031 points against R's fft (tests/reference/fft.R).
TEST_F(TransformTest, FourierTakesALengthWithALargePrimeFactor) {
  // 1031 points, which is itself prime, with both a real and an imaginary row.
  a1d re(1031), im(1031);
  for (std::size_t j = 0; j < re.size(); ++j) {
    // The inputs come from residues, so no data file is needed. Real parts lie in [-0.5, 0.5) and
    // imaginary parts in [0, 1).
    re[j] = static_cast<double>((37 * j) % 101) / 101 - 0.5;
    im[j] = static_cast<double>((53 * j) % 97) / 97;
  }
  Prepare(5007, re);
  AddNumericRow({im}, {"im"});
  DoTNB_FFT(Context());
  // The length is accepted, so no box is raised.
  EXPECT_EQ(Boxes.count(), 0u) << BoxText();
  ASSERT_EQ(Reports.size(), 1u);
  const struct {
    int k;
    double re, im;
  } bins[] = {{0, -5.5693069306930969, 508.8969072164943},
              {1, -0.40431120026387224, -1.3320843841400918},
              {343, -2.2598799632599538, -0.80166108467078501},
              {1030, -0.52842881233591577, -1.2568999431820242}};
  for (const auto& bin : bins) {
    // R's own sum is off by a few 1e-15 of the largest output (509).
    EXPECT_NEAR(Reports[0].Number(2 + bin.k, 0), bin.re, 1e-11) << bin.k;
    EXPECT_NEAR(Reports[0].Number(2 + bin.k, 1), bin.im, 1e-11) << bin.k;
  }
  // Exactly 1031 bins are written, on rows 2 to 1032.
  EXPECT_FALSE(Reports[0].Has(2 + 1031, 0));
}

// The compute steps alone, without rows, options or buffer, against the same references as the reports.
TEST(SeriesTransformCompute, MovingAverageAndSmoothingOfNile) {
  // The compute step returns vectors of full input length, with NaN where no value exists. Index j
  // is therefore checked against reference entry j - 2 for the forecast and j - 4 for the standard
  // error.
  const TMovingAverage ma = ComputeMovingAverage(kNile);
  ASSERT_EQ(ma.Forecast.size(), kNile.size());
  ASSERT_EQ(ma.StdErr.size(), kNile.size());
  for (std::size_t j = 0; j < kNile.size(); ++j) {
    const std::string at = std::to_string(j);
    if (j < 2) EXPECT_TRUE(std::isnan(ma.Forecast[j])) << at;
    else ExpectNearScaled(ma.Forecast[j], kMaForecast[j - 2], 1e-13, "forecast " + at);
    if (j < 4) EXPECT_TRUE(std::isnan(ma.StdErr[j])) << at;
    else ExpectNearScaled(ma.StdErr[j], kMaStderr[j - 4], 1e-12, "standard error " + at);
  }

  // The three fit measures come back as fields, and residuals sit beside the smoothed values at
  // the same index.
  const TExpSmoothing es = ComputeExpSmoothing(kNile, 0.3);
  ExpectNearScaled(es.MAPE, kEsFit[0], 1e-12, "MAPE");
  ExpectNearScaled(es.MAD, kEsFit[1], 1e-12, "MAD");
  ExpectNearScaled(es.MSD, kEsFit[2], 1e-12, "MSD");
  ASSERT_EQ(es.Smoothed.size(), kNile.size());
  for (std::size_t j = 0; j < kNile.size(); ++j) {
    ExpectNearScaled(es.Smoothed[j], kEsSmoothed[j], 1e-13, "smoothed " + std::to_string(j));
    ExpectNearScaled(es.Residuals[j], kNile[j] - kEsSmoothed[j], 1e-12, "residual " + std::to_string(j));
  }
}

TEST(SeriesTransformCompute, CentringDifferencesAndFourier) {
  a1d lake = kRm;
  for (double& v : lake) v += 579.00408163265308;
  // Centring returns the mean beside the centred values; the mean is converted to double before it
  // is compared.
  const TCentredSeries centred = ComputeRemovedMean(lake);
  ExpectNearScaled(static_cast<double>(centred.Mean), 579.00408163265308, 1e-12, "mean");
  ASSERT_EQ(centred.Values.size(), kRm.size());
  for (std::size_t i = 0; i < kRm.size(); ++i) ExpectNearScaled(centred.Values[i], kRm[i], 1e-12, "centred");
  // A missing value stays missing and is left out of the mean.
  const TCentredSeries gap = ComputeRemovedMean({1, kNaN, 5});
  EXPECT_EQ(gap.Mean, 3);
  EXPECT_EQ(gap.Values[0], -2);
  EXPECT_TRUE(std::isnan(gap.Values[1]));
  EXPECT_EQ(gap.Values[2], 2);

  // With false the series is not centred first. Offset reports the 2 × 3 = 6 leading positions,
  // and Values holds only the 92 differences.
  const TDifferences d = ComputeDifferences(lake, 2, 3, false);
  EXPECT_EQ(d.Offset, 6);
  ASSERT_EQ(d.Values.size(), kDiff23.size());
  for (std::size_t i = 0; i < kDiff23.size(); ++i) ExpectNearScaled(d.Values[i], kDiff23[i], 1e-9, "differences");
  // Removing the mean first leaves the differences as they are.
  const TDifferences centredDiff = ComputeDifferences({1, 4, 9, 16}, 1, 2, true);
  EXPECT_EQ(centredDiff.Offset, 2);
  EXPECT_EQ(centredDiff.Values, (a1d{2, 2}));

  // ComputeFourier transforms directly with false and inversely with true, so the spike
  // transformed back must give the ones again.
  const TComplexArray ones(4, MakeComplex(1, 0));
  const TComplexArray spike = ComputeFourier(ones, false);
  const TComplexArray back = ComputeFourier(spike, true);
  ASSERT_EQ(spike.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(static_cast<double>(spike[k].Re), k == 0 ? 4 : 0) << k;
    EXPECT_EQ(static_cast<double>(spike[k].Im), 0) << k;
    EXPECT_EQ(static_cast<double>(back[k].Re), 1) << k;
  }
}

// A blank between the first and the last value of a time series would set every later value at the wrong time:
// each procedure that reads one (5001, 5002, 5005 to 5008) ends with a message naming the first such cell and
// their number, and writes no report. Blanks before the first and after the last value are passed over: the
// report is that of the values alone.
TEST_F(TransformTest, ABlankInsideASeriesEndsWithItsCell) {
  // The ten values with no blank give each procedure's baseline report, and the cases below are
  // compared against it.
  const a1d values = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
  // The series in Data!B2:B..., under its label in B1; the imaginary parts, when given, in Data!C2:C....
  const auto run = [&](std::int32_t number, const a1d& series, const a1d& im) {
    // 5001 comes from the autocorrelation setup rather than SeriesTransformSetups, and it takes an
    // extra typed row "3" after the series.
    const TProcedureSetup& setup = number == 5001 ? AutocorrelationSetup5001() : SetupOf(number);
    Reports.clear();
    Boxes.clear();
    UseDefaults(setup);
    AddNumericRow({series}, {"x"});
    Rows.back().Sheet = "Data";
    // These positions decide the cells the messages name: series index i sits in sheet row i + 2,
    // so index 2 is cell B4. The imaginary column uses the same rows in column C.
    Rows.back().FirstColumn = 1;
    Rows.back().FirstRow = 1;
    if (number == 5001) AddTypedRow("3");
    if (!im.empty()) {
      AddNumericRow({im}, {"im"});
      Rows.back().Sheet = "Data";
      Rows.back().FirstColumn = 2;
      Rows.back().FirstRow = 1;
    }
    setup.Run(Context());
  };
  // Turns every cell of a report into text keyed by its position, so that two reports can be
  // compared cell for cell.
  const auto texts = [](const TReport& r) {
    std::map<std::pair<int, int>, std::string> t;
    for (const auto& [cell, value] : r.Cells) t[cell] = value.ToText();
    return t;
  };
  const struct {
    // In "three blanks" the blanks sit at indices 1, 2 and 7 inside the series, plus 13 after its
    // last value. Only the inner three are counted, and index 1 gives Data!B3. The imaginary blank
    // at index 3 gives Data!C5.
    const char* label;
    a1d series, im;
    bool complexOnly;
    const char* message;  // none: the report of the values alone
  } cases[] = {
      {"one blank", {3, 1, kNaN, 4, 1, 5, 9, 2, 6, 5, 3}, {}, false,
       "Cannot do the analysis: 1 cell(s) between the first and the last value of the series hold no number, the "
       "first being cell Data!B4. Each time point needs a value."},
      {"three blanks, one after the last value", {3, kNaN, kNaN, 1, 4, 1, 5, kNaN, 9, 2, 6, 5, 3, kNaN}, {}, false,
       "Cannot do the analysis: 3 cell(s) between the first and the last value of the series hold no number, the "
       "first being cell Data!B3. Each time point needs a value."},
      {"a blank inside the imaginary parts", values, {1, 2, 3, kNaN, 5}, true,
       "Cannot do the analysis: 1 cell(s) between the first and the last value of the series hold no number, the "
       "first being cell Data!C5. Each time point needs a value."},
      {"blanks before the first and after the last value", {kNaN, kNaN, 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, kNaN}, {},
       false, nullptr},
  };
  for (std::int32_t number : {5001, 5002, 5005, 5006, 5007, 5008}) {
    // Each procedure first runs on the ten values alone, and that report is kept as the baseline.
    run(number, values, {});
    ASSERT_EQ(Reports.size(), 1u) << number << ": " << BoxText();
    const auto alone = texts(Reports[0]);
    for (const auto& c : cases) {
      // Cases that put blanks in the imaginary parts apply only to 5007 and 5008, which read that
      // second row.
      if (c.complexOnly && number < 5007) continue;
      // The differences keep their input rows, blanks before the series included (DifferencesKeepTheirRows).
      if (number == 5005 && !c.message) continue;
      SCOPED_TRACE(std::to_string(number) + " " + c.label);
      run(number, c.series, c.im);
      if (c.message) {
        EXPECT_TRUE(Reports.empty());
        ASSERT_EQ(Boxes.count(), 1u);
        EXPECT_EQ(BoxText(), c.message);
        // The refusal uses the information icon and is the run's only box.
        EXPECT_EQ(Boxes.boxes()[0].icon(), platform::MB_ICONINFORMATION);
      } else {
        EXPECT_EQ(Boxes.count(), 0u) << BoxText();
        ASSERT_EQ(Reports.size(), 1u);
        // Blanks before the first and after the last value leave the report identical to the
        // baseline, cell for cell.
        EXPECT_EQ(texts(Reports[0]), alone);
      }
    }
  }
}

}  // namespace
}  // namespace numbra::test
