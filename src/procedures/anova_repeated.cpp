/*
 * Computes three repeated-measures analyses of variance, one row per subject, and writes their
 * sheets: 2006 (a grouping factor A by repeated measures), 2007 (grouping factors A and B by
 * repeated measures C) and 2008 (repeated measures only, with reliability estimates and Box's
 * compound-symmetry test). ReadSubjects fills a TSubjects with code columns and measurement
 * columns, complete subjects only. MomentsBy flattens the measurements with a group index per
 * value, so that GroupMoments gives each margin's sums of squares. Interactions and error terms
 * are found as differences of these, and Line and FOver turn them into table lines with F and p.
 * 2007 builds its design and checks its balance in the read step, before anything is computed.
 */
#include "procedures/anova_repeated.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <cmath>
#include <limits>
#include <string>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/matrix.h"
#include "platform/format.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

// The font colour WriteDeterminantRow gives the determinant of a nearly singular matrix.
constexpr std::int32_t kRed = 255;

// The determinant of a covariance matrix against the product of its diagonal, which is the determinant of its
// correlation matrix: between 0 and 1 whatever the units of the measurements.
Extended RelativeDeterminant(Extended Det, const a2d& M) {
  // Example: the covariance matrix [[4, 2], [2, 9]] has determinant 32 and diagonal product 36,
  // giving 0.889, which is 1 minus the squared correlation (1/3)². A diagonal product that is not
  // positive, NaN included, gives NaN.
  Extended diagonal = 1;
  for (std::size_t i = 0; i < M.size(); ++i) diagonal *= M[i][i];
  return std::isgreater(diagonal, 0.0L) ? Det / diagonal : kNaN;
}

// A covariance matrix is singular to rounding when its relative determinant is below 1e-12: rank-deficient
// matrices computed from doubles leave 1e-16 to 1e-13 there, while a full-rank one lies far above.
bool Nonsingular(Extended Det, const a2d& M) { return std::isgreater(RelativeDeterminant(Det, M), 1e-12L); }

// --- reading: one row per subject -----------------------------------------------------------------------


// Reads CodeRows code columns (rows 1 ..) and the measurement columns (the next row), pairs them by position and
// drops every subject that misses a value in any of them. A refused list read cancels the run; too few subjects
// show "qnt.data.read_err". False when the run ends there.
bool ReadSubjects(const TRunContext& Context, std::size_t CodeRows, TSubjects& S) {
  const std::vector<recSelSource>& rows = Context.Rows;
  S.Codes.assign(CodeRows, {});
  for (std::size_t c = 0; c < CodeRows; ++c) {
    std::string name;
    // Each code column is read on its own row with its label; the name falls back to the row's
    // default name, else to "A" for row 0 and "B" for row 1.
    Context.ReadSeries(c, S.Codes[c], name, true);
    if (name.empty() || name == Context.Reference(c))
      name = rows.size() > c && !rows[c].DefaultName.empty() ? rows[c].DefaultName
                                                              : std::string(1, static_cast<char>('A' + c));
    S.CodeNames.push_back(name);
    // Every code column needs two values or more, checked before the measurements are read.
    if (S.Codes[c].size() <= 1) {
      ShowDataReadError();
      return false;
    }
  }
  // Fewer than two measurement columns cancel the run like a refused read, rather than showing the
  // read error.
  if (!Context.ReadSeriesList(CodeRows, S.Measures, S.MeasureNames, true, true) || S.Measures.size() < 2) {
    Context.Out().CancelRun();
    return false;
  }
  if (EndsOnEmptyColumn(Context, CodeRows, S.Measures, S.MeasureNames)) return false;
  // The names list is brought to one entry per measurement column before each entry gets its
  // labelled name.
  S.MeasureNames.resize(S.Measures.size());
  for (std::size_t j = 0; j < S.Measures.size(); ++j)
    S.MeasureNames[j] = LabelledSeriesName(Context.LabelsInFirstRow, S.MeasureNames[j], j, TUnnamed::SeriesN);
  // Codes and measures go through RemoveMissing as one list, so a subject missing any value is
  // dropped from every column alike and the columns stay aligned by subject; at least two subjects
  // must remain.
  a2d all = S.Codes;
  all.insert(all.end(), S.Measures.begin(), S.Measures.end());
  if (RemoveMissing(all) < 2) {
    ShowDataReadError();
    return false;
  }
  // The first CodeRows columns of the cleaned list are the codes and the rest are the
  // measurements, in the order they were joined.
  S.Codes.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(CodeRows));
  S.Measures.assign(all.begin() + static_cast<std::ptrdiff_t>(CodeRows), all.end());
  return true;
}

// All measurements in one column, subject after subject, with a group index per value built by GroupOf(s, j).
template <class GroupOf>
TGroupMoments MomentsBy(const TSubjects& S, std::size_t Groups, GroupOf g) {
  // Values are laid out subject by subject, measurement within subject, and Groups must exceed
  // every index g returns. Example: for the cells of ComputeAxS with k = 3, a subject in group 1
  // at measurement 2 goes to group 1·3 + 2 = 5.
  a1d values;
  std::vector<std::size_t> group;
  values.reserve(S.N() * S.K());
  group.reserve(S.N() * S.K());
  for (std::size_t s = 0; s < S.N(); ++s)
    for (std::size_t j = 0; j < S.K(); ++j) {
      values.push_back(S.Measures[j][s]);
      group.push_back(g(s, j));
    }
  return GroupMoments(values, group, Groups);
}

// F of an effect over an error mean square: NaN (not a number standing in for infinity) when the error is not
// positive.
void FOver(TAnovaLine& Line, const TAnovaLine& Error) {
  // Line.MS must hold a value, so only lines built with their mean square are passed here; P is
  // computed from F whether or not F is NaN.
  Line.F = std::isgreater(*Error.MS, 0.0L) ? SafeDiv(*Line.MS, *Error.MS) : kNaN;
  Line.P = FUpperP(*Line.F, TNumeratorDf(*Line.DF), TDenominatorDf(*Error.DF));
}

