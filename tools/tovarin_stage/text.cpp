/*
 * Turns values into report text: Shortest prints floating numbers with std::to_chars so they read
 * back exactly, in fixed digits inside a middle range and shortest general form outside it; Loose
 * chooses between the empty word, quoted text and a number; Quote escapes quotes, backslashes and
 * control bytes.
 */
#include "text.h"

#include "tr.h"

#include <charconv>
#include <cstdio>

namespace tovarin::stagetool {

namespace {

// Plain digits as stage makers write them (1000000, 0.0001); an exponent only for
// magnitudes nobody writes out in full.
template <typename T>
std::string Shortest(T v) {
  // Negative zero also compares equal, so it prints as "0" rather than "-0".
  if (v == 0) return "0";  // also -0
  const T magnitude = v < 0 ? -v : v;
  // From 1e-6 up to below 1e21, fixed digits are used, so 1e6 prints as 1000000, while 1e-7 falls
  // outside and prints as 1e-07.
  const bool plain = magnitude >= T(1e-6) && magnitude < T(1e21);
  char buf[400];
  const auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string Num(double v) { return Shortest(v); }
std::string Num(float v) { return Shortest(v); }

std::string Loose(const LooseValue& v) {
  // Tr yields a Phrase, which becomes a std::string through its conversion operator.
  if (v.isEmpty()) return Tr("Value", "(empty)");
  if (v.isText()) return Quote(v.text());
  return Num(v.number());
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    // The unsigned copy keeps bytes from 0x80 up out of the control test where char is signed, so
    // UTF-8 passes through unchanged.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace tovarin::stagetool
