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
  // Read as code page 932: a lead byte takes the next one; A1-DF alone is half-width katakana.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0xA1 && c <= 0xDF) return true;
    if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) ++i;
  }
  return false;
}

// UTF-8 with at least one character of three bytes or more: Japanese text in UTF-8 is made
// of those, while a chance run of Shift-JIS bytes seldom forms one.
bool LooksLikeUtf8(std::string_view line) {
  if (!IsValidUtf8(line)) return false;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t n = Utf8SequenceAt(line, i);
    if (n >= 3) return true;
    i += n;
  }
  return false;
}

}  // namespace

std::optional<EncodingNote> Cp932LooksOtherwise(std::string_view bytes) {
  EncodingNote note;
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
        }
      }
      if (note.line != 0 && note.notUtf8Line != 0) break;
    }
    if (end == bytes.size()) break;
    // CR LF is one line end, and so is a lone CR or LF.
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    ++line;
  }
  if (note.line == 0) return std::nullopt;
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
