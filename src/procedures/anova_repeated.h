#pragma once
// Repeated-measures analysis of variance, one spreadsheet row per subject: 2006 (a between-subjects factor by
// measurements), 2007 (two between-subjects factors by measurements) and 2008 (measurements only, with
// reliability estimates and the compound-symmetry test), with the content of their run handlers. Each procedure is
// a function of its run context: it reads the subjects, computes its result record and writes it.
#include <cstddef>
#include <vector>

#include "frame/run_context.h"
#include "procedures/anova_common.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& AnovaAxSSetup2006();
const TProcedureSetup& AnovaABRSetup2007();
const TProcedureSetup& AnovaWithinSetup2008();

void ANOVA_AxS(const TRunContext& Context);     // 2006
void ANOVA_ABR(const TRunContext& Context);     // 2007
void ANOVA_Within(const TRunContext& Context);  // 2008

// The subjects of a run, one spreadsheet row each, every subject complete in all columns.
struct TSubjects {
  a2d Codes;     // the between-subjects code columns
  a1s CodeNames;
  a2d Measures;  // [measurement][subject]
  a1s MeasureNames;
  std::size_t N() const { return Measures.empty() ? 0 : Measures[0].size(); }
  std::size_t K() const { return Measures.size(); }
};

// The sample covariance matrix (divisor n - 1) of the columns over the chosen observations, about their means.
a2d CovarianceAbout(const a2d& Columns, const std::vector<std::size_t>& Rows);

// The test that a covariance matrix S estimated with DF degrees of freedom has equal variances and equal
// covariances (Box's compound-symmetry test): the compound matrix P has the mean variance on its diagonal and the
// mean covariance elsewhere; M = -DF ln(det S / det P), chi-square = (1 - C) M with
// C = k (k + 1)^2 (2k - 3) / (6 DF (k - 1)(k^2 + k - 4)) and (k^2 + k - 4) / 2 degrees of freedom.
struct TCompoundSymmetryTest {
  a2d P;
  Extended DetS = 0, DetP = 0;
  Extended ChiSquare = 0, DF = 0, P_Value = 0;
  bool Valid = false;  // both matrices nonsingular (determinants above rounding, relative to their diagonals)
};
TCompoundSymmetryTest CompoundSymmetryTest(const a2d& S, Extended DF);

// The between-subjects groups by the measurements: the table's lines, and the means and standard deviations of
// the groups by measurement (rows: groups in ascending code order).
struct TAxS {
  TAnovaLine A, Subjects, Between, B, AB, BxS, Within, Total;
  a1s GroupLabels;
  std::vector<a1e> Means, SDs;
  a1e GroupMeans, GroupSDs, MeasureMeans, MeasureSDs;
  Extended GrandMean = 0, TotalSD = 0;
};
TAxS ComputeAxS(const TSubjects& S);

// The measurements of one group of subjects: the table's lines, the treatments' moments, and the sample
// covariance matrix with the compound-symmetry test on it.
struct TWithin {
  TAnovaLine Subjects, Within, Treatments, Residual, Total;
  TGroupMoments ByTreatment;
  Extended GrandMean = 0;
  a2d Covariance;
  bool ZeroVariance = false;  // a measurement without spread
  // No more subjects than measurements: the sample covariance matrix has rank below k, so its determinant is
  // rounding noise and the test is not computed.
  bool FewSubjects = false;
  TCompoundSymmetryTest Test;
};
TWithin ComputeWithin(const TSubjects& S);

// The two between-subjects treatments of 2007: their levels, the subjects in each A x B group (n: of the first).
struct TABRDesign {
  TNumericCodes A, B;
  std::size_t a = 0, b = 0, n = 0;
  std::vector<std::size_t> Counts;
  std::size_t GroupOf(std::size_t s) const { return A.Index[s] * b + B.Index[s]; }
};
TABRDesign ABRDesign(const TSubjects& S);

// The covariance tests of 2007: each group's covariance matrix with its determinant, the pooled matrix, Box's M
// for equal group matrices (NaN unless every determinant is positive) and the compound-symmetry test of the pooled
// matrix (when its determinant is positive).
struct TABRCovariance {
  std::vector<a2d> Groups;
  a1e GroupDets;
  a2d Pooled;
  Extended DetPooled = 0;
  Extended BoxChi = 0, BoxDF = 0, BoxP = 0;
  // The error degrees of freedom of the pooled matrix; fewer than the measures leave it singular, and the
  // compound-symmetry test is not computed.
  Extended ErrorDF = 0;
  bool FewErrorDF = false;
  TCompoundSymmetryTest Compound;
};

// The margins of the two treatments A and B by the measurements C, and the table's lines.
struct TABR {
  TGroupMoments CellsAB, CellsAC, CellsBC, CellsABC;
  TAnovaLine Between, A, B, AB, BetweenError, Within, C, AC, BC, ABC, WithinError, Total;
  TABRCovariance Covariance;
};
TABR ComputeABR(const TSubjects& S, const TABRDesign& D);

}  // namespace numbra
