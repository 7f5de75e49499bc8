#include "stage/load_repair.h"

#include <algorithm>
#include <string_view>
#include <cmath>
#include <memory>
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

// Values of a loaded stage that will not play as meant, as `check` warns of them, and
// messages that are plain numbers: what a file shifted by one field shows. Only the records
// from `first` on (0 the head, n object n) count, as those before the search are as their
// maker wrote them; the field `placeholder` (a value put in to try a repair) does not count,
// since its maker will write a real one there.
int Oddities(const GameState& s, int first, const FieldId* placeholder) {
  const auto counts = [&](FieldKind kind, int number = 0, int step = 0) {
    return !placeholder || !(*placeholder == FieldId{kind, number, step});
  };
  int odd = 0;
  if (first == 0) {
    const double ammo = s.ammoLeft.number();
    if ((ammo < 0 || ammo != std::trunc(ammo)) && counts(FieldKind::Ammunition)) ++odd;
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
  std::size_t scratchFrom = static_cast<std::size_t>(-1);
  long work = 0;
  Repair best;
  bool bestIsJoin = false;
  std::size_t lastInsert = 0;
  std::size_t bestStepStart = 0;
  std::string joined;  // the literal of a decimal-comma trial
  // The fields on the line of field k: 5 where an object's head (4) has one more, 2 where a
  // threshold stands alone.
  const auto oneTooManyOnItsLine = [&](std::size_t k) {
    std::size_t first = k, last = k;
    const auto sameLine = [&](std::size_t a) {  // fields a and a + 1 are on one line
      return fields[a + 1].start > fields[a].end &&
             reader.PositionOf(fields[a]).line == reader.PositionOf(fields[a + 1]).line;
    };
    while (first > 0 && sameLine(first - 1)) --first;
    while (last + 1 < fields.size() && sameLine(last)) ++last;
    const std::size_t n = last - first + 1;
    return roles[k].kind == FieldKind::Threshold ? n == 2 : n == 5;
  };
  const auto positionOf = [&](std::size_t k) {
    StageFieldReader::FieldMark at;
    at.start = k < fields.size() ? fields[k].start : list.endOffset;
    return reader.PositionOf(at);
  };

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
    if (role.kind == FieldKind::StepKind) {
      StageFieldReader::Edit end{Op::Insert, k, {}};
      end.inserted.start = k < fields.size() ? fields[k].start : list.endOffset;
      end.inserted.literal = "4";
      trials.push_back({end, Repair::Op::InsertEnd});
    }
    if (k < fields.size()) trials.push_back({{Op::Remove, k, {}}, Repair::Op::Remove});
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

    // A trial writes from where it starts to the end; one that starts later needs what
    // comes before it as the file gives it.
    if (start != scratchFrom) {
      *scratch = *probe;
      scratchFrom = start;
    }
    for (const Trial& t : trials) {
      reader.ReadList(list, t.edit, start);
      const bool loads = TrialLoad(reader, *scratch, object, step, nullptr);
      work += static_cast<long>(reader.listIndex() - start);
      if (work > kWorkBudget) return {};
      if (!loads) continue;
      const bool join = t.op == Repair::Op::DecimalComma;
      // Only a repair after which everything reads as a stage is meant to: one that leaves odd
      // values has most likely only shifted the fields into some other fit.
      if (Oddities(*scratch, firstRecord, t.op == Repair::Op::InsertValue ? &role : nullptr) > 0) continue;
      if (t.op == Repair::Op::InsertValue && best.op == Repair::Op::InsertValue && k == lastInsert + 1) {
        // One more place the missing value fits: the slip lies somewhere in between.
        lastInsert = k;
        const FieldPosition at = positionOf(k);
        best.lastField = role;
        best.lastLine = at.line;
        best.lastColumn = at.column;
      }
      // The earliest; a decimal comma on a line that has one field too many for its record
      // wins outright, since a removal before it can load too but would leave the wrong number.
      const bool better = best.op == Repair::Op::None || (join && !bestIsJoin && oneTooManyOnItsLine(k));
      if (!better) continue;
      const FieldPosition at = positionOf(k);
      best = Repair{};
      best.op = t.op;
      best.line = at.line;
      best.column = at.column;
      best.field = role;
      if (t.op == Repair::Op::Remove) best.value = reader.Describe(fields[k]);
      if (join) {
        best.written = std::string(reader.Raw(fields[k])) + "," + std::string(reader.Raw(fields[k + 1]));
        best.meant = joined;
      }
      best.edit = EditFor(reader.Bytes(), list, k, t.op, best.meant);
      bestIsJoin = join;
      bestStepStart = stepStart;
      lastInsert = k;
      best.lastField = best.field;
      best.lastLine = best.line;
      best.lastColumn = best.column;
    }
  }
  // A value missing somewhere in one step is shown at the start of that step.
  if (best.withinOneStep()) {
    const FieldPosition at = positionOf(bestStepStart);
    best.line = at.line;
    best.column = at.column;
  }
  return best;
}

}  // namespace tovarin
