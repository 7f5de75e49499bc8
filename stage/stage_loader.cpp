#include "stage/stage_loader.h"

#include <cmath>
#include <memory>

#include "core/number_text.h"
#include "stage/stage_field_reader.h"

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

  void Run() {
    readPhase_ = 1;
    ReadHead();
    readPhase_ = 2;
    const int count = s_.objectCount;
    objectNumber_ = 1;
    for (; objectNumber_ <= count; ++objectNumber_) ReadObject(objectNumber_);
    // The object number now stands after the last object: count + 1, or 1 for none.
    ReadRatings();
  }

 private:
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

  [[noreturn]] void Fail(FieldPosition at, const std::string& field, const std::string& expected,
                         const std::string& found) const {
    throw Stop{LoadFailure{Message(), at.line, at.column, field, expected, found}};
  }

  // The reader's failure, with a field-specific expectation where the field has one.
  [[noreturn]] void FailRead(const std::string& field, const char* expected = nullptr) const {
    const FieldError& e = reader_.error();
    const bool structural = e.kind == FieldErrorKind::UnclosedQuote || e.kind == FieldErrorKind::TextAfterQuote;
    Fail(e.position, field, expected && !structural ? expected : e.expected, e.found);
  }

  void Record(const std::string& field) {
    if (positions_) (*positions_)[field] = reader_.lastPosition();
  }

  void Text(std::string& out, const std::string& field) {
    if (!reader_.ReadText(out)) FailRead(field);
    Record(field);
  }
  void Loose(LooseValue& out, const std::string& field) {
    if (!reader_.ReadLoose(out)) FailRead(field);
    Record(field);
  }
  void U8(std::uint8_t& out, const std::string& field, const char* expected) {
    if (!reader_.ReadU8(out)) FailRead(field, expected);
    Record(field);
  }
  void I16(std::int16_t& out, const std::string& field) {
    if (!reader_.ReadI16(out)) FailRead(field);
    Record(field);
  }
  void I32(std::int32_t& out, const std::string& field) {
    if (!reader_.ReadI32(out)) FailRead(field);
    Record(field);
  }
  void Single(float& out, const std::string& field) {
    if (!reader_.ReadSingle(out)) FailRead(field);
    Record(field);
  }

  void ReadHead() {
    Text(s_.stageTitle, "title");

    // The game counts and compares these: text would make no sense of either.
    LooseValue ammo;
    Loose(ammo, "ammunition");
    if (ammo.isText()) Fail(reader_.lastPosition(), "ammunition", "a number, not text", reader_.lastFound());
    s_.ammoLeft = ammo;

    LooseValue slots;
    Loose(slots, "bullet slots");
    if (slots.isText()) Fail(reader_.lastPosition(), "bullet slots", "a number, not text", reader_.lastFound());
    if (slots.number() > kMaxBullets)
      Fail(reader_.lastPosition(), "bullet slots", "at most 100 bullet slots", reader_.lastFound());
    s_.bulletSlots = slots;

    I16(s_.fireInterval, "fire interval");
    I16(s_.bulletSpeed, "bullet speed");
    U8(s_.objectCount, "object count", "an object count from 0 to 10");
  }

  void ReadObject(int i) {
    const std::string of = " of object " + std::to_string(i);
    LooseValue spriteType;
    Loose(spriteType, "sprite type" + of);
    const FieldPosition spriteAt = reader_.lastPosition();
    const std::string spriteFound = reader_.lastFound();

    // The table has room for ten objects; an eleventh fails where its first value would be stored.
    if (i > kMaxObjects)
      Fail(reader_.NextPosition(), "hit points" + of, "at most 10 objects",
           "object " + std::to_string(i) + " (the object count is " + std::to_string(s_.objectCount) + ")");
    StageObject& o = s_.objects[i];
    I16(o.hitPoints, "hit points" + of);
    Single(o.x, "x" + of);
    Single(o.y, "y" + of);

    // Types 7 and above name no sprite; refused here rather than drawn as nothing.
    const double sprite = spriteType.number() - 1.0;
    if (spriteType.isText() || sprite != std::trunc(sprite) || sprite < 0 || sprite >= kSpriteCount)
      Fail(spriteAt, "sprite type" + of, "a sprite type from 1 to 6", spriteFound);
    o.sprite = static_cast<std::uint8_t>(sprite);

    for (int j = 1;; ++j) {
      const std::string step = "step " + std::to_string(j) + of;
      LooseValue kind;
      Loose(kind, "kind of " + step);
      // Only the number 4 closes the list; text never does.
      if (kind.isNumber() && kind.number() == static_cast<double>(MotionKind::StepListEnd)) {
        o.stepEnd = static_cast<std::int16_t>(j);
        return;
      }
      if (j > kMaxSteps)
        Fail(reader_.lastPosition(), "kind of " + step, "at most 100 steps, then 4 to end the list",
             reader_.lastFound());
      const double k = kind.number();
      if (kind.isText() || k != std::trunc(k) || k < 0 || k > 255)
        Fail(reader_.lastPosition(), "kind of " + step,
             "a motion kind from 0 to 255 (1 Shift, 2 Orbit, 3 Place, 4 ends the list)", reader_.lastFound());
      MotionStep& m = o.steps[j];
      m.kind = static_cast<std::uint8_t>(k);
      I32(m.paramX, "paramX of " + step);
      I32(m.paramY, "paramY of " + step);
      I32(m.paramAngle, "paramAngle of " + step);
      I16(m.duration, "duration of " + step);
    }
  }

  void ReadRatings() {
    Text(s_.rankMessages[1], "message 1");
    for (int n = 2; n <= kRankEntries; ++n) {
      Single(s_.rankThresholds[n], "threshold " + std::to_string(n));
      Text(s_.rankMessages[n], "message " + std::to_string(n));
    }
  }

  StageFieldReader& reader_;
  GameState& s_;
  StageFieldPositions* positions_;
  std::int16_t readPhase_ = 0;
  int objectNumber_ = 0;
};

// Reads into a copy that starts as the current state, so what the file does not give
// carries over, and commits it only when the last field has been read.
std::optional<LoadFailure> ReadAll(StageFieldReader& reader, GameState& state, StageFieldPositions* positions) {
  auto copy = std::make_unique<GameState>(state);
  try {
    StageLoad(reader, *copy, positions).Run();
  } catch (const Stop& stop) {
    return stop.failure;
  }
  state = std::move(*copy);
  return std::nullopt;
}

}  // namespace

std::optional<LoadFailure> ReadStageFile(const std::string& path, GameState& state,
                                         StageFieldPositions* positions) {
  std::string whyNot;
  const auto reader = StageFieldReader::Open(path, whyNot);
  if (!reader) return LoadFailure{kOpenFailedMessage, 0, 0, {}, "a regular file that can be read", whyNot};
  return ReadAll(*reader, state, positions);
}

std::optional<LoadFailure> ReadStageBytes(std::string_view bytes, GameState& state,
                                          StageFieldPositions* positions) {
  StageFieldReader reader(bytes);
  return ReadAll(reader, state, positions);
}

}  // namespace tovarin
