#pragma once
// Factorial analysis of variance with fixed or random factors: 2004 (two-way, with the randomized block design
// as an option) and 2005 (three-way), with the content of their run handlers. Each procedure is a function of its
// run context: it reads the design, computes its result record and writes it with the comparisons that follow.
#include <array>
#include <cstddef>
#include <vector>

#include "frame/run_context.h"
#include "procedures/anova_common.h"
#include "procedures/qnt_methods.h"

namespace numbra {

inline constexpr std::size_t kAnovaOptNoInteraction = 0;  // Boolean, default False (2004 only)

const TProcedureSetup& AnovaTwoWaySetup2004();
const TProcedureSetup& AnovaThreeWaySetup2005();

void DoANOVATwoWay(const TRunContext& Context);    // 2004
void DoANOVAThreeWay(const TRunContext& Context);  // 2005

// A response and its crossed factors, every case complete.
struct TFactorialDesign {
  a1d Y;
  std::vector<a1d> X;
  a1s Names;  // response, then the factors
  std::vector<bool> Fixed;
  std::vector<TGroupCodes> Codes;
  std::vector<std::vector<std::size_t>> Index;  // per factor, per case

  std::size_t Levels(std::size_t f) const { return Codes[f].Count(); }
  std::vector<std::size_t> LevelCounts() const;
  // The groups of the margin over the given factors: their count, and the group of each case (its level indices
  // in row-major order).
  std::size_t Groups(const std::vector<std::size_t>& Factors) const;
  std::vector<std::size_t> GroupOfCases(const std::vector<std::size_t>& Factors) const;
  // The moments of the margin over the given factors.
  TGroupMoments Margin(const std::vector<std::size_t>& Factors) const;
};
// The design of response Y by the factors X (each fixed or random), the levels of each factor its code texts.
TFactorialDesign FactorialDesign(a1d Y, std::vector<a1d> X, a1s Names, std::vector<bool> Fixed);

// The error term of one F test: a mean square (possibly a sum and difference of three) and its degrees of
// freedom, chosen from the factor types by the expected mean squares of the design.
struct TErrorTerm {
  Extended MS = 0;
  Extended DF = 0;
  bool Composite = false;
};

// The error terms of the three-way design. Effects are indexed A, B, C, AB, AC, BC, ABC; MS and DF hold the
// effects' mean squares and degrees of freedom in that order, followed by the error's.
std::array<TErrorTerm, 7> ThreeWayErrorTerms(const std::array<bool, 3>& Fixed, const std::array<Extended, 8>& MS,
                                             const std::array<Extended, 8>& DF);

// The two-way analysis: the cell and level moments, the table's lines (F, p and critical F at the level, omega
// squared), and the error terms the comparisons use.
struct TTwoWay {
  TGroupMoments Cells, A, B;
  TAnovaLine LineA, LineB, LineAB, LineError, LineTotal;
  Extended OmegaCombined = kNaN;
  TErrorTerm Error;                       // of the table and of the interaction's comparisons
  std::array<TErrorTerm, 2> FactorError;  // of each factor's F test and comparisons
  bool NoInteraction = false;
  bool TypeIII = false;  // unequal cell sizes: the sums of squares of each effect adjusted for the others
  bool Unbalanced = false;  // a sum of squares clearly below 0: the report refuses the design
};
// NoInteraction: the randomized block design, the interaction pooled into the error.
TTwoWay ComputeTwoWay(const TFactorialDesign& D, bool NoInteraction, Extended Alpha);

// The three-way analysis; Lines and EffectError in the effect order A, B, C, AB, AC, BC, ABC.
struct TThreeWay {
  TGroupMoments Cells, AB, AC, BC;
  std::vector<TGroupMoments> Levels;
  std::array<TAnovaLine, 7> Lines;
  TAnovaLine LineError, LineTotal;
  Extended OmegaCombined = 0;
  TErrorTerm Error;
  std::array<TErrorTerm, 7> EffectError;  // of each effect's F test and comparisons
  bool TypeIII = false;
  bool Unbalanced = false;  // a sum of squares clearly below 0: the report refuses the design
};
TThreeWay ComputeThreeWay(const TFactorialDesign& D, Extended Alpha);

}  // namespace numbra
