// Runs the time-series, box-plot, R-chart and data-management procedures through the built `numbra` program:
// each reads a workbook, writes its report and, where it draws one, a native chart into the saved workbook.
// The control charts but the R chart, standardizing and random and conditional sampling open their Advanced
// Options with the dialog: the option flags go to that first window (expected values: the references of the
// library's tests, tests/reference/control_charts.R and data_management.R).
#include <algorithm>
#include <charconv>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/numbra_program.h"
#include "platform/spreadsheet.h"

namespace {

using namespace numbra::test;

// Columns: a series of 20 values, subgroups of 4 with their measurements, group labels, and values to stack.
const char* const kData =
    "series,sample,diameter,label,extra\n"
    "580.38,1,74.030,b,1\n581.86,1,74.002,a,2\n580.97,1,74.019,b,3\n580.80,1,73.992,c,4\n"
    "579.79,2,74.008,a,5\n580.39,2,73.995,b,6\n580.42,2,73.998,c,7\n580.82,2,74.024,a,8\n"
    "581.40,3,74.021,b,\n581.32,3,74.005,a,\n581.44,3,74.002,c,\n581.68,3,74.005,b,\n"
    "581.17,4,73.988,a,\n580.53,4,74.024,b,\n580.01,4,74.021,c,\n579.91,4,74.005,a,\n"
    "579.14,5,74.002,b,\n579.16,5,73.996,a,\n579.55,5,73.993,c,\n579.67,5,74.015,b,\n";

class SeriesProgram : public NumbraProgram {
 protected:
  void SetUp() override {
    NumbraProgram::SetUp();
    InstallSettings();
    WriteFile("data.csv", kData);
  }
  Result RunOn(const std::string& number, std::vector<std::string> args) {
    std::vector<std::string> all{"run",      number,    "--workbook", dir_ + "/data.csv",
                                 "--labels", "--print", "--out",      "r.xlsx"};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all);
  }
  // The saved workbook holds a chart part (part names stand uncompressed in the package's directory).
  bool SavedChart() { return Contains(Slurp(dir_ + "/r.xlsx"), "xl/charts/chart1.xml"); }
};

TEST_F(SeriesProgram, EveryProcedureWritesItsReport) {
  const struct {
    const char* number;
    std::vector<std::string> args;
    std::vector<const char*> lines;
    bool chart;
  } cases[] = {
      {"5001", {"--select", "1=A1:A21", "--type", "2=5"}, {"Autocorrelation", "Lag\tCorrelation\tLCL"}, true},
      {"5002", {"--select", "1=A1:A21"}, {"Moving Average", "Forecast\tStandard Error"}, true},
      {"5004", {"--select", "1=A1:A21"}, {"-0.1405\n1.3395\n"}, false},
      {"5005", {"--select", "1=A1:A21", "--option", "2=1", "--option", "3=2"}, {"#N/A\n#N/A\n"}, false},
      {"5006", {"--select", "1=A1:A21", "--option", "1=0.3"}, {"Exponential Smoothing", "Alpha\t0.3000"}, true},
      {"5007", {"--select", "1=E1:E5"}, {"Fast Fourier Transform - Direct", "Re\tIm", "10.0000\t0.0000"}, false},
      {"5008",
       {"--select", "1=E1:E5", "--select", "2=E1:E5"},
       {"Fast Fourier Transform - Inverse", "2.5000\t2.5000"},
       false},
      {"10001", {"--select", "1=A1:A21"}, {"Variable\tMean\tQ1\tMedian\tQ3", "series\t580.5205"}, true},
      {"10102", {"--select", "1=B1:B21", "--select", "2=C1:C21"}, {"R Chart", "Mean Range"}, true},
      {"20001", {"--select", "1=B1:C5"}, {"Group\tValue", "sample\t1.0000", "diameter\t74.0300"}, false},
      {"20002", {"--select", "1=C1:C21", "--select", "2=D1:D21"}, {"a\tb\tc", "74.0020\t74.0300\t73.9920"}, false},
      {"20102",
       {"--select", "1=C1:C21", "--type", "2=5", "--type", "3=2"},
       {"diameter\n74.0020\n73.9980\n74.0050\n74.0020\n"},
       false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ + "/r.xlsx");
    Result r = RunOn(c.number, c.args);
    ASSERT_EQ(r.status, 0) << c.number << "\n" << r.err;
    for (const char* line : c.lines) EXPECT_TRUE(Contains(r.out, line)) << c.number << ": " << line << "\n" << r.out;
    EXPECT_EQ(SavedChart(), c.chart) << c.number;
  }
}