TAnovaLine Line(const std::string& Label, Extended SS, Extended DF, bool WithMS = true) {
  TAnovaLine l{Label, SS, DF, {}, {}, {}, {}, {}};
  // WithMS false leaves MS empty, for subtotal lines whose mean square the table does not show;
  // FOver and every reader of *MS need it set.
  if (WithMS) l.MS = SafeDiv(SS, DF);
  return l;
}

// --- report pieces --------------------------------------------------------------------------------------

void AnovaTableHead(IOutBufSheet& out, const char* DFText) {
  WriteBlockHead(out, "$ANOVA_SHORT", {"$VARIAT_SOURCE", DFText, "SS", "MS", "F", "$PROB"});
}

// Each line takes one row, its columns in the df-then-SS order of the table head.
void WriteLine(IOutBufSheet& out, const TAnovaLine& L) {
  WriteAnovaLine(out, L, TAnovaOrder::DFThenSS, 0);
  out.NextRow(1);
}

void WriteLines(IOutBufSheet& out, std::initializer_list<const TAnovaLine*> Lines) {
  for (const TAnovaLine* l : Lines) WriteLine(out, *l);
}

// A repeated-measures sheet up to its first lines: the sheet, its title, the analysis-of-variance table's head.
void BeginAnovaSheet(IOutBufSheet& out, const std::string& SheetKey, const std::string& TitleKey, const char* DFText,
                     std::initializer_list<const TAnovaLine*> FirstLines) {
  out.BeginSheet(8, SheetKey);
  out.WriteTitle(TitleKey, 0);
  out.NextRow(1);
  AnovaTableHead(out, DFText);
  WriteLines(out, FirstLines);
}

// A matrix with its column names over it and its row names beside it, from the current row.
void WriteMatrixBlock(IOutBufSheet& out, const std::vector<a1e>& M, const a1s& RowNames, const a1s& ColNames) {
  // Column names go on the current row from column 1 on, and row names go in column 0 of the rows
  // below.
  for (std::size_t c = 0; c < ColNames.size(); ++c) {
    out.WriteLiteralText(static_cast<std::int32_t>(c + 1), 0, ColNames[c], fsItalic, 0);
    out.SetHAlign(static_cast<std::int32_t>(c + 1), 0, haCenter);
  }
  out.NextRow(1);
  for (std::size_t r = 0; r < M.size(); ++r) {
    // A row past the end of RowNames gets an empty name.
    out.WriteLiteralText(0, 0, r < RowNames.size() ? RowNames[r] : "", fsItalic, 0);
    for (std::size_t c = 0; c < M[r].size(); ++c) out.WriteNumber(static_cast<std::int32_t>(c + 1), 0, M[r][c], false);
    out.NextRow(1);
  }
}

std::vector<a1e> ToExtended(const a2d& M) {
  // Widens each double to Extended, the element type WriteMatrixBlock takes.
  std::vector<a1e> e(M.size());
  for (std::size_t r = 0; r < M.size(); ++r) e[r].assign(M[r].begin(), M[r].end());
  return e;
}

// "Matrix Determinant" and the value of M's, red when the matrix is nearly singular (relative to its diagonal).
void WriteDeterminantRow(IOutBufSheet& out, Extended Det, const a2d& M) {
  WriteKeyCell(out, 0, 0, "DM_CALCDET", 0, 0);
  out.WriteNumber(1, 0, Det, false);
  // The colour bound is 1e-10, above Nonsingular's 1e-12, so a matrix can show red while its tests
  // are still computed; a NaN ratio shows red too.
  if (!std::isgreater(RelativeDeterminant(Det, M), 1e-10L)) out.SetFontColor(1, 0, kRed);
  out.NextRow(1);
}

// One table of per-group, per-measurement values with a total column and a total row (the means and the
// standard deviations of 2006).
void WriteGroupByMeasureBlock(IOutBufSheet& out, const std::string& TitleKey, const a1s& GroupLabels, const a1s& MeasureNames,
                              const std::vector<a1e>& Cells, const a1e& GroupTotals, const a1e& MeasureTotals,
                              Extended Overall) {
  // Column 0 holds the labels, columns 1 to k the measurements and column k + 1 the totals; Cells
  // is indexed by group, then by measurement.
  const auto k = static_cast<std::int32_t>(MeasureNames.size());
  WriteBlockTitle(out, "$" + TitleKey);
  WriteKeyCell(out, 0, 0, "qnt.anova.treat", fsBold, 0);
  for (std::int32_t j = 0; j < k; ++j) out.WriteLiteralText(j + 1, 0, MeasureNames[j], fsBold, 0);
  WriteKeyCell(out, k + 1, 0, "TOTAL", fsBold, 0);
  out.StyleRange(TBufRect{0, 0, k + 2, 1}, 1, static_cast<std::int8_t>(haCenter), fsItalic);
  out.SetRowBorder(1, 0, bsBottom);
  out.NextRow(1);
  for (std::size_t a = 0; a < GroupLabels.size(); ++a) {
    out.WriteLiteralText(0, 0, GroupLabels[a], fsBold, 0);
    for (std::int32_t j = 0; j < k; ++j) out.WriteNumber(j + 1, 0, Cells[a][static_cast<std::size_t>(j)], false);
    out.WriteNumber(k + 1, 0, GroupTotals[a], false);
    out.NextRow(1);
  }
  out.SetRowBorder(1, 0, bsTop);
  WriteKeyCell(out, 0, 0, "TOTAL", fsBold, 0);
  for (std::int32_t j = 0; j < k; ++j) out.WriteNumber(j + 1, 0, MeasureTotals[static_cast<std::size_t>(j)], false);
  out.WriteNumber(k + 1, 0, Overall, false);
  out.NextRow(3);
}

// --- 2006 -----------------------------------------------------------------------------------------------


}  // namespace

