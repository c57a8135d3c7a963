/*
 * Turns factor columns into group codes, computes per-group moments in several shifted passes so
 * that large common offsets keep their digits, and derives Type III sums of squares from weighted
 * least-squares fits to the cell effects. GroupMoments feeds TypeIIISumsOfSquares: the fits use
 * its Effect and Count for each cell, and the spread within cells is added back through SSWithin.
 * The cells must be in row-major order of the factors. The remaining functions check that the data
 * can be analysed and write ANOVA lines and block headings to an output sheet.
 */
#include "procedures/anova_common.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/arrays.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "numeric/least_squares.h"
#include "platform/locale.h"
#include "platform/message_box.h"

namespace numbra {

// Rounds to nearest, so 3.6 gives "4"; in the default rounding mode 2.5 gives "2". Magnitudes of
// 9e15 or more take the FloatToStr path.
std::string FactorCodeText(double Value) {
  const double r = std::nearbyint(Value);
  if (std::fabs(r) < 9e15) return platform::IntToStr(static_cast<std::int64_t>(r));
  return platform::FloatToStr(r);
}

// NaN fails both comparisons and is written by FloatToStr.
std::string WholeCodeText(double Code) {
  // -2^63 is a 64-bit integer, 2^63 is not.
  if (Code >= -0x1p63 && Code < 0x1p63) return platform::IntToStr(static_cast<std::int64_t>(Code));
  return platform::FloatToStr(Code);
}

// The map keys merge values that round to the same text (1.6 and 2.4 both become "2"); the second
// pass numbers the texts in the map's case-insensitive order, so each index equals the text's
// position in codes_.
TGroupCodes::TGroupCodes(const a1d& Values) {
  for (double v : Values) index_.emplace(FactorCodeText(v), 0);
  codes_.reserve(index_.size());
  for (auto& [text, i] : index_) {
    i = codes_.size();
    codes_.push_back(text);
  }
}

// Rounds the value exactly as the constructor did and looks up its text.
std::size_t TGroupCodes::IndexOf(double Value) const { return index_.find(FactorCodeText(Value))->second; }

// Sorting and then unique leaves the distinct rounded values in ascending order, and lower_bound
// finds each one's position: {3.2, 1, 2.9} gives Codes {1, 3} and Index {1, 0, 1}.
TNumericCodes NumericCodes(const a1d& Values) {
  TNumericCodes c;
  for (double v : Values) c.Codes.push_back(std::nearbyint(v));
  std::sort(c.Codes.begin(), c.Codes.end());
  c.Codes.erase(std::unique(c.Codes.begin(), c.Codes.end()), c.Codes.end());
  c.Index.reserve(Values.size());
  for (double v : Values)
    c.Index.push_back(static_cast<std::size_t>(
        std::lower_bound(c.Codes.begin(), c.Codes.end(), std::nearbyint(v)) - c.Codes.begin()));
  return c;
}

Extended TGroupMoments::SSWithin() const {
  Extended s = 0;
  for (Extended v : SSDev) s += v;
  return s;
}

// Empty groups are skipped because their Effect is NaN.
Extended TGroupMoments::SSBetween() const {
  Extended s = 0;
  for (std::size_t g = 0; g < Count.size(); ++g)
    if (Count[g] > 0) s += Count[g] * Effect[g] * Effect[g];
  return s;
}

Extended TGroupMoments::Variance(std::size_t g) const {
  return Count[g] < 2 ? kNaN : SSDev[g] / (Count[g] - 1);
}

// Every Group[i] must be below Groups. With empty Values every count is 0, every mean NaN, and N
// 0.
TGroupMoments GroupMoments(const a1d& Values, const std::vector<std::size_t>& Group, std::size_t Groups) {
  TGroupMoments m;
  m.Count.assign(Groups, 0);
  m.Mean.assign(Groups, kNaN);
  m.Effect.assign(Groups, kNaN);
  m.SSDev.assign(Groups, 0);
  if (Values.empty()) return m;
  // Subtracting the first value first turns 1000000000001 and 1000000000003 into 0 and 2 before
  // anything is summed.
  const Extended shift = Values[0];
  a1e sum(Groups, 0);
  Extended total = 0;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const Extended d = Values[i] - shift;
    m.Count[Group[i]] += 1;
    sum[Group[i]] += d;
    total += d;
  }
  m.N = static_cast<Extended>(Values.size());
  a1e shifted(Groups, 0);
  for (std::size_t g = 0; g < Groups; ++g)
    if (m.Count[g] > 0) shifted[g] = sum[g] / m.Count[g];
  Extended grand = total / m.N;
  // A second pass refines the means by the mean residual, then sums the squares about them.
  a1e resid(Groups, 0);
  Extended residTotal = 0;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const Extended d = Values[i] - shift;
    resid[Group[i]] += d - shifted[Group[i]];
    residTotal += d - grand;
  }
  // Adding the mean residual about the first-pass estimates corrects the rounding of the first
  // pass's sums; the group means get the same correction on the next lines.
  grand += residTotal / m.N;
  for (std::size_t g = 0; g < Groups; ++g)
    if (m.Count[g] > 0) shifted[g] += resid[g] / m.Count[g];
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const Extended d = Values[i] - shift;
    const Extended e = d - shifted[Group[i]];
    const Extended t = d - grand;
    m.SSDev[Group[i]] += e * e;
    m.SSTotal += t * t;
  }
  // The shift is added back to the means only; Effect is a difference of shifted values and needs
  // no shift.
  m.GrandMean = grand + shift;
  for (std::size_t g = 0; g < Groups; ++g) {
    if (m.Count[g] == 0) continue;
    m.Mean[g] = shifted[g] + shift;
    m.Effect[g] = shifted[g] - grand;
  }
  return m;
}

