// Procedures 20001 to 20103 from input rows to the flushed report: stacking and unstacking against R's stack and
// unstack, standardizing against scale, and the sampling procedures by structure (sizes, values taken from the
// source, positions, matches, the same sample for the same seed). Expected values: tests/reference/data_management.R.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/lifetime.h"
#include "procedures/data_management.h"
#include "procedures/series_test_support.h"

namespace numbra::test {
namespace {

const a1d kScaleMpg = {0.15088482464765673, 0.15088482464765673, 0.44954344663064727, 0.21725340731054324, -0.23073452566394223, -0.33028739965827203, -0.96078893495569639, 0.71501777728219396, 0.44954344663064727, -0.1477737973353338, -0.38006383665543719, -0.61235387597554125, -0.46302456498404565, -0.81145962396420135, -1.6078826159188422, -1.6078826159188422, -0.89442035229280981, 2.0423894305399291, 1.7105465172254952, 2.2912716155257544, 0.23384555297626516, -0.76168318696703619, -0.81145962396420135, -1.1267103916129133, -0.1477737973353338, 1.1961900015881233, 0.9804921079337412, 1.7105465172254952, -0.71190674996987102, -0.064813069006725343, -0.84464391529564464, 0.21725340731054324};
const a1d kScaleHp = {-0.53509283973021748, -0.53509283973021748, -0.78304045882156181, -0.53509283973021748, 0.41294217444256986, -0.60801861005120106, 1.4339029589363408, -1.2351802348116603, -0.75387015069316832, -0.34548583689565998, -0.34548583689565998, 0.48586794476355349, 0.48586794476355349, 0.48586794476355349, 0.85049679636847164, 0.99634833701043901, 1.2151256479733898, -1.1768396185548735, -1.3810317754536277, -1.1914247726190701, -0.72469984256477493, 0.048313322837651662, 0.048313322837651662, 1.4339029589363408, 0.41294217444256986, -1.1768396185548735, -0.81221076694995531, -0.49133737753762724, 1.7110208861560787, 0.41294217444256986, 2.7465668247140465, -0.54967799379441418};
const a1d kScaleWt = {-0.61039956748153523, -0.34978526910097191, -0.91700462439984554, -0.0022995379268874118, 0.22765425476184517, 0.24809459188973251, 0.36051644609311273, -0.027849959336746485, -0.068730633592521184, 0.22765425476184517, 0.22765425476184517, 0.87152487429029646, 0.52403914311621147, 0.57513998593592963, 2.0775047648356488, 2.255335697848269, 2.1745963661931134, -1.0396466471671693, -1.6375265081578738, -1.4126827997511131, -0.7688121802226624, 0.30941560327339457, 0.22254417047987343, 0.63646099731959171, 0.64157108160156384, -1.3104811141116763, -1.1009676585508312, -1.7417722275100993, -0.048290296464633835, -0.45709703902238036, 0.36051644609311273, -0.44687687045843694};
const a1d kScaleQsec = {-0.77716514545442184, -0.46378082037469126, 0.42600681690525993, 0.89048715586271976, -0.46378082037469126, 1.3269867515094871, -1.1241263625069819, 1.2038714809424504, 2.8267545929624864, 0.25252620837898082, 0.58829512810726314, -0.25112717121344563, -0.13920419797068284, 0.084641748514838688, 0.073449451190562814, -0.016088927403646203, -0.23993487388916773, 0.90727560184913258, 0.37564147894601746, 1.1479099943210689, 1.2094676296045892, -0.54772305030676138, -0.30708865783482497, -1.3647607549789182, -0.44699237438827644, 0.58829512810726314, -0.64285757756310924, -0.53093460432034856, -1.8740102832334817, -1.3143954170196759, -1.8180487966121013, 0.42041066824312301};
const a1d kStackValues = {21, 21, 22.800000000000001, 21.399999999999999, 18.699999999999999, 18.100000000000001, 14.300000000000001, 24.399999999999999, 22.800000000000001, 19.199999999999999, 17.800000000000001, 16.399999999999999, 17.300000000000001, 15.199999999999999, 10.4, 10.4, 14.699999999999999, 32.399999999999999, 30.399999999999999, 33.899999999999999, 21.5, 15.5, 15.199999999999999, 13.300000000000001, 19.199999999999999, 27.300000000000001, 26, 30.399999999999999, 15.800000000000001, 19.699999999999999, 15, 21.399999999999999, 110, 110, 93, 110, 175, 105, 245, 62, 95, 123, 123, 180, 180, 180, 205, 215, 230, 66, 52, 65, 97, 150, 150, 245, 175, 66, 91, 113, 264, 175, 335, 109};
const a1d kStackGroups = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
const a1d kUnstackOJ = {15.199999999999999, 21.5, 17.600000000000001, 9.6999999999999993, 14.5, 10, 8.1999999999999993, 9.4000000000000004, 16.5, 9.6999999999999993, 19.699999999999999, 23.300000000000001, 23.600000000000001, 26.399999999999999, 20, 25.199999999999999, 25.800000000000001, 21.199999999999999, 14.5, 27.300000000000001, 25.5, 26.399999999999999, 22.399999999999999, 24.5, 24.800000000000001, 30.899999999999999, 26.399999999999999, 27.300000000000001, 29.399999999999999, 23};
const a1d kUnstackVC = {4.2000000000000002, 11.5, 7.2999999999999998, 5.7999999999999998, 6.4000000000000004, 10, 11.199999999999999, 11.199999999999999, 5.2000000000000002, 7, 16.5, 16.5, 15.199999999999999, 17.300000000000001, 22.5, 17.300000000000001, 13.6, 14.5, 18.800000000000001, 15.5, 23.600000000000001, 18.5, 33.899999999999999, 25.5, 26.399999999999999, 32.5, 26.699999999999999, 21.5, 23.300000000000001, 29.5};

const TProcedureSetup& SetupOf(std::int32_t Number) {
  for (const TProcedureSetup* s : DataManagementSetups())
    if (s->Number == Number) return *s;
  throw std::out_of_range("no setup");
}

class DataManagementTest : public SeriesContextTest {
 protected:
  void Prepare(std::int32_t Number) { UseDefaults(SetupOf(Number)); }
  void Run(std::int32_t Number) { SetupOf(Number).Run(Context()); }
  const TReport& Only() const {
    EXPECT_EQ(Boxes.count(), 0u) << BoxText();
    return Reports.at(0);
  }
  // One numeric row of the four columns of mtcars.csv with their names.
  void AddMtcars() { AddCsvAsOneRow("mtcars.csv"); }
  // Runs procedure Number on the options and rows that Fill sets after its defaults, and expects the input
  // refused: no report, and the box says Message.
  void ExpectRefused(std::int32_t Number, const std::function<void()>& Fill, const std::string& Message) {
    Reports.clear();
    Boxes.clear();
    Prepare(Number);
    Fill();
    Run(Number);
    EXPECT_TRUE(Reports.empty()) << Message;
    EXPECT_EQ(BoxText(), Message);
  }
  // Column Col from row 1 down while cells are there.
  a1d Column(int Col) const {
    a1d v;
    for (int row = 1; Reports.at(0).Has(row, Col); ++row) v.push_back(Reports[0].Number(row, Col));
    return v;
  }
};

TEST_F(DataManagementTest, StackMatchesR) {
  const TCsv csv = ReadCsv("mtcars.csv");
  Prepare(20001);
  AddNumericRow({csv.Numbers(0), csv.Numbers(1)}, {"mpg", "hp"});
  Run(20001);
  const TReport& r = Only();
  EXPECT_EQ(r.SheetName, "$qnt.data.stackcols");
  EXPECT_EQ(r.Text(0, 0), "Group");
  EXPECT_EQ(r.Text(0, 1), "Value");
  EXPECT_EQ(Column(1), kStackValues);
  for (std::size_t i = 0; i < kStackGroups.size(); ++i)
    EXPECT_EQ(r.Text(1 + static_cast<int>(i), 0), kStackGroups[i] == 1 ? "mpg" : "hp");
  EXPECT_FALSE(r.Has(1 + static_cast<int>(kStackValues.size()), 1));

  // With the option the groups are the column numbers; without labels each column is named by its number.
  Reports.clear();
  Prepare(20001);
  SetOption(0, true);
  AddNumericRow({{1, 2, 3}, {4, 5}}, {"a", "b"});
  Run(20001);
  EXPECT_EQ(Column(0), (a1d{1, 1, 1, 2, 2}));
  Reports.clear();
  Prepare(20001);
  Labels = false;
  AddNumericRow({{1, 2, 3}, {4, 5}});
  Run(20001);
  EXPECT_EQ(Only().Text(4, 0), "Var2");
}

TEST_F(DataManagementTest, UnstackMatchesR) {
  const TCsv csv = ReadCsv("toothgrowth.csv");
  Prepare(20002);
  AddNumericRow({csv.Numbers(0)}, {"len"});
  AddTextRow(csv.Columns[1], "supp");
  Run(20002);
  const TReport& r = Only();
  EXPECT_EQ(r.Text(0, 0), "OJ");
  EXPECT_EQ(r.Text(0, 1), "VC");
  EXPECT_EQ(Column(0), kUnstackOJ);
  EXPECT_EQ(Column(1), kUnstackVC);
}

TEST_F(DataManagementTest, UnstackOrdersAndPairsGroups) {
  for (std::int32_t order : {0, 1}) {
    Reports.clear();
    Prepare(20002);
    SetPick(0, order);
    AddNumericRow({{1, 2, 3, 4, 5, 6, 7}});
    AddTextRow({"b", "a", "B", "c", "a", "b", ""});
    Run(20002);
    const TReport& r = Only();
    // The groups compare without regard to case and keep their first spelling; a value without a group goes.
    const a1s names = order == 0 ? a1s{"a", "b", "c"} : a1s{"c", "b", "a"};
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r.Text(0, j), names[j]);
    EXPECT_EQ(Column(order == 0 ? 0 : 2), (a1d{2, 5}));
    EXPECT_EQ(Column(1), (a1d{1, 3, 6}));
    EXPECT_EQ(Column(order == 0 ? 2 : 0), (a1d{4}));
  }
  // Values and groups pair by position: a missing value drops its group label with it.
  Reports.clear();
  Prepare(20002);
  AddNumericRow({{1, kNaN, 3}});
  AddTextRow({"x", "y", "y"});
  Run(20002);
  EXPECT_EQ(Only().Text(0, 1), "y");
  EXPECT_EQ(Column(1), (a1d{3}));
}

TEST_F(DataManagementTest, StandardizeMatchesScale) {
  Prepare(20003);
  AddMtcars();
  Run(20003);
  const TReport& r = Only();
  EXPECT_EQ(r.SheetName, "$qnt.data.standartize");
  EXPECT_EQ(r.Text(0, 2), "wt");
  const a1d* expected[] = {&kScaleMpg, &kScaleHp, &kScaleWt, &kScaleQsec};
  for (int c = 0; c < 4; ++c) {
    const a1d got = Column(c);
    ASSERT_EQ(got.size(), expected[c]->size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], (*expected[c])[i], 1e-12) << c << " " << i;
  }
}

