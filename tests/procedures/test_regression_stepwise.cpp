// Stepwise forward (3003) and backward (3004) regression against the path R's lm and add1 give
// (tests/reference/regression_stepwise.R): each step's model, the entry candidates' F tests, the partial
// correlations (on mtcars and on Longley's data), the removal that ends the search (the first step's included) and
// the option errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/regression_stepwise.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

// One model on a stepwise path as lm gives it. It holds the entered predictors in report order,
// each with its coefficient, SE, t and p, plus R2 and the constant.
struct TStepModel {
  std::vector<std::string> Vars;
  double R2;
  std::vector<double> B, SE, T, P;
  double Constant;
};

// On Longley's data GNP enters first and Unemployed second. No third predictor enters, so the
// final step repeats the second model.
const std::vector<TStepModel> kLongleyForward = {
    {{"GNP"}, 0.96737377185412343, {0.034752294347629026}, {0.0017057121554843958}, {20.374067357079902},
     {8.3634787878653775e-12}, 51.843589781884148},
    {{"GNP", "Unemployed"}, 0.98065462580110518, {0.037840327017450139, -0.0054357433207707171},
     {0.0017106503686195253, 0.0018195451297403533}, {22.12043308884143, -2.9874187960077641},
     {1.0613220495309809e-11, 0.010489617155152524}, 52.382167050146421}};
// The candidates of step 2 (all but GNP, in input order) and of step 3 (all but GNP and Unemployed).
const std::vector<double> kLongleyCandidatesF2 = {0.47307564084732173, 8.9246710627404671, 0.16720916417886159,
                                                  7.2536141319323946, 2.9785621156723225};
const std::vector<double> kLongleyCandidatesF3 = {0.063504663004324002, 3.5797139764669268, 0.33365693237461702,
                                                  1.2587932654245861};
// Step 3's candidates are GNP.deflator, Armed.Forces, Population and Year. The smallest p,
// Armed.Forces' 0.083, is above the 0.05 entry limit, so the search stops.
const std::vector<double> kLongleyCandidatesP3 = {0.80530430272332754, 0.082860808252772908, 0.57419239449130344,
                                                  0.28382825784869509};

// The backward path on mtcars runs from hp, wt and qsec to hp and wt, then to wt alone.
const std::vector<TStepModel> kMtcarsBackward = {
    {{"hp", "wt", "qsec"}, 0.83476776170582967, {-0.017822271605542471, -4.358797200162682, 0.51083369424505809},
     {0.014981168848936301, 0.75270039223473884, 0.43922153203755337},
     {-1.1896449325986933, -5.7908794058437767, 1.1630433778492031},
     {0.24417624090336706, 3.2172215296398893e-06, 0.25462838102650143}, 27.610526858204913},
    {{"hp", "wt"}, 0.82678545188279118, {-0.031772946982160988, -3.877830742404679},
     {0.0090297096758557224, 0.63273349437739512}, {-3.5187119102087796, -6.1286952198104112},
     {0.0014512285315694264, 1.1196471362000465e-06}, 37.227270116447187},
    {{"wt"}, 0.75283279365826439, {-5.3444715727226786}, {0.55910104509932346}, {-9.559044146972111},
     {1.2939587013505163e-10}, 37.285126167342028}};
// Partial correlations at each step, in the order of that step's Vars. The one smallest in
// absolute value is eliminated: qsec's 0.215 against hp's -0.219, then hp's -0.547 against wt's
// -0.751.
const std::vector<std::vector<double>> kMtcarsPartials = {
    {-0.21934667209623152, -0.73822023298938333, 0.21467037136449235},
    {-0.54699262417007899, -0.75120490496186498},
    {-0.8676593765172278}};

