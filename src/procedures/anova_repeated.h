#pragma once
// Repeated-measures analysis of variance, one spreadsheet row per subject: 2006 (a between-subjects factor by
// measurements), 2007 (two between-subjects factors by measurements) and 2008 (measurements only, with
// reliability estimates and the compound-symmetry test), with the content of their run handlers.
#include <cstddef>
#include <vector>

#include "procedures/anova_common.h"
#include "procedures/qnt_methods.h"

namespace numbra {

const TProcedureSetup& AnovaAxSSetup2006();
const TProcedureSetup& AnovaABRSetup2007();
const TProcedureSetup& AnovaWithinSetup2008();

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
  bool Valid = false;  // both determinants positive
};
TCompoundSymmetryTest CompoundSymmetryTest(const a2d& S, Extended DF);

}  // namespace numbra
