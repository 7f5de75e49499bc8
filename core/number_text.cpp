#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovarin {

std::string NumberText(std::int64_t n) {
  std::string digits = std::to_string(n);
  return n < 0 ? digits : " " + digits;
}

namespace {

// A non-whole number as the game's number text shows it: 15 significant digits,
// no leading zero before the point (" 1.5", " .5", "-.25").
std::string FractionText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", std::fabs(v));
  std::string s = buf;
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  return (v < 0 ? "-" : " ") + s;
}

// A whole number of any size written out in full, never with an exponent: the fewest
// significant digits that read back as the value, then zeros (1E+15 shows as 1000000000000000).
std::string WholeText(double v) {
  char buf[400];  // the largest double has 309 digits
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  return (v < 0 ? "-" : " ") + std::string(buf, r.ptr);
}

}  // namespace

std::string NumberText(const LooseValue& v) {
  switch (v.kind()) {
    case LooseValue::Kind::Text:
      return v.text();
    case LooseValue::Kind::Empty:
      return NumberText(std::int64_t{0});
    default:
      break;
  }
  double d = v.number();
  if (std::isfinite(d) && d == std::trunc(d)) return WholeText(d);
  return FractionText(d);
}

std::string FormatHitRate(double value) {
  if (!std::isfinite(value)) return "---";
  // Round on the decimal digits of the value (15 significant, as the value is
  // shown), half away from zero, so 18.75 gives 18.8 and 0.25 gives .3.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);

  // Digits of value × 10 before its decimal point, and the digit that rounds them.
  int keep = exponent + 2;
  std::string tenths;
  char roundDigit = '0';
  if (keep >= 0) {
    for (int i = 0; i < keep; ++i) tenths += i < 15 ? digits[i] : '0';
    if (keep < 15) roundDigit = digits[keep];
  }
  if (roundDigit >= '5') {
    int i = static_cast<int>(tenths.size()) - 1;
    while (i >= 0 && tenths[i] == '9') tenths[i--] = '0';
    if (i >= 0) {
      ++tenths[i];
    } else {
      tenths.insert(tenths.begin(), '1');
    }
  }
  std::size_t firstNonZero = tenths.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return ".";
  tenths.erase(0, firstNonZero);
  char tenth = tenths.back();
  tenths.pop_back();
  std::string text = (value < 0 ? "-" : "") + tenths + ".";
  if (tenth != '0') text += tenth;
  return text;
}

}  // namespace tovarin
