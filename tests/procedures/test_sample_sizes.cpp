// Sample sizes and the exact binomial interval against their closed formulas and binom.test computed in R
// (tests/reference/sample_sizes.R), through the procedures on the rows as the dialog leaves them, and the
// computations alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "procedure_fixture.h"
#include "procedures/report_rows.h"
#include "procedures/sample_sizes.h"

namespace numbra {
namespace {

using test::TReport;

class SampleSizeTest : public test::ContextProcedureTest {
 protected:
  // The rows as the dialog leaves them at OK: each typed text is the row's Reference; the options at their
  // defaults.
  void Run(const TProcedureSetup& Setup, const std::vector<std::string>& Typed) {
    Options = SetupOptions(Setup);
    RunWithOptions(Setup, Typed);
  }
  // The same with the options the test chose.
  void RunWithOptions(const TProcedureSetup& Setup, const std::vector<std::string>& Typed) {
    Rows.clear();
    for (const std::string& text : Typed) AddTypedRow(text);
    Setup.Run(Context());
  }

  // The value beside the row whose label (column 0) is Label ("$" + key: the key's English text).
  static const TCellValue& ValueOf(const TReport& r, const std::string& Label) {
    const std::string text = Label.starts_with("$") ? GetLangText(Label.substr(1), true) : Label;
    const int row = RowOf(r, 0, text);
    if (row < 0) throw std::out_of_range("no row " + Label);
    return r.At(row, 1);
  }
  static double NumberOf(const TReport& r, const std::string& Label) {
    const TCellValue& v = ValueOf(r, Label);
    return v.IsInteger() ? static_cast<double>(v.AsInteger()) : v.AsFloat();
  }
};

TEST_F(SampleSizeTest, PrevalenceSurveyMatchesTheClosedFormula) {
  struct Case {
    std::vector<std::string> typed;  // precision, prevalence, population, confidence
    double n;
    std::string level, ci, exactCount, exactCi;  // exact rows only for an infinite population
  };
  const Case cases[] = {
      {{"5", "50", "0", "0.95"}, 385, "95% confidence limits", "45.0000% -- 55.0000%", "193",
       "45.0212% -- 55.2365%"},
      {{"5", "50", "1000", "0.95"}, 278, "95% confidence limits", "45.0000% -- 55.0000%", "", ""},
      {{"2", "10", "0", "0.99"}, 1493, "99% confidence limits", "8.0000% -- 12.0000%", "149", ""},
      // No prevalence: a one-sided bound, labelled with its one-sided level as used (97.5, not rounded to 98).
      {{"5", "0", "0", "0.95"}, 72, "97.5% confidence limits", "0.0000% -- 5.0000%", "0",
       "0.0000% -- 4.9944%"},
      {{"10", "30", "250.7", "0.9"}, 47, "90% confidence limits", "20.0000% -- 40.0000%", "", ""},
      // The level with the decimals it needs, never rounded up to 100 %.
      {{"5", "50", "0", "0.999"}, 1083, "99.9% confidence limits", "45.0000% -- 55.0000%", "542",
       "45.0142% -- 55.0775%"},
      {{"5", "0", "0", "0.999"}, 149, "99.95% confidence limits", "0.0000% -- 5.0000%", "0", "0.0000% -- 4.9733%"},
      // A prevalence of 100 % mirrors 0 %: the one-sided bound at the top, n * prevalence = n.
      {{"5", "100", "0", "0.95"}, 72, "97.5% confidence limits", "95.0000% -- 100.0000%", "72",
       "95.0056% -- 100.0000%"},
      {{"5", "100", "500", "0.95"}, 72, "97.5% confidence limits", "95.0000% -- 100.0000%", "", ""},
  };
  for (const Case& c : cases) {
    Reports.clear();
    Run(SampleSizeSetup7001(), c.typed);
    ASSERT_EQ(Reports.size(), 1u) << c.typed[0];
    const TReport& r = Reports[0];
    EXPECT_EQ(NumberOf(r, "n"), c.n) << c.typed[1];
    EXPECT_EQ(ValueOf(r, c.level).AsText(), c.ci);
    if (c.exactCount.empty()) {
      EXPECT_THROW(ValueOf(r, "$qnt.pass.n_prev"), std::out_of_range);
      EXPECT_EQ(ValueOf(r, "$qnt.pass.popsize").AsInteger(), std::stoi(c.typed[2]));  // truncated
    } else {
      EXPECT_EQ(NumberOf(r, "$qnt.pass.n_prev"), std::stod(c.exactCount));
      EXPECT_EQ(ValueOf(r, "$qnt.pass.popsize").AsText(), "Infinite");
      if (!c.exactCi.empty()) {
        EXPECT_EQ(ValueOf(r, c.level.substr(0, c.level.find(' ') + 1) + "binomial exact confidence interval").AsText(), c.exactCi);
      }
    }
  }
}

TEST_F(SampleSizeTest, BinomialIntervalIsClopperPearson) {
  struct Case {
    std::vector<std::string> typed;  // successes, total, confidence
    std::string label, interval;
  };
  const Case cases[] = {
      {{"3", "10", "0.95"}, "Binomial exact two-sided 95% confidence interval", "6.6740% -- 65.2453%"},
      {{"193", "385", "0.95"}, "Binomial exact two-sided 95% confidence interval", "45.0212% -- 55.2365%"},
      {{"1", "1000", "0.99"}, "Binomial exact two-sided 99% confidence interval", "0.0005% -- 0.7406%"},
      {{"999", "1000", "0.9"}, "Binomial exact two-sided 90% confidence interval", "99.5265% -- 99.9949%"},
      {{"3", "10", "0.999"}, "Binomial exact two-sided 99.9% confidence interval", "1.6567% -- 81.6394%"},
      // An interval that reaches 0 or 1 is one-sided, labelled with its one-sided level; the others two-sided.
      {{"0", "10", "0.95"}, "Binomial exact one-sided 97.5% confidence interval", "0.0000% -- 30.8497%"},
      {{"10", "10", "0.95"}, "Binomial exact one-sided 97.5% confidence interval", "69.1503% -- 100.0000%"},
      {{"0", "10", "0.999999"}, "Binomial exact one-sided 99.99995% confidence interval", "0.0000% -- 76.5633%"},
  };
  for (const Case& c : cases) {
    Reports.clear();
    Run(SampleSizeSetup7002(), c.typed);
    ASSERT_EQ(Reports.size(), 1u) << c.typed[0];
    EXPECT_EQ(ValueOf(Reports[0], c.label).AsText(), c.interval);
    EXPECT_EQ(NumberOf(Reports[0], "$qnt.pass.N_succ"), std::stod(c.typed[0]));
    EXPECT_EQ(NumberOf(Reports[0], "$qnt.nps.chi.total"), std::stod(c.typed[1]));
  }
  const TBinomialLimits l = BinomialLimits(0.95, 10, 3);
  EXPECT_NEAR(l.Lower, 0.066739511177734495, 1e-12);
  EXPECT_NEAR(l.Upper, 0.65245285005999731, 1e-12);
}

TEST_F(SampleSizeTest, TrialsToObserveAreTheLeastThatReachTheLevel) {
  struct Case {
    std::vector<std::string> typed;  // prevalence, minimum successes, level
    double n;
  };
  const Case cases[] = {{{"50", "1", "0.95"}, 5},
                        {{"10", "5", "0.9"}, 78},
                        {{"1", "3", "0.99"}, 838},
                        {{"100", "1", "0.5"}, 1},
                        {{"30", "20", "0.95"}, 89},
                        // Far out the chance of K or more changes by less than 1e-10 from one n to the next: the
                        // search must not lose those digits (a double incomplete beta gave 1,100,578,019).
                        {{"0.0001", "1000", "0.999"}, 1100578048},
                        {{"0.01", "50", "0.95"}, 621704},
                        {{"0.00001", "1", "0.5"}, 6931472}};
  for (const Case& c : cases) {
    Reports.clear();
    Run(SampleSizeSetup7003(), c.typed);
    ASSERT_EQ(Reports.size(), 1u) << c.typed[0];
    EXPECT_EQ(NumberOf(Reports[0], "n"), c.n) << c.typed[0] << " " << c.typed[1];
  }
}

TEST_F(SampleSizeTest, TrialsBeyondTheSearchAreRefusedAsTooManyCases) {
  // 1000 successes at a prevalence of 1e-5 %: some 1e10 trials, more than the search represents.
  Run(SampleSizeSetup7003(), {"0.00001", "1000", "0.9"});
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(Boxes.count(), 1u);
  EXPECT_EQ(Boxes.last().text,
            "The analysis stopped with an error:\r\nThe number of cases needed is too large: more than 2147483647.");
}

TEST_F(SampleSizeTest, CaseControlSizes) {
  struct Case {
    std::vector<std::string> typed;  // odds ratio, exposed controls, power, controls per case
    bool oneSided, matched;
    double alpha;  // the run's significance level
    std::vector<std::pair<std::string, double>> rows;
  };
  const Case cases[] = {
      {{"2", "30", "90", "1"}, false, false, 0.05,
       {{"$qnt.pass.num_cases", 188}, {"$qnt.pass.n_controls", 188}, {"$TOTAL", 376},
        {"$qnt.pass.total_ex", 38.076923076923075}}},
      {{"2", "30", "90", "2"}, false, false, 0.05,
       {{"$qnt.pass.num_cases", 140}, {"$qnt.pass.n_controls", 280}, {"$TOTAL", 420}}},
      {{"3", "10", "80", "1"}, true, false, 0.01, {{"$qnt.pass.num_cases", 128}, {"$qnt.pass.alpharisk_os", 1}}},
      {{"0.5", "40", "90", "4"}, false, false, 0.05, {{"$qnt.pass.num_cases", 128}, {"$qnt.pass.total_ex", 37}}},
      {{"2", "30", "90", "1"}, false, true, 0.05,
       {{"$qnt.pass.n_expdiscpairs", 91}, {"$qnt.pass.n_pairs", 188}, {"$TOTAL", 376},
        {"$qnt.pass.ed_pair_prob", 48.461538461538456}, {"$qnt.pass.alpharisk", 5}}},
  };
  for (const Case& c : cases) {
    Reports.clear();
    Alpha = c.alpha;
    Options = SetupOptions(SampleSizeSetup7004());
    Options[0].Value = c.oneSided;
    Options[1].Value = c.matched;
    RunWithOptions(SampleSizeSetup7004(), c.typed);
    ASSERT_EQ(Reports.size(), 1u) << c.typed[0];
    for (const auto& [label, value] : c.rows) EXPECT_NEAR(NumberOf(Reports[0], label), value, 1e-9) << label;
  }
}

// Sizes that are whole numbers in exact arithmetic (tests/reference/sample_sizes.R, fractions there): the least
// whole number meeting the requirement is that number, not one more by the rounding of a quotient or of a level
// met with equality. Every procedure takes its sizes through the same rule.
TEST_F(SampleSizeTest, SizesThatAreWholeInExactArithmeticAreNotPushedUp) {
  struct Case {
    const TProcedureSetup& setup;
    std::vector<std::string> typed;
    bool matched;
    std::vector<std::pair<std::string, double>> rows;
  };
  const Case cases[] = {
      // 154 discordant pairs over a discordance of exactly 0.4: 385 pairs (the quotient's rounding gave 386).
      {SampleSizeSetup7004(), {"2", "20", "95", "1"}, true,
       {{"$qnt.pass.n_expdiscpairs", 154}, {"$qnt.pass.n_pairs", 385}, {"$TOTAL", 770}}},
      // The chance of at least K events reaches the level exactly at n: 1 - 0.9^2 = 0.19, 1 - 0.7^2 = 0.51,
      // 0.2^2 = 0.04, 1 - 0.9^3 = 0.271, P(2 or more of 3 at 10 %) = 0.028, P(3 or more of 5 at 50 %) = 0.5.
      {SampleSizeSetup7003(), {"10", "1", "0.19"}, false, {{"n", 2}}},
      {SampleSizeSetup7003(), {"30", "1", "0.51"}, false, {{"n", 2}}},
      {SampleSizeSetup7003(), {"20", "2", "0.04"}, false, {{"n", 2}}},
      {SampleSizeSetup7003(), {"10", "1", "0.271"}, false, {{"n", 3}}},
      {SampleSizeSetup7003(), {"10", "2", "0.028"}, false, {{"n", 3}}},
      {SampleSizeSetup7003(), {"50", "3", "0.5"}, false, {{"n", 5}}},
      // No prevalence: n = log((1 - C) / 2) / log(1 - D) = log(1/64) / log(1/4) = 3 exactly.
      {SampleSizeSetup7001(), {"75", "0", "0", "0.96875"}, false, {{"n", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed[0] + " " + c.typed[1] + " " + c.typed[2]);
    Reports.clear();
    Options = SetupOptions(c.setup);
    if (c.matched) Options[1].Value = true;
    Alpha = 0.01;
    RunWithOptions(c.setup, c.typed);
    ASSERT_EQ(Reports.size(), 1u);
    for (const auto& [label, value] : c.rows) EXPECT_EQ(NumberOf(Reports[0], label), value) << label;
  }
}

// --- the computations alone, on cases of the tests above ---------------------------------------------------

TEST(SampleSizeRecords, PrevalenceSurvey) {
  struct Case {
    TPrevalenceSurveyInput in;
    std::int64_t n;
    double shownLevel, expected, lower, upper;
    bool exactShown;
  };
  const Case cases[] = {
      {{5, 50, 0, 0.95}, 385, 0.95, 193, 45, 55, true},
      {{5, 50, 1000, 0.95}, 278, 0.95, 139, 45, 55, false},
      // No prevalence: the size of the one-sided bound, shown at its one-sided level.
      {{5, 0, 0, 0.95}, 72, 0.975, 0, 0, 5, true},
      {{5, 100, 0, 0.95}, 72, 0.975, 72, 95, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const TPrevalenceSurvey r = PrevalenceSurvey(c.in);
    EXPECT_EQ(r.N, c.n);
    EXPECT_NEAR(static_cast<double>(r.ShownLevel), c.shownLevel, 1e-15);
    EXPECT_EQ(static_cast<double>(r.Expected), c.expected);
    EXPECT_NEAR(r.Limits.Lower, c.lower, 1e-12);
    EXPECT_NEAR(r.Limits.Upper, c.upper, 1e-12);
    EXPECT_EQ(r.ExactShown, c.exactShown);
  }
  // The exact interval of 193 in 385, as binom.test gives it.
  const TPrevalenceSurvey r = PrevalenceSurvey({5, 50, 0, 0.95});
  EXPECT_NEAR(100 * r.Exact.Lower, 45.0212, 5e-5);
  EXPECT_NEAR(100 * r.Exact.Upper, 55.2365, 5e-5);
}

TEST(SampleSizeRecords, BinomialIntervalIsOneSidedAtItsEnds) {
  const TBinomialInterval inner = BinomialInterval({.Observations = 10, .Successes = 3, .Confidence = 0.95});
  EXPECT_TRUE(inner.TwoSided);
  EXPECT_EQ(static_cast<double>(inner.Level), 0.95);
  EXPECT_NEAR(inner.Limits.Lower, 0.066739511177734495, 1e-12);
  EXPECT_NEAR(inner.Limits.Upper, 0.65245285005999731, 1e-12);
  const TBinomialInterval none = BinomialInterval({.Observations = 10, .Successes = 0, .Confidence = 0.95});
  EXPECT_FALSE(none.TwoSided);
  EXPECT_NEAR(static_cast<double>(none.Level), 0.975, 1e-15);
  EXPECT_EQ(none.Limits.Lower, 0);
  EXPECT_NEAR(100 * none.Limits.Upper, 30.8497, 5e-5);
}

TEST(SampleSizeRecords, TrialsToObserve) {
  EXPECT_EQ(TrialsToObserve({.MinCases = 1, .Level = 0.95, .Prevalence = 50}).N, 5);
  EXPECT_EQ(TrialsToObserve({.MinCases = 5, .Level = 0.9, .Prevalence = 10}).N, 78);
  EXPECT_EQ(TrialsToObserve({.MinCases = 50, .Level = 0.95, .Prevalence = 0.01}).N, 621704);
}

TEST(SampleSizeRecords, CaseControlDesigns) {
  TCaseControlInput in{.OddsRatio = 2, .Exposed = 30, .Power = 90, .ControlsPerCase = 1, .Alpha = 0.05};
  const TCaseControlSize unmatched = CaseControlSize(in);
  EXPECT_EQ(static_cast<double>(unmatched.Cases), 188);
  EXPECT_NEAR(static_cast<double>(100 * unmatched.MeanExposure), 38.076923076923075, 1e-9);
  in.Matched = true;
  const TCaseControlSize matched = CaseControlSize(in);
  EXPECT_EQ(static_cast<double>(matched.DiscordantPairs), 91);
  EXPECT_EQ(static_cast<double>(matched.Pairs), 188);
  EXPECT_NEAR(static_cast<double>(100 * matched.DiscordanceProb), 48.461538461538456, 1e-9);
  in = {.OneSided = true, .OddsRatio = 3, .Exposed = 10, .Power = 80, .ControlsPerCase = 1, .Alpha = 0.01};
  EXPECT_EQ(static_cast<double>(CaseControlSize(in).Cases), 128);
}

TEST_F(SampleSizeTest, RowsStartWithTheirDefaultsAndTakePickedCells) {
  const TProcedureSetup& setup = SampleSizeSetup7001();
  ASSERT_EQ(setup.Rows.size(), 4u);
  EXPECT_EQ(setup.Rows[0].Kind, skRequired);
  EXPECT_EQ(setup.Rows[1].Kind, skRequired | skKeepChoices);
  EXPECT_EQ(GetLangText(setup.Rows[0].CaptionKey, true), "Precision (%)");
  EXPECT_EQ(setup.Rows[1].InitialReference, "50");
  EXPECT_EQ(setup.Rows[2].InitialReference, "0");
  EXPECT_EQ(setup.Rows[3].InitialReference, "0.95");
  // The row's caption says what it takes: a confidence level, whose default is 0.95.
  EXPECT_EQ(GetLangText(setup.Rows[3].CaptionKey, true), "Confidence level (from 0.5 to below 1, e.g. 0.95)");
  // The rows start with their defaults; a row that holds no number is a cell reference: the first picked value
  // is used.
  for (const TInputRowSetup& row : setup.Rows) AddTypedRow(row.InitialReference);
  Rows[0].Reference = "@0";
  Rows[0].Numbers = {{5, 7}};
  DoPASS_PrevSurvey(Context());
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(NumberOf(Reports[0], "n"), 385);
}

TEST_F(SampleSizeTest, InputsWithNoFiniteAnswerAreRefusedWithAMessage) {
  const std::string kConfidence = "Confidence level (from 0.5 to below 1, e.g. 0.95)";
  struct Case {
    const TProcedureSetup& setup;
    std::vector<std::string> typed;
    std::string message;
  };
  const Case cases[] = {
      {SampleSizeSetup7001(), {"0", "50", "0", "0.95"}, "Error: Precision cannot be equal to 0."},
      {SampleSizeSetup7001(), {"5", "50", "0", "1"}, "Incorrect value of '" + kConfidence + "' : '1'."},
      // The row takes a confidence level: an alpha typed into it is refused, naming the row.
      {SampleSizeSetup7001(), {"5", "50", "0", "0.05"}, "Incorrect value of '" + kConfidence + "' : '0.05'."},
      {SampleSizeSetup7001(), {"abc", "50", "0", "0.95"},
       "Cannot do the analysis. Check the variables and options for analysis."},
      {SampleSizeSetup7002(), {"12", "10", "0.95"},
       "The number of successful cases cannot exceed the total number of cases."},
      {SampleSizeSetup7002(), {"1", "10", "1.5"}, "Incorrect value of '" + kConfidence + "' : '1.5'."},
      {SampleSizeSetup7002(), {"1", "10", "0.05"}, "Incorrect value of '" + kConfidence + "' : '0.05'."},
      {SampleSizeSetup7002(), {"1", "10", "0"}, "Incorrect value of '" + kConfidence + "' : '0'."},
      {SampleSizeSetup7003(), {"0", "1", "0.95"}, "Incorrect value of 'Prevalence (%)' : '0'."},
      {SampleSizeSetup7003(), {"50", "1", "1"}, "Incorrect value of 'p-level' : '1'."},
      {SampleSizeSetup7003(), {"50", "0", "0.9"}, "Incorrect value of 'Minimum number of successes' : '0'."},
      {SampleSizeSetup7003(), {"50", "2.5", "0.9"},
       "Cannot do the analysis. Check the variables and options for analysis."},
      {SampleSizeSetup7004(), {"1", "30", "90", "1"}, "Incorrect value of 'Minimum odds ratio' : '1'."},
      {SampleSizeSetup7004(), {"2", "100", "90", "1"}, "Incorrect value of 'Exposed controls (%)' : '100'."},
      {SampleSizeSetup7004(), {"2", "30", "100", "1"}, "Incorrect value of 'Power (%)' : '100'."},
      {SampleSizeSetup7004(), {"2", "30", "90", "0"}, "Incorrect value of 'Number of controls per case' : '0'."},
  };
  for (const Case& c : cases) {
    Reports.clear();
    Boxes.clear();
    Run(c.setup, c.typed);
    EXPECT_TRUE(Reports.empty()) << c.message;
    ASSERT_EQ(Boxes.count(), 1u) << c.message;
    EXPECT_EQ(Boxes.last().text, c.message);
  }
}

// The sample sizes write and flush through the sink of their run context, whichever buffer that is.
TEST_F(SampleSizeTest, ReportsGoThroughTheRunsSink) {
  auto other = std::make_shared<TOutBufSheet>();
  std::vector<std::string> otherSheets;
  other->FlushEvent = [&otherSheets](TOutBufSheet& b) { otherSheets.push_back(b.SheetName()); };
  const std::pair<const TProcedureSetup*, std::vector<std::string>> runs[] = {
      {&SampleSizeSetup7001(), {"5", "50", "0", "0.95"}},
      {&SampleSizeSetup7002(), {"3", "10", "0.95"}},
      {&SampleSizeSetup7003(), {"50", "1", "0.95"}},
      {&SampleSizeSetup7004(), {"2", "30", "90", "1"}},
  };
  for (const auto& [setup, typed] : runs) {
    Reports.clear();
    Run(*setup, typed);
    ASSERT_EQ(Reports.size(), 1u) << setup->Number;
    EXPECT_EQ(Reports[0].SheetName, "$" + setup->TitleKey) << setup->Number;
  }
  // The same runs on a context whose sink is the other buffer: it gets every report, the fixture's none.
  Reports.clear();
  for (const auto& [setup, typed] : runs) {
    Rows.clear();
    for (const std::string& text : typed) AddTypedRow(text);
    TRunContext context = Context();
    context.Options = SetupOptions(*setup);
    context.Report = other;
    setup->Run(context);
  }
  EXPECT_TRUE(Reports.empty());
  ASSERT_EQ(otherSheets.size(), std::size(runs));
  for (std::size_t i = 0; i < otherSheets.size(); ++i) EXPECT_EQ(otherSheets[i], "$" + runs[i].first->TitleKey);
  EXPECT_FALSE(other->SheetPending());
}

}  // namespace
}  // namespace numbra
