#pragma once
// The invariance table: for every procedure, the data its input rows take and which of the invariances hold.
//
//   a  an offset (1e6, 1e9) added to the measured variables changes only locations: every other figure stays to
//      1e-9 relative, and a figure that moves moves linearly with the offset (a mean by the offset, a sum by n
//      times it); figures that depend on the offset by their nature (a coefficient of variation, a raw sum of
//      squares) are named by their label in `offsetBound`.
//   b  other units (x 1e-8, x 1e8) scale each figure by a whole power of the factor, the same power both ways
//      (0 for a test, a p or a count; 1 for a location or a scale; 2 for a variance; -1 for a slope on them).
//   c  the rows in another order (where rows are cases) change nothing but the order of the report's rows.
//   h  the groups in another order (the columns of a range of several columns reordered, each with its label; the
//      first two group codes or text labels swapped) change nothing but the order of the report's groups: every
//      figure stands in the same block under the same row label and column head, the relabelled groups named
//      back. A group's ordinal ("Variable #2") is its place and left out; a row named by a pair of groups ("1 vs
//      3") is matched by its figures' magnitudes; figures of the order by nature are named in `orderBound`; the
//      hidden sheet of chart data (each group drawn at its place) is left out.
//   d  an empty column inserted at any place of a picked range of several columns moves no other figure.
//   e  an extra blank row changes nothing (rows are cases), or the run names the blank cell (rows are times).
//   f  the same cells read from xlsx, ods and csv give the same report, bit for bit.
//   g  a value the report copies from the data reads back from the saved report bit for bit.
//   r  (not an invariance) the data of every shape reach a report: a case may mark a shape it fails on off.
//
// An input row is a token: "m" a measured column ("m3" three of them in one range), "h" one measured value under its
// label, "g3" group codes 1..3 in turn, "k4" subgroups of four rows in turn, "t3" text labels of three groups, "fK" the
// K-th of crossed two-level factors (a balanced design), "b" a 0/1 status, "c" a count, "s" a group size above the
// count beside it, "p" a proportion, "x" a row left empty; "=TEXT" a typed number the units do not touch, "L=TEXT" a
// typed location (moved and scaled as the data are), "V=TEXT" a typed variance (scaled by the square of the factor).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace numbra::test {

// A property that does not hold today, or does not apply: the letter and why.
struct Exception {
  char property;
  const char* reason;
};

struct InvarianceCase {
  std::int32_t number;
  std::vector<std::string> rows;
  std::vector<Exception> off = {};          // fails today: mended by this round's work on the family named
  std::vector<Exception> notApplying = {};  // does not apply, and why
  // Rows are times (a series, a chart of points in time order), or each row of the report belongs to a row of the
  // input: a blank row must show in the report or be named; the shape with blanks is left out.
  bool times = false;
  bool copies = false;                        // the report copies values of the data (g must find some)
  bool listsCases = false;                    // the report lists the cases in their order (c compares its cells)
  std::vector<std::string> offsetBound = {};  // labels of figures that depend on the offset by their nature
  // Labels of figures that are no power of the units by their nature (an odds ratio is the exponential of a
  // coefficient: per unit of a predictor in 1e-8 of its units it passes the double range and is #N/A).
  std::vector<std::string> unitsBound = {};
  // Labels of figures that depend on the order of the groups by their nature (a cumulative count, the difference of
  // two groups named by their places): (h) leaves them out.
  std::vector<std::string> orderBound = {};
  // (h): the report's figures stand under no head of their own (rows of statistics under each variable of a matrix
  // shown in half, a determinant below a matrix's last column): each block's figures are compared as a multiset.
  bool groupFiguresAsMultisets = false;
  std::vector<std::string> arguments = {};  // options of the run
  std::string answer = {};                  // the answer to a question before the dialog
};

inline void PrintTo(const InvarianceCase& ic, std::ostream* os) { *os << "procedure " << ic.number; }

// Why a property does not apply, or does not hold today, shared by several rows of the table.
inline constexpr const char* kNoMeasure = "the input holds counts, codes or typed numbers, no measured variable";
inline constexpr const char* kOneColumnRows = "no input row takes a range of several measured columns";
inline constexpr const char* kRandom = "the report draws at random: a run differs from the run before it";
inline constexpr const char* kTimes = "rows are times: their order is the data";
inline constexpr const char* kColumnsAreTimes = "each column is a time point: their order is the data";
inline constexpr const char* kSubgroups = "subgroups follow each other in time: their order is the data";
inline constexpr const char* kLogDose = "the dose enters by its logarithm: an offset or other units move the log-doses";

