#include "solver/plan.h"

#include <algorithm>
#include <cstdlib>

#include "core/game.h"
#include "core/game_events.h"
#include "solver/trace.h"

namespace tovarin::solver {

namespace {

// Follows the game through its own account of what happens.
class Account : public GameEvents {
 public:
  void ShotFired(int) override { ++shots; }
  void ObjectDestroyed(int) override { ++destroyed; }
  void StageCleared() override { cleared = true; }
  void StageLost() override { lost = true; }
  void ResultsShown(const ResultsTexts& texts) override { results = texts; }
  int shots = 0;
  int destroyed = 0;
  bool cleared = false;
  bool lost = false;
  ResultsTexts results;
};

void AddHold(std::vector<Hold>& holds, int key, int from, int to) {
  for (Hold& h : holds) {
    if (h.keyCode == key && h.to + 1 == from) {
      h.to = to;
      return;
    }
  }
  holds.push_back({key, from, to});
}

}  // namespace

std::vector<Hold> PlanHolds(const std::vector<PlannedShot>& shots) {
  std::vector<Hold> holds;
  int angle = 90;
  int free = 1;  // the first tick the turret is not yet spoken for
  for (const PlannedShot& s : shots) {
    const int turn = s.angle - angle;
    const int ticks = std::abs(turn) / kTurnStep;
    // The turn starts as soon as the previous shot has left; a tick turns before it fires.
    if (ticks > 0) AddHold(holds, turn > 0 ? kKeyLeft : kKeyRight, free, free + ticks - 1);
    AddHold(holds, kKeySpace, s.tick, s.tick);
    angle = s.angle;
    free = s.tick + 1;
  }
  return holds;
}

Replay ReplayPlan(const GameState& loaded, const std::vector<Hold>& holds, int ticks, bool allTicks) {
  UnseenGame run;
  Account account;
  run.game.AddListener(account);
  const int lastHeld = LastHeldTick(holds);
  const GameState& s = run.game.state();
  Replay r;
  r.ticks = PlayStage(run.game, loaded, holds, ticks, [&](int t) {
    if (account.cleared || account.lost) return false;
    // A stage with nothing to hit is cleared on its first tick, shots or none.
    return allTicks || t <= std::max(lastHeld, 1) || BulletsInPlay(s);
  });
  r.cleared = account.cleared;
  r.lost = account.lost;
  if (r.cleared) r.clearTick = r.ticks;
  r.results = account.results;
  r.shotsFired = account.shots;
  r.destroyed = account.destroyed;
  return r;
}

}  // namespace tovarin::solver
