// Hits, the clear test and the loss test: the last three phases of a tick.
#include <limits>

#include "core/game.h"
#include "core/reach.h"

namespace tovarin {

void Game::resolveHits() {
  const int slots = PassCount(state_.bulletSlots, kMaxBullets);
  const int count = PassCount(state_.objectCount, kMaxObjects);
  for (int i = 1; i <= slots; ++i) {
    Bullet& b = state_.bullets[i];
    if (b.alive != kTrue) continue;
    // Once in flight at the start of the pass, the bullet hits every object in reach.
    for (int j = 1; j <= count; ++j) {
      StageObject& o = state_.objects[j];
      if (o.alive != kTrue) continue;
      if (!WithinReach(b.x, b.y, o.x, o.y, o.sprite)) continue;

      b.alive = kFalse;
      hitRetired_[i] = {b.x, b.y, true};
      if (o.hitPoints > std::numeric_limits<std::int16_t>::min()) --o.hitPoints;
      tell([&](GameEvents& e) { e.BulletHit(i, j, o.hitPoints); });
      if (o.hitPoints < 1) {
        o.alive = kFalse;
        tell([&](GameEvents& e) { e.ObjectDestroyed(j); });
        if (o.sprite < kSpriteCount) playfield_.EraseSprite(o.sprite, o.x, o.y);
      }
    }
  }
}

void Game::testClear() {
  // Only the objects that take part are counted (at most the ten of the table).
  const int count = PassCount(state_.objectCount, kMaxObjects);
  int destroyed = 0;
  for (int j = 1; j <= count; ++j) {
    if (state_.objects[j].alive == kFalse) ++destroyed;
  }
  if (destroyed == count && state_.stageRunning == kTrue) StageClear();
}

void Game::testLoss() {
  if (!(state_.ammoLeft.isZero() && state_.stageRunning == kTrue)) return;
  // A tick that runs while the two messages are open must not report again.
  if (lossReporting_) return;
  const int slots = PassCount(state_.bulletSlots, kMaxBullets);
  for (int i = 1; i <= slots; ++i) {
    if (state_.bullets[i].alive == kTrue) return;
  }
  state_.turnLeft = LooseValue::Boolean(false);
  state_.turnRight = LooseValue::Boolean(false);
  state_.triggerHeld = kFalse;
  lossReporting_ = true;
  tell([](GameEvents& e) { e.StageLost(); });
  showMessage("弾が尽きた!!", mb::OkOnly);
  showMessage("地球は滅亡しました", mb::OkOnly);
  lossReporting_ = false;
  state_.stageRunning = kFalse;
}

}  // namespace tovarin
