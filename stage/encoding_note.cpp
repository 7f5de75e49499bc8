#include "stage/encoding_note.h"

#include <algorithm>

#include "stage/utf8.h"

namespace tovarin {

namespace {

bool InEucRange(unsigned char c) { return c >= 0xA1 && c <= 0xFE; }

// Every byte above ASCII pairs up as EUC-JP does (A1-FE pairs, 8E for half-width kana, 8F
// for the supplementary kanji), and read as code page 932 some of them fall on half-width
// katakana: text that a Shift-JIS writer would hardly ever produce.
bool LooksLikeEucJp(std::string_view line) {
  bool pairs = false;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    const auto at = [&](std::size_t k) { return i + k < line.size() ? static_cast<unsigned char>(line[i + k]) : 0; };
    if (c < 0x80) {
      ++i;
    } else if (c == 0x8E && at(1) >= 0xA1 && at(1) <= 0xDF) {
      i += 2;
      pairs = true;
    } else if (c == 0x8F && InEucRange(at(1)) && InEucRange(at(2))) {
      i += 3;
      pairs = true;
    } else if (InEucRange(c) && InEucRange(at(1))) {
      i += 2;
      pairs = true;
    } else {
      return false;
    }
  }
  if (!pairs) return false;
  // With every byte in A1-DF the line is also all half-width katakana in code page 932 (ﾃｰ
  // is C3 B0). EUC-JP's kana and its symbols such as ー lie in rows A1, A4 and A5, a
  // half-width katakana line puts ､ ･ ｡ at every other byte only by chance.
  if (std::all_of(line.begin(), line.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x80 || (c >= 0xA1 && c <= 0xDF);
      })) {
    std::size_t all = 0, kana = 0;
    for (std::size_t i = 0; i < line.size();) {
      const auto c = static_cast<unsigned char>(line[i]);
      if (c < 0x80) {
        ++i;
        continue;
      }
      ++all;
      kana += c == 0xA1 || c == 0xA4 || c == 0xA5;
      i += 2;
    }
    return kana * 2 >= all;
  }
  // Read as code page 932: a lead byte takes the next one; A1-DF alone is half-width katakana.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0xA1 && c <= 0xDF) return true;
    if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) ++i;
  }
  return false;
}

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsCp932Trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// UTF-8 with at least one character of three bytes or more: Japanese text in UTF-8 is made
// of those, while a chance run of Shift-JIS bytes seldom forms one (half-width katakana such as
// ﾃｰ, C3 B0, pair only into two-byte characters).
bool HasLongSequence(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceAt(text, i);
    if (n >= 3) return true;
    i += n;
  }
  return false;
}

// A three-byte UTF-8 character at `at` that is Japanese: kana, CJK punctuation, kanji or a
// full-width form. Shift-JIS bytes that pair like UTF-8 by chance mostly land elsewhere.
bool JapaneseAt(std::string_view s, std::size_t at) {
  if (Utf8SequenceAt(s, at) != 3) return false;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
  const char32_t c = (char32_t{b(0)} & 0x0F) << 12 | (char32_t{b(1)} & 0x3F) << 6 | (b(2) & 0x3F);
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF9F);
}

bool HasJapanese(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += std::max<std::size_t>(Utf8SequenceAt(text, i), 1))
    if (JapaneseAt(text, i)) return true;
  return false;
}

