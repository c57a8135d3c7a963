#include "procedures/correlation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/chi_square.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/normal.h"
#include "numeric/rank_correlation.h"
#include "numeric/reliability.h"
#include "numeric/series_stats.h"
#include "numeric/shapiro_wilk.h"
#include "numeric/t_distribution.h"
#include "platform/format.h"
#include "procedures/descriptive_stats.h"
#include "procedures/empty_columns.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

constexpr std::int32_t kGrey = 0x808080;

double LevelPercent() { return ProcedureAlpha() * 100; }

// The paired columns of 1005 to 1007: an observation missing in any column is dropped from all of them. False
// after the read-error box (or a refused read) when fewer than 2 columns or 2 observations remain.
bool ReadPairedColumns(a2d& Data, a1s& Names) {
  if (!OutBufIntf->ReadSeriesList(RowReference(0), Data, Names, true, true, LabelsInFirstRow, true)) {
    OutBufIntf->CancelRun();
    return false;
  }
  DropEmptyColumns(Data, Names, [](double v) { return std::isnan(v); });
  if (Data.size() >= 2) RemoveMissing(Data);
  if (Data.size() < 2 || Data[0].size() < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

std::string NumberedName(std::size_t Index) { return FormatLangText("SERIES_N", {static_cast<int>(Index + 1)}, true); }

ArrayOfSData MakeSeries(a2d& Data, const a1s& Names, StatsMode Mode, bool AllNumbered) {
  ArrayOfSData series(Data.size());
  for (std::size_t k = 0; k < Data.size(); ++k) {
    series[k].Values = std::move(Data[k]);
    series[k].Name =
        AllNumbered ? NumberedName(k) : SeriesName(k < Names.size() ? Names[k] : "", k, TUnnamed::SeriesN);
    CalcDescriptiveStats(series[k], Mode, ProcedureAlpha());
  }
  return series;
}

// The lower triangle of a k x k matrix with the diagonal under a row of names (1006 and 1007).
void WriteLowerTriangle(const ArrayOfSData& Series, const std::vector<std::vector<Extended>>& M,
                        const std::string& Sheet) {
  IOutBufSheet& out = *OutBufIntf;
  const auto k = static_cast<std::int32_t>(Series.size());
  out.BeginSheet(k + 1, Sheet);
  out.ReserveRows(k + 3);
  for (std::int32_t i = 0; i < k; ++i) out.WriteLiteralText(i + 1, 0, Series[i].Name, fsItalic, 0);
  for (std::int32_t i = 0; i < k; ++i) {
    out.WriteLiteralText(0, i + 1, Series[i].Name, fsItalic, 0);
    for (std::int32_t j = 0; j <= i; ++j) out.WriteNumber(j + 1, i + 1, M[i][j], false);
  }
  out.StyleRange(TBufRect{1, 0, 2, k + 1}, 1, haCenter, fsItalic);
}

int Sign(Extended Difference) {
  const double d = static_cast<double>(Difference);
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

struct TCorrCell {
  Extended r = 0, v = 0, t = 0;
};

// 1005: the Pearson matrix of the paired columns with the tests of each pair, then the pairs strongest first.
void WriteCorrelation(a2d& Data, const a1s& Names) {
  const std::int32_t n = static_cast<std::int32_t>(Data[0].size());
  const bool numbered = !LabelsInFirstRow || Names.size() < Data.size() || Names.back().empty();
  const ArrayOfSData s = MakeSeries(Data, Names, 1, numbered);
  const auto k = static_cast<std::int32_t>(s.size());
  const Extended tcrit = n > 2 ? TCritical(n - 2, ProcedureAlpha()) : kNaN;

  std::vector<std::vector<TCorrCell>> cells(k, std::vector<TCorrCell>(k));
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (std::int32_t j = 0; j < k; ++j) {
    cells[j][j].r = 1;
    for (std::int32_t i = 0; i < j; ++i) {
      TCorrCell& c = cells[j][i];
      PearsonCorrelation(s[j], s[i], c.r, c.v);
      if (std::isnan(c.r)) {
        c.t = kNaN;
        continue;
      }
      c.t = std::fabs(c.r) < 1 ? c.r * std::sqrt((n - 2) / (1 - c.r * c.r)) : kNaN;
      pairs.emplace_back(j, i);
    }
  }
  // Strongest first.
  std::stable_sort(pairs.begin(), pairs.end(), [&cells](const auto& a, const auto& b) {
    return std::fabs(cells[a.first][a.second].r) > std::fabs(cells[b.first][b.second].r);
  });

  IOutBufSheet& out = *OutBufIntf;
  out.BeginSheet(k + 2, "$CORR");
  out.ReserveRows(5 * k + 3);
  out.WriteTitle("$CORR_MATRIX", 0);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue("$qnt.size"), TCellValue(n), TCellValue(FormatLangText("CRIT_CORR", {LevelPercent()}, true)),
                TCellValue(static_cast<double>(tcrit))},
               0, true);
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  for (std::int32_t j = 0; j < k; ++j) out.WriteLiteralText(j + 2, 0, s[j].Name, fsBold, 0);
  const std::string h0 = platform::Format("H0 (%g%%)", LevelPercent());
  for (std::int32_t j = 0; j < k; ++j) {
    const std::int32_t top = 5 * j + 1;
    out.WriteLiteralText(0, top, s[j].Name, fsBold, 0);
    WriteKeyCell(1, top, "PEARSON_COR", fsBold, 0);
    WriteKeyCell(1, top + 1, "R_STDERR", fsItalic, 0);
    out.WriteLiteralText(1, top + 2, "t", fsItalic, 0);
    WriteKeyCell(1, top + 3, "DS_LEV", fsItalic, 0);
    out.WriteLiteralText(1, top + 4, h0, fsItalic, 0);
    for (std::int32_t i = 0; i < j; ++i) {
      const TCorrCell& c = cells[j][i];
      out.WriteNumber(i + 2, top, c.r, false);
      out.SetFontStyle(i + 2, top, fsBold);
      out.WriteNumber(i + 2, top + 1, std::sqrt(c.v), false);
      out.WriteNumber(i + 2, top + 2, c.t, false);
      if (std::isnan(c.t)) {
        out.WriteNumber(i + 2, top + 3, kNaN, false);
        continue;
      }
      out.WriteNumber(i + 2, top + 3, TTwoTailP(std::fabs(c.t), n - 2), false);
      if (!std::isnan(tcrit) && std::fabs(c.t) < tcrit)
        out.WriteText(i + 2, top + 4, "$ACCEPTED", fsItalic, 255);
      else
        out.WriteText(i + 2, top + 4, "$REJECTED", fsItalic, 0);
    }
    out.WriteNumber(j + 2, top, 1, false);
    out.SetFontStyle(j + 2, top, fsBold);
    out.SetRangeBorders(TBufRect{0, top + 5, k + 2, top + 6}, bsTop, MakeBorderLine(kGrey, 1));
  }
  out.StyleRange(TBufRect{2, 0, k + 2, 5 * k + 1}, 1, haCenter, fsItalic);
  out.SetRangeBorders(TBufRect{1, 0, k + 2, 5 * k + 1}, bsRight, MakeBorderLine(kGrey, 1));

  out.NextRow(5 * k + 2);
  out.SetNextFontStyle(fsBold);
  out.SetRowBorder(2, 0, bsBottom);
  out.WriteRow({TCellValue("@2@$R")}, 0, true);
  const std::string series = GetLangText("qnt.series", true);
  out.SetNextAlign(haCenter);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue::Literal(series + " vs. " + series), TCellValue::Literal("R")}, 0, true);
  for (const auto& [j, i] : pairs)
    out.WriteRow({TCellValue::Literal(s[j].Name + " vs. " + s[i].Name), TCellValue(static_cast<double>(cells[j][i].r))},
                 0, true);
  out.SetRowBorder(1, 0, bsTop);
}