TEST_F(DataManagementTest, StandardizeMethods) {
  const struct {
    std::int32_t method;
    double a, b;
    a1d values, expected;
  } cases[] = {
      {0, 0, 0, {4, 4, 4}, {kNaN, kNaN, kNaN}},
      {1, 0, 0, {1, 2, 6}, {-2, -1, 3}},
      {2, 0, 0, {2, 4, 6}, {1, 2, 3}},
      {3, 1, 2, {1, 3, 5}, {0, 1, 2}},
      {4, 0, 1, {3, 7, 5}, {0, 1, 0.5}},
      {4, -1, 1, {2, 2}, {kNaN, kNaN}},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Prepare(20003);
    SetPick(0, c.method);
    SetOption(1, c.a);
    SetOption(2, c.b);
    AddNumericRow({c.values}, {"x"});
    Run(20003);
    const a1d got = Column(0);
    ASSERT_EQ(got.size(), c.expected.size()) << c.method;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::isnan(c.expected[i]))
        EXPECT_TRUE(std::isnan(got[i])) << c.method;
      else
        EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.method;
    }
  }
  const struct {
    std::int32_t method;
    double a, b;
    const char* message;
  } refused[] = {{5, 0, 0, "Incorrect value of 'Method' : '5'."},
                 {4, 0, kNaN, "Incorrect value of 'B' : 'x1'."},
                 {3, 1, 0, "Incorrect value of 'B' : '0'."},
                 {4, 2, 2, "Incorrect value of 'A >= B : ' : '2 >= 2'."}};
  for (const auto& c : refused) {
    ExpectRefused(
        20003,
        [&] {
          SetPick(0, c.method);
          SetOption(1, c.a);
          SetOption(2, std::isnan(c.b) ? TVariant(std::string("x1")) : TVariant(c.b));
          AddNumericRow({{1, 2, 3}}, {"x"});
        },
        c.message);
  }
}