TAxS ComputeAxS(const TSubjects& S) {
  const std::size_t N = S.N(), k = S.K();
  // The first code column's distinct codes are the groups, and Index gives each subject's group
  // position.
  const TNumericCodes groups = NumericCodes(S.Codes[0]);
  const std::size_t g = groups.Codes.size();
  auto groupOf = [&](std::size_t s) { return groups.Index[s]; };
  // Four margins of the same values: one group per subject, per A group, per measurement and per A
  // x measurement cell, laid out as group·k + j.
  const TGroupMoments subjects = MomentsBy(S, N, [](std::size_t s, std::size_t) { return s; });
  const TGroupMoments byGroup = MomentsBy(S, g, [&](std::size_t s, std::size_t) { return groupOf(s); });
  const TGroupMoments byMeasure = MomentsBy(S, k, [](std::size_t, std::size_t j) { return j; });
  const TGroupMoments cells = MomentsBy(S, g * k, [&](std::size_t s, std::size_t j) { return groupOf(s) * k + j; });

  TAxS t;
  const Extended n = static_cast<Extended>(N), kk = static_cast<Extended>(k), gg = static_cast<Extended>(g);
  // The total splits into between subjects (A plus subjects within groups) and within subjects (B,
  // AB and the B x subjects error).
  const Extended ssBetween = subjects.SSBetween(), ssA = byGroup.SSBetween();
  const Extended ssWithin = subjects.SSWithin(), ssB = byMeasure.SSBetween();
  // The sums of squares found as differences are 0 where they lie within rounding of the total.
  const Extended total = subjects.SSTotal;
  const Extended ssAB = DifferenceSS(cells.SSBetween() - ssA - ssB, total);
  // Degrees of freedom for n subjects in g groups with k measures: A g - 1, subjects n - g, B k -
  // 1, AB (g - 1)(k - 1), B x S (n - g)(k - 1). Example: n = 10, g = 2, k = 3 give 1, 8, 2, 2 and
  // 16, which add to between 9, within 20 and total 29.
  t.A = Line("$qnt.anova.betw_groups", ssA, gg - 1);
  t.Subjects = Line("$qnt.anova.betw_subj", DifferenceSS(ssBetween - ssA, total), n - gg);
  // Between, Within and Total are built without MS: the table shows them as subtotals, and no F is
  // taken for them.
  t.Between = Line("$qnt.anova.between", ssBetween, n - 1, false);
  t.B = Line("$qnt.anova.within_subj_b", ssB, kk - 1);
  t.AB = Line("$qnt.anova.within_subj_axb", ssAB, (gg - 1) * (kk - 1));
  t.BxS = Line("$qnt.anova.within_subj_bxs", DifferenceSS(ssWithin - ssB - ssAB, total), (n - gg) * (kk - 1));
  t.Within = Line("$qnt.anova.within_subj", ssWithin, (kk - 1) * n, false);
  t.Total = Line("$TOTAL", subjects.SSTotal, kk * n - 1, false);
  // A is tested against subjects within groups; B and AB are tested against the B x subjects
  // error.
  FOver(t.A, t.Subjects);
  FOver(t.B, t.BxS);
  FOver(t.AB, t.BxS);

  t.Means.assign(g, a1e(k));
  t.SDs.assign(g, a1e(k));
  for (std::size_t a = 0; a < g; ++a) {
    t.GroupLabels.push_back(platform::Format("%s (A) - %3s", {S.CodeNames[0], WholeCodeText(groups.Codes[a])}));
    for (std::size_t j = 0; j < k; ++j) {
      // a·k + j is the cell index that the cells margin was built with above.
      t.Means[a][j] = cells.Mean[a * k + j];
      t.SDs[a][j] = SafeSqrt(cells.Variance(a * k + j));
    }
    t.GroupMeans.push_back(byGroup.Mean[a]);
    t.GroupSDs.push_back(SafeSqrt(byGroup.Variance(a)));
  }
  for (std::size_t j = 0; j < k; ++j) {
    t.MeasureMeans.push_back(byMeasure.Mean[j]);
    t.MeasureSDs.push_back(SafeSqrt(byMeasure.Variance(j)));
  }
  t.GrandMean = subjects.GrandMean;
  // The total standard deviation is over all n·k values: SST / (n·k - 1) under the root.
  t.TotalSD = SafeSqrt(SafeDiv(subjects.SSTotal, subjects.N - 1));
  return t;
}

namespace {

void WriteAxSReport(IOutBufSheet& out, const TSubjects& S, const TAxS& t) {
  // The between-subjects lines come first with their subtotal, then the within-subjects lines and
  // theirs, then the total, the means and the standard deviations.
  BeginAnovaSheet(out, "$qnt.anova.axs.short", "$qnt.anova.axs", "d.f.", {&t.A, &t.Subjects, &t.Between});
  out.NextRow(1);
  WriteLines(out, {&t.B, &t.AB, &t.BxS, &t.Within});
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  WriteLine(out, t.Total);
  out.NextRow(2);
  WriteGroupByMeasureBlock(out, "qnt.anova.means", t.GroupLabels, S.MeasureNames, t.Means, t.GroupMeans,
                           t.MeasureMeans, t.GrandMean);
  WriteGroupByMeasureBlock(out, "qnt.anova.stddevs", t.GroupLabels, S.MeasureNames, t.SDs, t.GroupSDs, t.MeasureSDs,
                           t.TotalSD);
}

// --- 2008 -----------------------------------------------------------------------------------------------


}  // namespace

