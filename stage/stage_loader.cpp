#include "stage/stage_loader.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "stage/load_repair.h"
#include "stage/stage_field_reader.h"
#include "stage/stage_fields.h"

namespace tovarin {

namespace {

// Thrown inside a load to end it at once; caught at its edge.
struct Stop {
  LoadFailure failure;
};

class StageLoad {
 public:
  StageLoad(StageFieldReader& reader, GameState& state, StageFieldPositions* positions)
      : reader_(reader), s_(state), positions_(positions) {}

  // A load that only has to tell whether it succeeds (trying repairs): failures carry nothing.
  void Quiet(std::vector<FieldId>* roles) {
    quiet_ = true;
    roles_ = roles;
  }

  void Run() {
    readPhase_ = 1;
    ReadHead();
    RunFrom(1);
  }

  // From object `first` on, with the head already read (first = count + 1: the rating table);
  // with `firstStep` >= 1 from that step of it, its own four values and earlier steps read too.
  void RunFrom(int first, int firstStep = 0) {
    readPhase_ = 2;
    const int count = s_.objectCount;
    objectNumber_ = first;
    for (; objectNumber_ <= count; ++objectNumber_) {
      ReadObject(objectNumber_, firstStep);
      firstStep = 0;
    }
    // The object number now stands after the last object: count + 1, or 1 for none.
    ReadRatings();
  }

  // After a load: the head values that load but play otherwise than written.
  std::vector<LoadNotes::PlaysAs> PlaysOtherwise() const {
    std::vector<LoadNotes::PlaysAs> out;
    const auto note = [&](LoadNotes::PlaysAs::Why why, FieldKind kind, long long plays) {
      for (const Seen_& v : head_) {
        if (v.field.kind != kind) continue;
        const FieldPosition at = reader_.PositionOf(v.mark);
        const Finding written = reader_.Describe(v.mark);
        out.push_back({why, v.field, {at.line, at.column, v.mark.start}, written.shown, plays});
      }
    };
    // The tick walks slots 1 to the count while the slot is not above it: 2.5 walks two.
    // Below 1 no bullet flies at all, which the tool says in its own words.
    const double slots = s_.bulletSlots.number();
    if (slots >= 1 && slots != std::trunc(slots))
      note(LoadNotes::PlaysAs::Why::FractionOfWhole, FieldKind::BulletSlots, static_cast<long long>(slots));
    // A shot needs the fire counter above the interval, and the counter is at least 1 by then.
    if (s_.fireInterval < 0) note(LoadNotes::PlaysAs::Why::BelowZero, FieldKind::FireInterval, 0);
    return out;
  }

