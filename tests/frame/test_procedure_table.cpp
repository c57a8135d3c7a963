// The procedure table: which numbers have handlers, what each handler hands to the data-source dialog, and how
// nb_run dispatches.
#include "frame/procedure_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

#include "dialogs/select_source.h"
#include "frame/catalogue.h"
#include "frame/excel_app.h"
#include "frame/exports.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/nb_events.h"
#include "frame/procedure_help.h"
#include "frame/utils.h"
#include "platform/recording_message_boxes.h"
#include "platform/spreadsheet.h"
#include "procedures/anova_factorial.h"
#include "procedures/anova_one_way.h"
#include "procedures/anova_repeated.h"
#include "procedures/autocorrelation.h"
#include "procedures/box_plot.h"
#include "procedures/chi_square.h"
#include "procedures/control_charts.h"
#include "procedures/correlation.h"
#include "procedures/cox_regression.h"
#include "procedures/crosstab.h"
#include "procedures/data_management.h"
#include "procedures/descriptive_stats.h"
#include "procedures/frequencies.h"
#include "procedures/interrupted_series.h"
#include "procedures/means_tests.h"
#include "procedures/probit.h"
#include "procedures/qnt_methods.h"
#include "procedures/rank_tests.h"
#include "procedures/regression_linear.h"
#include "procedures/regression_logistic.h"
#include "procedures/regression_stepwise.h"
#include "procedures/regression_subsets.h"
#include "procedures/sample_sizes.h"
#include "procedures/series_transforms.h"
#include "procedures/several_samples.h"
#include "procedures/two_by_two.h"

