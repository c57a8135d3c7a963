// The shared input rows: the name a series read from a row gets.
#include <gtest/gtest.h>

#include <string>

#include "procedures/input_rows.h"
#include "procedures/procedure_fixture.h"

namespace numbra::test {
namespace {

// A label is kept only when labels are on, it is not empty and it differs from Reference;
// otherwise the name is numbered from Index + 1, e.g. Index 2 under SeriesN gives "Variable #3",
// while TUnnamed::Empty gives "" in place of a number.
TEST_F(ContextProcedureTest, LabelledSeriesNameFromLabelReferenceAndSwitch) {  // the catalogue names "SERIES_N"
  struct Case {
    const char* Title;
    std::string Label;
    // Zero-based; the numbered names add one, so 4 gives "Var5".
    std::size_t Index;
    TUnnamed Unnamed;
    // A label equal to this text counts as unnamed, but "@0x" against "@0" keeps its label.
    std::string Reference;
    bool HeedSwitch;
    bool LabelsOn;
    std::string Expected;
  };
  const Case cases[] = {
      {"label with labels on", "Height", 0, TUnnamed::VarN, "", true, true, "Height"},
      {"label with labels off", "Height", 0, TUnnamed::VarN, "", true, false, "Var1"},
      {"label with labels off, catalogue numbering", "Height", 2, TUnnamed::SeriesN, "", true, false, "Variable #3"},
      {"empty label", "", 1, TUnnamed::VarN, "", true, true, "Var2"},
      {"empty label, catalogue numbering", "", 1, TUnnamed::SeriesN, "", true, true, "Variable #2"},
      {"reader answered the reference", "@0", 0, TUnnamed::VarN, "@0", true, true, "Var1"},
      {"reader answered the reference, catalogue numbering", "@1", 1, TUnnamed::SeriesN, "@1", true, true,
       "Variable #2"},
      {"a label that differs from the reference", "@0x", 0, TUnnamed::VarN, "@0", true, true, "@0x"},
      {"switch not heeded keeps the label", "Height", 0, TUnnamed::VarN, "@0", false, false, "Height"},
      {"switch not heeded, reference", "@0", 4, TUnnamed::VarN, "@0", false, false, "Var5"},
      {"no name: reference", "@0", 0, TUnnamed::Empty, "@0", false, true, ""},
      {"no name: empty label", "", 0, TUnnamed::Empty, "@0", false, false, ""},
      {"no name: label", "Height", 0, TUnnamed::Empty, "@0", false, false, "Height"},
  };
  for (const Case& c : cases) {
    // Puts the case's title in gtest's failure output, since every case runs in this one test.
    SCOPED_TRACE(c.Title);
    // A switch not heeded reads as labels on.
    EXPECT_EQ(LabelledSeriesName(c.LabelsOn || !c.HeedSwitch, c.Label, c.Index, c.Unnamed, c.Reference), c.Expected);
  }
}

}  // namespace
}  // namespace numbra::test
