// The tick: fire counter, turning, firing and bullet flight; the later phases
// live in motion.cpp and hits.cpp.
#include <cmath>
#include <limits>

#include "core/game.h"
#include "core/number_text.h"

namespace tovarin {

void Game::Tick() {
  if (!listeners_.empty()) {
    const HeldControls held{state_.turnLeft.equalsTrue(), state_.turnRight.equalsTrue(), state_.triggerHeld == kTrue};
    tell([&](GameEvents& e) { e.TickStarted(held); });
  }
  countFire();
  turn();
  fire();
  flyBullets();
  moveObjects();
  resolveHits();
  testClear();
  testLoss();
}

void Game::countFire() {
  // Past two thousand million ticks the counter stays put: it only ever has to
  // exceed the fire interval, which it then always does.
  if (statics_.fireCounter < std::numeric_limits<std::int32_t>::max()) ++statics_.fireCounter;
}

void Game::turn() {
  const bool left = state_.turnLeft.equalsTrue();
  const bool right = state_.turnRight.equalsTrue();
  if (!left && !right) return;
  std::int32_t& angle = state_.turretAngle;
  // Near the ends of the 32-bit range the angle steps back by one full turn
  // first; the barrel's direction moves by a ten-millionth of a radian at most.
  if (left) {
    if (angle > std::numeric_limits<std::int32_t>::max() - kTurnStep) angle -= 360;
    angle += kTurnStep;
  } else {
    if (angle < std::numeric_limits<std::int32_t>::min() + kTurnStep) angle += 360;
    angle -= kTurnStep;
  }
  const double a = angle * DegToRad;
  const float x = static_cast<float>(kTurretX + kBarrelLength * std::cos(a));
  const float y = static_cast<float>(kTurretY - kBarrelLength * std::sin(a));
  playfield_.SetBarrelEnd(x, y);
}

void Game::fire() {
  if (!(state_.triggerHeld == kTrue && !state_.ammoLeft.isZero() &&
        statics_.fireCounter > state_.fireInterval)) {
    return;
  }
  int freeSlot = 0;
  const int slots = PassCount(state_.bulletSlots, kMaxBullets);
  for (int i = 1; i <= slots; ++i) {
    if (state_.bullets[i].alive == kFalse) freeSlot = i;
  }
  if (freeSlot == 0) return;

  state_.ammoLeft = state_.ammoLeft.plus(-1);
  state_.shotsFired = state_.shotsFired.plus(1);
  statics_.fireCounter = 0;
  tell([&](GameEvents& e) { e.ShotFired(freeSlot); });
  showAmmo();
  Bullet& b = state_.bullets[freeSlot];
  b.angle = state_.turretAngle;
  b.x = static_cast<float>(kTurretX);
  b.y = static_cast<float>(kTurretY);
  b.alive = kTrue;
}

void Game::flyBullets() {
  const Rgb erase = playfield_.BackgroundColor();
  const int slots = PassCount(state_.bulletSlots, kMaxBullets);
  for (int i = 1; i <= slots; ++i) {
    Bullet& b = state_.bullets[i];
    // A slot refilled right after a hit retired its bullet starts at the centre;
    // the retired bullet's last ring would otherwise stay on the playfield.
    const LastRing& last = hitRetired_[i];
    if (last.pending && (last.x != b.x || last.y != b.y)) playfield_.EraseBullet(last.x, last.y, erase);
    playfield_.EraseBullet(b.x, b.y, erase);
    const double a = b.angle * DegToRad;
    b.x = static_cast<float>(b.x + state_.bulletSpeed * std::cos(a));
    b.y = static_cast<float>(b.y - state_.bulletSpeed * std::sin(a));
    if (b.alive == kTrue) playfield_.DrawBullet(b.x, b.y);
    if (b.x < kBulletLow || b.x > kBulletHigh || b.y < kBulletLow || b.y > kBulletHigh) b.alive = kFalse;
  }
  for (LastRing& last : hitRetired_) last.pending = false;
}

namespace {
constexpr const char* kAmmoLabelPrefix = "残り弾数：";
}  // namespace

std::string AmmoLabelText(const LooseValue& ammoLeft) { return kAmmoLabelPrefix + NumberText(ammoLeft); }

void Game::showAmmo() {
  // A number's own text fits the string's inline buffer; only the label's is too long.
  ammoText_.assign(kAmmoLabelPrefix);
  ammoText_ += NumberText(state_.ammoLeft);
  playfield_.SetAmmoLabel(ammoText_);
}

}  // namespace tovarin
