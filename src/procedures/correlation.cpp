/*
 * Computes and writes the pairwise column reports (the Pearson matrix with t tests and a ranking
 * of pairs, the Fechner sign-agreement matrix, the covariance matrix) and the normality tests
 * (Lilliefors, Shapiro-Wilk, and D'Agostino skewness, kurtosis and omnibus). The paired procedures
 * share RunPairedColumns: its read step fills and names a TPairedColumns, and its one guarded
 * write step moves that record into a compute function and then into a writer. The compute
 * functions move each column's data into an SData series and compute its descriptive statistics
 * before building the matrix. The normality report computes each non-empty series as its block
 * comes, moving the values out of the caller's array. The run handlers at the end build each
 * procedure's setup once and return it by reference.
 */
#include "procedures/correlation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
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

// Modes 0 and 1 of CalcDescriptiveStats compute no confidence limits: the level does not enter them.
constexpr Extended kNoLimitsLevel = 0.05;

// The paired columns of 1005 to 1007: an observation missing in any column is dropped from all of them. False
// after the read-error box (or a refused read) when fewer than 2 columns or 2 observations remain.
bool ReadPairedColumns(const TRunContext& Context, a2d& Data, a1s& Names) {
  // A refused or failed read cancels the whole run instead of showing the data-read error box.
  if (!Context.ReadSeriesList(0, Data, Names, true, true)) {
    Context.Out().CancelRun();
    return false;
  }
  if (EndsOnEmptyColumn(Context, 0, Data, Names)) return false;
  // Listwise removal keeps every column the same length, so index m refers to the same observation
  // in each column; with one column there is nothing to pair.
  if (Data.size() >= 2) RemoveMissing(Data);
  // Column 0 stands for all columns here because RemoveMissing left them equally long.
  if (Data.size() < 2 || Data[0].size() < 2) {
    ShowDataReadError();
    return false;
  }
  return true;
}

// Index is 0-based and the text is 1-based: Index 0 gives the number 1.
std::string NumberedName(std::size_t Index) { return FormatLangText("SERIES_N", {static_cast<int>(Index + 1)}, true); }

// How the paired columns are named: each by its label ("Variable #k" without one), or all numbered unless every
// column has a label (the Pearson matrix).
enum class TPairedNames { EachLabel, AllLabelsOrNumbers };

a1s PairedColumnNames(bool LabelsRead, std::size_t Columns, const a1s& Labels, TPairedNames Naming) {
  // One missing label numbers every column: labels not read, fewer labels than columns, or an
  // empty last label. For example, 3 columns with labels {"a", "b", ""} all become numbered.
  const bool numbered = Naming == TPairedNames::AllLabelsOrNumbers &&
                        (!LabelsRead || Labels.size() < Columns || Labels.back().empty());
  a1s names(Columns);
  for (std::size_t k = 0; k < Columns; ++k)
    names[k] = numbered ? NumberedName(k)
                        : LabelledSeriesName(LabelsRead, k < Labels.size() ? Labels[k] : "", k, TUnnamed::SeriesN);
  return names;
}

// Moves each column of Columns.Data into its series, which leaves Columns.Data emptied. Names must
// have at least as many entries as Data.
ArrayOfSData MakeSeries(TPairedColumns& Columns, StatsMode Mode, double Alpha) {
  ArrayOfSData series(Columns.Data.size());
  for (std::size_t k = 0; k < Columns.Data.size(); ++k) {
    series[k].Values = std::move(Columns.Data[k]);
    series[k].Name = Columns.Names[k];
    CalcDescriptiveStats(series[k], Mode, Alpha);
  }
  return series;
}

a1s NamesOf(const ArrayOfSData& Series) {
  a1s names;
  for (const SData& s : Series) names.push_back(s.Name);
  return names;
}

// The lower triangle of a k x k matrix with the diagonal under a row of names (1006 and 1007).
void WriteLowerTriangle(IOutBufSheet& out, const TLowerTriangle& T, const std::string& Sheet) {
  // The names run across row 0 from column 1 and down column 0 from row 1, and cell (j + 1, i + 1)
  // holds Matrix[i][j] for j <= i. The upper triangle stays blank.
  const auto k = static_cast<std::int32_t>(T.Names.size());
  out.BeginSheet(k + 1, Sheet);
  out.ReserveRows(k + 3);
  for (std::int32_t i = 0; i < k; ++i) out.WriteLiteralText(i + 1, 0, T.Names[i], fsItalic, 0);
  for (std::int32_t i = 0; i < k; ++i) {
    out.WriteLiteralText(0, i + 1, T.Names[i], fsItalic, 0);
    for (std::int32_t j = 0; j <= i; ++j) out.WriteNumber(j + 1, i + 1, T.Matrix[i][j], false);
  }
  out.StyleRange(TBufRect{1, 0, 2, k + 1}, 1, haCenter, fsItalic);
}