TWithin ComputeWithin(const TSubjects& S) {
  const std::size_t N = S.N(), k = S.K();
  // The subjects margin has one group per subject; ByTreatment has one per measurement column.
  const TGroupMoments subjects = MomentsBy(S, N, [](std::size_t s, std::size_t) { return s; });
  TWithin t;
  t.ByTreatment = MomentsBy(S, k, [](std::size_t, std::size_t j) { return j; });
  const Extended n = static_cast<Extended>(N), kk = static_cast<Extended>(k);
  // The total splits into subjects and within subjects, and the within part into treatments and
  // residual. Example: n = 8 subjects and k = 4 measures give df 7, 24, 3 and 21, with total 31.
  t.Subjects = Line("$qnt.anova.subj", subjects.SSBetween(), n - 1);
  t.Within = Line("$qnt.anova.within_subj", subjects.SSWithin(), (kk - 1) * n);
  t.Treatments = Line("$qnt.anova.treat", t.ByTreatment.SSBetween(), kk - 1);
  const Extended residual = DifferenceSS(subjects.SSWithin() - t.ByTreatment.SSBetween(), subjects.SSTotal);
  t.Residual = Line("$qnt.reg.residuals", residual, (n - 1) * (kk - 1));
  // Unlike 2006 and 2007, the total keeps its MS: WriteWithinReport takes its square root as the
  // total standard deviation.
  t.Total = Line("$TOTAL", subjects.SSTotal, n * kk - 1);
  FOver(t.Treatments, t.Residual);
  t.GrandMean = subjects.GrandMean;
  // all lists every subject, so the covariance is over the whole sample.
  std::vector<std::size_t> all(N);
  for (std::size_t s = 0; s < N; ++s) all[s] = s;
  t.Covariance = CovarianceAbout(S.Measures, all);
  // A diagonal entry that is not positive, NaN included, marks a measure without variance.
  for (std::size_t j = 0; j < k; ++j) t.ZeroVariance = t.ZeroVariance || !(t.Covariance[j][j] > 0);
  t.Test = CompoundSymmetryTest(t.Covariance, n - 1);
  // With no more subjects than measures, the covariance of n subjects has rank at most n - 1 < k,
  // so its determinant is rounding noise; the test is marked invalid and its results set to NaN.
  t.FewSubjects = N <= k;
  if (t.FewSubjects) {
    t.Test.Valid = false;
    t.Test.DetS = t.Test.ChiSquare = t.Test.DF = t.Test.P_Value = kNaN;
  }
  return t;
}

