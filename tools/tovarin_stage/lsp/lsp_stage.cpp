/*
 * Answers the language server's document queries for stage text. ViewStage loads the text once, as
 * check loads a file. It keeps three things: the outcome, the game state the fields filled in, and
 * one span per field read, each paired with the role the loader read it in. Every other function
 * reads that view together with a TextLines made on the same text, which turns byte offsets into
 * client positions. The span lookups are binary searches, so they rely on the spans being in text
 * order. Diagnostics and CodeActions work from the load's failure and its repair edit; hover,
 * hints, symbols, folding and completion work from the spans.
 */
#include "lsp_stage.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "../check.h"
#include "../solve.h"
#include "../tr.h"
#include "lsp_words.h"
#include "stage/load_repair.h"

namespace tovarin::stagetool::lsp {

namespace {

// Values of the LSP DiagnosticSeverity and SymbolKind enumerations, sent as plain numbers in the
// JSON.
enum Severity { kError = 1, kWarning = 2 };
enum SymbolKind { kNamespace = 3, kField = 8, kArray = 18, kObject = 19, kEvent = 24 };

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A field ends at a comma or at either byte of a line end; FieldAt stops its scan at these.
bool IsSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

// The field that starts at `offset`, or the text up to the next separator.
std::pair<std::size_t, std::size_t> FieldAt(const StageView& view, std::size_t offset) {
  // Finds the first span starting at or after `offset`, and only an exact start match counts as
  // the field. Otherwise the range runs from the offset, clamped to the text, to the next
  // separator: for text "ab,c" and offset 0 with no span there, {0, 2}.
  const auto it = std::lower_bound(view.spans.begin(), view.spans.end(), offset,
                                   [](const FieldSpan& s, std::size_t o) { return s.start < o; });
  if (it != view.spans.end() && it->start == offset) return {it->start, it->end};
  std::size_t end = std::min(offset, view.text.size());
  while (end < view.text.size() && !IsSeparator(view.text[end])) ++end;
  return {offset, end};
}

// The span holding `offset` (its end included, so a cursor just after a value counts).
const FieldSpan* SpanAt(const StageView& view, std::size_t offset) {
  // upper_bound finds the first span starting after `offset`, so the span before it is the only
  // one that can hold it. With a span covering bytes 4 to 7, offsets 4 through 7 return it and
  // offset 8 returns null.
  const auto it = std::upper_bound(view.spans.begin(), view.spans.end(), offset,
                                   [](std::size_t o, const FieldSpan& s) { return o < s.start; });
  if (it == view.spans.begin()) return nullptr;
  const FieldSpan& s = *(it - 1);
  return offset <= s.end ? &s : nullptr;
}

const MotionStep* StepOf(const GameState& s, FieldId f) {
  // Checked before indexing: a field outside a step, or one whose object or step number is outside
  // 1..kMaxObjects or 1..kMaxSteps, gives null instead of an element.
  if (!f.inStep() || f.number < 1 || f.number > kMaxObjects || f.step < 1 || f.step > kMaxSteps) return nullptr;
  return &s.objects[f.number].steps[f.step];
}

bool ClosesSteps(const StageView& view, const FieldSpan& s) {
  if (s.field.kind != FieldKind::StepKind) return false;
  // Surrounding spaces, tabs and double quotes are trimmed, so a quoted 4, " 4.0" and "+4" all end
  // the steps, while 04 or 4.5 do not.
  std::string_view v = std::string_view(view.text).substr(s.start, s.end - s.start);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '"')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '"')) v.remove_suffix(1);
  return v == "4" || v == "4.0" || v == "+4";
}

int StepKindOf(const StageView& view, FieldId f) {
  // 0 when the read state has no step for this field; Label, Meaning and KindName then fall back
  // to their default wording.
  const MotionStep* m = StepOf(view.read, f);
  return m ? m->kind : 0;
}

QJsonObject Diagnostic(const TextLines& lines, std::pair<std::size_t, std::size_t> range, int severity,
                       const std::string& message) {
  return QJsonObject{{"range", RangeJson(lines, range.first, range.second)},
                     {"severity", severity},
                     {"source", "tovarin-stage"},
                     {"message", Q(message)}};
}

