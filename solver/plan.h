#pragma once
// Plans: the key holds that play a list of shots, and replaying a plan through the
// game's own core.
#include <vector>

#include "core/game_state.h"
#include "core/window.h"
#include "solver/model.h"
#include "solver/playback.h"

namespace tovarin::solver {

// The holds that turn the turret from its start (90 degrees) to each shot's angle in
// time and press the trigger on each shot's tick; adjacent holds of a key are joined.
std::vector<Hold> PlanHolds(const std::vector<PlannedShot>& shots);

// A plan played through the core from a fresh start, as simulate plays it.
struct Replay {
  bool cleared = false;
  bool lost = false;
  int clearTick = 0;
  int shotsFired = 0;
  int destroyed = 0;  // objects destroyed by the end
  int ticks = 0;      // ticks the plan needs: to its clear, or until nothing more can happen
  ResultsTexts results;
};
// Plays at most `ticks` ticks, ending early once the stage is cleared or lost, or once
// the holds are over and no bullet is in play (nothing can be destroyed after that)
// unless `allTicks` asks for every tick up to the end (a loss may still come).
Replay ReplayPlan(const GameState& loaded, const std::vector<Hold>& holds, int ticks, bool allTicks = false);

}  // namespace tovarin::solver
