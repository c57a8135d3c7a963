// The readers of the one-sample t-test (1002) and of the comparison of two means (1003): they collect the input
// rows themselves and then call the procedure.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>

#include "dialogs/compare_means.h"
#include "frame/catalogue.h"
#include "frame/globals.h"
#include "frame/lifetime.h"
#include "frame/messages.h"
#include "frame/nb_events.h"
#include "numeric/reliability.h"
#include "numeric/series_stats.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"
#include "procedures/means_tests.h"

namespace numbra {

namespace {

void InfoBox(const std::string& Key) { MsgBoxKey(Key, platform::MB_OK, platform::MB_ICONINFORMATION); }

// The values of an input row: a typed number gives one value, otherwise the row's picked column, its blank and
// text cells left out or, with KeepMissing, kept as NaN.
a1d NumberOrSeries(std::size_t Row, bool KeepMissing = false) {
  const std::string ref = RowReference(Row);
  long double number = 0;
  if (platform::TryStrToFloat(ref, number)) return {static_cast<double>(number)};
  a1d values;
  std::string name;
  OutBufIntf->ReadSeries(ref, values, name, false, KeepMissing);
  return values;
}

// The hypothesized means of the one-sample test: a typed number, or the picked cells in order with a blank or
// text cell kept as NaN, so that variable j always meets the j-th cell.
a1d HypothesizedMeans(std::size_t Row) { return NumberOrSeries(Row, true); }

// The first value of a summary row, or an error naming what is missing.
double FirstValue(std::size_t Row, const char* What, int Variable) {
  const a1d values = NumberOrSeries(Row);
  if (values.empty())
    throw std::runtime_error(platform::Format("CompareMeans:: no %s for variable #%d", {What, Variable}));
  return values.front();
}

void RequireTwo(std::size_t Count, int Variable) {
  if (Count < 2) throw std::runtime_error(platform::Format("CompareMeans:: n%d < 2", {Variable}));
}

// A variable given by its summary figures: mean, standard deviation and size from the three rows after First.
SData SummarySample(std::size_t First, int Variable) {
  SData s;
  s.Mean = FirstValue(First + 1, "mean", Variable);
  const double sd = FirstValue(First + 2, "standard deviation", Variable);
  const double n = std::trunc(FirstValue(First + 3, "sample size", Variable));
  if (!(n >= 2)) RequireTwo(0, Variable);
  if (!(n <= 2147483647.0)) throw std::runtime_error(platform::Format("CompareMeans:: n%d too large", {Variable}));
  if (!(sd >= 0))
    throw std::runtime_error(platform::Format("CompareMeans:: standard deviation %d < 0", {Variable}));
  s.Count = static_cast<std::int32_t>(n);
  s.StdDev = sd;
  s.Variance = static_cast<Extended>(sd) * sd;
  s.StdErr = sd / std::sqrt(n);
  s.Sum = s.Mean * n;
  s.Range = std::nan("");  // unknown: the G-criterion and its figures are NaN
  s.Name = FormatLangText("SERIES_N", {Variable}, true);
  return s;
}

// A variable given by its range; missing values kept when the pairs are matched afterwards.
SData RangeSample(std::size_t Row, int Variable, bool KeepMissing) {
  SData s;
  const std::string ref = RowReference(Row);
  std::string name;
  OutBufIntf->ReadSeries(ref, s.Values, name, LabelsInFirstRow, KeepMissing);
  s.Name = SeriesName(name, static_cast<std::size_t>(Variable - 1), TUnnamed::VarN, ref, false);
  return s;
}

}  // namespace

void TNBEvents::ReadOneSampleTTest(platform::Component*) {
  if (!OutBufIntf->IsAccepted()) return;
  a2d data;
  a1s names;
  if (!ReadColumnList(data, names, 1)) return;
  ArrayOfSData series = NamedSeries(data, names);
  a1d hyp = HypothesizedMeans(1);
  if (hyp.empty()) {
    ShowDataReadError();
    return;
  }
  if (hyp.size() > 1 && hyp.size() < series.size()) {
    InfoBox("qnt.ds.1s_ttest_arr2");
    return;
  }
  if (hyp.size() == 1) hyp.assign(series.size(), hyp.front());
  // A variable whose hypothesized cell holds no number cannot be tested.
  if (std::any_of(hyp.begin(), hyp.begin() + static_cast<std::ptrdiff_t>(series.size()),
                  [](double h) { return std::isnan(h); })) {
    ShowDataReadError();
    return;
  }
  QNTMethods.DoTTestSingle(series, hyp);
}

void TNBEvents::ReadTwoSampleTTest(platform::Component*) {
  if (!OutBufIntf->IsAccepted()) return;
  if (frmTTest == nullptr) return;
  const std::uint8_t testType = frmTTest->TestType();
  const bool summary1 = frmTTest->Variable(1).OnSummaryPage();
  const bool summary2 = frmTTest->Variable(2).OnSummaryPage();
  const bool paired = testType == kTTestPaired;
  SData s1, s2;
  Extended hypDiff = 0;
  try {
    if (paired && (summary1 || summary2)) {
      // The pairs are not in the summary figures.
      InfoBox("TTEST_WARN");
      return;
    }
    s1 = summary1 ? SummarySample(0, 1) : RangeSample(0, 1, paired);
    s2 = summary2 ? SummarySample(4, 2) : RangeSample(4, 2, paired);
    if (paired) {
      if (s1.Values.size() != s2.Values.size()) {
        InfoBox("TTEST_WARN");
        return;
      }
      RemoveMissingPairs(s1.Values, s2.Values);
    }
    for (auto [s, summary, v] : {std::tuple{&s1, summary1, 1}, std::tuple{&s2, summary2, 2}}) {
      if (summary) continue;
      RequireTwo(s->Values.size(), v);
      CalcDescriptiveStats(*s, 1, GlobalSignificanceLevel());
    }
    hypDiff = platform::StrToFloat(frmTTest->gsHypMeanDiff->Text());
  } catch (const std::exception& e) {
    MsgBoxAsIs(GetLangText("TTEST_LOW_DATA", true) + "\r\n" + e.what(), "", platform::MB_ICONINFORMATION);
    return;
  }
  const Extended alpha = platform::StrToFloat(frmTTest->cbAlpha->Caption());
  QNTMethods.DoCompareMeans(std::move(s1), std::move(s2), hypDiff, alpha, testType);
}

}  // namespace numbra
