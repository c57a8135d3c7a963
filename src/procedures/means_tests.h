#pragma once
// Tests on the means and variances of one or two samples: the one-sample t-test (1002), the comparison of two
// means with its three t-tests, the G-criterion and the Pagurova criterion (1003), the F-test for two variances
// (1004) and the z-tests with known population variances (1011, 1012), with the run handlers' content of 1002,
// 1004, 1011 and 1012. 1002 and 1003 read their inputs through the readers of TNBEvents (frame/nb_events.h),
// which call DoTTestSingle and DoCompareMeans.
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/sdata.h"
#include "procedures/qnt_methods.h"

namespace numbra {

// The test types of DoCompareMeans.
inline constexpr std::uint8_t kTTestEqualVariances = 0;
inline constexpr std::uint8_t kTTestUnequalVariances = 1;
inline constexpr std::uint8_t kTTestPaired = 2;

// The rows, texts, help context and procedure of the run handlers of 1002, 1004, 1011 and 1012. 1002 has no
// procedure of its own: its dialog runs the reader ReadOneSampleTTest.
const TProcedureSetup& OneSampleTTestSetup1002();
const TProcedureSetup& FTestSetup1004();
const TProcedureSetup& ZTest1Setup1011();
const TProcedureSetup& ZTest2Setup1012();
// After the common handler has made the rows of Setup: the captions that carry a number ("Variable #1") or a
// suffix (" #1"), for 1004 and 1012; nothing for the others.
void AdjustMeansTestCaptions(const TProcedureSetup& Setup);

// The figures of a comparison of two means, as the 1003 report shows them (NaN where undefined).
struct TCompareMeansResult {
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
// recomputes them, and leaves the G and Pagurova criteria of independent samples NaN). False when the combined
// standard error is 0 or undefined, or, with ConstantDifference set, when the paired differences have no variance
// (nothing is computed). Level is the significance level as a fraction, used by the G and Pagurova critical values
// and shown in their labels.
bool CompareMeans(SData S1, SData S2, Extended HypDiff, Extended Level, std::uint8_t TestType,
                  TCompareMeansResult& R);

}  // namespace numbra