bool RepairApplies(const StageView& view, const Repair& r) {
  // A repair with no operation or nothing to change is never offered. Neither is one whose removed
  // bytes are not found at its offset, so an edit is only offered where the text still holds what
  // it removes.
  if (r.op == Repair::Op::None || (r.edit.removed.empty() && r.edit.inserted.empty())) return false;
  return r.edit.offset <= view.text.size() && view.text.compare(r.edit.offset, r.edit.removed.size(), r.edit.removed) == 0;
}

std::pair<std::size_t, std::size_t> FailureRange(const StageView& view) {
  const LoadFailure& f = *view.file->failure;
  // The failure offset is clamped to the text before the field there is looked up.
  return FieldAt(view, std::min(f.offset, view.text.size()));
}

// Where the suggestion edits: the bytes it replaces, or the field where it puts something in.
std::pair<std::size_t, std::size_t> RepairRange(const StageView& view) {
  const Repair::Edit& e = view.file->failure->repair.edit;
  // A pure insertion removes nothing, so it is shown on the field at its offset instead of as an
  // empty range.
  if (!e.removed.empty()) return {e.offset, e.offset + e.removed.size()};
  return FieldAt(view, e.offset);
}

}  // namespace

QJsonObject ToJson(TextPosition p) { return QJsonObject{{"line", p.line}, {"character", p.character}}; }

// Both ends go through PositionOf, so the range is in the units the lines were made with.
QJsonObject RangeJson(const TextLines& lines, std::size_t from, std::size_t to) {
  return QJsonObject{{"start", ToJson(lines.PositionOf(from))}, {"end", ToJson(lines.PositionOf(to))}};
}

std::unique_ptr<StageView> ViewStage(std::string text) {
  auto view = std::make_unique<StageView>();
  view->text = std::move(text);
  // What the safe open would have read from a file holding these bytes.
  StageFileContents contents;
  // A text over kMaxFileBytes is marked too large, and only its first kMaxFileBytes bytes are
  // kept, as for a file of the same size.
  contents.opened = true;
  contents.tooLarge = view->text.size() > StageFieldReader::kMaxFileBytes;
  contents.bytes = view->text.substr(0, StageFieldReader::kMaxFileBytes);
  view->file = ReadStage("", &contents);

  // Each field the loader reads, by the role it reads it in: the list the reader cuts and the
  // roles of one more (quiet) load over the same bytes go field for field.
  StageFieldReader cutter(contents);
  // There are two readers over the same contents: one cuts every field with its byte marks, and
  // the other feeds TrialLoad, which records in `roles` the role of each field it consumes.
  const StageFieldReader::FieldList list = cutter.CutAll();
  StageFieldReader reader(contents);
  std::vector<FieldId> roles;
  // Starts from the state of a new UnseenGame, so `read` holds what this load wrote even when it
  // fails part way.
  view->read = std::make_unique<UnseenGame>()->game.state();
  TrialLoad(reader, view->read, 0, 0, &roles);
  // When the load stops early there are fewer roles than cut fields, so only the fields actually
  // read get spans and text past a failure has none.
  const std::size_t n = std::min(roles.size(), list.fields.size());
  view->spans.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const StageFieldReader::FieldMark& m = list.fields[k];
    // Adding one for a quoted field takes in its closing quote; the end is clamped to the text.
    view->spans.push_back({roles[k], m.start, std::min(m.end + (m.quoted ? 1 : 0), view->text.size())});
  }
  return view;
}

