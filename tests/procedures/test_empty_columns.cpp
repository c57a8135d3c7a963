// An empty column of a picked range keeps its place in every procedure that reads a column list: the columns
// after it keep their numbers and names. A procedure whose report can name it does (a blank column under its
// name, a group of "#N/A"); any other ends with the message that names it. Before, the reader removed it and the
// later columns took its number and name. One table: procedure x position of the empty column.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "procedures/anova_one_way.h"
#include "procedures/box_plot.h"
#include "procedures/correlation.h"
#include "procedures/cox_regression.h"
#include "procedures/data_management.h"
#include "procedures/descriptive_stats.h"
#include "procedures/rank_tests.h"
#include "procedures/regression_linear.h"
#include "procedures/regression_subsets.h"
#include "procedures/series_test_support.h"
#include "procedures/several_samples.h"

namespace numbra::test {
namespace {

const a1s kNames{"a", "b", "c"};

// Three columns of eight values, the one at Empty left without any.
a2d ColumnsWithEmpty(std::size_t Empty) {
  a2d columns{{3, 1, 4, 1, 5, 9, 2, 6}, {2, 7, 1, 8, 2, 8, 1, 8}, {1, 4, 1, 4, 2, 1, 3, 5}};
  columns[Empty].assign(8, kNaN);
  return columns;
}

class EmptyColumnTest : public SeriesContextTest {};

// What a procedure's report shows of the three columns, checked against the empty one's position.
using TKeptCheck = std::function<void(const TReport&, std::size_t Empty)>;

struct TCase {
  const char* name;
  const TProcedureSetup& setup;
  // The rows after the column list's (or before it, for a list in row 1), given the test's Rows to add to.
  std::function<void(std::vector<recSelSource>&, const a2d&)> rows;
  std::size_t listRow;  // the input row of the column list
  TKeptCheck kept;      // none: the run ends with the message naming the empty column
};

void ListOnly(std::vector<recSelSource>& Rows, const a2d& Columns) { AppendNumericRow(Rows, Columns, kNames); }

// The header of a sheet of one column per input column: the names in their places.
void NamesInPlace(const TReport& r, int Row) {
  for (int c = 0; c < 3; ++c) EXPECT_EQ(r.Text(Row, c), kNames[static_cast<std::size_t>(c)]) << "column " << c;
}

// The empty column's cells of a sheet of one column per input column stay blank from Row on, and the others
// hold values.
void EmptyColumnBlank(const TReport& r, int Row, std::size_t Empty) {
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(r.Has(Row, c), static_cast<std::size_t>(c) != Empty) << "column " << c;
}

// A sheet of one column per input column (standardized values, samples): the names in their places from row 0,
// the empty column blank below.
void OneColumnEach(const TReport& r, std::size_t Empty) {
  NamesInPlace(r, 0);
  EmptyColumnBlank(r, 1, Empty);
}

TEST_F(EmptyColumnTest, AnEmptyColumnKeepsItsPlace) {
  const TCase cases[] = {
      {"descriptive statistics", DescriptiveStatsSetup1001(), ListOnly, 0, {}},
      {"correlation", CorrelationSetup1005(), ListOnly, 0, {}},
      {"one-way analysis of variance", AnovaOneWaySetup2001(), ListOnly, 0, {}},
      {"linear regression", RegressionLinearSetup3001(),
       [](auto& Rows, const a2d& c) {
         AppendNumericRow(Rows, {{1, 3, 2, 5, 4, 6, 8, 7}}, {"y"});
         AppendNumericRow(Rows, c, kNames);
       },
       1, {}},
      {"simultaneous regression", RegressionSimultaneousSetup3007(), ListOnly, 0, {}},
      {"Cox regression", CoxRegressionSetup(),
       [](auto& Rows, const a2d& c) {
         AppendNumericRow(Rows, c, kNames);
         AppendNumericRow(Rows, {{5, 8, 3, 9, 12, 4, 7, 10}}, {"time"});
         AppendNumericRow(Rows, {{1, 0, 1, 1, 0, 1, 1, 0}}, {"status"});
       },
       0, {}},
      {"several independent samples", SeveralIndependentSetup4007(), ListOnly, 0, {}},
      {"several related samples", SeveralRelatedSetup4009(), ListOnly, 0, {}},
      {"ranks and percentiles", RankPercentileSetup4011(), ListOnly, 0, {}},
      {"box plot", BoxPlotSetup10001(), ListOnly, 0, {}},
      {"stack columns", *DataManagementSetups()[0], ListOnly, 0,
       [](const TReport& r, std::size_t Empty) {
         // Group names from the columns' own names; the empty one stands as one row of "#N/A" in its place.
         int row = 1;
         for (std::size_t k = 0; k < 3; ++k) {
           const int values = k == Empty ? 1 : 8;
           for (int i = 0; i < values; ++i, ++row) {
             EXPECT_EQ(r.Text(row, 0), kNames[k]) << "row " << row;
             EXPECT_EQ(std::isnan(r.Number(row, 1)), k == Empty) << "row " << row;
           }
         }
         EXPECT_FALSE(r.Has(row, 0));
       }},
      {"standardize", *DataManagementSetups()[2], ListOnly, 0,
       OneColumnEach},
      {"random sampling", *DataManagementSetups()[3],
       [](auto& Rows, const a2d& c) {
         ListOnly(Rows, c);
         AppendTypedRow(Rows, "3");
       },
       0,
       OneColumnEach},
      {"periodic sampling", *DataManagementSetups()[4],
       [](auto& Rows, const a2d& c) {
         ListOnly(Rows, c);
         AppendTypedRow(Rows, "2");
         AppendTypedRow(Rows, "1");
       },
       0,
       OneColumnEach},
      {"conditional sampling", *DataManagementSetups()[5],
       [](auto& Rows, const a2d& c) {
         ListOnly(Rows, c);
         AppendNumericRow(Rows, {{1, 2, 3, 4, 5, 6, 7, 8}}, {"cond"});
       },
       0,
       OneColumnEach},
  };
  for (const TCase& c : cases) {
    for (std::size_t empty = 0; empty < 3; ++empty) {
      SCOPED_TRACE(std::string(c.name) + ", empty column " + std::to_string(empty + 1));
      Reports.clear();
      Boxes.clear();
      ASSERT_NE(c.setup.Run, nullptr);
      UseDefaults(c.setup);
      if (c.setup.Number == 20103) SetPick(0, 4);  // condition "> A", A = 0: every row
      c.rows(Rows, ColumnsWithEmpty(empty));
      c.setup.Run(Context());
      if (c.kept) {
        EXPECT_EQ(Boxes.count(), 0u) << BoxText();
        ASSERT_EQ(Reports.size(), 1u);
        c.kept(Reports[0], empty);
      } else {
        EXPECT_TRUE(Reports.empty());
        ASSERT_EQ(Boxes.count(), 1u);
        const std::string cell = std::string(1, static_cast<char>('A' + empty)) + "1";
        EXPECT_EQ(BoxText(), "Cannot do the analysis: the variable \"" + kNames[empty] + "\" (the column from cell " +
                                 cell + ") holds no number. Pick only columns that hold numbers.");
      }
    }
  }
}

// Without labels the columns are numbered by their places: the empty column is the one named, and a stacked
// column shown by number keeps its own (column B was reported as "Var1", its values under group 1).
TEST_F(EmptyColumnTest, NumbersFollowThePlaces) {
  Labels = false;
  UseDefaults(DescriptiveStatsSetup1001());
  AppendNumericRow(Rows, ColumnsWithEmpty(0));
  DescriptiveStatsSetup1001().Run(Context());
  EXPECT_EQ(BoxText(), "Cannot do the analysis: the variable \"Var1\" (the column from cell A1) holds no number. "
                       "Pick only columns that hold numbers.");

  Boxes.clear();
  UseDefaults(*DataManagementSetups()[0]);
  SetOption(0, true);  // column numbers as group names
  AppendNumericRow(Rows, ColumnsWithEmpty(0));
  DataManagementSetups()[0]->Run(Context());
  ASSERT_EQ(Reports.size(), 1u) << BoxText();
  const TReport& r = Reports[0];
  EXPECT_EQ(r.Number(1, 0), 1);
  EXPECT_TRUE(std::isnan(r.Number(1, 1)));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.Number(2 + i, 0), 2) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.Number(10 + i, 0), 3) << i;
}

}  // namespace
}  // namespace numbra::test
