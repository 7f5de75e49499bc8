#pragma once
// The search behind tovarin-stage solve: the fewest shots that clear a stage.
//
// The objects' motion does not depend on the player, only their destruction does, and
// a bullet's path depends only on the tick and the angle it leaves at. So the core is
// asked once for every object's path and for the path of a bullet at each angle, and a
// shot's fate is looked up in tables built from them. The search then tries shots in
// order of time, each the earliest that hits a chosen object from a chosen direction,
// and every plan that clears in the tables is played through the core before it counts.
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "solve_plan.h"

namespace tovarin::stagetool {

struct SolveLimits {
  int ticks = 3600;          // the stage must be cleared by this tick
  double seconds = 60.0;     // wall-clock limit (0: none); the answer never depends on it
                             // when the search ends before it
  long long work = -1;       // limit on search nodes (-1: none), for answers that are
                             // the same on every machine
  int threads = 2;
};

struct SolveOutcome {
  enum class Stop {
    Proven,      // the best plan meets the lower bound, or the stage cannot be cleared
    Exhausted,   // every plan the search tries was tried
    TimeUp,      // the time limit came first
    WorkUp,      // the work limit came first
  };
  Stop stop = Stop::Exhausted;

  bool cleared = false;
  std::vector<PlannedShot> shots;  // the plan: the clear, or the most objects destroyed
  Replay replay;                   // that plan played through the core

  int objects = 0;
  int hitsNeeded = 0;       // hits the objects take (hit points, each at least 1)
  int hitsPerBullet = 1;    // most objects one bullet can hit at once (an upper bound)
  int coHitShots = 0;       // most shots that can hit two objects or more at once
  int lowerBound = 0;       // no clear takes fewer shots
  bool coverBound = false;  // the bound comes from the groups of objects one bullet can reach
  std::vector<std::uint16_t> groups;  // those groups (bit j: object j), the largest first
  std::string impossible;   // why no clear can exist, when that is known before searching
  long long nodes = 0;      // shot lists the search looked at
  int rejected = 0;         // plans the core did not play as the tables said
};

SolveOutcome Solve(const GameState& loaded, const SolveLimits& limits);

}  // namespace tovarin::stagetool
