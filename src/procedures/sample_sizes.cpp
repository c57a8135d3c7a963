#include "procedures/sample_sizes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "numeric/distributions.h"
#include "numeric/math_functions.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "procedures/input_rows.h"

namespace numbra {

namespace {

constexpr std::int64_t kMaxTrials = std::numeric_limits<std::int32_t>::max();

IOutBufSheet& Out() { return *SampSizeOut; }

// --- reading ----------------------------------------------------------------------------------------------

// The number of input row Row: its typed text as a number, else the first value of the range picked for it.
// False when neither gives a value. Whole numbers are parsed as integers and a picked value is truncated.
bool ReadRowNumber(std::size_t Row, bool Whole, Extended& Value) {
  const std::string text = RowReference(Row);
  if (Whole) {
    std::int32_t i = 0;
    if (platform::TryStrToInt(text, i)) {
      Value = i;
      return true;
    }
  } else if (platform::TryStrToFloat(text, Value)) {
    return true;
  }
  a1d values;
  if (!Out().ReadValues(TCellValue(text), values) || values.empty() || std::isnan(values[0])) return false;
  Value = Whole ? std::trunc(values[0]) : values[0];
  return true;
}

// Reads the rows in order; on the first row that gives no number shows the read error and returns False.
bool ReadRowNumbers(const std::vector<bool>& Whole, std::vector<Extended>& Values) {
  Values.assign(Whole.size(), 0);
  for (std::size_t i = 0; i < Whole.size(); ++i) {
    if (!ReadRowNumber(i, Whole[i], Values[i])) {
      MsgBoxKey("qnt.data.read_err", 0, platform::MB_ICONINFORMATION);
      return false;
    }
  }
  return true;
}

// A value outside the range its formula needs: the "qnt.param_err" box naming the row, and False.
bool Check(bool Valid, const std::string& CaptionKey, Extended Value) {
  if (!Valid) ShowParamError(CaptionKey, platform::FloatToStr(Value));
  return Valid;
}

// Whole numbers of the report outside the 32-bit range stay numbers.
TCellValue Count(Extended N) {
  if (std::fabs(N) <= static_cast<Extended>(std::numeric_limits<std::int64_t>::max()))
    return TCellValue(static_cast<std::int64_t>(N));
  return TCellValue(static_cast<double>(N));
}

// --- report pieces ----------------------------------------------------------------------------------------

void BeginReport(const std::string& SheetKey, const std::string& TitleKey) {
  Out().BeginSheet(6, "$" + SheetKey);
  Out().WriteTitle("$" + TitleKey, 0);
  Out().NextRow(1);
}

void Heading(const std::string& Key) {
  Out().SetRowBorder(1, 0, bsBottom);
  Out().SetNextFontStyle(fsBold);
  Out().WriteRow({TCellValue("$" + Key)}, 0, true);
}

void Row(const TCellValue& Label, const TCellValue& Value) { Out().WriteRow({Label, Value}, 0, true); }

void Border() { Out().SetRowBorder(1, 0, bsBottom); }

// "@VAL|@L% -- U%": an interval in percent with four decimals.
TCellValue PercentInterval(Extended Lower, Extended Upper) {
  return TCellValue("@VAL|@" + platform::Format("%.4f%% -- %.4f%%", Lower, Upper));
}

// "95% <text of Key>": the confidence in percent as used ("97.5%", "99.9%", never rounded to "98%" or "100%")
// before a catalogue text.
std::string LevelLabel(Extended Confidence, const std::string& Key) {
  return LevelPercentText(100 * Confidence) + "% " + GetLangText(Key, true);
}

// The confidence level row of 7001 and 7002: a fraction from 0.5 up to (not including) 1.
constexpr const char* kConfidenceKey = "qnt.pass.conf_level";
bool IsConfidence(Extended C) { return C >= 0.5L && C < 1; }

// A prevalence of 0 or 100 %: the survey size comes from the one-sided bound at the end that holds it.
bool IsBoundaryPrevalence(Extended P) { return P == 0 || P == 1; }

}  // namespace

// --- computation ------------------------------------------------------------------------------------------

TBinomialLimits BinomialLimits(double Confidence, std::int32_t N, std::int32_t K) {
  const double a = (1 - Confidence) / 2;
  TBinomialLimits r;
  r.Upper = K >= N ? 1.0 : bdtri(K, N, a);
  r.Lower = K > 0 ? bdtri(K - 1, N, 1 - a) : 0.0;
  return r;
}

TPercentLimits PercentLimits(double P, double D) {
  TPercentLimits r;
  r.Lower = std::max(0.0, (P - D) * 100);
  r.Upper = std::min(100.0, (P + D) * 100);
  return r;
}

Extended ZOfAlpha(bool OneSided, Extended Alpha) {
  return ndtri(static_cast<double>(OneSided ? 1 - Alpha : 1 - Alpha / 2));
}

void CaseControlSize(bool OneSided, bool Matched, CaseControlResult& Result, Extended Alpha,
                     Extended ControlsPerCase, Extended Power, Extended P0, Extended OddsRatio) {
  const Extended za = ZOfAlpha(OneSided, Alpha);
  const Extended zb = ndtri(static_cast<double>(Power));
  const Extended c = ControlsPerCase;
  const Extended p0 = P0;
  const Extended p1 = p0 * OddsRatio / (p0 * (OddsRatio - 1) + 1);
  if (Matched) {
    const Extended P = OddsRatio / (OddsRatio + 1);
    const Extended root = zb * std::sqrt(P * (1 - P)) + za / 2;
    Result.DiscordantPairs = std::ceil(root * root / ((P - 0.5L) * (P - 0.5L)));
    Result.DiscordanceProb = p0 * (1 - p1) + p1 * (1 - p0);
    Result.Pairs = std::ceil(Result.DiscordantPairs / Result.DiscordanceProb);
  } else {
    const Extended pbar = (p1 + c * p0) / (c + 1);
    const Extended s = za * std::sqrt((1 - pbar) * pbar * (1 / c + 1)) + zb * std::sqrt(p1 * (1 - p1) + p0 * (1 - p0) / c);
    Result.Cases = std::ceil(s * s / ((p1 - p0) * (p1 - p0)));
    Result.MeanExposure = pbar;
  }
}

std::int64_t MinTrialsToObserve(std::int32_t K, Extended P, Extended Level) {
  if (K < 1 || !(P > 0 && P <= 1) || !(Level < 1)) throw std::invalid_argument("MinTrialsToObserve: no such n");
  // The chance of at least K events in n trials grows with n: double n until it reaches Level, then bisect on
  // whole numbers, so the result is the least n that reaches it. The test takes the chance of fewer than K
  // events, I_(1-P)(n - K + 1, K), computed directly in extended precision against 1 - Level: near Level the
  // chance moves by far less than a double's resolution from one n to the next.
  const Extended missLevel = 1 - Level;
  auto reaches = [&](std::int64_t n) {
    return BetaLowerPair(static_cast<Extended>(n - K + 1), K, 1 - P, P) <= missLevel;
  };
  std::int64_t lo = K - 1;  // does not reach (fewer than K trials cannot show K events)
  std::int64_t hi = K;
  while (!reaches(hi)) {
    lo = hi;
    if (lo >= kMaxTrials) throw std::overflow_error(FormatLangText("qnt.pass.too_many_cases", {static_cast<int>(kMaxTrials)}, true));
    hi = std::min<std::int64_t>(2 * hi, kMaxTrials);
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (reaches(mid) ? hi : lo) = mid;
  }
  return hi;
}

std::int64_t PrevalenceSampleSize(Extended Confidence, Extended Population, Extended P, Extended D) {
  const Extended z = ndtri(static_cast<double>(1 - (1 - Confidence) / 2));
  Extended n = 0;
  if (!IsBoundaryPrevalence(P)) {
    const Extended b = z * z * P * (1 - P) / (D * D);
    n = Population > 0 ? Population * b / (b + Population - 1) : b;
  } else {
    n = std::log((1 - Confidence) / 2) / std::log(1 - D);
  }
  const Extended whole = std::ceil(n);
  return whole > static_cast<Extended>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::max()
             : static_cast<std::int64_t>(whole);
}

// --- reports ----------------------------------------------------------------------------------------------

void PassPrevSurvey(Extended Precision, Extended Prevalence, Extended Population, Extended Confidence) {
  if (Precision == 0) {
    MsgBoxText("Error: Precision cannot be equal to 0.", "", platform::MB_ICONINFORMATION);
    return;
  }
  if (!Check(Precision > 0 && Precision < 100, "qnt.pass.precision", Precision) ||
      !Check(Prevalence >= 0 && Prevalence <= 100, "qnt.pass.prev", Prevalence) ||
      !Check(Population >= 0, "qnt.pass.population", Population) ||
      !Check(IsConfidence(Confidence), kConfidenceKey, Confidence))
    return;
  const Extended P = Prevalence / 100;
  const Extended D = Precision / 100;
  const std::int64_t n = PrevalenceSampleSize(Confidence, Population, P, D);
  // With a prevalence of 0 (or 100 %) the size comes from a one-sided bound: the labels show its one-sided level,
  // while the limits are those of C (whose upper, or lower, bound is that one-sided bound).
  const Extended shown = IsBoundaryPrevalence(P) ? 1 - (1 - Confidence) / 2 : Confidence;
  const Extended k = std::floor(P * static_cast<Extended>(n) + 0.5L);
  const TPercentLimits limits = PercentLimits(static_cast<double>(P), static_cast<double>(D));
  // The exact interval is computed before the report begins, so an error in it leaves no partial report.
  const bool exactShown = Population == 0 && n < kMaxTrials;
  const TBinomialLimits exact = exactShown ? BinomialLimits(static_cast<double>(Confidence),
                                                            static_cast<std::int32_t>(n), static_cast<std::int32_t>(k))
                                           : TBinomialLimits{};
  BeginReport("qnt.pass.prevsurvey", "qnt.pass.prevsurvey");
  Heading("qnt.pass.assumptions");
  Row("$qnt.pass.precision", static_cast<double>(D * 100));
  Row("$qnt.pass.prev", static_cast<double>(P * 100));
  Row("$qnt.pass.popsize", Population == 0 ? TCellValue("@VAL|@$qnt.infinite") : Count(Population));
  Border();
  Row(LevelLabel(shown, "qnt.pass.cilimits"), PercentInterval(limits.Lower, limits.Upper));
  Out().NextRow(1);
  Heading("qnt.pass.estss");
  Row("n", Count(static_cast<Extended>(n)));
  if (exactShown) {
    Row("$qnt.pass.n_prev", Count(k));
    Border();
    Row(LevelLabel(shown, "qnt.pass.binex_ci"), PercentInterval(100 * exact.Lower, 100 * exact.Upper));
  }
}

void PassBinomCI(std::int32_t Observations, std::int32_t Successes, Extended Confidence) {
  if (Successes > Observations) {
    MsgBoxText(GetLangText("qnt.pass.succ_exceed", true), "", platform::MB_ICONINFORMATION);
    return;
  }
  if (!Check(Observations > 0, "qnt.nps.chi.total", Observations) ||
      !Check(Successes >= 0, "qnt.pass.N_succ", Successes) || !Check(IsConfidence(Confidence), kConfidenceKey, Confidence))
    return;
  const TBinomialLimits limits = BinomialLimits(static_cast<double>(Confidence), Observations, Successes);
  BeginReport("qnt.pass.binomci", "qnt.pass.binomci");
  Heading("qnt.pass.assumptions");
  Row("$qnt.pass.N_succ", Successes);
  Border();
  Row("$qnt.nps.chi.total", Observations);
  Out().SetRowBorder(2, 0, bsBottom);
  Out().NextRow(1);
  Out().SetRowBorder(2, 0, bsBottom);
  // An interval that reaches 0 or 1 is one-sided: it is labelled so, with its one-sided level; any other is
  // labelled two-sided.
  const bool twoSided = limits.Lower > 0 && limits.Upper < 1;
  const Extended level = twoSided ? Confidence : 1 - (1 - Confidence) / 2;
  Row(FormatLangText(twoSided ? "qnt.pass.binomexci_twosided" : "qnt.pass.binomexci_onesided",
                     {LevelPercentText(100 * level)}, true),
      PercentInterval(100 * limits.Lower, 100 * limits.Upper));
}

void PassObserveN(std::int32_t MinCases, Extended Level, Extended Prevalence) {
  if (!Check(MinCases >= 1, "qnt.pass.mincases", MinCases) ||
      !Check(Prevalence > 0 && Prevalence <= 100, "qnt.pass.prev", Prevalence) ||
      !Check(Level > 0 && Level < 1, "PROB", Level))
    return;
  const std::int64_t n = MinTrialsToObserve(MinCases, Prevalence / 100, Level);
  BeginReport("qnt.pass.observeN.short", "qnt.pass.observeN");
  Heading("qnt.pass.assumptions");
  Row("$qnt.pass.prev", static_cast<double>(Prevalence));
  Row("$qnt.pass.mincases", MinCases);
  Border();
  Row("$PROB", static_cast<double>(100 * Level));
  Out().NextRow(1);
  Heading("qnt.pass.estss");
  Border();
  Row("n", n);
}

void PassSSControlStudy(bool OneSided, bool Matched, Extended OddsRatio, Extended Exposed, Extended Power,
                        Extended ControlsPerCase, Extended Alpha) {
  // An odds ratio of 1 is no difference to detect, and exposures or a power of 0 % or 100 % have no finite size.
  if (!Check(OddsRatio > 0 && OddsRatio != 1, "qnt.pass.minoddsratio", OddsRatio) ||
      !Check(Exposed > 0 && Exposed < 100, "qnt.pass.percent_exposed", Exposed) ||
      !Check(Power > 0 && Power < 100, "qnt.testpower", Power) ||
      !Check(Matched || ControlsPerCase > 0, "qnt.pass.num_controls", ControlsPerCase))
    return;
  CaseControlResult r;
  CaseControlSize(OneSided, Matched, r, Alpha, ControlsPerCase, Power / 100, Exposed / 100, OddsRatio);
  BeginReport("qnt.pass.ss_casecontrol", "qnt.pass.ss_casecontrol");
  Heading("qnt.pass.assumptions");
  Row("$qnt.pass.minoddsratio", static_cast<double>(OddsRatio));
  Row("$qnt.pass.percent_exposed", static_cast<double>(Exposed));
  Row(OneSided ? "$qnt.pass.alpharisk_os" : "$qnt.pass.alpharisk", static_cast<double>(100 * Alpha));
  Row("$qnt.testpower", static_cast<double>(Power));
  if (Matched) {
    Border();
    Row("$qnt.pass.ed_pair_prob", static_cast<double>(100 * r.DiscordanceProb));
    Out().NextRow(1);
    Heading("qnt.pass.estss_np");
    Row("$qnt.pass.n_expdiscpairs", Count(r.DiscordantPairs));
    Row("$qnt.pass.n_pairs", Count(r.Pairs));
    Border();
    Row("$TOTAL", Count(2 * r.Pairs));
  } else {
    Row("$qnt.pass.num_controls", static_cast<double>(ControlsPerCase));
    Border();
    Row("$qnt.pass.total_ex", static_cast<double>(100 * r.MeanExposure));
    Out().NextRow(1);
    Heading("qnt.pass.estss");
    Row("$qnt.pass.num_cases", Count(r.Cases));
    Row("$qnt.pass.n_controls", static_cast<double>(ControlsPerCase * r.Cases));
    Out().NextRow(1);
    Border();
    Row("$TOTAL", static_cast<double>((ControlsPerCase + 1) * r.Cases));
  }
}

// --- procedures -------------------------------------------------------------------------------------------

namespace {

// A sample-size procedure: the numbers of its rows (Whole: those read as whole numbers), then Report on them as
// the guarded step Where, written through SampSizeOut.
void RunSampleSize(const std::string& Where, const std::vector<bool>& Whole,
                   const std::function<void(const std::vector<Extended>& Values)>& Report) {
  std::vector<Extended> v;
  RunProcedure(Out(), [&] { return ReadRowNumbers(Whole, v); }, {{Where, [&] { Report(v); }}});
}

}  // namespace

void TQNTMethods::DoPASS_PrevSurvey(platform::Component*) {
  RunSampleSize("qnt::DoPASS_PrevSurvey()", {false, false, false, false},
                [](const auto& v) { PassPrevSurvey(v[0], v[1], std::trunc(v[2]), v[3]); });
}

void TQNTMethods::DoPASS_BinomCI(platform::Component*) {
  RunSampleSize("qnt::DoPASS_BinomCI()", {true, true, false}, [](const auto& v) {
    PassBinomCI(static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[0]), v[2]);
  });
}