namespace {

// The sum-to-zero coded columns of one effect over the cells: for a factor of L levels, column c is 1 at level c,
// -1 at the last level and 0 elsewhere; an interaction's columns are the products of one column of each factor.
void AppendEffectColumns(const std::vector<std::vector<std::size_t>>& Index, const std::vector<std::size_t>& Levels,
                         const TEffect& Effect, a2d& X) {
  const std::size_t n = Index.empty() ? 0 : Index[0].size();
  // Starts from one column of ones and multiplies each existing column by each of the next
  // factor's L - 1 contrasts, so factors of 3 and 2 levels give 2 × 1 = 2 columns. A factor with
  // one level gives no columns at all.
  std::vector<a1d> product{a1d(n, 1.0)};
  for (std::size_t f : Effect) {
    std::vector<a1d> next;
    for (const a1d& base : product)
      for (std::size_t c = 0; c + 1 < Levels[f]; ++c) {
        a1d column(n);
        for (std::size_t i = 0; i < n; ++i) {
          const std::size_t level = Index[f][i];
          column[i] = base[i] * (level == c ? 1.0 : level + 1 == Levels[f] ? -1.0 : 0.0);
        }
        next.push_back(std::move(column));
      }
    product = std::move(next);
  }
  for (a1d& column : product) X.push_back(std::move(column));
}

// The weighted residual sum of squares of the cell means on a constant and the coded effects of Model, leaving
// out effect Skip.
Extended CellResidualSS(const a1d& Means, const a1d& Counts, const std::vector<std::vector<std::size_t>>& Index,
                        const std::vector<std::size_t>& Levels, const std::vector<TEffect>& Model, std::size_t Skip) {
  a2d x;
  for (std::size_t e = 0; e < Model.size(); ++e)
    if (e != Skip) AppendEffectColumns(Index, Levels, Model[e], x);
  // Coef[k], one past the effect coefficients, is used below as the constant.
  const TLeastSquaresFit fit = SolveLeastSquares(x, Means, Counts, true);
  // A failed fit aborts the analysis with the TOO_LOW_DATA text.
  if (fit.Failure != TFitFailure::None) throw std::runtime_error(GetLangText("TOO_LOW_DATA", true));
  const std::size_t k = x.size();
  Extended rss = 0;
  for (std::size_t i = 0; i < Means.size(); ++i) {
    Extended fitted = fit.Coef[k];
    for (std::size_t j = 0; j < k; ++j) fitted += fit.Coef[j] * x[j][i];
    const Extended e = Means[i] - fitted;
    rss += Counts[i] * e * e;
  }
  return rss;
}

}  // namespace

