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
//   d  an empty column inserted at any place of a picked range of several columns moves no other figure.
//   e  an extra blank row changes nothing (rows are cases), or the run names the blank cell (rows are times).
//   f  the same cells read from xlsx, ods and csv give the same report, bit for bit.
//   g  a value the report copies from the data reads back from the saved report bit for bit.
//
// An input row is a token: "m" a measured column ("m3" three of them in one range), "g3" group codes 1..3,
// "t3" text labels of three groups, "fK" the K-th of crossed two-level factors (a balanced design), "b" a 0/1
// status, "c" a count, "s" a group size at least the count beside it, "p" a proportion, "x" a row left empty;
// "=TEXT" a typed number the units do not touch, "L=TEXT" a typed location (moved and scaled as the data are),
// "V=TEXT" a typed variance (scaled by the square of the factor).
#include <cstdint>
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
  std::vector<Exception> off = {};         // fails today: mended by this round's work on the family named
  std::vector<Exception> notApplying = {};  // does not apply, and why
  bool times = false;                      // rows are times (a series, a chart in time order)
  bool copies = false;                     // the report copies values of the data (g must find some)
  std::vector<std::string> offsetBound = {};  // labels of figures that depend on the offset by their nature
  std::vector<std::string> arguments = {};    // options of the run
  std::string answer = {};                    // the answer to a question before the dialog
};

// Why a property does not apply, shared by several rows of the table.
inline constexpr const char* kNoMeasure = "the input holds counts, codes or typed numbers, no measured variable";
inline constexpr const char* kOneColumnRows = "no input row takes a range of several measured columns";
inline constexpr const char* kRandom = "the report draws at random: a run differs from the run before it";
inline constexpr const char* kTimes = "rows are times: their order is the data";

// The figures of descriptive statistics that follow the offset by their nature.
inline const std::vector<std::string> kRawMoments = {"Total Sum Squares", "Geometric Mean", "Harmonic Mean",
                                                     "Coefficient of Variation"};

inline const std::vector<InvarianceCase>& InvarianceTable() {
  static const std::vector<InvarianceCase> table{
      {1001, {"m3"}, {}, {}, false, true, kRawMoments},
      {1002, {"m3", "L=50"}},
      {1003, {"m", "x", "x", "x", "m"}},
      {1004, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {1005, {"m3"}},
      {1006, {"m3"}},
      {1007, {"m3"}},
      {1008, {"m3"}, {}, {}, false, true},
      {1009, {"t3"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}}, false, false, {}, {}, "yes"},
      {1010, {"g3", "g2"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}}},
      {1011, {"m", "L=50", "V=4"}, {}, {{'d', kOneColumnRows}}},
      {1012, {"m", "m", "L=0", "V=4", "V=9"}, {}, {{'d', kOneColumnRows}}},
      {1013, {"m", "t3"}, {}, {{'d', kOneColumnRows}}, false, true, kRawMoments},
      {1014, {"m3"}},
      {2001, {"m3"}},
      {2002, {"m3"}},
      {2003, {"m", "g3"}, {}, {{'d', kOneColumnRows}}},
      {2004, {"m", "f0", "f1"}, {}, {{'d', kOneColumnRows}}},
      {2005, {"m", "f0", "f1", "f2"}, {}, {{'d', kOneColumnRows}}},
      {2006, {"g2", "m3"}},
      {2007, {"f0", "f1", "m3"}},
      {2008, {"m3"}},
      {3001, {"m", "m3"}},
      {3002, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {3003, {"m", "m3"}},
      {3004, {"m", "m3"}},
      {3005, {"b", "m3"}},
      {3006, {"m", "m3"}},
      {3007, {"m3"}},
      {3008, {"m3", "m", "b"}},
      {3009, {"m", "m3", "c"}},
      {4001, {"=12", "=5", "=7", "=15"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kNoMeasure},
                                             {'d', kNoMeasure}, {'e', kNoMeasure}, {'f', kNoMeasure}}},
      {4002, {"t3", "t2"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}}},
      {4003, {"t3", "t2", "c"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}}},
      {4004, {"t3", "t2", "p", "=200"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}}},
      {4005, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {4006, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {4007, {"m3"}},
      {4008, {"m", "m"}, {}, {{'d', kOneColumnRows}}},
      {4009, {"m3"}},
      {4010, {"b", "b", "b"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'d', kOneColumnRows}}},
      {4011, {"m3"}, {}, {}, false, true},
      {5001, {"m", "=10"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {5002, {"m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {5003, {"m3", "m3"}, {}, {{'c', kTimes}}, true},
      {5004, {"m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {5005, {"m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {5006, {"m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {5007, {"m", "m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {5008, {"m", "m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {6001, {"m", "c", "s"}, {}, {{'d', kOneColumnRows}}},
      {7001, {"=5", "=50", "=0", "=0.95"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kNoMeasure},
                                              {'d', kNoMeasure}, {'e', kNoMeasure}, {'f', kNoMeasure}}},
      {7002, {"=12", "=40", "=0.95"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kNoMeasure},
                                         {'d', kNoMeasure}, {'e', kNoMeasure}, {'f', kNoMeasure}}},
      {7003, {"=50", "=5", "=0.95"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kNoMeasure},
                                        {'d', kNoMeasure}, {'e', kNoMeasure}, {'f', kNoMeasure}}},
      {7004, {"=2", "=20", "=90", "=1"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kNoMeasure},
                                            {'d', kNoMeasure}, {'e', kNoMeasure}, {'f', kNoMeasure}}},
      {10001, {"m3"}, {}, {}, false, true},
      {10101, {"g4", "m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {10102, {"g4", "m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {10103, {"g4", "m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {10104, {"g4", "m"}, {}, {{'c', kTimes}, {'d', kOneColumnRows}}, true},
      {10105, {"c", "s"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kTimes}, {'d', kOneColumnRows}}, true},
      {10106, {"c"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kTimes}, {'d', kOneColumnRows}}, true},
      {10107, {"c", "s"}, {}, {{'a', kNoMeasure}, {'b', kNoMeasure}, {'c', kTimes}, {'d', kOneColumnRows}}, true},
      {20001, {"m3"}, {}, {}, false, true},
      {20002, {"m", "t3"}, {}, {{'d', kOneColumnRows}}, false, true},
      {20003, {"m3"}, {}, {}, false, true},
      {20101, {"m3", "=5"}, {}, {{'a', kRandom}, {'b', kRandom}, {'c', kRandom}, {'d', kRandom}, {'e', kRandom},
                                {'f', kRandom}}, false, true},
      {20102, {"m3", "=3", "=2"}, {}, {{'c', kTimes}}, true, true},
      {20103, {"m3", "m"}, {}, {}, false, true, {}, {"--option", "1=Less than rank A (Descending)", "--option", "2=5"}},
  };
  return table;
}

}  // namespace numbra::test
