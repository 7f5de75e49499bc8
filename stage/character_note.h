#pragma once
// Names the characters in a field that a stage maker cannot see or easily tell apart: full-width
// (全角) digits, commas, minus signs and spaces typed with a Japanese input method switched on,
// tabs, and other invisible characters. Values are written in half-width characters, so each
// full-width form comes with the half-width one that was most likely meant.
#include <cstdint>
#include <string>
#include <string_view>

namespace tovarin {

struct CharacterNote {
  enum Kind : std::uint16_t {
    FullWidthDigits = 1 << 0,  // ０-９
    FullWidthComma = 1 << 1,   // ，、 (read where a comma was meant)
    FullWidthMinus = 1 << 2,   // －−ー and the dashes (read where a minus sign was meant)
    FullWidthSpace = 1 << 3,   // U+3000
    FullWidthPoint = 1 << 4,   // ．。 (read where a decimal point was meant)
    FullWidthOther = 1 << 5,   // other full-width forms of ASCII: ＋, letters, ...
    Tab = 1 << 6,
    Invisible = 1 << 7,  // another character that shows as nothing or as a blank
  };
  std::uint16_t kinds = 0;
  char32_t invisible = 0;  // the first invisible character, with Invisible
  std::string meant;       // in half-width characters, blanks at either end dropped
  // The commas, minus signs, points and spaces found, each once, in order: each is named by
  // its own name (an en dash is no minus sign, 、 is a 読点), digits and letters by their kind.
  std::u32string characters;

  bool any() const { return kinds != 0; }
  bool has(Kind k) const { return (kinds & k) != 0; }
  friend bool operator==(const CharacterNote&, const CharacterNote&) = default;
};

// The text as a message shows it, at most `characters` characters (then "…"): a tab as
// <TAB>, another invisible character as <U+XXXX>, line ends and other controls as blanks.
std::string VisibleText(std::string_view utf8, std::size_t characters);

// "U+3000"
std::string CodePointText(char32_t c);

// Which of the kinds above `c` falls under (0 for a character that needs no naming).
std::uint16_t CharacterKind(char32_t c);

// What `utf8` (a field's whole value) holds that needs naming; kinds is 0 for none.
CharacterNote NoteCharacters(std::string_view utf8);

}  // namespace tovarin