// 1006: the sign agreement of each pair of columns about their means.
std::vector<std::vector<Extended>> FechnerMatrix(const ArrayOfSData& s) {
  const std::size_t k = s.size(), n = s[0].Values.size();
  std::vector<std::vector<Extended>> f(k, std::vector<Extended>(k, 0));
  std::vector<std::vector<int>> signs(k, std::vector<int>(n));
  std::vector<bool> constant(k, true);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t m = 0; m < n; ++m) {
      signs[i][m] = Sign(s[i].Values[m] - s[i].Mean);
      constant[i] = constant[i] && s[i].Values[m] == s[i].Values[0];
    }
  for (std::size_t i = 0; i < k; ++i) {
    f[i][i] = 1;
    for (std::size_t j = 0; j < i; ++j) {
      // A constant column has no direction of its own: its agreement with another column is undefined.
      if (constant[i] || constant[j]) {
        f[i][j] = kNaN;
        continue;
      }
      std::size_t agree = 0;
      for (std::size_t m = 0; m < n; ++m) agree += signs[i][m] == signs[j][m] ? 1 : 0;
      f[i][j] = 2.0L * agree / n - 1;
    }
  }
  return f;
}

// 1007: the covariances with divisor n.
std::vector<std::vector<Extended>> CovarianceMatrix(const ArrayOfSData& s) {
  const std::size_t k = s.size();
  std::vector<std::vector<Extended>> c(k, std::vector<Extended>(k, 0));
  for (std::size_t i = 0; i < k; ++i) {
    // The variance with divisor n; computed as a covariance so that a constant column shows 0 (its moments are
    // undefined, its variance is not).
    c[i][i] = Covariance(s[i].Values, s[i].Values);
    for (std::size_t j = 0; j < i; ++j) c[i][j] = Covariance(s[i].Values, s[j].Values);
  }
  return c;
}

