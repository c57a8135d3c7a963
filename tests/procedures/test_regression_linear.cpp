// Linear (3001), polynomial (3002) and weighted (3009) regression from input rows to the flushed report, against
// R's lm on data sets R ships (tests/reference/regression_linear.R), including Longley's ill-conditioned data
// and a cubic in raw calendar years, the decided faults as a table of small cases, and the listwise drop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "procedures/regression_core.h"
#include "procedures/regression_linear.h"
#include "procedures/regression_test_support.h"

namespace numbra::test {
namespace {

// R's coefficients and their statistics, the constant last; then the fit statistics.
struct TExpectedFit {
  std::vector<double> Coef, SE, T, P;
  double R2, AdjR2, Sigma, F, PF, SSE;
};

const TExpectedFit kLongley = {
    {0.015061872271372779, -0.035819179292591, -0.02020229803816824, -0.010332268671735891, -0.051104105653579195,
     1.8291514646135503, -3482.2586345958148},
    {0.084914925774767377, 0.033491007772243411, 0.0048839968165170283, 0.0021427416316167573, 0.22607320006937262,
     0.45547849914221344, 890.4203836073757},
    {0.1773760282299916, -1.06951631722104, -4.1364273559406817, -4.8219853104454371, -0.22605114466419476,
     4.0158898127097693, -3.9108029181543209},
    {0.86314083280921983, 0.31268106109271437, 0.0025350917341113947, 0.00094436676416182451, 0.82621179576365378,
     0.0030368033416303623, 0.0035604036637263241},
    0.99547900457729555, 0.99246500762882595, 0.3048540735619657, 330.28533923458622, 4.9840305287249179e-10,
    0.83642405550591969};

const TExpectedFit kMtcars3 = {
    {-0.017822271605542471, -4.358797200162682, 0.51083369424505809, 27.610526858204913},
    {0.014981168848936301, 0.75270039223473884, 0.43922153203755337, 8.4199284765393205},
    {-1.1896449325986933, -5.7908794058437767, 1.1630433778492031, 3.2791878143783393},
    {0.24417624090336706, 3.2172215296398893e-06, 0.25462838102650143, 0.0027845556611021038},
    0.83476776170582967, 0.81706430760288284, 2.5777848825208176, 47.152818701457747, 4.5064110240248436e-11,
    186.05929721548026};

// Without a constant the adjusted R2 is 1 - (1 - R2) n / DFE of the uncentred R2, as R's summary.lm.
const TExpectedFit kMtcarsNoConstant = {{-0.033935259906657682, 6.8404499708353033},
                                        {0.039398115004847814, 1.8942476381929727},
                                        {-0.86134222163882856, 3.6111698559966454},
                                        {0.39588207261503616, 0.0010978385925872534},
                                        0.72642594659534254, 0.70818767636836544, 11.316082457966264,
                                        39.829761131669649, 3.5985171588026621e-09, 3841.6116658647547};

const TExpectedFit kQuadratic = {{-0.21330825994531835, 0.00042081562943270756, 40.409117202858248},
                                 {0.034883865164901072, 9.8444528539645842e-05, 2.7407594429884887},
                                 {-6.1148115020219054, 4.2746472117364611, 14.743766479117433},
                                 {1.1629722360868412e-06, 0.00018892397514186655, 5.234398059470143e-15},
                                 0.75610998853078937, 0.73928998773980936, 3.077345819405974, 44.95302930878956,
                                 1.301107573259029e-09, 274.63166147424732};

const TExpectedFit kWeighted = {{-0.033317138858325067, -3.9090562748298212, 37.602529718243098},
                                {0.010281409149281266, 0.67780612497777226, 1.6238911618672491},
                                {-3.2405226146120389, -5.7672188709684695, 23.155818937400593},
                                {0.0029914501366183435, 3.0219952261089732e-06, 2.9895821588900988e-20},
                                0.82287873469412409, 0.81066347501785674, 47.648352667158072, 67.364817163311898,
                                1.2587087098654811e-11, 65840.599844922224};

const TExpectedFit kWeightedNoConstant = {{-0.029074791860508861, 6.5779010465132215},
                                          {0.036960281017281348, 1.8277014889787},
                                          {-0.78664964281290217, 3.5990018535186956},
                                          {0.43765733063442314, 0.0011342051352860214},
                                          0.72768167218989777, 0.70952711700255766, 2.6527880393017491,
                                          40.082594405691481, 3.3585597112674034e-09, 211.11853144387254};

const TExpectedFit kDropped = {{-0.03067880507185115, -3.9905988456465336, 37.55907933497091},
                               {0.0095728718112498001, 0.65149860731668041, 1.6573678262647455},
                               {-3.2047650565839798, -6.1252607462701505, 22.661885152928797},
                               {0.0034580080645011117, 1.5218897181036247e-06, 4.1935994172594917e-19},
                               0.82804342875270875, 0.81530590495661315, 2.628536958278052, 65.00819484290372,
                               4.7659939589852223e-11, 186.5485766079081};

constexpr double kDigits9 = 1e-9;

class RegressionLinearTest : public ContextProcedureTest {
 protected:
  // Checks the statistics block, the analysis of variance and the coefficient table (rows named by Names, the
  // constant's row when Constant) of a report. Coefficient rows with an empty expected vector are skipped.
  void ExpectFit(const TReport& r, const TExpectedFit& e, const a1s& Names, bool Constant, double Tol,
                 const std::vector<bool>& Compare = {}) {
    ExpectRelative(r.Number(RowWith(r, "R-square"), 1), e.R2, Tol, "R2");
    if (!std::isnan(e.AdjR2)) ExpectRelative(r.Number(RowWith(r, "Adjusted R-square"), 1), e.AdjR2, Tol, "adj R2");
    ExpectRelative(r.Number(RowWith(r, "Standard Error"), 1), e.Sigma, Tol, "sigma");
    const int anova = RowWith(r, "Regression");
    ASSERT_GE(anova, 0);
    ExpectRelative(r.Number(anova, 4), e.F, Tol, "F");
    ExpectRelative(r.Number(anova, 5), e.PF, 1e-6, "p of F");
    ExpectRelative(r.Number(RowWith(r, "Residual", anova), 2), e.SSE, Tol, "SSE");
    for (std::size_t i = 0; i <= Names.size(); ++i) {
      if (i == Names.size() && !Constant) break;
      if (!Compare.empty() && !Compare[i]) continue;
      const std::string label = i < Names.size() ? Names[i] : "Intercept";
      const int row = RowWith(r, label, anova);
      ASSERT_GE(row, 0) << label;
      ExpectRelative(r.Number(row, 1), e.Coef[i], Tol, label + " b");
      ExpectRelative(r.Number(row, 2), e.SE[i], Tol, label + " SE");
      ExpectRelative(r.Number(row, 5), e.T[i], Tol, label + " t");
      ExpectRelative(r.Number(row, 6), e.P[i], 1e-7, label + " p");
    }
  }
  void PutRows(const a1d& Y, const a2d& X, const a1s& XNames, const std::string& YName = "y") {
    Rows.clear();
    AddNumericRow({Y}, {YName});
    AddNumericRow(X, XNames);
  }
};

TEST_F(RegressionLinearTest, LongleyKeepsNineDigits) {
  const TCsv csv = ReadCsv("longley_full.csv");
  const std::vector<std::size_t> cols{0, 1, 2, 3, 4, 5};
  PutRows(csv.Numbers(6), Columns(csv, cols), NamesOf(csv, cols), "Employed");
  Options = OptionValues({false, false, false});
  DoRegLin(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  const TReport& r = Reports[0];
  EXPECT_EQ(r.SheetName, "$qnt.reg.lin");
  ExpectFit(r, kLongley, NamesOf(csv, cols), true, kDigits9);
  EXPECT_EQ(r.Number(RowWith(r, "Total Number Of Cases"), 1), 16);
  // The residual table: 16 cases numbered from 1, residuals that add up to the SSE.
  const int header = RowWith(r, "Observation");
  ASSERT_GE(header, 0);
  double sse = 0;
  for (int t = 0; t < 16; ++t) {
    EXPECT_EQ(r.Number(header + 1 + t, 0), t + 1);
    sse += r.Number(header + 1 + t, 2) * r.Number(header + 1 + t, 2);
  }
  ExpectRelative(sse, kLongley.SSE, 1e-9, "sum of squared residuals");
}

TEST_F(RegressionLinearTest, MatchesLmWithAndWithoutConstant) {
  const TCsv csv = ReadCsv("mtcars.csv");
  PutRows(csv.Numbers(0), Columns(csv, {1, 2, 3}), NamesOf(csv, {1, 2, 3}), "mpg");
  Options = OptionValues({false, false, false});
  DoRegLin(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ExpectFit(Reports[0], kMtcars3, NamesOf(csv, {1, 2, 3}), true, kDigits9);
  // The equation banner and the H0 column at the default 5 % level.
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Text(RowWith(r, "mpg = 27.6105 - 0.0178 * hp - 4.3588 * wt + 0.5108 * qsec"), 0),
            "mpg = 27.6105 - 0.0178 * hp - 4.3588 * wt + 0.5108 * qsec");
  EXPECT_GE(RowWith(r, "H0 (5%) rejected?", 0, 7), 0);
  EXPECT_EQ(r.Text(RowWith(r, "wt"), 7), "Yes");
  EXPECT_EQ(r.Text(RowWith(r, "qsec"), 7), "No");

  Reports.clear();
  PutRows(csv.Numbers(0), Columns(csv, {1, 2}), NamesOf(csv, {1, 2}), "mpg");
  Options = OptionValues({false, false, true});
  DoRegLin(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ExpectFit(Reports[0], kMtcarsNoConstant, NamesOf(csv, {1, 2}), false, kDigits9);
  const TReport& z = Reports[0];
  const int constant = RowWith(z, "Intercept");
  EXPECT_EQ(z.Number(constant, 1), 0);
  EXPECT_FALSE(z.Has(constant, 2));
  EXPECT_EQ(z.Number(RowWith(z, "Residual", RowWith(z, "Regression")), 1), 30);  // n - k
  EXPECT_GE(RowWith(z, "mpg = - 0.0339 * hp + 6.8404 * wt"), 0);
}

TEST_F(RegressionLinearTest, BlankInAnyColumnDropsTheObservation) {
  const TCsv csv = ReadCsv("mtcars.csv");
  a1d y = csv.Numbers(0);
  a2d x = Columns(csv, {1, 2});
  y[2] = kNaN;     // row 3: a blank dependent
  x[1][6] = kNaN;  // row 7: a blank predictor
  PutRows(y, x, {"hp", "wt"}, "mpg");
  Options = OptionValues({false, false, false});
  DoRegLin(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ExpectFit(Reports[0], kDropped, {"hp", "wt"}, true, kDigits9);
  EXPECT_EQ(Reports[0].Number(RowWith(Reports[0], "Total Number Of Cases"), 1), 30);
}

TEST_F(RegressionLinearTest, ChartsOfResidualsAndLineFits) {
  const TCsv csv = ReadCsv("mtcars.csv");
  PutRows(csv.Numbers(0), Columns(csv, {1, 2}), NamesOf(csv, {1, 2}), "mpg");
  Options = OptionValues({true, true, false});
  DoRegLin(Context());
  ASSERT_EQ(Reports.size(), 1u);
  const auto& charts = Reports[0].Charts;
  ASSERT_EQ(charts.size(), 4u);
  EXPECT_EQ(charts[0].Title, "Residuals [hp]");
  EXPECT_EQ(charts[1].Title, "Residuals [wt]");
  EXPECT_EQ(charts[2].Title, "Predicted Y [hp]");
  EXPECT_EQ(charts[0].Series[0].Kind, serScatter);
  EXPECT_EQ(charts[0].Series[0].X, csv.Numbers(1));
  ASSERT_EQ(charts[2].Series.size(), 2u);
  EXPECT_EQ(charts[2].Series[0].Kind, serScatterLines);
  EXPECT_TRUE(std::is_sorted(charts[2].Series[0].X.begin(), charts[2].Series[0].X.end()));
  EXPECT_EQ(charts[2].Series[1].Name, "Y");
  // The residual axis is widened from the residuals' range and holds them all.
  for (double e : charts[0].Series[0].Y) {
    EXPECT_LE(charts[0].ValueAxis.Min, e);
    EXPECT_GE(charts[0].ValueAxis.Max, e);
  }
  EXPECT_EQ(charts[1].Rect.Top, charts[0].Rect.Top + 20);
}

TEST_F(RegressionLinearTest, PolynomialMatchesLmOnRawPowers) {
  const TCsv csv = ReadCsv("mtcars.csv");
  Rows.clear();
  AddNumericRow({csv.Numbers(0)}, {"mpg"});
  AddNumericRow({csv.Numbers(1)}, {"hp"});
  Options = OptionValues({std::int32_t{2}, false, false});
  const TReport& r = RunToOneReport(DoRegPol);
  EXPECT_EQ(r.SheetName, "$qnt.reg.pol");
  ExpectFit(r, kQuadratic, {"hp", "hp**2"}, true, kDigits9);
  EXPECT_GE(RowWith(r, "mpg = + 40.4091 - 0.2133 * hp + 0.0004 * hp**2"), 0);
  EXPECT_EQ(r.Number(RowWith(r, "Regression"), 1), 2);  // integer degrees of freedom
  EXPECT_TRUE(r.At(RowWith(r, "Regression"), 1).IsInteger());
}

// A cubic in raw calendar years (1947..1962): R's own fit drops the cubic as collinear; the statistics that do
// not depend on the origin of x are compared with R's fit on Year - 1954.
TEST_F(RegressionLinearTest, CubicInRawYearsKeepsNineDigits) {
  const TCsv csv = ReadCsv("longley_full.csv");
  Rows.clear();
  AddNumericRow({csv.Numbers(6)}, {"Employed"});
  AddNumericRow({csv.Numbers(5)}, {"Year"});
  Options = OptionValues({std::int32_t{3}, true, true});
  DoRegPol(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  const TExpectedFit shifted = {
      {0.81951577378589802, -0.0024690827748102355, -0.0025911063480723129, 65.043242795903794},
      {0.12161708436387068, 0.012656333711646898, 0.0029725291785694411, 0.34015658107695745},
      {6.7384921951751302, -0.19508673136028962, -0.87168407521547298, 191.21559427124043},
      {2.0779166843142399e-05, 0.84858913940940472, 0.40048490104630974, 2.8140111841178884e-22},
      0.94801947311087509, 0.93502434138859392, 0.89521209100685695, 72.951894091647972, 5.6545740557949376e-08,
      9.6168562546184297};
  ExpectFit(Reports[0], shifted, {"Year", "Year**2", "Year**3"}, true, kDigits9, {false, false, true, false});
  EXPECT_EQ(Reports[0].Charts.size(), 2u);
}

// Degree 6 in raw calendar years 1900, 1905, ..., 2000: the powers are formed on x centred and scaled, and the
// coefficients, their errors and tests are reported for the years as given, as exact least squares on the raw
// powers gives them (tests/reference/regression_exact.py; R's lm drops the high powers). It was refused, "year**6"
// being a linear combination of the lower powers.
TEST_F(RegressionLinearTest, DegreeSixInRawYearsIsFitted) {
  a1d years;
  for (int v = 1900; v <= 2000; v += 5) years.push_back(v);
  const a1d y{12.5, 14.25, 13.75, 16.5, 18.25, 17.5, 19.75, 22.5, 21.25, 24.5, 26.75,
              25.5, 28.25, 31.5, 30.75, 33.25, 36.5, 35.75, 38.25, 41.5, 40.25};
  Rows.clear();
  AddNumericRow({y}, {"y"});
  AddNumericRow({years}, {"year"});
  Options = OptionValues({std::int32_t{6}, false, false});
  DoRegPol(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Boxes.count(), 0u);
  const TExpectedFit exact = {
      {57648695.827050539, -74140.270824282294, 50.850137831722714, -0.019616754735778539, 4.0358538322328873e-6,
       -3.4594490393835303e-10, -18676183976.988662},
      {122186502.67407949, 156686.41746302937, 107.15495479497557, 0.041218269633100319, 8.4555147458552502e-6,
       7.2269188591930979e-10, 39698850895.481728},
      {0.47180903426643432, -0.47317611841993843, 0.47454770457433896, -0.47592378113867522, 0.47730433374398576,
       -0.47868934282870664, -0.47044646269885526},
      {0.64433215868075168, 0.6433805559133357, 0.64242647152496693, 0.64146992139387219, 0.64051092334947915,
       0.63954949884102007, 0.64528126467226069},
      0.98803199498220165, kNaN, std::sqrt(20.089151279875805 / 14), 192.63093430051965, 1.2396862450464748e-12,
      20.089151279875805};
  ExpectFit(Reports[0], exact, {"year", "year**2", "year**3", "year**4", "year**5", "year**6"}, true, kDigits9);
}

// A degree the values of x cannot carry: the message says the powers of x are too collinear and which degree
// they allow, and nothing is written.
TEST_F(RegressionLinearTest, PowersTooCollinearForTheDegree) {
  const struct {
    a1d X;
    std::int32_t Degree;
    const char* Message;
  } cases[] = {
      {{1, 1, 2, 2, 3, 3}, 3,  // three distinct values: z^3 is a combination of 1, z and z^2
       "The powers of 'x' are too collinear to fit a polynomial of degree 3: the highest degree its values allow is "
       "2 - terminating procedure!"},
      {{-1, 1, -1, 1, -1, 1}, 2,  // z^2 is constant
       "The powers of 'x' are too collinear to fit a polynomial of degree 2: the highest degree its values allow is "
       "1 - terminating procedure!"},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    AddNumericRow({{1, 3, 2, 5, 4, 6}}, {"y"});
    AddNumericRow({c.X}, {"x"});
    Options = OptionValues({c.Degree, false, false});
    DoRegPol(Context());
    EXPECT_TRUE(Reports.empty()) << c.Degree;
    ASSERT_EQ(Boxes.count(), 1u) << c.Degree;
    EXPECT_EQ(Boxes.last().text, c.Message);
  }
}

TEST_F(RegressionLinearTest, WeightedMatchesLmWithWeights) {
  const TCsv csv = ReadCsv("mtcars.csv");
  const a1s names = NamesOf(csv, {1, 2});
  for (const auto& [power, zero, expected] :
       {std::tuple{2.0, false, &kWeighted}, std::tuple{-1.0, true, &kWeightedNoConstant}}) {
    Reports.clear();
    PutRows(csv.Numbers(0), Columns(csv, {1, 2}), names, "mpg");
    AddNumericRow({csv.Numbers(3)}, {"qsec"});
    Options = OptionValues({power, zero});
    DoRegWLS(Context());
    ASSERT_EQ(Reports.size(), 1u) << power;
    EXPECT_EQ(Reports[0].SheetName, "$qnt.reg.wls");
    ExpectFit(Reports[0], *expected, names, !zero, kDigits9);
  }
}

TEST_F(RegressionLinearTest, WeightOneIsTheUnweightedFit) {
  const TCsv csv = ReadCsv("mtcars.csv");
  PutRows(csv.Numbers(0), Columns(csv, {1, 2, 3}), NamesOf(csv, {1, 2, 3}), "mpg");
  AddNumericRow({a1d(32, 5.0)}, {"w"});
  Options = OptionValues({0.0, false});  // power 0: every weight 1
  DoRegWLS(Context());
  ASSERT_EQ(Reports.size(), 1u);
  ExpectFit(Reports[0], kMtcars3, NamesOf(csv, {1, 2, 3}), true, kDigits9);
  // The means block shows the plain means.
  ExpectRelative(Reports[0].Number(RowWith(Reports[0], "mpg"), 1), 20.090625, 1e-12, "mean of mpg");
}

// Singularity is judged by the QR's pivots, not by the determinant's units: stackloss's predictors in thousands
// give lm's fit and no singular-matrix warning, in the linear and the weighted fit.
TEST_F(RegressionLinearTest, SingularityDoesNotDependOnUnits) {
  const TCsv csv = ReadCsv("stackloss.csv");
  a2d x = Columns(csv, {0, 1, 2});
  for (a1d& column : x)
    for (double& v : column) v /= 1000;
  const a1s names = NamesOf(csv, {0, 1, 2});
  const double coef[] = {715.64020048528312, 1295.2861243885711, -152.12251914865121, -39.919674420124068};
  const double se[] = {134.85818535537197, 368.02426527270336, 156.29404324862111, 11.895996850644245};
  for (int procedure : {1, 9}) {
    Reports.clear();
    Boxes.clear();
    PutRows(csv.Numbers(3), x, names, "stack.loss");
    if (procedure == 9) {
      AddNumericRow({a1d(21, 1.0)}, {"w"});
      Options = OptionValues({1.0, false});
      DoRegWLS(Context());
    } else {
      Options = OptionValues({false, false, false});
      DoRegLin(Context());
    }
    ASSERT_EQ(Reports.size(), 1u) << procedure;
    EXPECT_EQ(Boxes.count(), 0u) << procedure;
    const TReport& r = Reports[0];
    EXPECT_EQ(RowWith(r, "Warning(s):"), -1) << procedure;
    EXPECT_EQ(RowWith(r, "Analysis Error: Matrix is singular!"), -1) << procedure;
    const int anova = RowWith(r, "Regression");
    for (int i = 0; i < 4; ++i) {
      const std::string label = i < 3 ? names[i] : "Intercept";
      const int row = RowWith(r, label, anova);
      ExpectRelative(r.Number(row, 1), coef[i], kDigits9, label + " b");
      ExpectRelative(r.Number(row, 2), se[i], kDigits9, label + " SE");
    }
  }
}

// Nearly collinear predictors that pass the singularity test (x2 = 2 x1 + 1e-7 d, relative pivot 3.9e-8): the
// constant's error, t, p and limits are those of exact least squares (tests/reference/regression_exact.py), in
// the plain and the weighted fit. The quadratic form 1/n + mx' (X'X)^-1 mx was 3e-5 off.
TEST_F(RegressionLinearTest, NearlyCollinearConstantErrorIsExact) {
  const a1d y{154.25, 156.5, 157, 158.75, 160, 161.5, 163.25, 163.75};
  const a2d x{{101, 102.5, 103, 104.25, 105, 106.75, 107, 108.5},
              {202.0000001, 204.9999998, 206.0, 208.5000003, 209.9999999, 213.5000002, 213.9999997, 217.0}};
  const struct {
    int Procedure;
    double Coef, SE, T, P;  // of the constant
  } cases[] = {
      {1, 23.689679894463428, 6.4658012898581949, 3.6638428606863325, 0.014536455586402042},
      {9, 20.625396720249274, 6.0870214913308512, 3.3884218660348098, 0.019494731318326591},
  };
  for (const auto& c : cases) {
    Reports.clear();
    PutRows(y, x, {"x1", "x2"});
    if (c.Procedure == 9) {
      AddNumericRow({{1, 2, 1, 0.5, 1.5, 1, 2, 1}}, {"w"});
      Options = OptionValues({1.0, false});
      DoRegWLS(Context());
    } else {
      Options = OptionValues({false, false, false});
      DoRegLin(Context());
    }
    ASSERT_EQ(Reports.size(), 1u) << c.Procedure;
    const TReport& r = Reports[0];
    const int row = RowWith(r, "Intercept", RowWith(r, "Regression"));
    ASSERT_GE(row, 0) << c.Procedure;
    ExpectRelative(r.Number(row, 1), c.Coef, 1e-9, "constant");
    ExpectRelative(r.Number(row, 2), c.SE, 1e-9, "constant's SE");
    ExpectRelative(r.Number(row, 5), c.T, 1e-9, "constant's t");
    ExpectRelative(r.Number(row, 6), c.P, 1e-8, "constant's p");
    const double tCrit = r.Number(RowWith(r, "T (5%)"), 1);
    ExpectRelative(r.Number(row, 3), c.Coef - tCrit * c.SE, 1e-9, "LCL");
  }
}

// The decided faults: each case shows its message, and a fit that cannot be made writes no report.
TEST_F(RegressionLinearTest, FaultsGiveAClearMessageAndNoFit) {
  const a1d y{1, 3, 2, 5, 4, 6};
  const a1d x1{1, 2, 3, 4, 5, 6};
  const a1d x2{2, 1, 4, 3, 6, 5};
  const struct {
    const char* Name;
    a1d Y;
    a2d X;
    const char* Message;  // empty: a report is written
  } cases[] = {
      {"collinear", y, {x1, x2, {3, 3, 7, 7, 11, 11}},
       "The independent variable 'X3' is a linear combination of the variables before it (collinear predictors) - "
       "terminating procedure!"},
      {"constant predictor", y, {x1, {7, 7, 7, 7, 7, 7}},
       "Zero variance found for a variable - terminating procedure!"},
      {"n = k", {1, 3, 2}, {{1, 2, 3}, {2, 1, 4}, {5, 5, 1}},
       "There are fewer observations than coefficients to estimate - terminating procedure!"},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    Rows.clear();
    AddNumericRow({c.Y}, {"y"});
    AddNumericRow(c.X, {});
    Options = OptionValues({false, false, false});
    DoRegLin(Context());
    EXPECT_TRUE(Reports.empty()) << c.Name;
    ASSERT_EQ(Boxes.count(), 1u) << c.Name;
    EXPECT_EQ(Boxes.last().text, c.Message) << c.Name;
  }
}

// n = k + 1: no residual degrees of freedom. The fit is exact and reported; what needs them is NaN.
TEST_F(RegressionLinearTest, NoResidualDegreesOfFreedomGiveNaN) {
  PutRows({1, 3, 2}, {{1, 2, 3}, {2, 1, 5}}, {"a", "b"});
  Options = OptionValues({false, false, false});
  const TReport& r = RunToOneReport(DoRegLin);
  EXPECT_GE(RowWith(r, "GLM Error: Error in computing variance estimate!"), 0);
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, RowWith(r, "Adjusted R-square"), 1)));
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, RowWith(r, "Regression"), 4)));
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, RowWith(r, "a", RowWith(r, "Regression")), 5)));
  EXPECT_EQ(r.Number(RowWith(r, "Standard Error"), 1), 0);
}

