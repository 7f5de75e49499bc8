// The model's account of one shot against the core's own play of the same shot.
#include "solver/model.h"

#include <gtest/gtest.h>

#include "core/game_events.h"
#include "solver/playback.h"
#include "stage_text.h"

namespace tovarin::solver {
namespace {

// What the core says happens to a single shot fired on tick 1 after turning `turns`
// ticks (positive: left) from 90 degrees.
struct CoreShot {
  int hitTick = 0;        // the tick it hit something (0: none)
  int destroyedTick = 0;  // the tick the first object fell (0: none)
  int leftPlayTick = 0;   // the tick its slot was free again
};

CoreShot PlayOneShot(const GameState& loaded, int fireTick, int turns, int ticks) {
  struct Log : GameEvents {
    int tick = 0;
    CoreShot shot;
    void BulletHit(int, int, int) override {
      if (!shot.hitTick) shot.hitTick = tick;
    }
    void ObjectDestroyed(int) override {
      if (!shot.destroyedTick) shot.destroyedTick = tick;
    }
  } log;
  UnseenGame run;
  run.game.AddListener(log);
  std::vector<Hold> holds{{kKeySpace, fireTick, fireTick}};
  if (turns != 0) holds.push_back({turns > 0 ? kKeyLeft : kKeyRight, 1, std::abs(turns)});
  bool fired = false;
  PlayStage(run.game, loaded, holds, ticks, [&](int t) {
    const bool inPlay = run.game.state().bullets[1].alive == kTrue;
    if (inPlay) fired = true;
    if (fired && !inPlay && !log.shot.leftPlayTick) log.shot.leftPlayTick = t - 1;
    log.tick = t;
    return true;
  });
  return log.shot;
}

TEST(ModelTest, OneShotHitsWhenAndWhereTheCoreSays) {
  const struct {
    const char* what;
    int x, y, hitPoints, speed, fireTick, turns;
  } cases[] = {
      {"straight up, one hit point", 200, 100, 1, 8, 1, 0},
      {"straight up, later shot", 200, 60, 1, 3, 7, 0},
      {"turned two steps left", 150, 120, 1, 6, 3, 2},
      {"turned right, two hit points", 260, 140, 2, 5, 4, -3},
      {"missed: the object is behind the turret", 200, 330, 1, 8, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GameState loaded = Loaded(StillStage(10, 1, 0, c.speed, {{1, c.hitPoints, c.x, c.y}}));
    const CoreShot core = PlayOneShot(loaded, c.fireTick, c.turns, 400);
    Model model(loaded, 400);
    model.Settle();
    const Node shot = Shoot(model, Root(model), c.fireTick, 90 + 5 * c.turns);
    const Future future = FutureOf(shot);
    EXPECT_EQ(shot.plan, (std::vector<PlannedShot>{{c.fireTick, 90 + 5 * c.turns}}));
    if (core.hitTick == 0) {
      EXPECT_EQ(future.finalAlive, shot.alive);
      ASSERT_EQ(future.ends.size(), 1u);
      EXPECT_EQ(future.ends[0], core.leftPlayTick) << "the tick its slot is free again";
      continue;
    }
    // Advanced to the tick before the hit, the object stands; on the hit's tick it falls
    // (or loses one hit point).
    Node before = shot;
    Advance(before, core.hitTick - 1, nullptr);
    EXPECT_EQ(before.hp[1], c.hitPoints);
    Node after = before;
    Advance(after, core.hitTick, nullptr);
    EXPECT_EQ(after.hp[1], c.hitPoints - 1);
    EXPECT_TRUE(after.flights.empty()) << "a bullet that hits leaves play";
    if (c.hitPoints == 1) {
      EXPECT_EQ(after.alive, 0u);
      EXPECT_EQ(future.clearTick, core.destroyedTick);
    } else {
      EXPECT_EQ(after.alive, static_cast<unsigned>(Bit(1)));
      EXPECT_EQ(future.finalAlive, static_cast<unsigned>(Bit(1)));
    }
  }
}

TEST(ModelTest, TablesListTheFireTicksThatComeWithinReach) {
  // A still object straight above the turret: every shot at 90 degrees reaches it, no
  // shot at 270 does; its one group is itself.
  const GameState loaded = Loaded(StillStage(10, 1, 0, 8, {{1, 1, 200, 100}}));
  Model model(loaded, 50);
  model.Settle();
  const int delay = PlayOneShot(loaded, 1, 0, 50).hitTick - 1;
  const std::vector<int>& ticks = model.table(90).fireTicks[1];
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front(), 1);
  EXPECT_EQ(ticks.back(), 50 - delay) << "a shot too late to arrive within the ticks is no fire tick";
  EXPECT_EQ(ticks.size(), static_cast<std::size_t>(50 - delay));
  EXPECT_TRUE(model.table(270).fireTicks[1].empty());
  EXPECT_EQ(model.groups, (std::vector<Mask>{Bit(1)}));
  EXPECT_EQ(model.outOfReach, 0);
  EXPECT_EQ(model.turnsOnly, 0);
}

}  // namespace
}  // namespace tovarin::solver
