#pragma once
// Whether the lines of a stage file agree with the encoding it was read in. A file that is not
// UTF-8 as a whole is read as code page 932 (Shift-JIS); when some of its lines are UTF-8 after
// all (a line pasted from another file, or only part of one), EUC-JP, or hold the curly quotes
// of Windows-1252, its texts come out garbled without a word, so the first such line is named.
// A UTF-8 byte-order mark in front of such a file (an editor that added one to Shift-JIS text)
// is skipped and named. UTF-16 and UTF-32 are recognised so that they can be refused by name.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovarin {

struct EncodingNote {
  enum class Looks { Utf8, EucJp, Windows1252Quotes };
  int line = 0;  // the first line that looks like another encoding than the one read in; 0 for none
  Looks looks = Looks::Utf8;
  int notUtf8Line = 0;  // the first line that is not UTF-8: why the file was read as code page 932
  bool byteOrderMark = false;  // the file starts with a UTF-8 byte-order mark, skipped

  // The line the note is given at: the line named, or the first for the mark alone.
  int at() const { return line > 0 ? line : 1; }

  friend bool operator==(const EncodingNote&, const EncodingNote&) = default;
};

// For a file read as code page 932 (the whole of `bytes` is not UTF-8): the first line that
// looks like UTF-8, EUC-JP or Windows-1252 instead, if one does, and whether a UTF-8
// byte-order mark stands in front; nothing when neither.
std::optional<EncodingNote> Cp932LooksOtherwise(std::string_view bytes);

// The encodings a stage file can be found in but is never read in: their characters are
// wider than a byte, so a stage's ASCII comes with NUL bytes between.
enum class WideEncoding : std::uint8_t { None, Utf16, Utf32 };

// UTF-32 or UTF-16 by its byte-order mark, or by the NUL bytes its characters hold when most
// of them are ASCII, as a stage's numbers are: three of every four bytes in UTF-32, one of
// every two in UTF-16, always on the same side of the character.
WideEncoding WideEncodingOf(std::string_view bytes);

}  // namespace tovarin
