#pragma once
// The search for the fewest shots that clear a stage, and for the most objects a stage
// that cannot be cleared lets a plan destroy.
//
// Shots are tried in order of time, each the earliest that hits a chosen object from a
// chosen direction (a whole number of turns further where only that reaches it), and
// every plan that clears in the model's tables is played through the core before it
// counts. The answer is data: what was found, why the search stopped, and the numbers
// behind its verdict; the tool puts it into words.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "solver/model.h"
#include "solver/plan.h"

namespace tovarin::solver {

struct SolveLimits {
  int ticks = 3600;       // the stage must be cleared by this tick
  double seconds = 60.0;  // wall-clock limit for everything, tables included (0: none);
                          // the answer never depends on it when the search ends before it
  long long work = -1;    // limit on search nodes (-1: none), for answers that are the
                          // same on every machine
  std::size_t bytes = std::size_t{512} << 20;  // memory for the tables of bullet paths
  // Steps the cover bound may take for the whole stage, and for one node of the search
  // (less: weaker bounds, sooner).
  long long coverWork = 2'000'000;
  long long nodeCoverWork = 20'000;
  int threads = 2;
  // Set from another thread to end the search early; the answer is then what was found
  // so far, as when the time runs out (Stop::Cancelled).
  const std::atomic<bool>* cancel = nullptr;
};

struct SolveOutcome {
  enum class Stop {
    Proven,     // the best plan meets the lower bound, or the stage cannot be cleared
    Exhausted,  // every plan the search tries was tried
    TimeUp,     // the time limit came first
    WorkUp,     // the work limit came first
    MemoryUp,   // the memory limit came first
  };
  // Why no clear can exist, when that is known before searching.
  enum class Impossible {
    None,
    OutOfReach,  // object `unreachable` never comes near a bullet's path within the ticks
    NoSlot,      // no bullet slot: no shot can leave
    NoRoom,      // the ticks leave room for `room` shots, fewer than lowerBound
    NoAmmo,      // the ammunition (`ammo`) is less than lowerBound
  };
  Stop stop = Stop::Exhausted;
  Impossible impossible = Impossible::None;
  int unreachable = 0;
  long long room = 0;
  long long ammo = -1;  // -1: never runs out

  bool cleared = false;
  std::vector<PlannedShot> shots;  // the plan: the clear, or the most objects destroyed
  Replay replay;                   // that plan played through the core

  int ticks = 0;            // the horizon searched
  int objects = 0;
  int hitsNeeded = 0;       // hits the objects take (hit points, each at least 1)
  int hitsPerBullet = 1;    // most objects one bullet can hit at once (an upper bound)
  int coHitShots = 0;       // most shots that can hit two objects or more at once
  int lowerBound = 0;       // no clear within the ticks takes fewer shots
  bool coverBound = false;  // the bound comes from the groups of objects one bullet can reach
  std::vector<std::uint16_t> groups;  // those groups (bit j: object j), the largest first
  long long nodes = 0;      // shot lists the search looked at
  int rejected = 0;         // plans the core did not play as the tables said
  std::size_t tableBytes = 0;  // memory the tables took
};

SolveOutcome Solve(const GameState& loaded, const SolveLimits& limits);

// The shots the search may try after `node`, best first: for each direction, the
// earliest shot that hits each object still alive, and each set of objects it can hit
// at once. Exposed for tests.
struct Child {
  int hitTick, tick, turn, angle;
  int objects;  // how many it hits at once
  bool exact = false;  // it needs its own angle's table (see Model::table)
  // Shots that hit the most objects at once come first, then the earliest hits: a clear
  // with few shots is found early, and every later branch has to beat it.
  auto key() const { return std::tuple(-objects, hitTick, tick, turn, angle); }
};
std::vector<Child> Children(Model& model, const Node& node, const Future& future);

}  // namespace tovarin::solver