// A value exactly at the mean gives 0, so it agrees only with another column's value that also
// sits at its mean.
int Sign(Extended Difference) {
  const double d = static_cast<double>(Difference);
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

// The matrix of 1005 under its head: per column its r, standard error, t, p and verdict against each column
// before it.
void WriteCorrelationMatrix(IOutBufSheet& out, const TCorrelation& C, double Alpha) {
  // Each column j owns the five rows from 5j + 1 (r, standard error, t, p, verdict), and column i
  // + 2 holds its pair with each earlier column i. For k = 3 the blocks fill rows 1 to 15.
  const auto k = static_cast<std::int32_t>(C.Names.size());
  const double levelPercent = Alpha * 100;
  out.BeginSheet(k + 2, "$CORR");
  out.ReserveRows(5 * k + 3);
  out.WriteTitle("$CORR_MATRIX", 0);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue("$qnt.size"), TCellValue(C.N), TCellValue(FormatLangText("CRIT_CORR", {levelPercent}, true)),
                TCellValue(static_cast<double>(C.TCritical))},
               0, true);
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  for (std::int32_t j = 0; j < k; ++j) out.WriteLiteralText(j + 2, 0, C.Names[j], fsBold, 0);
  // With Alpha 0.05 the label reads "H0 (5%)".
  const std::string h0 = platform::Format("H0 (%g%%)", levelPercent);
  for (std::int32_t j = 0; j < k; ++j) {
    const std::int32_t top = 5 * j + 1;
    out.WriteLiteralText(0, top, C.Names[j], fsBold, 0);
    WriteKeyCell(out, 1, top, "PEARSON_COR", fsBold, 0);
    WriteKeyCell(out, 1, top + 1, "R_STDERR", fsItalic, 0);
    out.WriteLiteralText(1, top + 2, "t", fsItalic, 0);
    WriteKeyCell(out, 1, top + 3, "DS_LEV", fsItalic, 0);
    out.WriteLiteralText(1, top + 4, h0, fsItalic, 0);
    for (std::int32_t i = 0; i < j; ++i) {
      const TCorrelationCell& c = C.Cells[j][i];
      out.WriteNumber(i + 2, top, c.R, false);
      out.SetFontStyle(i + 2, top, fsBold);
      // The standard error is the square root of the variance PearsonCorrelation returned with r.
      out.WriteNumber(i + 2, top + 1, std::sqrt(c.Variance), false);
      out.WriteNumber(i + 2, top + 2, c.T, false);
      out.WriteNumber(i + 2, top + 3, c.P, false);
      // With n < 3 there are n - 2 = 0 degrees of freedom, so the verdict row shows NaN.
      if (C.N < 3) {
        out.WriteNumber(i + 2, top + 4, kNaN, false);  // no test without a degree of freedom
        continue;
      }
      // A NaN t, for example from |r| = 1, leaves the verdict cell empty.
      if (std::isnan(c.T)) continue;
      // The null hypothesis of no correlation is accepted only when |t| is below the critical t,
      // and it is written with a different colour argument than a rejection.
      if (!std::isnan(C.TCritical) && std::fabs(c.T) < C.TCritical)
        out.WriteText(i + 2, top + 4, "$ACCEPTED", fsItalic, 255);
      else
        out.WriteText(i + 2, top + 4, "$REJECTED", fsItalic, 0);
    }
    out.WriteNumber(j + 2, top, 1, false);
    out.SetFontStyle(j + 2, top, fsBold);
    // A thin grey line above the row after each block separates one column's five rows from the
    // next.
    out.SetRangeBorders(TBufRect{0, top + 5, k + 2, top + 6}, bsTop, MakeBorderLine(kGrey, 1));
  }
  out.StyleRange(TBufRect{2, 0, k + 2, 5 * k + 1}, 1, haCenter, fsItalic);
  out.SetRangeBorders(TBufRect{1, 0, k + 2, 5 * k + 1}, bsRight, MakeBorderLine(kGrey, 1));
}