// 1006 and 1007: the series of the paired columns made with Mode, and the lower triangle of Matrix of them.
void WriteLowerTriangleOf(a2d& Data, const a1s& Names, StatsMode Mode,
                          std::vector<std::vector<Extended>> (*Matrix)(const ArrayOfSData&), const std::string& Sheet) {
  const ArrayOfSData s = MakeSeries(Data, Names, Mode, false);
  WriteLowerTriangle(s, Matrix(s), Sheet);
}

// 1005 to 1007: the paired columns read, then Write of them as the guarded step Where.
void RunPairedColumns(const std::string& Where, const std::function<void(a2d& Data, const a1s& Names)>& Write) {
  a2d data;
  a1s names;
  RunProcedure([&] { return ReadPairedColumns(data, names); }, {{Where, [&] { Write(data, names); }}});
}

}  // namespace

// --- 1005 to 1007 -----------------------------------------------------------------------------------------

void TQNTMethods::DoBSTCorrelation(platform::Component*) {
  RunPairedColumns("qnt::DoBSTCorrelation()", WriteCorrelation);
}

void TQNTMethods::DoBSTFechner(platform::Component*) {
  RunPairedColumns("qnt::DoBSTFechner()", [](a2d& Data, const a1s& Names) {
    WriteLowerTriangleOf(Data, Names, 0, FechnerMatrix, "$FECHNER");
  });
}

void TQNTMethods::DoBSTCovariance(platform::Component*) {
  RunPairedColumns("qnt::DoBSTCovariance()", [](a2d& Data, const a1s& Names) {
    WriteLowerTriangleOf(Data, Names, 1, CovarianceMatrix, "$COVAR");
  });
}

// --- 1008 -------------------------------------------------------------------------------------------------

