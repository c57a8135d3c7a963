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
    EXPECT_TRUE(Contains(r.out, "Chi-square\t138.2898")) << r.out;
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
}

}  // namespace
