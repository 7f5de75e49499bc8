/*
 * Runs the stage through the game core without any display and reads where things go. Started
 * copies the loaded state into a fresh game and calls Shokika before any tick. TraceObjects ticks
 * that game with no key pressed and records each object's place and step. ShotsNeeded reads the
 * game's own shot count after that start. BulletRay fires one bullet from an otherwise bare game
 * and follows its flight, and BulletRays does this for each base direction.
 */
#include "solver/trace.h"

#include <memory>

namespace tovarin::solver {

namespace {

std::unique_ptr<UnseenGame> Started(const GameState& loaded) {
  auto run = std::make_unique<UnseenGame>();
  run->game.state() = loaded;
  run->game.Shokika();
  return run;
}

}  // namespace

std::vector<ObjectPath> TraceObjects(const GameState& loaded, int ticks, Budget* budget) {
  auto run = Started(loaded);
  GameState& s = run->game.state();
  const int count = PassCount(s.objectCount, kMaxObjects);
  // Index 0 stays empty so that paths[i] lines up with the game's objects, which are numbered from
  // 1.
  std::vector<ObjectPath> paths(count + 1);
  for (int i = 1; i <= count; ++i) {
    paths[i].points.push_back({s.objects[i].x, s.objects[i].y});
    paths[i].stepOnTick.push_back(0);
  }
  const bool onePass = ticks < 0;
  const int limit = onePass ? kPassCap : ticks;
  int following = count;
  for (int t = 1; t <= limit && following > 0; ++t) {
    // The budget is checked only once every 1024 ticks, so when it runs out every path ends at the
    // same tick, shorter than asked.
    if (budget && (t & 1023) == 0 && budget->Spent()) break;
    std::array<int, kMaxObjects + 1> step{};
    // Steps are read before the tick, so stepOnTick[t] holds the step that ran during tick t
    // rather than the one it moved on to.
    for (int i = 1; i <= count; ++i) step[i] = s.objects[i].stepIndex;
    run->game.Tick();
    for (int i = 1; i <= count; ++i) {
      ObjectPath& p = paths[i];
      if (onePass && p.passComplete) continue;
      const StageObject& o = s.objects[i];
      p.points.push_back({o.x, o.y});
      p.stepOnTick.push_back(step[i]);
      p.passTicks = t;
      // An object back at step 1 on that step's first tick has come round its program, so its path
      // stops growing while the others run on.
      if (onePass && o.stepIndex == 1 && o.stepTick == 1) {
        p.passComplete = true;
        --following;
      }
    }
  }
  return paths;
}

std::int32_t ShotsNeeded(const GameState& loaded) { return Started(loaded)->game.state().requiredShots; }

std::vector<Point> BulletRay(std::int16_t bulletSpeed, int angle, int steps, int& retireAfter) {
  UnseenGame run;
  GameState& s = run.game.state();
  s.bulletSlots = LooseValue::Number(1);
  s.ammoLeft = LooseValue::Number(1);
  s.bulletSpeed = bulletSpeed;
  s.turretAngle = angle;
  s.triggerHeld = kTrue;
  const Bullet& b = s.bullets[1];
  std::vector<Point> ray;
  retireAfter = -1;
  for (int step = 0; step < steps; ++step) {
    run.game.Tick();
    if (b.alive != kTrue) {
      retireAfter = step;
      break;
    }
    ray.push_back({b.x, b.y});
  }
  return ray;
}

Rays BulletRays(std::int16_t bulletSpeed) {
  Rays rays;
  // A moving bullet leaves the bounds within a few hundred ticks.
  for (int k = 0; k < kDirections; ++k) {
    int retire = 0;
    // A bullet with speed 0 stays where it is, so one step holds its only place; other speeds get
    // at most 2000 steps.
    rays[k] = BulletRay(bulletSpeed, 90 + kTurnStep * k, bulletSpeed == 0 ? 1 : 2000, retire);
  }
  return rays;
}

}  // namespace tovarin::solver
