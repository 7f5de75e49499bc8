// Whole stages built in memory, played through the key handlers and ticks alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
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
  const ResultsTexts& res = r.window.results[0];
  const double fired = r.s.shotsFired.number();
  EXPECT_EQ(res.requiredShots, "5 発");
  EXPECT_EQ(res.shotsFired, std::to_string(static_cast<int>(fired)) + " 発");
  EXPECT_EQ(res.hitRate, FormatHitRate(5 / fired * 100) + " ％");
  EXPECT_EQ(res.rating, RatingFor(r.s, 5 / fired * 100));
  EXPECT_EQ(r.sound.played.size(),
            static_cast<std::size_t>(fired) + 5u);  // every shot, and one hit per hit point
}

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
