#pragma once
#include "core/game_state.h"
#include "core/window.h"

namespace tovarin {

// The four texts of the stage-clear dialog for the state as it stands.
// With no shot fired there is no hit rate: it reads "--- ％" and rating message 1 applies.
ResultsTexts ComputeResults(const GameState& state);

// The rating message for a hit rate: message 1, overwritten by every entry 2..5
// whose threshold lies strictly above the rate (the highest such entry wins).
const std::string& RatingFor(const GameState& state, double hitRate);

}  // namespace tovarin