void TQNTMethods::DoPASS_ObserveN(platform::Component*) {
  RunSampleSize("qnt::DoPASS_ObserveN()", {false, true, false},
                [](const auto& v) { PassObserveN(static_cast<std::int32_t>(v[1]), v[2], v[0]); });
}

void TQNTMethods::DoPASS_SSControlStudy(platform::Component*) {
  RunSampleSize("qnt::DoPASS_SSControlStudy()", {false, false, false, false}, [](const auto& v) {
    PassSSControlStudy(AdvOptBool(0, false), AdvOptBool(1, false), v[0], v[1], v[2], v[3], ProcedureAlpha());
  });
}

// --- run handler content ----------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kTyped = skRequired;                        // R: a number to type (or a cell to pick)
constexpr std::uint32_t kTypedDefault = skRequired | skKeepChoices;  // K: the same, starting with a default

TInputRowSetup Row(std::uint32_t Kind, const char* CaptionKey, const char* Initial = "") {
  TInputRowSetup row;
  row.Kind = Kind;
  row.CaptionKey = CaptionKey;
  row.InitialReference = Initial;
  return row;
}

}  // namespace

const TProcedureSetup& SampleSizeSetup7001() {
  static const TProcedureSetup setup{7001,
                                     "qnt.pass.prevsurvey",
                                     "qnt.pass.prevsurvey",
                                     "qnt.pass.prevsurvey.descr",
                                     0,
                                     {Row(kTyped, "qnt.pass.precision"),
                                      Row(kTypedDefault, "qnt.pass.prev", "50"),
                                      Row(kTypedDefault, "qnt.pass.population", "0"),
                                      Row(kTypedDefault, kConfidenceKey, "0.95")},
                                     {},
                                     &TQNTMethods::DoPASS_PrevSurvey};
  return setup;
}

