/*
 * Supplies the wording the language server puts in hints, hovers and completions. It gives names
 * for step kinds, short labels for fields, a sentence on what each field means and the values each
 * field takes. Labels and meanings of step parameters depend on the step's kind (1 to 4, or 0 when
 * unknown), so callers pass the kind along with the field. Label switches to the loader's own
 * field names when the tool runs in Japanese. Text passed through Tr is translated, while the kind
 * names 1 to 3 and the English labels are fixed.
 */
#include "lsp_words.h"

#include "../stage_run.h"
#include "../tr.h"

namespace tovarin::stagetool::lsp {

namespace {
bool Japanese() { return ToolJapanese(); }
}  // namespace

// Only kind 4's name is translated. Any other kind, 0 included, gives an empty name, which callers
// take as nothing to show.
std::string KindName(int kind) {
  switch (kind) {
    case 1: return "Shift";
    case 2: return "Orbit";
    case 3: return "Place";
    case 4: return Tr("Lsp", "end of the steps");
    default: return {};
  }
}

std::string Label(FieldId field, int stepKind) {
  // Japanese takes the help file's names of the fields, as the loader's messages do.
  if (Japanese()) return ToolLoadWords().Kind(field.kind);
  // Parameter labels follow the step's kind: an orbit (2) names its centre offsets cx and cy, and
  // a place step (3) its target x and y. Any other kind, 0 included, gets the per-tick shifts dx
  // and dy.
  switch (field.kind) {
    case FieldKind::Title: return "title";
    case FieldKind::Ammunition: return "ammo";
    case FieldKind::BulletSlots: return "slots";
    case FieldKind::FireInterval: return "interval";
    case FieldKind::BulletSpeed: return "speed";
    case FieldKind::ObjectCount: return "objects";
    case FieldKind::SpriteType: return "sprite";
    case FieldKind::HitPoints: return "hp";
    case FieldKind::X: return "x";
    case FieldKind::Y: return "y";
    case FieldKind::StepKind: return "kind";
    case FieldKind::ParamX: return stepKind == 2 ? "cx" : stepKind == 3 ? "x" : "dx";
    case FieldKind::ParamY: return stepKind == 2 ? "cy" : stepKind == 3 ? "y" : "dy";
    case FieldKind::ParamAngle: return "angle";
    case FieldKind::Duration: return "ticks";
    // Messages and thresholds are numbered, so their labels carry the field's number, for example
    // "threshold 2".
    case FieldKind::Message: return "message " + std::to_string(field.number);
    case FieldKind::Threshold: return "threshold " + std::to_string(field.number);
  }
  // Reached only for a kind value outside the listed enumerators.
  return {};
}

std::string Meaning(FieldId field, int stepKind) {
  switch (field.kind) {
    case FieldKind::Title: return Tr("Lsp", "The stage's name, shown in the window caption.");
    case FieldKind::Ammunition: return Tr("Lsp", "The shots the player may fire.");
    case FieldKind::BulletSlots: return Tr("Lsp", "How many bullets may be in flight at once.");
    case FieldKind::FireInterval: return Tr("Lsp", "The ticks from one shot to the next.");
    case FieldKind::BulletSpeed: return Tr("Lsp", "The pixels a bullet moves per tick.");
    case FieldKind::ObjectCount: return Tr("Lsp", "How many object records follow.");
    case FieldKind::SpriteType:
      return Tr("Lsp", "Which sprite the object shows: 1 large star, 2 smiley, 3 snow crystal, 4 warning disc, "
                       "5 sun badge, 6 small star.");
    case FieldKind::HitPoints: return Tr("Lsp", "The hits that destroy the object.");
    case FieldKind::X: return Tr("Lsp", "Where the object starts, in pixels from the playfield's left edge.");
    case FieldKind::Y: return Tr("Lsp", "Where the object starts, in pixels down from the playfield's top edge.");
    case FieldKind::StepKind:
      return Tr("Lsp", "The step's motion: 1 Shift, 2 Orbit, 3 Place; 4 ends the object's steps, which then repeat.");
    case FieldKind::ParamX:
      // A parameter of a kind other than 1, 2 or 3, such as 4 or 0, is described as unused.
      return stepKind == 2   ? Tr("Lsp", "The x offset from where the step starts to the centre of the orbit.")
             : stepKind == 3 ? Tr("Lsp", "The x the object is put at on every tick of the step.")
             : stepKind == 1 ? Tr("Lsp", "The pixels added to x on every tick of the step.")
                             : Tr("Lsp", "Unused: a step of this kind does not move the object.");
    case FieldKind::ParamY:
      return stepKind == 2   ? Tr("Lsp", "The y offset from where the step starts to the centre of the orbit.")
             : stepKind == 3 ? Tr("Lsp", "The y the object is put at on every tick of the step.")
             : stepKind == 1 ? Tr("Lsp", "The pixels added to y (downwards) on every tick of the step.")
                             : Tr("Lsp", "Unused: a step of this kind does not move the object.");
    case FieldKind::ParamAngle:
      // Only an orbit (kind 2) uses the angle.
      return stepKind == 2 ? Tr("Lsp", "The degrees the object turns about the centre per tick, counter-clockwise.")
                           : Tr("Lsp", "Unused by this kind of step (only an orbit turns).");
    case FieldKind::Duration: return Tr("Lsp", "The ticks the step lasts.");
    case FieldKind::Message:
      // Message 1 is the one shown when no threshold applies; message n is paired with threshold
      // n.
      return field.number == 1 ? Tr("Lsp", "The rating shown when no threshold applies.")
                               : Tr("Lsp", "The rating shown when the hit rate is below threshold %1.").arg(field.number);
    case FieldKind::Threshold:
      return Tr("Lsp", "The hit rate in percent below which message %1 is shown.").arg(field.number);
  }
  return {};
}

std::string Range(FieldId field) {
  switch (field.kind) {
    case FieldKind::Title:
    case FieldKind::Message: return Tr("Lsp", "any text; in double quotes when it holds a comma");
    case FieldKind::Ammunition: return Tr("Lsp", "a whole number, 0 or more");
    case FieldKind::BulletSlots: return Tr("Lsp", "a whole number from 1 to 100");
    case FieldKind::FireInterval:
    // Interval and speed take the signed 16-bit range, but the text states that a value below 1
    // does not play.
    case FieldKind::BulletSpeed: return Tr("Lsp", "a whole number from %1 to %2; 1 or more to play").arg(-32768).arg(32767);
    case FieldKind::ObjectCount: return Tr("Lsp", "a whole number from 0 to 10");
    case FieldKind::SpriteType: return Tr("Lsp", "a whole number from 1 to 6");
    case FieldKind::HitPoints:
    case FieldKind::Duration: return Tr("Lsp", "a whole number from 1 to %1").arg(32767);
    case FieldKind::X:
    case FieldKind::Y: return Tr("Lsp", "a number; the playfield spans 0 to 400");
    case FieldKind::StepKind: return Tr("Lsp", "1, 2 or 3 for a step, 4 to end the steps; at most 100 steps");
    case FieldKind::ParamX:
    case FieldKind::ParamY:
    case FieldKind::ParamAngle:
      return Tr("Lsp", "a whole number from %1 to %2").arg(std::string("-2147483648")).arg(std::string("2147483647"));
    case FieldKind::Threshold: return Tr("Lsp", "a number, below the threshold before it");
  }
  return {};
}

}  // namespace tovarin::stagetool::lsp
