/*
 * Drives a Game from a list of holds: PlayStage resets it to the loaded state, then for each tick
 * asks beforeTick, applies the key changes due through PressHoldsDue, ticks the game and tells
 * afterTick.
 */
#include "solver/playback.h"

#include <algorithm>

namespace tovarin::solver {

int PlayStage(Game& game, const GameState& loaded, const std::vector<Hold>& holds, int ticks,
              const std::function<bool(int)>& beforeTick, const std::function<void(int)>& afterTick) {
  game.state() = loaded;
  game.Shokika();
  int t = 1;
  for (; t <= ticks; ++t) {
    if (beforeTick && !beforeTick(t)) break;
    PressHoldsDue(game, holds, t);
    game.Tick();
    if (afterTick) afterTick(t);
  }
  // t has moved one past the last tick played: with ticks 5 all played, t ends at 6 and 5 is
  // returned.
  return t - 1;
}

void PressHoldsDue(Game& game, const std::vector<Hold>& holds, int tick) {
  // Releases due after the last tick come before the presses due before this one.
  for (const Hold& h : holds)
    if (h.to == tick - 1) game.KeyUp(h.keyCode);
  for (const Hold& h : holds)
    if (h.from == tick) game.KeyDown(h.keyCode);
}

bool BulletsInPlay(const GameState& state) {
  for (const Bullet& b : state.bullets)
    if (b.alive == kTrue) return true;
  return false;
}

int LastHeldTick(const std::vector<Hold>& holds) {
  int last = 0;
  for (const Hold& h : holds) last = std::max(last, h.to);
  return last;
}

}  // namespace tovarin::solver
