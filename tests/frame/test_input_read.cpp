// Reading input rows through the output buffer's interface: references, typed numbers, missing values, names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/globals.h"
#include "frame/input_read.h"
#include "frame/out_buf_sheet.h"
#include "platform/locale.h"

namespace numbra {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// NaN-aware comparison of two series.
bool SameSeries(const a1d& a, const a1d& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

class InputReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SelSources;
    SelSources.assign(6, recSelSource{});
    // Row 0: one column with a missing cell, named.
    SelSources[0].Names = {"Height"};
    SelSources[0].Numbers = {{1, NaN, 3}};
    // Row 1: three columns, the second all missing, lengths 5, 2 and 3.
    SelSources[1].Names = {"A", "B", "C"};
    SelSources[1].Numbers = {{1, 2, NaN, 4, 5}, {NaN, NaN}, {7, 8, 9}};
    // Row 2: a column without names.
    SelSources[2].Numbers = {{4, 5}};
    // Row 3: a text row, and text columns.
    SelSources[3].Names = {"Group"};
    SelSources[3].Texts = {"a", "", "b"};
    SelSources[3].TextColumns = {{"x", "", "y"}, {"", ""}, {"p"}};
    // Row 4: two names for three columns.
    SelSources[4].Names = {"P", "Q"};
    SelSources[4].Numbers = {{1}, {2}, {3}};
    // Row 5: an empty first column.
    SelSources[5].Numbers = {{}, {1, 2}};
  }
  void TearDown() override { SelSources = saved_; }

  IOutBufSheetRef intf = std::make_shared<TOutBufSheet>();
  std::vector<recSelSource> saved_;
};

TEST_F(InputReadTest, SeriesAndValuesTable) {
  struct Case {
    const char* ref;
    bool keepMissing;
    bool changed;       // ReadSeries sets its outputs
    a1d values;
    const char* name;
  };
  const Case cases[] = {
      {"@0", false, true, {1, 3}, "Height"},
      {"@0", true, true, {1, NaN, 3}, "Height"},
      {"@2", false, true, {4, 5}, "@2"},         // a row without names: the reference names the series
      {"@1", false, true, {1, 2, 4, 5}, "A"},    // the first column only
      {"12.5", false, false, {}, ""},            // a typed number is not a reference
      {"", false, false, {}, ""},
      {"@9", false, false, {}, ""},              // names no row
      {"@-1", false, false, {}, ""},
      {"@5", false, false, {}, ""},              // first column empty
      {"@3", false, false, {}, ""},              // a text row has no numbers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    a1d values = {-1};
    std::string name = "unchanged";
    intf->ReadSeries(c.ref, values, name, LabelsInFirstRow, c.keepMissing);
    if (c.changed) {
      EXPECT_TRUE(SameSeries(values, c.values));
      EXPECT_EQ(name, c.name);
    } else {
      EXPECT_EQ(values, a1d{-1});
      EXPECT_EQ(name, "unchanged");
    }
  }

  a1d values = {-1};
  EXPECT_TRUE(intf->ReadValues(TCellValue("@0"), values));
  EXPECT_TRUE(SameSeries(values, {1, NaN, 3}));  // ReadValues keeps missing cells
  values = {-1};
  EXPECT_FALSE(intf->ReadValues(TCellValue(12.5), values));
  EXPECT_FALSE(intf->ReadValues(TCellValue("3"), values));
  EXPECT_FALSE(intf->ReadValues(TCellValue("@5"), values));
  EXPECT_EQ(values, a1d{-1});
}

