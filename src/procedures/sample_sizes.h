#pragma once
// Sample sizes and an exact binomial interval from a few typed numbers: 7001 prevalence survey, 7002 binomial
// confidence interval, 7003 trials needed to observe at least K events, 7004 case-control study. The computation
// routines write a short report of [label, value] rows through SampSizeOut; the procedure's run flushes it.
#include <cstdint>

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

struct CaseControlResult {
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
// exposure among controls.
void CaseControlSize(bool OneSided, bool Matched, CaseControlResult& Result, Extended Alpha,
                     Extended ControlsPerCase, Extended Power, Extended P0, Extended OddsRatio);
// The smallest number of trials n >= K whose chance of at least K events, each with probability P, reaches
// Level. P in (0, 1], Level below 1; throws when n would pass the integer range.
std::int64_t MinTrialsToObserve(std::int32_t K, Extended P, Extended Level);
// The survey size estimating a prevalence P to within D at confidence C; Population 0 means infinite. A prevalence
// of 0 or 1 takes the size of the one-sided bound at its end, ln((1 - C) / 2) / ln(1 - D).
std::int64_t PrevalenceSampleSize(Extended Confidence, Extended Population, Extended P, Extended D);

// The reports. Each checks its inputs first (an information box and no report for values outside their range).
void PassPrevSurvey(Extended Precision, Extended Prevalence, Extended Population, Extended Confidence);
void PassBinomCI(std::int32_t Observations, std::int32_t Successes, Extended Confidence);
void PassObserveN(std::int32_t MinCases, Extended Level, Extended Prevalence);
void PassSSControlStudy(bool OneSided, bool Matched, Extended OddsRatio, Extended Exposed, Extended Power,
                        Extended ControlsPerCase, Extended Alpha);

const TProcedureSetup& SampleSizeSetup7001();
const TProcedureSetup& SampleSizeSetup7002();
const TProcedureSetup& SampleSizeSetup7003();
const TProcedureSetup& SampleSizeSetup7004();

}  // namespace numbra
