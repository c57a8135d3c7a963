/*
 * Computes one-way analyses of variance and writes their report sheets. The short form takes one
 * group per column. The full form adds the groups' summary, omega squared, Hartley's, Cochran's
 * and Bartlett's tests of equal variances, and the pairwise comparisons. Each run handler passes a
 * read step and its stages to RunProcedureSteps, and the stages capture by reference what the read
 * step filled. The three full-form entry points differ only in how they fill TOneWayInput;
 * RunOneWayFull then computes the result in stage 1 and writes it in stage 2, so stage 2 depends
 * on stage 1 having filled the shared result.
 */
#include "procedures/anova_one_way.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "frame/procedure_runs.h"
#include "numeric/arrays.h"
#include "numeric/float_faults.h"
#include "platform/format.h"
#include "procedures/anova_common.h"
#include "procedures/input_rows.h"
#include "procedures/post_hoc.h"

namespace numbra {

namespace {


// The groups of one input row of columns, missing cells dropped column by column, each named by its label, else
// "Series c + 1". A refused read cancels the run; fewer than two columns, or a first column of fewer than two
// values, show "qnt.data.read_err".
bool ReadGroupColumns(const TRunContext& Context, a2d& Data, a1s& Names) {
  a1s labels;
  if (!Context.ReadSeriesList(0, Data, labels, false, false)) {
    // A refused list read cancels the run instead of showing the read error.
    Context.Out().CancelRun();
    return false;
  }
  // When EndsOnEmptyColumn answers true, the run ends here without this function's own read error.
  if (EndsOnEmptyColumn(Context, 0, Data, labels)) return false;
  // Two groups are the least a between-groups F test needs; the length check looks at the first
  // column alone.
  if (Data.size() < 2 || Data[0].size() < 2) {
    ShowDataReadError();
    return false;
  }
  Names.clear();
  // Names gets exactly one entry per column, which the short report and ReadColumnsAsGroups index
  // by column; a column past the end of labels is named from an empty label.
  for (std::size_t c = 0; c < Data.size(); ++c)
    Names.push_back(
        LabelledSeriesName(Context.LabelsInFirstRow, c < labels.size() ? labels[c] : "", c, TUnnamed::SeriesN));
  return true;
}

// The report passes weight 3 under block titles and block ends, and weight 1 under headings.
void BottomBorder(IOutBufSheet& out, std::int32_t Row, std::int32_t Width, std::uint8_t Weight) {
  out.SetRangeBorders(TBufRect{0, Row, Width, Row + 1}, bsBottom, MakeBorderLine(0, Weight));
}

void ItalicCentredRow(IOutBufSheet& out, std::int32_t Row, std::int32_t Width) {
  out.StyleRange(TBufRect{0, Row, Width, Row + 1}, 1, static_cast<std::int8_t>(haCenter), fsItalic);
}

// A series read by ReadSeries is named by its row; the reader answers the reference itself when it has no name.
std::string ReadNamedSeries(const TRunContext& Context, std::size_t Row, a1d& Values, const std::string& Default) {
  std::string name;
  Context.ReadSeries(Row, Values, name, true);
  // A series without a label comes back named by its reference, so that name counts as none too;
  // the row's default name then wins over Default, the caller's fallback.
  if (name.empty() || name == Context.Reference(Row))
    name = Row < Context.Rows.size() && !Context.Rows[Row].DefaultName.empty() ? Context.Rows[Row].DefaultName
                                                                                : Default;
  return name;
}

}  // namespace

// --- the short form -------------------------------------------------------------------------------------

TOneWayShort ComputeOneWayShort(const a2d& Columns, Extended Alpha) {
  // Flattens the columns into one value list with a parallel group index, column g giving group g,
  // so GroupMoments sees k groups; an empty column still counts in k and in dfW.
  const std::size_t k = Columns.size();
  a1d values;
  std::vector<std::size_t> group;
  for (std::size_t g = 0; g < k; ++g)
    for (double v : Columns[g]) {
      values.push_back(v);
      group.push_back(g);
    }
  TOneWayShort r;
  r.M = GroupMoments(values, group, k);
  r.SSW = r.M.SSWithin();
  r.SST = r.M.SSTotal;
  r.SSB = r.M.SSBetween();
  // Example: columns of 4, 5 and 6 values give dfB = 2 and dfW = 15 - 3 = 12. DoANOVAOneWay calls
  // this only after ReadGroupColumns has found two columns or more, so dfB is at least 1 there.
  r.dfB = static_cast<Extended>(k) - 1;
  r.dfW = r.M.N - static_cast<Extended>(k);
  r.MSB = r.SSB / r.dfB;
  r.MSW = SafeDiv(r.SSW, r.dfW);
  // F, P and FCrit keep their NaN defaults unless MSW is positive; isgreater is false for a NaN
  // MSW as well as for 0.
  if (std::isgreater(r.MSW, 0.0L)) {
    r.F = r.MSB / r.MSW;
    r.P = FUpperP(r.F, TNumeratorDf(r.dfB), TDenominatorDf(r.dfW));
    r.FCrit = FCritical(Alpha, TNumeratorDf(r.dfB), TDenominatorDf(r.dfW));
  }
  return r;
}

namespace {

// The short form's report; Names: one per column.
void WriteOneWayShortReport(IOutBufSheet& out, const TOneWayShort& r, const a1s& Names) {
  // Rows are placed absolutely: summary title on row 2, headings on row 3, group g on row 4 + g,
  // the analysis title on k + 5, its headings on k + 6, between and within lines on k + 7 and k +
  // 8, the total on k + 10. Example with k = 3: groups on rows 4 to 6, analysis title on row 8,
  // total on row 13.
  const std::size_t k = r.M.Count.size();
  const auto rows = static_cast<std::int32_t>(k);
  out.BeginSheet(7, "$ANOVAS");
  out.ReserveRows(rows + 3);
  out.WriteTitle("$ANOVAS", 0);
  out.NextRow(-1);
  WriteKeyCell(out, 0, 2, "SUMMARY", fsBold, 0);
  BottomBorder(out, 2, 7, 3);
  const a1s headers = {"GROUPS", "qnt.size", "SUM", "DS_AVERAGE", "DS_VAR"};
  for (std::size_t c = 0; c < headers.size(); ++c)
    WriteKeyCell(out, static_cast<std::int32_t>(c), 3, headers[c], fsItalic, 0);
  ItalicCentredRow(out, 3, 7);
  BottomBorder(out, 3, 7, 1);
  for (std::size_t g = 0; g < k; ++g) {
    const auto row = static_cast<std::int32_t>(4 + g);
    out.WriteLiteralText(0, row, Names[g], fsItalic, 0);
    out.WriteInteger(1, row, static_cast<std::int64_t>(r.M.Count[g]), false);
    out.WriteNumber(2, row, r.M.Sum(g), false);
    out.WriteNumber(3, row, r.M.Mean[g], false);
    out.WriteNumber(4, row, r.M.Variance(g), false);
  }
  BottomBorder(out, rows + 3, 7, 3);
  WriteKeyCell(out, 0, rows + 5, "ANOVA_SHORT", fsBold, 0);
  BottomBorder(out, rows + 5, 7, 3);
  WriteKeyCell(out, 0, rows + 6, "VARIAT_SOURCE", fsItalic, 0);
  const a1s literal = {"SS", "df", "MS", "F"};
  for (std::size_t c = 0; c < literal.size(); ++c)
    out.WriteText(static_cast<std::int32_t>(c + 1), rows + 6, literal[c], fsItalic, 0);
  WriteKeyCell(out, 5, rows + 6, "PROB", fsItalic, 0);
  WriteKeyCell(out, 6, rows + 6, "F_CRIT", fsItalic, 0);
  ItalicCentredRow(out, rows + 6, 7);
  BottomBorder(out, rows + 6, 7, 1);
  WriteAnovaLine(out, {"$GROUP0", r.SSB, r.dfB, r.MSB, r.F, r.P, r.FCrit, {}}, TAnovaOrder::SSThenDF, rows + 7);
  WriteAnovaLine(out, {"$GROUP1", r.SSW, r.dfW, r.MSW, {}, {}, {}, {}}, TAnovaOrder::SSThenDF, rows + 8);
  // The total's df is dfB + dfW = N - 1; no MS, F or p is shown for it.
  WriteAnovaLine(out, {"$TOTAL", r.SST, r.dfB + r.dfW, {}, {}, {}, {}, {}}, TAnovaOrder::SSThenDF, rows + 10,
                 fsItalic);
  BottomBorder(out, rows + 10, 7, 3);
  out.NextRow(rows + 11);
}

}  // namespace

// --- the full form --------------------------------------------------------------------------------------

TOneWayResult ComputeOneWay(const a2d& Data, Extended Alpha) {
  // Data[1] must have at least as many values as Data[0]: each response value takes the group
  // index of the factor code at its own position.
  TOneWayResult r;
  const TGroupCodes codes(Data[1]);
  const std::size_t k = codes.Count();
  std::vector<std::size_t> group(Data[0].size());
  for (std::size_t i = 0; i < group.size(); ++i) group[i] = codes.IndexOf(Data[1][i]);
  const TGroupMoments m = GroupMoments(Data[0], group, k);
  // Codes, Counts, Means, Sums and Variances all follow the order TGroupCodes gives the codes,
  // which is the order the report and the comparisons use.
  r.Codes = codes.Texts();
  r.Counts = m.Count;
  r.Means = m.Mean;
  for (std::size_t g = 0; g < k; ++g) {
    r.Sums.push_back(m.Sum(g));
    r.Variances.push_back(m.Variance(g));
  }
  r.N = m.N;
  r.GrandMean = m.GrandMean;
  r.SSB = m.SSBetween();
  r.SSW = m.SSWithin();
  r.SST = m.SSTotal;
  // Example: N = 12 cases in k = 3 groups give dfT = 11, dfB = 2 and dfW = 9.
  r.dfT = r.N - 1;
  r.dfB = static_cast<Extended>(k) - 1;
  r.dfW = r.dfT - r.dfB;
  // No spread within the groups (or no within df) leaves F undefined: a missing value, not a floating fault.
  r.MSB = SafeDiv(r.SSB, r.dfB);
  r.MSW = SafeDiv(r.SSW, r.dfW);
  r.TotalVariance = SafeDiv(r.SST, r.dfT);
  // Omega squared is (SSB - dfB·MSW) / (SST + MSW). Example: SSB = 40, dfB = 2, MSW = 5, SST = 85
  // give (40 - 10) / 90 = 0.333; it falls below 0 whenever MSB is below MSW.
  r.OmegaSquared = SafeDiv(r.SSB - r.dfB * r.MSW, r.SST + r.MSW);
  r.F = SafeDiv(r.MSB, r.MSW);
  // FCrit is the F whose upper tail is Alpha at (dfB, dfW); P is the upper tail at the observed F.
  r.FCrit = FCritical(Alpha, TNumeratorDf(r.dfB), TDenominatorDf(r.dfW));
  r.P = FUpperP(r.F, TNumeratorDf(r.dfB), TDenominatorDf(r.dfW));
  return r;
}

TVarianceTests VarianceTests(const TOneWayResult& r) {
  TVarianceTests t;
  // Sizes are compared after rounding: EqualSizes turns false on any group whose rounded count
  // differs from the first group's, and LargestSize ends as the largest rounded count.
  const Extended first = std::nearbyint(r.Counts[0]);
  t.LargestSize = first;
  Extended largest = 0, smallest = kNaN, sum = 0, invDf = 0, logSum = 0;
  std::size_t varying = 0;  // groups of two values or more: the only ones with a variance
  for (std::size_t g = 0; g < r.Counts.size(); ++g) {
    const Extended s = std::nearbyint(r.Counts[g]);
    if (s != first) t.EqualSizes = false;
    t.LargestSize = std::max(t.LargestSize, s);
    // Groups of fewer than two values, and a NaN count, are left out of every variance statistic
    // below, since they have no variance.
    if (!(r.Counts[g] > 1)) continue;
    const Extended v = r.Variances[g];
    ++varying;
    largest = std::max(largest, v);
    // smallest starts as NaN so that the first varying group's variance seeds it instead of a
    // fixed bound.
    smallest = std::isnan(smallest) ? v : std::min(smallest, v);
    sum += v;
    invDf += 1 / (r.Counts[g] - 1);
    // A zero variance has no logarithm: it turns logSum NaN, and Bartlett's statistic with it.
    logSum += v > 0 ? (r.Counts[g] - 1) * std::log(v) : kNaN;
  }
  // Fmax is the largest variance over the smallest; Cochran's C is the largest over the sum of the
  // varying groups' variances.
  t.Fmax = SafeDiv(largest, smallest);
  t.CochranC = SafeDiv(largest, sum);
  // Bartlett's test compares the groups that have a variance; a group of one value adds nothing to the pooled
  // variance either, so it is left out of the degrees of freedom too.
  if (std::isgreater(r.MSW, 0.0L) && varying >= 2) {
    t.BartlettDF = static_cast<Extended>(varying) - 1;
    // Bartlett's correction is c = 1 + (Σ 1/(n_i - 1) - 1/dfW) / (3·(m - 1)). Example: three
    // groups of 5 give invDf = 0.75, dfW = 12 and c = 1 + (0.75 - 0.0833) / 6 = 1.111.
    const Extended c = 1 + (invDf - 1 / r.dfW) / (3 * t.BartlettDF);
    // The statistic is (dfW·ln MSW - Σ(n_i - 1)·ln s_i²) / c, referred to chi-square with m - 1
    // degrees of freedom, m being the number of varying groups.
    t.Bartlett = (r.dfW * std::log(r.MSW) - logSum) / c;
    t.BartlettP = ChiSquareUpperP(t.Bartlett, TDf(t.BartlettDF));
  }
  return t;
}

namespace {

void WriteOneWayFullReport(IOutBufSheet& out, const TOneWayResult& r, const a1s& GroupNames,
                           const TVarianceTests& t) {
  out.BeginSheet(8, "$ANOVAS");
  out.WriteTitle("$ANOVAS", 0);
  out.NextRow(1);
  WriteBlockHead(out, "$qnt.DS", {"$GROUPS", "$qnt.size", "$SUM", "$DS_AVERAGE", "$DS_VAR"});
  for (std::size_t g = 0; g < r.Counts.size(); ++g) {
    // A group with a count of 0 gets no row in the summary.
    if (r.Counts[g] == 0) continue;
    out.WriteRow({UserText(GroupNames[g]), static_cast<std::int64_t>(r.Counts[g]), r.Sums[g], r.Means[g],
                  r.Variances[g]},
                 0, true);
  }
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  // The total row leaves the sum empty and shows N, the grand mean and SST / dfT.
  out.WriteRow({"$TOTAL", static_cast<std::int64_t>(r.N), "", r.GrandMean, r.TotalVariance}, 0, true);
  out.NextRow(1);
  WriteBlockHead(out, "$ANOVA_SHORT", {"$VARIAT_SOURCE", "d.f.", "SS", "MS", "F", "$PROB", "$F_CRIT", "$OMEGA_SQR"});
  WriteAnovaLine(out, {"$GROUP0", r.SSB, r.dfB, r.MSB, r.F, r.P, r.FCrit, r.OmegaSquared}, TAnovaOrder::DFThenSS,
                 0);
  out.NextRow(1);
  WriteAnovaLine(out, {"$GROUP1", r.SSW, r.dfW, r.MSW, {}, {}, {}, {}}, TAnovaOrder::DFThenSS, 0);
  out.NextRow(2);
  out.SetRowBorder(2, 0, bsBottom);
  WriteAnovaLine(out, {"$TOTAL", r.SST, r.dfT, {}, {}, {}, {}, {}}, TAnovaOrder::DFThenSS, 0);
  out.NextRow(2);
  const auto k = static_cast<std::int64_t>(r.Counts.size());
  // Hartley's and Cochran's rows both give k and the largest group's size less 1 as their degrees
  // of freedom. Example: groups of 4, 6 and 5 give 3 and 5.
  const auto dfLargest = static_cast<std::int64_t>(t.LargestSize - 1);
  out.WriteRow({"Hartley Fmax", t.Fmax, "$DF", k, dfLargest}, 0, true);
  out.WriteRow({"Cochran C", t.CochranC, "$DF", k, dfLargest}, 0, true);
  out.SetRowBorder(2, 0, bsBottom);
  std::vector<TCellValue> bartlett = {"Bartlett Chi-square", t.Bartlett, "$DF", t.BartlettDF, "$PROB", t.BartlettP};
  // BartlettDF is written as an integer only when it was computed; otherwise the NaN stays in the
  // cell.
  if (!std::isnan(t.BartlettDF)) bartlett[3] = static_cast<std::int64_t>(t.BartlettDF);
  out.WriteRow(bartlett, 0, true);
}

void RunOneWayComparisons(IOutBufSheet& out, Extended Alpha, const TOneWayResult& r, bool EqualSizes) {
  // Every comparison takes the groups in code order, and all but Bonferroni take the within-groups
  // mean square and its df as their error.
  const TPostHocGroups groups = InCodeOrder({r.Codes, r.Counts, r.Means, r.Variances});
  const TPostHocError error{r.MSW, r.dfW};
  // With equal sizes, the smallest count is the common group size, which the equal-n methods take
  // as n.
  const Extended n = groups.SmallestCount();
  WritePairTable(out, ScheffeComparisons(Alpha, groups, error));
  // Tukey HSD, Tukey B and Newman-Keuls run only when all groups share one rounded size. Scheffe,
  // Tukey-Kramer, Bonferroni and Fisher LSD always run; the tables appear in the order of the
  // calls.
  if (EqualSizes) {
    WritePairTable(out, TukeyHSDComparisons(Alpha, groups, n, error));
    WritePairTable(out, TukeyBComparisons(Alpha, groups, n, error));
  }
  WritePairTable(out, TukeyKramerComparisons(Alpha, groups, error));
  if (EqualSizes) WritePairTable(out, NewmanKeulsComparisons(Alpha, groups, n, error));
  WritePairTable(out, BonferroniComparisons(Alpha, groups));
  WritePairTable(out, FisherLSDComparisons(Alpha, groups, error));
}

// What the full form analyses: Data[0] the response, Data[1] the factor; GroupNames empty or one per code.
struct TOneWayInput {
  a2d Data;
  a1s Names;
  a1s GroupNames;
};

// The report of the full form with its variance tests and comparisons; groups without a name are named "#1",
// "#2", ...
void WriteOneWayFull(IOutBufSheet& out, Extended Alpha, const TOneWayResult& r, const TOneWayInput& In) {
  // Given names are indexed by group in the report, so one per code is expected; without them each
  // group is named by its position in code order.
  a1s groupNames = In.GroupNames;
  if (groupNames.empty())
    for (std::size_t g = 0; g < r.Codes.size(); ++g) groupNames.push_back("#" + std::to_string(g + 1));
  const TVarianceTests tests = VarianceTests(r);
  WriteOneWayFullReport(out, r, groupNames, tests);
  out.NextRow(1);
  // The comparisons' title names the factor by In.Names[1], or by an empty text when the input has
  // one name only.
  out.WriteTitle(FormatLangText("qnt.comp_among_factor_", {1, In.Names.size() > 1 ? In.Names[1] : ""}, true), 0);
  // The set of comparisons depends on the equal-size flag that VarianceTests computed just above.
  RunOneWayComparisons(out, Alpha, r, tests.EqualSizes);
}

// The full form as 2002 and 2003 run it: Read gives the input, which needs two groups and some spread; the
// analysis is stage 1, the report and the comparisons stage 2.
void RunOneWayFull(const TRunContext& Context, const std::function<bool(TOneWayInput& In)>& Read) {
  TOneWayInput in;
  TOneWayResult r;
  // The read step passes only when Read succeeds and HasGroupsAndSpread accepts the response with
  // the number of distinct factor codes.
  RunProcedureSteps(Context,
                    [&] { return Read(in) && HasGroupsAndSpread(in.Data[0], {TGroupCodes(in.Data[1]).Count()}); },
                    {{"qnt::DoANOVAOneWayFullGr()::1",
                      [&](TStageFlag& stage) {
                        // The writing stage reads the r this stage fills, so the two stages must
                        // run in this order.
                        stage.Begin();
                        r = ComputeOneWay(in.Data, Context.Alpha);
                        stage.End();
                      }},
                     {"qnt::DoANOVAOneWayFullGr()::2", [&] { WriteOneWayFull(Context.Out(), Context.Alpha, r, in); }}});
}

// 2002: every value of column c is a case of group c + 1, named by the column.
bool ReadColumnsAsGroups(const TRunContext& Context, TOneWayInput& In) {
  a2d columns;
  a1s names;
  if (!ReadGroupColumns(Context, columns, names)) return false;
  // Data[0] holds every value, column after column, and Data[1] holds the code c + 1 of its
  // column. Example: columns of 3 and 2 values give the codes 1, 1, 1, 2, 2.
  In.Data.assign(2, {});
  for (std::size_t c = 0; c < columns.size(); ++c)
    for (double v : columns[c]) {
      In.Data[0].push_back(v);
      In.Data[1].push_back(static_cast<double>(c + 1));
    }
  In.Names = {"Response", "Factor #1"};
  // Group i carries the name of the column whose number is its code.
  const TGroupCodes codes(In.Data[1]);
  // Each name is stored at the index TGroupCodes gives its column's code, so GroupNames follows
  // the same code order as the result's groups.
  In.GroupNames.assign(codes.Count(), "");
  for (std::size_t c = 0; c < columns.size(); ++c)
    In.GroupNames[codes.IndexOf(static_cast<double>(c + 1))] = names[c];
  return true;
}

// 2003: a response column and a factor column, paired by position, a case missing either dropped.
bool ReadResponseAndFactor(const TRunContext& Context, TOneWayInput& In) {
  In.Data.assign(2, {});
  In.Names = {"Response", "Factor #1"};
  In.Names[0] = ReadNamedSeries(Context, 0, In.Data[0], In.Names[0]);
  // The response must have at least two values before the factor is read at all.
  if (In.Data[0].size() <= 1) {
    ShowDataReadError();
    return false;
  }
  In.Names[1] = ReadNamedSeries(Context, 1, In.Data[1], In.Names[1]);
  // After RemoveMissing drops every position that misses either value, at least two complete cases
  // must remain.
  if (std::min(In.Data[0].size(), In.Data[1].size()) <= 1 || RemoveMissing(In.Data) <= 1) {
    ShowDataReadError();
    return false;
  }
  return true;
}

}  // namespace

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& AnovaOneWaySetup2001() {
  static const TProcedureSetup setup{
      2001, "ANOVAS", "ANOVA_SHORT", "ANOVA_COMMENT", 1101, {ColumnsRow()}, {}, &DoANOVAOneWay};
  return setup;
}

const TProcedureSetup& AnovaOneWaySetup2002() {
  static const TProcedureSetup setup{2002,          "ANOVAS",
                                     "ANOVA_SHORT", "ANOVA_COMMENT",
                                     1101,          {ColumnsRow()},
                                     {},            &DoANOVAOneWayFullGr_Pre1,
                                     // a later close of the same dialog runs nothing
                                     SingleRunContextCallback(&DoANOVAOneWayFullGr_Pre1)};
  return setup;
}

const TProcedureSetup& AnovaOneWaySetup2003() {
  // The response row and the factor row are rows 0 and 1, the rows ReadResponseAndFactor reads.
  static const TProcedureSetup setup{2003,
                                     "ANOVAS",
                                     "ANOVA_SHORT",
                                     "ANOVA_COMMENT",
                                     1101,
                                     {{kColumnRowKind, "ANOVA_RESPONSE", "ANOVA_RESPONSE_DESCR"},
                                      {kColumnRowKind, "ANOVA_FACTOR", "ANOVA_FACTOR_DESCR"}},
                                     {},
                                     &DoANOVAOneWayFullGr_Pre2};
  return setup;
}

// --- procedures -------------------------------------------------------------------------------------------

void DoANOVAOneWay(const TRunContext& Context) {
  a2d columns;
  a1s names;
  // columns and names are filled by the read step and captured by reference, so the step computes
  // and writes from what was just read.
  RunProcedureSteps(Context, [&] { return ReadGroupColumns(Context, columns, names); },
                    {{"qnt::DoANOVAOneWay()", [&] {
                        WriteOneWayShortReport(Context.Out(), ComputeOneWayShort(columns, Context.Alpha), names);
                      }}});
}

void DoANOVAOneWayFullGr_Pre1(const TRunContext& Context) {
  RunOneWayFull(Context, [&](TOneWayInput& In) { return ReadColumnsAsGroups(Context, In); });
}

void DoANOVAOneWayFullGr_Pre2(const TRunContext& Context) {
  RunOneWayFull(Context, [&](TOneWayInput& In) { return ReadResponseAndFactor(Context, In); });
}

void DoANOVAOneWayFullGr(const TRunContext& Context, const a2d& Data, const a1s& Names, a1s GroupNames) {
  // The given data and names become the input as they are, but they still pass through the same
  // HasGroupsAndSpread check in RunOneWayFull.
  RunOneWayFull(Context, [&](TOneWayInput& In) {
    In = {Data, Names, std::move(GroupNames)};
    return true;
  });
}

}  // namespace numbra
