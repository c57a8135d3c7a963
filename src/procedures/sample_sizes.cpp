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

// --- reading ----------------------------------------------------------------------------------------------

// The number of input row Row: its typed text as a number, else the first value of the range picked for it.
// False when neither gives a value. Whole numbers are parsed as integers and a picked value is truncated.
bool ReadRowNumber(const TRunContext& Context, std::size_t Row, bool Whole, Extended& Value) {
  const std::string text = Context.Reference(Row);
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
  if (!Context.ReadValues(Row, values) || values.empty() || std::isnan(values[0])) return false;
  Value = Whole ? std::trunc(values[0]) : values[0];
  return true;
}

// Reads the rows in order; on the first row that gives no number shows the read error and returns False.
bool ReadRowNumbers(const TRunContext& Context, const std::vector<bool>& Whole, std::vector<Extended>& Values) {
  Values.assign(Whole.size(), 0);
  for (std::size_t i = 0; i < Whole.size(); ++i) {
    if (!ReadRowNumber(Context, i, Whole[i], Values[i])) {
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

void BeginReport(IOutBufSheet& out, const std::string& SheetKey, const std::string& TitleKey) {
  out.BeginSheet(6, "$" + SheetKey);
  out.WriteTitle("$" + TitleKey, 0);
  out.NextRow(1);
}

void Heading(IOutBufSheet& out, const std::string& Key) {
  out.SetRowBorder(1, 0, bsBottom);
  out.SetNextFontStyle(fsBold);
  out.WriteRow({TCellValue("$" + Key)}, 0, true);
}

void Row(IOutBufSheet& out, const TCellValue& Label, const TCellValue& Value) {
  out.WriteRow({Label, Value}, 0, true);
}

void Border(IOutBufSheet& out) { out.SetRowBorder(1, 0, bsBottom); }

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

// The rule every sample size is found by: a requirement computed in floating point carries a few units of
// rounding, so a value within that of its bound (relative to their size) meets it. A size that is a whole number
// in exact arithmetic (154 / 0.4) is then not pushed one up by the rounding of its quotient, nor a level met with
// equality missed.
constexpr Extended kRoundingUnits = 4 * std::numeric_limits<double>::epsilon();
bool NotAbove(Extended Value, Extended Bound) {
  return Value <= Bound + kRoundingUnits * std::max(std::fabs(Value), std::fabs(Bound));
}

// The least whole number that is not below N (to rounding).
Extended LeastWhole(Extended N) {
  const Extended below = std::floor(N);
  return NotAbove(N, below) ? below : below + 1;
}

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

TCaseControlSize CaseControlSize(bool OneSided, bool Matched, Extended Alpha, Extended ControlsPerCase,
                                 Extended Power, Extended P0, Extended OddsRatio) {
  TCaseControlSize r;
  const Extended za = ZOfAlpha(OneSided, Alpha);
  const Extended zb = ndtri(static_cast<double>(Power));
  const Extended c = ControlsPerCase;
  const Extended p0 = P0;
  const Extended p1 = p0 * OddsRatio / (p0 * (OddsRatio - 1) + 1);
  if (Matched) {
    const Extended P = OddsRatio / (OddsRatio + 1);
    const Extended root = zb * std::sqrt(P * (1 - P)) + za / 2;
    r.DiscordantPairs = LeastWhole(root * root / ((P - 0.5L) * (P - 0.5L)));
    r.DiscordanceProb = p0 * (1 - p1) + p1 * (1 - p0);
    r.Pairs = LeastWhole(r.DiscordantPairs / r.DiscordanceProb);
  } else {
    const Extended pbar = (p1 + c * p0) / (c + 1);
    const Extended s = za * std::sqrt((1 - pbar) * pbar * (1 / c + 1)) + zb * std::sqrt(p1 * (1 - p1) + p0 * (1 - p0) / c);
    r.Cases = LeastWhole(s * s / ((p1 - p0) * (p1 - p0)));
    r.MeanExposure = pbar;
  }
  return r;
}

std::int64_t MinTrialsToObserve(std::int32_t K, Extended P, Extended Level) {
  if (K < 1 || !(P > 0 && P <= 1) || !(Level < 1)) throw std::invalid_argument("MinTrialsToObserve: no such n");
  // The chance of at least K events in n trials grows with n: double n until it reaches Level, then bisect on
  // whole numbers, so the result is the least n that reaches it. The test takes the chance of fewer than K
  // events, I_(1-P)(n - K + 1, K), computed directly in extended precision against 1 - Level: near Level the
  // chance moves by far less than a double's resolution from one n to the next.
  const Extended missLevel = 1 - Level;
  auto reaches = [&](std::int64_t n) {
    return NotAbove(BetaLowerPair(static_cast<Extended>(n - K + 1), K, 1 - P, P), missLevel);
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
  const Extended whole = LeastWhole(n);
  return whole > static_cast<Extended>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::max()
             : static_cast<std::int64_t>(whole);
}

TPrevalenceSurvey PrevalenceSurvey(const TPrevalenceSurveyInput& In) {
  TPrevalenceSurvey r;
  r.P = In.Prevalence / 100;
  r.D = In.Precision / 100;
  r.N = PrevalenceSampleSize(In.Confidence, In.Population, r.P, r.D);
  // With a prevalence of 0 (or 100 %) the size comes from a one-sided bound: the labels show its one-sided level,
  // while the limits are those of C (whose upper, or lower, bound is that one-sided bound).
  r.ShownLevel = IsBoundaryPrevalence(r.P) ? 1 - (1 - In.Confidence) / 2 : In.Confidence;
  r.Expected = std::floor(r.P * static_cast<Extended>(r.N) + 0.5L);
  r.Limits = PercentLimits(static_cast<double>(r.P), static_cast<double>(r.D));
  r.ExactShown = In.Population == 0 && r.N < kMaxTrials;
  if (r.ExactShown)
    r.Exact = BinomialLimits(static_cast<double>(In.Confidence), static_cast<std::int32_t>(r.N),
                             static_cast<std::int32_t>(r.Expected));
  return r;
}

TBinomialInterval BinomialInterval(const TBinomialIntervalInput& In) {
  TBinomialInterval r;
  r.Limits = BinomialLimits(static_cast<double>(In.Confidence), In.Observations, In.Successes);
  // An interval that reaches 0 or 1 is one-sided, with its one-sided level; any other is two-sided.
  r.TwoSided = r.Limits.Lower > 0 && r.Limits.Upper < 1;
  r.Level = r.TwoSided ? In.Confidence : 1 - (1 - In.Confidence) / 2;
  return r;
}

TTrialsToObserve TrialsToObserve(const TObserveInput& In) {
  return {MinTrialsToObserve(In.MinCases, In.Prevalence / 100, In.Level)};
}

TCaseControlSize CaseControlSize(const TCaseControlInput& In) {
  return CaseControlSize(In.OneSided, In.Matched, In.Alpha, In.ControlsPerCase, In.Power / 100, In.Exposed / 100,
                         In.OddsRatio);
}

// --- checks and reports -----------------------------------------------------------------------------------

namespace {

// Each check shows the box of the first value outside its range and returns False; it runs inside the guarded
// step, before the computation.

bool CheckPrevalenceSurvey(const TPrevalenceSurveyInput& In) {
  if (In.Precision == 0) {
    MsgBoxText("Error: Precision cannot be equal to 0.", "", platform::MB_ICONINFORMATION);
    return false;
  }
  return Check(In.Precision > 0 && In.Precision < 100, "qnt.pass.precision", In.Precision) &&
         Check(In.Prevalence >= 0 && In.Prevalence <= 100, "qnt.pass.prev", In.Prevalence) &&
         Check(In.Population >= 0, "qnt.pass.population", In.Population) &&
         Check(IsConfidence(In.Confidence), kConfidenceKey, In.Confidence);
}

void WritePrevalenceSurvey(IOutBufSheet& out, const TPrevalenceSurveyInput& In, const TPrevalenceSurvey& R) {
  BeginReport(out, "qnt.pass.prevsurvey", "qnt.pass.prevsurvey");
  Heading(out, "qnt.pass.assumptions");
  Row(out, "$qnt.pass.precision", static_cast<double>(R.D * 100));
  Row(out, "$qnt.pass.prev", static_cast<double>(R.P * 100));
  Row(out, "$qnt.pass.popsize", In.Population == 0 ? TCellValue("@VAL|@$qnt.infinite") : Count(In.Population));
  Border(out);
  Row(out, LevelLabel(R.ShownLevel, "qnt.pass.cilimits"), PercentInterval(R.Limits.Lower, R.Limits.Upper));
  out.NextRow(1);
  Heading(out, "qnt.pass.estss");
  Row(out, "n", Count(static_cast<Extended>(R.N)));
  if (R.ExactShown) {
    Row(out, "$qnt.pass.n_prev", Count(R.Expected));
    Border(out);
    Row(out, LevelLabel(R.ShownLevel, "qnt.pass.binex_ci"), PercentInterval(100 * R.Exact.Lower, 100 * R.Exact.Upper));
  }
}

bool CheckBinomialInterval(const TBinomialIntervalInput& In) {
  if (In.Successes > In.Observations) {
    MsgBoxText(GetLangText("qnt.pass.succ_exceed", true), "", platform::MB_ICONINFORMATION);
    return false;
  }
  return Check(In.Observations > 0, "qnt.nps.chi.total", In.Observations) &&
         Check(In.Successes >= 0, "qnt.pass.N_succ", In.Successes) &&
         Check(IsConfidence(In.Confidence), kConfidenceKey, In.Confidence);
}

void WriteBinomialInterval(IOutBufSheet& out, const TBinomialIntervalInput& In, const TBinomialInterval& R) {
  BeginReport(out, "qnt.pass.binomci", "qnt.pass.binomci");
  Heading(out, "qnt.pass.assumptions");
  Row(out, "$qnt.pass.N_succ", In.Successes);
  Border(out);
  Row(out, "$qnt.nps.chi.total", In.Observations);
  out.SetRowBorder(2, 0, bsBottom);
  out.NextRow(1);
  out.SetRowBorder(2, 0, bsBottom);
  Row(out,
      FormatLangText(R.TwoSided ? "qnt.pass.binomexci_twosided" : "qnt.pass.binomexci_onesided",
                     {LevelPercentText(100 * R.Level)}, true),
      PercentInterval(100 * R.Limits.Lower, 100 * R.Limits.Upper));
}

bool CheckObserve(const TObserveInput& In) {
  return Check(In.MinCases >= 1, "qnt.pass.mincases", In.MinCases) &&
         Check(In.Prevalence > 0 && In.Prevalence <= 100, "qnt.pass.prev", In.Prevalence) &&
         Check(In.Level > 0 && In.Level < 1, "PROB", In.Level);
}

void WriteTrialsToObserve(IOutBufSheet& out, const TObserveInput& In, const TTrialsToObserve& R) {
  BeginReport(out, "qnt.pass.observeN.short", "qnt.pass.observeN");
  Heading(out, "qnt.pass.assumptions");
  Row(out, "$qnt.pass.prev", static_cast<double>(In.Prevalence));
  Row(out, "$qnt.pass.mincases", In.MinCases);
  Border(out);
  Row(out, "$PROB", static_cast<double>(100 * In.Level));
  out.NextRow(1);
  Heading(out, "qnt.pass.estss");
  Border(out);
  Row(out, "n", R.N);
}

// An odds ratio of 1 is no difference to detect, and exposures or a power of 0 % or 100 % have no finite size.
bool CheckCaseControl(const TCaseControlInput& In) {
  return Check(In.OddsRatio > 0 && In.OddsRatio != 1, "qnt.pass.minoddsratio", In.OddsRatio) &&
         Check(In.Exposed > 0 && In.Exposed < 100, "qnt.pass.percent_exposed", In.Exposed) &&
         Check(In.Power > 0 && In.Power < 100, "qnt.testpower", In.Power) &&
         Check(In.Matched || In.ControlsPerCase > 0, "qnt.pass.num_controls", In.ControlsPerCase);
}

void WriteCaseControlSize(IOutBufSheet& out, const TCaseControlInput& In, const TCaseControlSize& R) {
  BeginReport(out, "qnt.pass.ss_casecontrol", "qnt.pass.ss_casecontrol");
  Heading(out, "qnt.pass.assumptions");
  Row(out, "$qnt.pass.minoddsratio", static_cast<double>(In.OddsRatio));
  Row(out, "$qnt.pass.percent_exposed", static_cast<double>(In.Exposed));
  Row(out, In.OneSided ? "$qnt.pass.alpharisk_os" : "$qnt.pass.alpharisk", static_cast<double>(100 * In.Alpha));
  Row(out, "$qnt.testpower", static_cast<double>(In.Power));
  if (In.Matched) {
    Border(out);
    Row(out, "$qnt.pass.ed_pair_prob", static_cast<double>(100 * R.DiscordanceProb));
    out.NextRow(1);
    Heading(out, "qnt.pass.estss_np");
    Row(out, "$qnt.pass.n_expdiscpairs", Count(R.DiscordantPairs));
    Row(out, "$qnt.pass.n_pairs", Count(R.Pairs));
    Border(out);
    Row(out, "$TOTAL", Count(2 * R.Pairs));
  } else {
    Row(out, "$qnt.pass.num_controls", static_cast<double>(In.ControlsPerCase));
    Border(out);
    Row(out, "$qnt.pass.total_ex", static_cast<double>(100 * R.MeanExposure));
    out.NextRow(1);
    Heading(out, "qnt.pass.estss");
    Row(out, "$qnt.pass.num_cases", Count(R.Cases));
    Row(out, "$qnt.pass.n_controls", static_cast<double>(In.ControlsPerCase * R.Cases));
    out.NextRow(1);
    Border(out);
    Row(out, "$TOTAL", static_cast<double>((In.ControlsPerCase + 1) * R.Cases));
  }
}

// --- reading ----------------------------------------------------------------------------------------------

// Each reader takes the numbers of its rows in the order of the dialog (Whole: read as whole numbers); False
// after the read-error box.

bool ReadPrevalenceSurvey(const TRunContext& Context, TPrevalenceSurveyInput& In) {
  std::vector<Extended> v;
  if (!ReadRowNumbers(Context, {false, false, false, false}, v)) return false;
  In = {.Precision = v[0], .Prevalence = v[1], .Population = std::trunc(v[2]), .Confidence = v[3]};
  return true;
}

bool ReadBinomialInterval(const TRunContext& Context, TBinomialIntervalInput& In) {
  std::vector<Extended> v;
  if (!ReadRowNumbers(Context, {true, true, false}, v)) return false;
  In = {.Observations = static_cast<std::int32_t>(v[1]), .Successes = static_cast<std::int32_t>(v[0]),
        .Confidence = v[2]};
  return true;
}

bool ReadObserve(const TRunContext& Context, TObserveInput& In) {
  std::vector<Extended> v;
  if (!ReadRowNumbers(Context, {false, true, false}, v)) return false;
  In = {.MinCases = static_cast<std::int32_t>(v[1]), .Level = v[2], .Prevalence = v[0]};
  return true;
}

bool ReadCaseControl(const TRunContext& Context, TCaseControlInput& In) {
  std::vector<Extended> v;
  if (!ReadRowNumbers(Context, {false, false, false, false}, v)) return false;
  In = {.OneSided = AdvOptBool(Context.Options, 0, false),
        .Matched = AdvOptBool(Context.Options, 1, false),
        .OddsRatio = v[0],
        .Exposed = v[1],
        .Power = v[2],
        .ControlsPerCase = v[3],
        .Alpha = Context.Alpha};
  return true;
}

// A sample-size procedure: Read, then as the guarded step Where the check, the computation and the report of its
// record through the run's sink.
template <class TInput, class TResult>
void RunSampleSize(const TRunContext& Context, const std::string& Where,
                   bool (*Read)(const TRunContext&, TInput&), bool (*Accept)(const TInput&),
                   TResult (*Compute)(const TInput&), void (*Write)(IOutBufSheet&, const TInput&, const TResult&)) {
  TInput in;
  const auto report = [&] {
    if (Accept(in)) Write(Context.Out(), in, Compute(in));
  };
  RunProcedure(Context, [&] { return Read(Context, in); }, {{Where, report}});
}

}  // namespace

// --- procedures -------------------------------------------------------------------------------------------

void DoPASS_PrevSurvey(const TRunContext& Context) {
  RunSampleSize(Context, "qnt::DoPASS_PrevSurvey()", ReadPrevalenceSurvey, CheckPrevalenceSurvey, PrevalenceSurvey,
                WritePrevalenceSurvey);
}

void DoPASS_BinomCI(const TRunContext& Context) {
  RunSampleSize(Context, "qnt::DoPASS_BinomCI()", ReadBinomialInterval, CheckBinomialInterval, BinomialInterval,
                WriteBinomialInterval);
}

void DoPASS_ObserveN(const TRunContext& Context) {
  RunSampleSize(Context, "qnt::DoPASS_ObserveN()", ReadObserve, CheckObserve, TrialsToObserve,
                WriteTrialsToObserve);
}

void DoPASS_SSControlStudy(const TRunContext& Context) {
  TCaseControlSize (*compute)(const TCaseControlInput&) = CaseControlSize;
  RunSampleSize(Context, "qnt::DoPASS_SSControlStudy()", ReadCaseControl, CheckCaseControl, compute,
                WriteCaseControlSize);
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
                                     &DoPASS_PrevSurvey};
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
                                     &DoPASS_BinomCI};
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
                                     &DoPASS_ObserveN};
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
                                     &DoPASS_SSControlStudy};
  return setup;
}

}  // namespace numbra
