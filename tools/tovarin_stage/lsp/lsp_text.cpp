/*
 * Maps between byte offsets in a document's UTF-8 text and the client's line and character
 * positions. The constructor records where each line starts, and LineOf, LineStart and LineEnd
 * work from that table. PositionOf and OffsetOf walk a line one UTF-8 sequence at a time. In UTF-8
 * units each sequence counts as its byte length; in UTF-16 it counts as one unit, or two for a
 * four-byte sequence. The text is held by reference, so it must outlive the TextLines.
 */
#include "lsp_text.h"

#include <algorithm>

namespace tovarin::stagetool::lsp {

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  // Lead bytes F0 to F7 start four-byte sequences, E0 to EF three and C0 to DF two; continuation
  // bytes and F8 to FF count as single bytes.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

TextLines::TextLines(const std::string& text, Units units) : text_(text), units_(units) {
  starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a\r\nb\rc" gives line starts 0, 3 and 5, because CR LF is one break.
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      starts_.push_back(i + 1);
    } else if (text[i] == '\n') {
      starts_.push_back(i + 1);
    }
  }
}

int TextLines::LineOf(std::size_t offset) const {
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<int>(it - starts_.begin()) - 1;
}

std::size_t TextLines::LineStart(int line) const {
  if (line < 0) return 0;
  if (line >= LineCount()) return text_.size();
  return starts_[static_cast<std::size_t>(line)];
}

std::size_t TextLines::LineEnd(int line) const {
  if (line < 0) return 0;
  if (line + 1 >= LineCount()) return text_.size();
  std::size_t end = starts_[static_cast<std::size_t>(line) + 1];
  // Steps back over LF, then CR, so a CR LF line end is left out whole.
  if (end > 0 && text_[end - 1] == '\n') --end;
  if (end > 0 && text_[end - 1] == '\r') --end;
  return end;
}

TextPosition TextLines::PositionOf(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const int line = LineOf(offset);
  const std::size_t end = std::min(offset, LineEnd(line));
  int character = 0;
  for (std::size_t i = LineStart(line); i < end;) {
    // A sequence is cut at the line's text end, so a truncated one still advances the walk.
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(text_[i])), end - i);
    // For a line "é😀", the offset after it is character 3 in UTF-16 and character 6 in UTF-8.
    character += units_ == Units::Utf8 ? static_cast<int>(n) : (n == 4 ? 2 : 1);
    i += n;
  }
  return {line, character};
}

std::size_t TextLines::OffsetOf(TextPosition p) const {
  if (p.line < 0) return 0;
  if (p.line >= LineCount()) return text_.size();
  const std::size_t end = LineEnd(p.line);
  std::size_t i = LineStart(p.line);
  for (int units = 0; i < end && units < p.character;) {
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(text_[i])), end - i);
    units += units_ == Units::Utf8 ? static_cast<int>(n) : (n == 4 ? 2 : 1);
    // In UTF-16 there is no such stop: a character that reaches past the target is stepped over
    // whole.
    if (units > p.character && units_ == Units::Utf8) break;  // inside a character: its start
    i += n;
  }
  return i;
}

std::size_t TextLines::OffsetOfLineColumn(int line, int column) const {
  if (line < 1) return 0;
  const std::size_t end = LineEnd(line - 1);
  std::size_t i = LineStart(line - 1);
  // Columns count sequences from 1, so column 1 is the line start; a column past the line's end
  // gives the end.
  for (int c = 1; c < column && i < end; ++c) i += std::min(SequenceLength(static_cast<unsigned char>(text_[i])), end - i);
  return i;
}

}  // namespace tovarin::stagetool::lsp
