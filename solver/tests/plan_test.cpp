// Plans as key holds, and their replay through the core.
#include "solver/plan.h"

#include <gtest/gtest.h>

#include "stage_text.h"

namespace tovarin::solver {
namespace {

TEST(PlanTest, HoldsTurnInTimeAndPressOnTheShotsTick) {
  const struct {
    const char* what;
    std::vector<PlannedShot> shots;
    std::vector<Hold> holds;
  } cases[] = {
      {"nothing", {}, {}},
      {"straight up", {{3, 90}}, {{kKeySpace, 3, 3}}},
      {"left two steps first", {{5, 100}}, {{kKeyLeft, 1, 2}, {kKeySpace, 5, 5}}},
      {"right, then back left after the shot", {{4, 80}, {9, 95}},
       {{kKeyRight, 1, 2}, {kKeySpace, 4, 4}, {kKeyLeft, 5, 7}, {kKeySpace, 9, 9}}},
      {"shots on adjacent ticks join", {{2, 90}, {3, 90}}, {{kKeySpace, 2, 3}}},
      {"a whole turn and more", {{80, 455}}, {{kKeyLeft, 1, 73}, {kKeySpace, 80, 80}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlanHolds(c.shots), c.holds);
  }
}

// A hold presses its key before tick FROM and releases it after tick TO: the turret
// turns on exactly those ticks, as simulate and every replay play it.
TEST(PlaybackTest, HoldsPressBeforeAndReleaseAfter) {
  const GameState loaded = Loaded(StillStage(5, 1, 0, 8, {{1, 1, 200, 100}}));
  UnseenGame run;
  std::vector<int> angles;
  const int played = PlayStage(
      run.game, loaded, {{kKeyLeft, 2, 4}, {kKeyRight, 6, 6}}, 8, [](int) { return true; },
      [&](int) { angles.push_back(run.game.state().turretAngle); });
  EXPECT_EQ(played, 8);
  EXPECT_EQ(angles, (std::vector<int>{90, 95, 100, 105, 105, 100, 100, 100}));
  // Asked to stop before tick 3, it plays two.
  UnseenGame again;
  EXPECT_EQ(PlayStage(again.game, loaded, {}, 8, [](int t) { return t < 3; }), 2);
}

TEST(PlanTest, ReplayFollowsTheCore) {
  // Two objects, straight up and to the left; two shots take both.
  const GameState loaded = Loaded(StillStage(5, 2, 0, 8, {{1, 1, 200, 100}, {1, 1, 100, 200}}));
  const Replay both = ReplayPlan(loaded, PlanHolds({{1, 90}, {19, 180}}), 600);
  EXPECT_TRUE(both.cleared);
  EXPECT_EQ(both.shotsFired, 2);
  EXPECT_EQ(both.destroyed, 2);
  EXPECT_EQ(both.ticks, both.clearTick) << "a clear ends the replay";
  EXPECT_GT(both.clearTick, 19);
  EXPECT_FALSE(both.results.hitRate.empty()) << "the results dialog's texts";

  // One shot that destroys one: the replay ends once its bullet is gone, long before
  // the 600 ticks, and says how far it needed to go.
  const Replay one = ReplayPlan(loaded, PlanHolds({{1, 90}}), 600);
  EXPECT_FALSE(one.cleared);
  EXPECT_EQ(one.destroyed, 1);
  EXPECT_LT(one.ticks, 40);
  const Replay cut = ReplayPlan(loaded, PlanHolds({{1, 90}}), 5);
  EXPECT_EQ(cut.destroyed, 0) << "cut before the bullet arrives";
  EXPECT_EQ(cut.ticks, 5);

  // A shot that misses, once the turret has turned down.
  const Replay miss = ReplayPlan(loaded, PlanHolds({{40, 270}}), 600);
  EXPECT_EQ(miss.shotsFired, 1);
  EXPECT_EQ(miss.destroyed, 0);
}

}  // namespace
}  // namespace tovarin::solver
