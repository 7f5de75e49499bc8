#include "ui/plan_player.h"

#include <algorithm>

namespace tovarin::ui {

bool PlanPlayer::Step(Game& game) {
  if (finished_) return false;
  // The stage ended within the last tick, or this tick runs inside its boxes.
  if (tick_ > 0 && game.state().stageRunning != kTrue) {
    finish(game);
    return false;
  }
  ++tick_;
  solver::PressHoldsDue(game, plan_.holds, tick_);
  game.Tick();
  if (!finished_ && (game.state().stageRunning != kTrue || planOver(game))) finish(game);
  return true;
}

bool PlanPlayer::planOver(const Game& game) const {
  if (plan_.ticks > 0) return tick_ >= plan_.ticks;
  return tick_ >= std::max(solver::LastHeldTick(plan_.holds), 1) && !solver::BulletsInPlay(game.state());
}

void PlanPlayer::finish(Game& game) {
  if (finished_) return;
  finished_ = true;
  // The player's hands take over with nothing held.
  for (const int key : {kKeyLeft, kKeyRight, kKeySpace}) game.KeyUp(key);
}

}  // namespace tovarin::ui