// The pairs of 1005 with a defined r, the strongest first.
void WriteStrongestPairs(IOutBufSheet& out, const TCorrelation& C) {
  const auto k = static_cast<std::int32_t>(C.Names.size());
  // Moves below the 5k block rows of the matrix before the ranking starts.
  out.NextRow(5 * k + 2);
  out.SetNextFontStyle(fsBold);
  out.SetRowBorder(2, 0, bsBottom);
  out.WriteRow({TCellValue("@2@$R")}, 0, true);
  const std::string series = GetLangText("qnt.series", true);
  out.SetNextAlign(haCenter);
  out.SetRowBorder(1, 0, bsBottom);
  out.WriteRow({TCellValue::Literal(series + " vs. " + series), TCellValue::Literal("R")}, 0, true);
  // Strongest holds (j, i) with j > i, already sorted by descending |r|, so the rows come out in
  // that order. Pairs with a NaN r were never added.
  for (const auto& [j, i] : C.Strongest)
    out.WriteRow({TCellValue::Literal(C.Names[j] + " vs. " + C.Names[i]),
                  TCellValue(static_cast<double>(C.Cells[j][i].R))},
                 0, true);
  out.SetRowBorder(1, 0, bsTop);
}

// 1005 to 1007: the paired columns read and named, then Write of them as the guarded step Where.
void RunPairedColumns(const TRunContext& Context, const std::string& Where, TPairedNames Naming,
                      const std::function<void(IOutBufSheet& Out, TPairedColumns Columns, double Alpha)>& Write) {
  // columns outlives both lambdas, which capture it by reference: the read step fills it and the
  // write step moves it into Write.
  TPairedColumns columns;
  RunProcedure(
      Context,
      [&] {
        a1s labels;
        if (!ReadPairedColumns(Context, columns.Data, labels)) return false;
        // The naming needs the labels of this read, and whether the first row held labels at all.
        columns.Names = PairedColumnNames(Context.LabelsInFirstRow, columns.Data.size(), labels, Naming);
        return true;
      },
      {{Where, [&] { Write(Context.Out(), std::move(columns), Context.Alpha); }}});
}

}  // namespace

// --- 1005 to 1007 -----------------------------------------------------------------------------------------

TCorrelation ComputeCorrelation(TPairedColumns Columns, double Alpha) {
  TCorrelation c;
  // Column 0's length is every column's length after the listwise removal.
  c.N = static_cast<std::int32_t>(Columns.Data[0].size());
  const ArrayOfSData s = MakeSeries(Columns, 1, Alpha);
  c.Names = NamesOf(s);
  const auto k = static_cast<std::int32_t>(s.size());
  const std::int32_t n = c.N;
  // The two-tailed critical t on n - 2 degrees of freedom; NaN when n <= 2.
  c.TCritical = n > 2 ? TCritical(TDf(n - 2), Alpha) : kNaN;

  // Only the diagonal and the lower triangle (i < j) are filled; the writer reads nothing else.
  c.Cells.assign(k, std::vector<TCorrelationCell>(k));
  for (std::int32_t j = 0; j < k; ++j) {
    c.Cells[j][j].R = 1;
    for (std::int32_t i = 0; i < j; ++i) {
      TCorrelationCell& cell = c.Cells[j][i];
      PearsonCorrelation(s[j], s[i], cell.R, cell.Variance);
      // A NaN r gets no t or p and is left out of the ranking.
      if (std::isnan(cell.R)) continue;
      // Two cases leave no degree of freedom: t and p do not exist, whatever the last bit of r.
      if (n > 2 && std::fabs(cell.R) < 1) {
        // For example, r = 0.6 and n = 10 give t = 0.6 * sqrt(8 / 0.64) = 0.6 * 3.536 = 2.121.
        cell.T = cell.R * std::sqrt((n - 2) / (1 - cell.R * cell.R));
        cell.P = TTwoTailP(std::fabs(cell.T), TDf(n - 2));
      }
      // Pairs with |r| = 1, or with n <= 2, still enter the ranking, since their r is defined.
      c.Strongest.emplace_back(j, i);
    }
  }
  // The stable sort keeps the generation order (by j, then i) among equal |r|, so ties are listed
  // the same way on every run.
  std::stable_sort(c.Strongest.begin(), c.Strongest.end(), [&c](const auto& a, const auto& b) {
    return std::fabs(c.Cells[a.first][a.second].R) > std::fabs(c.Cells[b.first][b.second].R);
  });
  return c;
}

