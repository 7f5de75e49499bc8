// Whole stages built in memory, played through the key handlers and ticks alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/stage_results.h"

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

// Two objects: a star sliding to and fro above the turret and a smiley circling
// to its right. Rating: 90 / 70 / 50 / 30.
void PracticeStage(GameState& s, double ammo) {
  SetHead(s, "練習ステージ", ammo, 5, 3, 6, 2);
  SetObject(s, 1, 0, 3, 160, 80, {Step(MotionKind::Shift, 2, 0, 0, 40), Step(MotionKind::Shift, -2, 0, 0, 40)});
  SetObject(s, 2, 1, 2, 320, 200, {Step(MotionKind::Place, 320, 200, 0, 20), Step(MotionKind::Orbit, 0, 40, 3, 120)});
  const char* messages[] = {"", "お見事！", "なかなかの腕前", "まずまず", "もう少し", "修行が必要です"};
  const float thresholds[] = {0, 0, 90, 70, 50, 30};
  for (int a = 1; a <= 5; ++a) s.rankMessages[a] = messages[a];
  for (int a = 2; a <= 5; ++a) s.rankThresholds[a] = thresholds[a];
}

// Turns the turret toward (x, y) with the arrow keys, then holds fire for `ticks`.
void AimAndFire(GameRig& r, int targetAngle, int fireTicks) {
  while (r.s.turretAngle != targetAngle) {
    int key = r.s.turretAngle < targetAngle ? kKeyLeft : kKeyRight;
    r.game.KeyDown(key);
    r.ticks(1);
    r.game.KeyUp(key);
  }
  r.game.KeyDown(kKeySpace);
  r.ticks(fireTicks);
  r.game.KeyUp(kKeySpace);
}

TEST(Scenario, APracticeStageIsClearedThroughKeysAndTicks) {
  GameRig r;
  PracticeStage(r.s, 40);
  r.game.Shokika();
  EXPECT_EQ(r.window.caption, "Tovarin v1.0 練習ステージ");
  EXPECT_EQ(r.playfield.label, "残り弾数： 40");
  EXPECT_EQ(r.s.requiredShots, 5);

  // Hold fire straight up while the star slides through, then swing right to
  // meet the smiley, until the stage is cleared.
  int ticks = 0;
  r.game.KeyDown(kKeySpace);
  while (r.s.objects[1].alive == kTrue && ticks < 2000) {
    r.ticks(1);
    ++ticks;
  }
  r.game.KeyUp(kKeySpace);
  ASSERT_EQ(r.s.objects[1].alive, kFalse);
  // A shot every fire interval + 1 = 4 ticks while one of the 5 slots is free (a miss
  // flies 36 ticks): the star's third hit comes on tick 64, after 12 shots.
  EXPECT_EQ(ticks, 64);
  EXPECT_EQ(r.s.shotsFired, LooseValue::Number(12));
  for (int guard = 0; r.s.stageRunning == kTrue && guard < 4000; ++guard) {
    const StageObject& o = r.s.objects[2];
    const double want = std::atan2(200 - o.y, o.x - 200) / DegToRad;
    int angle = static_cast<int>(std::lround(want / 5)) * 5;
    while (angle - r.s.turretAngle > 180) angle -= 360;
    while (r.s.turretAngle - angle > 180) angle += 360;
    r.game.KeyUp(kKeyLeft);
    r.game.KeyUp(kKeyRight);
    if (angle > r.s.turretAngle) r.game.KeyDown(kKeyLeft);
    if (angle < r.s.turretAngle) r.game.KeyDown(kKeyRight);
    if (angle == r.s.turretAngle) {
      r.game.KeyDown(kKeySpace);
    } else {
      r.game.KeyUp(kKeySpace);
    }
    r.ticks(1);
  }
  ASSERT_EQ(r.s.stageRunning, kFalse);
  ASSERT_EQ(r.window.messages, std::vector<std::string>{"敵は全滅しました"});
  ASSERT_EQ(r.window.results.size(), 1u);
  // 3 + 2 hit points needed; 11 more shots while chasing the smiley make 23 fired.
  // 5 / 23 = 21.739... %, shown to one place; below the last threshold, 30, it rates
  // with the last message.
  EXPECT_EQ(r.window.results[0], (ResultsTexts{"5 発", "23 発", "21.7 ％", "修行が必要です"}));
  EXPECT_EQ(r.sound.played.size(), 23u + 5u);  // every shot, and one hit per hit point
}

// One shot through the keys at an object just beyond an edge: the bullet meets it on its
// last step inside the bounds (410 or -10, 15 pixels away) and clears the stage.
struct EdgeCase {
  const char* name;
  int key;  // the arrow held to aim, 0 for none (the barrel starts up)
  int turnTicks;
  float x, y;
};
class EdgeHit : public ::testing::TestWithParam<EdgeCase> {};
TEST_P(EdgeHit, ClearsTheStageWithOneShot) {
  const auto& c = GetParam();
  GameRig r;
  SetHead(r.s, "端", 1, 1, 0, 10, 1);
  SetObject(r.s, 1, 0, 1, c.x, c.y, {Step(MotionKind::Shift, 0, 0, 0, 1)});
  r.s.rankMessages[1] = "お見事！";
  r.game.Shokika();
  if (c.key) {
    r.game.KeyDown(c.key);
    r.ticks(c.turnTicks);
    r.game.KeyUp(c.key);
  }
  r.game.KeyDown(kKeySpace);
  r.ticks(30);
  EXPECT_EQ(r.window.results, (std::vector<ResultsTexts>{{"1 発", "1 発", "100. ％", "お見事！"}}));
  EXPECT_EQ(r.window.messages, std::vector<std::string>{"敵は全滅しました"});
}
INSTANTIATE_TEST_SUITE_P(Table, EdgeHit,
                         ::testing::Values(EdgeCase{"Right", kKeyRight, 18, 425, 200},
                                           EdgeCase{"Left", kKeyLeft, 18, -25, 200},
                                           EdgeCase{"Top", 0, 0, 200, -25},
                                           EdgeCase{"Bottom", kKeyRight, 36, 200, 425}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scenario, AStageWithTooLittleAmmunitionIsLostWithTwoMessages) {
  GameRig r;
  PracticeStage(r.s, 4);
  r.game.Shokika();
  AimAndFire(r, 0, 40);  // four shots to the right, into empty sky
  r.ticks(100);
  EXPECT_EQ(r.playfield.label, "残り弾数： 0");
  EXPECT_EQ(r.window.messages, (std::vector<std::string>{"弾が尽きた!!", "地球は滅亡しました"}));
  EXPECT_TRUE(r.window.results.empty());
  EXPECT_EQ(r.s.stageRunning, kFalse);
}

TEST(Scenario, ANewStageLoadedMidPlayKeepsTheBulletsInFlight) {
  GameRig r;
  PracticeStage(r.s, 40);
  r.game.Shokika();
  r.game.KeyDown(kKeySpace);
  r.ticks(5);
  const int inFlight = static_cast<int>(std::count_if(r.s.bullets.begin(), r.s.bullets.end(),
                                                      [](const Bullet& b) { return b.alive == kTrue; }));
  ASSERT_GT(inFlight, 0);
  PracticeStage(r.s, 10);
  r.game.Shokika();
  EXPECT_EQ(r.s.shotsFired, LooseValue::Number(0));
  EXPECT_EQ(std::count_if(r.s.bullets.begin(), r.s.bullets.end(), [](const Bullet& b) { return b.alive == kTrue; }),
            inFlight);
}

}  // namespace
}  // namespace tovarin::testing
