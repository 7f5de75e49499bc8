// The key handlers only set the three control flags the tick reads.
#include "core/game.h"

namespace tovarin {

void Game::KeyDown(int keyCode, int /*shift*/) {
  if (keyCode == kKeyLeft) {
    state_.turnLeft = LooseValue::Boolean(true);
    state_.turnRight = LooseValue::Boolean(false);
  }
  if (keyCode == kKeyRight) {
    state_.turnRight = LooseValue::Boolean(true);
    state_.turnLeft = LooseValue::Boolean(false);
  }
  if (keyCode == kKeySpace) state_.triggerHeld = kTrue;
}

void Game::KeyUp(int keyCode, int /*shift*/) {
  if (keyCode == kKeyLeft) state_.turnLeft = LooseValue::Boolean(false);
  if (keyCode == kKeyRight) state_.turnRight = LooseValue::Boolean(false);
  if (keyCode == kKeySpace) state_.triggerHeld = kFalse;
}

}  // namespace tovarin