namespace {

// The reliability estimates from the subjects', within-subjects and residual mean squares.
void WriteReliabilityEstimates(IOutBufSheet& out, const TWithin& t, Extended k) {
  // Each estimate is a ratio of mean squares, so Subjects, Within and Residual must carry their
  // MS. Example: MS subjects 20, MS within 5 and k = 4 give the unadjusted total 1 - 5/20 = 0.75
  // and the unadjusted item (20 - 5) / (3·5 + 20) = 0.429; the adjusted pair puts the residual MS
  // in place of the within one.
  const Extended msSubj = *t.Subjects.MS, msWithin = *t.Within.MS, msResid = *t.Residual.MS;
  WriteBlockTitle(out, "$qnt.anova.reliab_est");
  out.WriteRow({"$qnt.anova.reliab_est.unadj_total", 1 - SafeDiv(msWithin, msSubj)}, 0, true);
  out.WriteRow({"$qnt.anova.reliab_est.unadj_item", SafeDiv(msSubj - msWithin, (k - 1) * msWithin + msSubj)}, 0,
               true);
  out.WriteRow({"$qnt.anova.reliab_est.adj_total", SafeDiv(msSubj - msResid, msSubj)}, 0, true);
  out.SetRowBorder(2, 0, bsBottom);
  out.WriteRow({"$qnt.anova.reliab_est.adj_item", SafeDiv(msSubj - msResid, (k - 1) * msResid + msSubj)}, 0, true);
  out.NextRow(2);
}

// Box's test that the covariance matrix has equal variances and equal covariances.
void WriteCompoundSymmetryTest(IOutBufSheet& out, const TSubjects& S, const TWithin& t) {
  WriteBlockTitle(out, "$qnt.anova.box_test", 0);
  out.NextRow(1);
  WriteBlockTitle(out, "$qnt.anova.sample_cov_m", 1);
  WriteMatrixBlock(out, ToExtended(t.Covariance), S.MeasureNames, S.MeasureNames);
  // These message boxes only inform; the report goes on either way.
  if (t.ZeroVariance) MsgBoxKey("qnt.anova.zero_var", platform::MB_OK, platform::MB_ICONINFORMATION);
  // The singular-determinant message is skipped when too few subjects already account for the
  // missing test.
  if (!t.Test.Valid && !t.FewSubjects) MsgBoxKey("qnt.anova.zero_det", platform::MB_OK, platform::MB_ICONINFORMATION);
  WriteBlockTitle(out, "$qnt.anova.assum_pop_cov_m", 1);
  WriteMatrixBlock(out, ToExtended(t.Test.P), S.MeasureNames, S.MeasureNames);
  out.WriteRow({"$qnt.anova.varcovar_determ", t.Test.DetS}, 0, true);
  out.WriteRow({"$qnt.anova.hom_mat_determ", t.Test.DetP}, 0, true);
  // With too few subjects, the three result rows show NaN and a note gives n and k. When the test
  // is invalid or a measure has no variance, no result rows are written at all.
  if (t.FewSubjects) {
    out.WriteRow({"$qnt.chi2", kNaN}, 0, true);
    out.WriteRow({"$DF", kNaN}, 0, true);
    out.WriteRow({"$PROB", kNaN}, 0, true);
    const platform::FormatArgs sizes{static_cast<int>(S.N()), static_cast<int>(S.K())};
    out.WriteText(0, 0, FormatLangText("qnt.anova.box_few_subjects", sizes, true), fsItalic, 0);
    out.NextRow(1);
  } else if (t.Test.Valid && !t.ZeroVariance) {
    out.WriteRow({"$qnt.chi2", t.Test.ChiSquare}, 0, true);
    out.WriteRow({"$DF", static_cast<std::int64_t>(t.Test.DF)}, 0, true);
    out.WriteRow({"$PROB", t.Test.P_Value}, 0, true);
  }
  out.SetRowBorder(2, 0, bsTop);
}

void WriteWithinReport(IOutBufSheet& out, const TSubjects& S, const TWithin& t) {
  BeginAnovaSheet(out, "$qnt.anova.within", "$qnt.anova.within", "d.f.",
                  {&t.Subjects, &t.Within, &t.Treatments, &t.Residual});
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  WriteLine(out, t.Total);
  out.NextRow(2);

  WriteBlockHead(out, "$SUMMARY", {"$qnt.anova.treat", "$DS_AVERAGE", "$DS_STDDEV"});
  for (std::size_t j = 0; j < S.K(); ++j)
    out.WriteRow({UserText(S.MeasureNames[j]), t.ByTreatment.Mean[j], SafeSqrt(t.ByTreatment.Variance(j))}, 0, true);
  out.SetRowBorder(2, 0, bsTop);
  out.WriteRow({"$TOTAL", t.GrandMean, SafeSqrt(*t.Total.MS)}, 0, true);
  out.NextRow(2);
  WriteReliabilityEstimates(out, t, static_cast<Extended>(S.K()));
  WriteCompoundSymmetryTest(out, S, t);
}

// --- 2007 -----------------------------------------------------------------------------------------------


// An A x B group by the positions of its levels: "nameA(A)-1 nameB(B)-2".
std::string ABRGroupLabel(const TSubjects& S, const TABRDesign& D, std::size_t g) {
  // The index g is read as A position g / b and B position g % b, each shown counting from 1.
  // Example: b = 3 and g = 4 give A level 2 and B level 2.
  return platform::Format("%s(A)-%d %s(B)-%d", {S.CodeNames[0], static_cast<int>(g / D.b + 1), S.CodeNames[1],
                                                static_cast<int>(g % D.b + 1)});
}

// The design needs the same number of subjects in every A x B group; otherwise it says which group differs.
bool BalancedABR(const TSubjects& S, const TABRDesign& D) {
  const std::vector<std::size_t>& counts = D.Counts;
  // n is the first group's count; fewer than two subjects per group leave no spread within the
  // groups and show the read error.
  if (D.n < 2) {
    ShowDataReadError();
    return false;
  }
  // The first group whose count differs from n, an empty group included, is named with its count
  // and n, and the design is refused.
  for (std::size_t g = 0; g < counts.size(); ++g) {
    if (counts[g] == D.n) continue;
    const std::string group = ABRGroupLabel(S, D, g);
    MsgBoxText(FormatLangText("qnt.anova.abr.unbalanced",
                              {group, static_cast<int>(counts[g]), static_cast<int>(D.n)}, true),
               "", platform::MB_ICONINFORMATION);
    return false;
  }
  return true;
}

// The covariance tests of 2007, each group's matrix over its subjects in group order.
TABRCovariance ComputeABRCovariance(const TSubjects& S, const TABRDesign& D) {
  const std::size_t N = S.N(), k = S.K(), a = D.a, b = D.b;
  const Extended fa = static_cast<Extended>(a), fb = static_cast<Extended>(b), fk = static_cast<Extended>(k);
  const Extended fn = static_cast<Extended>(D.n);
  TABRCovariance t;
  t.Pooled.assign(k, a1d(k, 0));
  Extended sumLogDet = 0;
  bool allPositive = true;
  for (std::size_t g = 0; g < a * b; ++g) {
    // Each group's subjects are picked by scanning all subjects, so they stay in subject order.
    std::vector<std::size_t> rows;
    for (std::size_t s = 0; s < N; ++s)
      if (D.GroupOf(s) == g) rows.push_back(s);
    const a2d cov = CovarianceAbout(S.Measures, rows);
    for (std::size_t i = 0; i < k; ++i)
      for (std::size_t j = 0; j < k; ++j) t.Pooled[i][j] += cov[i][j] / static_cast<double>(a * b);
    const Extended det = Determinant(cov, static_cast<std::int32_t>(k));
    t.Groups.push_back(cov);
    t.GroupDets.push_back(det);
    // A nearly singular group matrix has no usable log determinant: it is left out of the sum and
    // prevents Box's M.
    if (Nonsingular(det, cov))
      sumLogDet += (fn - 1) * std::log(det);
    else
      allPositive = false;
  }
  t.DetPooled = Determinant(t.Pooled, static_cast<std::int32_t>(k));

  // Box's M for equal group covariance matrices, each group weighted by its degrees of freedom n - 1.
  const Extended groups = fa * fb, errorDF = fn * fa * fb - groups;
  // Box's chi-square, df and p stay NaN unless the pooled matrix and every group matrix are
  // nonsingular.
  t.BoxChi = kNaN;
  t.BoxDF = kNaN;  // no test, no degrees of freedom shown
  t.BoxP = kNaN;
  const bool pooledNonsingular = Nonsingular(t.DetPooled, t.Pooled);
  if (pooledNonsingular && allPositive) {
    // M = errorDF·ln|S_pooled| - Σ(n - 1)·ln|S_g|, with errorDF = ab(n - 1).
    const Extended m = errorDF * std::log(t.DetPooled) - sumLogDet;
    // For G = ab groups, c1 = (2k² + 3k - 1) / (6(k + 1)(G - 1)) · (G / (n - 1) - 1 / errorDF) and
    // df = (G - 1)k(k + 1) / 2. Example: G = 4, k = 3, n = 6 give errorDF = 20, c1 = 26/72 · 0.75
    // = 0.271 and df = 18.
    const Extended c1 = (2 * fk * fk + 3 * fk - 1) / (6 * (fk + 1) * (groups - 1)) * (groups / (fn - 1) - 1 / errorDF);
    t.BoxDF = std::nearbyint((groups - 1) * fk * (fk + 1) / 2);
    t.BoxChi = m * (1 - c1);
    t.BoxP = ChiSquareUpperP(t.BoxChi, TDf(t.BoxDF));
  }
  // The pooled matrix estimated with fewer error degrees of freedom than measures has rank below k: its
  // determinant is rounding noise and the compound-symmetry test is not computed.
  t.ErrorDF = errorDF;
  // Example: four groups of 2 subjects give errorDF = 4, below k = 5 measures, so no
  // compound-symmetry test is run.
  t.FewErrorDF = errorDF < fk;
  // The pooled matrix is tested with the error degrees of freedom as its sample df.
  if (pooledNonsingular && !t.FewErrorDF) t.Compound = CompoundSymmetryTest(t.Pooled, errorDF);
  return t;
}

}  // namespace

TABRDesign ABRDesign(const TSubjects& S) {
  TABRDesign D;
  // Each code column's distinct codes become the levels, and Index gives each subject's level
  // position.
  D.A = NumericCodes(S.Codes[0]);
  D.B = NumericCodes(S.Codes[1]);
  D.a = D.A.Codes.size();
  D.b = D.B.Codes.size();
  D.Counts.assign(D.a * D.b, 0);
  for (std::size_t s = 0; s < S.N(); ++s) ++D.Counts[D.GroupOf(s)];
  // n is taken from the first group; BalancedABR then checks every other group against it.
  D.n = D.Counts.empty() ? 0 : D.Counts[0];
  return D;
}