// Longley's data, far from singular by the QR test: every step down to Year alone, each model that of lm.
const std::vector<TStepModel> kLongleyBackward = {
    {{"GNP.deflator", "GNP", "Unemployed", "Armed.Forces", "Population", "Year"}, 0.99547900457729555,
     {0.015061872271372779, -0.035819179292591, -0.02020229803816824, -0.010332268671735891, -0.051104105653579195,
      1.8291514646135503},
     {0.084914925774767377, 0.033491007772243411, 0.0048839968165170283, 0.0021427416316167573, 0.22607320006937262,
      0.45547849914221344},
     {0.1773760282299916, -1.06951631722104, -4.1364273559406817, -4.8219853104454371, -0.22605114466419476,
      4.0158898127097693},
     {0.86314083280921983, 0.31268106109271437, 0.0025350917341113947, 0.00094436676416182451, 0.82621179576365378,
      0.0030368033416303623},
     -3482.2586345958148},
    {{"GNP", "Unemployed", "Armed.Forces", "Population", "Year"}, 0.99546320005367239,
     {-0.031961306864892347, -0.019721499420940924, -0.010199694296089658, -0.077537137753340382, 1.8141013568270856},
     {0.024202884766403931, 0.0038609985787610517, 0.0019084345563125974, 0.16156162387247136, 0.42528262108174708},
     {-1.3205577423257371, -5.1078753381124837, -5.3445344836959503, -0.47992299096067709, 4.2656371713773424},
     {0.21607272753437234, 0.00045872557702918588, 0.00032613235335114416, 0.64160652330359913,
      0.0016483037594589569},
     -3449.8915996985065},
    {{"GNP", "Unemployed", "Armed.Forces", "Year"}, 0.99535870572018048,
     {-0.040190469668258552, -0.02088390731791687, -0.010146388960167171, 1.8874095100365242},
     {0.016472721936383505, 0.0028997043255660198, 0.0018373373048169797, 0.38276647248145801},
     {-2.4398195892258321, -7.2020816514940185, -5.5223332882678662, 4.9309687387208507},
     {0.032833216434353232, 1.7479000484569832e-05, 0.00018008322752192783, 0.00044897479355521144},
     -3598.7293743176365},
    {{"Unemployed", "Armed.Forces", "Year"}, 0.99284703994211987,
     {-0.014696711188527068, -0.007722814912588331, 0.95637980448318993},
     {0.0016713744448146938, 0.0018371495360306913, 0.035524821750069824},
     {-8.7931888836295453, -4.2036942345336197, 26.921452589169153},
     {1.4103442821620166e-06, 0.0012238386481903862, 4.2411195742216252e-12}, -1797.2211121979276},
    {{"Unemployed", "Year"}, 0.9823136832236683, {-0.0099553032133255174, 0.84708874248525201},
     {0.0018633839853372971, 0.036573895483190372}, {-5.3425935242882723, 23.161020484530564},
     {0.00013368572678114796, 5.9198648177856426e-12}, -1587.1389077681847},
    {{"Year"}, 0.94348091829445391, {0.71651176470588196}, {0.046869497330669731}, {15.28737890340083},
     {3.9583431538070327e-10}, -1335.1052441176462}};
// The same rule holds on Longley's data. At the second step Population's -0.150 is the smallest,
// and "#4" is its position among the five predictors still in the model.
const std::vector<std::vector<double>> kLongleyPartials = {
    {0.059022267544307103, -0.3358038578524265, -0.80950904495889153, -0.84908396418745535, -0.075137380463769651,
     0.80113971623720126},
    {-0.38534677382417037, -0.85024580723926868, -0.86063414303950592, -0.15004682746844974, 0.80332776238133019},
    {-0.59256776703999237, -0.90831477627231616, -0.8572719885257909, 0.82976671406275071},
    {-0.93040413079911688, -0.77172877952065455, 0.9918228534974608},
    {-0.82889898606838508, 0.98809880005604123},
    {0.97132945919211877}};

class RegressionStepwiseTest : public ContextProcedureTest {
 protected:
  // The model written from row From on: R2 in the values row, then one row per entered predictor.
  static void ExpectModel(const TReport& r, int From, const TStepModel& m) {
    // The model block begins at the first "R" cell from From on. The next row holds the values,
    // with R2 in column 1.
    const int header = RowWith(r, "R", From);
    ASSERT_GE(header, 0);
    ExpectRelative(r.Number(header + 1, 1), m.R2, 1e-9, "R2");
    for (std::size_t i = 0; i < m.Vars.size(); ++i) {
      // Each predictor is looked up from the header on, which skips the same name in earlier steps
      // and candidate lists. Columns 2 to 5 hold B, SE, t and p.
      const int row = RowWith(r, m.Vars[i], header);
      ASSERT_GE(row, 0) << m.Vars[i];
      ExpectRelative(r.Number(row, 2), m.B[i], 1e-9, m.Vars[i] + " B");
      ExpectRelative(r.Number(row, 3), m.SE[i], 1e-9, m.Vars[i] + " SE");
      ExpectRelative(r.Number(row, 4), m.T[i], 1e-9, m.Vars[i] + " t");
      ExpectRelative(r.Number(row, 5), m.P[i], 1e-7, m.Vars[i] + " p");
    }
    ExpectRelative(r.Number(RowWith(r, "Constant", header), 1), m.Constant, 1e-9, "constant");
  }
  // The dependent goes in the first row, named by its CSV header, and the predictors go in the
  // second in the order of Cols. That order sets the input order of the candidate lists and the
  // "#n" numbers.
  void PutCsv(const std::string& File, std::size_t Dep, const std::vector<std::size_t>& Cols) {
    const TCsv csv = ReadCsv(File);
    Rows.clear();
    AddNumericRow({csv.Numbers(Dep)}, {csv.Names[Dep]});
    AddNumericRow(Columns(csv, Cols), NamesOf(csv, Cols));
  }
};

