#pragma once
// Sample sizes and an exact binomial interval from a few typed numbers: 7001 prevalence survey, 7002 binomial
// confidence interval, 7003 trials needed to observe at least K events, 7004 case-control study. Each procedure
// reads its typed numbers, checks them (an information box and no report for a value outside its range), computes
// a record and lays it out as a short report of [label, value] rows through the run's sink.
#include <cstdint>

#include "frame/run_context.h"
#include "numeric/arrays.h"
#include "procedures/qnt_methods.h"

namespace numbra {

struct TBinomialLimits {
  double Lower = 0;  // proportions in 0..1
  double Upper = 0;
};

struct TPercentLimits {
  double Lower = 0;  // percentages clipped to 0..100
  double Upper = 0;
};

struct TCaseControlSize {
  Extended Cases = 0;            // unmatched design: cases needed (as many controls per case as asked)
  Extended DiscordantPairs = 0;  // matched 1:1 design
  Extended Pairs = 0;
  Extended MeanExposure = 0;     // unmatched design: the pooled exposure p-bar
  Extended DiscordanceProb = 0;  // matched design: probability that a pair is discordant in exposure
};

// The exact (Clopper-Pearson) interval of K successes in N trials at confidence C.
TBinomialLimits BinomialLimits(double Confidence, std::int32_t N, std::int32_t K);
// (P - D) and (P + D) in percent, clipped to 0..100.
TPercentLimits PercentLimits(double P, double D);
// The normal quantile of a one- or two-sided level Alpha.
Extended ZOfAlpha(bool OneSided, Extended Alpha);
// Cases (unmatched) or pairs (matched 1:1) to detect OddsRatio with the given power at level Alpha, P0 the
// exposure among controls (Power and P0 as fractions).
TCaseControlSize CaseControlSize(bool OneSided, bool Matched, Extended Alpha, Extended ControlsPerCase,
                                 Extended Power, Extended P0, Extended OddsRatio);
// The smallest number of trials n >= K whose chance of at least K events, each with probability P, reaches
// Level. P in (0, 1], Level below 1; throws when n would pass the integer range.
std::int64_t MinTrialsToObserve(std::int32_t K, Extended P, Extended Level);
// The survey size estimating a prevalence P to within D at confidence C; Population 0 means infinite. A prevalence
// of 0 or 1 takes the size of the one-sided bound at its end, ln((1 - C) / 2) / ln(1 - D).
std::int64_t PrevalenceSampleSize(Extended Confidence, Extended Population, Extended P, Extended D);

// --- the procedures: their inputs as typed and the records computed from them ---------------------------------

// 7001: precision and prevalence in percent, the population (0: infinite, a fraction cut off) and the confidence
// level as a fraction.
struct TPrevalenceSurveyInput {
  Extended Precision = 0, Prevalence = 0, Population = 0, Confidence = 0;
};
struct TPrevalenceSurvey {
  Extended P = 0, D = 0;          // prevalence and precision as fractions
  std::int64_t N = 0;             // the survey size
  Extended ShownLevel = 0;        // the level the labels show: one-sided at a prevalence of 0 or 100 %
  Extended Expected = 0;          // the cases expected among the N, P N rounded
  TPercentLimits Limits;          // P -+ D
  bool ExactShown = false;        // an infinite population and N within the 32-bit range
  TBinomialLimits Exact;          // the exact interval of Expected in N (when shown)
};
TPrevalenceSurvey PrevalenceSurvey(const TPrevalenceSurveyInput& In);

// 7002: K successes in N trials at a confidence level given as a fraction.
struct TBinomialIntervalInput {
  std::int32_t Observations = 0, Successes = 0;
  Extended Confidence = 0;
};
struct TBinomialInterval {
  TBinomialLimits Limits;
  bool TwoSided = false;  // False when the interval reaches 0 or 1: it is one-sided
  Extended Level = 0;     // the confidence the label shows (one-sided: 1 - (1 - C) / 2)
};
TBinomialInterval BinomialInterval(const TBinomialIntervalInput& In);

// 7003: the events wanted, the chance of seeing them as a fraction and the prevalence in percent.
struct TObserveInput {
  std::int32_t MinCases = 0;
  Extended Level = 0, Prevalence = 0;
};
struct TTrialsToObserve {
  std::int64_t N = 0;
};
TTrialsToObserve TrialsToObserve(const TObserveInput& In);

// 7004: the design, the odds ratio, the exposure among controls and the power in percent, the controls per case
// and the run's significance level as a fraction.
struct TCaseControlInput {
  bool OneSided = false, Matched = false;
  Extended OddsRatio = 0, Exposed = 0, Power = 0, ControlsPerCase = 0, Alpha = 0;
};
TCaseControlSize CaseControlSize(const TCaseControlInput& In);

void DoPASS_PrevSurvey(const TRunContext& Context);      // 7001
void DoPASS_BinomCI(const TRunContext& Context);         // 7002
void DoPASS_ObserveN(const TRunContext& Context);        // 7003
void DoPASS_SSControlStudy(const TRunContext& Context);  // 7004

const TProcedureSetup& SampleSizeSetup7001();
const TProcedureSetup& SampleSizeSetup7002();
const TProcedureSetup& SampleSizeSetup7003();
const TProcedureSetup& SampleSizeSetup7004();

}  // namespace numbra
