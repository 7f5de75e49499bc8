#pragma once
// Whether the lines of a stage file agree with the encoding it was read in. A file that is not
// UTF-8 as a whole is read as code page 932 (Shift-JIS); when some of its lines are UTF-8 after
// all (a line pasted from another file) or EUC-JP, its texts come out garbled without a word,
// so the first such line is named. UTF-16 and UTF-32 are recognised so that they can be refused
// by name.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovarin {

struct EncodingNote {
  enum class Looks { Utf8, EucJp };
  int line = 0;  // the first line that looks like another encoding than the one read in
  Looks looks = Looks::Utf8;
  int notUtf8Line = 0;  // the first line that is not UTF-8: why the file was read as code page 932

  friend bool operator==(const EncodingNote&, const EncodingNote&) = default;
};

// For a file read as code page 932 (the whole of `bytes` is not UTF-8): the first line that
// looks like UTF-8 or EUC-JP instead, if one does.
std::optional<EncodingNote> Cp932LooksOtherwise(std::string_view bytes);

// The encodings a stage file can be found in but is never read in: their characters are
// wider than a byte, so a stage's ASCII comes with NUL bytes between.
enum class WideEncoding : std::uint8_t { None, Utf16, Utf32 };

// UTF-32 or UTF-16 by its byte-order mark, or by the NUL bytes its characters hold when most
// of them are ASCII, as a stage's numbers are: three of every four bytes in UTF-32, one of
// every two in UTF-16, always on the same side of the character.
WideEncoding WideEncodingOf(std::string_view bytes);

}  // namespace tovarin
