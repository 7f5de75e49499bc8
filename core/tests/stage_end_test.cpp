// Stage start, the clear test and the loss test, with ticks that run while a
// modal window is open.
#include <gtest/gtest.h>

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

struct EndFixture : ::testing::Test {
  GameRig r;
  // Two slots, no fire interval and speed 10, with every object standing still at (200, 100).
  void stage(double ammo, int objects, int hp = 1) {
    SetHead(r.s, "終わり", ammo, 2, 0, 10, objects);
    for (int i = 1; i <= objects; ++i)
      SetObject(r.s, i, 0, hp, 200, 100, {Step(MotionKind::Shift, 0, 0, 0, 1)});
    r.game.Shokika();
  }
};

// requiredShots sums the hit points, 2 × 32767 = 65534, beyond int16. Objects within the count are
// revived with their steps reset, while object 3 keeps its stepIndex. The label joins a negative
// amount with no space, and the caption is written even for an empty title.
TEST_F(EndFixture, ShokikaStartsTheStage) {
  SetHead(r.s, "第1面", -3, 2, 0, 10, 2);
  SetObject(r.s, 1, 0, 32767, 10, 10, {});
  SetObject(r.s, 2, 0, 32767, 10, 10, {});
  r.s.objects[1].alive = kFalse;  // destroyed in an earlier stage
  r.s.objects[3].alive = kTrue;   // above the count: untouched
  r.s.objects[3].stepIndex = 7;
  r.game.Shokika();
  EXPECT_EQ(r.s.requiredShots, 65534);
  EXPECT_EQ(r.s.objects[1].alive, kTrue);
  EXPECT_EQ(r.s.objects[1].stepIndex, 1);
  EXPECT_EQ(r.s.objects[1].stepTick, 1);
  EXPECT_EQ(r.s.objects[3].stepIndex, 7);
  EXPECT_EQ(r.s.stageRunning, kTrue);
  EXPECT_EQ(r.s.shotsFired, LooseValue::Number(0));
  EXPECT_EQ(r.playfield.label, "残り弾数：-3");
  EXPECT_EQ(r.window.caption, "Tovarin v1.0 第1面");
  r.s.stageTitle.clear();
  r.game.Shokika();
  EXPECT_EQ(r.window.caption, "Tovarin v1.0 ");
}

// The trigger pressed before the stage still counts as held after Shokika.
TEST_F(EndFixture, ShokikaLeavesBulletsAngleCounterAndFlagsAlone) {
  r.s.bullets[4] = {1, 2, 3, kTrue};
  r.s.turretAngle = 135;
  r.game.statics().fireCounter = 77;
  r.game.KeyDown(kKeySpace);
  stage(5, 1);
  EXPECT_EQ(r.s.bullets[4], (Bullet{1, 2, 3, kTrue}));
  EXPECT_EQ(r.s.turretAngle, 135);
  EXPECT_EQ(r.game.statics().fireCounter, 77);
  EXPECT_EQ(r.s.triggerHeld, kTrue);
}

// With no objects the first tick clears the stage, with no rate shown as "---". Later ticks do not
// report again.
TEST_F(EndFixture, AStageWithoutObjectsIsClearedOnTheNextTickWithNoRate) {
  r.s.rankMessages[1] = "お見事";
  stage(5, 0);
  r.ticks(1);
  ASSERT_EQ(r.window.messages, std::vector<std::string>{"敵は全滅しました"});
  EXPECT_EQ(r.window.styles[0], mb::Information);
  ASSERT_EQ(r.window.results.size(), 1u);
  EXPECT_EQ(r.window.results[0], (ResultsTexts{"0 発", "0 発", "--- ％", "お見事"}));
  EXPECT_EQ(r.s.stageRunning, kFalse);
  r.ticks(5);
  EXPECT_EQ(r.window.results.size(), 1u);
}

