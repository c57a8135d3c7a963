#pragma once
// What the analysis-of-variance procedures share: the sorted code lists of their factors, group moments computed
// about the means (so that data sharing many leading digits keep their precision), arithmetic that gives NaN
// instead of a floating fault where a statistic is undefined, and the one writer of an ANOVA table line.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame/out_buf_sheet.h"
#include "numeric/arrays.h"
#include "platform/text.h"
#include "procedures/safe_stats.h"

namespace numbra {

using a1e = std::vector<Extended>;

// The decimal text of a rounded factor value ("3", "-2").
std::string FactorCodeText(double Value);

// The decimal text of a whole code (one of NumericCodes' Codes): its digits while it lies in the 64-bit integer
// range ("3", "10000000000000000"), else its general text as FloatToStr writes it ("1E308").
std::string WholeCodeText(double Code);

// The sorted list of the distinct code texts of a factor; a code's position is its group index. Texts compare
// without regard to case, so "10" sorts before "2".
class TGroupCodes {
 public:
  TGroupCodes() = default;
  explicit TGroupCodes(const a1d& Values);
  std::size_t Count() const { return codes_.size(); }
  std::size_t IndexOf(double Value) const;
  const a1s& Texts() const { return codes_; }
  const std::string& operator[](std::size_t i) const { return codes_[i]; }

 private:
  a1s codes_;
  std::map<std::string, std::size_t, platform::CaseInsensitiveLess> index_;
};

// The distinct rounded values of a column in ascending numeric order, and each value's position among them.
struct TNumericCodes {
  std::vector<double> Codes;
  std::vector<std::size_t> Index;  // per observation
};
TNumericCodes NumericCodes(const a1d& Values);

// Count, mean and sum of squared deviations about the mean of each group, with the grand mean and the total sum
// of squares about it. Every value is taken relative to the first one before anything is summed, and the squares
// are taken about the means, so values that share 12 leading digits keep their spread.
struct TGroupMoments {
  a1e Count;
  a1e Mean;    // NaN for an empty group
  a1e Effect;  // Mean - GrandMean, computed on the shifted values
  a1e SSDev;   // about the group mean
  Extended N = 0;
  Extended GrandMean = 0;
  Extended SSTotal = 0;
  Extended SSWithin() const;   // sum of SSDev
  Extended SSBetween() const;  // sum of Count * Effect^2
  Extended Sum(std::size_t g) const { return Count[g] * Mean[g]; }
  Extended Variance(std::size_t g) const;  // SSDev / (Count - 1), NaN below 2 values
};
TGroupMoments GroupMoments(const a1d& Values, const std::vector<std::size_t>& Group, std::size_t Groups);

// A main effect (one factor) or an interaction (several), by factor position.
using TEffect = std::vector<std::size_t>;

// Type III sums of squares of a crossed design whose every cell holds a case: for each effect of Model, the
// residual sum of squares of the model without that effect less that of the whole model. Each fit is a
// least-squares fit on a constant and the sum-to-zero coded effects (a factor of L levels gives L - 1 columns; an
// interaction the products of its factors' columns) by the regression core's QR. A model on the factors is fitted
// to the cell means less the grand mean, weighted by the cell counts, which gives the same residual sums of squares
// as the fit to the cases less the spread within the cells, whatever offset the data share. Cells are the moments
// of the cells in row-major order of the factors (the last factor varies fastest); Levels the factors' level counts.
// The whole model's residual sum of squares (the spread within the cells included) goes to ResidualSS.
std::vector<Extended> TypeIIISumsOfSquares(const TGroupMoments& Cells, const std::vector<std::size_t>& Levels,
                                           const std::vector<TEffect>& Model, Extended& ResidualSS);

// A sum of squares found as a difference of others is exact only to the rounding of the sums it came from: within
// a few units of the double's rounding of the table's total sum of squares it is 0, and it is never below 0.
// NaN stays NaN.
Extended DifferenceSS(Extended SS, Extended Total);

// An analysis needs at least two levels of every factor and responses that are not all equal; otherwise it shows
// "Cannot do the analysis. Check the data." and answers False.
bool HasGroupsAndSpread(const a1d& Response, const std::vector<std::size_t>& LevelCounts);

// One line of an ANOVA table; a cell left empty is not written, a NaN is written as a missing value.
struct TAnovaLine {
  TCellValue Label;
  std::optional<Extended> SS;
  std::optional<Extended> DF;
  std::optional<Extended> MS;
  std::optional<Extended> F;
  std::optional<Extended> P;
  std::optional<Extended> FCrit;
  std::optional<Extended> Omega;
};

// Column orders of the tables: label, SS, df, ... or label, df, SS, ...
enum class TAnovaOrder { SSThenDF, DFThenSS };

// Writes the line into Out at Row (relative to the current row): the label, then the cells in Order, followed by
// MS, F, p (with the probability flag), critical F and omega squared. The degrees of freedom are written as
// integers when they are whole. Style is the label's font style.
void WriteAnovaLine(IOutBufSheet& Out, const TAnovaLine& Line, TAnovaOrder Order, std::int32_t Row,
                    TFontStyles Style = 0);

// The title of a block written row by row: bold, merged across six columns, over a bottom border of weight
// Border (2 thick, 1 thin, 0 none).
void WriteBlockTitle(IOutBufSheet& Out, const std::string& Title, std::uint8_t Border = 2);

// The head of a table written row by row: its title as WriteBlockTitle writes it, then its column headings
// centred over a thin bottom border.
void WriteBlockHead(IOutBufSheet& Out, const std::string& Title, const std::vector<TCellValue>& Headings);

}  // namespace numbra
