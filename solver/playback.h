#pragma once
// Playing a stage with keys held over ticks: the one way simulate and the solver's
// replays start a stage and press and release keys.
#include <functional>
#include <vector>

#include "core/game.h"
#include "core/game_state.h"

namespace tovarin::solver {

// A key held over ticks FROM to TO: pressed before tick FROM, released after tick TO.
struct Hold {
  int keyCode = 0;
  int from = 0;
  int to = 0;
  friend bool operator==(const Hold&, const Hold&) = default;
};

// Starts the stage read into `loaded` on `game` (its Load event already run, its
// listeners attached) and plays up to `ticks` ticks with the holds. `beforeTick(t)` is
// asked before each tick t: false ends the play there; `afterTick(t)` is told after it.
// Returns the ticks played.
int PlayStage(Game& game, const GameState& loaded, const std::vector<Hold>& holds, int ticks,
              const std::function<bool(int)>& beforeTick = {}, const std::function<void(int)>& afterTick = {});

// Presses and releases the keys `holds` ask for before tick `tick`: the releases due
// after the tick before it, then the presses due before it. Every player of holds uses it.
void PressHoldsDue(Game& game, const std::vector<Hold>& holds, int tick);

// Whether a bullet is in flight: after the holds, nothing more can be destroyed once none is.
bool BulletsInPlay(const GameState& state);

// The last tick any hold of `holds` asks for (0 for none).
int LastHeldTick(const std::vector<Hold>& holds);

}  // namespace tovarin::solver