QJsonArray Diagnostics(const StageView& view, const TextLines& lines, bool search, bool* searchLeft) {
  QJsonArray out;
  // Cleared first, so the failure branch reports nothing left to search.
  if (searchLeft) *searchLeft = false;
  const StageFile& f = *view.file;
  // A failing load gives only its failure, a possible slip and a possible encoding warning;
  // CheckWarnings never runs for it.
  if (f.failure) {
    const LoadFailure& failure = *f.failure;
    std::ostringstream text;
    text << failure.message << '\n';
    PrintFailureDetails(text, failure);
    const LoadWords& words = ToolLoadWords();
    if (const std::string s = words.Suggestion(failure.repair); !s.empty())
      text << "  " << Tr("Check", "suggestion: %1").arg(s) << '\n';
    // The message holds the failure, its details and the suggestion on separate lines; trailing
    // line ends are trimmed from the whole.
    std::string message = text.str();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // Reading stops where the file no longer makes sense, often well after the slip: the slip
    // the suggestion mends gets its own diagnostic, where the quick fix edits.
    const auto failed = FailureRange(view);
    // The two ranges are compared as (start, end) pairs. When they coincide, only one diagnostic
    // is sent; otherwise the one that starts first in the text goes first. For example, a slip at
    // bytes 10 to 12 with the failure at 40 to 45 sends the slip, then the failure.
    if (RepairApplies(view, failure.repair) && RepairRange(view) != failed) {
      const QJsonObject slip = Diagnostic(lines, RepairRange(view), kError,
                                    Tr("Check", "suggestion: %1").arg(words.Suggestion(failure.repair)));
      if (RepairRange(view) < failed) out.append(slip);
      out.append(Diagnostic(lines, failed, kError, message));
      if (!(RepairRange(view) < failed)) out.append(slip);
    } else {
      out.append(Diagnostic(lines, failed, kError, message));
    }
    // The encoding note's line is 1-based, hence the -1; the warning covers that whole line
    // without its line end.
    if (failure.encoding) {
      const std::size_t at = lines.LineStart(failure.encoding->line - 1);
      out.append(Diagnostic(lines, {at, lines.LineEnd(failure.encoding->line - 1)}, kWarning,
                            words.EncodingWarning(*failure.encoding)));
    }
    return out;
  }
  // Only a load that succeeded gets here; the quick search is the slow part and runs only when
  // `search` is set.
  const std::int32_t shotsNeeded = ShotsNeeded(f.state);
  std::optional<QuickSearch> quick;
  if (search) quick = QuickSolve(f.state);
  // True exactly when the search was skipped, so the caller knows a later full pass may add
  // warnings.
  if (searchLeft) *searchLeft = !search;
  for (const CheckWarning& w : CheckWarnings(f, shotsNeeded, quick ? &*quick : nullptr)) {
    // Warnings carry a 1-based line and a column in characters; the offset there is widened to the
    // field starting at it, or to the next separator.
    const std::size_t at = lines.OffsetOfLineColumn(w.at.line, w.at.column);
    out.append(Diagnostic(lines, FieldAt(view, at), kWarning, w.text));
  }
  return out;
}

QJsonArray CodeActions(const StageView& view, const TextLines& lines, const QString& uri, std::size_t from,
                       std::size_t to) {
  QJsonArray out;
  const auto& failure = view.file->failure;
  // Offered only when the edit alone gives the stage meant, as `check --fix` applies it: a
  // suggestion that leaves a value to write or choose is said in the diagnostic, not applied.
  if (!failure || !failure->repair.complete() || !RepairApplies(view, failure->repair)) return out;
  const Repair::Edit& e = failure->repair.edit;
  // Offered on the lines of the failure and of the edit, where the editor shows them.
  const auto [fs, fe] = FailureRange(view);
  const auto [rs, re] = RepairRange(view);
  const int firstLine = std::min(lines.LineOf(fs), lines.LineOf(rs));
  const int lastLine = std::max(lines.LineOf(fe), lines.LineOf(re));
  if (lines.LineOf(to) < firstLine || lines.LineOf(from) > lastLine) return out;

  // Replaces exactly the removed bytes (none for an insertion) with the inserted text.
  const QJsonObject edit{{"range", RangeJson(lines, e.offset, e.offset + e.removed.size())},
                         {"newText", Q(e.inserted)}};
  // A failing load makes Diagnostics return before any search, so this call is cheap. Only its
  // errors are tied to the fix, and removing from the back keeps the remaining indexes valid.
  QJsonArray diagnostics = Diagnostics(view, lines);
  for (qsizetype k = diagnostics.size() - 1; k >= 0; --k)
    if (diagnostics[k].toObject().value("severity").toInt() != kError) diagnostics.removeAt(k);
  // One preferred quick fix, titled with the same suggestion text the diagnostic shows, that edits
  // only this document's uri.
  out.append(QJsonObject{
      {"title", Q(ToolLoadWords().Suggestion(failure->repair))},
      {"kind", "quickfix"},
      {"isPreferred", true},
      {"diagnostics", diagnostics},
      {"edit", QJsonObject{{"changes", QJsonObject{{uri, QJsonArray{edit}}}}}},
  });
  return out;
}

