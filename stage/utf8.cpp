#include "stage/utf8.h"

#include <cstdint>
#include <cstring>

namespace tovarin {

namespace {

// The length of the sequence at `at` and whether it is only cut short by the end of `s`.
struct Sequence {
  std::size_t length = 0;
  bool cut = false;
};

Sequence SequenceAt(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) return {1, false};
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (at + k >= s.size()) return {0, true};
    const auto d = static_cast<unsigned char>(s[at + k]);
    if (k == 1 ? (d < low || d > high) : (d < 0x80 || d > 0xBF)) return {};
  }
  return {length, false};
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view s, std::size_t at) {
  return at < s.size() ? SequenceAt(s, at).length : 0;
}

bool IsValidUtf8(std::string_view s, bool cutShort) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      // Stage files are mostly ASCII: eight bytes at a time while no high bit is set.
      while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (word & 0x8080808080808080ull) break;
        i += 8;
      }
      continue;
    }
    const Sequence q = SequenceAt(s, i);
    if (q.length == 0) return q.cut && cutShort;
    i += q.length;
  }
  return true;
}

}  // namespace tovarin
