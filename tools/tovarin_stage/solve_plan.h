#pragma once
// Plans: the key holds that play a list of shots, plan files, and replaying a plan
// through the game's own core.
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/window.h"
#include "simulate.h"

namespace tovarin::stagetool {

// One shot of a plan: the tick it leaves on and the turret angle it leaves at.
struct PlannedShot {
  int tick = 0;
  int angle = 0;
};

// The holds that turn the turret from its start (90 degrees) to each shot's angle in
// time and press the trigger on each shot's tick; adjacent holds of a key are joined.
std::vector<Hold> PlanHolds(const std::vector<PlannedShot>& shots);

// "space:12-12", as --hold takes it.
std::string HoldText(const Hold& hold);

// The argument lines of a plan file: "--hold KEY:FROM-TO" (or just "KEY:FROM-TO"), one
// per line; blank lines and lines starting with # are skipped. Each entry is the
// KEY:FROM-TO text and its line number. On failure, the reason.
struct PlanLine {
  std::string hold;
  int line = 0;
};
std::optional<std::string> ReadPlanFile(const std::string& path, std::vector<PlanLine>& lines);

// A plan played through the core from a fresh start, as simulate plays it.
struct Replay {
  bool cleared = false;
  int clearTick = 0;
  int shotsFired = 0;
  int destroyed = 0;  // objects destroyed by the end
  ResultsTexts results;
};
Replay ReplayPlan(const GameState& loaded, const std::vector<Hold>& holds, int ticks);

}  // namespace tovarin::stagetool