TEST_F(SeriesProgram, RefusedInputsEndWithTheirMessage) {
  Result r = RunOn("5005", {"--select", "1=A1:A5", "--option", "2=2", "--option", "3=2"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Contains(r.err, "Incorrect value of 'Repeat Differencing Operation (Times)' : '2'.")) << r.err;
  Result groups = RunOn("10102", {"--select", "1=B1:B20", "--select", "2=C1:C20"});
  EXPECT_EQ(groups.status, 3) << groups.err;
  EXPECT_TRUE(Contains(groups.err, "Error: Incorrect group size!")) << groups.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/r.xlsx"));
}

const std::string kProcedureData = std::string(NUMBRA_SOURCE_DIR) + "/tests/procedures/data/";

// R's discoveries as a column of counts.
std::string DiscoveriesCsv() {
  const int counts[] = {5,  3, 0,  2, 0, 3, 2, 3, 6, 1, 2, 1, 2, 1, 3, 3, 3, 5, 2, 4, 4, 0, 2, 3, 7,
                        12, 3, 10, 9, 2, 3, 7, 7, 2, 3, 3, 6, 2, 4, 3, 5, 2, 2, 4, 0, 4, 2, 5, 2, 3,
                        3,  6, 5,  8, 3, 6, 6, 0, 5, 2, 2, 2, 6, 3, 4, 4, 2, 2, 4, 7, 5, 3, 3, 0, 2,
                        2,  2, 1,  3, 4, 2, 2, 1, 1, 1, 2, 1, 4, 4, 3, 2, 1, 4, 1, 1, 1, 0, 0, 2, 0};
  std::string csv = "discoveries\n";
  for (int c : counts) csv += std::to_string(c) + "\n";
  return csv;
}

TEST_F(SeriesProgram, ControlChartsTakeTheirOptionsInTheWindowThatOpensAtOnce) {
  WriteFile("discoveries.csv", DiscoveriesCsv());
  const std::string piston = kProcedureData + "piston.csv", attributes = kProcedureData + "attributes.csv";
  const std::vector<std::string> rings = {"--select", "1=A1:A126", "--select", "2=B1:B126"};
  const std::vector<std::string> counts = {"--select", "1=A1:A21", "--select", "2=B1:B21"};
  const struct {
    const char* number;
    std::string workbook;
    std::vector<std::string> args;
    std::vector<const char*> lines;
  } cases[] = {
      {"10101",
       piston,
       rings,
       {"X-bar Chart", "Group\tSample size\tMean\tStandard Deviation\tLCL\tUCL",
        "1\t5\t73.9988\t0.0085\t73.9872\t74.0149",
        "Grand Mean\t74.0010\tStandard Deviation\t0.0104\tMean Standard Error\t0.0009"}},
      // Limits at two standard deviations.
      {"10101",
       piston,
       {"--select", "1=A1:A126", "--select", "2=B1:B126", "--option", "1=2"},
       {"1\t5\t73.9988\t0.0085\t73.9918\t74.0102"}},
      {"10103", piston, rings, {"S Chart", "Mean Sigma\t0.0098\tLCL\t0.0000\tUCL\t0.0205"}},
      {"10104",
       piston,
       rings,
       {"CUSUM Chart", "1\t5\t73.9988\t0.0085\t-0.0022", "24\t5\t74.0056\t0.0093\t-0.0080", "25\t5\t74.0090\t0.0127\t",
        "\tLCL\t73.9697\tUCL\t74.0324", "Target\t74.0010"}},
      {"10105",
       attributes,
       counts,
       {"P Chart", "\n1\t0.1034\t", "\n2\t0.1200\t", "\n3\t0.0235\t",
        "Average Observed Proportion\t0.0816\tTarget proportion\t0.0816"}},
      {"10106",
       dir_ + "/discoveries.csv",
       {"--select", "1=A1:A101"},
       {"C Chart", "Total Nonconformities\t310.0000\tMean\t3.1000", "LCL\t0.0000\tUCL\t8.3820"}},
      {"10107", attributes, counts, {"U Chart", "\n1\t12.0000\t0.1034\t", "\tMean\t0.0816"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir_ + "/r.xlsx");
    std::vector<std::string> args{"run", c.number, "--workbook", c.workbook, "--labels", "--print", "--out", "r.xlsx"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << c.number << "\n" << r.err;
    for (const char* line : c.lines) EXPECT_TRUE(Contains(r.out, line)) << c.number << ": " << line << "\n" << r.out;
    EXPECT_TRUE(SavedChart()) << c.number;
  }
}

TEST_F(SeriesProgram, StandardizedReportReadsBackAsAWorkbook) {
  const std::string mtcars = kProcedureData + "mtcars.csv";
  Result r =
      Run({"run", "20003", "--workbook", mtcars, "--labels", "--select", "1=A1:D33", "--out", "z.xlsx", "--print"});
  ASSERT_EQ(r.status, 0) << r.err;
  // scale(mtcars[, c("mpg", "hp", "wt", "qsec")]), its first two cars.
  EXPECT_TRUE(Contains(r.out, "mpg\thp\twt\tqsec\n0.1509\t-0.5351\t-0.6104\t-0.7772\n0.1509\t-0.5351\t-0.3498\t"))
      << r.out;
  // The saved report opened as a workbook: every column has mean 0 and standard deviation 1.
  Result back = Run({"run", "1001", "--workbook", dir_ + "/z.xlsx", "--labels", "--select", "1=A1:D33", "--print"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_TRUE(Contains(back.out, "Variable #4 (qsec)")) << back.out;
  std::size_t at = 0;
  for (int column = 0; column < 4; ++column) {
    at = back.out.find("Count\t32\t", at);
    ASSERT_NE(at, std::string::npos) << column << "\n" << back.out;
    EXPECT_EQ(back.out.compare(back.out.find("Mean\t", at), 11, "Mean\t0.0000"), 0) << column;
    EXPECT_EQ(back.out.compare(back.out.find("Standard Deviation\t", at), 25, "Standard Deviation\t1.0000"), 0)
        << column;
    ++at;
  }
  // Subtract A and divide by B, set in the window that opens at once: (21 - 20) / 2, (22.8 - 20) / 2.
  Result ab = Run({"run", "20003", "--workbook", mtcars, "--labels", "--select", "1=A1:A33", "--option",
                   "1=Subtract A and divide by B", "--option", "2=20", "--option", "3=2", "--print"});
  ASSERT_EQ(ab.status, 0) << ab.err;
  EXPECT_TRUE(Contains(ab.out, "mpg\n0.5000\n0.5000\n1.4000\n")) << ab.out;
}

TEST_F(SeriesProgram, RandomAndConditionalSamples) {
  WriteFile("cond.csv", "x,y,c\n10,1,5\n20,2,1\n30,,4\n40,4,1\n50,5,9\n");
  const std::string book = dir_ + "/cond.csv";
  // A sample as large as the column, without replacement: a permutation of it.
  Result all = Run({"run", "20101", "--workbook", book, "--labels", "--select", "1=A1:A6", "--type", "2=5", "--print"});
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<std::string> drawn;
  std::istringstream lines(all.out);
  for (std::string line; std::getline(lines, line);) drawn.push_back(line);
  ASSERT_EQ(drawn.size(), 6u) << all.out;
  EXPECT_EQ(drawn[0], "x");
  std::sort(drawn.begin() + 1, drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"x", "10.0000", "20.0000", "30.0000", "40.0000", "50.0000"}));
  // With replacement (set in the window that opens at once), eight draws from five values.
  Result again = Run({"run", "20101", "--workbook", book, "--labels", "--select", "1=A1:A6", "--type", "2=8",
                      "--option", "1=Yes", "--print"});
  ASSERT_EQ(again.status, 0) << again.err;
  std::istringstream more(again.out);
  int count = 0;
  for (std::string line; std::getline(more, line); ++count)
    if (count > 0) {
      EXPECT_TRUE(Contains(" 10.0000 20.0000 30.0000 40.0000 50.0000 ", " " + line + " ")) << line;
    }
  EXPECT_EQ(count, 9) << again.out;
  // Less than rank 3 (ascending) of c: the cars 2 and 4, in both columns.
  Result cond = Run({"run", "20103", "--workbook", book, "--labels", "--select", "1=A1:B6", "--select", "2=C1:C6",
                     "--option", "1=Less than rank A (Ascending)", "--option", "2=3", "--print"});
  ASSERT_EQ(cond.status, 0) << cond.err;
  EXPECT_EQ(cond.out, "x\ty\n20.0000\t2.0000\n40.0000\t4.0000\n");
}

// A value copied into a report (a sample, stacked columns) is saved with the digits its double needs and reads
// back bit for bit from the saved workbook: 11.489962011614764 was saved as 11.48996201161476.
TEST_F(SeriesProgram, CopiedValuesReadBackBitForBit) {
  const double values[] = {11.489962011614764, 0.9541906088730031, -3.0000000000000004, 1e-300 / 3, 2.0 / 3};
  std::string csv = "x\n";
  for (double v : values) {
    char buf[32];
    csv += std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr) + "\n";
  }
  WriteFile("digits.csv", csv);
  const std::string book = dir_ + "/digits.csv";
  const struct {
    std::vector<std::string> args;
  } runs[] = {{{"run", "20101", "--workbook", book, "--labels", "--select", "1=A1:A6", "--type", "2=5"}},
              {{"run", "20001", "--workbook", book, "--labels", "--select", "1=A1:A6"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.args[1]);
    std::vector<std::string> args = run.args;
    args.insert(args.end(), {"--out", "copied.xlsx"});
    Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    numbra::platform::Application app;
    numbra::platform::Worksheet& ws = app.OpenWorkbook(dir_ + "/copied.xlsx").Worksheets(1);
    std::vector<double> back;
    for (int row = 1; row <= ws.LastRow(); ++row)
      for (int col = 1; col <= ws.LastColumn(); ++col)
        if (const numbra::platform::Variant v = ws.Cells(row, col).Value(); v.kind() == numbra::platform::Variant::Kind::Double)
          back.push_back(v.AsDouble());
    std::vector<double> expected(std::begin(values), std::end(values));
    std::sort(back.begin(), back.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(back, expected);
  }
}

// The subgroup sizes of the P and U charts typed as one number for every subgroup.
TEST_F(SeriesProgram, AttributeChartsTakeATypedSubgroupSize) {
  const std::string attributes = kProcedureData + "attributes.csv";
  for (const char* number : {"10105", "10107"}) {
    Result r = Run({"run", number, "--workbook", attributes, "--labels", "--select", "1=A1:A21", "--type", "2=100",
                    "--print", "--out", dir_ + "/r.xlsx"});
    ASSERT_EQ(r.status, 0) << number << "\n" << r.err;
    // 12 of 100 in the first subgroup; 166 of 2000 in all.
    EXPECT_TRUE(Contains(r.out, "\n1\t")) << r.out;
    EXPECT_TRUE(Contains(r.out, "0.1200")) << r.out;
    EXPECT_TRUE(Contains(r.out, "0.0830")) << r.out;
  }
}

}  // namespace
