#pragma once
// Tests on the means and variances of one or two samples: the one-sample t-test (1002), the comparison of two
// means with its three t-tests, the G-criterion and the Pagurova criterion (1003), the F-test for two variances
// (1004) and the z-tests with known population variances (1011, 1012), with the run handlers' content of 1002,
// 1004, 1011 and 1012. Each procedure is a function of its run context: it reads its samples from the run's rows,
// computes its result record and writes it. 1003 is started by a reader of TNBEvents (frame/nb_events.h), which
// takes the run context and the compare-means dialog's choices.
#include <cstdint>
#include <string>
#include <vector>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "numeric/sdata.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The test types of DoCompareMeans.
inline constexpr std::uint8_t kTTestEqualVariances = 0;
inline constexpr std::uint8_t kTTestUnequalVariances = 1;
inline constexpr std::uint8_t kTTestPaired = 2;

// The rows, texts, help context and procedure of the run handlers of 1002, 1004, 1011 and 1012.
const TProcedureSetup& OneSampleTTestSetup1002();
const TProcedureSetup& FTestSetup1004();
const TProcedureSetup& ZTest1Setup1011();
const TProcedureSetup& ZTest2Setup1012();

// --- 1002: one-sample t-test ------------------------------------------------------------------------------

// The series of row 0 against the hypothesized means of row 1 (one for all, or one per series).
void DoTTestSingle(const TRunContext& Context);

// One series against its hypothesized mean. The limits are those of the 1 - alpha interval of the mean; the
// limits, T and P (two-sided) are NaN for a series without spread. The degrees of freedom are Count - 1.
struct TOneSampleTTestLine {
  std::string Name;
  Extended Mean = 0, Lower = 0, Upper = 0, StdErr = 0;
  std::int32_t Count = 0;
  Extended Hypothesized = 0, Difference = 0, T = 0, P = 0;
};

// One line per series, each against HypMeans[i] (NaN past its end), at the significance level Alpha (a fraction).
std::vector<TOneSampleTTestLine> ComputeOneSampleTTest(ArrayOfSData Series, const a1d& HypMeans, Extended Alpha);

// --- 1003: comparison of two means ------------------------------------------------------------------------

// What the compare-means dialog hands to its run: the test type, whether each variable is given by its summary
// figures (mean, standard deviation and size in the three rows after its range row) rather than by its range,
// and the texts of the hypothesized difference and of the level in percent, read as numbers by the run.
struct TCompareMeansChoices {
  std::uint8_t TestType = kTTestEqualVariances;
  bool Summary1 = false, Summary2 = false;
  std::string HypDiffText;
  std::string AlphaPercentText;
};

// 1003 from the run's rows: variable 1 in rows 0 to 3, variable 2 in rows 4 to 7.
void DoCompareMeans(const TRunContext& Context, const TCompareMeansChoices& Choices);
// 1003 on samples with their statistics computed (of equal counts for the paired test); AlphaPercent is the
// significance level in percent; TestType 0 equal variances, 1 unequal variances, 2 paired.
void DoCompareMeans(const TRunContext& Context, SData Sample1, SData Sample2, Extended HypDiff,
                    Extended AlphaPercent, std::uint8_t TestType);

// The figures of a comparison of two means, as the 1003 report shows them (NaN where undefined).
struct TCompareMeansResult {
  bool Computed = false;    // false: the combined standard error is 0 or undefined, or ConstantDifference
  Extended Df = 0;
  Extended T = 0;           // |mean1 - mean2 - HypDiff| over the test's standard error
  Extended PooledVariance = 0;
  Extended P2 = 0;          // two-sided p
  Extended Correlation = 0; // paired test only
  Extended G = 0, GProb = 0, GCritical = 0;  // GCritical one-tailed, as the criterion's table is
  bool GBeyondTable = false;  // G defined, but its p or critical value lies beyond the table (those are NaN)
  Extended TWelch = 0;      // the Pagurova statistic
  Extended PagurovaC = 0, PagurovaProb = 0, PagurovaCritical = 0;
  bool ConstantDifference = false;  // paired test whose differences are all equal: nothing is computed
};

// The computation behind DoCompareMeans for samples with their statistics (mode 0 or more; the paired test
// recomputes them, and leaves the G and Pagurova criteria of independent samples NaN). Not computed when the
// combined standard error is 0 or undefined, or, with ConstantDifference set, when the paired differences have no
// variance, or for an unknown test type. Level is the significance level as a fraction, used by the G and
// Pagurova critical values.
TCompareMeansResult CompareMeans(SData S1, SData S2, Extended HypDiff, Extended Level, std::uint8_t TestType);

// --- 1004: F-test for two variances -----------------------------------------------------------------------

void DoBSTFTest(const TRunContext& Context);

// The F-test of two samples, the one with the smaller variance first (the input order when they are equal).
// F is the larger variance over the smaller; with a constant first sample beside one that varies the ratio is
// infinite (InfiniteRatio, P1 = P2 = 0, rejected); with both constant it is undefined (NaN, no verdict).
struct TFTestResult {
  SData Smaller, Larger;
  Extended Alpha = 0;
  Extended FCritical = 0;  // the upper alpha/2 quantile
  Extended F = 0, P1 = 0, P2 = 0;  // P1 the upper tail, P2 both tails
  bool InfiniteRatio = false;
  enum class TVerdict { Undecided, Accepted, Rejected } Verdict = TVerdict::Undecided;
};
TFTestResult ComputeFTest(SData A, SData B, Extended Alpha);

// --- 1011, 1012: z-tests ----------------------------------------------------------------------------------

void DoZTest1(const TRunContext& Context);
void DoZTest2(const TRunContext& Context);

// The samples of a z-test with their statistics, the hypothesized mean (one sample) or difference of means
// (two), and each sample's population variance.
struct TZTestInput {
  std::vector<SData> Samples;
  Extended Hypothesized = 0;
  std::vector<Extended> Variances;
};

// The z-test's figures. Difference is the mean less the hypothesized mean, or of two samples the difference of
// their means (the hypothesized difference enters only Z); Lower and Upper are its 1 - alpha limits.
struct TZTestResult {
  Extended Alpha = 0;
  Extended Difference = 0, Lower = 0, Upper = 0, StdErr = 0;
  Extended Z = 0;
  Extended P1 = 0, P2 = 0;  // one- and two-sided p
  Extended Critical1 = 0, Critical2 = 0;  // the one- and two-tailed critical values of |z|
};
TZTestResult ComputeZTest(const TZTestInput& In, Extended Alpha);

}  // namespace numbra