QJsonValue Hover(const StageView& view, const TextLines& lines, std::size_t at) {
  const FieldSpan* s = SpanAt(view, at);
  // A cursor on no field, including text past a failed load, gives a null hover.
  if (!s) return QJsonValue::Null;
  const FieldId f = s->field;
  const int kind = StepKindOf(view, f);
  // The field's name in bold heads the text, and the hover range is the field's span.
  std::string text = "**" + ToolLoadWords().Field(f) + "**\n\n";
  // A step kind spelled as 4 gets the end-of-steps sentence in place of the meaning and the value
  // range.
  if (ClosesSteps(view, *s)) {
    text += Tr("Lsp", "Ends the steps of object %1: they repeat from step 1.").arg(f.number).str();
  } else {
    text += Meaning(f, kind) + "\n\n" + Tr("Lsp", "Values: %1").arg(Range(f)).str();
    // The step description is added only when the read state holds that step.
    if (const MotionStep* m = StepOf(view.read, f))
      text += "\n\n" + Tr("Lsp", "Step %1: %2").arg(f.step).arg(DescribeStep(*m)).str();
  }
  return QJsonObject{{"contents", QJsonObject{{"kind", "markdown"}, {"value", Q(text)}}},
                     {"range", RangeJson(lines, s->start, s->end)}};
}

QJsonArray InlayHints(const StageView& view, const TextLines& lines, std::size_t from, std::size_t to) {
  QJsonArray out;
  enum { kType = 1, kParameter = 2 };
  // Starts at the first span ending at or after `from`, so a field that straddles the start of the
  // range still gets its hints; the loop stops at the first span starting after `to`.
  const auto first = std::lower_bound(view.spans.begin(), view.spans.end(), from,
                                      [](const FieldSpan& s, std::size_t o) { return s.end < o; });
  int lastLine = -1;
  for (auto it = first; it != view.spans.end() && it->start <= to; ++it) {
    const FieldSpan& s = *it;
    const bool closes = ClosesSteps(view, s);
    const int kind = StepKindOf(view, s.field);
    // Every field gets a parameter label before it, named for its step's kind.
    out.append(QJsonObject{{"position", ToJson(lines.PositionOf(s.start))},
                           {"label", Q(Label(s.field, kind) + ":")},
                           {"kind", kParameter},
                           {"paddingRight", true}});
    if (s.field.kind == FieldKind::StepKind) {
      // After a step-kind value comes its kind name; a closing 4 is named as such whatever the
      // read state holds, and a kind with no name gets no hint.
      const std::string name = KindName(closes ? 4 : kind);
      if (!name.empty())
        out.append(QJsonObject{{"position", ToJson(lines.PositionOf(s.end))}, {"label", Q(name)},
                               {"kind", kType}, {"paddingLeft", true}});
    }
    // Which object and step the line belongs to, at its end, from the line's first field.
    const int line = lines.LineOf(s.start);
    // The hint sits at the line's end and is placed once per line. Because lastLine moves on for
    // every span, a line whose first field is outside an object gets none, even when later fields
    // are in one.
    if (line != lastLine && s.field.inObject()) {
      std::string where;
      if (closes)
        where = Tr("Lsp", "object %1, end of its steps").arg(s.field.number);
      else if (s.field.inStep())
        where = Tr("Lsp", "object %1, step %2").arg(s.field.number).arg(s.field.step);
      else
        where = Tr("Lsp", "object %1").arg(s.field.number);
      out.append(QJsonObject{{"position", ToJson(lines.PositionOf(lines.LineEnd(line)))},
                             {"label", Q("← " + where)},
                             {"paddingLeft", true}});
    }
    lastLine = line;
  }
  return out;
}