Extended LillieforsD(const a1d& Sorted) {
  const std::size_t n = Sorted.size();
  if (n < 2) return kNaN;
  Extended mean = 0;
  for (double x : Sorted) mean += x;
  mean /= n;
  Extended ss = 0;
  for (double x : Sorted) ss += (x - mean) * (x - mean);
  const Extended sd = std::sqrt(ss / (n - 1));
  if (!(sd > 0)) return kNaN;
  // At each distinct value the empirical distribution steps from F(below) to F(at); the normal curve may lie
  // above the lower step or below the upper one.
  Extended d = 0;
  std::size_t below = 0;
  for (std::size_t m = 0; m < n;) {
    std::size_t at = m;
    while (at < n && Sorted[at] == Sorted[m]) ++at;
    const Extended phi = NormalProbability((Sorted[m] - mean) / sd, TTail::Lower);
    d = std::max({d, static_cast<Extended>(at) / n - phi, phi - static_cast<Extended>(below) / n});
    below = at;
    m = at;
  }
  return d;
}

namespace {

// C[0] + C[1] x + ... + C[4] x^4.
Extended Quartic(Extended X, const std::array<Extended, 5>& C) {
  Extended y = 0;
  for (auto c = C.rbegin(); c != C.rend(); ++c) y = y * X + *c;
  return y;
}

}  // namespace

Extended LillieforsP(Extended D, std::int32_t N) {
  if (std::isnan(D) || N <= 4) return kNaN;
  Extended kd = D, nd = N;
  if (N > 100) {
    kd = D * std::pow(N / 100.0L, 0.49L);
    nd = 100;
  }
  Extended p = std::exp(-7.01256L * kd * kd * (nd + 2.78019L) + 2.99587L * kd * std::sqrt(nd + 2.78019L) - 0.122119L +
                        0.974598L / std::sqrt(nd) + 1.67997L / nd);
  if (p > 0.1L) {
    const Extended kk = kd * (std::sqrt(nd) - 0.01L + 0.85L / std::sqrt(nd));
    if (kk <= 0.302L)
      p = 1;
    else if (kk <= 0.5L)
      p = Quartic(kk, {2.76773L, -19.828315L, 80.709644L, -138.55152L, 81.218052L});
    else if (kk <= 0.9L)
      p = Quartic(kk, {-4.901232L, 40.662806L, -97.490286L, 94.029866L, -32.355711L});
    else if (kk <= 1.31L)
      p = Quartic(kk, {6.198765L, -19.558097L, 23.186922L, -12.234627L, 2.423045L});
    else
      p = 0;
  }
  return p;
}

Extended DAgostinoSkewnessZ(std::int32_t N, Extended M2, Extended M3) {
  if (N < 3) return kNaN;
  return OrOnFloatFault(
      [&]() -> Extended {
        const Extended n = N;
        const Extended b1 = M3 * M3 / (M2 * M2 * M2);
        const Extended y = std::sqrt(b1 * (n + 1) * (n + 3) / (6 * (n - 2)));
        const Extended b = 3 * (n * n + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9));
        const Extended w2 = std::sqrt(2 * b - 2) - 1;
        const Extended delta = 1 / std::sqrt(std::log(std::sqrt(w2)));
        const Extended a = std::sqrt(2 / (w2 - 1));
        const Extended ya = y / a;
        const Extended z = delta * std::log(ya + std::sqrt(ya * ya + 1));
        if (!std::isfinite(z)) throw EMathError(kInvalidOpMessage);
        return z;
      },
      kNaN);
}

