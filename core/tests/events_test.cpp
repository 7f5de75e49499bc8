#include <gtest/gtest.h>

#include <string>

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

// Every event as a line with the tick it came in, in the order the game told them.
class EventRecorder : public GameEvents {
 public:
  int tick = 0;
  std::vector<std::string> lines;

  void ShotFired(int slot) override { add("shot " + N(slot)); }
  void BulletHit(int slot, int object, int left) override {
    add("hit slot " + N(slot) + " object " + N(object) + " left " + N(left));
  }
  void ObjectDestroyed(int object) override { add("destroyed " + N(object)); }
  void StageCleared() override { add("cleared"); }
  void StageLost() override { add("lost"); }
  void MessageShown(const std::string& text, int style) override { add("message " + text + " " + N(style)); }
  void ResultsShown(const ResultsTexts& r) override {
    add("results " + r.requiredShots + " | " + r.shotsFired + " | " + r.hitRate + " | " + r.rating);
  }

 private:
  static std::string N(int v) { return std::to_string(v); }
  void add(const std::string& what) { lines.push_back("t" + N(tick) + " " + what); }
};

struct Object {
  float x, y;
  int hitPoints;
};

// A stage in memory: bullets fly straight up at 10 pixels a tick from (200, 200),
// so a bullet is at y = 200 - 10t on its t-th tick of flight and hits an object
// standing at (200, 100) when nearer than 20, first on its 9th tick (y = 110).
struct EventCase {
  const char* name;
  double ammo;
  int slots;
  int fireInterval;
  std::vector<Object> objects;
  int spaceFrom, spaceTo;  // pressed before tick FROM, released after tick TO
  int ticks;
  std::vector<std::string> expected;
};

class EventStream : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventStream, TellsWhatHappensInOrder) {
  const EventCase& c = GetParam();
  GameRig r;
  EventRecorder events;
  r.game.AddListener(events);
  SetHead(r.s, "e", c.ammo, c.slots, c.fireInterval, 10, static_cast<int>(c.objects.size()));
  for (std::size_t i = 0; i < c.objects.size(); ++i) {
    const Object& o = c.objects[i];
    SetObject(r.s, static_cast<int>(i) + 1, 0, o.hitPoints, o.x, o.y, {Step(MotionKind::Shift, 0, 0, 0, 1)});
  }
  r.s.rankMessages[1] = "お見事";
  r.game.Shokika();
  for (int t = 1; t <= c.ticks; ++t) {
    if (t == c.spaceFrom) r.game.KeyDown(kKeySpace);
    events.tick = t;
    r.game.Tick();
    if (t == c.spaceTo) r.game.KeyUp(kKeySpace);
  }
  EXPECT_EQ(events.lines, c.expected) << c.name;

  // The sounds are cued by the same events: one shot sound a shot, one hit sound a hit.
  std::vector<std::string> cues;
  for (const std::string& line : events.lines) {
    if (line.find(" shot ") != std::string::npos) cues.push_back(kShotSound);
    if (line.find(" hit ") != std::string::npos) cues.push_back(kHitSound);
  }
  EXPECT_EQ(r.sound.played, cues) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventStream,
    ::testing::Values(
        EventCase{"the last shot clears the stage and is not also a loss",
                  1, 1, 0, {{200, 100, 1}}, 1, 40, 40,
                  {"t1 shot 1", "t9 hit slot 1 object 1 left 0", "t9 destroyed 1", "t9 cleared",
                   "t9 message 敵は全滅しました 64", "t9 results 1 発 | 1 発 | 100. ％ | お見事"}},
        EventCase{"one bullet hits two objects in one tick",
                  5, 1, 0, {{200, 100, 1}, {200, 95, 1}}, 1, 1, 20,
                  {"t1 shot 1", "t9 hit slot 1 object 1 left 0", "t9 destroyed 1",
                   "t9 hit slot 1 object 2 left 0", "t9 destroyed 2", "t9 cleared",
                   "t9 message 敵は全滅しました 64", "t9 results 2 発 | 1 発 | 200. ％ | お見事"}},
        // Fire interval 3: the stage start counts as the last shot, so shots leave on
        // ticks 4 and 8, into the highest free slot first.
        EventCase{"hits count down, then destroy",
                  5, 2, 3, {{200, 100, 2}}, 1, 8, 30,
                  {"t4 shot 2", "t8 shot 1", "t12 hit slot 2 object 1 left 1", "t16 hit slot 1 object 1 left 0",
                   "t16 destroyed 1", "t16 cleared", "t16 message 敵は全滅しました 64",
                   "t16 results 2 発 | 2 発 | 100. ％ | お見事"}},
        // The bullet misses and leaves play beyond -10 on its 22nd tick (y = -20).
        EventCase{"the last bullet leaves play: the stage is lost once",
                  1, 1, 0, {{50, 50, 1}}, 1, 40, 40,
                  {"t1 shot 1", "t22 lost", "t22 message 弾が尽きた!! 0", "t22 message 地球は滅亡しました 0"}},
        EventCase{"nothing fired, nothing told", 3, 1, 0, {{50, 50, 1}}, 0, 0, 30, {}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return "Case" + std::to_string(info.index); });

// Two listeners beside the sound cues: each is told every event, one after the other in
// the order they were added, and one added during play hears only what follows.
TEST(EventStreamTest, EveryListenerIsToldInTheOrderAdded) {
  GameRig r;
  std::vector<std::string> log;
  class Named : public GameEvents {
   public:
    Named(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void ShotFired(int slot) override { log_.push_back(name_ + " shot " + std::to_string(slot)); }
    void BulletHit(int slot, int object, int) override {
      log_.push_back(name_ + " hit " + std::to_string(slot) + " " + std::to_string(object));
    }

   private:
    std::string name_;
    std::vector<std::string>& log_;
  } first("a", log), second("b", log), late("c", log);
  r.game.AddListener(first);
  r.game.AddListener(second);
  SetHead(r.s, "e", 5, 2, 3, 10, 1);
  SetObject(r.s, 1, 0, 2, 200, 100, {Step(MotionKind::Shift, 0, 0, 0, 1)});
  r.game.Shokika();
  r.game.KeyDown(kKeySpace);
  r.ticks(4);  // the first shot, into slot 2
  r.game.AddListener(late);
  r.ticks(8);  // the second shot on tick 8, the first hit on tick 12
  r.game.KeyUp(kKeySpace);
  EXPECT_EQ(log, (std::vector<std::string>{"a shot 2", "b shot 2", "a shot 1", "b shot 1", "c shot 1",
                                           "a hit 2 1", "b hit 2 1", "c hit 2 1"}));
  // The sound cues, added by the rig before both, were told the same events.
  EXPECT_EQ(r.sound.played, (std::vector<std::string>{kShotSound, kShotSound, kHitSound}));
}

TEST(EventStreamTest, TicksRunWhileAMessageIsOpenTellNothingTwice) {
  GameRig r;
  EventRecorder events;
  r.game.AddListener(events);
  SetHead(r.s, "e", 1, 1, 0, 10, 1);
  SetObject(r.s, 1, 0, 1, 50, 50, {Step(MotionKind::Shift, 0, 0, 0, 1)});
  r.game.Shokika();
  int nested = 0;
  r.window.whileOpen = [&] {
    if (nested++ < 3) r.game.Tick();
  };
  r.game.KeyDown(kKeySpace);
  r.ticks(40);
  int lost = 0;
  for (const std::string& line : events.lines) lost += line.find(" lost") != std::string::npos;
  EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace tovarin::testing
