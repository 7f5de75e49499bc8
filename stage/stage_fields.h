#pragma once
// The fields of a stage file by what they are and which object, step or rating entry they
// belong to, and their names as failures give them ("hit points of object 3").
#include <cstdint>
#include <string>

namespace tovarin {

enum class FieldKind : std::uint8_t {
  Title, Ammunition, BulletSlots, FireInterval, BulletSpeed, ObjectCount,
  SpriteType, HitPoints, X, Y,
  StepKind, ParamX, ParamY, ParamAngle, Duration,
  Message, Threshold,
};

struct FieldId {
  FieldKind kind;
  int number = 0;  // the object, or the rating entry
  int step = 0;

  bool inHead() const { return kind <= FieldKind::ObjectCount; }
  bool inObject() const { return kind >= FieldKind::SpriteType && kind <= FieldKind::Duration; }
  bool inStep() const { return kind >= FieldKind::StepKind && kind <= FieldKind::Duration; }
  friend bool operator==(const FieldId&, const FieldId&) = default;
};

// "title", "hit points of object 3", "duration of step 2 of object 1", "threshold 4", ...:
// the English names, by which the tool also finds each field's place.
std::string FieldName(FieldId id);
// The name of the kind alone: "hit points", "duration", "threshold".
const char* FieldKindName(FieldKind kind);

}  // namespace tovarin
