// Best subsets (3006) against leaps::regsubsets and lm on Longley's data, swiss and 21 predictors, its search by
// sweeps against refitting every subset, simultaneous regression (3007) against lm of each variable on the others
// (tests/reference/regression_subsets.R, regression_subsets_search.R), one predictor, the predictor limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/regression_subsets.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

// Expected result for one subset size. Members, B and SE run in the same order, and B and SE are
// matched to report rows by predictor name.
struct TBestStep {
  std::vector<int> Members;  // 1-based positions among the predictors
  double R2, F, FIncrement, PIncrement;  // NaN increment: the previous subset is not inside this one
  std::vector<double> B, SE;
  double Constant;
};

// One entry for each size from 1 to 5. Size 2, {3, 6}, does not contain size 1's {2}, so its
// increment is NaN. Size 5's increment p of 0.6416 exceeds the 0.05 entry level, so there is no
// size 6.
const std::vector<TBestStep> kLongleyBest = {
    {{2}, 0.96737377185412343, 415.10262067082914, 415.10262067082908, 8.3634787878653775e-12,
     {0.034752294347629026}, {0.0017057121554843958}, 51.843589781884148},
    {{3, 6}, 0.9823136832236683, 361.01575142533198, kNaN, kNaN,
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

// Expected fit of one variable regressed on all the others. Sigma is the prediction standard
// error, and Coef has p - 1 entries because it skips the variable itself.
struct TSimultaneousRow {
  double R2, F, Sigma, Constant;
  std::vector<double> Coef;  // on the other variables, in input order
};
// Four rows, for mtcars columns 0 to 3 in order, so each Coef holds three values.
const std::vector<TSimultaneousRow> kMtcarsSimultaneous = {
    {0.83476776170582967, 47.152818701457747, 2.5777848825208176, 27.610526858204913,
     {-0.017822271605542471, -4.358797200162682, 0.51083369424505809}},
    {0.80660390174947683, 38.926861250546175, 31.725952105065641, 494.56958828202602,
     {-2.6995976508812931, 25.042341650727746, -20.965779558965913}},
    {0.82017736319784096, 42.569661191220732, 0.43658212786316469, 1.2897476401326262,
     {-0.12502740718805638, 0.0047421743186229137, 0.2097493335411118}},
    {0.66806479732587842, 18.78460431878235, 1.0832763074611458, 15.467235904993196,
     {0.090212076573912656, -0.024443319025753314, 1.2913595317986584}}};
// Longley's seven variables: each on the six others, far from singular by the QR test.
const std::vector<TSimultaneousRow> kLongleySimultaneous = {
    {0.9926473958221339, 202.50935011781792, 1.1946176655589817, 2946.8563601696906,
     {0.26352724693236235, 0.036482913691927119, 0.01116105049443712, -1.7370298379335762, -1.4187985266905334,
      0.23128785076102637}},
    {0.99950392559093093, 3022.2399321102776, 2.8579988711613007, -30213.911810550449,
     {1.5083140117829603, -0.18594795888544108, -0.059127914997037637, 4.8292500459474477, 15.431871472416939,
      -3.1481522797460508}},
    {0.98974698153274987, 144.79838079305608, 12.215547433006122, -165490.19970849721,
     {3.8146747906780911, -3.3969814752670571, -0.42869317572261256, 10.440643051917952, 85.82405545494963,
      -32.437146142095635}},
    {0.92224523556647975, 17.791422344703903, 25.052262334870356, -306724.90003042755,
     {4.9084131304231109, -4.5432052823287359, -1.8030783670384045, 1.9962354475997273, 160.21836584062396,
      -69.775922514718275}},
    {0.9975088266884653, 600.62591113377925, 0.44822106204907075, 1223.718203214964,
     {-0.24453100567564443, 0.11877912109733209, 0.014056781689279801, 0.00063900224251215679,
      -0.57555386775978046, -0.11047304068302434}},
    {0.99952808391111569, 3177.0311739341273, 0.13352131341336917, 1921.8616095339319,
     {-0.01772409442208666, 0.033681830280695713, 0.010253788497109036, 0.00455113363329308,
      -0.051074326398782698, 0.35088665829443949}},
    {0.99547900457729555, 330.28533923458622, 0.3048540735619657, -3482.2586345958148,
     {0.015061872271372779, -0.035819179292591, -0.02020229803816824, -0.010332268671735891,
      -0.051104105653579195, 1.8291514646135503}}};
// A 7 x 7 partial correlation matrix, flattened. The tests read entry i * p + j against row j,
// column 1 + i of the report, and the diagonal holds -1.
const std::vector<double> kLongleyPartial = {
    -1, 0.63046160789895933, 0.37305556040752114, 0.23405778516460365, -0.6517343424727613, -0.15857780126149032,
    0.059022267544309864, 0.63046160789895744, -1, -0.79477152169506582, -0.51829552935326351, 0.75737314186386473,
    0.72095331044901767, -0.33580385785243183, 0.37305556040751731, -0.79477152169506171, -1, -0.87918564094418727,
    0.38309507968175405, 0.93809472474755784, -0.80950904495889486, 0.23405778516460049, -0.51829552935325884,
    -0.87918564094418528, -1, 0.035715527821758006, 0.85391755658757929, -0.8490839641874568, -0.65173434247276207,
    0.75737314186386784, 0.38309507968175993, 0.035715527821763168, -1, -0.17145269348126185, -0.075137380463764572,
    -0.15857780126148693, 0.72095331044901345, 0.93809472474755717, 0.85391755658758051, -0.17145269348125622, -1,
    0.80113971623720426, 0.059022267544307103, -0.3358038578524265, -0.80950904495889153, -0.84908396418745535,
    -0.075137380463769651, 0.80113971623720126, -1};
// The same 4 x 4 layout for the four mtcars variables.
const std::vector<double> kMtcarsPartial = {
    -1, -0.21934667209623163, -0.73822023298938344, 0.21467037136449224, -0.21934667209623152, -1,
    0.34460869033479241, -0.71587236179602665, -0.73822023298938344, 0.34460869033479241, -1,
    0.52044385014786099, 0.21467037136449221, -0.71587236179602676, 0.52044385014786099, -1};

// The tests fill the fixture's Rows and Options, run a procedure, and then inspect the Reports it
// wrote and the message Boxes it raised.
class RegressionSubsetsTest : public ContextProcedureTest {};

// Expected values come from kLongleyBest: Employed is the dependent, and the six other Longley
// variables are the predictors, read at an entry level of 0.05.
TEST_F(RegressionSubsetsTest, BestSubsetsMatchRegsubsetsAndLm) {
  const TCsv csv = ReadCsv("longley_full.csv");
  const std::vector<std::size_t> cols{0, 1, 2, 3, 4, 5};
  const a1s names = NamesOf(csv, cols);
  // The first row added is the dependent variable and the second holds the predictors, so Rows
  // must start empty.
  Rows.clear();
  AddNumericRow({csv.Numbers(6)}, {"Employed"});
  AddNumericRow(Columns(csv, cols), names);
  // This is the entry level for the increment test. At 0.05, size 5 (p 0.64) fails and ends the
  // search.
  Options = OptionValues({0.05});
  DoRegBestSubset(Context());
  ASSERT_EQ(Reports.size(), 1u);
  // No message box means the run was neither refused nor stopped.
  EXPECT_EQ(Boxes.count(), 0u);
  const TReport& r = Reports[0];
  for (std::size_t c = 0; c < kLongleyBest.size(); ++c) {
    const TBestStep& e = kLongleyBest[c];
    const std::string what = "size " + std::to_string(c + 1);
    // RowWith returns -1 when the text is absent. The member numbers sit in column 0 of the rows
    // directly below this heading.
    const int step = RowWith(r, "#" + std::to_string(c + 1) + " variables entered in this step.");
    ASSERT_GE(step, 0) << what;
    for (std::size_t i = 0; i < e.Members.size(); ++i) EXPECT_EQ(r.Number(step + 1 + i, 0), e.Members[i]) << what;
    // The third argument starts the search at this step's heading, so an earlier step's R-square
    // row is never matched.
    ExpectRelative(r.Number(RowWith(r, "R-square", step), 1), e.R2, 1e-9, what + " R2");
    ExpectRelative(r.Number(RowWith(r, "Regression", step), 4), e.F, 1e-9, what + " F");
    // The coefficient rows are found by predictor name after the VAR header. Column 1 holds b and
    // column 2 holds SE.
    const int coef = RowWith(r, "VAR", step);
    for (std::size_t i = 0; i < e.Members.size(); ++i) {
      // Members are 1-based, so subtracting 1 indexes names.
      const int row = RowWith(r, names[e.Members[i] - 1], coef);
      ExpectRelative(r.Number(row, 1), e.B[i], 1e-9, what + " b");
      ExpectRelative(r.Number(row, 2), e.SE[i], 1e-9, what + " SE");
    }
    ExpectRelative(r.Number(RowWith(r, "Intercept", coef), 1), e.Constant, 1e-9, what + " constant");
    // The increment block's F and p sit in column 1, one and two rows below this heading.
    const int increment = RowWith(r, "Squared R (R2) Increment", step);
    ASSERT_GE(increment, 0) << what;
    // Step c + 1 follows size c (or none at the start).
    const int note = RowWith(r, "The best subset of " + std::to_string(c) + " variables does not lie inside that of " +
                                    std::to_string(c + 1) +
                                    ": the subsets are not nested, so there is no R2 increment test.");
    // Only size 2 has a NaN increment. For c = 1 the note reads "best subset of 1 variables does
    // not lie inside that of 2".
    if (std::isnan(e.FIncrement)) {
      // {2} is not inside {3, 6}: the test's cells stay empty under one note row.
      EXPECT_EQ(note, increment + 3) << what;
      // Columns 1, 3 and 5 of the block's three rows must be empty, because no test was computed.
      for (int row = increment; row < increment + 3; ++row)
        for (int col : {1, 3, 5}) EXPECT_FALSE(r.Has(row, col)) << what << " row " << row << " col " << col;
      // The degrees-of-freedom label stays in column 2 even when the values are absent.
      EXPECT_EQ(r.Text(increment + 1, 2), "d.f. 1");
      continue;
    }
    // A nested step carries no note at all.
    EXPECT_EQ(note, -1) << what;
    ExpectRelative(r.Number(increment + 1, 1), e.FIncrement, 1e-9, what + " increment F");
    ExpectRelative(r.Number(increment + 2, 1), e.PIncrement, 1e-7, what + " increment p");
  }
  // The size-5 increment fails the entry test: no full model.
  EXPECT_EQ(RowWith(r, "#6 variables entered in this step."), -1);
  // The search ends on this line, not on a singular or exhausted model, yet a summary still
  // follows.
  EXPECT_GE(RowWith(r, "Last variable added failed the entry test."), 0);
  EXPECT_GE(RowWith(r, "Summary"), 0);
}

// The subset the report writes for each size 1..k-1, with its R2, against leaps::regsubsets
// (tests/reference/regression_subsets_search.R).
struct TChosen {
  // These are 1-based positions among the predictors, in the order the report lists them.
  std::vector<int> Members;
  double R2;
};
// Sizes 1 to 4 of the five swiss predictors. The full model is not compared here.
const std::vector<TChosen> kSwissChosen = {
    {{3}, 0.44061564672392362}, {{3, 4}, 0.57450712265265325}, {{3, 4, 5}, 0.66254381743816815},
    {{1, 3, 4, 5}, 0.69934758307760103}};
// Twenty sizes for 21 predictors. Each larger subset here contains the previous one.
const std::vector<TChosen> kSubsets21Chosen = {
    {{16}, 0.38760441778607924},
    {{16, 19}, 0.58958973803301429},
    {{13, 16, 19}, 0.70749472107235434},
    {{4, 10, 16, 19}, 0.80191261237912259},
    {{4, 10, 13, 16, 19}, 0.85693125098181733},
    {{4, 7, 10, 13, 16, 19}, 0.89293934012296017},
    {{1, 4, 7, 10, 13, 16, 19}, 0.91923940689945449},
    {{1, 4, 7, 10, 13, 16, 18, 19}, 0.9283317235843952},
    {{1, 4, 7, 10, 13, 16, 18, 19, 20}, 0.93336296665132312},
    {{1, 4, 7, 8, 10, 13, 16, 18, 19, 20}, 0.9371223366604251},
    {{1, 4, 7, 8, 10, 13, 16, 17, 18, 19, 20}, 0.93997219039016178},
    {{1, 4, 7, 8, 10, 12, 13, 16, 17, 18, 19, 20}, 0.94224193049858684},
    {{1, 4, 7, 8, 10, 12, 13, 14, 16, 17, 18, 19, 20}, 0.94371985837385719},
    {{1, 4, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20}, 0.94460149973645169},
    {{1, 4, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20, 21}, 0.94530309726915196},
    {{1, 4, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 0.94556547418405545},
    {{1, 2, 4, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 0.94585491800860833},
    {{1, 2, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 0.94612242509889499},
    {{1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 0.94633703157872107},
    {{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 0.94650712405018944}};

TEST_F(RegressionSubsetsTest, ChosenSubsetsMatchRegsubsets) {
  // Dep is the CSV column of the dependent variable, and Cols are the predictor columns. Chosen
  // refers to the expected table, which outlives the loop.
  const struct {
    const char* File;
    std::size_t Dep;
    std::vector<std::size_t> Cols;
    const std::vector<TChosen>& Chosen;
  } sets[] = {{"swiss.csv", 0, {1, 2, 3, 4, 5}, kSwissChosen},
              {"subsets21.csv", 21, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
               kSubsets21Chosen}};
  for (const auto& set : sets) {
    // Cleared for each set, so that Reports[0] is this set's report.
    Reports.clear();
    const TCsv csv = ReadCsv(set.File);
    Rows.clear();
    AddNumericRow({csv.Numbers(set.Dep)}, {csv.Names[set.Dep]});
    AddNumericRow(Columns(csv, set.Cols), NamesOf(csv, set.Cols));
    Options = OptionValues({1.0});  // every increment passes: all sizes are written
    DoRegBestSubset(Context());
    ASSERT_EQ(Reports.size(), 1u) << set.File;
    const TReport& r = Reports[0];
    for (std::size_t c = 0; c < set.Chosen.size(); ++c) {
      const std::string what = std::string(set.File) + " size " + std::to_string(c + 1);
      const int step = RowWith(r, "#" + std::to_string(c + 1) + " variables entered in this step.");
      ASSERT_GE(step, 0) << what;
      const std::vector<int>& members = set.Chosen[c].Members;
      for (std::size_t i = 0; i < members.size(); ++i) EXPECT_EQ(r.Number(step + 1 + i, 0), members[i]) << what;
      // The row after the last expected member must not hold an integer. This ensures the written
      // subset has exactly members.size() members, not more.
      EXPECT_FALSE(r.Has(step + 1 + members.size(), 0) && r.At(step + 1 + members.size(), 0).IsInteger()) << what;
      // R2 is checked at a relative 1e-12, tighter than in the Longley test.
      ExpectRelative(r.Number(RowWith(r, "R-square", step), 1), set.Chosen[c].R2, 1e-12, what + " R2");
    }
  }
}

// A predictor in millions and one in thousandths are no collinear pair: regsubsets' subsets and R2
// (tests/reference/regression_subsets_search.R), and the full model closes the report.
TEST_F(RegressionSubsetsTest, UnitsDoNotMakeASubsetCollinear) {
  Rows.clear();
  AddNumericRow({{-0.7462, -2.105, 0.4635, 0.3085, -0.2142, 0.4653, 2.8764, 1.3964, 1.6758, 0.2107, 0.3187,
                  -1.7839}},
                {"y"});
  // x1 runs in the hundreds of thousands and x2 in ten-thousandths. Both must still enter together
  // at size 2 with the R2 given below.
  AddNumericRow({{-626500, 183600, -835600, 1595300, 329500, -820500, 487400, 738300, 575800, -305400, 1511800,
                  389800},
                 {-0.0006212, -0.0022147, 0.0011249, -4.49e-05, -1.62e-05, 0.0009438, 0.0008212, 0.0005939,
                  0.000919, 0.0007821, 7.46e-05, -0.0019894},
                 {0.6198, -0.0561, -0.1558, -1.4708, -0.4782, 0.4179, 1.3587, -0.1028, 0.3877, -0.0538, -1.3771,
                  -0.415}},
                {"x1", "x2", "x3"});
  Options = OptionValues({1.0});
  const TReport& r = RunToOneReport(DoRegBestSubset);
  // Three predictors give sizes 1 to 3. Size 3 is the full model and is written because option 1.0
  // lets every increment pass.
  const std::vector<TChosen> expected = {
      {{2}, 0.7087152476215921}, {{1, 2}, 0.79421973928797895}, {{1, 2, 3}, 0.98394666469432357}};
  for (std::size_t c = 0; c < expected.size(); ++c) {
    const int step = RowWith(r, "#" + std::to_string(c + 1) + " variables entered in this step.");
    ASSERT_GE(step, 0) << c + 1;
    for (std::size_t i = 0; i < expected[c].Members.size(); ++i)
      EXPECT_EQ(r.Number(step + 1 + i, 0), expected[c].Members[i]) << c + 1;
    ExpectRelative(r.Number(RowWith(r, "R-square", step), 1), expected[c].R2, 1e-10, "R2");
  }
  // No increment fails at level 1.0, so the search ends at the full model instead of on the entry
  // test.
  EXPECT_EQ(RowWith(r, "Last variable added failed the entry test."), -1);
}

// The sweeps choose what refitting every subset chooses, where it is hardest to agree: exact ties (a duplicated
// column, a column that adds nothing), collinear subsets, and perfect fits of every larger subset.
TEST_F(RegressionSubsetsTest, SweepsChooseAsRefitsOnTiesAndCollinearSubsets) {
  // Eight observations. y is also reused as a predictor in the third case to force perfect fits.
  const a1d y{3, 1, 4, 1, 5, 9, 2, 6};
  const a1d a{1, 2, 3, 4, 5, 6, 7, 8}, b{2, 7, 1, 8, 2, 8, 1, 8}, c{5, 3, 5, 8, 9, 7, 9, 3};
  a1d sum(8);
  // sum is exactly a + b. In the second case, column 3 is therefore a linear combination of
  // columns 1 and 2.
  for (std::size_t t = 0; t < 8; ++t) sum[t] = a[t] + b[t];
  // Expected: lm over every subset in order (tests/reference/regression_subsets_search.R).
  const struct {
    const char* Name;
    a2d Predictors;
    std::vector<a1i> Expected;  // sizes 1..k-1
  } cases[] = {
      {"duplicated column", {a, b, a, c}, {{1}, {1, 4}, {1, 2, 4}}},
      {"sum of two columns", {a, b, sum, c}, {{1}, {1, 4}, {1, 2, 4}}},
      {"perfect fits from size 2", {a, y, b, c}, {{2}, {1, 2}, {1, 2, 3}}},
  };
  for (const auto& e : cases) {
    a2d variables = e.Predictors;
    // The dependent is appended after the predictors before the deviation cross products are
    // formed.
    variables.push_back(y);
    const TSubsetCrossProducts d = DeviationCrossProducts(variables);
    // With k predictors, sizes 1 to k - 1 are compared. The full set needs no search.
    const auto k = static_cast<std::int32_t>(e.Predictors.size());
    // The result is indexed by subset size, and the loop below reads entries 1 to k - 1.
    const std::vector<a1i> sweeps = BestSubsetsBySweeps(d, k - 1);
    // Both searches must agree on whole vectors, including which of several tied subsets they
    // pick.
    EXPECT_EQ(sweeps, BestSubsetsByRefits(d, k - 1)) << e.Name;
    for (std::int32_t s = 1; s < k; ++s) EXPECT_EQ(sweeps[s], e.Expected[s - 1]) << e.Name << " size " << s;
  }
}

TEST_F(RegressionSubsetsTest, OnePredictorAndThePredictorLimit) {
  Rows.clear();
  // With a single predictor, only size 1 exists.
  AddNumericRow({{1, 3, 2, 5, 4, 6}}, {"y"});
  AddNumericRow({{1, 2, 3, 4, 5, 6}}, {"x"});
  Options = OptionValues({0.05});
  DoRegBestSubset(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  // Nothing was logged.
  EXPECT_TRUE(spy_->Logged.empty());
  const TReport& r = Reports[0];
  EXPECT_GE(RowWith(r, "#1 variables entered in this step."), 0);
  // Searching again from the row after the first heading finds no second size-1 step, so the step
  // is written once.
  EXPECT_EQ(RowWith(r, "#1 variables entered in this step.", RowWith(r, "#1 variables entered in this step.") + 1), -1);

  Reports.clear();
  Rows.clear();
  AddNumericRow({a1d(30, 1.0)}, {"y"});
  // Twenty-two constant predictors of 30 cases, with no names. The data never reach a fit because
  // the predictor count alone refuses the run.
  AddNumericRow(a2d(22, a1d(30, 1.0)), {});
  DoRegBestSubset(Context());
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  // 4194303 is 2^22 - 1, the number of non-empty subsets of 22 predictors.
  EXPECT_EQ(Boxes.last().text,
            "Best subsets of 22 independent variables would take 4194303 model fits; at most 21 independent variables "
            "can be searched.");
}

TEST_F(RegressionSubsetsTest, SimultaneousMatchesLmOfEachVariable) {
  const struct {
    const char* File;
    std::vector<std::size_t> Cols;
    // Inside the loop, set.Rows is this table. A bare Rows still means the fixture's input rows.
    const std::vector<TSimultaneousRow>& Rows;
    const std::vector<double>& Partial;
  } sets[] = {{"mtcars.csv", {0, 1, 2, 3}, kMtcarsSimultaneous, kMtcarsPartial},
              {"longley_full.csv", {0, 1, 2, 3, 4, 5, 6}, kLongleySimultaneous, kLongleyPartial}};
  for (const auto& set : sets) {
    Reports.clear();
    Boxes.clear();
    const TCsv csv = ReadCsv(set.File);
    const a1s names = NamesOf(csv, set.Cols);
    const std::size_t p = names.size();
    Rows.clear();
    // All variables go in one row. Every variable is in turn the dependent of the others.
    AddNumericRow(Columns(csv, set.Cols), names);
    DoRegSimult(Context());
    ASSERT_EQ(Reports.size(), 1u) << set.File;
    EXPECT_EQ(Boxes.count(), 0u) << set.File;
    const TReport& r = Reports[0];
    // The fourth argument is the column searched. The d.f. 1 heading sits in column 5, where each
    // variable's first degrees of freedom are read below.
    const int table = RowWith(r, "d.f. 1", 0, 5);
    const int raw = RowWith(r, "Raw Regression Coefficients");
    const int errors = RowWith(r, "Prediction Standard Errors");
    // This is the table's header, found in column 1 after the raw coefficients. Each variable's
    // constant is read from column 1 of its named row below it.
    const int constants = RowWith(r, "Constant", raw, 1);
    const int partial = RowWith(r, "Partial Correlations");
    ASSERT_GT(table, 0) << set.File;
    // The order checked is prediction errors, then raw coefficients, constants, and partial
    // correlations.
    ASSERT_GT(raw, errors);
    ASSERT_GT(constants, raw);
    ASSERT_GT(partial, constants);
    // The case count is taken from the first column.
    const int n = static_cast<int>(csv.Numbers(0).size());
    for (std::size_t i = 0; i < p; ++i) {
      const TSimultaneousRow& e = set.Rows[i];
      const int row = RowWith(r, names[i], table);
      ExpectRelative(r.Number(row, 2), e.R2, 1e-9, names[i] + " R2");
      ExpectRelative(r.Number(row, 3), e.F, 1e-9, names[i] + " F");
      // df1 is p - 1 and df2 is n - p. For mtcars, with 32 cases and 4 variables, these are 3 and
      // 28. For Longley, with 16 cases and 7 variables, they are 6 and 9.
      EXPECT_EQ(r.Number(row, 5), static_cast<double>(p - 1));
      EXPECT_EQ(r.Number(row, 6), static_cast<double>(n - static_cast<int>(p)));
      ExpectRelative(r.Number(RowWith(r, names[i], errors), 1), e.Sigma, 1e-9, names[i] + " prediction error");
      ExpectRelative(r.Number(RowWith(r, names[i], constants), 1), e.Constant, 1e-9, names[i] + " constant");
      // Column i of the raw matrix predicts variable i from the others.
      std::size_t k = 0;
      for (std::size_t j = 0; j < p; ++j) {
        const int rowJ = RowWith(r, names[j], raw + 1);
        if (j == i) {
          // The diagonal holds -1, the variable's own place in its regression.
          EXPECT_EQ(r.Number(rowJ, 1 + i), -1);
          continue;
        }
        ExpectRelative(r.Number(rowJ, 1 + i), e.Coef[k++], 1e-9, names[j] + " for " + names[i]);
      }
      for (std::size_t j = 0; j < p; ++j)
        ExpectRelative(r.Number(RowWith(r, names[j], partial + 1), 1 + i), set.Partial[i * p + j], 1e-9, "partial");
    }
  }
}

TEST_F(RegressionSubsetsTest, SimultaneousRefusesASingularCorrelationMatrix) {
  Rows.clear();
  // b = 2a makes the correlation matrix singular.
  AddNumericRow({{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {5, 3, 4, 1, 2}}, {"a", "b", "c"});  // b = 2 a
  DoRegSimult(Context());
  ASSERT_EQ(Reports.size(), 1u);  // the matrices written so far
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Analysis Error: Matrix is singular!");
  // The determinant row is written before the refusal, so the partial report carries it.
  EXPECT_GE(RowWith(Reports[0], "Matrix Determinant"), 0);
}


// The best subsets computed alone on Longley's data: each size's subset and model as regsubsets and lm give
// them, the increment tests, and the size-5 increment that fails the entry test and closes the search.
TEST(BestSubsetsAlone, MatchRegsubsetsAndLm) {
  const TCsv csv = ReadCsv("longley_full.csv");
  // The seven columns go in with Employed, the dependent of the report test, last. The members are
  // positions among columns 0 to 5, as in the report.
  const TBestSubsets b = ComputeBestSubsets(Columns(csv, {0, 1, 2, 3, 4, 5, 6}), 0.05);
  // Each variable has variance, so the search ran.
  ASSERT_FALSE(b.ZeroVariance);
  // Five models, one per size entered before the entry test failed.
  ASSERT_EQ(b.Models.size(), kLongleyBest.size());
  for (std::size_t c = 0; c < kLongleyBest.size(); ++c) {
    const TBestStep& e = kLongleyBest[c];
    const TSubsetModel& m = b.Models[c];
    const std::string what = "size " + std::to_string(c + 1);
    EXPECT_EQ(m.Members, a1i(e.Members.begin(), e.Members.end())) << what;
    ExpectRelative(static_cast<double>(m.R2), e.R2, 1e-9, what + " R2");
    ExpectRelative(static_cast<double>(m.F), e.F, 1e-9, what + " F");
    for (std::size_t i = 0; i < e.Members.size(); ++i) {
      ExpectRelative(static_cast<double>(m.Terms[i].B), e.B[i], 1e-9, what + " b");
      ExpectRelative(static_cast<double>(m.Terms[i].SE), e.SE[i], 1e-9, what + " SE");
    }
    ExpectRelative(static_cast<double>(m.Constant), e.Constant, 1e-9, what + " constant");
    // Nested must be false exactly where the expected increment is NaN, so only size 2 skips the
    // increment check.
    EXPECT_EQ(m.Nested, !std::isnan(e.FIncrement)) << what;
    if (!m.Nested) continue;
    ExpectRelative(static_cast<double>(m.FIncrement), e.FIncrement, 1e-9, what + " increment F");
    ExpectRelative(static_cast<double>(m.PIncrement), e.PIncrement, 1e-7, what + " increment p");
  }
  // This is the same ending that writes the entry-test failure line in the report test.
  EXPECT_EQ(b.Ending, TSubsetEnding::EntryFailed);
}

// Every variable of mtcars regressed on the others, computed alone, as lm gives each fit.
TEST(SimultaneousAlone, MatchesLmOfEachVariable) {
  const TCsv csv = ReadCsv("mtcars.csv");
  // The four mtcars columns are handed over as a list; the regressions involve no dependent row.
  const TSimultaneousRegression s = ComputeSimultaneousRegression(Columns(csv, {0, 1, 2, 3}));
  ASSERT_FALSE(s.Blocks.ZeroVariance);
  // The correlation matrix is not singular here, so every fit exists.
  ASSERT_FALSE(s.Singular);
  const std::size_t p = kMtcarsSimultaneous.size();
  for (std::size_t i = 0; i < p; ++i) {
    const TSimultaneousRow& e = kMtcarsSimultaneous[i];
    const std::string what = "variable " + std::to_string(i + 1);
    ExpectRelative(static_cast<double>(s.Fits[i].R2), e.R2, 1e-9, what + " R2");
    ExpectRelative(static_cast<double>(s.Fits[i].F), e.F, 1e-9, what + " F");
    ExpectRelative(static_cast<double>(s.PredictionErrors[i]), e.Sigma, 1e-9, what + " prediction error");
    ExpectRelative(static_cast<double>(s.Constants[i]), e.Constant, 1e-9, what + " constant");
    std::size_t k = 0;
    for (std::size_t j = 0; j < p; ++j) {
      if (j == i) {
        // Column i of Raw is variable i's fit, and its own entry is -1, as in the report.
        EXPECT_EQ(s.Raw[j][i], -1);
        continue;
      }
      ExpectRelative(s.Raw[j][i], e.Coef[k++], 1e-9, what + " coefficient");
    }
    // The same i * p + j layout as the report test, read from Partial[j][i].
    for (std::size_t j = 0; j < p; ++j) ExpectRelative(s.Partial[j][i], kMtcarsPartial[i * p + j], 1e-9, "partial");
  }
}
}  // namespace
}  // namespace numbra::test