  // After a load: whether what follows the last object (read as message 1 on) reads as one
  // more object record, closed by its 4. Returns where it starts.
  std::optional<Place> ExtraObjectRecord() const {
    reader_.Rewind(message1Mark_);
    LooseValue sprite, kind;
    std::int16_t hitPoints = 0, duration = 0;
    std::int32_t param = 0;
    float x = 0.0f, y = 0.0f;
    const auto whole = [](const LooseValue& v, double low, double high) {
      return v.isNumber() && v.number() == std::trunc(v.number()) && v.number() >= low && v.number() <= high;
    };
    if (message1Mark_.quoted || !reader_.ReadLoose(sprite) || !whole(sprite, 1, kSpriteCount)) return std::nullopt;
    if (!reader_.ReadI16(hitPoints) || !reader_.ReadSingle(x) || !reader_.ReadSingle(y)) return std::nullopt;
    for (int j = 1; j <= kMaxSteps + 1; ++j) {
      if (!reader_.ReadLoose(kind)) return std::nullopt;
      if (kind.isNumber() && kind.number() == static_cast<double>(MotionKind::StepListEnd))
        return Place{reader_.PositionOf(message1Mark_).line, reader_.PositionOf(message1Mark_).column,
                     message1Mark_.start};
      if (j > kMaxSteps || !whole(kind, 1, 3)) return std::nullopt;
      if (!reader_.ReadI32(param) || !reader_.ReadI32(param) || !reader_.ReadI32(param) || !reader_.ReadI16(duration))
        return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  LoadFailure::Phase Phase() const {
    return readPhase_ == 0 ? LoadFailure::Phase::Open
           : readPhase_ == 1 ? LoadFailure::Phase::Head
                             : LoadFailure::Phase::Objects;
  }

  std::string Message() const {
    switch (readPhase_) {
      case 0:
        return kOpenFailedMessage;
      case 1:
        return kHeadFailedMessage;
      default:
        return NumberText(static_cast<std::int64_t>(objectNumber_)) + kObjectFailedSuffix;
    }
  }

  [[noreturn]] void Fail(FieldPosition at, std::size_t offset, FieldId field, Expectation::Kind expected,
                         Finding found) const {
    Fail(at, offset, field, Expectation{expected, {}, {}}, std::move(found));
  }
  [[noreturn]] void Fail(FieldPosition at, std::size_t offset, FieldId field, const Expectation& expected,
                         Finding found) const {
    if (quiet_) throw Stop{};
    LoadFailure failure;
    failure.phase = Phase();
    failure.message = Message();
    failure.line = at.line;
    failure.column = at.column;
    failure.offset = offset;
    failure.field = field;
    failure.expected = expected;
    failure.found = std::move(found);
    Explain(failure);
    throw Stop{std::move(failure)};
  }
  // Fails at the field last read, showing it as written.
  [[noreturn]] void FailHere(FieldId field, Expectation::Kind expected) const {
    if (quiet_) throw Stop{};
    Fail(reader_.lastPosition(), reader_.lastMark().start, field, expected, Written(reader_.lastMark()));
  }
  // The field as written, with the note on its characters.
  Finding Written(const StageFieldReader::FieldMark& mark) const {
    Finding found = reader_.Describe(mark);
    found.note = reader_.NoteOf(mark);
    return found;
  }

  // The reader's failure, with a field-specific expectation where the field has one.
  [[noreturn]] void FailRead(FieldId field, std::optional<Expectation::Kind> expected = std::nullopt) const {
    if (quiet_) throw Stop{};
    const FieldError& e = reader_.error();
    readFailure_ = e.kind;
    const bool structural = e.kind == FieldErrorKind::UnclosedQuote || e.kind == FieldErrorKind::TextAfterQuote;
    Fail(e.position, e.offset, field, expected && !structural ? Expectation{*expected, {}, {}} : e.expected, e.found);
  }

  void Role(FieldId field) {
    if (roles_) roles_->push_back(field);
  }

  void Record(FieldId field) {
    if (quiet_) return;
    if (positions_) (*positions_)[FieldName(field)] = reader_.lastPosition();
    seen_.push_back({field, reader_.lastMark()});
  }

  void Text(std::string& out, FieldId field) {
    Role(field);
    if (!reader_.ReadText(out)) FailRead(field);
    Record(field);
  }
  void Loose(LooseValue& out, FieldId field) {
    Role(field);
    if (!reader_.ReadLoose(out)) FailRead(field);
    Record(field);
  }
  void U8(std::uint8_t& out, FieldId field, Expectation::Kind expected) {
    Role(field);
    if (!reader_.ReadU8(out)) FailRead(field, expected);
    Record(field);
  }
  void I16(std::int16_t& out, FieldId field) {
    Role(field);
    if (!reader_.ReadI16(out)) FailRead(field);
    Record(field);
  }
  void I32(std::int32_t& out, FieldId field) {
    Role(field);
    if (!reader_.ReadI32(out)) FailRead(field);
    Record(field);
  }
  void Single(float& out, FieldId field) {
    Role(field);
    if (!reader_.ReadSingle(out)) FailRead(field);
    Record(field);
  }

  void ReadHead() {
    Text(s_.stageTitle, {FieldKind::Title});

    // The game counts and compares these: text would make no sense of either.
    LooseValue ammo;
    Loose(ammo, {FieldKind::Ammunition});
    if (ammo.isText()) FailHere({FieldKind::Ammunition}, Expectation::Kind::NumberNotText);
    s_.ammoLeft = ammo;

    LooseValue slots;
    Loose(slots, {FieldKind::BulletSlots});
    if (slots.isText()) FailHere({FieldKind::BulletSlots}, Expectation::Kind::NumberNotText);
    if (slots.number() > kMaxBullets) FailHere({FieldKind::BulletSlots}, Expectation::Kind::AtMostHundredSlots);
    s_.bulletSlots = slots;

    I16(s_.fireInterval, {FieldKind::FireInterval});
    I16(s_.bulletSpeed, {FieldKind::BulletSpeed});
    U8(s_.objectCount, {FieldKind::ObjectCount}, Expectation::Kind::ObjectCount);
    countMark_ = reader_.lastMark();
    head_ = std::move(seen_);
    seen_.clear();
  }

  void ReadObject(int i, int firstStep) {
    if (firstStep >= 1) return ReadSteps(i, firstStep);
    seen_.clear();
    LooseValue spriteType;
    Loose(spriteType, {FieldKind::SpriteType, i});
    const StageFieldReader::FieldMark spriteMark = reader_.lastMark();

    // The table has room for ten objects; an eleventh fails where its first value would be stored.
    if (i > kMaxObjects) {
      Finding beyond;
      beyond.kind = Finding::Kind::ObjectBeyondTable;
      beyond.object = i;
      beyond.count = s_.objectCount;
      const FieldPosition at = reader_.NextPosition();
      Fail(at, reader_.NextOffset(), {FieldKind::HitPoints, i}, Expectation::Kind::AtMostTenObjects, beyond);
    }
    StageObject& o = s_.objects[i];
    I16(o.hitPoints, {FieldKind::HitPoints, i});
    Single(o.x, {FieldKind::X, i});
    Single(o.y, {FieldKind::Y, i});

    // Types 7 and above name no sprite; refused here rather than drawn as nothing.
    const double sprite = spriteType.number() - 1.0;
    if (spriteType.isText() || sprite != std::trunc(sprite) || sprite < 0 || sprite >= kSpriteCount)
      Fail(reader_.PositionOf(spriteMark), spriteMark.start, {FieldKind::SpriteType, i},
           Expectation::Kind::SpriteType, Written(spriteMark));
    o.sprite = static_cast<std::uint8_t>(sprite);
    ReadSteps(i, 1);
  }

  void ReadSteps(int i, int first) {
    StageObject& o = s_.objects[i];
    for (int j = first;; ++j) {
      LooseValue kind;
      Loose(kind, {FieldKind::StepKind, i, j});
      // Only the number 4 closes the list; text never does.
      if (kind.isNumber() && kind.number() == static_cast<double>(MotionKind::StepListEnd)) {
        o.stepEnd = static_cast<std::int16_t>(j);
        return;
      }
      if (j > kMaxSteps)
        FailHere({FieldKind::StepKind, i, j}, Expectation::Kind::StepsThenEnd);
      const double k = kind.number();
      if (kind.isText() || k != std::trunc(k) || k < 0 || k > 255)
        FailHere({FieldKind::StepKind, i, j}, Expectation::Kind::MotionKind);
      MotionStep& m = o.steps[j];
      m.kind = static_cast<std::uint8_t>(k);
      I32(m.paramX, {FieldKind::ParamX, i, j});
      I32(m.paramY, {FieldKind::ParamY, i, j});
      I32(m.paramAngle, {FieldKind::ParamAngle, i, j});
      I16(m.duration, {FieldKind::Duration, i, j});
    }
  }

  void ReadRatings() {
    seen_.clear();
    inRatings_ = true;
    Text(s_.rankMessages[1], {FieldKind::Message, 1});
    message1Mark_ = reader_.lastMark();
    for (int n = 2; n <= kRankEntries; ++n) {
      Single(s_.rankThresholds[n], {FieldKind::Threshold, n});
      Text(s_.rankMessages[n], {FieldKind::Message, n});
    }
  }

  // Adds to a failure what points past the field itself at the likely cause.
  void Explain(LoadFailure& f) const {
    if (readPhase_ == 2 && !inRatings_) {
      const int count = s_.objectCount;
      const bool atRecordStart = seen_.empty() && f.found.kind == Finding::Kind::EndOfFile;
      if (objectNumber_ > kMaxObjects) {
        f.countCause = LoadFailure::CountCause::MoreThanTen;
      } else if (atRecordStart) {
        f.countCause = LoadFailure::CountCause::FileEnds;
        f.objectAt = {f.line, f.column, f.offset};
      } else if (!seen_.empty() && ReadsAsRatingTable(seen_.front().mark)) {
        f.countCause = LoadFailure::CountCause::RatingTableFollows;
        const FieldPosition at = reader_.PositionOf(seen_.front().mark);
        f.objectAt = {at.line, at.column, seen_.front().mark.start};
      }
      if (f.countCause != LoadFailure::CountCause::None) {
        f.objectDue = objectNumber_;
        f.objectCount = Seen({FieldKind::ObjectCount}, countMark_);
        f.objectCount.value.kind = Finding::Kind::Value;
        f.objectCount.value.shown = std::to_string(count);
        f.objectCount.quoted = false;
        return;
      }
    }
    // The failing field itself is shown as found, not again here.
    std::size_t shown = seen_.size();
    if (shown > 0 && reader_.PositionOf(seen_.back().mark) == FieldPosition{f.line, f.column}) --shown;
    if (shown == 0) return;
    using R = LoadFailure::Record;
    f.record = readPhase_ == 1 ? R::Head : inRatings_ ? R::RatingTable : R::Object;
    if (f.record == R::Object) f.recordObject = objectNumber_;
    // An object's own four values and its last two steps are enough to show a shift.
    const int lastStep = seen_[shown - 1].field.step;
    for (std::size_t k = 0; k < shown; ++k)
      if (seen_[k].field.step == 0 || seen_[k].field.step >= lastStep - 1)
        f.readSoFar.push_back(Seen(seen_[k].field, seen_[k].mark));
    if (readPhase_ == 2 && !inRatings_ && objectNumber_ == 1)
      for (const Seen_& v : head_) f.headRead.push_back(Seen(v.field, v.mark));
  }

  FieldSeen Seen(FieldId field, const StageFieldReader::FieldMark& mark) const {
    const FieldPosition at = reader_.PositionOf(mark);
    return FieldSeen{field, at.line, at.column, mark.start, reader_.Describe(mark), mark.quoted};
  }

  // Whether the fields from `from` on read as a rating table: a message that is text, then
  // thresholds and messages in turn, up to the end of the file or the fifth message.
  bool ReadsAsRatingTable(const StageFieldReader::FieldMark& from) const {
    reader_.Rewind(from);
    LooseValue message;
    float threshold = 0.0f;
    if (!reader_.ReadLoose(message) || !message.isText()) return false;
    const auto ended = [&] { return reader_.error().kind == FieldErrorKind::EndOfFile; };
    for (int n = 2; n <= kRankEntries; ++n) {
      if (!reader_.ReadSingle(threshold)) return ended();
      if (!reader_.ReadLoose(message)) return ended();
      if (message.isNumber()) return false;
    }
    return true;
  }

  StageFieldReader& reader_;
  GameState& s_;
  StageFieldPositions* positions_;
  std::int16_t readPhase_ = 0;
  int objectNumber_ = 0;
  // The fields of the record being read, for the hints of a failure.
  struct Seen_ {
    FieldId field;
    StageFieldReader::FieldMark mark;
  };
  std::vector<Seen_> seen_;
  std::vector<Seen_> head_;
  StageFieldReader::FieldMark countMark_;
  StageFieldReader::FieldMark message1Mark_;
  bool inRatings_ = false;
  bool quiet_ = false;
  std::vector<FieldId>* roles_ = nullptr;
  mutable std::optional<FieldErrorKind> readFailure_;

 public:
  // The reader's failure that ended the load, if it was one (not a value the loader refused).
  std::optional<FieldErrorKind> ReadFailure() const { return readFailure_; }
};

// Reads into a copy that starts as the current state, so what the file does not give
// carries over, and commits it only when the last field has been read.
std::optional<LoadFailure> ReadAll(StageFieldReader& reader, GameState& state, StageFieldPositions* positions,
                                   LoadNotes* notes) {
  auto copy = std::make_unique<GameState>(state);
  StageLoad load(reader, *copy, positions);
  try {
    load.Run();
  } catch (Stop& stop) {
    LoadFailure& f = stop.failure;
    f.encoding = reader.encodingNote();
    switch (load.ReadFailure().value_or(FieldErrorKind::NotANumber)) {
      // The bytes themselves stop the reading: no field put in or taken out gets past them.
      case FieldErrorKind::NulByte:
      case FieldErrorKind::TooLong:
      case FieldErrorKind::FileTooLarge:
      case FieldErrorKind::ReadError:
      case FieldErrorKind::WideEncoding:
      case FieldErrorKind::UnclosedQuote:
      case FieldErrorKind::TextAfterQuote:
        break;
      default:
        f.repair = FindRepair(reader, state);
    }
    return std::move(f);
  }
  if (notes) {
    *notes = {};
    notes->encoding = reader.encodingNote();
    notes->objectCount = copy->objectCount;
    if (const auto at = load.ExtraObjectRecord()) notes->extraObject = *at;
    notes->playsAs = load.PlaysOtherwise();
  }
  state = std::move(*copy);
  return std::nullopt;
}

}  // namespace

bool TrialLoad(StageFieldReader& reader, GameState& state, int fromObject, int fromStep, std::vector<FieldId>* roles) {
  StageLoad load(reader, state, nullptr);
  load.Quiet(roles);
  try {
    if (fromObject == 0) {
      load.Run();
    } else {
      load.RunFrom(fromObject, fromStep);
    }
  } catch (const Stop&) {
    return false;
  }
  return true;
}

LoadFailure OpenFailure(const Finding& whyNot) {
  LoadFailure failure;
  failure.phase = LoadFailure::Phase::Open;
  failure.message = kOpenFailedMessage;
  failure.expected.kind = Expectation::Kind::ReadableFile;
  failure.found = whyNot;
  return failure;
}

std::optional<LoadFailure> ReadStageFile(const std::string& path, GameState& state,
                                         StageFieldPositions* positions, LoadNotes* notes) {
  return ReadStageFile(StageFieldReader::ReadFile(path), state, positions, notes);
}

std::optional<LoadFailure> ReadStageFile(const StageFileContents& file, GameState& state,
                                         StageFieldPositions* positions, LoadNotes* notes) {
  if (!file.opened) return OpenFailure(file.whyNot);
  StageFieldReader reader(file);
  return ReadAll(reader, state, positions, notes);
}

std::optional<LoadFailure> ReadStageBytes(std::string_view bytes, GameState& state,
                                          StageFieldPositions* positions, LoadNotes* notes) {
  StageFieldReader reader(bytes);
  return ReadAll(reader, state, positions, notes);
}

std::optional<LoadFailure> ReadStage(StageFieldReader& reader, GameState& state, StageFieldPositions* positions,
                                     LoadNotes* notes) {
  return ReadAll(reader, state, positions, notes);
}

}  // namespace tovarin
