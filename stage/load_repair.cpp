#include "stage/load_repair.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovarin {

namespace {

// Fields read in all trials together. The largest file that loads has about 5,000 fields;
// a slip anywhere in it is found with well under this (trials start at the step they edit,
// and most stop within a step or two), and the bound keeps the search within a fifth of a
// second however the file is broken.
constexpr long kWorkBudget = 1'000'000;

bool IsWholeNumber(std::string_view s, bool signAllowed) {
  if (signAllowed && !s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsSingle(FieldKind k) { return k == FieldKind::X || k == FieldKind::Y || k == FieldKind::Threshold; }

// A field that reads as a number: sign, digits, a point, an exponent.
bool IsNumberText(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool digit = false;
  std::size_t i = 0;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.'); ++i) digit = digit || s[i] != '.';
  if (digit && i < s.size() && (s[i] == 'e' || s[i] == 'E')) return IsWholeNumber(s.substr(i + 1), true);
  return digit && i == s.size();
}

bool ReadsAsNumber(const std::string& text) { return !text.empty() && IsNumberText(text); }

// Values of a loaded stage that will not play as meant, as `check` warns of them, texts that
// are plain numbers and numbers that are text: what a file shifted by one field shows. Only
// the records from `first` on (0 the head, n object n) count, as those before the search are
// as their maker wrote them; the field `placeholder` (a value put in to try a repair) does
// not count, since its maker will write a real one there.
int Oddities(const GameState& s, int first, const FieldId* placeholder) {
  const auto counts = [&](FieldKind kind, int number = 0, int step = 0) {
    return !placeholder || !(*placeholder == FieldId{kind, number, step});
  };
  int odd = 0;
  if (first == 0) {
    if (ReadsAsNumber(s.stageTitle) && counts(FieldKind::Title)) ++odd;
    if (s.ammoLeft.isText() && counts(FieldKind::Ammunition)) ++odd;
    if (s.bulletSlots.isText() && counts(FieldKind::BulletSlots)) ++odd;
    const double ammo = s.ammoLeft.number();
    if ((ammo < 0 || ammo != std::trunc(ammo)) && counts(FieldKind::Ammunition)) {
      ++odd;
    } else if (counts(FieldKind::Ammunition)) {
      // Fewer shots than the hits needed, the least a clear takes (a bullet through two
      // objects aside): what a value shifted into the ammunition usually gives.
      long long hits = 0;
      for (int i = 1; i <= s.objectCount && i <= kMaxObjects; ++i)
        if (s.objects[i].hitPoints > 0) hits += s.objects[i].hitPoints;
      if (ammo < static_cast<double>(hits)) ++odd;
    }
    if (s.bulletSlots.number() < 1 && counts(FieldKind::BulletSlots)) ++odd;
    if (s.bulletSpeed < 1 && counts(FieldKind::BulletSpeed)) ++odd;
  }
  for (int i = std::max(first, 1); i <= s.objectCount && i <= kMaxObjects; ++i) {
    const StageObject& o = s.objects[i];
    if (o.hitPoints < 1 && counts(FieldKind::HitPoints, i)) ++odd;
    for (int j = 1; j < o.stepEnd && j <= kMaxSteps; ++j) {
      const MotionStep& m = o.steps[j];
      if ((m.kind < 1 || m.kind > 3) && counts(FieldKind::StepKind, i, j)) ++odd;
      if (m.duration < 1 && counts(FieldKind::Duration, i, j)) ++odd;
    }
  }
  for (int n = 3; n <= kRankEntries; ++n)
    if (!(s.rankThresholds[n] < s.rankThresholds[n - 1]) && counts(FieldKind::Threshold, n) &&
        counts(FieldKind::Threshold, n - 1))
      ++odd;
  for (int n = 1; n <= kRankEntries; ++n) {
    const std::string& m = s.rankMessages[n];
    if (!m.empty() && m.find_first_not_of("0123456789.+-") == std::string::npos && counts(FieldKind::Message, n)) ++odd;
  }
  return odd;
}

// The fields a record or step starts with: a line of a stage written as one record (or step)
// a line starts with one of these. Files that split their records otherwise are not held to it.
bool StartsALine(FieldKind k) {
  switch (k) {
    case FieldKind::HitPoints:
    case FieldKind::X:
    case FieldKind::Y:
    case FieldKind::ParamX:
    case FieldKind::ParamY:
    case FieldKind::ParamAngle:
    case FieldKind::Duration:
      return false;
    default:
      return true;
  }
}

// The lines of a file: where each starts, where its text ends and where the next starts.
struct Line {
  std::size_t start = 0, textEnd = 0, next = 0;
};

std::vector<Line> LinesOf(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t p = 0;
  while (p < bytes.size()) {
    Line l;
    l.start = p;
    while (p < bytes.size() && bytes[p] != '\r' && bytes[p] != '\n') ++p;
    l.textEnd = p;
    if (p < bytes.size()) p += bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n' ? 2 : 1;
    l.next = p;
    lines.push_back(l);
  }
  return lines;
}

// The line (0-based) holding byte `offset`.
std::size_t LineAt(const std::vector<Line>& lines, std::size_t offset) {
  const auto it = std::upper_bound(lines.begin(), lines.end(), offset,
                                   [](std::size_t o, const Line& l) { return o < l.start; });
  return it == lines.begin() ? 0 : static_cast<std::size_t>(it - lines.begin() - 1);
}

// How many lines begin with a field that is not the first of a record or step: the fields
// `roles` were read from, starting at `offsetOf(first)`, the field before being `first - 1`.
template <typename OffsetOf>
int Misaligned(std::span<const FieldId> roles, std::size_t first, const std::vector<Line>& lines,
               const OffsetOf& offsetOf) {
  int odd = 0;
  std::size_t line = first == 0 ? static_cast<std::size_t>(-1) : LineAt(lines, offsetOf(first - 1));
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const std::size_t at = LineAt(lines, offsetOf(first + i));
    if (at != line && !StartsALine(roles[i].kind)) ++odd;
    line = at;
  }
  return odd;
}

bool IsFieldSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }
bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// Where field k's bytes end: past its closing quote, or its last character.
std::size_t EndOfField(const StageFieldReader::FieldMark& f) { return f.quoted ? f.end + 1 : f.end; }

// Whether a field put in at `offset` (before the blanks of what follows) needs a separator in
// front of it: only at the end of a file whose last field is not closed by one.
bool NeedsSeparatorBefore(std::string_view bytes, std::size_t offset) {
  std::size_t p = std::min(offset, bytes.size());
  while (p > 0 && IsBlankByte(bytes[p - 1])) --p;
  return p > 0 && !IsFieldSeparator(bytes[p - 1]);
}

// The bytes the repair changes. A field put in goes in front of field k with its comma, or at
// the end of the file; a field taken out goes with one separator: the comma after it, else the
// comma before it on its line, else its line end (a blank line).
Repair::Edit EditFor(std::string_view bytes, const StageFieldReader::FieldList& list, std::size_t k, Repair::Op op,
                     const std::string& meant) {
  const std::vector<StageFieldReader::FieldMark>& fields = list.fields;
  Repair::Edit edit;
  const bool atEnd = k >= fields.size();
  const auto put = [&](const std::string& value) {
    edit.offset = atEnd ? list.endOffset : fields[k].start;
    if (!atEnd) {
      edit.inserted = value + ",";
    } else {
      edit.inserted = (NeedsSeparatorBefore(bytes, edit.offset) ? "," : "") + value;
    }
  };
  switch (op) {
    case Repair::Op::None:
      break;
    case Repair::Op::InsertEnd:
      put("4");
      // In front of a record that starts a line, the 4 gets a line of its own, ended as the
      // line before it is.
      if (!atEnd && edit.offset > 0 && (bytes[edit.offset - 1] == '\n' || bytes[edit.offset - 1] == '\r')) {
        const bool crlf = edit.offset > 1 && bytes[edit.offset - 2] == '\r' && bytes[edit.offset - 1] == '\n';
        edit.inserted = "4" + std::string(crlf ? "\r\n" : std::string(1, bytes[edit.offset - 1]));
      }
      break;
    case Repair::Op::InsertValue:
      // At the end of the file only a quoted empty text is a field of its own.
      put(atEnd ? "\"\"" : "");
      break;
    case Repair::Op::Remove: {
      const StageFieldReader::FieldMark& f = fields[k];
      std::size_t from = f.start, to = EndOfField(f);
      while (to < bytes.size() && IsBlankByte(bytes[to])) ++to;
      std::size_t before = from;
      while (before > 0 && IsBlankByte(bytes[before - 1])) --before;
      if (to < bytes.size() && bytes[to] == ',') {
        ++to;
      } else if (before > 0 && bytes[before - 1] == ',') {
        from = before - 1;
      } else if (to < bytes.size()) {
        to += bytes[to] == '\r' && to + 1 < bytes.size() && bytes[to + 1] == '\n' ? 2 : 1;
      }
      edit.offset = from;
      edit.removed = std::string(bytes.substr(from, to - from));
      break;
    }
    case Repair::Op::DecimalComma: {
      const std::size_t from = fields[k].begin, to = fields[k + 1].end;
      edit.offset = from;
      edit.removed = std::string(bytes.substr(from, to - from));
      edit.inserted = meant;
      break;
    }
  }
  return edit;
}

// Whether two loads give the same stage: every value the file sets (what else the state
// holds is as it was before the load, and differs between trials).
bool SameStage(const GameState& a, const GameState& b) {
  if (a.stageTitle != b.stageTitle || !(a.ammoLeft == b.ammoLeft) || !(a.bulletSlots == b.bulletSlots) ||
      a.fireInterval != b.fireInterval || a.bulletSpeed != b.bulletSpeed || a.objectCount != b.objectCount)
    return false;
  for (int i = 1; i <= a.objectCount && i <= kMaxObjects; ++i) {
    const StageObject& p = a.objects[i];
    const StageObject& q = b.objects[i];
    if (p.sprite != q.sprite || p.hitPoints != q.hitPoints || p.x != q.x || p.y != q.y || p.stepEnd != q.stepEnd)
      return false;
    for (int j = 1; j < p.stepEnd && j <= kMaxSteps; ++j)
      if (!(p.steps[j] == q.steps[j])) return false;
  }
  for (int n = 1; n <= kRankEntries; ++n)
    if (a.rankMessages[n] != b.rankMessages[n] || (n >= 2 && a.rankThresholds[n] != b.rankThresholds[n])) return false;
  return true;
}

// Slips of writing mended on their lines, each as one change to the bytes: [from, to) gives
// way to `with`.
struct Change {
  std::size_t from = 0, to = 0;
  std::string with;
};

struct LineSlip {
  Repair::Op op = Repair::Op::None;
  std::vector<Change> changes;  // in file order, one a line
};

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlankByte(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankByte(s.back())) s.remove_suffix(1);
  return s;
}

