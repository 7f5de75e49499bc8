/*
 * Builds the game around its playfield and window, points the barrel up on load, tells listeners
 * before opening a message box, and counts loop passes capped at a table's size.
 */
#include "core/game.h"

#include <cmath>

namespace tovarin {

Game::Game(Playfield& playfield, Window& window) : playfield_(playfield), window_(window) {}

void Game::Load() { state_.turretAngle = 90; }

int Game::showMessage(const char* text, int style) {
  tell([&](GameEvents& e) { e.MessageShown(text, style); });
  return window_.MessageBox(text, style);
}

int PassCount(long long n, int limit) {
  if (n < 1) return 0;
  return n > limit ? limit : static_cast<int>(n);
}

int PassCount(const LooseValue& n, int limit) {
  if (n.isText()) return 0;
  double v = n.number();
  if (!(v >= 1.0)) return 0;  // empty, 0, negative, NaN
  if (v >= limit) return limit;
  // A fractional n counts only whole passes: 3.7 gives 3, because i = 4 already exceeds it.
  return static_cast<int>(std::floor(v));
}

}  // namespace tovarin