TABR ComputeABR(const TSubjects& S, const TABRDesign& D) {
  const std::size_t N = S.N(), k = S.K(), a = D.a, b = D.b;
  TABR t;
  // Eight margins of the same values: subjects, A, B, the measures C, and the AB, AC, BC and ABC
  // cells; AC and BC are laid out as level·k + j, ABC as group·k + j.
  const TGroupMoments subjects = MomentsBy(S, N, [](std::size_t s, std::size_t) { return s; });
  const TGroupMoments mA = MomentsBy(S, a, [&](std::size_t s, std::size_t) { return D.A.Index[s]; });
  const TGroupMoments mB = MomentsBy(S, b, [&](std::size_t s, std::size_t) { return D.B.Index[s]; });
  const TGroupMoments mC = MomentsBy(S, k, [](std::size_t, std::size_t j) { return j; });
  t.CellsAB = MomentsBy(S, a * b, [&](std::size_t s, std::size_t) { return D.GroupOf(s); });
  t.CellsAC = MomentsBy(S, a * k, [&](std::size_t s, std::size_t j) { return D.A.Index[s] * k + j; });
  t.CellsBC = MomentsBy(S, b * k, [&](std::size_t s, std::size_t j) { return D.B.Index[s] * k + j; });
  t.CellsABC = MomentsBy(S, a * b * k, [&](std::size_t s, std::size_t j) { return D.GroupOf(s) * k + j; });

  const Extended fa = static_cast<Extended>(a), fb = static_cast<Extended>(b), fk = static_cast<Extended>(k);
  const Extended fn = static_cast<Extended>(D.n), subjectsN = fn * fa * fb;
  const Extended ssA = mA.SSBetween(), ssB = mB.SSBetween(), ssC = mC.SSBetween();
  // The sums of squares found as differences are 0 where they lie within rounding of the total.
  const Extended total = subjects.SSTotal;
  // Each interaction is its cells' between sum of squares less the main effects and lower
  // interactions inside it.
  const Extended ssAB = DifferenceSS(t.CellsAB.SSBetween() - ssA - ssB, total);
  const Extended ssAC = DifferenceSS(t.CellsAC.SSBetween() - ssA - ssC, total);
  const Extended ssBC = DifferenceSS(t.CellsBC.SSBetween() - ssB - ssC, total);
  const Extended ssABC = DifferenceSS(t.CellsABC.SSBetween() - ssA - ssB - ssC - ssAB - ssAC - ssBC, total);
  const Extended ssBetween = subjects.SSBetween(), ssWithin = subjects.SSWithin();
  // The effects' labels name the treatments; the report gives them (ABRLabelled).
  t.Between = Line("$qnt.anova.between", ssBetween, subjectsN - 1, false);
  t.A = Line("", ssA, fa - 1);
  t.B = Line("", ssB, fb - 1);
  t.AB = Line("", ssAB, (fa - 1) * (fb - 1));
  // The between error is the subjects' spread inside their A x B groups: the between-subjects sum
  // of squares less the AB cells' between sum of squares.
  t.BetweenError =
      Line("$qnt.anova.betw_err", DifferenceSS(ssBetween - t.CellsAB.SSBetween(), total), fa * fb * (fn - 1));
  t.Within = Line("$qnt.anova.within_subj", ssWithin, subjectsN * (fk - 1), false);
  t.C = Line("", ssC, fk - 1);
  t.AC = Line("", ssAC, (fa - 1) * (fk - 1));
  t.BC = Line("", ssBC, (fb - 1) * (fk - 1));
  t.ABC = Line("", ssABC, (fa - 1) * (fb - 1) * (fk - 1));
  t.WithinError = Line("$qnt.anova.within_err", DifferenceSS(ssWithin - ssC - ssAC - ssBC - ssABC, total),
                       fa * fb * (fn - 1) * (fk - 1));
  t.Total = Line("$TOTAL", subjects.SSTotal, subjectsN * fk - 1, false);
  // Between-subjects effects are tested against the between error, and within-subjects effects
  // against the within error.
  for (TAnovaLine* l : {&t.A, &t.B, &t.AB}) FOver(*l, t.BetweenError);
  for (TAnovaLine* l : {&t.C, &t.AC, &t.BC, &t.ABC}) FOver(*l, t.WithinError);
  t.Covariance = ComputeABRCovariance(S, D);
  return t;
}