// Output row j is input row j: a blank input cell stays a blank cell and the statistics are those of the values
// present (R's scale with its NA handling; methods 1 to 4 by their formulas). The column used to close up: x's
// 5.1 of input row 3 stood in row 2, beside y's standardized 12 of row 2.
TEST_F(DataManagementTest, StandardizeKeepsEachValueOnItsRow) {
  const a1d x{4.2, kNaN, 5.1, 6.3, kNaN, 3.8, 7.0};
  const a1d y{kNaN, 12, 15, 11, 19, 14, kNaN, kNaN};  // the range goes on under the last value
  const struct {
    std::int32_t method;
    double a, b;
    a1d ex, ey;  // R's results, NaN where the input is blank; ey empty: not checked
  } cases[] = {
      {0, 0, 0,
       {-0.7946763854935367, kNaN, -0.13244606424892322, 0.75052769741056202, kNaN, -1.0890009727133654,
        1.2655957250452619},
       {kNaN, -0.70637742897472888, 0.25686451962717444, -1.0274580785086966, 1.5411871177630456,
        -0.064216129906793332, kNaN, kNaN}},
      {1, 0, 0, {-1.08, kNaN, -0.18, 1.02, kNaN, -1.48, 1.72}, {}},
      {2, 0, 0,
       {3.0904081658081979, kNaN, 3.7526384870528116, 4.635612248712297, kNaN, 2.7960835785883695,
        5.1506802763469963},
       {}},
      {3, 2, 5, {0.44, kNaN, 0.62, 0.86, kNaN, 0.36, 1}, {}},
      {4, 2, 5, {2.375, kNaN, 3.21875, 4.34375, kNaN, 2, 5}, {}},
  };
  for (const auto& c : cases) {
    Reports.clear();
    Prepare(20003);
    SetPick(0, c.method);
    SetOption(1, c.a);
    SetOption(2, c.b);
    AddNumericRow({x, y}, {"x", "y"});
    Run(20003);
    const TReport& r = Only();
    const a1d* expected[] = {&c.ex, &c.ey};
    for (int col = 0; col < 2; ++col) {
      if (expected[col]->empty()) continue;
      for (std::size_t j = 0; j < expected[col]->size(); ++j) {
        const int row = 1 + static_cast<int>(j);
        const double e = (*expected[col])[j];
        ASSERT_EQ(r.Has(row, col), !std::isnan(e)) << "method " << c.method << " column " << col << " row " << j;
        if (!std::isnan(e)) ExpectNearScaled(r.Number(row, col), e, 1e-14, "method " + std::to_string(c.method));
      }
    }
    EXPECT_FALSE(r.Has(1 + static_cast<int>(x.size()), 0));
  }
}