// What only numbers are written with: digits, signs, points, exponents, commas and blanks.
bool NumbersOnly(std::string_view s) {
  bool digit = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view("+-.,eE \t").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digit;
}

// The line with its full-width digits, signs, points, spaces and 、，in half-width, when it
// then holds only numbers (a text keeps its full-width characters).
std::optional<std::string> HalfWidthLine(std::string_view text, bool utf8) {
  struct Form {
    std::string_view bytes;
    char half;
  };
  static constexpr Form kUtf8[] = {{"\xE3\x80\x81", ','}, {"\xEF\xBC\x8C", ','}, {"\xEF\xBC\x8D", '-'},
                                   {"\xE2\x88\x92", '-'}, {"\xE2\x80\x93", '-'}, {"\xE3\x80\x80", ' '},
                                   {"\xEF\xBC\x8E", '.'}, {"\xEF\xBC\x8B", '+'}};
  static constexpr Form kCp932[] = {{"\x81\x41", ','}, {"\x81\x43", ','}, {"\x81\x7C", '-'},
                                    {"\x81\x40", ' '}, {"\x81\x44", '.'}, {"\x81\x7B", '+'}};
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += text[i++];
      continue;
    }
    const std::string_view rest = text.substr(i);
    char half = 0;
    std::size_t length = 0;
    if (utf8 && rest.size() >= 3 && rest.starts_with("\xEF\xBC") && static_cast<unsigned char>(rest[2]) >= 0x90 &&
        static_cast<unsigned char>(rest[2]) <= 0x99) {
      half = static_cast<char>('0' + (static_cast<unsigned char>(rest[2]) - 0x90));
      length = 3;
    } else if (!utf8 && rest.size() >= 2 && c == 0x82 && static_cast<unsigned char>(rest[1]) >= 0x4F &&
               static_cast<unsigned char>(rest[1]) <= 0x58) {
      half = static_cast<char>('0' + (static_cast<unsigned char>(rest[1]) - 0x4F));
      length = 2;
    } else {
      for (const Form& f : utf8 ? std::span<const Form>(kUtf8) : std::span<const Form>(kCp932))
        if (rest.starts_with(f.bytes)) {
          half = f.half;
          length = f.bytes.size();
        }
    }
    if (length == 0) return std::nullopt;
    out += half;
    i += length;
    changed = true;
  }
  if (!changed || !NumbersOnly(out)) return std::nullopt;
  return out;
}

