/*
 * Holds the serial-date arithmetic (whole days since the epoch, the time of day as the fraction),
 * pattern formatting, and lenient parsing of date and time texts, and on top of these the typed
 * edit controls. TGSEditFramework owns the button area at the right edge and turns mouse and key
 * presses into ButtonClick calls, with an auto-repeat for spinners. TGSCustomEdit keeps a typed
 * value (integer, float or date-time) next to the text: typing sets Modified and Change parses it,
 * leaving parses and then re-formats, and each setter stores the value before FormatEditText
 * writes it back. SetEditAsString writes text under updating_, so a program write is never parsed
 * back as input.
 */
#include "dialogs/gs_edit.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

#include "dialogs/gs_calendar.h"
#include "frame/catalogue.h"
#include "frame/nb_events.h"
#include "platform/text.h"

namespace numbra {

using namespace numbra::platform;

// Defaults until a language is loaded; LoadCalendarTexts overwrites all three with the language's
// texts, falling back to these same words.
std::string CalendarTodayText = "Today";
std::string CalendarNoneText = "None";
std::string AutoText = "Automatic";
// The fixed locale (English, United States) starts its weeks on Sunday.
int FirstDayOfWeek = 6;
// When set, Today() takes its value, cut to a whole day, instead of the system clock.
std::function<double()> TodayHook;

// The language name is ignored; every text is looked up by its key.
void LoadCalendarTexts(const std::string&) {
  CalendarTodayText = GetLangText("CALENDAR_TODAY", true, "Today");
  CalendarNoneText = GetLangText("CALENDAR_NONE", true, "None");
  AutoText = GetLangText("AUTO_TEXT", true, "Automatic");
}

namespace {
// The hook list is constant-initialised (an empty vector), so adding to it while the library loads is safe.
const bool kCalendarTextsInstalled = [] {
  // Registered during static initialisation, so every later language load refreshes the texts.
  LanguageLoadedHooks.push_back([](const std::string& name) { LoadCalendarTexts(name); });
  return true;
}();

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Letters as the key filter and the date tokens see them: ASCII letters and every character beyond ASCII that is
// not a symbol of the Latin-1 block.
bool IsLetter(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  // Past the ASCII letters, everything below 0xC0 (controls, punctuation, Latin-1 symbols) is not
  // a letter; the multiplication and division signs are the only exclusions above it.
  if (c < 0xC0) return false;
  return c != 0xD7 && c != 0xF7;
}
// Works on UTF-8 bytes: any byte from 0x80 up counts as a letter, so a multibyte character stays
// inside one run of letters.
bool IsLetterByte(unsigned char c) { return std::isalpha(c) || c >= 0x80; }

// The plain text of a float: the shortest that reads back as V (to_chars), with the locale's decimal separator,
// so an edit keeps what was typed to the double's precision (1.834 stays 1.834, 0.004 stays 0.004). None for a
// value that is not finite.
std::optional<std::string> PlainFloatText(double V) {
  if (!std::isfinite(V)) return std::nullopt;
  char buf[32];
  // Maps -0.0 to 0.0 so the edit never shows "-0"; 32 bytes hold the longest shortest-form double.
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, V == 0 ? 0.0 : V);
  std::string text(buf, r.ptr);
  // Only the decimal point is replaced; an exponent such as "1e+300" keeps its letters.
  std::replace(text.begin(), text.end(), '.', CurrentFormatSettings().DecimalSeparator);
  return text;
}

// Serial day 0; 31 Dec 1899 is day 1.
const std::chrono::sys_days kDateEpoch = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};

// A run of digits as a number, saturating far beyond any date or time field.
int DigitValue(std::string_view digits) {
  long long v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    // Stops at the first step past the cap, so "99999999999" gives 1000000000 and a long run can
    // never overflow.
    if (v > 1000000000) return 1000000000;
  }
  return static_cast<int>(v);
}

struct Token {
  bool digits;
  std::string text;
};

