#include "stage/character_note.h"

#include <cstdio>

#include "stage/utf8.h"

namespace tovarin {

namespace {

// One character of UTF-8 at `at` and its length; a stray byte reads as U+FFFD.
char32_t Decode(std::string_view s, std::size_t at, std::size_t& length) {
  length = Utf8SequenceAt(s, at);
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
  switch (length) {
    case 2: return (char32_t{b(0)} & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (char32_t{b(0)} & 0x0F) << 12 | (char32_t{b(1)} & 0x3F) << 6 | (b(2) & 0x3F);
    case 4:
      return (char32_t{b(0)} & 0x07) << 18 | (char32_t{b(1)} & 0x3F) << 12 | (char32_t{b(2)} & 0x3F) << 6 |
             (b(3) & 0x3F);
    default:
      length = 1;
      return b(0) < 0x80 ? b(0) : 0xFFFD;
  }
}

// Characters that take no room or look like a blank, besides the tab and the full-width space.
bool IsInvisible(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || (c >= 0x7F && c <= 0xA0) || c == 0xAD ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x2064) ||
         c == 0xFEFF;
}

bool IsFullWidthMinus(char32_t c) { return c == 0xFF0D || c == 0x2212 || (c >= 0x2010 && c <= 0x2015) || c == 0x30FC; }

}  // namespace

std::uint16_t CharacterKind(char32_t c) {
  using K = CharacterNote;
  if (c >= 0xFF10 && c <= 0xFF19) return K::FullWidthDigits;
  if (c == 0xFF0C || c == 0x3001) return K::FullWidthComma;
  if (IsFullWidthMinus(c)) return K::FullWidthMinus;
  if (c == 0x3000) return K::FullWidthSpace;
  if (c == 0xFF0E || c == 0x3002) return K::FullWidthPoint;
  if (c >= 0xFF01 && c <= 0xFF5E) return K::FullWidthOther;
  if (c == '\t') return K::Tab;
  if (IsInvisible(c)) return K::Invisible;
  return 0;
}

std::string CodePointText(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

std::string VisibleText(std::string_view utf8, std::size_t characters) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
    if (count == characters) return out + "\xE2\x80\xA6";  // …
    ++count;
    const char32_t c = Decode(utf8, at, length);
    if (c == '\t') {
      out += "<TAB>";
    } else if (c == '\r' || c == '\n') {
      out += ' ';  // a quoted text's line end
    } else if (IsInvisible(c)) {
      out += "<" + CodePointText(c) + ">";
    } else {
      out.append(utf8.substr(at, length));
    }
  }
  return out;
}

CharacterNote NoteCharacters(std::string_view utf8) {
  CharacterNote note;
  std::string meant;
  for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
    const char32_t c = Decode(utf8, at, length);
    const std::uint16_t kind = CharacterKind(c);
    if (kind & (CharacterNote::FullWidthComma | CharacterNote::FullWidthMinus | CharacterNote::FullWidthSpace |
                CharacterNote::FullWidthPoint) &&
        note.characters.find(c) == std::u32string::npos)
      note.characters += c;
    if (kind == CharacterNote::FullWidthDigits) {
      note.kinds |= CharacterNote::FullWidthDigits;
      meant += static_cast<char>('0' + (c - 0xFF10));
    } else if (kind == CharacterNote::FullWidthComma) {
      note.kinds |= CharacterNote::FullWidthComma;
      meant += ',';
    } else if (kind == CharacterNote::FullWidthMinus) {
      note.kinds |= CharacterNote::FullWidthMinus;
      meant += '-';
    } else if (kind == CharacterNote::FullWidthSpace) {
      note.kinds |= CharacterNote::FullWidthSpace;
      meant += ' ';
    } else if (kind == CharacterNote::FullWidthPoint) {
      note.kinds |= CharacterNote::FullWidthPoint;
      meant += '.';
    } else if (c >= 0xFF01 && c <= 0xFF5E) {
      note.kinds |= CharacterNote::FullWidthOther;
      meant += static_cast<char>(c - 0xFEE0);
    } else if (c == '\t') {
      // Between two values a tab stands where a comma was meant; blanks around a value are skipped.
      note.kinds |= CharacterNote::Tab;
      meant += ',';
    } else if (IsInvisible(c)) {
      if (!note.has(CharacterNote::Invisible)) note.invisible = c;
      note.kinds |= CharacterNote::Invisible;
      if (c == 0xA0) meant += ' ';
    } else {
      meant.append(utf8.substr(at, length));
    }
  }
  // Full-width forms among other Japanese text (a title, a message, a word where a number is
  // due) were typed on purpose: only a field that is plain ASCII without them needs the note.
  for (const char c : meant)
    if (static_cast<unsigned char>(c) >= 0x80) return {};
  const auto first = meant.find_first_not_of(' ');
  const auto last = meant.find_last_not_of(' ');
  note.meant = first == std::string::npos ? std::string() : meant.substr(first, last - first + 1);
  return note;
}

}  // namespace tovarin
