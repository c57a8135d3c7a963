#include "procedures/several_samples.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/ranking.h"
#include "numeric/series_stats.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/safe_stats.h"

namespace numbra {

namespace {

// The columns of input row 0 with their names; KeepMissing keeps the cells of matched cases aligned. False when
// the read was refused (the run is cancelled) or too few columns or values came (the message is shown).
bool ReadColumns(const TRunContext& Context, a2d& Data, a1s& Names, bool KeepMissing) {
  // Read with the missing cells kept and dropped here, so that a range without any number reaches the read-error
  // box below rather than a refused read.
  if (!Context.ReadSeriesList(0, Data, Names, false, true)) {
    Context.Out().CancelRun();
    return false;
  }
  if (!KeepMissing) DropMissingCells(Data, Names);
  if (EndsOnEmptyColumn(Context, 0, Data, Names)) return false;
  if (Data.size() < 2 || CountPresent(Data[0]) < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

}  // namespace

// --- run handler content ----------------------------------------------------------------------------------

const TProcedureSetup& SeveralIndependentSetup4007() {
  static const TProcedureSetup setup{4007, "qnt.nps.comp_many_ind", "", "NPS_KWANOVA_COMMENT", 1204, {ColumnsRow()},
                                     {}, &DoNPSKWANOVA};
  return setup;
}

const TProcedureSetup& SeveralRelatedSetup4009() {
  static const TProcedureSetup setup{4009, "qnt.nps.comp_many_dep", "", "NPS_KCON_COMMENT", 1206, {ColumnsRow()},
                                     {}, &DoNPSKendallConcord};
  return setup;
}

const TProcedureSetup& CochranSetup4010() {
  static const TProcedureSetup setup{4010, "qnt.nps.cochQ.short", "", "qnt.nps.cochQ", 1207, {ColumnsRow()}, {},
                                     &DoNPSCochranQ};
  return setup;
}

// --- computations -----------------------------------------------------------------------------------------

namespace {

// Pearson's chi-square of the 2 x k table of counts above the pooled median and at or below it, with expected
// counts from the margins; NaN when no value lies above the median (the table has a single row). A group without
// values adds nothing.
Extended MedianTestChiSquare(const a1i& Sizes, const a1i& AtOrBelow) {
  Extended total = 0, below = 0;
  for (std::size_t g = 0; g < Sizes.size(); ++g) {
    total += Sizes[g];
    below += AtOrBelow[g];
  }
  const Extended above = total - below;
  if (!(above > 0) || !(below > 0)) return kNaN;
  Extended chi2 = 0;
  for (std::size_t g = 0; g < Sizes.size(); ++g) {
    const Extended n = Sizes[g], c = AtOrBelow[g];
    if (n == 0) continue;
    const Extended eBelow = n * below / total, eAbove = n * above / total;
    chi2 += (c - eBelow) * (c - eBelow) / eBelow + (n - c - eAbove) * (n - c - eAbove) / eAbove;
  }
  return chi2;
}

// The k columns of a table of equally long columns and its n cases (none without columns), kept in the
// record's K and N.
template <class TRecord>
std::pair<std::size_t, std::size_t> ColumnsAndCases(const a2d& Columns, TRecord& r) {
  const std::size_t k = Columns.size(), n = k == 0 ? 0 : Columns[0].size();
  r.N = static_cast<std::int32_t>(n);
  r.K = static_cast<std::int32_t>(k);
  return {k, n};
}

}  // namespace

TKruskalWallis KruskalWallis(const a2d& Groups) {
  TKruskalWallis r;
  const std::size_t k = Groups.size();
  a1d pooled;
  a1i groupOf;
  for (std::size_t g = 0; g < k; ++g) {
    r.Sizes.push_back(static_cast<std::int32_t>(Groups[g].size()));
    pooled.insert(pooled.end(), Groups[g].begin(), Groups[g].end());
    groupOf.insert(groupOf.end(), Groups[g].size(), static_cast<std::int32_t>(g));
  }
  const std::size_t count = pooled.size();
  r.N = static_cast<std::int32_t>(count);
  const Extended N = static_cast<Extended>(count);
  a1d ranks;
  a1i index;
  RankValues(pooled, ranks, index);  // pooled is now in ascending order

  r.Median = count % 2 == 1 ? pooled[count / 2]
                            : (static_cast<Extended>(pooled[count / 2 - 1]) + pooled[count / 2]) / 2;
  r.AtOrBelow.assign(k, 0);
  r.RankSums.assign(k, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    const auto g = static_cast<std::size_t>(groupOf[static_cast<std::size_t>(index[i])]);
    r.RankSums[g] += ranks[i];
    if (pooled[i] <= r.Median) ++r.AtOrBelow[g];
  }
  Extended sum = 0;
  std::int32_t groupsWithValues = 0;
  for (std::size_t g = 0; g < k; ++g) {
    const Extended n = r.Sizes[g];
    // An empty column keeps its place in the report, with no rank sum, and takes no part in H.
    if (n == 0) {
      r.RankSums[g] = kNaN;
      continue;
    }
    ++groupsWithValues;
    // Deviations of the rank sums from their expectation n_g (N + 1) / 2: the same H as
    // 12 / (N (N + 1)) sum R_g^2 / n_g - 3 (N + 1), without its cancellation, so that even sums give 0.
    const Extended dev2 = r.RankSums[g] - n * (N + 1) / 2;
    sum += dev2 * dev2 / n;
  }
  r.DF = groupsWithValues - 1;
  const Extended df = r.DF;
  r.MedianChi2 = MedianTestChiSquare(r.Sizes, r.AtOrBelow);
  r.MedianP = ChiSquareUpperP(r.MedianChi2, TDf(df));  // 1 for a table as even as it can be, NaN with a single row

  r.H = 12 * sum / (N * (N + 1));
  const Extended ties = 1 - TieTerm(pooled) / (N * N * N - N);
  r.HCorrected = ties > 0 ? r.H / ties : kNaN;
  // p is that of the H corrected for ties (the same as H's without ties). H at or below 0: the rank sums are as
  // even as they can be, nothing speaks against equal groups.
  r.P = r.H > 0 ? ChiSquareUpperP(r.HCorrected, TDf(df)) : 1;
  return r;
}

TConcordance KendallConcordance(const a2d& Columns) {
  TConcordance r;
  const auto [k, n] = ColumnsAndCases(Columns, r);
  r.RankSums.assign(k, 0.0);
  Extended tieSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    a1d values(k), ranks;
    a1i index;
    for (std::size_t j = 0; j < k; ++j) values[j] = Columns[j][i];
    RankValues(values, ranks, index);
    tieSum += TieTerm(values) / 12;
    for (std::size_t j = 0; j < k; ++j) r.RankSums[static_cast<std::size_t>(index[j])] += ranks[j];
  }
  const Extended kk = static_cast<Extended>(k), nn = static_cast<Extended>(n);
  const Extended mean = std::accumulate(r.RankSums.begin(), r.RankSums.end(), 0.0L) / kk;
  Extended s = 0;
  for (double rj : r.RankSums) s += (rj - mean) * (rj - mean);
  const Extended denominator = (kk * kk * kk - kk) * nn * nn / 12 - nn * tieSum;
  if (denominator == 0) {
    r.W = r.AverageCorrelation = r.Chi2 = r.P = kNaN;
    return r;
  }
  r.W = s / denominator;
  r.AverageCorrelation = n > 1 ? (nn * r.W - 1) / (nn - 1) : kNaN;
  r.Chi2 = nn * r.W * (kk - 1);
  r.P = ChiSquareUpperP(r.Chi2, TDf(kk - 1));  // 1 when every column has the same rank sum
  return r;
}

TCochranQ CochranQ(const a2d& Columns) {
  TCochranQ r;
  const auto [k, n] = ColumnsAndCases(Columns, r);
  Extended sumG = 0, sumG2 = 0, sumL = 0, sumL2 = 0;
  for (std::size_t j = 0; j < k; ++j) {
    const Extended g = std::accumulate(Columns[j].begin(), Columns[j].end(), 0.0L);
    sumG += g;
    sumG2 += g * g;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Extended l = 0;
    for (std::size_t j = 0; j < k; ++j) l += Columns[j][i];
    sumL += l;
    sumL2 += l * l;
  }
  const Extended kk = static_cast<Extended>(k);
  const Extended denominator = kk * sumL - sumL2;
  if (denominator > 0) {
    r.Q = (kk - 1) * (kk * sumG2 - sumG * sumG) / denominator;
    r.P = ChiSquareUpperP(r.Q, TDf(kk - 1));
  } else {
    r.Q = r.P = kNaN;
  }
  return r;
}

// --- procedures -------------------------------------------------------------------------------------------

namespace {

// The names Count groups are shown by: a label when labels are read, else the catalogue's "SERIES_N".
a1s ShownNames(const TRunContext& Context, const a1s& Names, std::size_t Count) {
  a1s shown;
  for (std::size_t i = 0; i < Count; ++i) {
    const std::string label = i < Names.size() ? Names[i] : std::string();
    shown.push_back(LabelledSeriesName(Context.LabelsInFirstRow, label, i, TUnnamed::SeriesN));
  }
  return shown;
}

// 4007: the sizes and rank sums of the groups with H, then the median test with its table of counts.
void WriteKruskalWallis(IOutBufSheet& out, const a1s& GroupNames, const TKruskalWallis& r) {
  const auto k = static_cast<std::int32_t>(GroupNames.size());
  out.BeginSheet(4, "$qnt.nps.comp_many_ind");
  out.ReserveRows(k + 3);
  out.WriteTitle("$qnt.nps.comp_many_ind", 0);
  out.SetNextFontStyle(fsBold);
  out.SetNextAlign(haCenter);
  out.WriteRow({"", "$qnt.size", "$RANKSUM_"}, 0, true);
  for (std::int32_t g = 0; g < k; ++g) {
    const auto gi = static_cast<std::size_t>(g);
    if (g == k - 1) out.SetRowBorder(1, 0, bsBottom);
    out.WriteRow({UserText(GroupNames[gi]), r.Sizes[gi], r.RankSums[gi]}, 0, true);
  }
  out.NextRow(1);
  out.WriteRow({"H", r.H, "N", r.N}, 0, true);
  out.WriteRow({"$DF", r.DF, "$PROB", r.P}, 0, true);
  out.WriteRow({"$H_CORRECTED", r.HCorrected}, 0, true);

  out.NextRow(2);
  out.EnsureColumns(k + 2);
  out.SetNextFontStyle(fsBold);
  out.WriteRow({"@4@$MEDIAN_TEST"}, 0, true);
  out.WriteRow({"$OVERALL_MEDIAN", r.Median, "$qnt.chi2", r.MedianChi2}, 0, true);
  out.WriteRow({"$PROB", r.MedianP}, 0, true);
  out.NextRow(1);
  for (std::int32_t g = 0; g < k; ++g) {
    out.WriteText(g + 1, 0, FormatLangText("SERIES_N", {g + 1}, true), fsBold, 0);
    out.SetHAlign(g + 1, 0, haCenter);
  }
  out.WriteText(k + 1, 0, "$Total", fsBold, 0);
  out.SetHAlign(k + 1, 0, haCenter);
  out.NextRow(1);

  const std::string observed = GetLangText("OBSERVED", true), expected = GetLangText("EXCEPTED", true);
  const std::string difference = observed + " - " + expected;
  const std::int64_t below = std::accumulate(r.AtOrBelow.begin(), r.AtOrBelow.end(), std::int64_t{0});
  // The expected counts of the chi-square: group size times the share of all values at or below the median,
  // or above it.
  const Extended N = static_cast<Extended>(r.N);
  auto expectedBelow = [&](std::size_t g) { return static_cast<Extended>(r.Sizes[g]) * below / N; };
  auto expectedAbove = [&](std::size_t g) { return static_cast<Extended>(r.Sizes[g]) * (r.N - below) / N; };
  // One row of the median table: its label, a value per group, and the total when there is one.
  auto writeRow = [&](const std::string& label, auto value, bool total, std::int64_t totalValue) {
    out.WriteText(0, 0, label, fsItalic, 0);
    for (std::int32_t g = 0; g < k; ++g) out.WriteNumber(g + 1, 0, value(static_cast<std::size_t>(g)), false);
    if (total) out.WriteInteger(k + 1, 0, totalValue, false);
    out.NextRow(1);
  };
  auto c = [&](std::size_t g) { return static_cast<Extended>(r.AtOrBelow[g]); };
  auto cAbove = [&](std::size_t g) { return r.Sizes[g] - c(g); };
  writeRow(FormatLangText("MEDT_LGTM", {"<=", observed}, true), c, true, below);
  writeRow(FormatLangText("MEDT_LGTM", {"<=", expected}, true), expectedBelow, false, 0);
  writeRow(difference, [&](std::size_t g) { return c(g) - expectedBelow(g); }, false, 0);
  writeRow(FormatLangText("MEDT_LGTM", {">", observed}, true), cAbove, true, r.N - below);
  writeRow(FormatLangText("MEDT_LGTM", {">", expected}, true), expectedAbove, false, 0);
  writeRow(difference, [&](std::size_t g) { return cAbove(g) - expectedAbove(g); }, false, 0);
  out.WriteText(0, 0, GetLangText("TOTAL", true) + ": " + observed, fsItalic, 0);
  for (std::int32_t g = 0; g < k; ++g) out.WriteInteger(g + 1, 0, r.Sizes[static_cast<std::size_t>(g)], false);
  out.WriteInteger(k + 1, 0, r.N, false);
  out.NextRow(1);
}

// 4009: the columns as read, for the mean of each, and the cases complete in every column, for the ranks.
struct TConcordanceInput {
  a2d Columns;
  a1s Names;
  a2d Matched;
};

// False after the read-error box (too few columns, or fewer than two complete cases).
bool ReadConcordanceInput(const TRunContext& Context, TConcordanceInput& In) {
  if (!ReadColumns(Context, In.Columns, In.Names, true)) return false;
  In.Matched = In.Columns;
  RemoveMissing(In.Matched);
  if (In.Matched[0].size() < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// 4009: W with the Friedman chi-square of the matched cases, and the mean of each whole column as read, before
// the cases are matched for the ranks.
struct TConcordanceResult {
  TConcordance Test;
  std::vector<Extended> Means;
};

TConcordanceResult ComputeConcordance(const TConcordanceInput& In) {
  TConcordanceResult result;
  for (a1d column : In.Columns) {
    column.erase(std::remove_if(column.begin(), column.end(), [](double v) { return std::isnan(v); }), column.end());
    result.Means.push_back(column.empty() ? kNaN : ArithmeticMean(column));
  }
  result.Test = KendallConcordance(In.Matched);
  return result;
}

// 4009: W with the Friedman chi-square, then per column its mean rank, rank sum and mean. Labelled: the columns'
// labels are shown.
void WriteKendallConcordance(IOutBufSheet& out, bool Labelled, const a1s& Names, const TConcordanceResult& Result) {
  const TConcordance& r = Result.Test;
  const std::vector<Extended>& means = Result.Means;
  out.BeginSheet(4, "$qnt.nps.comp_many_dep");
  out.ReserveRows(r.K + 6);
  WriteSheetTitle(out, "$qnt.nps.comp_many_dep");
  WriteKeyCell(out, 0, 1, "N", 0, 0);
  out.WriteInteger(1, 1, r.N, false);
  WriteKeyCell(out, 2, 1, "DF", 0, 0);
  out.WriteInteger(3, 1, r.K - 1, false);
  WriteKeyCell(out, 0, 2, "qnt.chi2", 0, 0);
  out.WriteNumber(1, 2, r.Chi2, false);
  WriteKeyCell(out, 2, 2, "PROB", 0, 0);
  out.WriteNumber(3, 2, r.P, true);
  WriteKeyCell(out, 0, 3, "NPS_KENDCON", 0, 0);
  out.WriteNumber(1, 3, r.W, false);
  WriteKeyCell(out, 2, 3, "NPS_AVERANKCORR", 0, 0);
  out.WriteNumber(3, 3, r.AverageCorrelation, false);
  WriteKeyCell(out, 1, 4, "NPS_AVERANK", fsBold, 0);
  WriteKeyCell(out, 2, 4, "RANKSUM_", fsBold, 0);
  WriteKeyCell(out, 3, 4, "DS_AVERAGE", fsBold, 0);
  out.StyleRange(TBufRect{1, 4, 4, 5}, 1, static_cast<std::int8_t>(haCenter), fsBold);
  out.SetRangeBorders(TBufRect{0, 4, 4, 5}, bsTop | bsBottom, MakeBorderLine(0x808080, 1));
  for (std::int32_t j = 0; j < r.K; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    const std::string label = jj < Names.size() ? Names[jj] : std::string();
    if (Labelled && !label.empty())
      out.WriteLiteralText(0, 5 + j, label, fsItalic, 0);
    else
      out.WriteText(0, 5 + j, FormatLangText("SERIES_N", {j + 1}, true), fsBold, 0);
    out.WriteNumber(1, 5 + j, r.RankSums[jj] / r.N, false);
    out.WriteNumber(2, 5 + j, r.RankSums[jj], false);
    out.WriteNumber(3, 5 + j, means[jj], false);
  }
}

// 4010: the cases complete in every column, each value 0 or 1. False after the box of a value other than 0 or 1
// (also in a case dropped for a missing value elsewhere) or the read-error box.
bool ReadCochranInput(const TRunContext& Context, a2d& Columns) {
  a1s names;
  if (!ReadColumns(Context, Columns, names, true)) return false;
  for (const a1d& column : Columns) {
    for (double v : column) {
      if (!std::isnan(v) && v != 0 && v != 1) {
        MsgBoxKey("TOO_LOW_DATA", platform::MB_OK, platform::MB_ICONINFORMATION);
        return false;
      }
    }
  }
  RemoveMissing(Columns);
  if (Columns[0].size() < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// 4010: Q with its degrees of freedom and p.
void WriteCochranQ(IOutBufSheet& out, const TCochranQ& r) {
  out.BeginSheet(4, "$qnt.nps.cochQ.short");
  out.ReserveRows(4);
  out.WriteTitle("$qnt.nps.cochQ.short", 0);
  out.WriteText(0, 0, GetLangText("STATS", true) + " Q", 0, 0);
  out.WriteNumber(1, 0, r.Q, false);
  out.WriteText(2, 0, "$qnt.size", 0, 0);
  out.WriteInteger(3, 0, r.N, false);
  out.WriteText(0, 1, "d.f.", 0, 0);
  out.SetCellNote(0, 1, GetLangText("DF", true));
  out.WriteInteger(1, 1, r.K - 1, false);
  out.WriteText(2, 1, "$PROB", 0, 0);
  out.WriteNumber(3, 1, r.P, true);
}

}  // namespace

void DoNPSKWANOVA(const TRunContext& Context) {
  a2d groups;
  a1s names;
  RunProcedureSteps(Context, [&] { return ReadColumns(Context, groups, names, false); },
                    {{"qnt::DoNPSKWANOVA()", [&] {
                        const TKruskalWallis r = KruskalWallis(groups);
                        WriteKruskalWallis(Context.Out(), ShownNames(Context, names, groups.size()), r);
                      }}});
}

void DoNPSKendallConcord(const TRunContext& Context) {
  TConcordanceInput in;
  RunProcedureSteps(Context, [&] { return ReadConcordanceInput(Context, in); },
                    {{"qnt::DoNPSKendallConcord()", [&] {
                        WriteKendallConcordance(Context.Out(), Context.LabelsInFirstRow, in.Names,
                                                ComputeConcordance(in));
                      }}});
}

void DoNPSCochranQ(const TRunContext& Context) {
  a2d columns;
  RunProcedureSteps(Context, [&] { return ReadCochranInput(Context, columns); },
                    {{"qnt::DoNPSCochranQ()", [&] { WriteCochranQ(Context.Out(), CochranQ(columns)); }}});
}

}  // namespace numbra