// A perfect polynomial fit: residual SD 0, the t values NaN, no division fault.
TEST_F(RegressionLinearTest, PerfectPolynomialFitGivesNaNT) {
  a1d x{1, 2, 3, 4, 5, 6}, y;
  for (double v : x) y.push_back(1 - 2 * v + 0.5 * v * v);
  Rows.clear();
  AddNumericRow({y}, {"Y"});
  AddNumericRow({x}, {"X"});
  Options = OptionValues({std::int32_t{2}, false, false});
  const TReport& r = RunToOneReport(DoRegPol);
  EXPECT_TRUE(spy_->Logged.empty());
  EXPECT_GE(RowWith(r, "Y = + 1.0000 - 2.0000 * X + 0.5000 * X**2"), 0);
  EXPECT_TRUE(std::isnan(NumberOrNaN(r, RowWith(r, "X**2", RowWith(r, "Regression")), 5)));
  ExpectRelative(r.Number(RowWith(r, "R-square"), 1), 1, 1e-15, "R2");
}

TEST_F(RegressionLinearTest, RefusedOptionsAndWeights) {
  const a1d y{1, 3, 2, 5, 4, 6}, x{1, 2, 3, 4, 5, 6};
  const struct {
    const char* Name;
    int Procedure;  // 2 polynomial, 9 weighted
    std::vector<TVariant> Options;
    a1d W;
    const char* Message;
  } cases[] = {
      {"degree 1", 2, {std::int32_t{1}, false, false}, {}, "Incorrect value of 'Degree of polynomial' : '1'."},
      {"degree 101", 2, {std::int32_t{101}, false, false}, {}, "Incorrect value of 'Degree of polynomial' : '101'."},
      {"negative weight", 9, {1.0, false}, {1, 1, -2, 1, 1, 1},
       "The weight of case 3 (-2) raised to the power 1 is not a positive finite number: the weights cannot be used."},
      {"zero weight, negative power", 9, {-1.0, false}, {1, 0, 1, 1, 1, 1},
       "The weight of case 2 (0) raised to the power -1 is not a positive finite number: the weights cannot be used."},
      {"power not a number", 9, {std::string("abc"), false}, {1, 1, 1, 1, 1, 1},
       "Incorrect value of 'Power (for Weight variable)' : 'abc'."},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Boxes.clear();
    PutRows(y, {x}, {"x"});
    if (c.Procedure == 9) AddNumericRow({c.W}, {"w"});
    Options = OptionValues(c.Options);
    if (c.Procedure == 2) {
      DoRegPol(Context());
    } else {
      DoRegWLS(Context());
    }
    EXPECT_TRUE(Reports.empty()) << c.Name;
    ASSERT_EQ(Boxes.count(), 1u) << c.Name;
    EXPECT_EQ(Boxes.last().text, c.Message) << c.Name;
  }
  // Degree 100 is accepted: with six cases it is refused for too few observations, not as an option.
  Boxes.clear();
  Rows.clear();
  AddNumericRow({y}, {"y"});
  AddNumericRow({x}, {"x"});
  Options = OptionValues({std::int32_t{100}, false, false});
  DoRegPol(Context());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text, "There are fewer observations than coefficients to estimate - terminating procedure!");
}