Extended DAgostinoKurtosisZ(std::int32_t N, Extended M2, Extended M4) {
  // Below five values the standardized third moment of b2 (sb) is negative, outside what the transformation
  // assumes, and Z2 means nothing (with four values it rejects normality for most normal samples).
  if (N < kDAgostinoKurtosisMinCount) return kNaN;
  return OrOnFloatFault(
      [&]() -> Extended {
        const Extended n = N;
        const Extended b2 = M4 / (M2 * M2);
        const Extended x = (b2 - 3 * (n - 1) / (n + 1)) * (n + 1) * std::sqrt((n + 3) * (n + 5)) /
                           std::sqrt(24 * n * (n - 2) * (n - 3));
        const Extended sb = 6 * (n * n - 5 * n + 2) / ((n + 7) * (n + 9)) *
                            std::sqrt(6 * (n + 3) * (n + 5) / (n * (n - 2) * (n - 3)));
        const Extended a = 6 + (8 / sb) * (2 / sb + std::sqrt(1 + 4 / (sb * sb)));
        const Extended base = (1 - 2 / a) / (1 + x * std::sqrt(2 / (a - 4)));
        // The real cube root, negative for a negative base (a platykurtic sample far from 3); a zero
        // denominator of the base has none.
        if (std::isnan(base) || std::isinf(base)) throw EMathError(kInvalidOpMessage);
        const Extended root = base > 0 ? std::exp(std::log(base) / 3) : base < 0 ? -std::exp(std::log(-base) / 3) : 0;
        const Extended z = ((1 - 2 / (9 * a)) - root) / std::sqrt(2 / (9 * a));
        if (!std::isfinite(z)) throw EMathError(kInvalidOpMessage);
        return z;
      },
      kNaN);
}