// The figures of descriptive statistics that follow the offset by their nature.
inline const std::vector<std::string> kRawMoments = {"Total Sum Squares", "Geometric Mean", "Harmonic Mean",
                                                     "Coefficient of Variation"};
// The regression procedures' matrix of raw cross-products.
inline const std::vector<std::string> kCrossProducts = {"Cross-Products Matrix"};
// A fitted intercept is a location: its standard error, t, p and verdict follow the offset.
inline const std::vector<std::string> kIntercept = {"Intercept"};

inline const std::vector<Exception> kTypedOnly = {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kNoMeasure},
                                                  {'d', kNoMeasure}, {'e', kNoMeasure}, {'f', kNoMeasure},
                                                  {'g', kNoMeasure}};
inline const std::vector<Exception> kCountsInOneColumn = {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}};
inline const std::vector<Exception> kSeriesOfOneColumn = {{'c', kTimes}, {'d', kOneColumnRows}};
inline const std::vector<Exception> kChartOfSubgroups = {{'c', kSubgroups}, {'d', kOneColumnRows}};

inline const std::vector<InvarianceCase>& InvarianceTable() {
  static const std::vector<InvarianceCase> table{
      {.number = 1001, .rows = {"m3"}, .copies = true, .offsetBound = kRawMoments},
      {1002, {"m3", "h"}},
      {1003, {"m", "x", "x", "x", "m"}, {}, {{'d', kOneColumnRows}}},
      {1004, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {.number = 1005, .rows = {"m3"}, .groupFiguresAsMultisets = true},
      {1006, {"m3"}},
      {1007, {"m3"}},
      {1008, {"m3"}},
      {.number = 1009,
       .rows = {"t3"},
       .notApplying = {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}},
       .orderBound = {"Cumulative Count", "Cumulative Percent"},
       .answer = "yes"},
      {1010, {"g3", "g2"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}}},
      {1011, {"m", "L=50", "V=4"}, {}, {{'d', kOneColumnRows}}},
      {1012, {"m", "m", "S=0", "V=4", "V=9"}, {}, {{'d', kOneColumnRows}}},
      {.number = 1013,
       .rows = {"m", "t4"},
       .notApplying = {{'d', kOneColumnRows}},
       .copies = true,
       .offsetBound = kRawMoments},
      {1014, {"m3"}},
      {2001, {"m3"}},
      {2002, {"m3"}},
      {2003, {"m", "g3"}, {}, {{'d', kOneColumnRows}}},
      {2004, {"m", "f0", "f1"}, {}, {{'d', kOneColumnRows}}},
      {2005, {"m", "f0", "f1", "f2"}, {}, {{'d', kOneColumnRows}}},
      {2006, {"g2", "m3"}},
      {.number = 2007, .rows = {"f0", "f1", "m3"}, .groupFiguresAsMultisets = true},
      {.number = 2008, .rows = {"m3"}, .groupFiguresAsMultisets = true},
      {.number = 3001, .rows = {"m", "m3"}, .listsCases = true, .offsetBound = kIntercept},
      // With the predictor moved, every coefficient of the polynomial but the highest moves with it.
      {.number = 3002,
       .rows = {"m", "m"},
       .notApplying = {{'d', kOneColumnRows}},
       .listsCases = true,
       .offsetBound = {"Intercept", "m2"}},
      {.number = 3003, .rows = {"m", "m3"}, .offsetBound = kCrossProducts},
      {.number = 3004, .rows = {"m", "m3"}, .offsetBound = kCrossProducts},
      // Odds ratios are exponentials of the coefficients. (At 1e-8 a predictor was refused for a variance judged
      // zero by an absolute bound until this round's regression work.)
      {.number = 3005, .rows = {"b", "m3"}, .unitsBound = {"Odds Ratios"}},
      // Each subset lists its predictors by their places in the range.
      {.number = 3006,
       .rows = {"m", "m3"},
       .offsetBound = kCrossProducts,
       .orderBound = {"# variables entered in this step."}},
      {.number = 3007, .rows = {"m3"}, .offsetBound = kCrossProducts},
      // Risk ratios are exponentials of the coefficients: per unit of a covariate in 1e-8 of its units they pass
      // the double range and are #N/A.
      {.number = 3008, .rows = {"m3", "m", "b"}, .unitsBound = {"Risk Ratio", "LCL [Risk Ratio]", "UCL [Risk Ratio]"}},
      {.number = 3009, .rows = {"m", "m3", "c"}, .listsCases = true, .offsetBound = kIntercept},
      {4001, {"=12", "=5", "=7", "=15"}, {}, kTypedOnly},
      {4002, {"t3", "t2"}, {}, kCountsInOneColumn},
      {4003, {"t3", "t2", "c"}, {}, kCountsInOneColumn},
      {4004, {"t3", "t2", "p", "=200"}, {}, kCountsInOneColumn},
      {.number = 4005, .rows = {"m", "m"}, .notApplying = {{'d', kOneColumnRows}}, .listsCases = true},
      {4006, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {4007, {"m3"}},
      // At 1e-8 differences equal in exact arithmetic differ in their last digits: they are tied by the rounding
      // level of their pairs (the signed-rank T moved from 38 to 38.5 while they were compared exactly).
      {4008, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {4009, {"m3"}},
      {4010, {"b3"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}}},
      {.number = 4011, .rows = {"m3"}, .copies = true, .listsCases = true},
      {.number = 5001, .rows = {"m", "=10"}, .notApplying = kSeriesOfOneColumn, .times = true},
      {.number = 5002, .rows = {"m"}, .notApplying = kSeriesOfOneColumn, .times = true},
      // Each column is a time point and its rows are replicates (the point is their mean): rows are cases, so a
      // blank row or rows in another order change nothing. A time point without a value is refused by name.
      {5003, {"m3", "m3"}, {}, {{'h', kColumnsAreTimes}}},
      {.number = 5004, .rows = {"m"}, .notApplying = kSeriesOfOneColumn, .times = true},
      {.number = 5005, .rows = {"m"}, .notApplying = kSeriesOfOneColumn, .times = true},
      // The mean absolute percentage error is relative to the level of the values.
      {.number = 5006, .rows = {"m"}, .notApplying = kSeriesOfOneColumn, .times = true, .offsetBound = {"MAPE"}},
      {.number = 5007, .rows = {"m", "m"}, .notApplying = kSeriesOfOneColumn, .times = true},
      {.number = 5008, .rows = {"m", "m"}, .notApplying = kSeriesOfOneColumn, .times = true},
      {6001, {"m", "c", "s"}, {}, {{'a', kLogDose}, {'b', kLogDose}, {'d', kOneColumnRows}}},
      {7001, {"=5", "=50", "=0", "=0.95"}, {}, kTypedOnly},
      {7002, {"=12", "=40", "=0.95"}, {}, kTypedOnly},
      {7003, {"=50", "=5", "=0.95"}, {}, kTypedOnly},
      {7004, {"=2", "=20", "=90", "=1"}, {}, kTypedOnly},
      {.number = 10001, .rows = {"m3"}, .copies = true},
      {10101, {"k4", "m"}, {}, kChartOfSubgroups},
      {10102, {"k4", "m"}, {}, kChartOfSubgroups},
      {10103, {"k4", "m"}, {}, kChartOfSubgroups},
      {10104, {"k4", "m"}, {}, kChartOfSubgroups},
      {.number = 10105,
       .rows = {"c", "s"},
       .notApplying = {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kTimes}, {'d', kOneColumnRows}},
       .times = true},
      {.number = 10106,
       .rows = {"c"},
       .notApplying = {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kTimes}, {'d', kOneColumnRows}},
       .times = true},
      {.number = 10107,
       .rows = {"c", "s"},
       .notApplying = {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kTimes}, {'d', kOneColumnRows}},
       .times = true},
      {.number = 20001, .rows = {"m3"}, .copies = true},
      {.number = 20002,
       .rows = {"m", "t3"},
       .notApplying = {{'d', kOneColumnRows}},
       .copies = true,
       .listsCases = true},
      {.number = 20003, .rows = {"m3"}, .times = true},
      {.number = 20101,
       .rows = {"m3", "=5"},
       .notApplying = {{'a', kRandom}, {'b', kRandom}, {'c', kRandom}, {'d', kRandom}, {'e', kRandom}, {'f', kRandom},
                       {'h', kRandom}},
       .copies = true},
      {.number = 20102, .rows = {"m3", "=3", "=2"}, .notApplying = {{'c', kTimes}}, .times = true, .copies = true},
      {.number = 20103,
       .rows = {"m3", "m"},
       .copies = true,
       .arguments = {"--option", "1=Less than rank A (Descending)", "--option", "2=5"}},
  };
  return table;
}

}  // namespace numbra::test
