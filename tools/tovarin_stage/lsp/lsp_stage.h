#pragma once
// One version of a stage document seen through the house loader: whether it loads and why
// not, and which field each stretch of the text is. Everything the language server answers
// about a document is made from this.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "../stage_run.h"
#include "lsp_text.h"

namespace tovarin::stagetool::lsp {

// A field as written: its bytes from the first (an opening quote included) to past the last.
struct FieldSpan {
  FieldId field;
  std::size_t start = 0;
  std::size_t end = 0;
};

struct StageView {
  std::string text;
  std::unique_ptr<StageFile> file;  // the load, as check makes it
  GameState read;                   // what the fields read so far hold, even when the load fails
  std::vector<FieldSpan> spans;     // every field the loader read, in order
};

// Loads `text` (UTF-8, as the client decoded it) as check loads a file.
std::unique_ptr<StageView> ViewStage(std::string text);

// LSP values, positions counted in `lines`' units (made on the view's text).
// Diagnostics without `search` leave out what check's short search has to say (it takes the
// longest); `searched` tells whether leaving it out left anything to say later.
QJsonArray Diagnostics(const StageView& view, const TextLines& lines, bool search = true, bool* searchLeft = nullptr);
QJsonArray CodeActions(const StageView& view, const TextLines& lines, const QString& uri, std::size_t from,
                       std::size_t to);
QJsonValue Hover(const StageView& view, const TextLines& lines, std::size_t at);
QJsonArray InlayHints(const StageView& view, const TextLines& lines, std::size_t from, std::size_t to);
QJsonArray Symbols(const StageView& view, const TextLines& lines);
QJsonArray Folding(const StageView& view, const TextLines& lines);
QJsonArray Completion(const StageView& view, const TextLines& lines, std::size_t at, bool snippets);

QJsonObject ToJson(TextPosition p);
QJsonObject RangeJson(const TextLines& lines, std::size_t from, std::size_t to);

}  // namespace tovarin::stagetool::lsp
