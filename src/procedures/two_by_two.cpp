#include "procedures/two_by_two.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/criteria_tables.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/safe_stats.h"

namespace numbra {

namespace {

std::vector<TInputRowSetup> TableRows() {
  std::vector<TInputRowSetup> rows;
  for (std::int32_t i = 0; i < 4; ++i)
    rows.push_back({.Kind = skRequired,
                    .CaptionKey = "qnt.nps.2x2.param." + std::to_string(i),
                    .DescriptionKey = "qnt.nps.2x2t.param",
                    .CaptionPrefix = std::string(1, static_cast<char>('A' + i)) + " ",
                    .DescriptionArgs = {i / 2 + 1, i % 2 + 1}});
  return rows;
}

// The sum of the tables from the observed one on, A moving by Step, until a cell would go below zero. The first
// probability comes from its margins; each next one from the one before by their ratio (a table's neighbour with A
// larger by one has probability p B C / ((A + 1) (D + 1))), so a table costs a few operations whatever its counts.
// Beyond the observed table the probabilities fall, so the walk stops once a term no longer changes the sum.
Extended FisherTail(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D, int Step) {
  const Extended r1 = static_cast<Extended>(A) + C, r2 = static_cast<Extended>(B) + D;
  const Extended c1 = static_cast<Extended>(A) + B, n = r1 + r2;
  Extended a = A, b = B, c = C, d = D;
  Extended term = std::exp(LnHypergeometric(a, r1, c1, n));
  Extended sum = 0;
  for (;;) {
    sum += term;
    if (term <= sum * 1e-20L) break;
    if (Step > 0 ? b == 0 || c == 0 : a == 0 || d == 0) break;
    term *= Step > 0 ? b * c / ((a + 1) * (d + 1)) : a * d / ((b + 1) * (c + 1));
    a += Step, d += Step, b -= Step, c -= Step;
  }
  return std::min<Extended>(sum, 1);
}

}  // namespace

const TProcedureSetup& TwoByTwoSetup4001() {
  static const TProcedureSetup setup{
      4001, "NPS_2x2_TABLES", "NPS_2x2_TABLES", "qnt.nps.2x2t.descr", 0, TableRows(), {}, &DoNPSTables2x2};
  return setup;
}

Extended FisherOneTailed(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D) {
  const Extended cross = static_cast<Extended>(A) * D - static_cast<Extended>(B) * C;
  if (cross > 0) return FisherTail(A, B, C, D, +1);
  if (cross < 0) return FisherTail(A, B, C, D, -1);
  return std::min(FisherTail(A, B, C, D, +1), FisherTail(A, B, C, D, -1));
}

TTwoByTwo TwoByTwoTable(std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D) {
  TTwoByTwo t;
  const Extended a = A, b = B, c = C, d = D;
  t.R1 = a + c;
  t.R2 = b + d;
  t.C1 = a + b;
  t.C2 = c + d;
  t.N = t.R1 + t.R2;
  const Extended n = t.N;

  t.Chi2 = n * (SafeDiv(a * a, t.C1 * t.R1) + SafeDiv(b * b, t.C1 * t.R2) + SafeDiv(c * c, t.C2 * t.R1) +
                SafeDiv(d * d, t.C2 * t.R2) - 1);
  // Yates: each deviation is brought half a unit nearer to zero, never past it.
  const Extended ea = SafeDiv(t.R1 * t.C1, n), eb = SafeDiv(t.R2 * t.C1, n);
  const Extended expected[4] = {ea, eb, t.R1 - ea, t.R2 - eb};
  const Extended observed[4] = {a, b, c, d};
  t.Yates = 0;
  for (int i = 0; i < 4; ++i) {
    const Extended dev = std::fabs(observed[i] - expected[i]);
    const Extended corrected = std::isnan(dev) ? dev : dev - std::min<Extended>(0.5L, dev);
    t.Yates += SafeDiv(corrected * corrected, expected[i]);
  }
  t.PChi2 = ChiSquareUpperP(t.Chi2, TDf(1));
  t.PYates = ChiSquareUpperP(t.Yates, TDf(1));

  const Extended cross = a * d - b * c;
  t.McNemar = SafeDiv((c - b) * (c - b), c + b);
  t.PMcNemar = ChiSquareUpperP(t.McNemar, TDf(1));
  t.MantelHaenszel = SafeDiv(cross * cross * (n - 1), t.R1 * t.R2 * t.C1 * t.C2);
  t.PMantelHaenszel = ChiSquareUpperP(t.MantelHaenszel, TDf(1));
  t.Fisher = FisherOneTailed(A, B, C, D);

  t.PhiSquare = SafeDiv(t.Chi2, n);
  t.CramerV = SafeSqrt(t.PhiSquare);
  t.Contingency = SafeSqrt(SafeDiv(t.Chi2, n + t.Chi2));
  t.AdjustedContingency = std::sqrt(2.0L) * t.Contingency;
  t.OddsRatio = SafeDiv(a * d, b * c);
  // The risk of the disease (row 1) among the exposed (column 1) over that among the not exposed (column 2).
  t.RelativeRisk = SafeDiv(SafeDiv(a, t.C1), SafeDiv(c, t.C2));
  t.Kappa = SafeDiv(2 * cross, t.R1 * t.C2 + t.C1 * t.R2);
  t.YuleQ = SafeDiv(cross, a * d + b * c);
  const Extended er = SafeDiv(t.C1 * t.R1, n);
  t.ThreatScore = SafeDiv(a - er, a + b + c - er);
  t.PercentCorrect = SafeDiv(a + d, n);
  return t;
}

namespace {

using TTableCounts = std::array<std::int32_t, 4>;

// The counts A to D of input rows 0 to 3. False after the "qnt.data.read_err" box (a row without a count, one that
// cannot be read).
bool ReadTableCounts(const TRunContext& Context, TTableCounts& Counts) {
  try {
    for (std::size_t i = 0; i < 4; ++i) {
      long double value = 0;
      if (!platform::TryStrToFloat(Context.Reference(i), value)) {
        a1d values;
        std::string name;
        Context.ReadSeries(i, values, name, false);
        if (values.empty()) {
          ShowDataReadError();
          return false;
        }
        value = values[0];
      }
      // A count is never negative, and it must fit the integer it is truncated to.
      value = std::trunc(value);
      if (!(value >= 0 && value <= std::numeric_limits<std::int32_t>::max())) {
        ShowDataReadError();
        return false;
      }
      Counts[i] = static_cast<std::int32_t>(value);
    }
  } catch (const std::exception& e) {
    MsgBoxAsIs(GetLangText("qnt.data.read_err", true) + "\r\n" + e.what(), "", platform::MB_ICONINFORMATION);
    return false;
  }
  return true;
}

// The report of 4001: the table with its totals and shares, the chi-square tests, Fisher's exact test and the
// measures of association.
void WriteTwoByTwo(IOutBufSheet& out, Extended Alpha, const TTableCounts& Counts, const TTwoByTwo& t) {
  const auto [A, B, C, D] = Counts;
  out.BeginSheet(4, "$NPS_2x2_TABLES");
  out.ReserveRows(50);
  WriteSheetTitle(out, "$NPS_2x2_TABLES");
  out.NextRow(1);
  out.WriteText(0, 0, "$qnt.ci_level", 0, 0);
  out.WriteNumber(1, 0, Alpha, true);
  out.NextRow(1);

  out.WriteText(1, 1, FormatLangText("COL", {1}, true), 0, 0);
  out.WriteText(2, 1, FormatLangText("COL", {2}, true), 0, 0);
  out.WriteText(3, 1, "$T22_ROW_TOTAL", 0, 0);
  const std::string percent = GetLangText("T22_PERC_OF_TOTAL", true);
  out.WriteTextColumn(0, 2,
                      {FormatLangText("T22_FREQ", {1}, true), percent, FormatLangText("T22_FREQ", {2}, true),
                       percent, GetLangText("T22_COL_TOTAL", true), percent},
                      0, 0, false);
  const Extended n = t.N;
  const Extended table[3][3] = {{static_cast<Extended>(A), static_cast<Extended>(C), t.R1},
                                {static_cast<Extended>(B), static_cast<Extended>(D), t.R2},
                                {t.C1, t.C2, n}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      out.WriteInteger(col + 1, 2 + 2 * row, static_cast<std::int64_t>(table[row][col]), false);
      if (row < 2 || col < 2) out.WriteNumber(col + 1, 3 + 2 * row, SafeDiv(table[row][col], n), true);
    }
  }
  out.StyleRange(TBufRect{1, 1, 4, 11}, 1, static_cast<std::int8_t>(haCenter), 0);
  for (int row : {3, 5, 7}) out.SetRangeBorders(TBufRect{0, row, 4, row + 1}, bsBottom, MakeBorderLine(0, 1));
  out.SetRangeBorders(TBufRect{3, 1, 4, 8}, bsLeft, MakeBorderLine(0, 1));
  out.NextRow(9);

