// The three proportion blocks of the chi-square report (4002 one case per pair, 4003 a frequency per pair, 4004
// a proportion per pair and a typed total), every cell with its margins, against R's prop.table on hair and eye
// colour: the Total column and row of each block are figures of their own, not a copy of a neighbour.
// Expected values: tests/reference/proportion_margins.R.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "procedures/chi_square.h"
#include "procedures/procedure_fixture.h"
#include "procedures/report_rows.h"

namespace numbra::test {
namespace {

using TBlock = std::vector<std::vector<double>>;

// Rows Black, Blond, Brown, Red and Total; columns Blue, Brown, Green, Hazel and Total.
const TBlock kRowShares = {
    {0.18518518518518517, 0.62962962962962965, 0.046296296296296294, 0.1388888888888889, 1},
    {0.74015748031496065, 0.055118110236220472, 0.12598425196850394, 0.07874015748031496, 1},
    {0.2937062937062937, 0.41608391608391609, 0.10139860139860139, 0.1888111888111888, 1},
    {0.23943661971830985, 0.36619718309859156, 0.19718309859154928, 0.19718309859154928, 1},
    {0.36317567567567566, 0.3716216216216216, 0.10810810810810811, 0.1570945945945946, 1}};
const TBlock kColumnShares = {
    {0.093023255813953487, 0.30909090909090908, 0.078125, 0.16129032258064516, 0.18243243243243243},
    {0.43720930232558142, 0.031818181818181815, 0.25, 0.10752688172043011, 0.21452702702702703},
    {0.39069767441860465, 0.54090909090909089, 0.453125, 0.58064516129032262, 0.48310810810810811},
    {0.079069767441860464, 0.11818181818181818, 0.21875, 0.15053763440860216, 0.11993243243243243},
    {1, 1, 1, 1, 1}};
const TBlock kTotalShares = {
    {0.033783783783783786, 0.11486486486486487, 0.0084459459459459464, 0.025337837837837839, 0.18243243243243246},
    {0.15878378378378377, 0.011824324324324325, 0.027027027027027029, 0.016891891891891893, 0.21452702702702703},
    {0.14189189189189189, 0.20101351351351351, 0.048986486486486486, 0.091216216216216214, 0.48310810810810811},
    {0.028716216216216218, 0.043918918918918921, 0.02364864864864865, 0.02364864864864865, 0.11993243243243244},
    {0.36317567567567566, 0.37162162162162166, 0.10810810810810811, 0.1570945945945946, 1}};

const a1s kHair = {"Black", "Brown", "Red", "Blond", "Black", "Brown", "Red", "Blond",
                   "Black", "Brown", "Red", "Blond", "Black", "Brown", "Red", "Blond"};
const a1s kEye = {"Brown", "Brown", "Brown", "Brown", "Blue",  "Blue",  "Blue",  "Blue",
                  "Hazel", "Hazel", "Hazel", "Hazel", "Green", "Green", "Green", "Green"};
const a1d kFreq = {68, 119, 26, 7, 20, 84, 17, 94, 15, 54, 14, 10, 5, 29, 14, 16};
constexpr double kCases = 592;

class ProportionMargins : public ContextProcedureTest {
 protected:
  // The block under Heading, every cell with its Total row and column, against R.
  void ExpectBlock(const std::string& Heading, const TBlock& Expected) {
    ASSERT_EQ(Reports.size(), 1u);
    const TReport& r = Reports[0];
    const int heading = RowOf(r, 0, Heading);
    ASSERT_GE(heading, 0) << Heading;
    EXPECT_EQ(r.Text(heading + 1, 5), "Total") << Heading;
    EXPECT_EQ(r.Text(heading + 6, 0), "Total") << Heading;
    for (std::size_t i = 0; i < Expected.size(); ++i)
      for (std::size_t j = 0; j < Expected[i].size(); ++j)
        ExpectRelative(r.Number(heading + 2 + static_cast<int>(i), 1 + static_cast<int>(j)), Expected[i][j], 1e-12,
                       Heading + " row " + std::to_string(i + 1) + ", column " + std::to_string(j + 1));
  }
  void ExpectEveryBlock() {
    ExpectBlock("Row Proportions", kRowShares);
    ExpectBlock("Column Proportions", kColumnShares);
    ExpectBlock("Proportions of Total", kTotalShares);
  }
};

TEST_F(ProportionMargins, OneCasePerPair) {
  a1s hair, eye;
  for (std::size_t k = 0; k < kFreq.size(); ++k)
    for (int n = 0; n < kFreq[k]; ++n) {
      hair.push_back(kHair[k]);
      eye.push_back(kEye[k]);
    }
  AddTextRow(hair);
  AddTextRow(eye);
  DoNPSChiSq_Pre1(Context());
  ExpectEveryBlock();
}

TEST_F(ProportionMargins, AFrequencyPerPair) {
  AddTextRow(kHair);
  AddTextRow(kEye);
  AddNumericRow({kFreq});
  DoNPSChiSq_Pre2(Context());
  ExpectEveryBlock();
}

TEST_F(ProportionMargins, AProportionPerPairAndATypedTotal) {
  AddTextRow(kHair);
  AddTextRow(kEye);
  a1d shares = kFreq;
  for (double& v : shares) v /= kCases;
  AddNumericRow({shares});
  AddTypedRow("592");
  DoNPSChiSq_Pre3(Context());
  ExpectEveryBlock();
}

}  // namespace
}  // namespace numbra::test