QJsonArray Symbols(const StageView& view, const TextLines& lines) {
  QJsonArray out;
  // Each symbol's range covers its fields, and its selection range is its first field.
  const auto symbol = [&](const std::string& name, const std::string& detail, int kind, std::size_t from,
                          std::size_t to, std::size_t nameEnd) {
    return QJsonObject{{"name", Q(name)}, {"detail", Q(detail)}, {"kind", kind},
                       {"range", RangeJson(lines, from, to)}, {"selectionRange", RangeJson(lines, from, nameEnd)},
                       {"children", QJsonArray{}}};
  };
  // Sections are taken in file order: the head fields, then each object's fields grouped by
  // number, then the rest. Each section is entered only while the next span fits it.
  const auto& spans = view.spans;
  std::size_t k = 0;
  // The head.
  if (k < spans.size() && spans[k].field.inHead()) {
    std::size_t last = k;
    while (last + 1 < spans.size() && spans[last + 1].field.inHead()) ++last;
    // The head's detail is the title as read, which may be empty when the load failed before it.
    out.append(symbol(Tr("Lsp", "head"), view.read.stageTitle, kNamespace, spans[k].start, spans[last].end,
                      spans[k].end));
    k = last + 1;
  }
  // Each object with its steps.
  while (k < spans.size() && spans[k].field.inObject()) {
    const int i = spans[k].field.number;
    // An object's group runs while the number stays the same; a new number starts the next object
    // symbol.
    std::size_t last = k;
    while (last + 1 < spans.size() && spans[last + 1].field.inObject() && spans[last + 1].field.number == i) ++last;
    QJsonObject object = symbol(Tr("Lsp", "object %1").arg(i), {}, kObject, spans[k].start, spans[last].end, spans[k].end);
    QJsonArray steps;
    for (std::size_t a = k; a <= last;) {
      // Fields of the object that are in no step add no child.
      if (!spans[a].field.inStep()) {
        ++a;
        continue;
      }
      // A step's fields run while the step number stays the same and become one child symbol.
      std::size_t b = a;
      while (b + 1 <= last && spans[b + 1].field.step == spans[a].field.step) ++b;
      const int j = spans[a].field.step;
      const MotionStep* m = StepOf(view.read, spans[a].field);
      // A step whose kind is spelled 4 becomes an end-of-steps field symbol. Other steps become
      // events with their description as detail, which is empty when the read state lacks the
      // step.
      if (ClosesSteps(view, spans[a]))
        steps.append(symbol(KindName(4), {}, kField, spans[a].start, spans[b].end, spans[a].end));
      else
        steps.append(symbol(Tr("Lsp", "step %1").arg(j), m ? DescribeStep(*m) : std::string(), kEvent, spans[a].start,
                            spans[b].end, spans[a].end));
      a = b + 1;
    }
    const int stepCount = static_cast<int>(steps.size()) - (steps.isEmpty() ? 0 : 1);  // the closing 4 is no step
    // Three children give a count of 2 and the detail "2 steps"; a count of 1 uses the singular
    // wording.
    object["detail"] = Q(stepCount == 1 ? Tr("Lsp", "1 step").str() : Tr("Lsp", "%1 steps").arg(stepCount).str());
    object["children"] = steps;
    out.append(object);
    k = last + 1;
  }
  // The rating table.
  if (k < spans.size()) {
    // Everything after the last object, up to the last span, becomes one rating-table symbol.
    out.append(symbol(Tr("Lsp", "rating table"), {}, kArray, spans[k].start, spans.back().end, spans[k].end));
  }
  return out;
}

