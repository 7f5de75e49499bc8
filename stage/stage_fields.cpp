#include "stage/stage_fields.h"

namespace tovarin {

std::string FieldName(FieldId id) {
  const auto ofObject = [&](const char* what) { return what + (" of object " + std::to_string(id.number)); };
  const auto ofStep = [&](const char* what) {
    return what + (" of step " + std::to_string(id.step) + " of object " + std::to_string(id.number));
  };
  switch (id.kind) {
    case FieldKind::Title: return "title";
    case FieldKind::Ammunition: return "ammunition";
    case FieldKind::BulletSlots: return "bullet slots";
    case FieldKind::FireInterval: return "fire interval";
    case FieldKind::BulletSpeed: return "bullet speed";
    case FieldKind::ObjectCount: return "object count";
    case FieldKind::SpriteType: return ofObject("sprite type");
    case FieldKind::HitPoints: return ofObject("hit points");
    case FieldKind::X: return ofObject("x");
    case FieldKind::Y: return ofObject("y");
    case FieldKind::StepKind: return ofStep("kind");
    case FieldKind::ParamX: return ofStep("paramX");
    case FieldKind::ParamY: return ofStep("paramY");
    case FieldKind::ParamAngle: return ofStep("paramAngle");
    case FieldKind::Duration: return ofStep("duration");
    case FieldKind::Message: return "message " + std::to_string(id.number);
    case FieldKind::Threshold: return "threshold " + std::to_string(id.number);
  }
  return {};
}

}  // namespace tovarin
