/*
 * Implements the shared series helpers: a row's typed number, a pick-list index, a time series
 * with its gap check, the points 1 .. N, a two-pass mean, the beyond-range note and lag
 * differences. ReadTimeSeries reads with missing cells kept as NaN and runs the gap check on them.
 * Only when that check passes does it drop the blanks before the first and after the last value.
 */
#include "procedures/series_input.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <variant>

#include "frame/catalogue.h"
#include "frame/shared_types.h"
#include "frame/input_read.h"
#include "frame/messages.h"
#include "platform/locale.h"
#include "platform/message_box.h"

namespace numbra {

namespace {

// A reference that starts with '@' never counts as a typed number, even when it would convert; an
// empty one gives False.
bool IsTypedNumber(const std::string& Reference, long double& Value) {
  return !Reference.empty() && Reference[0] != '@' && platform::TryStrToFloat(Reference, Value);
}

// The gap check over the rows Rows, input row Row named by Reference.
bool SeriesHasNoGapIn(const std::vector<recSelSource>& Rows, const std::string& Reference, const a1d& Values) {
  const auto present = [](double v) { return !std::isnan(v); };
  const auto first = std::find_if(Values.begin(), Values.end(), present);
  // base() is one past the last present value. On an all-NaN series first is end and last is
  // begin, so max keeps the searched range empty.
  const auto last = std::find_if(Values.rbegin(), Values.rend(), present).base();
  // Example: [NaN, 1, NaN, NaN, 4, NaN] gives first at 1 and last at 5, so gap = 2, blanks = 2.
  const auto gap = std::find_if_not(first, std::max(first, last), present);
  if (gap >= last) return true;
  const auto position = static_cast<std::size_t>(gap - Values.begin());
  const auto blanks = std::count_if(gap, last, [](double v) { return std::isnan(v); });
  const recSelSource* row = FindSourceRow(Rows, Reference);
  // Without a matching source row the cell is named by its 1-based position.
  const std::string cell = row ? SourceCellAddress(*row, 0, position) : std::to_string(position + 1);
  MsgBoxText(FormatLangText("qnt.time.gap", {static_cast<std::int32_t>(blanks), cell}, true), "",
             platform::MB_ICONINFORMATION);
  return false;
}

void DropMissing(a1d& Values) {
  std::erase_if(Values, [](double v) { return std::isnan(v); });
}

}  // namespace

bool TypedNumber(const TRunContext& Context, std::size_t Row, long double& Value) {
  return IsTypedNumber(Context.Reference(Row), Value);
}

std::int32_t AdvOptItemIndex(const std::vector<TAdvOptValue>& Options, std::size_t Index, std::int32_t Default) {
  if (Index >= Options.size()) return Default;
  const TVariant& v = Options[Index].ItemIndex;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  // An item index stored as a double is truncated toward zero.
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int32_t>(*d);
  return Default;
}

bool ReadTimeSeries(const TRunContext& Context, std::size_t Row, a1d& Values, std::string& Name) {
  Context.ReadSeries(Row, Values, Name, true);
  // The gap check must come before DropMissing, which would close the gaps and hide them.
  if (!SeriesHasNoGap(Context, Row, Values)) return false;
  DropMissing(Values);
  return true;
}

bool SeriesHasNoGap(const TRunContext& Context, std::size_t Row, const a1d& Values) {
  return SeriesHasNoGapIn(Context.Rows, Context.Reference(Row), Values);
}

a1d PointNumbers(std::size_t N) {
  a1d x(N);
  for (std::size_t i = 0; i < N; ++i) x[i] = static_cast<double>(i + 1);
  return x;
}

TMeanAndSS MeanAndSS(const a1d& Values) {
  TMeanAndSS r;
  // An empty series leaves Mean and SS at zero rather than dividing by zero.
  if (Values.empty()) return r;
  Extended sum = 0;
  for (double v : Values) sum += v;
  r.Mean = sum / static_cast<Extended>(Values.size());
  for (double v : Values) r.SS += (v - r.Mean) * (v - r.Mean);
  return r;
}

std::string BeyondRangeText(const std::string& Figure) {
  return FormatLangText("qnt.beyond_range", {GetLangText(Figure, true)}, true);
}

void WriteBeyondRangeNote(IOutBufSheet& out, const std::string& Figure) {
  out.WriteText(0, 0, BeyondRangeText(Figure), fsItalic, 0);
  out.NextRow(1);
}

a1d LagDifferences(a1d Values, std::size_t Lag, std::size_t Passes) {
  for (std::size_t pass = 0; pass < Passes; ++pass) {
    // This is checked on every pass, so a series that becomes too short partway through yields an
    // empty result, not a partial one.
    if (Lag == 0 || Values.size() <= Lag) return {};
    // Runs from the end so that each value subtracts the not-yet-changed one before it. Example:
    // [1, 4, 9, 16] with lag 1 becomes [1, 3, 5, 7], and the erase leaves [3, 5, 7].
    for (std::size_t i = Values.size() - 1; i >= Lag; --i) Values[i] -= Values[i - Lag];
    Values.erase(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Lag));
  }
  return Values;
}

}  // namespace numbra
