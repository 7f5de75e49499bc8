#pragma once
// A document's text as the client sent it (UTF-8 bytes) and its positions: byte offsets here,
// lines and characters for the client, counted in UTF-16 code units unless the client agreed
// to UTF-8. Lines end as the stage reader ends them: CR LF, a lone LF or a lone CR.
#include <cstddef>
#include <string>
#include <vector>

namespace tovarin::stagetool::lsp {

enum class Units { Utf16, Utf8 };

struct TextPosition {
  int line = 0;  // from 0
  int character = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

class TextLines {
 public:
  explicit TextLines(const std::string& text, Units units = Units::Utf16);

  TextPosition PositionOf(std::size_t offset) const;
  // The byte offset of a client position; past the end of a line means its end.
  std::size_t OffsetOf(TextPosition p) const;
  // A stage reader's 1-based line and column (columns counting characters).
  std::size_t OffsetOfLineColumn(int line, int column) const;
  // The line (from 0) holding `offset`.
  int LineOf(std::size_t offset) const;
  // Where the line starts and where its text ends (before its line end).
  std::size_t LineStart(int line) const;
  std::size_t LineEnd(int line) const;
  int LineCount() const { return static_cast<int>(starts_.size()); }

 private:
  const std::string& text_;
  Units units_;
  std::vector<std::size_t> starts_;
};

}  // namespace tovarin::stagetool::lsp
