// Runs the time-series, box-plot, R-chart and data-management procedures through the built `numbra` program:
// each reads a workbook, writes its report and, where it draws one, a native chart into the saved workbook.
// The procedures whose Advanced Options open at once are tested through the library (tests/procedures).
#include <string>
#include <vector>

#include "host/numbra_program.h"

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

}  // namespace