// The options are the probability to enter and the probability to retain, in the order the error
// messages in ZeroVarianceAndBadOptions name them.
TEST_F(RegressionStepwiseTest, ForwardFollowsTheEntryTests) {
  PutCsv("longley_full.csv", 6, {0, 1, 2, 3, 4, 5});
  Options = OptionValues({0.05, 0.1});
  const TReport& r = RunToOneReport(DoRegStepwiseFwd);
  EXPECT_EQ(Boxes.count(), 0u);
  const int step1 = RowWith(r, "Step 1");
  const int step2 = RowWith(r, "Step 2");
  const int final = RowWith(r, "Final Step");
  ASSERT_GE(step1, 0);
  ASSERT_GT(step2, step1);
  ASSERT_GT(final, step2);
  EXPECT_EQ(RowWith(r, "Step 3"), -1);
  ExpectModel(r, step1, kLongleyForward[0]);
  ExpectModel(r, step2, kLongleyForward[1]);
  ExpectModel(r, final, kLongleyForward[1]);
  EXPECT_GE(RowWith(r, "Adding Unemployed variable"), 0);
  // Entry candidates: add1's F for each predictor not entered, in input order.
  const a1s names{"GNP.deflator", "GNP", "Unemployed", "Armed.Forces", "Population", "Year"};
  const int cand2 = RowWith(r, "Next step entry candidates");
  // The second candidate list is searched from just past the first, so the same header is not
  // found again.
  const int cand3 = RowWith(r, "Next step entry candidates", cand2 + 1);
  std::size_t j = 0;
  for (const std::string& n : names) {
    // Skipping the entered variable keeps j in step with kLongleyCandidatesF2, which holds only
    // the others.
    if (n == "GNP") continue;
    ExpectRelative(r.Number(RowWith(r, n, cand2), 2), kLongleyCandidatesF2[j++], 1e-9, n + " F, step 2");
  }
  j = 0;
  for (const std::string& n : names) {
    if (n == "GNP" || n == "Unemployed") continue;
    ExpectRelative(r.Number(RowWith(r, n, cand3), 2), kLongleyCandidatesF3[j], 1e-9, n + " F, step 3");
    ExpectRelative(r.Number(RowWith(r, n, cand3), 3), kLongleyCandidatesP3[j++], 1e-9, n + " p, step 3");
  }
  // The stop message must come after the step-3 candidates, not merely somewhere in the report.
  EXPECT_GT(RowWith(r, "No further steps meet criterion for entry.", cand3), cand3);
}

// A removal ends the search at once and the final step is the model without it; a removal in the first step
// leaves no model.
TEST_F(RegressionStepwiseTest, RemovalEndsTheSearchFromTheFirstStepOn) {
  PutCsv("mtcars.csv", 0, {1, 2, 3});
  // With retention 0.001, hp's p of 0.00145 in the hp and wt model exceeds the limit. Column 8 of
  // its row flags it, and the final step is wt alone.
  Options = OptionValues({0.05, 0.001});
  const TReport& r = RunToOneReport(DoRegStepwiseFwd);
  const int step2 = RowWith(r, "Step 2");
  ASSERT_GE(step2, 0);
  EXPECT_EQ(r.Text(RowWith(r, "hp", step2), 8), "Exceeds limit. To be removed.");
  const int final = RowWith(r, "Final Step");
  ASSERT_GT(final, step2);
  ExpectModel(r, final, kMtcarsBackward[2]);
  EXPECT_EQ(RowWith(r, "hp", final), -1);
  EXPECT_EQ(RowWith(r, "Step 3"), -1);

  Reports.clear();
  // With retention 1e-12, wt alone has p 1.29e-10, so it is flagged at step 1. No model remains,
  // so there is neither a second step nor a final step.
  Options = OptionValues({0.05, 1e-12});
  const TReport& first = RunToOneReport(DoRegStepwiseFwd);
  EXPECT_EQ(first.Text(RowWith(first, "wt", RowWith(first, "Step 1")), 8), "Exceeds limit. To be removed.");
  EXPECT_GE(RowWith(first, "No further steps meet criterion for entry."), 0);
  EXPECT_EQ(RowWith(first, "Step 2"), -1);
  EXPECT_EQ(RowWith(first, "Final Step"), -1);
}

