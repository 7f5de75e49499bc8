/*
 * Gives each field kind its English name and builds a field's full name from its kind, object,
 * step and rating entry, trying step fields first, then object fields, then the rating table's
 * numbered fields, and otherwise giving the bare name.
 */
#include "stage/stage_fields.h"

namespace tovarin {

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Title: return "title";
    case FieldKind::Ammunition: return "ammunition";
    case FieldKind::BulletSlots: return "bullet slots";
    case FieldKind::FireInterval: return "fire interval";
    case FieldKind::BulletSpeed: return "bullet speed";
    case FieldKind::ObjectCount: return "object count";
    case FieldKind::SpriteType: return "sprite type";
    case FieldKind::HitPoints: return "hit points";
    case FieldKind::X: return "x";
    case FieldKind::Y: return "y";
    case FieldKind::StepKind: return "kind";
    case FieldKind::ParamX: return "paramX";
    case FieldKind::ParamY: return "paramY";
    case FieldKind::ParamAngle: return "paramAngle";
    case FieldKind::Duration: return "duration";
    case FieldKind::Message: return "message";
    case FieldKind::Threshold: return "threshold";
  }
  // Reached only for a value outside the listed kinds.
  return "";
}

std::string FieldName(FieldId id) {
  const std::string name = FieldKindName(id.kind);
  // Checked before inObject because every step kind also falls in the object range, e.g.
  // {Duration, 1, 2} gives "duration of step 2 of object 1".
  if (id.inStep()) return name + " of step " + std::to_string(id.step) + " of object " + std::to_string(id.number);
  if (id.inObject()) return name + " of object " + std::to_string(id.number);
  // For {Threshold, 4} this gives "threshold 4".
  if (id.kind == FieldKind::Message || id.kind == FieldKind::Threshold) return name + " " + std::to_string(id.number);
  return name;
}

}  // namespace tovarin