// The fit's coefficients, their statistics and the fit statistics of a record, against R.
void ExpectRecord(const qnt_lin_reg_data& d, const TExpectedFit& e, bool Constant, const std::string& What) {
  ASSERT_EQ(d.Failure, TFitFailure::None) << What;
  ExpectRelative(static_cast<double>(d.R2), e.R2, kDigits9, What + " R2");
  ExpectRelative(static_cast<double>(d.AdjR2), e.AdjR2, kDigits9, What + " adj R2");
  ExpectRelative(static_cast<double>(d.StdError), e.Sigma, kDigits9, What + " sigma");
  ExpectRelative(static_cast<double>(d.FStat), e.F, kDigits9, What + " F");
  ExpectRelative(static_cast<double>(d.ProbF), e.PF, 1e-6, What + " p of F");
  ExpectRelative(static_cast<double>(d.SSE), e.SSE, kDigits9, What + " SSE");
  const std::size_t k = static_cast<std::size_t>(d.PredictorCount);
  for (std::size_t i = 0; i <= k; ++i) {
    if (i == k && !Constant) break;
    const std::size_t j = i < k ? i : e.Coef.size() - 1;  // the constant comes last in both
    ExpectRelative(d.Coefficients[i], e.Coef[j], kDigits9, What + " b");
    ExpectRelative(d.CoefStdErrors[i], e.SE[j], kDigits9, What + " SE");
    ExpectRelative(d.CoefT[i], e.T[j], kDigits9, What + " t");
    ExpectRelative(d.CoefP[i], e.P[j], 1e-7, What + " p");
  }
}

