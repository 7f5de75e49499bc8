// A play recorded as the controls each tick reads: played again from a fresh start, the
// holds end the stage the same way, on the same tick.
#include "solver/play_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "solver/plan.h"
#include "stage_text.h"

namespace tovarin::solver {
namespace {

struct Played {
  std::optional<RecordedPlay> play;
  GameState loaded;
};

// Plays `loaded` by hand: before tick t, `keys(t)` presses and releases what it likes.
Played PlayByHand(const GameState& loaded, const std::function<void(Game&, int)>& keys, int limit = 2000) {
  UnseenGame run;
  PlayRecorder recorder;
  run.game.AddListener(recorder);
  run.game.state() = loaded;
  run.game.Shokika();
  for (int t = 1; t <= limit && run.game.state().stageRunning == kTrue; ++t) {
    keys(run.game, t);
    run.game.Tick();
  }
  return {recorder.ended(), loaded};
}

// Turns both ways, taps the trigger between ticks (which the tick never sees) and holds
// it, and then loses: both shots go left, away from the one object.
TEST(PlayRecorderTest, ALossReplaysTheSame) {
  const GameState loaded = Loaded(StillStage(2, 2, 3, 8, {{1, 1, 200, 100}}));
  const Played p = PlayByHand(loaded, [](Game& g, int t) {
    switch (t) {
      case 1: g.KeyDown(kKeyLeft); break;
      case 3: g.KeyDown(kKeyRight); break;  // the left arrow still down, but right wins
      case 5: g.KeyUp(kKeyRight); break;    // neither turns now
      case 6: g.KeyDown(kKeyLeft); break;
      case 20: g.KeyUp(kKeyLeft); g.KeyDown(kKeySpace); g.KeyUp(kKeySpace); break;
      case 22: g.KeyDown(kKeySpace); break;
      case 30: g.KeyUp(kKeySpace); break;
      default: break;
    }
  });
  ASSERT_TRUE(p.play);
  EXPECT_FALSE(p.play->cleared);
  EXPECT_EQ(p.play->shotsFired, 2);
  EXPECT_EQ(p.play->destroyed, 0);
  EXPECT_EQ(p.play->holds, (std::vector<Hold>{{kKeyLeft, 1, 2}, {kKeyRight, 3, 4}, {kKeyLeft, 6, 19}, {kKeySpace, 22, 29}}));
  EXPECT_GT(p.play->ticks, 29);
  EXPECT_TRUE(ReplaysTheSame(*p.play, p.loaded));
  // Recorded on another stage, it does not.
  EXPECT_FALSE(ReplaysTheSame(*p.play, Loaded(StillStage(3, 2, 3, 8, {{1, 1, 200, 100}}))));
}

TEST(PlayRecorderTest, AClearKeepsItsResults) {
  const GameState loaded = Loaded(StillStage(5, 1, 0, 8, {{1, 2, 200, 100}}));
  const Played p = PlayByHand(loaded, [](Game& g, int t) {
    if (t == 2) g.KeyDown(kKeySpace);
  });
  ASSERT_TRUE(p.play);
  EXPECT_TRUE(p.play->cleared);
  EXPECT_EQ(p.play->destroyed, 1);
  EXPECT_EQ(p.play->results.requiredShots, "2 発");
  const Replay r = ReplayPlan(p.loaded, p.play->holds, p.play->ticks);
  EXPECT_EQ(r.clearTick, p.play->ticks);
  EXPECT_EQ(r.results, p.play->results);
  EXPECT_TRUE(ReplaysTheSame(*p.play, p.loaded));
}

// Nothing is kept before the stage has ended, and a new start forgets the last play.
TEST(PlayRecorderTest, AStartForgetsTheLastPlay) {
  PlayRecorder recorder;
  EXPECT_FALSE(recorder.ended());
  recorder.StageStarted();
  recorder.TickStarted({false, false, true});
  EXPECT_FALSE(recorder.ended());
  recorder.StageLost();
  ASSERT_TRUE(recorder.ended());
  EXPECT_EQ(recorder.ended()->ticks, 1);
  // Ticks while the loss's boxes are open belong to no play.
  recorder.TickStarted({true, false, false});
  EXPECT_EQ(recorder.ended()->holds, (std::vector<Hold>{{kKeySpace, 1, 1}}));
  recorder.StageStarted();
  EXPECT_FALSE(recorder.ended());
}

}  // namespace
}  // namespace tovarin::solver