std::vector<Extended> TypeIIISumsOfSquares(const TGroupMoments& Cells, const std::vector<std::size_t>& Levels,
                                           const std::vector<TEffect>& Model, Extended& ResidualSS) {
  const std::size_t cells = Cells.Count.size();
  // Decodes cell g as a mixed-radix number whose last factor is the lowest digit: with Levels {2,
  // 3} and g = 4, factor 1 gets 4 % 3 = 1 and factor 0 gets 1 % 2 = 1.
  std::vector<std::vector<std::size_t>> index(Levels.size(), std::vector<std::size_t>(cells));
  for (std::size_t g = 0; g < cells; ++g)
    for (std::size_t f = Levels.size(), rest = g; f-- > 0; rest /= Levels[f]) index[f][g] = rest % Levels[f];
  // The cell means less the grand mean (found on the shifted values): the model has a constant, so the residual
  // sums of squares are those of the means, and a large common offset no longer costs the fit its digits.
  a1d means(cells), counts(cells);
  for (std::size_t g = 0; g < cells; ++g) {
    means[g] = static_cast<double>(Cells.Effect[g]);
    counts[g] = static_cast<double>(Cells.Count[g]);
  }
  // A Skip of Model.size() leaves out no effect, so this is the full model's fit.
  const Extended model = CellResidualSS(means, counts, index, Levels, Model, Model.size());
  ResidualSS = Cells.SSWithin() + model;
  std::vector<Extended> ss;
  for (std::size_t e = 0; e < Model.size(); ++e)
    ss.push_back(std::fmax(CellResidualSS(means, counts, index, Levels, Model, e) - model, Extended{0}));
  return ss;
}

Extended DifferenceSS(Extended SS, Extended Total) {
  // With Total 100 the cutoff is about 1.4e-12; any SS at or below it becomes 0.
  constexpr Extended kRounding = 64 * std::numeric_limits<double>::epsilon();
  if (std::isnan(SS)) return SS;
  return SS > kRounding * std::fabs(Total) ? SS : 0;
}

bool HasGroupsAndSpread(const a1d& Response, const std::vector<std::size_t>& LevelCounts) {
  // For an empty Response, any_of is false and the lambda is never called; an empty LevelCounts
  // satisfies all_of.
  const bool spread = std::any_of(Response.begin(), Response.end(), [&](double v) { return v != Response[0]; });
  const bool groups = std::all_of(LevelCounts.begin(), LevelCounts.end(), [](std::size_t n) { return n >= 2; });
  if (spread && groups) return true;
  MsgBoxKey("TOO_LOW_DATA", platform::MB_OK, platform::MB_ICONINFORMATION);
  return false;
}

void WriteAnovaLine(IOutBufSheet& out, const TAnovaLine& Line, TAnovaOrder Order, std::int32_t Row,
                    TFontStyles Style) {
  // Labels that are neither literal nor text are not written.
  if (Line.Label.IsLiteral())
    out.WriteLiteralText(0, Row, Line.Label.AsText(), Style, 0);
  else if (Line.Label.IsText())
    out.WriteText(0, Row, Line.Label.AsText(), Style, 0);
  auto number = [&](std::int32_t col, const std::optional<Extended>& v, bool percent) {
    if (v) out.WriteNumber(col, Row, *v, percent);
  };
  auto df = [&](std::int32_t col) {
    if (!Line.DF) return;
    const Extended d = *Line.DF;
    // The 9e15 bound keeps the conversion to a 64-bit integer exact; NaN and infinities go to
    // WriteNumber.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
      out.WriteInteger(col, Row, static_cast<std::int64_t>(d), false);
    else
      out.WriteNumber(col, Row, d, false);
  };
  if (Order == TAnovaOrder::SSThenDF) {
    number(1, Line.SS, false);
    df(2);
  } else {
    df(1);
    number(2, Line.SS, false);
  }
  number(3, Line.MS, false);
  number(4, Line.F, false);
  // p is the only value written with the percent flag set.
  number(5, Line.P, true);
  number(6, Line.FCrit, false);
  number(7, Line.Omega, false);
}

void WriteBlockTitle(IOutBufSheet& Out, const std::string& Title, std::uint8_t Border) {
  // The border and the bold style are set first because they apply to the next row written.
  Out.SetRowBorder(Border, 0, bsBottom);
  Out.SetNextFontStyle(fsBold);
  Out.WriteRow({"@6@" + Title}, 0, true);
}

void WriteBlockHead(IOutBufSheet& Out, const std::string& Title, const std::vector<TCellValue>& Headings) {
  WriteBlockTitle(Out, Title);
  // The headings row gets a thin border, unlike the title's default thick one.
  Out.SetRowBorder(1, 0, bsBottom);
  Out.SetNextAlign(haCenter);
  Out.WriteRow(Headings, 0, true);
}

}  // namespace numbra