const TProcedureSetup& SampleSizeSetup7002() {
  static const TProcedureSetup setup{7002,
                                     "qnt.pass.binomci",
                                     "qnt.pass.binomci",
                                     "qnt.pass.binomci.descr",
                                     0,
                                     {Row(kTyped, "qnt.pass.N_succ"),
                                      Row(kTypedDefault, "qnt.nps.chi.total"),
                                      Row(kTypedDefault, kConfidenceKey, "0.95")},
                                     {},
                                     &TQNTMethods::DoPASS_BinomCI};
  return setup;
}

const TProcedureSetup& SampleSizeSetup7003() {
  static const TProcedureSetup setup{7003,
                                     "qnt.pass.observeN",
                                     "qnt.pass.observeN.short",
                                     "qnt.pass.observeN.descr",
                                     0,
                                     {Row(kTypedDefault, "qnt.pass.prev", "50"),
                                      Row(kTypedDefault, "qnt.pass.mincases"),
                                      Row(kTypedDefault, "PROB", "0.95")},
                                     {},
                                     &TQNTMethods::DoPASS_ObserveN};
  return setup;
}

const TProcedureSetup& SampleSizeSetup7004() {
  static const TProcedureSetup setup{7004,
                                     "qnt.pass.ss_casecontrol",
                                     "qnt.pass.ss_casecontrol",
                                     "qnt.pass.ss_casecontrol",
                                     0,
                                     {Row(kTypedDefault, "qnt.pass.minoddsratio"),
                                      Row(kTypedDefault, "qnt.pass.percent_exposed"),
                                      Row(kTypedDefault, "qnt.testpower", "90"),
                                      Row(kTypedDefault, "qnt.pass.num_controls", "1")},
                                     {{"qnt.onesided", TVariant(false), 0, {}},
                                      {"qnt.pass.matched_design", TVariant(false), 0, {}}},
                                     &TQNTMethods::DoPASS_SSControlStudy};
  return setup;
}

}  // namespace numbra