// "1,000" or "-12,500,000" alone on a line: the number without its separators.
std::optional<std::string> WithoutThousands(std::string_view t) {
  std::string out;
  if (!t.empty() && t[0] == '-') {
    out += '-';
    t.remove_prefix(1);
  }
  const std::size_t comma = t.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma > 3) return std::nullopt;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const bool separator = i >= comma && (i - comma) % 4 == 0;
    if (separator ? t[i] != ',' : (t[i] < '0' || t[i] > '9')) return std::nullopt;
    if (!separator) out += t[i];
  }
  if ((t.size() - comma) % 4 != 0) return std::nullopt;
  return out;
}

// A number and a percent sign (half- or full-width) alone on a line: where the sign starts.
std::optional<std::size_t> PercentAt(std::string_view t) {
  std::size_t at = std::string_view::npos;
  if (t.ends_with("%")) at = t.size() - 1;
  if (t.ends_with("\xEF\xBC\x85") || t.ends_with("\x81\x93")) at = t.size() - (t.ends_with("\x81\x93") ? 2 : 3);
  if (at == std::string_view::npos || !IsNumberText(Trimmed(t.substr(0, at)))) return std::nullopt;
  return at;
}

// Where the comment of a line of numbers starts ("40 ' shots", "1,2,0,0,100 # right"), or
// of a line that is all comment.
std::optional<std::size_t> CommentAt(std::string_view text) {
  const std::string_view t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  if (t[0] == '\'' || t[0] == '#') return std::size_t{0};
  const std::size_t mark = text.find_first_of("'#");
  if (mark == std::string_view::npos || !NumbersOnly(text.substr(0, mark))) return std::nullopt;
  std::size_t from = mark;
  while (from > 0 && IsBlankByte(text[from - 1])) --from;
  return from;
}