  out.SetNextFontStyle(fsBold);
  out.SetNextAlign(haCenter);
  out.WriteRow({"$qnt.stats", "$VALUE", "$PROB"}, 0, true);
  out.WriteRow({"$T22_CHI", t.Chi2, t.PChi2}, 0, true);
  out.WriteRow({"$T22_YCHI", t.Yates, t.PYates}, 0, true);
  out.WriteRow({"$qnt.nps.mh", t.MantelHaenszel, t.PMantelHaenszel}, 0, true);
  out.WriteRow({"$qnt.nps.mcnemar1", t.McNemar, t.PMcNemar}, 0, true);
  out.NextRow(1);
  out.SetNextFontStyle(fsBold);
  out.WriteRow({"@4@$T22_FISH"}, 0, true);
  out.WriteRow({"$T22_FISH", t.Fisher}, 0, true);
  out.NextRow(1);
  out.SetNextFontStyle(fsBold);
  out.SetNextAlign(haCenter);
  out.WriteRow({"$qnt.stats", "$VALUE"}, 0, true);
  const std::pair<const char*, Extended> indices[] = {
      {"$T22_PHI", t.PhiSquare},
      {"$qnt.nps.cramer_v", t.CramerV},
      {"$qnt.nps.person_cont", t.Contingency},
      {"$qnt.nps.adjperson_cont", t.AdjustedContingency},
      {"$qnt.nps.oddsratio", t.OddsRatio},
      {"$qnt.nps.rel_risk", t.RelativeRisk},
      {"$qnt.nps.kappa", t.Kappa},
      {"$qnt.nps.yule_q", t.YuleQ},
      {"$qnt.nps.ets", t.ThreatScore},
      {"$qnt.nps.pc_accur", t.PercentCorrect}};
  for (const auto& [label, value] : indices) out.WriteRow({label, value}, 0, true);
}

}  // namespace

void DoNPSTables2x2(const TRunContext& Context) {
  TTableCounts counts{};
  TTwoByTwo t;
  RunProcedure(Context, [&] { return ReadTableCounts(Context, counts); },
               {{"qnt::DoNPSTables2x2()::1", [&] { t = TwoByTwoTable(counts[0], counts[1], counts[2], counts[3]); }},
                {"qnt::DoNPSTables2x2()::2", [&] { WriteTwoByTwo(Context.Out(), Context.Alpha, counts, t); }}});
}

}  // namespace numbra