namespace {

// Why a test could not be computed, shown in place of a verdict.
enum class TNotComputed { No, TooFew, NoSpread, Failed };

std::string ReasonText(TNotComputed Why) {
  switch (Why) {
    case TNotComputed::TooFew: return GetLangText("qnt.norm.too_few", true);
    case TNotComputed::NoSpread: return GetLangText("qnt.norm.no_spread", true);
    default: return GetLangText("qnt.norm.failed", true);
  }
}

std::string LillieforsEvidence(Extended D, std::int32_t N) {
  if (std::isnan(D)) return {};
  const Extended m = std::sqrt(static_cast<Extended>(N)) - 0.01L + 0.85L / std::sqrt(static_cast<Extended>(N));
  if (D > 0.995L / m) return "$NORMKS0";
  if (D > 0.895L / m) return "$NORMKS1";
  if (D > 0.819L / m) return "$NORMKS2";
  if (D > 0.775L / m) return "$NORMKS3";
  return "$NORMKS4";
}

// One test row: its name, statistic, p-value and verdict (or the reason it was not computed).
void WriteTestRow(const std::string& Name, Extended Statistic, Extended P, const std::string& Verdict) {
  OutBufIntf->WriteRow({TCellValue(Name), TCellValue(static_cast<double>(Statistic)),
                        TCellValue(static_cast<double>(P)), TCellValue(Verdict)},
                       0, true);
}

std::string NormalityVerdict(Extended P, TNotComputed Why) {
  if (Why != TNotComputed::No || std::isnan(P)) return ReasonText(Why == TNotComputed::No ? TNotComputed::TooFew : Why);
  return P > ProcedureAlpha() ? "$ACCEPT_NORM" : "$REJECT_NORM";
}

void WriteNormalityBlock(SData& s, std::size_t Index, bool Histogram, bool Overlay, std::int32_t Intervals) {
  IOutBufSheet& out = *OutBufIntf;
  const auto blocks = static_cast<std::int32_t>(Index + 1);
  out.ReserveRows(20 * (Histogram ? 1 : 0) * blocks + 11 * blocks + 2);
  const std::string title = NumberedName(Index) + " (" + s.Name + ")";
  CalcDescriptiveStats(s, 2, ProcedureAlpha());
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.WriteRow({TCellValue("@4@" + title)}, 0, true);
  out.WriteTextColumn(0, 0, {"qnt.size", "DS_STDDEV", "DS_SKEW", "DS_G1"}, fsItalic, 0, true);
  out.WriteInteger(1, 0, s.Count, false);
  WriteNumberColumn(1, 1, {s.StdDev, s.Skewness, s.SkewnessG1});
  out.WriteTextColumn(2, 0, {"DS_AVERAGE", "DS_MED", "DS_KURT", "DS_G2"}, fsItalic, 0, true);
  WriteNumberColumn(3, 0, {s.Mean, s.Median, s.Kurtosis, s.KurtosisG2});
  out.NextRow(3);
  out.SetRowBorder(1, 0, bsBottom);
  out.NextRow(1);

  const std::int32_t n = s.Count;
  a1d x(static_cast<std::size_t>(n) + 1, 0.0);
  std::copy(s.Values.begin(), s.Values.end(), x.begin() + 1);
  std::sort(x.begin() + 1, x.end());
  const bool noSpread = n >= 1 && x[1] == x[static_cast<std::size_t>(n)];
  const TNotComputed shortOrFlat =
      noSpread ? TNotComputed::NoSpread : (n < 3 ? TNotComputed::TooFew : TNotComputed::No);

  // Shapiro-Wilk: too few values or none spread give no W at all (never a verdict of normality).
  double w = kNaN, pw = kNaN;
  TNotComputed swWhy = shortOrFlat;
  if (swWhy == TNotComputed::No) {
    try {
      bool init = false;
      a1d a(static_cast<std::size_t>(n / 2) + 1, 0.0);
      w = 0;
      const std::int32_t code = OrOnFloatFault([&] { return swilk(init, n, n, n / 2, x, a, w, pw); }, -1);
      if (code != kSwilkOk) {
        const std::runtime_error fault("NormalityTests: S-Wilk : Error = " + std::to_string(code));
        out.LogError("qnt::DoNormalityTests()", &fault, code);
        if (code != kSwilkTooLarge) {
          w = pw = kNaN;
          swWhy = TNotComputed::Failed;
        }
      }
    } catch (const std::exception&) {
      w = 0;
      pw = kNaN;
      swWhy = TNotComputed::Failed;
    }
  }

  const a1d sorted(x.begin() + 1, x.end());
  const Extended d = OrOnFloatFault([&] { return LillieforsD(sorted); }, kNaN);
  const Extended pd = LillieforsP(d, n);
  const Extended z1 = noSpread ? kNaN : DAgostinoSkewnessZ(n, s.M2, s.M3);
  const Extended z2 = noSpread ? kNaN : DAgostinoKurtosisZ(n, s.M2, s.M4);
  const Extended p1 = std::isnan(z1) ? kNaN : NormalTwoSidedTail(z1);
  const Extended p2 = std::isnan(z2) ? kNaN : NormalTwoSidedTail(z2);
  const bool omnibus = !std::isnan(z1) && !std::isnan(z2);
  const Extended k2 = omnibus ? z1 * z1 + z2 * z2 : kNaN;
  const Extended pk = omnibus ? ChiSquareProbability(k2, 2, TTail::Upper) : kNaN;
  // A D'Agostino row without a value says why: too few values (the skewness transformation needs 8, where
  // W2 = sqrt(2B - 2) - 1 first exceeds 1, the kurtosis 5), no spread, or a computation that failed.
  auto dagostinoWhy = [&](std::int32_t least, Extended p) {
    if (noSpread) return TNotComputed::NoSpread;
    if (n < least) return TNotComputed::TooFew;
    return std::isnan(p) ? TNotComputed::Failed : TNotComputed::No;
  };

  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.SetNextAlign(haCenter);
  out.WriteRow({TCellValue(""), TCellValue("$STATS"), TCellValue("$PROB"),
                TCellValue(GetLangText("CONCLUSION", true) + platform::Format(" (%g%%)", LevelPercent()))},
               0, true);
  WriteTestRow("$NORM_T_KS", d, pd, std::isnan(d) ? ReasonText(noSpread ? TNotComputed::NoSpread : TNotComputed::TooFew)
                                                 : LillieforsEvidence(d, n));
  WriteTestRow("$NORM_T_SW", w, pw, NormalityVerdict(pw, swWhy));
  const std::string dag = GetLangText("NORM_T_DAG", true) + " ";
  WriteTestRow(dag + GetLangText("DS_SKEW", true), z1, p1, NormalityVerdict(p1, dagostinoWhy(8, p1)));
  WriteTestRow(dag + GetLangText("DS_KURT", true), z2, p2,
               NormalityVerdict(p2, dagostinoWhy(kDAgostinoKurtosisMinCount, p2)));
  WriteTestRow(dag + GetLangText("OMNIBUS", true), k2, pk, NormalityVerdict(pk, dagostinoWhy(8, pk)));

  if (Histogram && QNTMethods.WriteDSHistogram(s, Overlay, TBufRect{0, 0, 4, 20}, Intervals)) out.NextRow(20);
  out.SetRowBorder(2, 0, bsTop);
  s.Values.clear();
  s.Deviations.clear();
  s.SquaredDeviations.clear();
}

// The normality tests of each series that has values, each series emptied once written. The sheet is begun with
// the first such series, so a run without one writes nothing.
void WriteNormalityTests(ArrayOfSData& Series, const TDSHistogramOptions& Histogram) {
  IOutBufSheet& out = *OutBufIntf;
  out.BeginWork();
  out.SetProgress(-1);
  bool sheetBegun = false;
  for (std::size_t i = 0; i < Series.size(); ++i) {
    out.SetProgress(static_cast<std::int32_t>(i * 100 / Series.size()));
    if (Series[i].Values.empty()) continue;
    if (!sheetBegun) {
      out.BeginSheet(4, "$qnt.Normality");
      out.WriteTitle("$qnt.Normality", 0);
      sheetBegun = true;
    }
    WriteNormalityBlock(Series[i], i, Histogram.Plot, Histogram.Overlay, Histogram.Intervals);
  }
}

constexpr const char* kNormalityWhere = "qnt::DoNormalityTests()";

}  // namespace