// Every slip of writing a line of the file may hold, the lines up to `lastLine` for those
// that need the fields read so far.
std::vector<LineSlip> LineSlips(std::string_view bytes, const std::vector<Line>& lines, bool utf8,
                                std::size_t lastLine) {
  std::vector<LineSlip> slips;
  LineSlip half{Repair::Op::HalfWidth, {}}, percent{Repair::Op::DropPercent, {}},
      comments{Repair::Op::RemoveComment, {}}, curly{Repair::Op::StraightQuotes, {}};
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Line& l = lines[n];
    const std::string_view text = bytes.substr(l.start, l.textEnd - l.start);
    const std::string_view t = Trimmed(text);
    const std::size_t from = l.start + static_cast<std::size_t>(t.data() - text.data());
    const std::size_t to = from + t.size();
    if (const auto h = HalfWidthLine(text, utf8)) half.changes.push_back({l.start, l.textEnd, *h});
    if (const auto p = PercentAt(t)) percent.changes.push_back({from, to, std::string(Trimmed(t.substr(0, *p)))});
    if (const auto c = CommentAt(text)) {
      if (*c == 0 || Trimmed(text.substr(0, *c)).empty()) {
        comments.changes.push_back({l.start, l.next, {}});
      } else {
        comments.changes.push_back({l.start + *c, l.textEnd, {}});
      }
    }
    // “…” in UTF-8, in code page 932, or as Windows-1252's single bytes.
    std::size_t open = 0, close = 0;
    if (utf8 && t.starts_with("\xE2\x80\x9C") && t.ends_with("\xE2\x80\x9D")) open = close = 3;
    if (!utf8 && t.starts_with("\x81\x67") && t.ends_with("\x81\x68")) open = close = 2;
    if (!utf8 && t.starts_with("\x93") && t.ends_with("\x94")) open = close = 1;
    if (open > 0 && t.size() > open + close && t.substr(open, t.size() - open - close).find('"') == std::string_view::npos)
      curly.changes.push_back({from, to, "\"" + std::string(t.substr(open, t.size() - open - close)) + "\""});
    if (n > lastLine) continue;
    if (const auto w = WithoutThousands(t)) slips.push_back({Repair::Op::ThousandsSeparator, {{from, to, *w}}});
    // A text with a comma: not quoted, and some part of it no number.
    if (open == 0 && !t.empty() && t[0] != '"' && t.find('"') == std::string_view::npos &&
        t.find(',') != std::string_view::npos && !NumbersOnly(t))
      slips.push_back({Repair::Op::QuoteText, {{from, to, "\"" + std::string(t) + "\""}}});
  }
  // A line pasted above the title: the first, unless a byte-order mark is all it has.
  if (lines.size() > 1) {
    const std::size_t from = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    if (lines[0].textEnd > from && !CommentAt(bytes.substr(from, lines[0].textEnd - from)))
      slips.push_back({Repair::Op::RemoveHeader, {{from, lines[0].next, {}}}});
  }
  for (LineSlip* s : {&half, &percent, &comments, &curly})
    if (!s->changes.empty()) slips.push_back(std::move(*s));
  return slips;
}