TLowerTriangle ComputeFechner(TPairedColumns Columns) {
  // The level given here only satisfies the call's signature and does not enter the result.
  const ArrayOfSData s = MakeSeries(Columns, 0, kNoLimitsLevel);
  // There are at least two series, each at least two long after the read, so s[0] exists.
  const std::size_t k = s.size(), n = s[0].Values.size();
  TLowerTriangle t{NamesOf(s), std::vector<std::vector<Extended>>(k, std::vector<Extended>(k, 0))};
  std::vector<std::vector<int>> signs(k, std::vector<int>(n));
  std::vector<bool> constant(k, true);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t m = 0; m < n; ++m) {
      signs[i][m] = Sign(s[i].Values[m] - s[i].Mean);
      // A column is constant when every value equals its first value.
      constant[i] = constant[i] && s[i].Values[m] == s[i].Values[0];
    }
  for (std::size_t i = 0; i < k; ++i) {
    t.Matrix[i][i] = 1;
    for (std::size_t j = 0; j < i; ++j) {
      // A constant column has no direction of its own: its agreement with another column is undefined.
      if (constant[i] || constant[j]) {
        t.Matrix[i][j] = kNaN;
        continue;
      }
      std::size_t agree = 0;
      for (std::size_t m = 0; m < n; ++m) agree += signs[i][m] == signs[j][m] ? 1 : 0;
      // Gives (agreements - disagreements) / n in [-1, 1], with long-double arithmetic so that no
      // integer division occurs. For example, n = 10 and 7 agreements give 2 * 7 / 10 - 1 = 0.4.
      t.Matrix[i][j] = 2.0L * agree / n - 1;
    }
  }
  return t;
}

TLowerTriangle ComputeCovariance(TPairedColumns Columns) {
  const ArrayOfSData s = MakeSeries(Columns, 1, kNoLimitsLevel);
  const std::size_t k = s.size();
  TLowerTriangle t{NamesOf(s), std::vector<std::vector<Extended>>(k, std::vector<Extended>(k, 0))};
  for (std::size_t i = 0; i < k; ++i) {
    // The variance with divisor n; computed as a covariance so that a constant column shows 0 (its moments are
    // undefined, its variance is not).
    t.Matrix[i][i] = Covariance(s[i].Values, s[i].Values);
    // Only the lower triangle is computed; the upper half stays 0 and is never written.
    for (std::size_t j = 0; j < i; ++j) t.Matrix[i][j] = Covariance(s[i].Values, s[j].Values);
  }
  return t;
}

void DoBSTCorrelation(const TRunContext& Context) {
  RunPairedColumns(Context, "qnt::DoBSTCorrelation()", TPairedNames::AllLabelsOrNumbers,
                   [](IOutBufSheet& Out, TPairedColumns Columns, double Alpha) {
                     // The matrix is written first because the ranking is placed relative to the
                     // rows the matrix has used.
                     const TCorrelation c = ComputeCorrelation(std::move(Columns), Alpha);
                     WriteCorrelationMatrix(Out, c, Alpha);
                     WriteStrongestPairs(Out, c);
                   });
}

void DoBSTFechner(const TRunContext& Context) {
  RunPairedColumns(Context, "qnt::DoBSTFechner()", TPairedNames::EachLabel,
                   [](IOutBufSheet& Out, TPairedColumns Columns, double) {
                     WriteLowerTriangle(Out, ComputeFechner(std::move(Columns)), "$FECHNER");
                   });
}

void DoBSTCovariance(const TRunContext& Context) {
  RunPairedColumns(Context, "qnt::DoBSTCovariance()", TPairedNames::EachLabel,
                   [](IOutBufSheet& Out, TPairedColumns Columns, double) {
                     WriteLowerTriangle(Out, ComputeCovariance(std::move(Columns)), "$COVAR");
                   });
}

// --- 1008 -------------------------------------------------------------------------------------------------

