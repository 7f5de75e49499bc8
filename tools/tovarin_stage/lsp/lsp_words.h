#pragma once
// What the language server says of each field beyond the loader's words: a short label for
// inlay hints, what the field means in one sentence and which values it takes, in the tool's
// language (tr.h).
#include <cstdint>
#include <string>

#include "stage/stage_fields.h"

namespace tovarin::stagetool::lsp {

// "hp", "dx", "kind": the label shown in front of a value. `stepKind` is the kind of the
// step the field belongs to (its parameters mean different things per kind).
std::string Label(FieldId field, int stepKind);
// "Shift", "Orbit", "Place", "end of the steps"; empty for a kind that names no motion.
std::string KindName(int kind);
// One sentence: what the value does.
std::string Meaning(FieldId field, int stepKind);
// Which values load and play as meant.
std::string Range(FieldId field);

}  // namespace tovarin::stagetool::lsp