TEST_F(DataManagementTest, RandomSamplesComeFromTheColumnAndRepeatWithTheSeed) {
  const a1d source{11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  for (bool replace : {false, true}) {
    a1d first;
    for (int round = 0; round < 2; ++round) {
      Reports.clear();
      Prepare(20101);
      SetOption(0, replace);
      AddNumericRow({source}, {"x"});
      AddTypedRow("6");
      Random.seed(20101);
      Run(20101);
      EXPECT_EQ(Only().Text(0, 0), "x");
      const a1d got = Column(0);
      ASSERT_EQ(got.size(), 6u);
      for (double v : got) EXPECT_NE(std::find(source.begin(), source.end(), v), source.end()) << v;
      if (!replace) {
        a1d sorted = got;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a value drawn twice";
      }
      if (round == 0) first = got;
      else EXPECT_EQ(got, first) << "the same seed gives the same sample";
    }
  }
  // A sample as large as the column is a permutation of it.
  Reports.clear();
  Prepare(20101);
  AddNumericRow({source});
  AddTypedRow("10");
  Run(20101);
  a1d all = Column(0);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, source);
  EXPECT_EQ(Only().Text(0, 0), "Variable #1");
}

// Several columns are sampled by whole rows: one set of row numbers for every column, so each sampled row is a
// row of the input (without replacement, each at most once); a row missing a value is no case.
TEST_F(DataManagementTest, RandomSamplesDrawWholeRows) {
  const TCsv csv = ReadCsv("mtcars.csv");
  a2d columns;
  for (std::size_t v = 0; v < csv.Names.size(); ++v) columns.push_back(csv.Numbers(v));
  columns[1][4] = kNaN;  // the fifth car has no hp: it is never drawn
  const std::size_t n = columns[0].size();
  const auto inputRow = [&](std::size_t i) {
    a1d row;
    for (const a1d& c : columns) row.push_back(c[i]);
    return row;
  };
  const struct {
    bool replace;
    const char* size;
    std::size_t count;
  } cases[] = {{false, "12", 12}, {false, "31", 31}, {true, "40", 40}};
  for (const auto& c : cases) {
    Reports.clear();
    Prepare(20101);
    SetOption(0, c.replace);
    AddNumericRow(columns, csv.Names);
    AddTypedRow(c.size);
    Run(20101);
    const TReport& r = Only();
    std::vector<std::size_t> drawn;
    for (std::size_t line = 1; line <= c.count; ++line) {
      a1d row;
      for (std::size_t k = 0; k < columns.size(); ++k)
        row.push_back(r.Number(static_cast<int>(line), static_cast<int>(k)));
      std::size_t match = n;
      for (std::size_t i = 0; i < n && match == n; ++i)
        if (inputRow(i) == row) match = i;
      ASSERT_LT(match, n) << "report row " << line << " is no row of the input";
      EXPECT_NE(match, 4u);
      drawn.push_back(match);
    }
    EXPECT_FALSE(r.Has(static_cast<int>(c.count) + 1, 0));
    std::sort(drawn.begin(), drawn.end());
    if (!c.replace) {
      EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end()) << "a row drawn twice";
    }
  }
  // The 31 complete rows are all there is to draw without replacement.
  ExpectRefused(
      20101,
      [&] {
        AddNumericRow(columns, csv.Names);
        AddTypedRow("32");
      },
      "Number of samples (32) cannot exceed the number of observations (values) in input variables (31).");
}

