// Shown text of a value under a number format, as a spreadsheet displays it.
//
// Supported: "General"; digit placeholders 0 # ?; the decimal point; thousands separators (a comma between
// digit placeholders) and scaling (commas after the last digit placeholder); percent; scientific notation
// (E+ E- e+ e-); quoted literals, backslash escapes, "_x" (a space) and "*x" (ignored); colour and condition
// brackets (ignored); up to four sections separated by ";" (positive, negative, zero, text).
// Numbers are first rounded to 15 significant digits and then to the shown decimals, halves away from zero,
// so 2.675 under "0.00" shows 2.68 as in a spreadsheet.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spreadsheet.h"
#include "platform/text.h"

namespace numbra::platform {

namespace {

// A number as decimal digits: value = 0.d1d2d3... x 10^exp10 (digits without leading zeros).
struct Decimal {
  std::string digits;  // empty for zero
  int exp10 = 0;
};

Decimal ToDecimal(double v) {
  Decimal d;
  v = std::fabs(v);
  if (v == 0) return d;
  // 15 significant digits, as printf's "%.14e" gives them (to_chars rounds the same way, several times faster:
  // every shown text of a column goes through here when the column is fitted to its texts).
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));  // "d.dddddddddddddde[+-]xx"
  const std::size_t e = s.find('e');
  d.digits.reserve(15);
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') d.digits += s[i];
  int exponent = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  d.exp10 = exponent + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds to `decimals` digits after the point, halves away from zero. Returns the integer and fraction digit
// strings (integer part without leading zeros, "" for zero; fraction exactly `decimals` long).
void RoundFixed(const Decimal& d, int decimals, std::string& int_part, std::string& frac_part) {
  int_part.clear();
  frac_part.assign(decimals, '0');
  if (d.digits.empty()) return;
  // The digit string aligned so that position 0 is 10^(exp10-1).
  int keep = d.exp10 + decimals;  // number of digits kept from the start
  std::string digs = d.digits;
  if (keep < 0) return;
  bool round_up = keep < static_cast<int>(digs.size()) && digs[keep] >= '5';
  if (keep < static_cast<int>(digs.size())) digs.resize(keep);
  digs.append(keep - digs.size(), '0');
  int exp10 = d.exp10;
  if (round_up) {
    int i = keep - 1;
    while (i >= 0 && digs[i] == '9') digs[i--] = '0';
    if (i >= 0) ++digs[i];
    else {
      digs.insert(digs.begin(), '1');
      ++exp10;
    }
  }
  // digs now holds exp10 + decimals digits (integer digits first); pad on the left when exp10 < 0
  int int_digits = exp10;
  if (int_digits <= 0) {
    digs.insert(0, -int_digits, '0');
    int_digits = 0;
  }
  int_part = digs.substr(0, int_digits);
  frac_part = digs.substr(int_digits);
  frac_part.resize(decimals, '0');
  size_t nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? "" : int_part.substr(nz);
}

std::string General(double v) {
  if (!std::isfinite(v)) return "#NUM!";
  if (v == 0) return "0";
  std::string sign = v < 0 ? "-" : "";
  double a = std::fabs(v);
  Decimal d = ToDecimal(a);
  auto trim = [](std::string s) {
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
  };
  if (d.exp10 > 11 || d.exp10 < -8) {
    // Scientific with up to five decimals: 1.23457E+11
    Decimal m = d;
    m.exp10 = 1;
    std::string ip, fp;
    RoundFixed(m, 5, ip, fp);
    int e = d.exp10 - 1;
    if (ip.size() > 1) {  // rounding reached 10
      ip = "1";
      ++e;
    }
    std::string mant = trim(ip + "." + fp);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return sign + mant + eb;
  }
  // Fixed: at most 11 characters without the sign.
  int decimals = d.exp10 >= 1 ? std::max(0, 10 - d.exp10) : 9;
  std::string ip, fp;
  RoundFixed(d, decimals, ip, fp);
  if (ip.empty()) ip = "0";
  std::string s = trim(decimals > 0 ? ip + "." + fp : ip);
  if (s == "0") return "0";
  return sign + s;
}

// One parsed section of a format.
struct Section {
  bool general = false;
  std::string prefix, suffix;   // literal text before the first and after the last placeholder
  std::string int_pattern;      // placeholders of the integer part (0 # ?)
  std::string frac_pattern;     // placeholders after the decimal point
  bool has_point = false;
  bool thousands = false;
  int scale_commas = 0;
  int percent = 0;
  bool scientific = false;
  bool exp_plus = false;        // E+ shows the plus sign
  std::string exp_pattern;
  bool text_only = false;       // no digit placeholder at all
  bool has_at = false;          // '@' text placeholder
};

Section ParseSection(const std::string& f) {
  Section s;
  if (SameText(f, "General")) {
    s.general = true;
    return s;
  }
  enum { Prefix, Int, Frac, Exp, Suffix } state = Prefix;
  std::string* lit = &s.prefix;
  auto literal = [&](const std::string& t) {
    if (state == Int || state == Frac || state == Exp) {
      state = Suffix;
      lit = &s.suffix;
    }
    *lit += t;
  };
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '"') {
      size_t j = f.find('"', i + 1);
      if (j == std::string::npos) j = f.size();
      literal(f.substr(i + 1, j - i - 1));
      i = j;
    } else if (c == '\\') {
      if (i + 1 < f.size()) literal(std::string(1, f[++i]));
    } else if (c == '_') {
      if (i + 1 < f.size()) ++i;
      literal(" ");
    } else if (c == '*') {
      if (i + 1 < f.size()) ++i;
    } else if (c == '[') {
      size_t j = f.find(']', i);
      i = j == std::string::npos ? f.size() : j;
    } else if (c == '0' || c == '#' || c == '?') {
      if (state == Prefix || state == Suffix) {
        if (state == Suffix && !s.int_pattern.empty()) {
          // digits after a literal (as in "0.00 x 0") are taken as literal text
          literal(std::string(1, c));
          continue;
        }
        state = Int;
      }
      if (state == Int) s.int_pattern += c;
      else if (state == Frac) s.frac_pattern += c;
      else if (state == Exp) s.exp_pattern += c;
    } else if (c == '.' && (state == Prefix || state == Int)) {
      s.has_point = true;
      state = Frac;
    } else if (c == ',' && (state == Int || state == Frac)) {
      // a comma followed by another digit placeholder of the integer part separates thousands; after the
      // last placeholder it scales by 1000
      size_t j = i + 1;
      while (j < f.size() && f[j] == ',') ++j;
      bool more = j < f.size() && (f[j] == '0' || f[j] == '#' || f[j] == '?');
      if (state == Int && more) s.thousands = true;
      else if (!more) s.scale_commas += static_cast<int>(j - i);
      i = j - 1;
    } else if ((c == 'E' || c == 'e') && (state == Int || state == Frac) && i + 1 < f.size() &&
               (f[i + 1] == '+' || f[i + 1] == '-')) {
      s.scientific = true;
      s.exp_plus = f[i + 1] == '+';
      ++i;
      state = Exp;
    } else if (c == '%') {
      ++s.percent;
      literal("%");
    } else if (c == '@') {
      s.has_at = true;
      literal("@");
    } else {
      literal(std::string(1, c));
    }
  }
  s.text_only = s.int_pattern.empty() && s.frac_pattern.empty();
  return s;
}

