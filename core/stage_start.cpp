/*
 * Shokika starts a loaded stage: each counted object revives at step 1, their hit points total
 * requiredShots, shots fired reset, and caption and listeners are updated.
 */
#include "core/game.h"

namespace tovarin {

void Game::Shokika() {
  state_.requiredShots = 0;
  const int count = PassCount(state_.objectCount, kMaxObjects);
  for (int i = 1; i <= count; ++i) {
    StageObject& o = state_.objects[i];
    o.alive = kTrue;
    o.stepIndex = 1;
    o.stepTick = 1;
    state_.requiredShots += o.hitPoints;  // ten 16-bit values always fit
  }
  showAmmo();
  state_.stageRunning = kTrue;
  state_.shotsFired = LooseValue::Number(0);
  window_.SetCaption(std::string(kAppTitle) + " " + state_.stageTitle);
  tell([](GameEvents& e) { e.StageStarted(); });
}

}  // namespace tovarin
