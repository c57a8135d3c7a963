// Runs of the correlation, frequency, cross-tabulation and chi-square procedures through `numbra run`, on small
// CSV workbooks the tests write. Expected numbers: tests/reference/chi_square.R and the references named below.
#include "host/numbra_program.h"

namespace {

using namespace numbra::test;

// Hair and eye colour counts (margin.table(HairEyeColor, c(1, 2)) as one line per cell).
const char* kHairEye =
    "Hair,Eye,Freq,Prop\n"
    "Black,Brown,68,0.11486486486486487\nBrown,Brown,119,0.20101351351351351\nRed,Brown,26,0.043918918918918921\n"
    "Blond,Brown,7,0.011824324324324325\nBlack,Blue,20,0.033783783783783786\nBrown,Blue,84,0.14189189189189189\n"
    "Red,Blue,17,0.028716216216216218\nBlond,Blue,94,0.15878378378378377\nBlack,Hazel,15,0.025337837837837839\n"
    "Brown,Hazel,54,0.091216216216216214\nRed,Hazel,14,0.02364864864864865\nBlond,Hazel,10,0.016891891891891893\n"
    "Black,Green,5,0.0084459459459459464\nBrown,Green,29,0.048986486486486486\nRed,Green,14,0.02364864864864865\n"
    "Blond,Green,16,0.027027027027027029\n";

TEST_F(NumbraProgram, ChiSquareTestsOfIndependence) {
  InstallSettings();
  WriteFile("haireye.csv", kHairEye);
  struct TCase {
    const char* Number;
    std::vector<std::string> Rows;
  } cases[] = {{"4003", {"--select", "3=C1:C17"}},
               {"4004", {"--select", "3=D1:D17", "--type", "4=592"}}};
  for (const TCase& c : cases) {
    std::vector<std::string> args = {"run", c.Number, "--workbook", dir_ + "/haireye.csv", "--labels", "--select",
                                     "1=A1:A17", "--select", "2=B1:B17", "--print"};
    args.insert(args.end(), c.Rows.begin(), c.Rows.end());
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << c.Number << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/report-" + std::string(c.Number) + ".xlsx"));
    // chisq.test(correct = FALSE): X-squared = 138.29, df = 9.
    EXPECT_TRUE(Contains(r.out, "Chi-Square\t138.2898")) << r.out;
    EXPECT_TRUE(Contains(r.out, "d.f.\t9")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Row \"Black\"\t20.0000\t68.0000\t5.0000\t15.0000\t108.0000")) << r.out;
  }
  // Raw pairs: the same two label columns give one case per line.
  Result raw = Run({"run", "4002", "--workbook", dir_ + "/haireye.csv", "--labels", "--select", "1=A1:A17",
                    "--select", "2=B1:B17", "--print"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_TRUE(Contains(raw.out, "Row \"Black\"\t1.0000\t1.0000\t1.0000\t1.0000\t4.0000")) << raw.out;
}

// cor, cov (divisor n), the Fechner agreement and the normality tests of mtcars: tests/reference/correlation.R.
TEST_F(NumbraProgram, CorrelationCovarianceAndNormality) {
  InstallSettings();
  const std::string mtcars = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/mtcars.csv";
  struct TCase {
    const char* Number;
    std::vector<std::string> Lines;
  } cases[] = {
      {"1005", {"Correlation Coefficients Matrix", "Sample size\t32\tCritical value (5%)\t2.0423", "-0.7762",
                "wt vs. mpg\t-0.8677"}},
      {"1006", {"hp\t-0.8125\t1.0000"}},
      {"1007", {"mpg\t35.1890", "hp\t-310.7092\t4,553.9648"}},
      {"1008", {"Variable #1 (mpg)", "Kolmogorov-Smirnov/Lilliefor Test\t0.1263\t0.2171", "Shapiro-Wilk W\t0.9476",
                "D'Agostino Omnibus\t2.7141\t0.2574\tAccept Normality"}},
  };
  for (const TCase& c : cases) {
    Result r = Run({"run", c.Number, "--workbook", mtcars, "--labels", "--select", "1=A1:D33", "--print"});
    ASSERT_EQ(r.status, 0) << c.Number << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/report-" + std::string(c.Number) + ".xlsx")) << c.Number;
    for (const std::string& line : c.Lines) EXPECT_TRUE(Contains(r.out, line)) << c.Number << ": " << line << "\n" << r.out;
  }
  // The normality tests with their histograms: native charts in the saved workbook.
  Result charts = Run({"run", "1008", "--workbook", mtcars, "--labels", "--select", "1=A1:B33", "--option", "1=Yes",
                       "--option", "2=Yes", "--out", "n.xlsx"});
  ASSERT_EQ(charts.status, 0) << charts.err;
  const std::string saved = Slurp(dir_ + "/n.xlsx");
  EXPECT_TRUE(Contains(saved, "xl/charts/chart1.xml") && Contains(saved, "xl/charts/chart2.xml"));
}

// mpg, hp, carb and am of mtcars; counts: tests/reference/frequencies.R.
const char* kCars =
    "mpg,hp,carb,am\n21,110,4,1\n21,110,4,1\n22.8,93,1,1\n21.4,110,1,0\n18.7,175,2,0\n18.1,105,1,0\n14.3,245,4,0\n"
    "24.4,62,2,0\n22.8,95,2,0\n19.2,123,4,0\n17.8,123,4,0\n16.4,180,3,0\n17.3,180,3,0\n15.2,180,3,0\n10.4,205,4,0\n"
    "10.4,215,4,0\n14.7,230,4,0\n32.4,66,1,1\n30.4,52,2,1\n33.9,65,1,1\n21.5,97,1,0\n15.5,150,2,0\n15.2,150,2,0\n"
    "13.3,245,4,0\n19.2,175,2,0\n27.3,66,1,1\n26,91,2,1\n30.4,113,2,1\n15.8,264,4,1\n19.7,175,6,1\n15,335,8,1\n"
    "21.4,109,2,1\n";

// The saved workbook holds a native chart part.
bool HasChart(const std::string& File) { return Contains(Slurp(File), "xl/charts/chart1.xml"); }

TEST_F(NumbraProgram, HistogramTakesItsOptionsInTheWindowThatOpensAtOnce) {
  InstallSettings();
  WriteFile("cars.csv", kCars);
  // The Advanced Options window opens with the dialog: the flags set Pareto order there, then the rows are
  // picked and OK pressed.
  Result r = Run({"run", "1014", "--workbook", dir_ + "/cars.csv", "--labels", "--select", "1=B1:B33", "--option",
                  "1=Yes", "--decimals", "2", "--out", "h.xlsx", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasChart(dir_ + "/h.xlsx"));
  const std::string pareto = "Frequency distribution of hp\t\t\t\t\t\nhp\tCount\tCumulative Count\tPercent\t"
                             "Cumulative Percent\t\n52.00 To 105.00\t9.00\t10.00\t0.28\t0.31\t\n105.00 To 150.00\t9.00\t19.00";
  EXPECT_TRUE(Contains(r.out, pareto)) << r.out;
  // The same without flags (the decimals stay as saved): the window's OK alone, bins in their order. Bounds from
  // the data are labelled in the report's number format.
  Result plain = Run({"run", "1014", "--workbook", dir_ + "/cars.csv", "--labels", "--select", "1=B1:B33", "--print"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(Contains(plain.out, "Up To 52.00\t1.00\t1.00")) << plain.out;
  // A script may play that window itself.
  WriteFile("h.script", "item OptsEditor 2 No\nclick frameBottom.btnOk\ncheck cbLabelsInFirstRow on\n"
                        "focus seValues#1\nkey Ctrl+Enter\nselect B1:B33\n");
  Result scripted = Run({"run", "1014", "--workbook", dir_ + "/cars.csv", "--script", dir_ + "/h.script", "--print"});
  ASSERT_EQ(scripted.status, 0) << scripted.err;
  EXPECT_TRUE(Contains(scripted.out, "Up To 52.00\t1.00")) << scripted.out;
  // A bad option text is named.
  Result bad = Run({"run", "1014", "--workbook", dir_ + "/cars.csv", "--select", "1=B1:B33", "--option", "3=x"});
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_TRUE(Contains(bad.err, "--option 3=x")) << bad.err;
}

TEST_F(NumbraProgram, FrequencyTablesAnswerTheQuestion) {
  InstallSettings();
  WriteFile("cars.csv", kCars);
  // Yes: discrete values, by layer of am.
  Result discrete = Run({"run", "1009", "--answer", "yes", "--workbook", dir_ + "/cars.csv", "--labels", "--select",
                         "1=C1:C33", "--select", "3=D1:D33", "--print"});
  ASSERT_EQ(discrete.status, 0) << discrete.err;
  EXPECT_TRUE(Contains(discrete.err, "Do you have discrete data or continuous data?")) << discrete.err;
  EXPECT_TRUE(Contains(discrete.out, "Results for layer #0")) << discrete.out;
  EXPECT_TRUE(Contains(discrete.out, "\n4\t7.0000\t19.0000\t")) << discrete.out;  // carb 4 with am 0
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/report-1009.xlsx"));
  // No: intervals, their number set in the window that opens at once.
  Result continuous = Run({"run", "1009", "--answer", "no", "--workbook", dir_ + "/cars.csv", "--labels", "--select",
                           "1=A1:A33", "--option", "1=5", "--print"});
  ASSERT_EQ(continuous.status, 0) << continuous.err;
  EXPECT_TRUE(Contains(continuous.out, "13.3375 To 19.2125\t14.0000\t17.0000")) << continuous.out;
}

// table(cyl, gear) of mtcars by am, as tests/reference/crosstab.R prints it.
TEST_F(NumbraProgram, CrossTabulation) {
  InstallSettings();
  WriteFile("cars.csv", kCars);
  // carb by am, weighted by hp.
  Result r = Run({"run", "1010", "--workbook", dir_ + "/cars.csv", "--labels", "--select", "1=C1:C33", "--select",
                  "2=D1:D33", "--select", "3=B1:B33", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/report-1010.xlsx"));
  // tapply(hp, list(carb, am), sum): carb 2 gives 807 with am 0 and 365 with am 1.
  EXPECT_TRUE(Contains(r.out, "\tam=0\tam=1\tAll")) << r.out;
  EXPECT_TRUE(Contains(r.out, "carb=2\t807.0000\t365.0000\t1,172.0000")) << r.out;
}

TEST_F(NumbraProgram, HistogramOfFaithfulEruptionsHasNoZeroWidthBin) {
  // Automatic bounds on faithful eruptions (1.6 to 5.1) are the interpolated values, not whole numbers
  // (tests/reference/frequencies.R): no "1 To 1", and More holds the 32 values above 4.667.
  InstallSettings();
  const std::string faithful = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/faithful.csv";
  Result r = Run({"run", "1014", "--workbook", faithful, "--labels", "--select", "1=A1:A273", "--decimals", "3",
                  "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "\nUp To 1.600\t1.000\t1.000\t")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\n2.167 To 3.450\t34.000\t104.000\t")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\nMore\t32.000\t272.000\t")) << r.out;
  EXPECT_FALSE(Contains(r.out, "1 To 1\t")) << r.out;
}

}  // namespace

TEST_F(NumbraProgram, FrequencyWeightThatIsNotANumberNamesItsCell) {
  // The weight of the third case is a text: the error box names its cell and no report counts it as 0, in both
  // variants. A blank weight still counts as 0.
  InstallSettings();
  WriteFile("w.csv", "x,w\n1,2\n2,3\n1,many\n2,1\n");
  for (const char* answer : {"yes", "no"}) {
    SCOPED_TRACE(answer);
    Result r = Run({"run", "1009", "--answer", answer, "--workbook", dir_ + "/w.csv", "--labels", "--select",
                    "1=A1:A5", "--select", "2=B1:B5", "--out", dir_ + "/text-weight.xlsx"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err, "The analysis stopped with an error:")) << r.err;
    EXPECT_TRUE(Contains(r.err, "The frequency weight in cell w!B4 is not a number.")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/text-weight.xlsx"));
  }
  WriteFile("b.csv", "x,w\n1,2\n2,3\n1,\n2,1\n");
  Result blank = Run({"run", "1009", "--answer", "yes", "--workbook", dir_ + "/b.csv", "--labels", "--select",
                      "1=A1:A5", "--select", "2=B1:B5", "--print"});
  ASSERT_EQ(blank.status, 0) << blank.err;
  EXPECT_TRUE(Contains(blank.out, "\n1\t2.0000\t2.0000\t")) << blank.out;
  EXPECT_TRUE(Contains(blank.out, "\n2\t4.0000\t6.0000\t")) << blank.out;
}