namespace {

// "name (A)-1", "name (B)-2": a level by its position.
std::string ABRLevelLabel(const std::string& Name, const char* Letter, std::size_t Level) {
  return platform::Format("%s (%s)-%d", {Name, Letter, static_cast<int>(Level + 1)});
}

// The means of a margin as a matrix of Rows x Cols, under the title Title followed by "Means".
template <class RowName>
void WriteMeansBlock(IOutBufSheet& out, const std::string& Title, std::size_t Rows, std::size_t Cols, const TGroupMoments& M,
                     RowName rowName, const a1s& ColNames) {
  out.NextRow(1);
  WriteBlockTitle(out, Title + GetLangText("qnt.anova.means", true));
  std::vector<a1e> values(Rows, a1e(Cols));
  a1s names;
  for (std::size_t r = 0; r < Rows; ++r) {
    names.push_back(rowName(r));
    // The mean for row r and column c is read at r·Cols + c, so M must be laid out row-major with
    // Cols columns.
    for (std::size_t c = 0; c < Cols; ++c) values[r][c] = M.Mean[r * Cols + c];
  }
  WriteMatrixBlock(out, values, names, ColNames);
}

void WriteABRMeans(IOutBufSheet& out, const TSubjects& S, const TABRDesign& D, const TABR& t) {
  const std::size_t k = S.K(), a = D.a, b = D.b;
  auto levelA = [&](std::size_t i) { return ABRLevelLabel(S.CodeNames[0], "A", i); };
  auto levelB = [&](std::size_t j) { return ABRLevelLabel(S.CodeNames[1], "B", j); };
  auto group = [&](std::size_t g) { return ABRGroupLabel(S, D, g); };
  a1s bNames;
  for (std::size_t j = 0; j < b; ++j) bNames.push_back(levelB(j));
  // The AB table reads group r·b + c as A level r and B level c, the same reading ABRGroupLabel
  // uses.
  WriteMeansBlock(out, "ABR ", a * b, k, t.CellsABC, group, S.MeasureNames);
  WriteMeansBlock(out, "AB ", a, b, t.CellsAB, levelA, bNames);
  WriteMeansBlock(out, "AC ", a, k, t.CellsAC, levelA, S.MeasureNames);
  WriteMeansBlock(out, "BC ", b, k, t.CellsBC, levelB, S.MeasureNames);
}

// One covariance matrix per group, the pooled matrix, Box's M for equal group matrices and the compound-symmetry
// test of the pooled matrix.
void WriteABRCovarianceTests(IOutBufSheet& out, const TSubjects& S, const TABRDesign& D, const TABRCovariance& t) {
  // Each group's matrix is shown in group index order, with its determinant below it.
  for (std::size_t g = 0; g < t.Groups.size(); ++g) {
    out.NextRow(2);
    WriteBlockTitle(out, ABRGroupLabel(S, D, g) + " " + GetLangText("qnt.anova.box_test2", true));
    WriteMatrixBlock(out, ToExtended(t.Groups[g]), S.MeasureNames, S.MeasureNames);
    WriteDeterminantRow(out, t.GroupDets[g], t.Groups[g]);
  }
  out.NextRow(2);
  WriteBlockTitle(out, "$qnt.anova.pooled");
  WriteMatrixBlock(out, ToExtended(t.Pooled), S.MeasureNames, S.MeasureNames);
  out.NextRow(2);

  WriteBlockTitle(out, "$qnt.anova.samepop_test");
  out.WriteRow({"$qnt.chi2", t.BoxChi}, 0, true);
  // Without Box's test, the df cell shows NaN instead of an integer.
  out.WriteRow({"$DF", std::isnan(t.BoxDF) ? TCellValue(kNaN) : TCellValue(static_cast<std::int64_t>(t.BoxDF))}, 0,
               true);
  const std::string probText = GetLangText("PROB", true) + " > Chi-sq.";
  out.WriteRow({probText, t.BoxP}, 0, true);
  WriteDeterminantRow(out, t.DetPooled, t.Pooled);
  out.NextRow(2);

  // With too few error df, the compound-symmetry block shows NaN rows and a note giving errorDF
  // and k, and the report ends there.
  if (t.FewErrorDF) {
    WriteBlockTitle(out, "$qnt.anova.eqvar_test");
    for (const char* key : {"$qnt.chi2", "$DF"}) out.WriteRow({key, kNaN}, 0, true);
    out.WriteRow({probText, kNaN}, 0, true);
    const platform::FormatArgs sizes{static_cast<int>(t.ErrorDF), static_cast<int>(S.K())};
    out.WriteText(0, 0, FormatLangText("qnt.anova.box_few_df", sizes, true), fsItalic, 0);
    out.NextRow(1);
    return;
  }
  // A nearly singular pooled matrix ends the report without the compound-symmetry block, since
  // ComputeABRCovariance ran no test for it.
  if (!Nonsingular(t.DetPooled, t.Pooled)) return;
  const TCompoundSymmetryTest& test = t.Compound;
  // An invalid test shows only the determinant of the assumed matrix.
  if (!test.Valid) {
    out.WriteRow({"$DM_CALCDET", test.DetP}, 0, true);
    return;
  }
  WriteBlockTitle(out, "$qnt.anova.eqvar_test");
  out.WriteRow({"$qnt.chi2", test.ChiSquare}, 0, true);
  out.WriteRow({"$DF", static_cast<std::int64_t>(test.DF)}, 0, true);
  out.WriteRow({probText, test.P_Value}, 0, true);
}

// The table of 2007 with its effects labelled by the treatments' names.
TABR ABRLabelled(const TSubjects& S, TABR t) {
  // The labels are set on a copy, so the computed record keeps its empty labels.
  const std::string nameA = S.CodeNames[0], nameB = S.CodeNames[1];
  auto effect = [](const std::string& name, const char* letters) {
    return TCellValue(FormatLangText("qnt.anova.eff", {name, letters}, true));
  };
  t.A.Label = effect(nameA, "A");
  t.B.Label = effect(nameB, "B");
  t.AB.Label = effect(nameA + "x" + nameB, "AB");
  // C takes its own text key with the letter only; the other effects use the effect text with
  // their names and letters.
  t.C.Label = TCellValue(FormatLangText("qnt.anova.repl", {"C"}, true));
  t.AC.Label = effect(nameA + " x C", "AC");
  t.BC.Label = effect(nameB + " x C", "BC");
  t.ABC.Label = effect(nameA + " x" + nameB + " x C", "ABC");
  return t;
}

void WriteABRReport(IOutBufSheet& out, const TSubjects& S, const TABRDesign& D, const TABR& Computed) {
  const TABR t = ABRLabelled(S, Computed);
  // The between-subjects subtotal heads the table, before its effects; the within part follows
  // after a blank row.
  BeginAnovaSheet(out, "$qnt.anova.abr.short", "$qnt.anova.abr", "d.f",
                  {&t.Between, &t.A, &t.B, &t.AB, &t.BetweenError});
  out.NextRow(1);
  WriteLines(out, {&t.Within, &t.C, &t.AC, &t.BC, &t.ABC, &t.WithinError});
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  WriteLine(out, t.Total);
  // Means of every margin.
  out.NextRow(2);
  WriteBlockTitle(out, "$qnt.anova.rep_mes");
  WriteABRMeans(out, S, D, t);
  WriteABRCovarianceTests(out, S, D, t.Covariance);
}

}  // namespace