TEST_F(EndFixture, TicksDuringTheClearDialogsNeitherClearAgainNorLose) {
  stage(1, 1);
  r.game.KeyDown(kKeySpace);
  int nested = 0;
  // Runs 20 ticks inside each modal window, as a message loop would.
  r.window.whileOpen = [&] {
    ++nested;
    r.ticks(20);
  };
  r.ticks(12);  // the one shot flies up 100 pixels and hits
  // One window for the clear message and one for the results.
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(r.window.messages, std::vector<std::string>{"敵は全滅しました"});
  EXPECT_EQ(r.window.results.size(), 1u);
  EXPECT_EQ(r.window.results[0].hitRate, "100. ％");
  EXPECT_EQ(r.s.triggerHeld, kFalse);
}

// One round fired to one side misses the object. The loss comes only once that bullet has left the
// field, shows two OK-only messages, stops the stage and releases turn and trigger. The surviving
// object stays alive.
TEST_F(EndFixture, TheLossWaitsForTheLastBulletAndClearsTheControls) {
  stage(1, 1);
  r.s.objects[1].x = 20;  // out of the line of fire
  r.game.KeyDown(kKeySpace);
  r.game.KeyDown(kKeyLeft);
  r.ticks(1);
  EXPECT_EQ(r.s.ammoLeft, LooseValue::Number(0));
  int ticks = 1;
  while (r.window.messages.empty() && ticks < 100) {
    r.ticks(1);
    ++ticks;
  }
  // Fired at 95 degrees, 10 px a tick: passes y < -10 on the 22nd tick of flight.
  EXPECT_EQ(ticks, 22);
  EXPECT_EQ(r.window.messages, (std::vector<std::string>{"弾が尽きた!!", "地球は滅亡しました"}));
  EXPECT_EQ(r.window.styles, (std::vector<int>{mb::OkOnly, mb::OkOnly}));
  EXPECT_EQ(r.s.stageRunning, kFalse);
  EXPECT_FALSE(r.s.turnLeft.equalsTrue());
  EXPECT_EQ(r.s.triggerHeld, kFalse);
  r.ticks(50);
  EXPECT_EQ(r.window.messages.size(), 2u);
  EXPECT_NE(r.s.objects[1].alive, kFalse);  // survivors stay in play
}

// Ticks run while the loss messages are open do not report a second loss.
TEST_F(EndFixture, TheLossIsReportedOnceWhenTicksRunWhileItsMessagesAreOpen) {
  stage(0, 1);
  r.window.whileOpen = [&] { r.ticks(10); };
  r.ticks(1);
  EXPECT_EQ(r.window.messages, (std::vector<std::string>{"弾が尽きた!!", "地球は滅亡しました"}));
  EXPECT_EQ(r.s.stageRunning, kFalse);
  EXPECT_FALSE(r.game.lossBeingReported());
}

// An empty ammunition value counts as zero.
TEST_F(EndFixture, EmptyAmmunitionCountsAsSpent) {
  stage(0, 1);
  r.s.ammoLeft = LooseValue();
  r.ticks(1);
  EXPECT_EQ(r.window.messages.size(), 2u);
}

// A stage cleared by its last round shows only the clear message.
TEST_F(EndFixture, AClearByTheLastShotIsNotAlsoALoss) {
  stage(1, 1);
  r.game.KeyDown(kKeySpace);
  r.ticks(30);
  EXPECT_EQ(r.window.messages, std::vector<std::string>{"敵は全滅しました"});
  EXPECT_EQ(r.window.results.size(), 1u);
}

// With 2 hit points and one round, the hit leaves the object at 1 with no bullet in flight and no
// ammunition, so the loss is reported on the same tick.
TEST_F(EndFixture, AHitThatLeavesTheLastObjectStandingLosesOnTheSameTick) {
  stage(1, 1, 2);
  r.game.KeyDown(kKeySpace);
  r.ticks(8);
  EXPECT_TRUE(r.window.messages.empty());
  r.ticks(1);  // y 110: hit, retired, no bullet left
  EXPECT_EQ(r.s.objects[1].hitPoints, 1);
  EXPECT_EQ(r.window.messages.size(), 2u);
}

// Before Shokika no stage runs, so neither a clear nor a loss is tested.
TEST_F(EndFixture, NoEndTestBeforeAStageRuns) {
  r.ticks(5);
  EXPECT_TRUE(r.window.messages.empty());
}

}  // namespace
}  // namespace tovarin::testing