// Runs of letters and runs of digits of the upper-cased text; everything else separates.
std::vector<Token> Tokenize(std::string_view s) {
  // Upper-casing first lets month names and AM/PM markers match in any case; "ab12,cd" gives the
  // tokens "AB", "12", "CD".
  std::string up = UpperCase(s);
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < up.size()) {
    unsigned char c = static_cast<unsigned char>(up[i]);
    if (std::isdigit(c)) {
      std::size_t j = i;
      while (j < up.size() && std::isdigit(static_cast<unsigned char>(up[j]))) ++j;
      out.push_back({true, up.substr(i, j - i)});
      i = j;
    } else if (IsLetterByte(c)) {
      std::size_t j = i;
      while (j < up.size() && IsLetterByte(static_cast<unsigned char>(up[j]))) ++j;
      out.push_back({false, up.substr(i, j - i)});
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

// Takes the tokens from position t up to the next run of digits, handing each run of letters on the way to
// OnLetters; answers that run of digits, or null at the end of the text.
template <class F>
const Token* NextDigitToken(const std::vector<Token>& tokens, std::size_t& t, F OnLetters) {
  while (t < tokens.size()) {
    const Token& tok = tokens[t++];
    // t is already past the returned token, so the next call goes on after it.
    if (tok.digits) return &tok;
    OnLetters(tok.text);
  }
  return nullptr;
}

// The distinct letters of `wanted` in their first order of appearance in the format (upper-cased).
std::string FieldOrder(std::string_view format, std::string_view wanted) {
  std::string order;
  for (char c : UpperCase(format))
    if (wanted.find(c) != std::string_view::npos && order.find(c) == std::string::npos) order += c;
  return order;
}

void RemoveLetter(std::string& order, char c) {
  auto pos = order.find(c);
  if (pos != std::string::npos) order.erase(pos, 1);
}

// Accepts only optional spaces or tabs, an optional sign, at least one digit and optional trailing
// blanks; any other character rejects the whole text.
bool ValidDecimalInteger(std::string_view s, std::int32_t& value) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  std::size_t end = i;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (end == digits || i != s.size()) return false;
  std::int64_t v = 0;
  for (std::size_t k = digits; k < end; ++k) {
    v = v * 10 + (s[k] - '0');
    // Stopping just past 2^32 keeps the 64-bit sum far from overflow; the exact range check
    // follows after the sign.
    if (v > (std::int64_t{1} << 32)) return false;
  }
  // start is in range here because at least one digit was found, and it holds the sign when there
  // is one.
  if (s[start] == '-') v = -v;
  // "-2147483648" passes and "2147483648" fails.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t SaturateInt32(long double v) {
  // Values at or beyond the 32-bit limits map to those limits instead of overflowing the cast.
  if (v >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Calendar arithmetic

bool TryEncodeDate(int Year, int Month, int Day, double& Date) {
  using namespace std::chrono;
  // Years are limited to 1..9999; ok() below also rejects a day past the month's end, such as 29
  // February in a common year.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1) return false;
  year_month_day ymd{year{Year}, month{static_cast<unsigned>(Month)}, day{static_cast<unsigned>(Day)}};
  if (!ymd.ok()) return false;
  // The day count from the epoch; the result is always a whole number.
  Date = static_cast<double>((sys_days{ymd} - kDateEpoch).count());
  return true;
}

double EncodeDate(int Year, int Month, int Day) {
  double d = 0;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

void DecodeDate(double Date, int& Year, int& Month, int& Day) {
  using namespace std::chrono;
  // Truncation is toward zero, so the time part is dropped and -0.5 decodes as day 0.
  const auto days = static_cast<long long>(std::trunc(Date));
  year_month_day ymd{kDateEpoch + std::chrono::days{days}};
  Year = static_cast<int>(ymd.year());
  Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, double& Time) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MSec < 0 || MSec > 999)
    return false;
  // 12:00:00.000 gives 0.5; 06:00 gives 0.25.
  Time = (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MSec) / 86400000.0;
  return true;
}

void DecodeTime(double Time, int& Hour, int& Minute, int& Second, int& MSec) {
  // The absolute fraction, so -1.25 decodes as 06:00 like 1.25.
  double frac = std::fabs(Time - std::trunc(Time));
  auto ms = static_cast<long long>(std::llround(frac * 86400000.0));
  // A fraction that rounds up to a full day stays at 23:59:59.999 instead of giving hour 24.
  if (ms >= 86400000) ms = 86399999;
  Hour = static_cast<int>(ms / 3600000);
  Minute = static_cast<int>(ms / 60000 % 60);
  Second = static_cast<int>(ms / 1000 % 60);
  MSec = static_cast<int>(ms % 1000);
}

double Today() {
  if (TodayHook) return std::trunc(TodayHook());
  std::time_t t = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX re-entrant form; the local calendar day decides the result.
  localtime_r(&t, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Letters are matched in any case, and each run of one letter is a single field whose length picks
// the form, e.g. "d" 7, "dd" 07, "ddd" the short weekday name.
std::string FormatDateTime(std::string_view Pattern, double Value, const FormatSettings& Settings) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(Value, year, month, day);
  DecodeTime(Value, hour, minute, second, msec);
  // Zero-pads to two digits: 7 gives "07", 12 stays "12".
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // A 12-hour clock when the pattern has an AM/PM marker outside quotes.
  bool twelve = false;
  {
    char quote = 0;
    // This first pass only looks for an AM/PM marker, so an hour field before the marker is
    // already shown on the 12-hour clock.
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
      char c = Pattern[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
        continue;
      }
      std::string rest = LowerCase(Pattern.substr(i, 5));
      if (rest.rfind("am/pm", 0) == 0 || rest.rfind("a/p", 0) == 0 || rest.rfind("ampm", 0) == 0) twelve = true;
    }
  }
  // Hours 0 and 12 both show as 12 on the 12-hour clock; 13 shows as 1.
  const int shown_hour = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
  // Weekday 0 = Sunday.
  const int weekday = static_cast<int>(
      std::chrono::weekday{kDateEpoch + std::chrono::days{static_cast<long long>(std::trunc(Value))}}.c_encoding());

  std::string out;
  bool after_hour = false;
  std::size_t i = 0;
  while (i < Pattern.size()) {
    char c = Pattern[i];
    char lc = AsciiUpper(c);
    std::size_t n = 1;
    while (i + n < Pattern.size() && AsciiUpper(Pattern[i + n]) == lc) ++n;
    if (c == '"' || c == '\'') {
      // A quoted part is copied without its quotes; an unclosed quote runs to the end, and i then
      // passes the end, which ends the loop.
      std::size_t end = Pattern.find(c, i + 1);
      if (end == std::string_view::npos) end = Pattern.size();
      out.append(Pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    switch (lc) {
      case 'D':
        if (n == 1) out += std::to_string(day);
        else if (n == 2) out += two(day);
        else if (n == 3) out += Settings.ShortDayNames[static_cast<std::size_t>(weekday)];
        else if (n == 4) out += Settings.LongDayNames[static_cast<std::size_t>(weekday)];
        else if (n == 5) out += FormatDateTime(Settings.ShortDateFormat, Value, Settings);
        else out += FormatDateTime(Settings.LongDateFormat, Value, Settings);
        after_hour = false;
        break;
      case 'M':
        // An "m" or "mm" right after an hour field is minutes: ':' does not clear after_hour, so
        // "hh:mm" shows minutes while "dd/mm" shows the month.
        if (after_hour && n <= 2) {
          out += n == 1 ? std::to_string(minute) : two(minute);
        } else if (n == 1) {
          out += std::to_string(month);
        } else if (n == 2) {
          out += two(month);
        } else if (n == 3) {
          out += Settings.ShortMonthNames[static_cast<std::size_t>(month - 1)];
        } else {
          out += Settings.LongMonthNames[static_cast<std::size_t>(month - 1)];
        }
        after_hour = false;
        break;
      case 'Y':
        // One or two y's give the last two digits (1905 shows "05"); three or more give the whole
        // year.
        out += n <= 2 ? two(year % 100) : std::to_string(year);
        after_hour = false;
        break;
      case 'H':
        out += n == 1 ? std::to_string(shown_hour) : two(shown_hour);
        after_hour = true;
        break;
      case 'N':
        out += n == 1 ? std::to_string(minute) : two(minute);
        after_hour = false;
        break;
      case 'S':
        out += n == 1 ? std::to_string(second) : two(second);
        after_hour = false;
        break;
      case 'Z':
        // "z" gives the milliseconds unpadded and "zzz" pads them to three digits, so 7 ms shows
        // "7" or "007".
        out += n >= 3 ? (msec < 10 ? "00" : msec < 100 ? "0" : "") + std::to_string(msec) : std::to_string(msec);
        after_hour = false;
        break;
      case 'T':
        // "t" is the short time format and "tt" or longer the long one.
        out += FormatDateTime(n == 1 ? Settings.ShortTimeFormat : Settings.LongTimeFormat, Value, Settings);
        after_hour = false;
        break;
      case 'A': {
        std::string rest = LowerCase(Pattern.substr(i, 5));
        // "ampm" takes the locale's texts; "am/pm" and "a/p" take the case of their first letter;
        // i skips the whole marker, so the run length n is not added.
        if (rest.rfind("ampm", 0) == 0) {
          out += hour < 12 ? Settings.TimeAMString : Settings.TimePMString;
          i += 4;
          continue;
        }
        if (rest.rfind("am/pm", 0) == 0) {
          std::string text = hour < 12 ? "am" : "pm";
          if (Pattern[i] == 'A') text = UpperCase(text);
          out += text;
          i += 5;
          continue;
        }
        if (rest.rfind("a/p", 0) == 0) {
          out += hour < 12 ? (Pattern[i] == 'A' ? "A" : "a") : (Pattern[i] == 'A' ? "P" : "p");
          i += 3;
          continue;
        }
        // A run of A's that starts no marker is copied as it stands.
        out.append(Pattern.substr(i, n));
        break;
      }
      case '/':
        // Each '/' or ':' becomes one locale separator.
        out.append(n, Settings.DateSeparator);
        break;
      case ':':
        out.append(n, Settings.TimeSeparator);
        break;
      default:
        out.append(Pattern.substr(i, n));
        break;
    }
    i += n;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Date and time texts

int MonthFromName(std::string_view Name, const FormatSettings& Settings) {
  // The name after a day number ("dd MMMM" without its first three characters) is the long name in this locale.
  for (int m = 1; m <= 12; ++m) {
    // Name must already be upper-cased, as the tokens are; both the short and the long name of a
    // month match, and -1 means no month.
    const auto k = static_cast<std::size_t>(m - 1);
    if (UpperCase(Settings.ShortMonthNames[k]) == Name || UpperCase(Settings.LongMonthNames[k]) == Name) return m;
  }
  return -1;
}
int MonthFromName(std::string_view Name) { return MonthFromName(Name, CurrentFormatSettings()); }

// -1 for morning, 1 for afternoon, 0 for neither; the plain A/P and AM/PM forms match besides the
// locale's texts.
int AmPmOf(std::string_view Token, const FormatSettings& Settings) {
  std::string t = UpperCase(Token);
  if (t.empty()) return 0;
  if (t == UpperCase(Settings.TimeAMString) || t == "AM" || t == "A") return -1;
  if (t == UpperCase(Settings.TimePMString) || t == "PM" || t == "P") return 1;
  return 0;
}
int AmPmOf(std::string_view Token) { return AmPmOf(Token, CurrentFormatSettings()); }

// Up to three runs of digits fill the fields in the short date format's order, a month name takes
// the month, and any field still unfilled keeps TodayValue's part. Example with "M/d/yyyy" and "25
// 7": 25 lands on M but is over 12, so it becomes the day; 7 then fills M, and the year stays this
// year. Empty text and an impossible date both give 0.
double ParseDateText(std::string_view S, const FormatSettings& Settings, double TodayValue) {
  std::string_view trimmed = S;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
  if (trimmed.empty()) return 0;

  const std::string full_order = FieldOrder(Settings.ShortDateFormat, "DMY");
  std::string order = full_order;
  int year, month, day;
  DecodeDate(TodayValue, year, month, day);
  const int current_year = year;

  std::vector<Token> tokens = Tokenize(trimmed);
  std::size_t t = 0;
  // A round with no digits left simply continues, so the loop always runs three times.
  for (int round = 0; round < 3; ++round) {
    const Token* digit = NextDigitToken(tokens, t, [&](const std::string& letters) {
      const int m = MonthFromName(letters, Settings);
      if (m > 0) {
        month = m;
        RemoveLetter(order, 'M');
      }
    });
    // Once all three fields are filled, later numbers are ignored, though month names in between
    // still set the month.
    if (!digit || order.empty()) continue;
    const int n = DigitValue(digit->text);
    char field;
    // A number over 999 is always the year, wherever it stands.
    if (n > 999)
      field = 'Y';
    else {
      field = order.front();
      if (n > 12 && field != 'Y') field = 'D';
    }
    if (field == 'Y') year = n;
    else if (field == 'M') month = n;
    else day = n;
    RemoveLetter(order, field);
  }

  // A month past 12 becomes the day when the day fits as a month; otherwise the month falls back
  // to 1.
  if (month > 12) {
    if (day > 12)
      month = 1;
    else
      std::swap(day, month);
  }
  if (year < 100) {
    // The locale's two-digit-year rule: the century that puts the year at most 50 years before this one.
    const int base = current_year - 50;
    year += base / 100 * 100;
    if (year < base) year += 100;
  }
  double date = 0;
  // An impossible combination such as day 31 of a 30-day month gives 0, which the date edit shows
  // as no date.
  return TryEncodeDate(year, month, day, date) ? date : 0;
}

double ParseDateText(std::string_view S) { return ParseDateText(S, CurrentFormatSettings(), Today()); }

// Numbers fill the fields in the long time format's order, where "m" and "n" both mean minutes;
// the first letters that form an AM/PM marker decide the half of the day, and later markers are
// ignored.
double ParseTimeText(std::string_view S, const FormatSettings& Settings) {
  std::string order = FieldOrder(Settings.LongTimeFormat, "HMNSZ");
  int hour = 0, minute = 0, second = 0, msec = 0, marker = 0;
  std::vector<Token> tokens = Tokenize(S);
  std::size_t t = 0;
  for (int round = 0; round < 4; ++round) {
    const Token* digit = NextDigitToken(tokens, t, [&](const std::string& letters) {
      if (marker == 0) marker = AmPmOf(letters, Settings);
    });
    if (!digit) break;
    // Numbers past the format's last field are read and ignored.
    if (order.empty()) continue;
    const int n = DigitValue(digit->text);
    switch (order.front()) {
      case 'H': hour = n; break;
      case 'M':
      case 'N': minute = n; break;
      case 'S': second = n; break;
      default: msec = n; break;
    }
    order.erase(0, 1);
  }
  // Twelve o'clock with a marker: 12 AM is midnight, 12 PM noon.
  if (marker > 0 && hour >= 1 && hour <= 11) hour += 12;
  if (marker < 0 && hour == 12) hour = 0;
  while (hour > 23) hour -= 24;
  if (minute >= 60) minute = 0;
  if (second >= 60) second = 0;
  while (msec >= 1000) msec /= 10;
  double time = 0;
  return TryEncodeTime(hour, minute, second, msec, time) ? time : 0;
}

double ParseTimeText(std::string_view S) { return ParseTimeText(S, CurrentFormatSettings()); }

// ---------------------------------------------------------------------------------------------------------------
// TGSEditFramework

TGSEditFramework::TGSEditFramework(Component* owner, Control* parent) : Edit(owner, parent) {
  SetClassName("TGSEditFramework");
}

// Cancels a pending repeat callback, whose lambda holds this pointer.
TGSEditFramework::~TGSEditFramework() { StopRepeat(); }

void TGSEditFramework::SetEditButton(TGSEditButton Button) { edit_button_ = Button; }

// A negative indent counts as 0.
void TGSEditFramework::SetIndent(int I) { indent_ = std::max(0, I); }

void TGSEditFramework::SetAlignment(TextAlignment A) { Alignment = A; }

// The indent applies only on the side the text is aligned to; centred text gets it on both sides.
int TGSEditFramework::MarginLeft() const { return Alignment == taRightJustify ? 0 : indent_; }
int TGSEditFramework::MarginRight() const { return Alignment == taLeftJustify ? 0 : indent_; }

void TGSEditFramework::SetPrompt(std::string S) { prompt_ = std::move(S); }

// The prompt replaces the text only while the edit is empty and not focused, so the user never
// edits the prompt itself.
bool TGSEditFramework::PromptShown() const { return Text().empty() && !Focused() && !prompt_.empty(); }

std::string TGSEditFramework::ShownText() const { return PromptShown() ? prompt_ : Text(); }

int TGSEditFramework::ButtonAreaWidth() const {
  switch (edit_button_) {
    case ebNone: return 0;
    case ebExtra: return 2 * kScrollBarWidth;  // themed push button
    default: return kScrollBarWidth;
  }
}

// The counter starts at -10: below 20 only every fifth tick clicks, up to Limit every second tick,
// and past Limit every tick, so a held spinner speeds up.
bool TGSEditFramework::RepeatTickSkipped(int Counter, int Limit) {
  if (Counter < 20) return Counter % 5 != 0;
  if (Counter <= Limit) return Counter % 2 != 0;
  return false;
}

namespace {
std::uint8_t StateBit(TGSButtonType b) { return static_cast<std::uint8_t>(1u << b); }
}  // namespace

void TGSEditFramework::PressButton(TGSButtonType Button, bool ByKey) {
  // esInHandler blocks a second press while a click handler is still running.
  if (edit_button_ == ebNone || (state_ & esInHandler)) return;
  // A press counts only when its kind belongs to the edit's button, e.g. bsCombo does nothing on a
  // spinner.
  const bool matches = (edit_button_ == ebSpinner && (Button == bsUp || Button == bsDown)) ||
                       (edit_button_ == ebCombo && Button == bsCombo) ||
                       (edit_button_ == ebExtra && Button == bsExtra);
  if (!matches) return;
  ReleaseButton();
  state_ |= StateBit(Button);
  pressed_by_mouse_ = !ByKey;
  if (edit_button_ == ebSpinner) {
    // Starting at -10 makes the first repeat click wait until the counter reaches -5.
    repeat_counter_ = -10;
    repeat_timer_ = VirtualClock::Instance().Schedule(50, [this] { RepeatTick(); });
  }
  state_ |= esInHandler;
  // The guard clears esInHandler on every way out of ButtonClick, including an exception.
  struct Done {
    std::uint8_t& state;
    ~Done() { state &= static_cast<std::uint8_t>(~esInHandler); }
  } done{state_};
  ButtonClick(Button);
  // A key press clicks once and releases at once; a mouse press stays down until MouseUp.
  if (ByKey) ReleaseButton();
}

void TGSEditFramework::ReleaseButton() {
  StopRepeat();
  state_ &= static_cast<std::uint8_t>(~(esUp | esDown | esCombo | esExtra));
  pressed_by_mouse_ = false;
}

void TGSEditFramework::StopRepeat() {
  if (repeat_timer_) VirtualClock::Instance().Cancel(repeat_timer_);
  repeat_timer_ = 0;
}

void TGSEditFramework::RepeatTick() {
  ++repeat_counter_;
  if (RepeatTickSkipped(repeat_counter_)) return;
  // Each unskipped tick clicks the held spinner half; once neither half is held, the timer is
  // cancelled.
  if (state_ & esUp)
    ButtonClick(bsUp);
  else if (state_ & esDown)
    ButtonClick(bsDown);
  else
    StopRepeat();
}

void TGSEditFramework::MouseDown(int X, int Y) {
  const int area = ButtonAreaWidth();
  // Only a press inside the button strip at the right edge counts.
  if (area == 0 || X < Width - area || X >= Width) return;
  if (CanFocus() && !Focused()) SetFocus();
  TGSButtonType b = bsExtra;
  switch (edit_button_) {
    // A spinner's upper half steps up and its lower half down.
    case ebSpinner: b = Y < Height / 2 ? bsUp : bsDown; break;
    case ebCombo: b = bsCombo; break;
    default: b = bsExtra; break;
  }
  PressButton(b, false);
}

void TGSEditFramework::MouseUp() {
  // A key-started press has already been released, so only mouse presses are released here.
  if (pressed_by_mouse_) ReleaseButton();
}

void TGSEditFramework::KeyDown(std::uint16_t& key, std::uint8_t shift) {
  // Shift+Up/Down spins, Alt+Down drops the combo and Ctrl+Enter presses the extra button; the key
  // is zeroed so the base edit ignores it.
  if (edit_button_ == ebSpinner && (shift & ssShift) && (key == VK_UP || key == VK_DOWN)) {
    PressButton(key == VK_UP ? bsUp : bsDown, true);
    key = 0;
    return;
  }
  if (edit_button_ == ebCombo && (shift & ssAlt) && key == VK_DOWN) {
    PressButton(bsCombo, true);
    key = 0;
    return;
  }
  if (edit_button_ == ebExtra && (shift & ssCtrl) && key == VK_RETURN) {
    PressButton(bsExtra, true);
    key = 0;
    return;
  }
  Edit::KeyDown(key, shift);
}

void TGSEditFramework::DoExit() {
  // Focus lost while a click handler runs keeps the button state; the press path releases it
  // afterwards.
  if (!(state_ & esInHandler)) ReleaseButton();
  Edit::DoExit();
}

bool TGSEditFramework::ButtonClick(TGSButtonType Button) {
  bool def = true;
  // The handler can clear def to stop the edit's own action for this button.
  if (OnButton) OnButton(this, Button, def);
  return def;
}

// ---------------------------------------------------------------------------------------------------------------
// TGSCustomEdit

TGSCustomEdit::TGSCustomEdit(Component* owner, Control* parent) : TGSEditFramework(owner, parent) {
  SetClassName("TGSCustomEdit");
  // The default drop-down is the calendar pop-up; any other function with the same signature can
  // replace it.
  CalendarPopup = RunCalendarPopup;
}

void TGSCustomEdit::ApplyEditButton() {
  // Only with eoAutoButton: integers and floats get a spinner, dates a combo, and every other type
  // no button.
  if (!(options_ & eoAutoButton)) return;
  TGSEditButton b = ebNone;
  if (edit_type_ == etInteger || edit_type_ == etFloat)
    b = ebSpinner;
  else if (edit_type_ == etDate)
    b = ebCombo;
  TGSEditFramework::SetEditButton(b);
}

void TGSCustomEdit::SetEditButton(TGSEditButton Button) {
  // Choosing a different button by hand turns eoAutoButton off, so later type changes keep the
  // choice; choosing the same button keeps it on.
  if ((options_ & eoAutoButton) && Button != EditButton()) options_ &= static_cast<std::uint8_t>(~eoAutoButton);
  TGSEditFramework::SetEditButton(Button);
}

void TGSCustomEdit::SetEditType(TGSEditType T) {
  edit_type_ = T;
  ApplyEditButton();
  // Pending typed text is parsed under the new type, then shown in that type's form.
  ParseEditText(*this);
  FormatEditText(*this);
}

void TGSCustomEdit::SetOptions(std::uint8_t O) {
  options_ = O;
  ApplyEditButton();
  ParseEditText(*this);
  FormatEditText(*this);
}

void TGSCustomEdit::SetNumMin(double V) {
  num_min_ = V;
  ParseEditText(*this);
  FormatEditText(*this);
}

void TGSCustomEdit::SetNumMax(double V) {
  num_max_ = V;
  ParseEditText(*this);
  FormatEditText(*this);
}

void TGSCustomEdit::SetDisplayFormat(std::string F) {
  ParseEditText(*this);  // with the old pattern
  format_ = std::move(F);
  FormatEditText(*this);
}

void TGSCustomEdit::Clear() {
  // updating_ keeps Change from parsing the emptied text.
  updating_ = true;
  Edit::SetText({});
  updating_ = false;
  Modified = false;
  as_integer_ = 0;
  as_float_ = 0;
  date_time_ = 0;
}

void TGSCustomEdit::SetAsInteger(std::int32_t V) {
  Clear();
  // The limits apply as a double, then the value rounds half to even and saturates: with a maximum
  // of 10.5, setting 20 gives 10.
  as_integer_ = SaturateInt32(std::nearbyint(static_cast<long double>(ClampToLimits(*this, V))));
  edit_type_ = etInteger;
  ApplyEditButton();
  FormatEditText(*this);
}

void TGSCustomEdit::SetAsFloat(double V) {
  Clear();
  as_float_ = ClampToLimits(*this, V);
  edit_type_ = etFloat;
  ApplyEditButton();
  FormatEditText(*this);
}

double TGSCustomEdit::AsDate() const { return std::trunc(date_time_); }
double TGSCustomEdit::AsTime() const { return date_time_ - std::trunc(date_time_); }

// Unlike the number setters, no Clear and no limits: the whole value, time part included, is
// stored.
void TGSCustomEdit::SetAsDate(double V) {
  date_time_ = V;
  edit_type_ = etDate;
  ApplyEditButton();
  FormatEditText(*this);
}

void TGSCustomEdit::SetAsTime(double V) {
  date_time_ = V;
  edit_type_ = etTime;
  ApplyEditButton();
  FormatEditText(*this);
}

void TGSCustomEdit::SetAsString(std::string S) {
  Clear();
  edit_type_ = etString;
  ApplyEditButton();
  // The text is written as given, with no formatting.
  SetEditAsString(*this, S);
}

bool TGSCustomEdit::ButtonClick(TGSButtonType Button) {
  try {
    const bool def = TGSEditFramework::ButtonClick(Button);
    if (def) {
      if (Button == bsCombo)
        DropDown();
      else if (Button == bsExtra)
        ExtraButtonClick();
      else
        Spin(Button == bsUp);
    }
    return def;
  } catch (...) {  // nothing may throw into the event loop: the click counts as not handled
    return false;
  }
}

void TGSCustomEdit::DropDown() {
  // Only for dates on a form with a pop-up function; the pop-up starts on the date part, and a
  // choice replaces the whole value, dropping the time part.
  if (edit_type_ != etDate || ParentForm() == nullptr || !CalendarPopup) return;
  double date = AsDate();
  if (CalendarPopup(*this, date)) SetAsDate(date);
}

void TGSCustomEdit::Spin(bool Up) {
  if (edit_type_ == etInteger) {
    // The increment rounded (halves to even), at least 1.
    const long double rounded = std::nearbyint(static_cast<long double>(Increment));
    // A NaN increment steps by 1, and so does any increment that rounds below 1: 0.4 gives 1 and
    // 2.5 gives 2.
    const long long step = std::isnan(rounded) ? 1 : std::max<long long>(1, SaturateInt32(rounded));
    // The sum is taken in 64 bits, so stepping past the 32-bit maximum saturates instead of
    // wrapping.
    const long long next = static_cast<long long>(as_integer_) + (Up ? step : -step);
    SetAsInteger(SaturateInt32(static_cast<long double>(next)));
  } else if (edit_type_ == etFloat) {
    // Floats step by the raw increment; SetAsFloat then applies the limits.
    SetAsFloat(as_float_ + (Up ? Increment : -Increment));
  }
}

void TGSCustomEdit::ExtraButtonClick() {
  // The extra button does something only when the edit is a TGSEdit.
  if (auto* edit = dynamic_cast<TGSEdit*>(this)) ShowRangeSelector(edit, true);
}

void TGSCustomEdit::DoEnter() {
  if (EditEnterHook) EditEnterHook(this, this);
  FormatEditText(*this);  // the plain pattern while focused; the ordinary handling then selects it all
  TGSEditFramework::DoEnter();
}

void TGSCustomEdit::DoExit() {
  // leaving_ makes FormatEditText use the display format although the edit still has focus; the
  // guard clears it on every way out.
  leaving_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{leaving_};
  ReleaseButton();
  // Typed text becomes the value before the display format is applied, so the formatted text shows
  // what was typed.
  ParseEditText(*this);
  FormatEditText(*this);
  TGSEditFramework::DoExit();
}

bool TGSCustomEdit::KeyAccepted(char32_t Key) const {
  // Backspace, Enter and Escape always pass.
  if (Key == 8 || Key == 13 || Key == 27) return true;
  const auto& fs = CurrentFormatSettings();
  auto float_row = [&] {
    return Key == U'-' || IsDigit(Key) || Key == U'+' || Key == U'E' || Key == U'e' ||
           Key == static_cast<char32_t>(static_cast<unsigned char>(fs.DecimalSeparator));
  };
  switch (edit_type_) {
    case etInteger: return Key == U'-' || IsDigit(Key);
    case etFloat: return float_row();
    case etTime:
      // Time edits accept every non-letter and only the letters of AM and PM.
      if (!IsLetter(Key)) return true;
      return Key == U'A' || Key == U'a' || Key == U'M' || Key == U'm' || Key == U'P' || Key == U'p';
    // Date edits accept any key, as month names and the Today and None texts are typed in full.
    case etDate: return true;
    case etString:
      if (NoCheck) return true;
      // Plain strings take letters, the number characters and '$'; brackets are allowed only
      // without Range, ':' only with it, and the list separator only with both Range and
      // MultiRange.
      if (IsLetter(Key) || float_row() || Key == U'$') return true;
      if (!Range && (Key == U'(' || Key == U')')) return true;
      if (Range && Key == U':') return true;
      if (Range && MultiRange && Key == static_cast<char32_t>(static_cast<unsigned char>(fs.ListSeparator)))
        return true;
      return false;
  }
  return false;
}

void TGSCustomEdit::KeyPress(char32_t& key) {
  if (!KeyAccepted(key)) {
    // A rejected key is zeroed and never reaches the base edit.
    key = 0;
    return;
  }
  TGSEditFramework::KeyPress(key);
}

void TGSCustomEdit::Change() {
  // Text written by the program has updating_ set, so only the user's edits are parsed here.
  if (!updating_) ParseEditText(*this);
  TGSEditFramework::Change();
}

TGSEdit::TGSEdit(Component* owner, Control* parent) : TGSCustomEdit(owner, parent) { SetClassName("TGSEdit"); }

// ---------------------------------------------------------------------------------------------------------------
// Free operations

double ClampToLimits(const TGSCustomEdit& Edit, double X) {
  // With a minimum, NaN becomes the minimum; with only a maximum, NaN passes unchanged.
  if ((Edit.Options() & eoUseMin) && (std::isnan(X) || X < Edit.NumMin())) X = Edit.NumMin();
  if ((Edit.Options() & eoUseMax) && !std::isnan(X) && X > Edit.NumMax()) X = Edit.NumMax();
  return X;
}

void ParseEditText(TGSCustomEdit& Edit) {
  // Clearing Modified first makes repeated calls do nothing until the user types again.
  if (!Edit.Modified) return;
  Edit.Modified = false;
  const std::string text = Edit.Text();
  try {
    switch (Edit.edit_type_) {
      case etInteger: {
        // Each typed branch zeroes its value first, so text that does not parse leaves 0.
        Edit.as_integer_ = 0;
        std::int32_t i = 0;
        long double v = 0;
        // An exact integer text is taken as is; any other number text is read as a float, limited
        // and rounded half to even, so "2.5" gives 2.
        if (ValidDecimalInteger(text, i))
          v = i;
        else if (!TryStrToFloat(text, v))
          return;
        const double clamped = ClampToLimits(Edit, static_cast<double>(v));
        const double rounded = std::nearbyint(clamped);
        // The negated test also rejects NaN, which leaves the value at 0.
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return;
        Edit.as_integer_ = static_cast<std::int32_t>(rounded);
        break;
      }
      case etFloat: {
        Edit.as_float_ = 0;
        double v = 0;
        if (TryStrToFloat(text, v)) Edit.as_float_ = v;
        break;
      }
      case etTime: Edit.date_time_ = ParseTimeText(text); break;
      case etDate:
        // The None and Today texts match in any case; everything else goes through the date
        // parser.
        if (SameText(text, Edit.CalNone))
          Edit.date_time_ = 0;
        else if (SameText(text, Edit.CalToday))
          Edit.date_time_ = Today();
        else
          Edit.date_time_ = ParseDateText(text);
        break;
      case etString: break;
    }
  } catch (const std::exception&) {
    // A text that does not parse leaves the value cleared above, as for an unfinished entry.
  }
}

void FormatEditText(TGSCustomEdit& Edit) {
  // Strings are never re-formatted; their text is the value.
  if (Edit.edit_type_ == etString) return;
  std::string pattern = Edit.format_;
  const bool focused = Edit.Focused() && !Edit.leaving_;
  // With focus (and not leaving) or with no display format, each type gets its plain pattern, so
  // the user edits a simple form; "ddddd" is the short date format.
  if (pattern.empty() || focused) {
    switch (Edit.edit_type_) {
      case etInteger: pattern = "0"; break;
      case etFloat: pattern = "0.##"; break;
      case etTime: pattern = "t"; break;
      default: pattern = "ddddd"; break;
    }
  }
  const bool plain = Edit.format_.empty() || focused;
  std::string text;
  try {
    switch (Edit.edit_type_) {
      case etInteger: text = FormatFloat(pattern, Edit.as_integer_); break;
      case etFloat:
        // A plain float uses its shortest exact text; an infinite or NaN value falls back to the
        // pattern.
        if (const auto exact = plain ? PlainFloatText(Edit.as_float_) : std::nullopt) {
          text = *exact;
          break;
        }
        text = FormatFloat(pattern, Edit.as_float_);
        break;
      case etTime: text = FormatDateTime(pattern, Edit.date_time_, CurrentFormatSettings()); break;
      default:
        // Date 0 shows the None text instead of the epoch date.
        text = Edit.date_time_ == 0 ? Edit.CalNone
                                    : FormatDateTime(pattern, Edit.date_time_, CurrentFormatSettings());
        break;
    }
  } catch (...) {  // a value that cannot be formatted leaves the edit's text as it was
    return;
  }
  // SetEditAsString also clears Modified, so the formatted text is not parsed back, which would
  // lose digits a pattern such as "0.##" dropped.
  SetEditAsString(Edit, text);
}

void SetEditAsString(TGSCustomEdit& Edit, const std::string& S) {
  Edit.updating_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{Edit.updating_};
  // The qualified call avoids virtual dispatch to any override of SetText; updating_ keeps Change
  // from parsing, and the guard resets it even on an exception.
  Edit.platform::Edit::SetText(S);
  Edit.Modified = false;
}

void SaveEditBounds(TGSCustomEdit& Edit) {
  // Anchors are saved with the rectangle so RestoreEditBounds can set both back.
  Edit.SavedBounds = {Edit.Left, Edit.Top, Edit.Width, Edit.Height, Edit.Anchors};
}

void RestoreEditBounds(TGSCustomEdit& Edit) {
  const auto& b = Edit.SavedBounds;
  Edit.SetBounds(b.Left, b.Top, b.Width, b.Height);
  Edit.Anchors = b.Anchors;
}

void TriggerExtraButton(TGSCustomEdit& Edit) {
  // Does nothing unless the edit's button is the extra button.
  if (Edit.EditButton() == ebExtra) Edit.ExtraButtonClick();
}

}  // namespace numbra