TEST_F(RegressionStepwiseTest, BackwardEliminatesTheSmallestPartialCorrelation) {
  // Each data set carries its expected path. Steps and Partials refer to the constants above, and
  // Eliminations lists the messages in the order the predictors go.
  const struct {
    const char* File;
    std::size_t Dep;
    std::vector<std::size_t> Cols;
    const std::vector<TStepModel>& Steps;
    const std::vector<std::vector<double>>& Partials;
    std::vector<std::string> Eliminations;
  } sets[] = {{"mtcars.csv", 0, {1, 2, 3}, kMtcarsBackward, kMtcarsPartials,
               {"#3 variable (qsec) eliminated", "#1 variable (hp) eliminated"}},
              {"longley_full.csv", 6, {0, 1, 2, 3, 4, 5}, kLongleyBackward, kLongleyPartials,
               {"#1 variable (GNP.deflator) eliminated", "#4 variable (Population) eliminated",
                "#1 variable (GNP) eliminated", "#2 variable (Armed.Forces) eliminated",
                "#1 variable (Unemployed) eliminated"}}};
  for (const auto& set : sets) {
    Reports.clear();
    Boxes.clear();
    PutCsv(set.File, set.Dep, set.Cols);
    DoRegStepwiseBck(Context());
    ASSERT_EQ(Reports.size(), 1u) << set.File;
    const TReport& r = Reports[0];
    EXPECT_EQ(Boxes.count(), 0u) << set.File;
    int from = 0;
    for (std::size_t s = 0; s < set.Steps.size(); ++s) {
      const int step = RowWith(r, "Step " + std::to_string(s + 1), from);
      ASSERT_GE(step, 0) << set.File << " step " << s + 1;
      ExpectModel(r, step, set.Steps[s]);
      const int partial = RowWith(r, "Partial Correlations", step);
      for (std::size_t i = 0; i < set.Steps[s].Vars.size(); ++i)
        ExpectRelative(r.Number(RowWith(r, set.Steps[s].Vars[i], partial), 1), set.Partials[s][i], 1e-9, "partial");
      // Moving from to the current step's partial block makes the next "Step n" and its rows be
      // searched below it.
      from = partial;
    }
    for (const std::string& elimination : set.Eliminations) EXPECT_GE(RowWith(r, elimination), 0) << elimination;
    // The path must end with its last expected model; no further step may appear.
    EXPECT_EQ(RowWith(r, "Step " + std::to_string(set.Steps.size() + 1)), -1) << set.File;
  }
}

// A perfect fit: no standard error can be estimated, so t and p are NaN (not p = 0) and nothing is removed.
TEST_F(RegressionStepwiseTest, InestimableErrorGivesNaNNotZero) {
  Rows.clear();
  // y = 2a + 3 exactly, so the residual variance is zero once a has entered.
  AddNumericRow({{5, 7, 9, 11, 13, 15}}, {"y"});  // 2 a + 3
  AddNumericRow({{1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}}, {"a", "b"});
  Options = OptionValues({0.05, 0.1});
  DoRegStepwiseFwd(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_TRUE(spy_->Logged.empty());
  const TReport& r = Reports[0];
  const int row = RowWith(r, "a", RowWith(r, "Step 1"));
  ASSERT_GE(row, 0);
  ExpectRelative(r.Number(row, 2), 2, 1e-12, "B");
  // SE, t and p must be NaN, not 0. Column 8 must stay empty, so a is not flagged for removal.
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, row, 3)));
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, row, 4)));
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, row, 5)));
  EXPECT_FALSE(r.Has(row, 8));
  ExpectRelative(r.Number(RowWith(r, "Constant", row), 1), 3, 1e-12, "constant");
  EXPECT_GE(RowWith(r, "No further steps meet criterion for entry."), 0);
  EXPECT_GE(RowWith(r, "Final Step"), 0);
  ASSERT_GE(Boxes.count(), 1u);
  // The fit still writes a report and also raises this box, the first of possibly several.
  EXPECT_EQ(Boxes.boxes()[0].text, "GLM Error: Error in computing variance estimate!");
}