Extended LillieforsD(const a1d& Sorted) {
  // Sorted must be ascending, because the step loop relies on equal values being adjacent.
  const std::size_t n = Sorted.size();
  if (n < 2) return kNaN;
  Extended mean = 0;
  for (double x : Sorted) mean += x;
  mean /= n;
  Extended ss = 0;
  for (double x : Sorted) ss += (x - mean) * (x - mean);
  // The sample standard deviation uses divisor n - 1. A zero or NaN spread makes D undefined.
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
  // Horner's scheme, run from the highest coefficient down.
  for (auto c = C.rbegin(); c != C.rend(); ++c) y = y * X + *c;
  return y;
}

}  // namespace

Extended LillieforsP(Extended D, std::int32_t N) {
  // No p-value is given for four values or fewer.
  if (std::isnan(D) || N <= 4) return kNaN;
  Extended kd = D, nd = N;
  // Beyond 100 values, D is rescaled by (N/100)^0.49 and n is held at 100, so the approximation is
  // used with n = 100.
  if (N > 100) {
    kd = D * std::pow(N / 100.0L, 0.49L);
    nd = 100;
  }
  Extended p = std::exp(-7.01256L * kd * kd * (nd + 2.78019L) + 2.99587L * kd * std::sqrt(nd + 2.78019L) - 0.122119L +
                        0.974598L / std::sqrt(nd) + 1.67997L / nd);
  // Above 0.1 the exponential form is replaced by piecewise quartics in the modified statistic kk:
  // p = 1 up to kk = 0.302, and p = 0 beyond kk = 1.31.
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
  // No value below three; any floating-point fault in the body turns into the NaN fallback given
  // to OrOnFloatFault.
  if (N < 3) return kNaN;
  return OrOnFloatFault(
      [&]() -> Extended {
        const Extended n = N;
        // b1 is the squared standardized third moment, built from the central moments M2 and M3.
        const Extended b1 = M3 * M3 / (M2 * M2 * M2);
        const Extended y = std::sqrt(b1 * (n + 1) * (n + 3) / (6 * (n - 2)));
        const Extended b = 3 * (n * n + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9));
        // w2 must exceed 1 for log(sqrt(w2)) to be positive, which is why small n fails here.
        const Extended w2 = std::sqrt(2 * b - 2) - 1;
        const Extended delta = 1 / std::sqrt(std::log(std::sqrt(w2)));
        const Extended a = std::sqrt(2 / (w2 - 1));
        const Extended ya = y / a;
        const Extended z = delta * std::log(ya + std::sqrt(ya * ya + 1));
        // A non-finite z is thrown as a math error so that the caller gets NaN instead of
        // infinity.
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
        // b2 is the standardized fourth moment; its expected value under normality is 3(n - 1)/(n
        // + 1), used next.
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
        // For example, a base of -8 gives a root of -2, where std::log alone would fail.
        const Extended root = base > 0 ? std::exp(std::log(base) / 3) : base < 0 ? -std::exp(std::log(-base) / 3) : 0;
        const Extended z = ((1 - 2 / (9 * a)) - root) / std::sqrt(2 / (9 * a));
        if (!std::isfinite(z)) throw EMathError(kInvalidOpMessage);
        return z;
      },
      kNaN);
}