a2d CovarianceAbout(const a2d& Columns, const std::vector<std::size_t>& Rows) {
  const std::size_t k = Columns.size();
  // Each mean is taken about the column's value in the first listed row, and the deviations below
  // subtract the same shift, which cancels in the products; this keeps the sums small when values
  // share a large offset. Example: 1000001 and 1000003 become 0 and 2, with mean 1.
  const Extended n = static_cast<Extended>(Rows.size());
  a1e mean(k, 0);
  for (std::size_t j = 0; j < k && !Rows.empty(); ++j) {
    const Extended shift = Columns[j][Rows[0]];
    Extended s = 0;
    for (std::size_t r : Rows) s += Columns[j][r] - shift;
    mean[j] = s / n;  // about the shift
  }
  a2d cov(k, a1d(k, kNaN));
  // Fewer than two rows give an all-NaN matrix; with no rows, the means loop does not run.
  if (Rows.size() < 2) return cov;
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = i; j < k; ++j) {
      Extended s = 0;
      const Extended si = Columns[i][Rows[0]], sj = Columns[j][Rows[0]];
      for (std::size_t r : Rows) s += (Columns[i][r] - si - mean[i]) * (Columns[j][r] - sj - mean[j]);
      // The sample covariance divides by n - 1; only the upper triangle is summed, and it is
      // mirrored.
      cov[i][j] = cov[j][i] = static_cast<double>(s / (n - 1));
    }
  return cov;
}

TCompoundSymmetryTest CompoundSymmetryTest(const a2d& S, Extended DF) {
  TCompoundSymmetryTest t;
  const std::size_t k = S.size();
  const Extended fk = static_cast<Extended>(k);
  // The assumed matrix P has the mean variance on its diagonal and the mean covariance elsewhere.
  // Example: variances 4 and 6 with covariance 2 give P = [[5, 2], [2, 5]].
  Extended diag = 0, off = 0;
  for (std::size_t i = 0; i < k; ++i) {
    diag += S[i][i];
    for (std::size_t j = i + 1; j < k; ++j) off += S[i][j];
  }
  const Extended pairs = fk * (fk - 1) / 2;
  t.P.assign(k, a1d(k, static_cast<double>(off / pairs)));
  for (std::size_t i = 0; i < k; ++i) t.P[i][i] = static_cast<double>(diag / fk);
  // Negative determinants from rounding are clamped to 0, which Nonsingular then rejects.
  t.DetS = std::max<Extended>(0, Determinant(S, static_cast<std::int32_t>(k)));
  t.DetP = std::max<Extended>(0, Determinant(t.P, static_cast<std::int32_t>(k)));
  // t.DF is the test's own df, (k² + k - 4) / 2, not the sample DF passed in; k = 3 gives 4.
  t.DF = std::nearbyint((fk * fk + fk - 4) / 2);
  // Both matrices must be nonsingular and the sample df positive; otherwise Valid is not set, and
  // only P, DetS, DetP and DF are filled.
  if (!(Nonsingular(t.DetS, S) && Nonsingular(t.DetP, t.P)) || !(DF > 0)) return t;
  t.Valid = true;
  // m = -DF·ln(|S| / |P|) and c = k(k + 1)²(2k - 3) / (6·DF·(k - 1)(k² + k - 4)). Example: k = 3
  // with sample df 20 gives c = 144 / 1920 = 0.075, so the chi-square is 0.925·m.
  const Extended m = -DF * std::log(t.DetS / t.DetP);
  const Extended c = fk * (fk + 1) * (fk + 1) * (2 * fk - 3) / (6 * DF * (fk - 1) * (fk * fk + fk - 4));
  t.ChiSquare = (1 - c) * m;
  t.P_Value = ChiSquareUpperP(t.ChiSquare, TDf(t.DF));
  return t;
}

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& AnovaAxSSetup2006() {
  // Row 0 is the groups column and row 1 the measures, as ReadSubjects reads them with one code
  // row.
  static const TProcedureSetup setup{2006,
                                     "qnt.anova.axs",
                                     "qnt.anova.axs.short",
                                     "qnt.anova.axs.comment",
                                     1105,
                                     {GroupsRow(),
                                      {kColumnsRowKind, "qnt.anova.rep_mes", "qnt.anova.rep_mes.descr"}},
                                     {},
                                     &ANOVA_AxS};
  return setup;
}

const TProcedureSetup& AnovaABRSetup2007() {
  // The A and B rows are single columns read as codes; the C row holds the measurement columns.
  static const TProcedureSetup setup{2007,
                                     "qnt.anova.abr",
                                     "qnt.anova.abr.short",
                                     "qnt.anova.abr.comment",
                                     1104,
                                     {{kColumnRowKind, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " A"},
                                      {kColumnRowKind, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " B"},
                                      {kColumnsRowKind, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR", " C"}},
                                     {},
                                     &ANOVA_ABR};
  return setup;
}

const TProcedureSetup& AnovaWithinSetup2008() {
  // A single columns row, for which ReadSubjects reads no code rows.
  static const TProcedureSetup setup{2008,
                                     "qnt.anova.within",
                                     "qnt.anova.within",
                                     "qnt.anova.within.comment",
                                     1106,
                                     {ColumnsRow()},
                                     {},
                                     &ANOVA_Within};
  return setup;
}

// --- procedures -------------------------------------------------------------------------------------------

void ANOVA_AxS(const TRunContext& Context) {
  TSubjects subjects;
  RunProcedureSteps(Context, [&] { return ReadSubjects(Context, 1, subjects); },
                    {{"qnt::ANOVA_AxS()", [&] { WriteAxSReport(Context.Out(), subjects, ComputeAxS(subjects)); }}});
}

void ANOVA_Within(const TRunContext& Context) {
  TSubjects subjects;
  RunProcedureSteps(Context, [&] { return ReadSubjects(Context, 0, subjects); },
                    {{"qnt::ANOVA_Within()",
                      [&] { WriteWithinReport(Context.Out(), subjects, ComputeWithin(subjects)); }}});
}

void ANOVA_ABR(const TRunContext& Context) {
  TSubjects subjects;
  TABRDesign design;
  RunProcedureSteps(Context,
                    [&] {
                      // The design is built and checked for balance in the read step, so
                      // ComputeABR runs only on designs with n subjects in every group.
                      if (!ReadSubjects(Context, 2, subjects)) return false;
                      design = ABRDesign(subjects);
                      return BalancedABR(subjects, design);
                    },
                    {{"qnt::ANOVA_ABR()",
                      [&] { WriteABRReport(Context.Out(), subjects, design, ComputeABR(subjects, design)); }}});
}

}  // namespace numbra
