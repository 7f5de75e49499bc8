#pragma once
// Where the slip in a refused stage file most likely began. A missing or extra value shifts
// every later one, so reading usually stops well after it; the loader, all or nothing into a
// copy, is cheap to run again on the file's field list with one field put in or taken out.
#include <vector>

#include "core/game_state.h"
#include "stage/load_failure.h"
#include "stage/stage_field_reader.h"
#include "stage/stage_fields.h"

namespace tovarin {

// A load made only to learn whether it succeeds: no failure text, no positions. With
// `fromObject` 0 it reads the whole file from the reader's place; with n >= 1 the head is
// already in `state` and the reader stands at object n's first field (n = count + 1: at
// message 1), or with `fromStep` j >= 1 at the kind of its step j, all before it in `state`.
// `roles`, when given, receives the field each read was for, in order. Defined beside the loader.
bool TrialLoad(StageFieldReader& reader, GameState& state, int fromObject, int fromStep,
               std::vector<FieldId>* roles);

// The one repair with which the whole file loads and reads as a stage is meant to (no hit
// points or durations below 1, ammunition for the hits needed, texts where texts belong,
// each line starting a record or step, ... from the searched records on): a field put in or
// taken out, a decimal comma, or a slip of writing mended on its lines (a thousands
// separator, a text with a comma left unquoted, full-width numbers, comments, a header, a
// percent sign). Op None when none does, when two give different stages (the likely meaning
// cannot be told), or when the search would need more than a fixed amount of work (so the
// answer is the same on every machine). `before` is the state the load started from. The
// reader is left reading its bytes again.
Repair FindRepair(StageFieldReader& reader, const GameState& before);

}  // namespace tovarin
