// Object motion: each object in play is erased, moved one tick along its
// motion program, and drawn again, in index order.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/game.h"

namespace tovarin {

void Game::moveObjects() {
  const int count = PassCount(state_.objectCount, kMaxObjects);
  for (int i = 1; i <= count; ++i) moveObject(i);
}

void Game::moveObject(int i) {
  StageObject& o = state_.objects[i];
  if (o.alive == kFalse) return;
  const bool painted = o.sprite < kSpriteCount;
  if (painted) playfield_.EraseSprite(o.sprite, o.x, o.y);

  // An empty list (or one the tables cannot hold) stands still: its entry 1 was
  // never written by this stage, so nothing of it is run.
  const int listLength = std::clamp(o.stepEnd - 1, 0, kMaxSteps);
  if (listLength > 0) {
    if (o.stepIndex < 1 || o.stepIndex > listLength) o.stepIndex = 1;
    const MotionStep& step = o.steps[o.stepIndex];
    switch (step.kind) {
      case static_cast<std::uint8_t>(MotionKind::Shift):
        o.x = static_cast<float>(o.x + static_cast<double>(step.paramX));
        o.y = static_cast<float>(o.y + static_cast<double>(step.paramY));
        break;
      case static_cast<std::uint8_t>(MotionKind::Orbit): {
        if (o.stepTick == 1) {
          statics_.orbitCenterX[i] = LooseValue::Number(o.x + static_cast<double>(step.paramX));
          statics_.orbitCenterY[i] = static_cast<float>(o.y + static_cast<double>(step.paramY));
        }
        const double cx = statics_.orbitCenterX[i].number();
        const float cy = statics_.orbitCenterY[i];
        const double a = step.paramAngle * DegToRad;
        const double dx = o.x - cx;
        const float dy = o.y - cy;  // single-precision difference, as the motion was tuned with
        o.x = static_cast<float>((dx * std::cos(a) + dy * std::sin(a)) + cx);
        o.y = static_cast<float>((-dx * std::sin(a) + dy * std::cos(a)) + cy);
        break;
      }
      case static_cast<std::uint8_t>(MotionKind::Place):
        o.x = static_cast<float>(step.paramX);
        o.y = static_cast<float>(step.paramY);
        break;
      default:
        break;  // any other kind holds the object still
    }

    if (o.stepTick == step.duration) {
      o.stepTick = 0;
      ++o.stepIndex;
    }
    if (o.stepIndex == o.stepEnd || o.stepIndex > listLength) o.stepIndex = 1;
    // A duration of 0 or below is never reached; the tick count then rests at
    // its top instead of wrapping round to 1, which would restart an orbit.
    if (o.stepTick < std::numeric_limits<std::int16_t>::max()) ++o.stepTick;
  }

  if (painted) playfield_.DrawSprite(o.sprite, o.x, o.y);
}

}  // namespace tovarin