std::vector<std::string> SplitSections(std::string_view f) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '"') {
      size_t j = f.find('"', i + 1);
      if (j == std::string_view::npos) j = f.size() - 1;
      out.back() += f.substr(i, j - i + 1);
      i = j;
    } else if (c == '\\' && i + 1 < f.size()) {
      out.back() += f.substr(i, 2);
      ++i;
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

int Count(const std::string& pattern, char c) {
  int n = 0;
  for (char p : pattern) n += p == c;
  return n;
}

// The fraction digits with optional places dropped ('#') or blanked ('?') when they are zero.
std::string ShapeFraction(std::string frac, const std::string& pattern) {
  for (int i = static_cast<int>(pattern.size()) - 1; i >= 0 && frac[i] == '0'; --i) {
    if (pattern[i] == '0') break;
    if (pattern[i] == '#') frac.erase(i, 1);
    else frac[i] = ' ';
  }
  return frac;
}

std::string ShapeInteger(std::string digits, const std::string& pattern, bool thousands) {
  int min_digits = Count(pattern, '0');
  int blanks = Count(pattern, '?');
  if (static_cast<int>(digits.size()) < min_digits) digits.insert(0, min_digits - digits.size(), '0');
  if (thousands && digits.size() > 3) {
    std::string g;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) g += ',';
      g += digits[i];
    }
    digits = g;
  }
  int total = min_digits + blanks;
  if (static_cast<int>(digits.size()) < total) digits.insert(0, total - digits.size(), ' ');
  return digits;
}