namespace numbra {
namespace {

// Records what the replaced ShowSelectSourceProc hook received, keeping only the last call's
// arguments; calls counts how often the dialog would have shown, so a test can demand exactly one
// showing or none. The defaults are values no expectation uses: showHowItWorks starts true so the
// later EXPECT_FALSE passes only if the hook really received false, and helpContext and cancelKey
// start at -1.
struct Captured {
  int calls = 0;
  std::string caption;
  std::int32_t helpContext = -1;
  bool hasCallback = false;
  // Filled from the hook's last argument; every handler in the table must pass false here.
  bool showHowItWorks = true;
  // Holds the spreadsheet's EnableCancelKey state read inside the hook, that is, the state at the
  // moment the dialog would appear, not after the handler returns.
  int cancelKey = -1;
};

// One entry that SelSources must hold after a handler ran, in order. Only rows with a preset value
// pass a fourth argument, for example "50" for Prevalence (%); all others expect an empty
// Reference.
struct ExpectedRow {
  ExpectedRow(std::uint32_t k, const char* c, const char* d, const char* r = "")
      : kind(k), caption(c), description(d), reference(r) {}
  // Compared whole with recSelSource::Kind; in the help test its skRequired bit alone decides
  // whether the row is printed as "required" or "optional".
  std::uint32_t kind;
  const char* caption;
  const char* description;
  const char* reference = "";  // the default a row starts with
};
struct ExpectedOption {
  ExpectedOption(const char* c, TVariant v, std::uint8_t k = 0, TVariant i = {})
      : caption(c), value(std::move(v)), kind(k), itemIndex(std::move(i)) {}
  const char* caption;
  // The variant's alternative is checked as well as its content, so std::int32_t{10} and 10.0 are
  // different expectations; bool, std::int32_t, double and std::string all occur below.
  TVariant value;
  std::uint8_t kind = 0;  // 1: a pick list with its preselected line
  // Stays an empty TVariant for every option that is not a pick list, and the handler's ItemIndex
  // must then be empty too.
  TVariant itemIndex = {};
};
// Everything one procedure number must produce: the table entry, the dialog call, the globals a
// handler sets and the help text.
struct ExpectedHandler {
  // Key into ProcedureTable and the argument given to RunProcedureHandler and ProcedureHelpText.
  std::int32_t number;
  const char* caption;
  // Passed to the dialog hook; it need not equal number (1005 passes 1004, 1009 passes 1010) and
  // several handlers pass 0.
  std::int32_t helpContext;
  // Expected in DialogComment and searched for in the help text.
  const char* comment;
  // Expected in ReportTitle; some handlers (1008, 4006 to 4010, 20003) leave it empty.
  const char* reportTitle;
  std::vector<ExpectedRow> rows;
  std::vector<ExpectedOption> options;
  // Expected value of OpenAdvOptionsAtStart, and whether the help text says the options open as
  // soon as the dialog shows.
  bool openAdvOptionsAtStart;
  // Expected AdvOptValueWidth; TearDown restores 80, and only 5006 (225), 20003 (340) and 20103
  // (250) set something else.
  std::int32_t advOptValueWidth;
  // Compared by pointer with entry.Setup->Run of the table.
  TContextProcedure run = nullptr;  // the procedure the dialog runs (none: a reader that collects its rows)
};

// The handlers of every procedure built so far, with the English texts of their keys.
const std::vector<ExpectedOption> kDescriptiveOptions = {{"Plot histogram", false},
                                                         {"Overlay histogram with normal curve", false},
                                                         {"Number of intervals", std::int32_t{10}}};
// Shared description of the three optional #N rows of Probit Analysis (6001).
const char* const kProbitCumulative =
    "Optional: a second (cumulative) data set, compared with the first through the cumulation coefficient.";
// Shared by Correlation, Fechner Correlation, Covariance and Normality Tests; it has the same
// contents as kVariablesRow further down.
const ExpectedRow kColumnsRow = {0x17, "Variables", "Variable(s) for analysis."};
// Each of these comment strings is used by a handler below as its expected DialogComment and as
// text the help must contain.
constexpr const char* kCorrComment =
    "Computes the Pearson correlation coefficients of the variables (columns) with a test of each pair.";
constexpr const char* kFechnerComment =
    "Computes the Fechner correlation (agreement of the signs of the deviations from the means) of the variables.";
constexpr const char* kFreqComment =
    "Produces frequency tables of the variables, optionally weighted by a frequency variable and split by a layer "
    "variable.";
// Used by all three Chi Square Test handlers, 4002 to 4004, which differ only in their rows and
// run pointer.
constexpr const char* kChiComment =
    "Tests whether a row classification and a column classification are independent (chi-square test of a "
    "contingency table).";
// The single input row of Moving Average, Remove Mean, Differences and Exponential Smoothing.
const ExpectedRow kSeriesRow{0x13, "Variable", "Specify the series (variable) on which to run the analysis."};
// Shared by both Fourier handlers, 5007 and 5008, which also share kComplexRows and differ only in
// caption, report title and run.
const char* const kFFTComment =
    "Computes the fast Fourier transform of a complex series given by its real and (optional) imaginary parts.";
const std::vector<ExpectedRow> kComplexRows{{0x13, "Re", "Real parts of the series."},
                                            {0x12, "Im", "Imaginary parts of the series (optional; zero when empty)."}};
// The only row of the C chart and a member of both row sets below.
const ExpectedRow kMeasurementsRow{0x13, "Measurements", "Measurements Variable"};
// Input rows of the X-bar, R, S and CUSUM charts: a groups column followed by the measurements.
const std::vector<ExpectedRow> kSubgroupRows{{0x13, "Groups", "Groups Variable"}, kMeasurementsRow};
// Input rows of the P and U charts; the second row takes a picked range or one typed number,
// marked by the skAlsoTyped bit on top of its kind.
const std::vector<ExpectedRow> kAttributeRows{kMeasurementsRow,
                                              // picked or typed
                                              {0x13 | skAlsoTyped, "Subgroup Sizes (or enter one number if equal)",
                                               "Groups Variable"}};
// Input row shared by the data-management procedures 20001 and 20101 to 20103.
const ExpectedRow kVariablesRow{0x17, "Variables", "Variable(s) for analysis."};
// Lines of the Condition pick list of Conditional Sampling, separated by "\r\n"; the help test
// splits them again and expects each line in quotes.
const std::string kConditionLines =
    "Equal to A\r\nNot equal to A\r\nLess than A\r\nLess than or equal to A\r\nGreater than A\r\nGreater than or "
    "equal to A\r\nBetween A and B (inclusive)\r\nBetween A and B (exclusive)\r\nNot between A and B "
    "(inclusive)\r\nNot between A and B (exclusive)\r\nLess than rank A (Ascending)\r\nLess than rank A "
    "(Descending)\r\nLess than or equal to rank A (Ascending)\r\nLess than or equal to rank A "
    "(Descending)\r\nGreater than rank A (Ascending)\r\nGreater than rank A (Descending)\r\nGreater than or equal "
    "to rank A (Ascending)\r\nGreater than or equal to rank A (Descending)\r\nLess than percentile A\r\nLess than "
    "or equal to percentile A\r\nGreater than percentile A\r\nGreater than or equal to percentile A";
// Shared first option of every control chart except the R chart, held as a double (3.0).
const ExpectedOption kSigmas{"Control limits at these muliples of standard deviations", 3.0};
// Order of entries is free, since the first test sorts the numbers before it compares. Handlers
// that share a caption (1001 and 1013, 2001 to 2003, 4002 to 4004) are told apart only by their
// rows, options or run pointer, so each of those fields is checked for every entry.
const std::vector<ExpectedHandler> kHandlers = {
    {1001, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics", {{0x17, "Variables", "Variable(s) for analysis.", ""}}, kDescriptiveOptions, false, 80,
     &DoDescriptiveStats_Pre1},
    // Correlation, covariance and normality tests.
    {1005, "Correlation", 1004, kCorrComment, "Correlation", {kColumnsRow}, {}, false, 80,
     &DoBSTCorrelation},
    {1006, "Fechner Correlation", 1005, kFechnerComment, "Fechner Correlation", {kColumnsRow}, {}, false, 80,
     &DoBSTFechner},
    {1007, "Covariance", 1006, "Computes the covariance matrix of the variables (columns).", "Covariance",
     {kColumnsRow}, {}, false, 80, &DoBSTCovariance},
    {1008, "Normality Tests", 1007, "Tests whether each variable (column) comes from a normal distribution.", "",
     {kColumnsRow}, kDescriptiveOptions, false, 80, &DoNormalityTests_Pre},
    // Frequency tables (the question's default answer, Yes, gives the discrete variant).
    {1009, "Frequency Tables", 1010, kFreqComment, "Frequency Tables",
     {{0x37, "Discrete Variables", "Variables whose distinct values are counted."},
      {0x12, "Frequency Variable", "Optional: the number of cases (weight) of each row."},
      {0x32, "Layer (Break) Variable", "Optional: a separate set of tables is produced for each value of this variable."}},
     {}, false, 80, &DoBSTFreqTables_Discr},
    {1010, "Cross Tabulation", 1009,
     "Tabulates the joint distribution of two coded variables, optionally weighted by a frequency variable and split "
     "by a layer variable.",
     "Cross Tabulation",
     {{0x13, "Row Variable", ""},
      {0x13, "Column Variable", ""},
      {0x12, "Frequency Variable", "Optional: the number of cases (weight) of each row."},
      {0x12, "Layer (Break) Variable", "Optional: a separate set of tables is produced for each value of this variable."}},
     {}, false, 80, &DoBSTCrossTab},
    {1013, "Descriptive Statistics", 1001, "Produces descriptive statistics for each variable (column).",
     "Descriptive Statistics",
     {{0x13, "Variable", "Specify the series (variable) on which to run the analysis.", ""},
      {0x33, "Groups", "Groups Variable", ""}},
     kDescriptiveOptions, false, 80, &DoDescriptiveStats_Pre2},
    // Sample sizes: typed numbers (0x100001 rows start with their default).
    {7001, "Sample Size for a Prevalence Survey", 0,
     "Computes the number of subjects a survey needs to estimate a prevalence with the given precision.",
     "Sample Size for a Prevalence Survey",
     {{0x1, "Precision (%)", "", ""},
      {0x100001, "Prevalence (%)", "", "50"},
      {0x100001, "Population", "", "0"},
      {0x100001, "Confidence level (from 0.5 to below 1, e.g. 0.95)", "", "0.95"}},
     {}, false, 80, &DoPASS_PrevSurvey},
    {7002, "Binomial Confidence Interval", 0,
     "Computes the exact (Clopper-Pearson) confidence interval of a proportion.", "Binomial Confidence Interval",
     {{0x1, "Number of Successful Cases", "", ""},
      {0x100001, "Total Number Of Cases", "", ""},
      {0x100001, "Confidence level (from 0.5 to below 1, e.g. 0.95)", "", "0.95"}},
     {}, false, 80, &DoPASS_BinomCI},
    {7003, "Sample Size to Observe at Least N Successes", 0,
     "Computes the number of trials needed to observe at least the given number of successes with the given "
     "probability.",
     "Observe N Successes",
     {{0x100001, "Prevalence (%)", "", "50"},
      {0x100001, "Minimum number of successes", "", ""},
      {0x100001, "p-level", "", "0.95"}},
     {}, false, 80, &DoPASS_ObserveN},
    {7004, "Sample Size for a Case-Control Study", 0, "Sample Size for a Case-Control Study",
     "Sample Size for a Case-Control Study",
     {{0x100001, "Minimum odds ratio", "", ""},
      {0x100001, "Exposed controls (%)", "", ""},
      {0x100001, "Power (%)", "", "90"},
      {0x100001, "Number of controls per case", "", "1"}},
     {{"One-sided test", false}, {"1:1 matched study design", false}}, true, 80,
     &DoPASS_SSControlStudy},
    // Nonparametric tests.
    {4001, "2x2 Tables Analysis", 0,
     "Analyses a 2 x 2 table of counts: chi-square tests, Fisher's exact test and measures of association.",
     "2x2 Tables Analysis",
     {{0x1, "A [ Exposed x Disease ]", "Value for column #1, row #1."},
      {0x1, "B [ Exposed x No disease ]", "Value for column #1, row #2."},
      {0x1, "C [ Not exposed x Disease ]", "Value for column #2, row #1."},
      {0x1, "D [ Not exposed x No disease ]", "Value for column #2, row #2."}},
     {}, false, 80, &DoNPSTables2x2},
    {4005, "Rank Correlations", 1202,
     "Computes the Spearman rank correlation, Kendall's tau, the Goodman-Kruskal gamma and the Pearson correlation "
     "of two variables.",
     "Rank Correlations", {{0x13, "Variable #1", ""}, {0x13, "Variable #2", ""}}, {{"Scatter Diagram", false}},
     false, 80, &DoNPSRankCorr},
    {4006, "Comparing Two Independent Samples", 1203,
     "Compares two independent samples with the Mann-Whitney U test, the Kolmogorov-Smirnov test, the "
     "Wald-Wolfowitz runs test and Rosenbaum's criterion.",
     "", {{0x13, "Variable #1", ""}, {0x13, "Variable #2", ""}}, {}, false, 80, &DoMannWhit},
    {4007, "Comparing Multiple Independent Samples", 1204,
     "Compares several independent samples with the Kruskal-Wallis test and the median test.", "",
     {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &DoNPSKWANOVA},
    {4008, "Comparing Two Related Samples", 1205,
     "Compares two related samples (matched pairs) with the Wilcoxon signed-rank test and the sign test.", "",
     {{0x13, "Variable #1", ""}, {0x13, "Variable #2", ""}}, {}, false, 80, &DoNPSWilc_Sign},
    {4009, "Comparing Multiple Related Samples", 1206,
     "Compares several related samples with Kendall's coefficient of concordance and the Friedman test.", "",
     {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &DoNPSKendallConcord},
    {4010, "Cochran's Q Test", 1207,
     "Tests whether several related dichotomous variables (values 0 and 1) have the same proportion of 1s.", "",
     {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &DoNPSCochranQ},
    {4011, "Rank and Percentile", 0,
     "Ranks the values of each variable (ties get their average rank) and gives each value its percentile and its "
     "descending rank.",
     "Rank and Percentile", {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80,
     &DoNPSRankRerc},
    // Tests of means and variances.
    {1002, "One-Sample T-Test", 1008,
     "Tests whether the mean of each variable equals a hypothesized value (one-sample t-test).", "One-Sample T-Test",
     {{0x17, "Variables", ""},
      {0x13, "Hypothesized value", "The hypothesized mean: one cell, or a range with one value for each variable."}},
     {}, false, 80, &DoTTestSingle},
    {1004, "F-Test Two-Sample for Variances", 1003, "Compares the variances of two variables (two-sample F-test).",
     "F-Test Two-Sample for Variances", {{0x13, "Variable #1", ""}, {0x13, "Variable #2", ""}}, {}, false, 80,
     &DoBSTFTest},
    {1011, "One-Sample z-Test", 0,
     "Tests the mean of a variable whose population variance is known (one-sample z-test).", "One-Sample z-Test",
     {{0x13, "Variable", "Specify the series (variable) on which to run the analysis."},
      {0x1, "Hypothesized Population Mean", ""},
      {0x1, "Population Variance", ""}},
     {}, false, 80, &DoZTest1},
    {1012, "Two-Sample z-Test", 0,
     "Tests the difference of two means whose population variances are known (two-sample z-test).",
     "Two-Sample z-Test",
     {{0x13, "Variable #1", "Specify the series (variable) on which to run the analysis."},
      {0x13, "Variable #2", "Specify the series (variable) on which to run the analysis."},
      {0x1, "Hypothesized Mean Difference", ""},
      {0x1, "Population Variance #1", ""},
      {0x1, "Population Variance #2", ""}},
     {}, false, 80, &DoZTest2},
    // Analysis of variance
    {2001, "Analysis of Variance (One-Way)", 1101, "Tests whether the means of several groups are equal.", "ANOVA",
     {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &DoANOVAOneWay},
    {2002, "Analysis of Variance (One-Way)", 1101, "Tests whether the means of several groups are equal.", "ANOVA",
     {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &DoANOVAOneWayFullGr_Pre1},
    {2003, "Analysis of Variance (One-Way)", 1101, "Tests whether the means of several groups are equal.", "ANOVA",
     {{0x13, "Response", "The response (dependent) variable."},
      {0x13, "Factor", "The factor: each rounded value is the code of a group."}},
     {}, false, 80, &DoANOVAOneWayFullGr_Pre2},
    {2004, "Two-way ANOVA", 1102, "Analyses one response against two crossed factors, each fixed or random.", "ANOVA",
     {{0x13, "Response", "The response (dependent) variable."},
      {0x10003, "Factor #1", "The factor: each rounded value is the code of a group."},
      {0x10003, "Factor #2", "The factor: each rounded value is the code of a group."}},
     {{"No Interaction(s) (Randomized block design)", false}}, false, 80, &DoANOVATwoWay},
    {2005, "Three-way ANOVA", 1102, "Analyses one response against three crossed factors, each fixed or random.",
     "ANOVA",
     {{0x13, "Response", "The response (dependent) variable."},
      {0x10003, "Factor #1", "The factor: each rounded value is the code of a group."},
      {0x10003, "Factor #2", "The factor: each rounded value is the code of a group."},
      {0x10003, "Factor #3", "The factor: each rounded value is the code of a group."}},
     {}, false, 80, &DoANOVAThreeWay},
    {2006, "Mixed Treatment by Subjects ANOVA", 1105,
     "One between-subjects factor (a column of group codes) and one within-subjects factor (the measurement "
     "columns, one row per subject).",
     "AxS ANOVA",
     {{0x13, "Groups", "Groups Variable"},
      {0x17, "Repeated Measures", "One column per measurement, one row per subject."}},
     {}, false, 80, &ANOVA_AxS},
    {2007, "Mixed ANOVA with Two Treatments", 1104,
     "Two between-subjects factors A and B and one within-subjects factor C: one row per subject.", "AxB(R) ANOVA",
     {{0x13, "Factor A", "The factor: each rounded value is the code of a group."},
      {0x13, "Factor B", "The factor: each rounded value is the code of a group."},
      {0x17, "Factor C", "The factor: each rounded value is the code of a group."}},
     {}, false, 80, &ANOVA_ABR},
    {2008, "Within Subjects ANOVA", 1106, "One within-subjects factor: one column per treatment, one row per subject.",
     "Within Subjects ANOVA", {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80,
     &ANOVA_Within},
    // Survival and dose-response.
    {3008, "Cox Proportional-Hazards Regression", 1302,
     "Cox proportional-hazards regression allows analyzing the effect of several risk factors on survival.",
     "Cox Regression",
     {{0x17, "Independent variables", "The covariates (one column each)."},
      {0x13, "Survival time", "Time to the event or to censoring."},
      {0x13, "Status", "1 for an event, 0 for a censored case."}},
     {}, false, 80, &DoSurvCoxRegression},
    {5003, "Interrupted Series Analysis", 0,
     "Interrupted time series analysis is a method of analysis for longitudinal experiments involving a sequence "
     "of observations on a single dependent variable before and after an intervention. ",
     "Interrupted Series Analysis",
     {{0x17, "Pre-Treatment Observations", ""}, {0x17, "Post-Treatment Observations", ""}},
     {}, false, 80, &DoInterruptedSerAnalysis},
    {6001, "Probit Analysis", 1301,
     "Probit analysis relates a stimulus (dose) to a quantal response: the number of individuals responding out of "
     "each group exposed to a dose.",
     "Probit Analysis",
     {{0x13, "Stimulus (Dose)", "The dose levels."},
      {0x13, "Effect (Count)", "The number of individuals responding at each dose."},
      {0x13, "Group Size", "The number of individuals exposed at each dose."},
      {0x12, "Stimulus (Dose) #N", kProbitCumulative},
      {0x12, "Effect (Count) #N", kProbitCumulative},
      {0x12, "Group Size #N", kProbitCumulative}},
     {{"Plot Probit-Dose instead Percent-Dose", false},
      {"Percents correction (Finney)", std::string("25%/N\r\n49%/N"), 1, std::int32_t{1}}},
     false, 80, &DoProbitAnalysis},
    {1014, "Histogram", 1014, "Counts the values in bins and draws a histogram.", "Histogram",
     {{0x17, "Continuous Variables", "Numeric variables whose values are grouped into intervals."},
      {0x12, "Bin Range", "Optional: the upper bounds of the bins."},
      {0x12, "Frequency Variable", "Optional: the number of cases (weight) of each row."},
      {0x12, "Layer (Break) Variable", "Optional: a separate set of tables is produced for each value of this variable."}},
     {{"Pareto (sorted histogram)", false}, {"Output: Hide empty bins", true}}, true, 80,
     &DoBSTHistogram},
    // Chi-square tests of independence.
    {4002, "Chi Square Test", 0, kChiComment, "Chi Square Test",
     {{0x33, "Row Variable", ""}, {0x33, "Column Variable", ""}}, {}, false, 80, &DoNPSChiSq_Pre1},
    {4003, "Chi Square Test", 0, kChiComment, "Chi Square Test",
     {{0x33, "Row Variable", ""}, {0x33, "Column Variable", ""}, {0x13, "Frequencies", ""}}, {}, false, 80,
     &DoNPSChiSq_Pre2},
    {4004, "Chi Square Test", 0, kChiComment, "Chi Square Test",
     {{0x33, "Row Variable", ""}, {0x33, "Column Variable", ""}, {0x13, "Proportions", ""},
      {0x1, "Total Number Of Cases", ""}},
     {}, false, 80, &DoNPSChiSq_Pre3},
    // Regression.
    {3001, "Linear Regression", 1501,
     "Fits a straight-line model of the dependent variable on one or more independent variables by least squares.",
     "Linear Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Residual Plots", false}, {"Line Fit Plots", false}, {"Constant (Intercept) is Zero", false}}, false, 80,
     &DoRegLin},
    {3002, "Polynomial Regression", 1503,
     "Fits a polynomial of the independent variable to the dependent variable by least squares.",
     "Polynomial Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x13, "Independent variable", "The explanatory variable (one column)."}},
     {{"Degree of polynomial", std::int32_t{2}}, {"Residual Plots", false}, {"Line Fit Plots", false}}, true, 80,
     &DoRegPol},
    {3003, "Stepwise Forward Regression", 1502,
     "Adds the independent variables one at a time by their partial contribution while they meet the entry "
     "probability.",
     "Stepwise Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Minimum Probability To Enter", 0.05}, {"Minimum Probability To Retain", 0.1}}, false, 80,
     &DoRegStepwiseFwd},
    {3004, "Stepwise Backward Regression", 1502,
     "Starts from all independent variables and eliminates the weakest one step by step.", "Stepwise Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {}, false, 80, &DoRegStepwiseBck},
    {3005, "Binary Logistic Regression", 1504,
     "Fits the probability of a 0/1 outcome as a logistic function of the independent variables by maximum "
     "likelihood.",
     "Logistic Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Maximum Iterations Count", 20.0}, {"Show Iterations", true}}, false, 80, &DoRegBinLog},
    {3006, "Best Subsets Regression", 0,
     "Finds, for each number of independent variables, the subset with the largest R-square.", "Best Subsets",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."}},
     {{"Minimum Probability To Enter", 0.05}}, false, 80, &DoRegBestSubset},
    {3007, "Simultaneous Regression", 0, "Regresses each variable of a set on all the others at once.",
     "Simultaneous", {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &DoRegSimult},
    {3009, "Weighted Least Squares Regression", 0,
     "Fits a linear regression in which each case carries its weight raised to a power.",
     "Weighted Least Squares Regression",
     {{0x13, "Dependent variable", "The variable to be explained (one column)."},
      {0x17, "Independent variables", "The explanatory variables (one or more columns)."},
      {0x13, "Weight variable", "The weight of each case (one column)."}},
     {{"Power (for Weight variable)", 1.0}, {"Constant (Intercept) is Zero", false}}, true, 80,
     &DoRegWLS},
    // Time series.
    {5001, "Autocorrelation", 1402,
     "Computes the autocorrelation and partial autocorrelation functions of a series with confidence limits, "
     "standard errors and the Box-Ljung statistic.",
     "Autocorrelation",
     {{0x13, "Variable", "Specify the series (variable) on which to run the analysis."},
      {0x100001, "Lags", "Enter the number of lags (or select a cell).", "40"}},
     {{"Plot Autocorrelations (ACF)", true},
      {"Plot Partial Correlations", true},
      {"Remove Mean", false},
      {"Difference Lag Values", false},
      {"Get Differences Between Points With Lag Difference", std::int32_t{1}},
      {"Repeat Differencing Operation (Times)", std::int32_t{1}},
      {"White noise standard errors", false}},
     false, 80, &DoACF},
    {5002, "Moving Average", 1401,
     "Computes the three-point moving average of a series with its standard error and plots the forecast "
     "against the actual values.",
     "Moving Average", {kSeriesRow}, {}, false, 80, &DoMovingAverage},
    {5004, "Remove Mean", 0, "Subtracts the mean from every value of the series.", "Remove Mean", {kSeriesRow}, {},
     false, 80, &DP_RemoveMean},
    {5005, "Differences", 0,
     "Computes the differences between the values of the series and the values a lag before them.", "Differences",
     {kSeriesRow},
     {{"Remove Mean", false},
      {"Get Differences Between Points With Lag Difference", std::int32_t{1}},
      {"Repeat Differencing Operation (Times)", std::int32_t{1}}},
     false, 80, &DP_Differences},
    {5006, "Exponential Smoothing", 0, "Smooths the series exponentially and reports the fit (MAPE, MAD, MSD).",
     "Exponential Smoothing", {kSeriesRow},
     {{"Alpha", 0.1}, {"Model", std::string("No Trend, No Seasonality"), 1, std::int32_t{0}}}, false, 225,
     &DP_ExpSmooth},
    {5007, "Fast Fourier Transform - Direct", 0, kFFTComment, "Fast Fourier Transform - Direct", kComplexRows, {},
     false, 80, &DoTNB_FFT},
    {5008, "Fast Fourier Transform - Inverse", 0, kFFTComment, "Fast Fourier Transform - Inverse", kComplexRows, {},
     false, 80, &DoTNB_FFT_Inv},
    // Box plot.
    {10001, "Box Plot", 10001,
     "Draws a box-and-whisker plot of each variable, with mild and extreme outliers marked by Tukey's fences.",
     "Box Plot", {{0x17, "Variables", "Variable(s) for analysis."}}, {}, false, 80, &DoCharts_Box},
    // Control charts: all but the R chart open their Advanced Options at once.
    {10101, "X-bar Chart", 1600,
     "Draws the chart of the subgroup means with control limits at multiples of the standard deviation.",
     "X-bar Chart", kSubgroupRows, {kSigmas}, true, 80, &DoCCXbar},
    {10102, "R Chart", 1600, "Draws the chart of the subgroup ranges with control limits from the D3 and D4 constants.",
     "R Chart", kSubgroupRows, {}, false, 80, &DoCCRChart},
    {10103, "S Chart", 1600, "Draws the chart of the subgroup standard deviations with control limits.", "S Chart",
     kSubgroupRows, {kSigmas}, true, 80, &DoCCSChart},
    {10104, "CUSUM Chart", 1600,
     "Draws the cumulative sums of the subgroup means' deviations from a target with a V-mask.", "CUSUM Chart",
     kSubgroupRows,
     {kSigmas,
      {"Auto select target (use mean)", true},
      {"Target", 0.0},  // a real number
      {"Center V-Mask On Subgroup No. (0 = last [default])", 0.0},
      {"H", 4.0},
      {"K", 0.5}},
     true, 80, &DoCCCUSUMChart},
    {10105, "P Chart", 1600, "Draws the chart of the proportions nonconforming with control limits.", "P Chart",
     kAttributeRows, {kSigmas, {"Target proportion (Leave 0 to estimate)", 0.0}}, true, 80, &DoCCPChart},
    {10106, "C Chart", 1600, "Draws the chart of the numbers of nonconformities with control limits.", "C Chart",
     {kMeasurementsRow}, {kSigmas}, true, 80, &DoCCCChart},
    {10107, "U Chart", 1600, "Draws the chart of the defects per unit with control limits.", "U Chart", kAttributeRows,
     {kSigmas}, true, 80, &DoCCUChart},
    // Data management.
    {20001, "Stack Columns", 3001,
     "Stacks the selected columns into one column of values with a column of their groups.", "Stack Columns",
     {kVariablesRow}, {{"Use column numbers as group names", false}}, false, 80, &DoDataStackCols},
    {20002, "Unstack Column", 3002, "Splits a column of values into one column per group.", "Unstack Column",
     {{0x13, "Variable", "Variable for analysis."}, {0x33, "Groups", "Groups Variable"}},
     {{"Sort", std::string("Ascending\r\nDescending"), 1, std::int32_t{0}}}, false, 80,
     &DoDataUnstackCol},
    {20003, "Standardize Variables", 3003, "Standardizes or rescales every selected variable.", "", {kVariablesRow},
     {{"Method",
       std::string("Subtract the mean and divide by the standard deviation\r\nSubtract the mean\r\nDivide by the "
                   "standard deviation\r\nSubtract A and divide by B\r\nRange from A to B"),
       1, std::int32_t{0}},
      {"A", 0.0},
      {"B", 0.0}},
     true, 340, &DoDataStandardize},
    {20101, "Random Sampling", 0, "Draws a random sample from each selected variable.", "Random Sampling",
     {kVariablesRow, {0x1, "Number of samples", "Enter the number of values to sample."}},
     {{"Sampling with replacement", false}}, true, 80, &DoDataSamplingRandom},
    {20102, "Periodic Sampling", 0, "Takes every n-th value of each selected variable from a first observation on.",
     "Periodic Sampling",
     {kVariablesRow,
      {0x1, "Period", "Enter the distance between sampled observations."},
      {0x1, "First Observation to Sample", "Enter the position of the first sampled observation."}},
     {}, false, 80, &DoDataSamplingPeriodic},
    {20103, "Conditional Sampling", 0,
     "Takes the observations of the selected variables whose condition value meets the chosen condition.",
     "Conditional Sampling", {kVariablesRow, {0x13, "Condition", "Variable for analysis."}},
     {{"Condition", kConditionLines, 1, std::int32_t{0}}, {"A", 0.0}, {"B", 0.0}}, true, 250,
     &DoDataSamplingCondtional},
};
// Numbers whose handler shows a window of its own instead of the data-source dialog.
const std::vector<std::int32_t> kOwnWindows = {1003};

// Swaps ShowSelectSourceProc for a recorder and SpreadsheetApp for a connected TExcelApplication,
// and in TearDown restores both and resets the dialog globals, so each test starts from the same
// state whatever an earlier test or handler left.
class ProcedureTableTest : public ::testing::Test {
 protected:
  // Reset per test because gtest builds a new fixture for each test;
  // HandlersStartFromFreshRowsAndDefaults also clears it between handlers.
  Captured seen;
  // Holds the real hook so TearDown can put it back.
  TShowSelectSourceProc previousShow;
  TExcelApplication excel;
  // Holds whatever SpreadsheetApp pointed to before SetUp; restored in TearDown.
  TExcelApplication* previousApp = nullptr;

  // The language is loaded first so that GetLangText and the handlers yield the texts the
  // expectations compare against; FreeLanguage in TearDown pairs with it.
  void SetUp() override {
    LoadLanguageFromText(LoadResourceStream("LANG_0", "EXEFILE"), "LANG_0");
    // Saved before the assignment below, otherwise TearDown would restore the recorder itself.
    previousShow = ShowSelectSourceProc;
    // The recorder reads EnableCancelKey inside the call, so a test sees the state the handler set
    // before it showed the dialog rather than any state set later.
    ShowSelectSourceProc = [this](const std::string& caption, std::int32_t help, std::function<void()> callback,
                                  bool howItWorks) {
      ++seen.calls;
      seen.caption = caption;
      seen.helpContext = help;
      seen.hasCallback = static_cast<bool>(callback);
      seen.showHowItWorks = howItWorks;
      seen.cancelKey = platform::SpreadsheetApplication().EnableCancelKey();
    };
    // The shared spreadsheet double is reset before excel connects to it, so no state of an
    // earlier test reaches this one.
    platform::SpreadsheetApplication().Reset();
    excel.Connect();
    // The previous pointer is kept before the fixture's own application is installed, so handlers
    // in these tests talk to excel.
    previousApp = SpreadsheetApp;
    SpreadsheetApp = &excel;
  }
  // Undoes SetUp and then puts the dialog globals back to their starting values: no rows, no
  // options, width 80 and both flags false.
  void TearDown() override {
    ShowSelectSourceProc = previousShow;
    SpreadsheetApp = previousApp;
    platform::SpreadsheetApplication().Reset();
    SelSources.clear();
    AdvOptValues.clear();
    AdvOptValueWidth = 80;
    KeepAdvOptions = false;
    OpenAdvOptionsAtStart = false;
    FreeLanguage();
  }

  // What an earlier run of another procedure leaves behind.
  static void LeaveAnEarlierRun() {
    // Fills every global a handler must replace with values no handler produces: four populated
    // rows of kind 0x37, seven pick-list options, width 225 and the open-at-start flag set. A
    // handler that appends to these lists or keeps any field fails the row, option or flag checks.
    SelSources.assign(4, recSelSource{});
    for (auto& row : SelSources) {
      row.Kind = 0x37;
      row.Reference = "@0";
      row.Names = {"old"};
      row.Numbers = {{1, 2, 3}};
      row.Texts = {"t"};
      row.TextColumns = {{"u"}};
      row.DefaultName = "old";
      row.FixedFactor = true;
    }
    // Each stale option is a pick list with string content and a preselected index of 3, so a
    // handler that keeps one shows up in the caption, value, type, kind and index checks.
    AdvOptValues.assign(7, TAdvOptValue{"old option", std::string("x"), std::int32_t{3}, 1});
    AdvOptValueWidth = 225;
    OpenAdvOptionsAtStart = true;
    // Left false so that the expectation KeepAdvOptions == !options.empty() holds only if the
    // handler itself sets the flag.
    KeepAdvOptions = false;
    DialogComment = "old comment";
    ReportTitle = "old title";
    HowItWorksTopic = "old topic";
  }
};

// Checks that the table holds exactly the numbers with a known handler plus those that show their
// own window, each with a handler, a title and a setup that runs its own procedure.
TEST_F(ProcedureTableTest, EveryBuiltProcedureHasAHandlerAndATitle) {
  std::vector<std::int32_t> numbers;
  // Every table entry must carry a callable Handler; the number is streamed so a failure names it.
  for (const auto& [number, entry] : ProcedureTable()) {
    numbers.push_back(number);
    EXPECT_TRUE(entry.Handler) << number;
  }
  // The expected list joins the own-window numbers and the handler numbers; a number listed twice
  // would appear twice and fail the equality below.
  std::vector<std::int32_t> expected(kOwnWindows);
  for (const auto& h : kHandlers) expected.push_back(h.number);
  std::sort(expected.begin(), expected.end());  // the table lists the numbers in order
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(numbers, expected);

  for (const auto& h : kHandlers) {
    // Looked up by number; the title key must resolve to the caption the dialog shows.
    const TProcedureEntry& entry = ProcedureTable()[h.number];
    EXPECT_EQ(GetLangText(entry.TitleKey, true), h.caption);
    // The dialog runs the number's own procedure.
    ASSERT_NE(entry.Setup, nullptr) << h.number;
    // The setup must be bound to its own number; for example 1013 must not reuse the setup of 1001
    // even though both share a caption and help context.
    EXPECT_EQ(entry.Setup->Number, h.number);
    // Compared as function pointers, so a handler wired to a sibling procedure (2001 to
    // DoANOVAOneWayFullGr_Pre1, say) fails here.
    EXPECT_TRUE(entry.Setup->Run == h.run) << h.number;
  }

  // Before a successful start-up (the library inert) the export lists nothing; `numbra list` shows the rest.
  int calls = 0;
  // The callback counts through ctx; in this state the export must return 0 and must not call the
  // callback once.
  EXPECT_EQ(nb_list_procedures([](std::int32_t, const char*, void* ctx) { ++*static_cast<int*>(ctx); }, &calls), 0);
  EXPECT_EQ(calls, 0);
}

// For each handler: dirty the globals, clear the recorder, set the cancel key to interrupt, run
// the handler by number, then compare the dialog call, the texts, the flags, every row and every
// option with the expectations.
TEST_F(ProcedureTableTest, HandlersStartFromFreshRowsAndDefaults) {
  for (const auto& h : kHandlers) {
    // Tags every failure inside this iteration with the procedure number.
    SCOPED_TRACE(h.number);
    LeaveAnEarlierRun();
    seen = Captured{};
    // Set to interrupt so that reading xlDisabled inside the hook proves the handler itself
    // switched it off before showing the dialog.
    platform::SpreadsheetApplication().SetEnableCancelKey(platform::xlInterrupt);
    RunProcedureHandler(h.number);

    // Stops this handler's checks if the dialog was not shown exactly once, since the rest would
    // compare stale data.
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.caption, h.caption);
    EXPECT_EQ(seen.helpContext, h.helpContext);
    // The dialog must receive a callback to run the procedure.
    EXPECT_TRUE(seen.hasCallback);
    EXPECT_FALSE(seen.showHowItWorks);
    EXPECT_EQ(seen.cancelKey, platform::xlDisabled);  // disabled before the handler runs
    EXPECT_EQ(DialogComment, h.comment);
    EXPECT_EQ(ReportTitle, h.reportTitle);
    // Every handler must clear the topic left behind as "old topic".
    EXPECT_EQ(HowItWorksTopic, "");
    EXPECT_EQ(OpenAdvOptionsAtStart, h.openAdvOptionsAtStart);
    EXPECT_EQ(AdvOptValueWidth, h.advOptValueWidth);

    // The row count must match exactly, so the four stale rows must be replaced, not extended.
    ASSERT_EQ(SelSources.size(), h.rows.size());
    for (std::size_t i = 0; i < h.rows.size(); ++i) {
      const recSelSource& row = SelSources[i];
      EXPECT_EQ(row.Kind, h.rows[i].kind) << i;
      EXPECT_EQ(row.Caption, h.rows[i].caption) << i;
      EXPECT_EQ(row.Description, h.rows[i].description) << i;
      // Nothing of the earlier run reaches a row.
      EXPECT_EQ(row.Reference, h.rows[i].reference) << i;
      // None of the data an earlier run collected (names, numbers, texts, text columns) may
      // survive in a fresh row.
      EXPECT_TRUE(row.Names.empty() && row.Numbers.empty() && row.Texts.empty() && row.TextColumns.empty()) << i;
      EXPECT_EQ(row.DefaultName, "") << i;
      EXPECT_FALSE(row.FixedFactor) << i;
    }

    // The flag must be set exactly when the handler supplies options: 1001 with three options sets
    // it, 1005 with none clears it.
    EXPECT_EQ(KeepAdvOptions, !h.options.empty());
    // An exact count, so the seven stale options must be gone.
    ASSERT_EQ(AdvOptValues.size(), h.options.size());
    for (std::size_t k = 0; k < h.options.size(); ++k) {
      EXPECT_EQ(AdvOptValues[k].Caption, h.options[k].caption) << k;
      EXPECT_EQ(AdvOptValues[k].Value, h.options[k].value) << k;
      // VarType is checked separately so that equal-looking values of different alternatives, such
      // as 20 and 20.0 for Maximum Iterations Count, are still told apart.
      EXPECT_EQ(VarType(AdvOptValues[k].Value), VarType(h.options[k].value)) << k;
      EXPECT_EQ(AdvOptValues[k].Kind, h.options[k].kind) << k;
      // Both sides are empty TVariant for plain options; for pick lists the index must match, e.g.
      // 1 for the Finney correction of 6001.
      EXPECT_EQ(AdvOptValues[k].ItemIndex, h.options[k].itemIndex) << k;
    }
  }
}

// Numbers with no table entry, including 0, negatives, numbers between and past the ranges, and
// 20104 just after the last data-management number, must not show a dialog or touch the globals.
TEST_F(ProcedureTableTest, NumbersWithoutHandlersDoNothing) {
  for (std::int32_t number : {0, -1, 1, 9999, 99999, 20104}) {
    LeaveAnEarlierRun();
    RunProcedureHandler(number);
    // seen is fresh for this test and no handler runs, so the count stays at 0 for every number.
    EXPECT_EQ(seen.calls, 0) << number;
    // The four rows from LeaveAnEarlierRun must still be there, so nothing was cleared either.
    EXPECT_EQ(SelSources.size(), 4u) << number;
    EXPECT_EQ(DialogComment, "old comment") << number;
  }
}

// Registers a handler that throws at a number no real procedure uses; running it must not raise,
// must show one error box with the exception text and must append one log line naming the number.
TEST_F(ProcedureTableTest, AFailingHandlerIsLoggedAndShownNotRaised) {
  platform::RecordingMessageBoxes boxes;
  // The second argument is the title key of the temporary entry.
  RegisterProcedure(424242, "qnt.DS", [] { throw std::runtime_error("Registry value SelectSource.X missing"); });
  // The log may not exist yet, so the baseline count is taken as 0 in that case.
  const std::size_t logged = HasRunLog() ? RunLog().size() : 0;
  EXPECT_NO_THROW(RunProcedureHandler(424242));
  // Removed before any ASSERT, since a failing ASSERT returns early and would otherwise leave the
  // throwing entry in the table for later tests.
  ProcedureTable().erase(424242);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.last().text.find("Registry value SelectSource.X missing"), std::string::npos);
  // The box must use the error icon, not just carry the text.
  EXPECT_EQ(boxes.last().icon(), platform::MB_ICONERROR);
  ASSERT_TRUE(HasRunLog());
  // Exactly one new line, so the failure is logged once.
  ASSERT_EQ(RunLog().size(), logged + 1);
  EXPECT_NE(RunLog().back().find("nb_run 424242"), std::string::npos);
}

// A stale range selection (state 1 and a dialog pointer) must be cleared before the new dialog
// shows, and the state must be cleared again after the run even though the dialog set it during
// the call.
TEST_F(ProcedureTableTest, ARunNeverStartsInsideTheRangeSelectionOfAnEarlierOne) {
  // A dialog that went away while its range selection was open.
  platform::Panel leftOver(nullptr);
  RangeSelectState = 1;
  CurrentSourceDialog = &leftOver;
  // 255 and the stale panel serve as markers, so the expectations below fail unless the hook ran
  // and saw cleared values.
  std::uint8_t stateSeen = 255;
  platform::Control* dialogSeen = &leftOver;
  ShowSelectSourceProc = [&](const std::string&, std::int32_t, std::function<void()>, bool) {
    stateSeen = RangeSelectState;
    dialogSeen = CurrentSourceDialog;
    // Sets the state again inside the call, so the final check shows that the run clears it after
    // the dialog returns too.
    RangeSelectState = 1;  // and this one too
  };
  RunProcedureHandler(1001);
  EXPECT_EQ(stateSeen, 0);
  EXPECT_EQ(dialogSeen, nullptr);
  // Zero after the run, although the hook left it at 1.
  EXPECT_EQ(RangeSelectState, 0);
  EXPECT_EQ(RangeForm, nullptr);
  EXPECT_EQ(ActiveInputControl, nullptr);
}

// With no application connected, running 1001 must still reach the dialog exactly once.
TEST_F(ProcedureTableTest, AHandlerRunsWithoutAConnectedSpreadsheet) {
  SpreadsheetApp = nullptr;
  RunProcedureHandler(1001);
  EXPECT_EQ(seen.calls, 1);
}

// The help text names every input row with its number, caption, need and description, and every advanced option
// with its number, caption and the lines of a pick list, as the handler's dialog shows them.
TEST_F(ProcedureTableTest, HelpNamesEveryRowAndOption) {
  // Plain substring test; every expectation below prints the whole help text when it fails.
  auto contains = [](const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  };
  for (const auto& h : kHandlers) {
    SCOPED_TRACE(h.number);
    // Built from the table for this number; the checks need it to contain the heading, the
    // comment, the command line and every row and option.
    const std::string text = ProcedureHelpText(h.number);
    EXPECT_TRUE(contains(text, "Procedure " + std::to_string(h.number) + ": " + h.caption)) << text;
    EXPECT_TRUE(contains(text, h.comment)) << text;
    EXPECT_TRUE(contains(text, "numbra run " + std::to_string(h.number))) << text;
    for (std::size_t i = 0; i < h.rows.size(); ++i) {
      // The need word comes from the skRequired bit of the row's kind alone.
      const std::string need = h.rows[i].kind & skRequired ? "required" : "optional";
      // Rows are numbered from 1 and indented by two spaces, e.g. "  1. Variables: required".
      EXPECT_TRUE(contains(text, "  " + std::to_string(i + 1) + ". " + h.rows[i].caption + ": " + need)) << text;
      EXPECT_TRUE(contains(text, h.rows[i].description)) << text;
      // Only rows with a preset value are checked for it, quoted, e.g. "\"0.95\"" for a confidence
      // level.
      if (*h.rows[i].reference) {
        EXPECT_TRUE(contains(text, std::string("\"") + h.rows[i].reference + "\"")) << text;
      }
    }
    for (std::size_t k = 0; k < h.options.size(); ++k) {
      // Options are numbered from 1 in the same way; only the caption and the colon are checked
      // for options that are not pick lists.
      EXPECT_TRUE(contains(text, "  " + std::to_string(k + 1) + ". " + h.options[k].caption + ": ")) << text;
      if (h.options[k].kind != 1) continue;
      // A trailing "\n" ends the last line so the loop finds it; the loop splits at each '\r' or
      // '\n' and skips the empty piece between them. For "25%/N\r\n49%/N\n" it yields "25%/N" (cut
      // at 5), skips position 6, then "49%/N" (cut at 12).
      std::string lines = std::get<std::string>(h.options[k].value) + "\n";
      for (std::size_t at = 0, end; (end = lines.find_first_of("\r\n", at)) != std::string::npos; at = end + 1)
        if (end > at) {
          EXPECT_TRUE(contains(text, "\"" + lines.substr(at, end - at) + "\"")) << text;
        }
    }
    // The sentence must appear exactly when the handler opens its advanced options at start,
    // neither missing for those nor present for the others.
    EXPECT_EQ(contains(text, "opens as soon as the dialog shows"), h.openAdvOptionsAtStart);
  }
  // A number without a handler gets an empty help text.
  EXPECT_EQ(ProcedureHelpText(9999), "");
}

}  // namespace
}  // namespace numbra
