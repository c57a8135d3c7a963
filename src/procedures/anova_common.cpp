#include "procedures/anova_common.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/lifetime.h"
#include "numeric/distributions.h"
#include "numeric/float_faults.h"
#include "platform/locale.h"

namespace numbra {

namespace {
constexpr Extended kNaNE = std::numeric_limits<Extended>::quiet_NaN();
}  // namespace

std::string FactorCodeText(double Value) {
  const double r = std::nearbyint(Value);
  if (std::fabs(r) < 9e15) return platform::IntToStr(static_cast<std::int64_t>(r));
  return platform::FloatToStr(r);
}

TGroupCodes::TGroupCodes(const a1d& Values) {
  for (double v : Values) index_.emplace(FactorCodeText(v), 0);
  codes_.reserve(index_.size());
  for (auto& [text, i] : index_) {
    i = codes_.size();
    codes_.push_back(text);
  }
}

std::size_t TGroupCodes::IndexOf(double Value) const { return index_.find(FactorCodeText(Value))->second; }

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

Extended TGroupMoments::SSBetween() const {
  Extended s = 0;
  for (std::size_t g = 0; g < Count.size(); ++g)
    if (Count[g] > 0) s += Count[g] * Effect[g] * Effect[g];
  return s;
}

Extended TGroupMoments::Variance(std::size_t g) const {
  return Count[g] < 2 ? kNaNE : SSDev[g] / (Count[g] - 1);
}

TGroupMoments GroupMoments(const a1d& Values, const std::vector<std::size_t>& Group, std::size_t Groups) {
  TGroupMoments m;
  m.Count.assign(Groups, 0);
  m.Mean.assign(Groups, kNaNE);
  m.Effect.assign(Groups, kNaNE);
  m.SSDev.assign(Groups, 0);
  if (Values.empty()) return m;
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
  m.GrandMean = grand + shift;
  for (std::size_t g = 0; g < Groups; ++g) {
    if (m.Count[g] == 0) continue;
    m.Mean[g] = shifted[g] + shift;
    m.Effect[g] = shifted[g] - grand;
  }
  return m;
}

void WriteAnovaLine(const TAnovaLine& Line, TAnovaOrder Order, std::int32_t Row, TFontStyles Style) {
  IOutBufSheet& out = *OutBufIntf;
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
  number(5, Line.P, true);
  number(6, Line.FCrit, false);
  number(7, Line.Omega, false);
}

}  // namespace numbra