TEST_F(DataManagementTest, RandomSampleSizeIsCheckedAgainstEveryColumn) {
  const struct {
    const char* size;
    a2d columns;
    std::string message;
  } cases[] = {
      {"0", {{1, 2, 3}}, "Number of samples must be positive integer number."},
      {"abc", {{1, 2, 3}}, "Number of samples must be positive integer number."},
      {"2000000", {{1, 2, 3}}, "Number of samples must be positive integer number."},
      {"4", {{1, 2, 3}}, "Number of samples (4) cannot exceed the number of observations (values) in input variables (3)."},
      // The second column is shorter than the sample.
      {"3", {{1, 2, 3}, {4, 5}}, "Number of samples (3) cannot exceed the number of observations (values) in input variables (2)."},
  };
  for (const auto& c : cases) {
    ExpectRefused(
        20101,
        [&] {
          AddNumericRow(c.columns, {"a", "b"});
          AddTypedRow(c.size);
        },
        c.message);
  }
}

TEST_F(DataManagementTest, PeriodicSamplingPicksItsPositions) {
  Prepare(20102);
  AddNumericRow({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {10, 20, 30, 40, 50}}, {"x", "y"});
  AddTypedRow("3");
  AddTypedRow("2");
  Run(20102);
  EXPECT_EQ(Column(0), (a1d{2, 5, 8}));
  EXPECT_EQ(Column(1), (a1d{20, 50}));  // the shorter column gives what it holds
  const struct {
    const char* period;
    const char* first;
    const char* message;
  } cases[] = {
      {"3", "0", "First Observation to Sample must be an integer greater than zero."},
      {"3", "11", "First Observation to Sample (11) cannot exceed the number of observations (values) in input variables (10)."},
      {"x", "2", "Period must be an integer greater than zero."},
      {"11", "2", "Period cannot exceed the number of observations (values) in input variables (10)."},
  };
  for (const auto& c : cases) {
    ExpectRefused(
        20102,
        [&] {
          AddNumericRow({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
          AddTypedRow(c.period);
          AddTypedRow(c.first);
        },
        c.message);
  }
}

// Periodic sampling draws whole rows: report row i holds input row First + (i - 1) * Period of every column, its
// blank cells blank. Each column used to close up over its blanks and be sampled on its own: rows (2, 20),
// (5, 40), (7, 70), (9, 90), each value beside another row's.
TEST_F(DataManagementTest, PeriodicSamplingDrawsWholeRows) {
  Prepare(20102);
  AddNumericRow({{1, 2, 3, kNaN, 5, 6, 7, 8, 9, 10}, {10, 20, 30, 40, 50, kNaN, 70, 80, 90, 100, kNaN}}, {"x", "y"});
  AddTypedRow("2");
  AddTypedRow("2");
  Run(20102);
  const TReport& r = Only();
  // R: x[seq(2, 10, by = 2)] and y[seq(2, 10, by = 2)].
  const a1d ex{2, kNaN, 6, 8, 10}, ey{20, 40, kNaN, 80, 100};
  for (int i = 0; i < 5; ++i) {
    const a1d* e[] = {&ex, &ey};
    for (int col = 0; col < 2; ++col) {
      const double v = (*e[col])[static_cast<std::size_t>(i)];
      ASSERT_EQ(r.Has(1 + i, col), !std::isnan(v)) << "row " << i << " column " << col;
      if (!std::isnan(v)) {
        EXPECT_EQ(r.Number(1 + i, col), v);
      }
    }
  }
  EXPECT_FALSE(r.Has(6, 0));
  EXPECT_FALSE(r.Has(6, 1));
  // The first row and the period are checked against the rows (10), blanks included.
  Reports.clear();
  Boxes.clear();
  Prepare(20102);
  AddNumericRow({{1, 2, kNaN, 4, 5, 6, 7, 8, 9, 10}});
  AddTypedRow("3");
  AddTypedRow("10");
  Run(20102);
  EXPECT_EQ(Only().Number(1, 0), 10);
}

TEST_F(DataManagementTest, CompetitionRanksShareTheLowerRank) {
  EXPECT_EQ(CompetitionRanks({5, 1, 4, 1, 9}, false), (a1d{4, 1, 3, 1, 5}));
  EXPECT_EQ(CompetitionRanks({5, 1, 4, 1, 9}, true), (a1d{2, 4, 3, 4, 1}));
  EXPECT_EQ(CompetitionRanks({2, kNaN, 2}, false), (a1d{1, 0, 1}));
}

TEST_F(DataManagementTest, ConditionsSelectExactlyTheMatchingValues) {
  const a1d c{5, 1, 4, 1, 9};
  const struct {
    std::int32_t cond;
    double a, b;
    std::vector<bool> expected;
  } cases[] = {
      {0, 4, 0, {false, false, true, false, false}},  {1, 1, 0, {true, false, true, false, true}},
      {2, 4, 0, {false, true, false, true, false}},   {3, 4, 0, {false, true, true, true, false}},
      {4, 4, 0, {true, false, false, false, true}},   {5, 5, 0, {true, false, false, false, true}},
      {6, 4, 5, {true, false, true, false, false}},   {7, 4, 5, {false, false, false, false, false}},
      {8, 4, 5, {false, true, false, true, true}},    {9, 4, 5, {true, true, true, true, true}},
      {10, 3, 0, {false, true, false, true, false}},  {11, 3, 0, {true, false, false, false, true}},
      {12, 3, 0, {false, true, true, true, false}},   {13, 3, 0, {true, false, true, false, true}},
      {14, 3, 0, {true, false, false, false, true}},  {15, 3, 0, {false, true, false, true, false}},
      {16, 4, 0, {true, false, false, false, true}},  {17, 4, 0, {false, true, false, true, false}},
      {18, 0.5, 0, {false, true, false, true, false}}, {19, 0.5, 0, {false, true, true, true, false}},
      {20, 0.5, 0, {true, false, false, false, true}}, {21, 0.5, 0, {true, false, true, false, true}},
  };
  for (const auto& t : cases) EXPECT_EQ(SelectByCondition(c, t.cond, t.a, t.b), t.expected) << t.cond;
}

TEST_F(DataManagementTest, ConditionalSamplingThroughTheProcedure) {
  Prepare(20103);
  SetPick(0, 10);  // less than rank A (ascending)
  SetOption(1, 3.0);
  AddNumericRow({{10, 20, 30, 40, 50}, {1, 2, kNaN, 4, 5}}, {"x", "y"});
  AddNumericRow({{5, 1, 4, 1, 9}});
  Run(20103);
  EXPECT_EQ(Only().SheetName, "$qnt.data.samp.cond");
  EXPECT_EQ(Column(0), (a1d{20, 40}));
  EXPECT_EQ(Column(1), (a1d{2, 4}));

  // A blank condition selects nothing and shifts nothing: observation 3 keeps its place.
  Reports.clear();
  Prepare(20103);
  SetPick(0, 5);  // greater than or equal to A
  SetOption(1, 4.0);
  AddNumericRow({{10, 20, 30, 40, 50}}, {"x"});
  AddNumericRow({{5, kNaN, 4, 1, 9}});
  Run(20103);
  EXPECT_EQ(Column(0), (a1d{10, 30, 50}));

  const struct {
    std::int32_t cond;
    double a, b;
    const char* message;
  } refused[] = {{6, 5, 5, "A must be less than B."},
                 {12, 6, 0, "Invalid rank. Enter a value between 1 and 5."},
                 {12, 0, 0, "Invalid rank. Enter a value between 1 and 5."},
                 {20, 1.5, 0, "Enter a number between 0 and 1."}};
  for (const auto& c : refused) {
    ExpectRefused(
        20103,
        [&] {
          SetPick(0, c.cond);
          SetOption(1, c.a);
          SetOption(2, c.b);
          AddNumericRow({{10, 20, 30, 40, 50}});
          AddNumericRow({{5, 1, 4, 1, 9}});
        },
        c.message);
  }
  // A condition shorter than the data.
  ExpectRefused(
      20103,
      [&] {
        AddNumericRow({{10, 20, 30, 40, 50}});
        AddNumericRow({{5, 1, 4}});
      },
      "Cannot do the analysis. Check the variables and options for analysis.");
}

// --- the compute steps alone -------------------------------------------------------------------------------

TEST(DataManagementCompute, StackAndUnstackPlaceEveryValue) {
  const TCsv csv = ReadCsv("mtcars.csv");
  const TStackedColumns stack = ComputeStackedColumns({csv.Numbers(0), csv.Numbers(1)});
  EXPECT_EQ(stack.Values, kStackValues);
  ASSERT_EQ(stack.Columns.size(), kStackGroups.size());
  for (std::size_t i = 0; i < kStackGroups.size(); ++i) EXPECT_EQ(stack.Columns[i] + 1, kStackGroups[i]) << i;

  // The groups compare without regard to case and keep their first spelling.
  const a1s groups{"b", "a", "B", "c", "a", "b"};
  const TUnstackedColumns up = ComputeUnstackedColumns(groups, 0);
  EXPECT_EQ(up.Groups, (a1s{"a", "b", "c"}));
  EXPECT_EQ(up.Columns, (std::vector<std::size_t>{1, 0, 1, 2, 0, 1}));
  const TUnstackedColumns down = ComputeUnstackedColumns(groups, 1);
  EXPECT_EQ(down.Groups, (a1s{"c", "b", "a"}));
  EXPECT_EQ(down.Columns, (std::vector<std::size_t>{1, 2, 1, 0, 2, 1}));
}

// R's scale of the columns of StandardizeKeepsEachValueOnItsRow, each value on its input row.
TEST(DataManagementCompute, StandardizedColumnsKeepTheirRows) {
  const a1d x{4.2, kNaN, 5.1, 6.3, kNaN, 3.8, 7.0};
  const a1d y{kNaN, 12, 15, 11, 19, 14, kNaN, kNaN};
  const a1d ex{-0.7946763854935367, kNaN, -0.13244606424892322, 0.75052769741056202, kNaN, -1.0890009727133654,
               1.2655957250452619};
  const TStandardizedColumns s = ComputeStandardizedColumns({x, y}, TStandardizeMethod::MeanAndSD, 0, 0);
  EXPECT_EQ(s.Rows, 7u);  // the last value of either column is x's 7.0 on row 7
  ASSERT_EQ(s.Values.size(), 2u);
  EXPECT_EQ(s.Present[1], (std::vector<bool>{false, true, true, true, true, true, false, false}));
  ASSERT_EQ(s.Values[0].size(), ex.size());
  for (std::size_t j = 0; j < ex.size(); ++j) {
    EXPECT_EQ(s.Present[0][j], !std::isnan(ex[j])) << j;
    if (s.Present[0][j]) ExpectNearScaled(s.Values[0][j], ex[j], 1e-14, "x");
  }
  ExpectNearScaled(s.Values[1][4], 1.5411871177630456, 1e-14, "y");
}

// A column without spread has no standardized values, however many rows it has: "#N/A" throughout (10^4 rows
// of 0.1 gave 0.9999 on every row, 10^6 rows -1.0000: the rounding of the mean divided by itself); subtracting
// the mean leaves exactly 0 (R: x - mean(x), tests/reference/data_management.R).
TEST(DataManagementCompute, ConstantColumnsHaveNoStandardizedValues) {
  for (const std::size_t n : {std::size_t{2}, std::size_t{10000}, std::size_t{1000000}}) {
    for (const double c : {0.1, 1e9 + 0.3, -7.25}) {
      SCOPED_TRACE(std::to_string(n) + " rows of " + std::to_string(c));
      const a2d column{a1d(n, c)};
      for (const auto method : {TStandardizeMethod::MeanAndSD, TStandardizeMethod::SD, TStandardizeMethod::Range}) {
        const TStandardizedColumns s = ComputeStandardizedColumns(column, method, 0, 1);
        EXPECT_TRUE(std::all_of(s.Values[0].begin(), s.Values[0].end(), [](double v) { return std::isnan(v); }));
      }
      const TStandardizedColumns centred = ComputeStandardizedColumns(column, TStandardizeMethod::Mean, 0, 0);
      EXPECT_TRUE(std::all_of(centred.Values[0].begin(), centred.Values[0].end(), [](double v) { return v == 0; }));
    }
  }
  // A spread tiny beside the values is still a spread: 1e9 + 0.01 k standardizes as 0.01 k does.
  a1d offset, plain;
  for (int k = 0; k < 5; ++k) {
    offset.push_back(1e9 + 0.01 * k);
    plain.push_back(0.01 * k);
  }
  const TStandardizedColumns a = ComputeStandardizedColumns({offset}, TStandardizeMethod::MeanAndSD, 0, 0);
  const TStandardizedColumns b = ComputeStandardizedColumns({plain}, TStandardizeMethod::MeanAndSD, 0, 0);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(a.Values[0][k], b.Values[0][k], 1e-6) << k;
}

TEST(DataManagementCompute, SampleRows) {
  // Without replacement every case at most once, a sample of all cases a permutation; the same seed, the same rows.
  const std::vector<std::size_t> cases{0, 2, 3, 5, 8, 9};
  for (bool replace : {false, true}) {
    std::mt19937 first(20101), second(20101);
    const TSampleRows a = DrawRandomSample(cases, 6, replace, first);
    EXPECT_EQ(a.Rows, DrawRandomSample(cases, 6, replace, second).Rows);
    ASSERT_EQ(a.Rows.size(), 6u);
    for (std::size_t row : a.Rows) EXPECT_NE(std::find(cases.begin(), cases.end(), row), cases.end()) << row;
    if (!replace) {
      std::vector<std::size_t> sorted = a.Rows;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, cases);
    }
  }
  // Rows 2, 5 and 8 of 10 (from 1), as PeriodicSamplingPicksItsPositions takes them.
  EXPECT_EQ(ComputePeriodicSample(10, 2, 3).Rows, (std::vector<std::size_t>{1, 4, 7}));
  EXPECT_EQ(ComputePeriodicSample(10, 10, 3).Rows, (std::vector<std::size_t>{9}));
  // Ranks below 3 of 5, 1, 4, 1, 9: the two 1s, as ConditionalSamplingThroughTheProcedure selects them; a
  // selection longer than the columns stops at their rows.
  EXPECT_EQ(ComputeConditionalSample(SelectByCondition({5, 1, 4, 1, 9}, 10, 3, 0), 5).Rows,
            (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(ComputeConditionalSample({true, false, true, true}, 3).Rows, (std::vector<std::size_t>{0, 2}));
}

// The procedure draws the rows the compute step draws from the same seed.
TEST_F(DataManagementTest, RandomSampleIsTheDrawOfItsSeed) {
  const a1d source{11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  Prepare(20101);
  AddNumericRow({source}, {"x"});
  AddTypedRow("4");
  Random.seed(7);
  Run(20101);
  std::mt19937 generator(7);
  const TSampleRows drawn = DrawRandomSample({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, false, generator);
  a1d expected;
  for (std::size_t row : drawn.Rows) expected.push_back(source[row]);
  EXPECT_EQ(Column(0), expected);
}

}  // namespace
}  // namespace numbra::test