QJsonArray Folding(const StageView& view, const TextLines& lines) {
  QJsonArray out;
  const auto& spans = view.spans;
  for (std::size_t k = 0; k < spans.size();) {
    std::size_t last = k;
    // Only object fields are grouped; any other span is a group of its own and is passed over one
    // at a time.
    if (spans[k].field.inObject())
      while (last + 1 < spans.size() && spans[last + 1].field.inObject() &&
             spans[last + 1].field.number == spans[k].field.number)
        ++last;
    const int a = lines.LineOf(spans[k].start), b = lines.LineOf(spans[last].end);
    if (spans[k].field.inObject() && b > a) out.append(QJsonObject{{"startLine", a}, {"endLine", b}, {"kind", "region"}});
    k = last + 1;
  }
  return out;
}

QJsonArray Completion(const StageView& view, const TextLines& lines, std::size_t at, bool snippets) {
  QJsonArray out;
  // Clamped so the line lookups and `blank` stay inside the text.
  at = std::min(at, view.text.size());
  const int line = lines.LineOf(at);
  const std::size_t lineStart = lines.LineStart(line);
  // True when every byte from a up to b is a space or a tab, and for an empty stretch.
  const auto blank = [&](std::size_t a, std::size_t b) {
    for (std::size_t i = a; i < b; ++i)
      if (view.text[i] != ' ' && view.text[i] != '\t') return false;
    return true;
  };
  // At the start of a line where a step's kind is read, or where one would follow.
  std::size_t replaceFrom = at;
  // Stays 0 when no step kind fits here, and then no items are offered.
  int object = 0;
  const FieldSpan* s = SpanAt(view, at);
  // The cursor is on a step-kind field with only blanks before it on its line, so the items
  // replace the field from its start up to the cursor.
  if (s && s->field.kind == FieldKind::StepKind && s->start >= lineStart && blank(lineStart, s->start)) {
    replaceFrom = s->start;
    object = s->field.number;
  } else if (!s && blank(lineStart, at)) {
    // The cursor is on no field after only blanks, so the span before it decides. lower_bound
    // finds the first span ending at or after the cursor, and the one before it is the last span
    // ending earlier. After a Duration or a Y field, that field's object gets the items.
    const auto after = std::lower_bound(view.spans.begin(), view.spans.end(), at,
                                        [](const FieldSpan& f, std::size_t o) { return f.end < o; });
    if (after != view.spans.begin()) {
      const FieldSpan& before = *(after - 1);
      if (before.field.kind == FieldKind::Duration || before.field.kind == FieldKind::Y) object = before.field.number;
    }
  }
  if (object == 0) return out;
  struct Item {
    int kind;
    const char* snippet;
    const char* plain;
  };
  // Each item holds a snippet with tab stops and the same text without them; kind 4 is the bare
  // end-of-steps value.
  static constexpr Item kItems[] = {{1, "1,${1:2},${2:0},0,${3:40}", "1,2,0,0,40"},
                                    {2, "2,${1:0},${2:60},${3:3},${4:120}", "2,0,60,3,120"},
                                    {3, "3,${1:200},${2:100},0,${3:20}", "3,200,100,0,20"},
                                    {4, "4", "4"}};
  // The filter and sort texts are the kind's digit, so typing it narrows the list and the items
  // stay in order 1 to 4.
  for (const Item& item : kItems) {
    const std::string meaning = item.kind == 4 ? Tr("Lsp", "Ends the steps of object %1: they repeat from step 1.").arg(object).str()
                                               : Meaning({FieldKind::StepKind, object, 1}, item.kind);
    // Snippet text only when the caller says the client takes snippets; insertTextFormat tells the
    // client which one it got.
    const QString text = snippets ? item.snippet : item.plain;
    out.append(QJsonObject{
        {"label", Q(std::to_string(item.kind) + " " + KindName(item.kind))},
        {"kind", item.kind == 4 ? 14 : 15},  // Keyword, Snippet
        {"detail", item.plain},
        {"documentation", Q(meaning)},
        {"filterText", Q(std::to_string(item.kind))},
        {"sortText", Q(std::to_string(item.kind))},
        {"insertTextFormat", snippets ? 2 : 1},
        {"textEdit", QJsonObject{{"range", RangeJson(lines, replaceFrom, at)}, {"newText", text}}},
    });
  }
  return out;
}

}  // namespace tovarin::stagetool::lsp
