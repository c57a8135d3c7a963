// The compare-means dialog as scripted runs through its run handler and reader: which samples reach the
// comparison (from ranges, from typed or picked summary figures, mixed), when OK is enabled, and the runs that end
// with a message or without a report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_environment.h"
#include "dialogs/compare_means.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/nb_events.h"
#include "frame/out_buf_sheet.h"
#include "frame/utils.h"
#include "numeric/reliability.h"
#include "platform/forms.h"
#include "platform/recording_message_boxes.h"
#include "platform/registry.h"
#include "platform/spreadsheet.h"
#include "platform/user_script.h"

namespace numbra {
namespace {

using namespace numbra::platform;

// A sample row of the report: name, size, mean, variance.
struct TSampleRow {
  std::string Name;
  double Count, Mean, Variance;
};

constexpr const char* kRange1 = "focus frameTTest1.seValues\nkey Ctrl+Enter\nselect A1:A6\n";
constexpr const char* kRange2 = "focus frameTTest2.seValues\nkey Ctrl+Enter\nselect B1:B6\n";
constexpr const char* kShort2 = "focus frameTTest2.seValues\nkey Ctrl+Enter\nselect C1:C5\n";
constexpr const char* kSummary1 =
    "page frameTTest1.pageSeries 1\nfocus frameTTest1.seMean\ntype 12.5\nfocus frameTTest1.seStdDev\ntype 2\n"
    "focus frameTTest1.seNum\ntype 30\n";
constexpr const char* kSummary2 =
    "page frameTTest2.pageSeries 1\nfocus frameTTest2.seMean\nkey Ctrl+Enter\nselect D2\nfocus frameTTest2.seStdDev\n"
    "type 3\nfocus frameTTest2.seNum\ntype 20\n";
constexpr const char* kBlanks2 = "focus frameTTest2.seValues\nkey Ctrl+Enter\nselect E1:E6\n";
constexpr const char* kOk = "click frameBottom.btnOk\n";
constexpr double kBlank = std::numeric_limits<double>::quiet_NaN();

class CompareMeansDialogTest : public test::DialogEnvironment {
 protected:
  void SetUp() override {
    SetUpDialogEnvironment("numbra-ttest");
    Worksheet& ws = *sheet_;
    // A: x 1..5; B: y 2 4 5 4 7; C: z, four values; D2: a lone number; E: w with a blank in its second row.
    const std::vector<std::vector<double>> columns = {{1, 2, 3, 4, 5}, {2, 4, 5, 4, 7}, {1, 3, 2, 6}, {12.5},
                                                      {2, kBlank, 5, 4, 7}};
    const char* labels[] = {"x", "y", "z", "m", "w"};
    for (int c = 0; c < 5; ++c) {
      ws.CellAt(1, c + 1).value = Variant(std::string(labels[c]));
      for (std::size_t r = 0; r < columns[c].size(); ++r)
        if (!std::isnan(columns[c][r])) ws.CellAt(static_cast<int>(r) + 2, c + 1).value = Variant(columns[c][r]);
    }
    saved_out_ = OutBufIntf;
    buffer_ = std::make_shared<TOutBufSheet>();
    buffer_->FlushEvent = [this](TOutBufSheet& b) {
      ++flushes_;
      rows_.clear();
      std::map<std::pair<int, int>, TCellValue> cells;
      for (const TBufCellRec& c : b.Cells()) cells[{c.Row, c.Col}] = c.Value;
      cells_ = cells;
      title_ = cells[{0, 0}].AsText();
      for (int r : {3, 4}) {
        auto num = [&](int col) {
          const TCellValue& v = cells[{r, col}];
          return v.IsInteger() ? static_cast<double>(v.AsInteger()) : v.AsFloat();
        };
        rows_.push_back({cells[{r, 0}].AsText(), num(1), num(2), num(3)});
      }
    };
    OutBufIntf = buffer_;
  }

  void TearDown() override {
    OutBufIntf = saved_out_;
    TearDownDialogEnvironment();
  }