TEST_F(RegressionStepwiseTest, ZeroVarianceAndBadOptions) {
  Rows.clear();
  AddNumericRow({{1, 3, 2, 5, 4}}, {"y"});
  // b is the constant 2. The correlations involving b cannot be computed, so the report carries a
  // note and one box ends the run.
  AddNumericRow({{1, 2, 3, 4, 5}, {2, 2, 2, 2, 2}}, {"a", "b"});
  Options = OptionValues({0.05, 0.1});
  DoRegStepwiseFwd(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_GE(RowWith(Reports[0], "One or more correlations could not be computed due to zero variance of a variable."),
            0);
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "Zero variance found for a variable - terminating procedure!");

  // 1.5 lies outside the range of a probability, and "x" is not a number. Each must be refused
  // with no report.
  for (const auto& [options, message] :
       {std::pair{std::vector<TVariant>{1.5, 0.1}, "Incorrect value of 'Minimum Probability To Enter' : '1.5'."},
        std::pair{std::vector<TVariant>{0.05, std::string("x")},
                  "Incorrect value of 'Minimum Probability To Retain' : 'x'."}}) {
    Reports.clear();
    Boxes.clear();
    Options = OptionValues(options);
    DoRegStepwiseFwd(Context());
    EXPECT_TRUE(Reports.empty());
    ASSERT_EQ(Boxes.count(), 1u);
    EXPECT_EQ(Boxes.last().text, message);
  }
}


// A step's model computed alone on mtcars' variables: each model of the backward path as lm gives it, with the
// predictors whose probability exceeds the retention limit marked for removal.
TEST(StepwiseModelAlone, MatchesLmOnEachModelOfThePath) {
  const TCsv csv = ReadCsv("mtcars.csv");
  TStepwiseData d;
  // The dependent, column 0, is placed last in X, after the predictors from columns 1, 2 and 3.
  d.X = Columns(csv, {1, 2, 3, 0});
  d.Names = NamesOf(csv, {1, 2, 3, 0});
  d.N = static_cast<std::int32_t>(d.X[0].size());
  // The model is computed from the correlation blocks of these same columns. N is the number of
  // cases.
  d.M = ComputeCorrelationBlocks(d.X).M;
  const struct {
    a1i Entered;
    a1i Removed;  // with the retention limit 0.1
  } models[] = {{{1, 2, 3}, {1, 3}}, {{1, 2}, {}}, {{2}, {}}};
  for (std::size_t s = 0; s < std::size(models); ++s) {
    const TStepModel& e = kMtcarsBackward[s];
    const TStepwiseModel m = ComputeStepwiseModel(d, models[s].Entered, 0.1);
    ASSERT_TRUE(m.Valid) << s;
    EXPECT_FALSE(m.NoResidualVariance) << s;
    ExpectRelative(static_cast<double>(m.R2), e.R2, 1e-9, "R2");
    ASSERT_EQ(m.Terms.size(), e.Vars.size());
    for (std::size_t i = 0; i < m.Terms.size(); ++i) {
      const TStepwiseTerm& t = m.Terms[i];
      EXPECT_EQ(d.Names[t.Variable], e.Vars[i]);
      EXPECT_TRUE(t.Estimable) << e.Vars[i];
      ExpectRelative(static_cast<double>(t.B), e.B[i], 1e-9, e.Vars[i] + " B");
      ExpectRelative(static_cast<double>(t.SE), e.SE[i], 1e-9, e.Vars[i] + " SE");
      ExpectRelative(static_cast<double>(t.T), e.T[i], 1e-9, e.Vars[i] + " t");
      ExpectRelative(static_cast<double>(t.P), e.P[i], 1e-7, e.Vars[i] + " p");
    }
    ExpectRelative(static_cast<double>(m.Constant), e.Constant, 1e-9, "constant");
    EXPECT_EQ(m.Removed, models[s].Removed) << s;
  }
}
}  // namespace
}  // namespace numbra::test