// The series is taken by value and moved into the result, so the caller's copy is left emptied.
TNormality ComputeNormality(SData Series, double Alpha) {
  TNormality r;
  SData& s = r.Series;
  s = std::move(Series);
  CalcDescriptiveStats(s, 2, Alpha);

  const std::int32_t n = s.Count;
  // x holds the sorted values from index 1, with slot 0 unused; that is the layout swilk is
  // handed.
  a1d x(static_cast<std::size_t>(n) + 1, 0.0);
  std::copy(s.Values.begin(), s.Values.end(), x.begin() + 1);
  std::sort(x.begin() + 1, x.end());
  // The first and last sorted values being equal means every value is equal. The n >= 1 guard
  // keeps an empty series from counting as flat.
  const bool noSpread = n >= 1 && x[1] == x[static_cast<std::size_t>(n)];
  const TNotComputed shortOrFlat =
      noSpread ? TNotComputed::NoSpread : (n < 3 ? TNotComputed::TooFew : TNotComputed::No);

  // Shapiro-Wilk: too few values or none spread give no W at all (never a verdict of normality).
  TNormalityTest& sw = r.ShapiroWilk;
  sw.Why = shortOrFlat;
  if (sw.Why == TNotComputed::No) {
    double w = 0, pw = kNaN;
    try {
      bool init = false;
      // a receives n/2 coefficients from index 1. init = false lets swilk compute the coefficients
      // itself.
      a1d a(static_cast<std::size_t>(n / 2) + 1, 0.0);
      r.SwilkCode = OrOnFloatFault([&] { return swilk(init, n, n, n / 2, x, a, w, pw); }, -1);
      // A too-large sample keeps its W and p; any other code, including the -1 fallback after a
      // fault, blanks both and marks the test failed.
      if (r.SwilkCode != kSwilkOk && r.SwilkCode != kSwilkTooLarge) {
        w = pw = kNaN;
        sw.Why = TNotComputed::Failed;
      }
    } catch (const std::exception&) {
      w = 0;
      pw = kNaN;
      sw.Why = TNotComputed::Failed;
    }
    sw.Statistic = w;
    sw.P = pw;
  }

  // A copy without slot 0 for LillieforsD, which expects a plain sorted array.
  const a1d sorted(x.begin() + 1, x.end());
  const Extended d = OrOnFloatFault([&] { return LillieforsD(sorted); }, kNaN);
  // A NaN D is reported as no spread when the values are flat, and as too few values otherwise.
  // LillieforsP's own NaN for n <= 4 leaves the reason No.
  r.Lilliefors = {d, LillieforsP(d, n),
                  std::isnan(d) ? (noSpread ? TNotComputed::NoSpread : TNotComputed::TooFew) : TNotComputed::No};
  // With no spread M2 is 0, so both transformations are skipped instead of dividing by zero.
  const Extended z1 = noSpread ? kNaN : DAgostinoSkewnessZ(n, s.M2, s.M3);
  const Extended z2 = noSpread ? kNaN : DAgostinoKurtosisZ(n, s.M2, s.M4);
  const Extended p1 = std::isnan(z1) ? kNaN : NormalTwoSidedTail(z1);
  const Extended p2 = std::isnan(z2) ? kNaN : NormalTwoSidedTail(z2);
  const bool omnibus = !std::isnan(z1) && !std::isnan(z2);
  const Extended k2 = omnibus ? z1 * z1 + z2 * z2 : kNaN;
  // K2 = z1^2 + z2^2, taken against the upper tail of chi-square on 2 degrees of freedom.
  const Extended pk = omnibus ? ChiSquareProbability(k2, TDf(2), TTail::Upper) : kNaN;
  // A D'Agostino test without a value says why: too few values (the skewness transformation needs 8, where
  // W2 = sqrt(2B - 2) - 1 first exceeds 1, the kurtosis 5), no spread, or a computation that failed.
  auto dagostinoWhy = [&](std::int32_t least, Extended p) {
    if (noSpread) return TNotComputed::NoSpread;
    if (n < least) return TNotComputed::TooFew;
    return std::isnan(p) ? TNotComputed::Failed : TNotComputed::No;
  };
  r.Skewness = {z1, p1, dagostinoWhy(8, p1)};
  r.Kurtosis = {z2, p2, dagostinoWhy(kDAgostinoKurtosisMinCount, p2)};
  r.Omnibus = {k2, pk, dagostinoWhy(8, pk)};
  return r;
}