void TQNTMethods::DoNormalityTests_Pre(platform::Component*) {
  RunSeriesReport(kNormalityWhere, ReadNamedColumns, WriteNormalityTests);
}

void TQNTMethods::DoNormalityTests(ArrayOfSData& Series) {
  RunSeriesReport(kNormalityWhere, GivenSeries(Series), WriteNormalityTests);
  Series.clear();
}

// --- run handlers -----------------------------------------------------------------------------------------

const TProcedureSetup& CorrelationSetup1005() {
  static const TProcedureSetup setup{1005, "CORR", "CORR", "CORR_COMMENT", 1004, {ColumnsRow()}, {},
                                     &TQNTMethods::DoBSTCorrelation};
  return setup;
}

const TProcedureSetup& FechnerSetup1006() {
  static const TProcedureSetup setup{1006, "FECHNER", "FECHNER", "FECHNER_COMMENT", 1005, {ColumnsRow()}, {},
                                     &TQNTMethods::DoBSTFechner};
  return setup;
}

const TProcedureSetup& CovarianceSetup1007() {
  static const TProcedureSetup setup{1007, "COVAR", "COVAR", "COVAR_COMMENT", 1006, {ColumnsRow()}, {},
                                     &TQNTMethods::DoBSTCovariance};
  return setup;
}

const TProcedureSetup& NormalitySetup1008() {
  static const TProcedureSetup setup{1008,
                                     "qnt.Normality",
                                     "",
                                     "qnt.bst.norm.descr",
                                     1007,
                                     {ColumnsRow()},
                                     {{"qnt.bst.ds.ao.0", TVariant(false), 0, {}},
                                      {"qnt.bst.ds.ao.1", TVariant(false), 0, {}},
                                      {"qnt.bst.ds.ao.2", TVariant(std::int32_t{10}), 0, {}}},
                                     &TQNTMethods::DoNormalityTests_Pre};
  return setup;
}

}  // namespace numbra