std::string Apply(const Section& s, double v, bool with_sign) {
  if (s.general) return with_sign ? General(v) : General(std::fabs(v));
  std::string sign = with_sign && v < 0 ? "-" : "";
  double a = std::fabs(v);
  for (int i = 0; i < s.percent; ++i) a *= 100;
  for (int i = 0; i < s.scale_commas; ++i) a /= 1000;
  if (s.text_only) return s.prefix + s.suffix;
  std::string body;
  bool zero = false;
  const int decimals = static_cast<int>(s.frac_pattern.size());
  if (s.scientific) {
    Decimal d = ToDecimal(a);
    int int_places = std::max<int>(1, static_cast<int>(s.int_pattern.size()));
    int e = d.digits.empty() ? 0 : d.exp10 - int_places;
    Decimal m = d;
    m.exp10 = d.digits.empty() ? 0 : int_places;
    std::string ip, fp;
    RoundFixed(m, decimals, ip, fp);
    if (static_cast<int>(ip.size()) > int_places) {  // rounding carried into a new digit
      m.digits = "1";
      m.exp10 = int_places;
      ++e;
      RoundFixed(m, decimals, ip, fp);
    }
    zero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    std::string ipart = ShapeInteger(ip, s.int_pattern, false);
    std::string fpart = ShapeFraction(fp, s.frac_pattern);
    int min_exp = std::max(1, Count(s.exp_pattern, '0'));
    std::string ed = std::to_string(std::abs(e));
    if (static_cast<int>(ed.size()) < min_exp) ed.insert(0, min_exp - ed.size(), '0');
    body = ipart + (s.has_point ? "." + fpart : "") + "E" + (e < 0 ? "-" : (s.exp_plus ? "+" : "")) + ed;
  } else {
    std::string ip, fp;
    RoundFixed(ToDecimal(a), decimals, ip, fp);
    zero = ip.empty() && fp.find_first_not_of('0') == std::string::npos;
    std::string ipart = ShapeInteger(ip, s.int_pattern, s.thousands);
    std::string fpart = ShapeFraction(fp, s.frac_pattern);
    body = ipart + (s.has_point ? "." + fpart : "");
  }
  if (zero) sign.clear();  // a value that rounds to zero shows no minus sign
  return sign + s.prefix + body + s.suffix;
}

// The parsed sections of a format, kept for the next call: a report shows whole columns in one format, and
// parsing it again for every cell cost more than the formatting.
const std::vector<Section>& ParsedSections(std::string_view number_format) {
  thread_local std::string key;
  thread_local std::vector<Section> sections;
  if (sections.empty() || key != number_format) {
    std::vector<Section> parsed;
    for (const std::string& sec : SplitSections(number_format)) parsed.push_back(ParseSection(sec));
    sections = std::move(parsed);
    key = std::string(number_format);
  }
  return sections;
}

// A finite number's shown text.
std::string ShowNumber(double v, std::string_view number_format) {
  const std::vector<Section>& secs =
      ParsedSections(number_format.empty() ? std::string_view("General") : number_format);
  if (secs.size() == 1 || (v > 0) || (v == 0 && secs.size() < 3)) {
    if (v < 0 || secs.size() == 1) return Apply(secs[0], v, true);
    return Apply(secs[0], v, false);
  }
  if (v < 0) return Apply(secs[1], v, false);
  return Apply(secs[2], v, false);
}

}  // namespace

std::string FormatValue(const Variant& value, std::string_view number_format) {
  switch (value.kind()) {
    case Variant::Kind::Empty: return {};
    case Variant::Kind::Boolean: return value.AsBoolean() ? "TRUE" : "FALSE";
    case Variant::Kind::Error: return value.AsString();
    case Variant::Kind::Array: throw ESpreadsheetError("Type mismatch: an array has no shown text");
    case Variant::Kind::String: {
      const std::vector<Section>& secs = ParsedSections(number_format);
      if (secs.size() >= 4) {
        const Section& t = secs[3];
        if (t.has_at) {
          std::string out = t.prefix + t.suffix;
          size_t at = out.find('@');
          return out.replace(at, 1, value.AsString());
        }
      }
      return value.AsString();
    }
    default: break;
  }
  const double v = value.AsDouble();
  if (!std::isfinite(v)) return "#NUM!";
  // Values repeat (numbers read as labels, a column fitted to its texts): the last texts made are kept, each in
  // the slot of its value's bits.
  struct Shown {
    std::uint64_t bits = 0;
    std::string format, text;
    bool used = false;
  };
  thread_local std::array<Shown, 256> shown;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Shown& slot = shown[(bits * 0x9E3779B97F4A7C15ull) >> 56];
  if (slot.used && slot.bits == bits && slot.format == number_format) return slot.text;
  slot.text = ShowNumber(v, number_format);
  slot.bits = bits;
  slot.format = number_format;
  slot.used = true;
  return slot.text;
}

}  // namespace numbra::platform