// The one edit that makes every change of a slip.
Repair::Edit EditOf(std::string_view bytes, const std::vector<Change>& changes) {
  Repair::Edit e;
  e.offset = changes.front().from;
  e.removed = std::string(bytes.substr(e.offset, changes.back().to - e.offset));
  std::size_t p = e.offset;
  for (const Change& c : changes) {
    e.inserted += bytes.substr(p, c.from - p);
    e.inserted += c.with;
    p = c.to;
  }
  return e;
}

}  // namespace

Repair FindRepair(StageFieldReader& reader, const GameState& before) {
  using Op = StageFieldReader::Edit::Op;
  const StageFieldReader::FieldList list = reader.CutAll();
  const std::vector<StageFieldReader::FieldMark>& fields = list.fields;
  struct Leave {
    StageFieldReader& reader;
    ~Leave() { reader.ReadBytes(); }
  } leave{reader};

  // The load again, on the list, to learn which field each index was read as.
  auto probe = std::make_unique<GameState>(before);
  std::vector<FieldId> roles;
  reader.ReadList(list, {}, 0);
  if (TrialLoad(reader, *probe, 0, 0, &roles) || roles.empty()) return {};
  const std::size_t failed = roles.size() - 1;
  const std::string_view bytes = reader.Bytes();
  const std::vector<Line> lines = LinesOf(bytes);

  // Where each object record starts, and message 1 (as object count + 1); where each step
  // starts is the index of its kind.
  const int count = probe->objectCount;
  std::vector<std::size_t> starts(static_cast<std::size_t>(kMaxObjects) + 2, 0);
  for (std::size_t k = 0; k < roles.size(); ++k) {
    const FieldId& r = roles[k];
    if (r.kind == FieldKind::SpriteType && r.number <= kMaxObjects) starts[r.number] = k;
    if (r.kind == FieldKind::Message && r.number == 1 && count <= kMaxObjects) starts[count + 1] = k;
  }
  std::size_t stepStart = 0;
  const FieldId& last = roles[failed];
  // From the record before the failing one: a value missing at the end of one record is
  // usually noticed only in the next.
  int firstRecord = 0;  // 0 the head, n object n
  if (last.inObject()) firstRecord = last.number - 1;
  if (last.kind == FieldKind::Message || last.kind == FieldKind::Threshold) firstRecord = std::min(count, kMaxObjects);
  const std::size_t from = firstRecord == 0 ? 0 : starts[firstRecord];

  auto scratch = std::make_unique<GameState>(*probe);
  long work = 0;
  std::vector<FieldId> trialRoles;
  const auto positionOf = [&](std::size_t k) {
    StageFieldReader::FieldMark at;
    at.start = k < fields.size() ? fields[k].start : list.endOffset;
    return reader.PositionOf(at);
  };
  const auto lineOf = [&](std::size_t k) { return LineAt(lines, k < fields.size() ? fields[k].start : list.endOffset); };

  // Each repair with which the file loads and reads as a stage is meant to, one for each
  // stage they give. A value missing is one repair however many places it fits in a row.
  struct Candidate {
    Repair repair;
    std::unique_ptr<GameState> state;
    std::size_t line = 0;
    std::size_t stepStart = 0;
    int doubt = 0;  // how much less likely than a plain slip: the best is offered only alone
  };
  std::vector<Candidate> found;
  bool tooMany = false;
  const auto offer = [&](Repair r, const GameState& s, std::size_t line, std::size_t atStep, int doubt) {
    for (Candidate& c : found)
      if (SameStage(*c.state, s)) {
        if (doubt < c.doubt) c = {std::move(r), std::move(c.state), line, atStep, doubt};
        return;
      }
    if (found.size() >= 8) {
      tooMany = true;
      return;
    }
    found.push_back({std::move(r), std::make_unique<GameState>(s), line, atStep, doubt});
  };
  Repair insert;
  std::size_t lastInsert = 0, insertStepStart = 0;
  bool insertsApart = false;

  for (std::size_t k = from; k <= failed; ++k) {
    const FieldId role = roles[k];
    const int object = role.inHead() ? 0 : role.inObject() ? role.number : count + 1;
    // A trial starts at the step the edit falls in (at its kind), else at the record.
    if (role.kind == FieldKind::StepKind) stepStart = k;
    const int step = role.inStep() ? role.step : 0;
    const std::size_t start = step > 0 ? stepStart : object == 0 ? 0 : starts[object];

    struct Trial {
      StageFieldReader::Edit edit;
      Repair::Op op;
    };
    std::vector<Trial> trials;
    std::string joined;  // the literal of a decimal-comma trial
    if (role.kind == FieldKind::StepKind) {
      StageFieldReader::Edit end{Op::Insert, k, {}};
      end.inserted.start = k < fields.size() ? fields[k].start : list.endOffset;
      end.inserted.literal = "4";
      trials.push_back({end, Repair::Op::InsertEnd});
    }
    // Only a number or an empty field is taken out: a text is what its maker wrote, the title
    // or a message most of all.
    if (k < fields.size()) {
      const std::string_view raw = reader.Raw(fields[k]);
      if (raw.empty() || (!fields[k].quoted && IsNumberText(raw)))
        trials.push_back({{Op::Remove, k, {}}, Repair::Op::Remove});
    }
    // An empty sprite type or kind reads as 0, which is refused or stands still.
    if (role.kind != FieldKind::SpriteType && role.kind != FieldKind::StepKind) {
      StageFieldReader::Edit value{Op::Insert, k, {}};
      value.inserted.start = value.inserted.begin = value.inserted.end =
          k < fields.size() ? fields[k].start : list.endOffset;
      trials.push_back({value, Repair::Op::InsertValue});
    }
    // "60,5" for 60.5: the two fields become one with a decimal point.
    if (IsSingle(role.kind) && k + 1 < fields.size()) {
      const auto& a = fields[k];
      const auto& b = fields[k + 1];
      const std::string_view whole = reader.Raw(a), fraction = reader.Raw(b);
      if (!a.quoted && !b.quoted && a.end + 1 == b.start && IsWholeNumber(whole, true) && IsWholeNumber(fraction, false)) {
        joined = std::string(whole) + "." + std::string(fraction);
        StageFieldReader::Edit join{Op::Join, k, a};
        join.inserted.literal = joined.c_str();
        trials.push_back({join, Repair::Op::DecimalComma});
      }
    }

    for (const Trial& t : trials) {
      // Each trial from the file as read up to where it starts.
      *scratch = *probe;
      trialRoles.clear();
      reader.ReadList(list, t.edit, start);
      const bool loads = TrialLoad(reader, *scratch, object, step, &trialRoles);
      work += static_cast<long>(reader.listIndex() - start);
      if (work > kWorkBudget) return {};
      if (!loads) continue;
      // Only a repair after which everything reads as a stage is meant to: one that leaves odd
      // values, or lines that start in the middle of a record, has most likely only shifted
      // the fields into some other fit.
      if (Oddities(*scratch, firstRecord, t.op == Repair::Op::InsertValue ? &role : nullptr) > 0) continue;
      // Fields left unread after message 5: a stage meant so ends there.
      const std::size_t edited = fields.size() + (t.edit.op == Op::Insert ? 1 : 0) - (t.edit.op == Op::Insert ? 0 : 1);
      const std::size_t readTo = reader.listIndex();
      bool leftOver = false;
      for (std::size_t i = readTo; i < edited && !leftOver; ++i) {
        const std::size_t o = (t.edit.op == Op::Insert ? i - 1 : i + 1);
        leftOver = o < fields.size() && (fields[o].quoted || !reader.Raw(fields[o]).empty());
      }
      if (leftOver) continue;
      const auto offsetOf = [&](std::size_t i) {
        std::size_t o = i;
        if ((t.edit.op == Op::Remove || t.edit.op == Op::Join) && i > k) o = i + 1;
        if (t.edit.op == Op::Remove && i == k) o = k + 1;
        if (t.edit.op == Op::Insert && i > k) o = i - 1;
        // A value put in at a line's start may as well end the line before: it is taken to.
        if (t.edit.op == Op::Insert && i == k && k > 0) o = k - 1;
        return o < fields.size() ? fields[o].start : list.endOffset;
      };
      // The record searched from its start: what the trial read, and what came before it.
      const auto asRead = [&](std::size_t i) { return fields[i].start; };
      if (Misaligned(std::span<const FieldId>(roles).subspan(from, start - from), from, lines, asRead) +
              Misaligned(trialRoles, start, lines, offsetOf) >
          0)
        continue;

      const FieldPosition at = positionOf(k);
      if (t.op == Repair::Op::InsertValue) {
        if (insert.op == Repair::Op::InsertValue && k == lastInsert + 1) {
          // One more place the missing value fits: the slip lies somewhere in between.
          lastInsert = k;
          insert.lastField = role;
          insert.lastLine = at.line;
          insert.lastColumn = at.column;
        } else if (insert.op == Repair::Op::None) {
          insert.op = t.op;
          insert.line = insert.lastLine = at.line;
          insert.column = insert.lastColumn = at.column;
          insert.field = insert.lastField = role;
          insert.edit = EditFor(bytes, list, k, t.op, {});
          lastInsert = k;
          insertStepStart = stepStart;
        } else if (k != lastInsert) {
          insertsApart = true;
        }
        continue;
      }
      Repair r;
      r.op = t.op;
      r.line = r.lastLine = at.line;
      r.column = r.lastColumn = at.column;
      r.field = r.lastField = role;
      if (t.op == Repair::Op::Remove) r.value = reader.Describe(fields[k]);
      if (t.op == Repair::Op::DecimalComma) {
        r.written = std::string(reader.Raw(fields[k])) + "," + std::string(reader.Raw(fields[k + 1]));
        r.meant = joined;
      }
      r.edit = EditFor(bytes, list, k, t.op, r.meant);
      // A decimal fraction ending in 0 ("5,80") is written so less often than one that does not.
      const int doubt = t.op == Repair::Op::DecimalComma && r.written.back() == '0' ? 1 : 0;
      offer(std::move(r), *scratch, lineOf(k), stepStart, doubt);
    }
  }

  // The slips of writing, each tried on the whole file as it would be with them mended.
  const std::size_t failedLine = lineOf(failed);
  for (LineSlip& slip : LineSlips(bytes, lines, reader.encoding() == StageFieldReader::Encoding::Utf8, failedLine)) {
    Repair r;
    r.op = slip.op;
    r.edit = EditOf(bytes, slip.changes);
    const std::string edited =
        std::string(bytes.substr(0, r.edit.offset)) + r.edit.inserted +
        std::string(bytes.substr(r.edit.offset + r.edit.removed.size()));
    StageFieldReader mended(edited);
    const StageFieldReader::FieldList mendedList = mended.CutAll();
    mended.ReadList(mendedList, {}, 0);
    auto state = std::make_unique<GameState>(before);
    trialRoles.clear();
    const bool loads = TrialLoad(mended, *state, 0, 0, &trialRoles);
    work += static_cast<long>(trialRoles.size());
    if (work > kWorkBudget) return {};
    if (!loads || Oddities(*state, 0, nullptr) > 0) continue;
    bool leftOver = false;
    for (std::size_t i = mended.listIndex(); i < mendedList.fields.size() && !leftOver; ++i)
      leftOver = mendedList.fields[i].quoted || !mended.Raw(mendedList.fields[i]).empty();
    if (leftOver) continue;
    const std::vector<Line> mendedLines = LinesOf(edited);
    const auto offsetOf = [&](std::size_t i) {
      return i < mendedList.fields.size() ? mendedList.fields[i].start : mendedList.endOffset;
    };
    if (Misaligned(trialRoles, 0, mendedLines, offsetOf) > 0) continue;
    // Worded by its first line: as written, as mended, and the field that now starts there.
    const Change& first = slip.changes.front();
    const std::size_t lineStart = lines[LineAt(lines, first.from)].start;
    StageFieldReader::FieldMark shown;
    shown.start = shown.begin = slip.op == Repair::Op::RemoveComment ? first.from : lineStart;
    shown.end = first.to;
    while (shown.end > shown.begin && (bytes[shown.end - 1] == '\r' || bytes[shown.end - 1] == '\n')) --shown.end;
    while (shown.start < shown.end && IsBlankByte(bytes[shown.start])) shown.begin = ++shown.start;
    r.written = reader.Describe(shown).shown;
    // Only numbers are shown as mended: a text's bytes are the file's, in its encoding.
    if (slip.op == Repair::Op::HalfWidth || slip.op == Repair::Op::ThousandsSeparator ||
        slip.op == Repair::Op::DropPercent)
      r.meant = std::string(Trimmed(std::string_view(bytes.substr(lineStart, first.from - lineStart)))) + first.with;
    r.moreLines = static_cast<int>(slip.changes.size()) - 1;
    const FieldPosition at = reader.PositionOf(shown);
    r.line = r.lastLine = at.line;
    r.column = r.lastColumn = at.column;
    for (std::size_t i = 0; i < mendedList.fields.size() && i < trialRoles.size(); ++i)
      if (mendedList.fields[i].start >= first.from) {
        r.field = r.lastField = trialRoles[i];
        break;
      }
    offer(std::move(r), *state, LineAt(lines, first.from), 0, 0);
  }

  // A decimal comma on a line wins over taking a value out of that line: both load, but only
  // the one keeps every digit its maker wrote.
  for (const Candidate& c : found)
    if (c.repair.op == Repair::Op::DecimalComma)
      std::erase_if(found, [&](const Candidate& d) { return d.repair.op == Repair::Op::Remove && d.line == c.line; });
  if (tooMany || insertsApart) return {};
  // Only the likeliest count; a value missing is a plain slip.
  if (!found.empty()) {
    const int least = std::min_element(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
                        return a.doubt < b.doubt;
                      })->doubt;
    if (insert.op == Repair::Op::None || least == 0)
      std::erase_if(found, [&](const Candidate& c) { return c.doubt > least; });
  }
  const std::size_t choices = found.size() + (insert.op == Repair::Op::None ? 0 : 1);
  if (choices == 0) return {};
  if (choices == 1) {
    if (found.empty()) {
      // A value missing somewhere in one step is shown at the start of that step.
      if (insert.withinOneStep()) {
        const FieldPosition at = positionOf(insertStepStart);
        insert.line = at.line;
        insert.column = at.column;
      }
      return insert;
    }
    return found.front().repair;
  }
  // Several values of one step each read as one too many: the step has one too many, but
  // which its maker meant to write is theirs to say.
  if (insert.op == Repair::Op::None &&
      std::all_of(found.begin(), found.end(), [&](const Candidate& c) {
        return c.repair.op == Repair::Op::Remove && c.repair.field.inStep() &&
               c.repair.field.number == found.front().repair.field.number &&
               c.repair.field.step == found.front().repair.field.step;
      })) {
    Repair r;
    r.op = Repair::Op::RemoveWithinStep;
    r.field = r.lastField = FieldId{FieldKind::StepKind, found.front().repair.field.number, found.front().repair.field.step};
    const FieldPosition at = positionOf(found.front().stepStart);
    r.line = r.lastLine = at.line;
    r.column = r.lastColumn = at.column;
    return r;
  }
  return {};
}

}  // namespace tovarin