// The compute steps of 3001, 3002 and 3009 alone, on mtcars: the records hold lm's fits.
TEST(LinearFitsAlone, MatchLm) {
  const TCsv csv = ReadCsv("mtcars.csv");
  TRegressionInput in;
  in.Y = csv.Numbers(0);
  in.X = Columns(csv, {1, 2, 3});
  const TLinearRegression linear = ComputeLinearRegression(in, false);
  ExpectRecord(linear.Fit, kMtcars3, true, "3001");
  EXPECT_TRUE(linear.Warnings.empty());
  EXPECT_EQ(linear.Fit.UnestimableCount, 0);

  const TPolynomialRegression quadratic = ComputePolynomialRegression(csv.Numbers(1), "hp", in.Y, 2);
  EXPECT_EQ(quadratic.PowerFailure, TFitFailure::None);
  EXPECT_FALSE(quadratic.Fault);
  EXPECT_EQ(quadratic.Names, (a1s{"hp", "hp**2"}));
  ExpectRecord(quadratic.Linear.Fit, kQuadratic, true, "3002");

  in.X = Columns(csv, {1, 2});
  in.W = csv.Numbers(3);
  for (const auto& [power, zero, expected] :
       {std::tuple{2.0, false, &kWeighted}, std::tuple{-1.0, true, &kWeightedNoConstant}}) {
    const TWeightedRegression weighted = ComputeWeightedRegression(in, {power, zero});
    EXPECT_EQ(weighted.RefusedCase, -1);
    EXPECT_FALSE(weighted.NoTotalWeight);
    ExpectRecord(weighted.Linear.Fit, *expected, !zero, "3009 power " + std::to_string(power));
  }
}

// What the compute steps leave for the report's boxes: a collinear predictor named by its position, powers too
// collinear for the degree, a refused weight.
TEST(LinearFitsAlone, KeepWhyTheyFailed) {
  TRegressionInput in;
  in.Y = {1, 3, 2, 5, 4, 6};
  in.X = {{1, 2, 3, 4, 5, 6}, {2, 4, 6, 8, 10, 12}};
  const TLinearRegression collinear = ComputeLinearRegression(in, false);
  EXPECT_EQ(collinear.Fit.Failure, TFitFailure::Collinear);
  EXPECT_EQ(collinear.Fit.FailedColumn, 1);

  const TPolynomialRegression powers = ComputePolynomialRegression({1, 1, 2, 2, 3, 3}, "x", in.Y, 3);
  EXPECT_EQ(powers.PowerFailure, TFitFailure::Collinear);
  EXPECT_EQ(powers.PowerFailedColumn, 2);

  in.X.pop_back();
  in.W = {1, 1, -1, 1, 1, 1};
  const TWeightedRegression refused = ComputeWeightedRegression(in, {0.5, false});
  EXPECT_EQ(refused.RefusedCase, 2);
}
}  // namespace
}  // namespace numbra::test