  // Runs the handler with the script; a line "@ok" records whether OK is enabled at that point.
  void Run(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
      if (line == "@ok") {
        UserScript::Global().Call([this] {
          ok_ += frmTTest != nullptr && frmTTest->frameBottom->btnOk->Enabled() ? "1" : "0";
        });
      } else if (line == "@labels") {
        UserScript::Global().Call([this] {
          labels_ += frmTTest != nullptr && frmTTest->frameTTest1->cbLabelsInFirstRow->Checked() ? "1" : "0";
        });
      } else if (!line.empty()) {
        UserScript::Global().Load(line, "run");
      }
    }
    ShowCompareMeans();
  }

  IOutBufSheetRef saved_out_;
  std::shared_ptr<TOutBufSheet> buffer_;
  int flushes_ = 0;
  std::string title_;
  std::map<std::pair<int, int>, TCellValue> cells_;  // the last report's cells by (row, column)
  std::vector<TSampleRow> rows_;
  std::string ok_;
  std::string labels_;  // variable 1's labels box at each "@labels"
  RecordingMessageBoxes boxes_;
};

TEST_F(CompareMeansDialogTest, SamplesReachTheComparison) {
  struct TCase {
    const char* Name;
    std::string Script;
    std::vector<TSampleRow> Rows;  // empty: no report
    const char* Box;               // the one message, or null
    const char* Ok;                // OK's state at each "@ok"
  } cases[] = {
      {"raw data for both", std::string("@ok\n") + kRange1 + "@ok\n" + kRange2 + "@ok\n" + kOk,
       {{"x", 5, 3, 2.5}, {"y", 5, 4.4, 3.3}}, nullptr, "001"},
      {"summaries for both", std::string(kSummary1) + "@ok\n" + kSummary2 + "@ok\n" + kOk,
       {{"Variable #1", 30, 12.5, 4}, {"Variable #2", 20, 12.5, 9}}, nullptr, "01"},
      {"mixed", std::string(kRange1) + kSummary2 + kOk, {{"x", 5, 3, 2.5}, {"Variable #2", 20, 12.5, 9}}, nullptr,
       ""},
      {"paired with unequal counts", std::string(kRange1) + kShort2 + "choose cbTTestType 2\n@ok\n" + kOk, {},
       "TTEST_WARN", "1"},
      {"paired on summaries", std::string(kRange1) + kSummary2 + "choose cbTTestType 2\n@ok\n" +
                                  "page frameTTest2.pageSeries 0\n" + kRange2 + "@ok\n" + kOk,
       {{"x", 5, 3, 2.5}, {"y", 5, 4.4, 3.3}}, "TTEST_WARN", "01"},
      {"empty rows", "@ok\n", {}, nullptr, "0"},
      // The pair with a blank goes as a whole: x keeps 1, 3, 4, 5 beside w's 2, 5, 4, 7.
      {"paired with a blank", std::string(kRange1) + kBlanks2 + "choose cbTTestType 2\n" + kOk,
       {{"x", 4, 3.25, 2.9166666666666665}, {"w", 4, 4.5, 4.3333333333333333}}, nullptr, ""},
      {"unpaired with a blank", std::string(kRange1) + kBlanks2 + kOk,
       {{"x", 5, 3, 2.5}, {"w", 4, 4.5, 4.3333333333333333}}, nullptr, ""},
      {"a summary of one observation",
       std::string(kRange1) + "page frameTTest2.pageSeries 1\nfocus frameTTest2.seMean\ntype 1\n"
           "focus frameTTest2.seStdDev\ntype 1\nfocus frameTTest2.seNum\ntype 1\n" + kOk,
       {}, "TTEST_LOW_DATA", ""},
      {"cancel", std::string(kRange1) + kRange2 + "click frameBottom.btnCancel\n", {}, nullptr, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    flushes_ = 0;
    rows_.clear();
    ok_.clear();
    boxes_.clear();
    Run(c.Script);
    EXPECT_EQ(ok_, c.Ok);
    if (c.Box) {
      ASSERT_EQ(boxes_.count(), 1u);
      EXPECT_EQ(boxes_.last().text.rfind(GetLangText(c.Box, true), 0), 0u) << boxes_.last().text;
    } else {
      EXPECT_EQ(boxes_.count(), 0u);
    }
    if (c.Rows.empty()) {
      EXPECT_EQ(flushes_, 0);
      continue;
    }
    ASSERT_EQ(flushes_, 1);
    ASSERT_EQ(rows_.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(rows_[i].Name, c.Rows[i].Name) << i;
      EXPECT_EQ(rows_[i].Count, c.Rows[i].Count) << i;
      EXPECT_DOUBLE_EQ(rows_[i].Mean, c.Rows[i].Mean) << i;
      EXPECT_NEAR(rows_[i].Variance, c.Rows[i].Variance, 1e-12) << i;
    }
  }
}

TEST_F(CompareMeansDialogTest, SummaryFiguresFillTheirRecords) {
  Run(std::string(kSummary1) + kRange2 + kOk);
  // The window is gone, and with it the spreadsheet's selection event: a later selection changes no record.
  SpreadsheetApplication().Select(sheet_->GetRange("C1:C5"));
  EXPECT_EQ(SelSources[4].Numbers[0].size(), 5u);
  ASSERT_EQ(SelSources.size(), 8u);
  const double expected[] = {12.5, 2, 30};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(SelSources[i].Reference, "@" + std::to_string(i));
    ASSERT_EQ(SelSources[i].Numbers.size(), 1u);
    EXPECT_EQ(SelSources[i].Numbers[0], a1d{expected[i - 1]});
  }
  EXPECT_EQ(SelSources[0].Reference, "");
  EXPECT_EQ(SelSources[4].Reference, "@4");
}

TEST_F(CompareMeansDialogTest, TheLevelAndTheTestType) {
  Run(std::string(kRange1) + kRange2 + "set cbAlpha 50\n@ok\nset cbAlpha abc\n@ok\nset cbAlpha 0\n@ok\n" +
      "set cbAlpha 1\n@ok\nchoose cbTTestType 1\nset gsHypMeanDiff -0.5\n" + kOk);
  EXPECT_EQ(ok_, "0001");
  ASSERT_EQ(flushes_, 1);
  EXPECT_EQ(title_, "Comparing Means [ t-test assuming unequal variances (heteroscedastic) ]");
}

// The hypothesized difference typed into the window's edit (focused, typed, left) is used as typed, not rounded
// to two decimals on leaving: the report shows it and its t is R's t.test(x, y, mu = ...) on every test type
// (tests/reference/means_tests.R; the report gives |t|).
TEST_F(CompareMeansDialogTest, TheHypothesizedDifferenceIsUsedAsTyped) {
  struct TCase {
    const char* Typed;
    double Hyp;
    int Type;
    double T;
  };
  const TCase cases[] = {{"1.834", 1.834, 0, 3.0026936183229291},  {"1.834", 1.834, 1, 3.0026936183229287},
                         {"1.834", 1.834, 2, 8.0849999999999991},  {"0.004", 0.004, 0, 1.3035812740029045},
                         {"0.004", 0.004, 2, 3.5099999999999998},  {"-0.125", -0.125, 1, 1.1838077808787058},
                         {"-0.125", -0.125, 2, 3.1874999999999996}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " type " + std::to_string(c.Type));
    const int before = flushes_;
    Run(std::string(kRange1) + kRange2 + "choose cbTTestType " + std::to_string(c.Type) +
        "\nfocus gsHypMeanDiff\ntype " + c.Typed + "\nfocus cbAlpha\n" + kOk);
    ASSERT_EQ(flushes_, before + 1);
    const TCellValue hyp = cells_[{7, 3}], t = cells_[{8, 1}];
    EXPECT_EQ(hyp.AsFloat(), c.Hyp);
    EXPECT_NEAR(t.AsFloat(), c.T, 1e-12 * c.T);
  }
}

TEST_F(CompareMeansDialogTest, TheLabelsBoxesMoveTogether) {
  // The settings tick both at the start; unticking variable 2's box unticks variable 1's.
  Run("@labels\npage frameTTest2.pageSeries 0\ncheck frameTTest2.cbLabelsInFirstRow off\n@labels\n");
  EXPECT_EQ(labels_, "10");
  EXPECT_FALSE(ReadLabels);
  EXPECT_EQ(flushes_, 0);  // the close box runs no test
}

}  // namespace
}  // namespace numbra