TEST_F(InputReadTest, SeriesListTable) {
  struct Case {
    const char* ref;
    bool cut;
    bool keepMissing;
    bool result;
    a2d data;
    a1s names;
  };
  const Case cases[] = {
      // The all-missing column keeps its place and its name, empty, so that the next keeps its own; it is not
      // cut to (the shortest of the others).
      {"@1", false, false, true, {{1, 2, 4, 5}, {}, {7, 8, 9}}, {"A", "B", "C"}},
      {"@1", true, false, true, {{1, 2, 4}, {}, {7, 8, 9}}, {"A", "B", "C"}},
      {"@1", false, true, true, {{1, 2, NaN, 4, 5}, {NaN, NaN}, {7, 8, 9}}, {"A", "B", "C"}},
      {"@1", true, true, true, {{1, 2}, {NaN, NaN}, {7, 8}}, {"A", "B", "C"}},
      {"@2", false, false, true, {{4, 5}}, {""}},                 // no names: empty names
      {"@4", false, false, true, {{1}, {2}, {3}}, {"P", "Q", ""}},  // fewer names than columns
      {"@5", false, false, false, {}, {}},
      {"7", false, false, false, {}, {}},
      {"@6", false, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ref) + (c.cut ? " cut" : "") + (c.keepMissing ? " keep" : ""));
    a2d data = {{-1}};
    a1s names = {"unchanged"};
    const bool r = intf->ReadSeriesList(c.ref, data, names, c.cut, true, LabelsInFirstRow, c.keepMissing);
    EXPECT_EQ(r, c.result);
    if (c.result) {
      ASSERT_EQ(data.size(), c.data.size());
      for (std::size_t i = 0; i < data.size(); ++i) EXPECT_TRUE(SameSeries(data[i], c.data[i])) << i;
      EXPECT_EQ(names, c.names);
    } else {
      EXPECT_EQ(data, (a2d{{-1}}));
      EXPECT_EQ(names, a1s{"unchanged"});
    }
  }
}

TEST_F(InputReadTest, TextReaders) {
  a1s values;
  std::string name;
  intf->ReadTextSeries("@3", values, name, false);
  EXPECT_EQ(values, (a1s{"a", "b"}));
  EXPECT_EQ(name, "Group");

  a2s data;
  a1s names;
  EXPECT_TRUE(intf->ReadTextSeriesList("@3", data, names, false, false, false, false));
  EXPECT_EQ(data, (a2s{{"x", "y"}, {}, {"p"}}));  // the empty column keeps its place
  EXPECT_EQ(names, (a1s{"Group", "", ""}));
  EXPECT_TRUE(intf->ReadTextSeriesList("@3", data, names, true, false, false, true));
  EXPECT_EQ(data, (a2s{{"x"}, {""}, {"p"}}));

  values = {"keep"};
  intf->ReadTextSeries("@0", values, name, false);  // a numeric row has no texts
  EXPECT_EQ(values, a1s{"keep"});
  EXPECT_FALSE(intf->ReadTextSeriesList("@0", data, names, false, false, false, false));
}

TEST_F(InputReadTest, NonNumericCellsAreToldApartAndNamed) {
  // Row 1's first column as a pick of C4:C8 on the sheet "My data": its third value came from a text cell.
  recSelSource& row = SelSources[1];
  row.NonNumeric = {{2}, {0, 1}};
  row.Sheet = "My data";
  row.FirstColumn = 2;
  row.FirstRow = 3;
  EXPECT_TRUE(IsNonNumericCell(row, 0, 2));
  EXPECT_FALSE(IsNonNumericCell(row, 0, 1));
  EXPECT_TRUE(IsNonNumericCell(row, 1, 1));
  EXPECT_FALSE(IsNonNumericCell(row, 2, 0));  // a column with no note
  EXPECT_EQ(SourceCellAddress(row, 0, 2), "'My data'!C6");
  EXPECT_EQ(SourceCellAddress(row, 1, 0), "'My data'!D4");
  row.Sheet = "Data";
  EXPECT_EQ(SourceCellAddress(row, 0, 0), "Data!C4");
}

TEST_F(InputReadTest, BadReferenceRaisesTheConversionError) {
  a1d values;
  std::string name;
  a2d data;
  a1s names;
  for (const char* ref : {"@", "@x", "@1x", "@ 1", "@$1", "@0x1", "@99999999999"}) {
    SCOPED_TRACE(ref);
    EXPECT_THROW(intf->ReadSeries(ref, values, name, false, false), platform::EConvertError);
    EXPECT_THROW(intf->ReadSeriesList(ref, data, names, false, false, false, false), platform::EConvertError);
    EXPECT_THROW(intf->ReadValues(TCellValue(ref), values), platform::EConvertError);
  }
}

}  // namespace
}  // namespace numbra