// The whole line is such UTF-8, or one run of bytes above ASCII in it is UTF-8 with Japanese
// in it, or holds two Japanese UTF-8 characters in a row: a piece of UTF-8 pasted into a
// Shift-JIS line leaves the line as a whole invalid, and when it touches the Shift-JIS text
// it shares that text's run. A valid run whose last byte, read as code page 932, takes the
// ASCII byte after it as its second byte is Shift-JIS (漢 then ア can pair like UTF-8 up to
// the A): UTF-8 never runs on into ASCII.
bool LooksLikeUtf8(std::string_view line) {
  if (IsValidUtf8(line)) return HasLongSequence(line);
  for (std::size_t i = 0; i < line.size();) {
    if (static_cast<unsigned char>(line[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && static_cast<unsigned char>(line[end]) >= 0x80) ++end;
    const std::string_view run = line.substr(i, end - i);
    i = end;
    if (IsValidUtf8(run)) {
      if (!HasJapanese(run)) continue;
      std::size_t k = 0;
      while (k + 1 < run.size()) k += IsCp932Lead(static_cast<unsigned char>(run[k])) ? 2 : 1;
      const bool leadLeft = k + 1 == run.size() && IsCp932Lead(static_cast<unsigned char>(run[k]));
      if (!(leadLeft && end < line.size() && IsCp932Trail(static_cast<unsigned char>(line[end])))) return true;
      continue;
    }
    for (std::size_t k = 0; k < run.size();) {
      std::size_t japanese = 0, at = k;
      for (; JapaneseAt(run, at); at += 3) ++japanese;
      if (japanese >= 2) return true;
      k = at > k ? at : k + 1;
    }
  }
  return false;
}

// Windows-1252's curly quotes (91-94: ‘ ’ “ ”) are lead bytes in code page 932. Written
// around ASCII text the opening one pairs with the first letter, but the closing one stands
// before a separator or the line end with no second byte: no Shift-JIS writer makes that.
bool HasWindows1252Quotes(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (!IsCp932Lead(c)) {
      ++i;
    } else if (i + 1 < line.size() && IsCp932Trail(static_cast<unsigned char>(line[i + 1]))) {
      i += 2;
    } else {
      if (c >= 0x91 && c <= 0x94) return true;
      ++i;
    }
  }
  return false;
}

}  // namespace

std::optional<EncodingNote> Cp932LooksOtherwise(std::string_view bytes) {
  EncodingNote note;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    note.byteOrderMark = true;
    bytes.remove_prefix(3);
  }
  int line = 1;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view text = bytes.substr(start, end - start);
    const bool high = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high) {
      if (note.notUtf8Line == 0 && !IsValidUtf8(text)) note.notUtf8Line = line;
      if (note.line == 0) {
        if (LooksLikeUtf8(text)) {
          note.line = line;
          note.looks = EncodingNote::Looks::Utf8;
        } else if (LooksLikeEucJp(text)) {
          note.line = line;
          note.looks = EncodingNote::Looks::EucJp;
        } else if (HasWindows1252Quotes(text)) {
          note.line = line;
          note.looks = EncodingNote::Looks::Windows1252Quotes;
        }
      }
      if (note.line != 0 && note.notUtf8Line != 0) break;
    }
    if (end == bytes.size()) break;
    // CR LF is one line end, and so is a lone CR or LF.
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    ++line;
  }
  if (note.line == 0 && !note.byteOrderMark) return std::nullopt;
  return note;
}

namespace {

// Whether the first kilobyte, taken in characters of `width` bytes, holds ASCII with its NULs
// all in the same places: binary data scatters them.
bool AsciiInWidth(std::string_view bytes, std::size_t width) {
  const std::size_t n = std::min<std::size_t>(bytes.size(), 1024) / width * width;
  const std::size_t characters = n / width;
  if (characters == 0) return false;
  // For each byte place within a character: how many characters hold a NUL there.
  std::size_t nuls[4] = {};
  for (std::size_t i = 0; i < n; ++i) nuls[i % width] += bytes[i] == '\0';
  // Little-endian ASCII has its value in the first byte, big-endian in the last; every other
  // place is NUL in (nearly) every character.
  for (const std::size_t value : {std::size_t{0}, width - 1}) {
    if (nuls[value] != 0) continue;
    std::size_t least = characters;
    for (std::size_t k = 0; k < width; ++k)
      if (k != value) least = std::min(least, nuls[k]);
    if (least >= 4 && least * 4 >= characters) return true;
  }
  return false;
}

}  // namespace

WideEncoding WideEncodingOf(std::string_view bytes) {
  // FF FE 00 00 starts UTF-32 as well as UTF-16 with a NUL character: the longer mark wins.
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return WideEncoding::Utf32;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return WideEncoding::Utf16;
  if (AsciiInWidth(bytes, 4)) return WideEncoding::Utf32;
  if (AsciiInWidth(bytes, 2)) return WideEncoding::Utf16;
  return WideEncoding::None;
}

}  // namespace tovarin