namespace {

constexpr const char* kNormalityWhere = "qnt::DoNormalityTests()";

std::string ReasonText(TNotComputed Why) {
  switch (Why) {
    case TNotComputed::TooFew: return GetLangText("qnt.norm.too_few", true);
    case TNotComputed::NoSpread: return GetLangText("qnt.norm.no_spread", true);
    // Both Failed and No map to the failure text; callers pass No only after it has been replaced.
    default: return GetLangText("qnt.norm.failed", true);
  }
}

std::string LillieforsEvidence(Extended D, std::int32_t N) {
  if (std::isnan(D)) return {};
  // The evidence grades D scaled by the factor m: for example, N = 25 gives m = 5 - 0.01 + 0.17 =
  // 5.16, and D = 0.18 exceeds 0.895/m = 0.173 but not 0.995/m = 0.193, which gives $NORMKS1.
  const Extended m = std::sqrt(static_cast<Extended>(N)) - 0.01L + 0.85L / std::sqrt(static_cast<Extended>(N));
  if (D > 0.995L / m) return "$NORMKS0";
  if (D > 0.895L / m) return "$NORMKS1";
  if (D > 0.819L / m) return "$NORMKS2";
  if (D > 0.775L / m) return "$NORMKS3";
  return "$NORMKS4";
}

// One test row: its name, statistic, p-value and verdict (or the reason it was not computed).
void WriteTestRow(IOutBufSheet& out, const std::string& Name, const TNormalityTest& Test,
                  const std::string& Verdict) {
  out.WriteRow({TCellValue(Name), TCellValue(static_cast<double>(Test.Statistic)),
                TCellValue(static_cast<double>(Test.P)), TCellValue(Verdict)},
               0, true);
}

std::string NormalityVerdict(const TNormalityTest& Test, double Alpha) {
  // A test marked as computed but with a NaN p is shown with the too-few-values text.
  if (Test.Why != TNotComputed::No || std::isnan(Test.P))
    return ReasonText(Test.Why == TNotComputed::No ? TNotComputed::TooFew : Test.Why);
  // A p-value equal to Alpha rejects normality; only p > Alpha accepts it.
  return Test.P > Alpha ? "$ACCEPT_NORM" : "$REJECT_NORM";
}

// The statistics of the series under its title.
void WriteNormalityStatistics(IOutBufSheet& out, const SData& s, std::size_t Index) {
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  // Index is the series' position in the input, so skipped empty series leave gaps in the
  // numbering.
  out.WriteRow({TCellValue("@4@" + NumberedName(Index) + " (" + s.Name + ")")}, 0, true);
  // Two label and value column pairs: count, standard deviation, skewness and G1 in columns 0 and
  // 1, and mean, median, kurtosis and G2 in columns 2 and 3.
  out.WriteTextColumn(0, 0, {"qnt.size", "DS_STDDEV", "DS_SKEW", "DS_G1"}, fsItalic, 0, true);
  out.WriteInteger(1, 0, s.Count, false);
  WriteNumberColumn(out, 1, 1, {s.StdDev, s.Skewness, s.SkewnessG1});
  out.WriteTextColumn(2, 0, {"DS_AVERAGE", "DS_MED", "DS_KURT", "DS_G2"}, fsItalic, 0, true);
  WriteNumberColumn(out, 3, 0, {s.Mean, s.Median, s.Kurtosis, s.KurtosisG2});
  out.NextRow(3);
  out.SetRowBorder(1, 0, bsBottom);
  out.NextRow(1);
}

// The five tests under their head row, each with its verdict at the level.
void WriteNormalityTestRows(IOutBufSheet& out, const TNormality& N, double Alpha) {
  out.NextRow(1);
  out.SetRowBorder(1, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.SetNextAlign(haCenter);
  out.WriteRow({TCellValue(""), TCellValue("$STATS"), TCellValue("$PROB"),
                TCellValue(GetLangText("CONCLUSION", true) + platform::Format(" (%g%%)", Alpha * 100))},
               0, true);
  const TNormalityTest& ks = N.Lilliefors;
  // The Lilliefors verdict is the graded evidence from D itself, not its p-value against Alpha.
  WriteTestRow(out, "$NORM_T_KS", ks,
               ks.Why != TNotComputed::No ? ReasonText(ks.Why) : LillieforsEvidence(ks.Statistic, N.Series.Count));
  WriteTestRow(out, "$NORM_T_SW", N.ShapiroWilk, NormalityVerdict(N.ShapiroWilk, Alpha));
  const std::string dag = GetLangText("NORM_T_DAG", true) + " ";
  WriteTestRow(out, dag + GetLangText("DS_SKEW", true), N.Skewness, NormalityVerdict(N.Skewness, Alpha));
  WriteTestRow(out, dag + GetLangText("DS_KURT", true), N.Kurtosis, NormalityVerdict(N.Kurtosis, Alpha));
  WriteTestRow(out, dag + GetLangText("OMNIBUS", true), N.Omnibus, NormalityVerdict(N.Omnibus, Alpha));
}

// The block of series Index: its statistics, the log of a fault of the Shapiro-Wilk routine, the tests, and the
// histogram on request.
void WriteNormalityBlock(IOutBufSheet& out, const TNormality& N, std::size_t Index,
                         const TDSHistogramOptions& Histogram, double Alpha) {
  const auto blocks = static_cast<std::int32_t>(Index + 1);
  // Reserves the running total up to this block: 11 rows per block, plus 20 per histogram. For
  // example, Index 2 with histograms gives 20 * 3 + 33 + 2 = 95.
  out.ReserveRows(20 * (Histogram.Plot ? 1 : 0) * blocks + 11 * blocks + 2);
  WriteNormalityStatistics(out, N.Series, Index);
  // Every code other than kSwilkOk is logged, including the too-large code and the -1 fallback
  // after a fault.
  if (N.SwilkCode != kSwilkOk) {
    const std::runtime_error fault("NormalityTests: S-Wilk : Error = " + std::to_string(N.SwilkCode));
    out.LogError(kNormalityWhere, &fault, N.SwilkCode);
  }
  WriteNormalityTestRows(out, N, Alpha);
  // The histogram takes 20 rows; the cursor moves past them only when it was actually drawn.
  if (Histogram.Plot &&
      WriteDSHistogram(out, N.Series, Histogram.Overlay, TBufRect{0, 0, 4, 20}, Histogram.Intervals))
    out.NextRow(20);
  out.SetRowBorder(2, 0, bsTop);
}

// The normality tests of each series that has values, each series computed as its block comes and emptied once
// written. The sheet is begun with the first such series, so a run without one writes nothing.
void ReportNormalityTests(IOutBufSheet& out, ArrayOfSData& Series, const TDSHistogramOptions& Histogram,
                          double Alpha) {
  out.BeginWork();
  out.SetProgress(-1);
  bool sheetBegun = false;
  for (std::size_t i = 0; i < Series.size(); ++i) {
    // Progress is the share of series already passed: the third of four series (i = 2) shows 50.
    out.SetProgress(static_cast<std::int32_t>(i * 100 / Series.size()));
    // An empty series writes no block, but its index still counts in the numbering.
    if (Series[i].Values.empty()) continue;
    if (!sheetBegun) {
      out.BeginSheet(4, "$qnt.Normality");
      out.WriteTitle("$qnt.Normality", 0);
      sheetBegun = true;
    }
    WriteNormalityBlock(out, ComputeNormality(std::move(Series[i]), Alpha), i, Histogram, Alpha);
  }
}

}  // namespace

// Reads the series from the run's column rows. The caller-given variant below clears its vector
// afterwards, because its entries have been moved from.
void DoNormalityTests_Pre(const TRunContext& Context) {
  RunSeriesReport(
      Context, kNormalityWhere, [&Context](ArrayOfSData& Series) { return ReadNamedColumns(Context, Series); },
      ReportNormalityTests);
}

void DoNormalityTests(const TRunContext& Context, ArrayOfSData& Series) {
  RunSeriesReport(Context, kNormalityWhere, GivenSeries(Series), ReportNormalityTests);
  Series.clear();
}

// --- run handlers -----------------------------------------------------------------------------------------

const TProcedureSetup& CorrelationSetup1005() {
  // Each setup is a function-local static built on the first call and returned by reference.
  static const TProcedureSetup setup{1005, "CORR", "CORR", "CORR_COMMENT", 1004, {ColumnsRow()}, {},
                                     &DoBSTCorrelation};
  return setup;
}

const TProcedureSetup& FechnerSetup1006() {
  static const TProcedureSetup setup{1006, "FECHNER", "FECHNER", "FECHNER_COMMENT", 1005, {ColumnsRow()}, {},
                                     &DoBSTFechner};
  return setup;
}

const TProcedureSetup& CovarianceSetup1007() {
  static const TProcedureSetup setup{1007, "COVAR", "COVAR", "COVAR_COMMENT", 1006, {ColumnsRow()}, {},
                                     &DoBSTCovariance};
  return setup;
}

const TProcedureSetup& NormalitySetup1008() {
  // Three options whose defaults are false, false and 10.
  static const TProcedureSetup setup{1008,
                                     "qnt.Normality",
                                     "",
                                     "qnt.bst.norm.descr",
                                     1007,
                                     {ColumnsRow()},
                                     {{"qnt.bst.ds.ao.0", TVariant(false), 0, {}},
                                      {"qnt.bst.ds.ao.1", TVariant(false), 0, {}},
                                      {"qnt.bst.ds.ao.2", TVariant(std::int32_t{10}), 0, {}}},
                                     &DoNormalityTests_Pre};
  return setup;
}

}  // namespace numbra
