// Every stage shipped with the game loads, makes sense, and can be won within its ammunition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/game.h"
#include "fakes.h"
#include "stage/stage_field_reader.h"
#include "stage/stage_loader.h"

namespace tovarin {
namespace {

namespace fs = std::filesystem;
using testing::FakePlayfield;
using testing::FakeWindow;

std::vector<std::string> SampleStages() {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(TOVARIN_SAMPLE_STAGES_DIR))
    if (entry.path().extension() == ".TVD") out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string PathOf(const std::string& name) { return std::string(TOVARIN_SAMPLE_STAGES_DIR) + "/" + name; }

TEST(SampleStages, TogetherCoverWhatStageMakersUse) {
  const auto names = SampleStages();
  ASSERT_GE(names.size(), 5u);
  bool kinds[4] = {};
  bool quotedComma = false, cp932Japanese = false, utf8Japanese = false;
  for (const auto& name : names) {
    std::ifstream in(PathOf(name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StageFieldReader reader(bytes);
    std::string title;
    ASSERT_TRUE(reader.ReadText(title));
    const bool japanese = std::any_of(title.begin(), title.end(), [](char c) { return c & 0x80; });
    if (reader.encoding() == StageFieldReader::Encoding::Cp932 && japanese) cp932Japanese = true;
    if (reader.encoding() == StageFieldReader::Encoding::Utf8 && japanese) utf8Japanese = true;
    if (bytes[0] == '"' && title.find(',') != std::string::npos) quotedComma = true;
    // CR LF line ends throughout.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << name;
      }
      if (bytes[i] == '\r') {
        EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << name;
      }
    }
    GameState s;
    ASSERT_FALSE(ReadStageBytes(bytes, s)) << name;
    for (int i = 1; i <= s.objectCount; ++i)
      for (int j = 1; j < s.objects[i].stepEnd; ++j) kinds[s.objects[i].steps[j].kind] = true;
  }
  EXPECT_TRUE(kinds[static_cast<int>(MotionKind::Shift)]);
  EXPECT_TRUE(kinds[static_cast<int>(MotionKind::Orbit)]);
  EXPECT_TRUE(kinds[static_cast<int>(MotionKind::Place)]);
  EXPECT_TRUE(quotedComma);
  EXPECT_TRUE(cp932Japanese);
  EXPECT_TRUE(utf8Japanese);
}

// Hits still needed by the alive objects; fewer means a hit landed.
int HitsLeft(const GameState& s) {
  int left = 0;
  for (int i = 1; i <= s.objectCount; ++i)
    if (s.objects[i].alive == kTrue) left += std::max<int>(s.objects[i].hitPoints, 1);
  return left;
}

// A game played without a window: the fakes answer every dialog at once.
struct Table {
  FakePlayfield playfield;
  FakeWindow window;
  Game game{playfield, window};
};

// Plays on a copy from the current moment: one tick with the given keys, then `ticks`
// without any; returns the hits left at the end.
int Foresee(const Game& from, bool left, bool right, bool fire, int ticks) {
  Table t;
  t.game.state() = from.state();
  t.game.statics() = from.statics();
  if (left) t.game.KeyDown(kKeyLeft);
  if (right) t.game.KeyDown(kKeyRight);
  if (fire) t.game.KeyDown(kKeySpace);
  t.game.Tick();
  t.game.KeyUp(kKeyLeft);
  t.game.KeyUp(kKeyRight);
  t.game.KeyUp(kKeySpace);
  for (int k = 0; k < ticks && HitsLeft(t.game.state()) > 0; ++k) t.game.Tick();
  return HitsLeft(t.game.state());
}

class SampleStagePlay : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleStagePlay, LoadsAndCanBeCleared) {
  Table t;
  Game& game = t.game;
  game.Load();
  const auto failure = LoadStage(game, PathOf(GetParam()));
  ASSERT_FALSE(failure) << failure->Details();
  const GameState& s = game.state();

  // Sound values for every table and every rule the stage relies on.
  EXPECT_EQ(t.window.captions.size(), 1u);
  ASSERT_TRUE(s.ammoLeft.isNumber());
  EXPECT_GE(s.ammoLeft.number(), s.requiredShots);
  ASSERT_TRUE(s.bulletSlots.isNumber());
  EXPECT_GE(s.bulletSlots.number(), 1);
  EXPECT_GT(s.bulletSpeed, 0);
  EXPECT_GE(s.objectCount, 1);
  EXPECT_LE(s.objectCount, kMaxObjects);
  for (int i = 1; i <= s.objectCount; ++i) {
    const StageObject& o = s.objects[i];
    EXPECT_GE(o.hitPoints, 1);
    EXPECT_GE(o.stepEnd, 2);
    for (int j = 1; j < o.stepEnd; ++j) {
      EXPECT_GE(o.steps[j].kind, 1);
      EXPECT_LE(o.steps[j].kind, 3);
      EXPECT_GE(o.steps[j].duration, 1);
    }
  }
  for (int n = 1; n <= kRankEntries; ++n) EXPECT_FALSE(s.rankMessages[n].empty()) << n;
  for (int n = 3; n <= kRankEntries; ++n) EXPECT_LT(s.rankThresholds[n], s.rankThresholds[n - 1]) << n;

  // A player who turns toward where an object will be met and fires only shots that hit.
  const int speed = s.bulletSpeed;
  const int reach = 600 / speed + 2;  // ticks a bullet takes to leave the playfield
  int ticks = 0;
  while (HitsLeft(s) > 0 && ticks < 64 * 600) {
    ASSERT_FALSE(s.ammoLeft.isZero() && std::none_of(s.bullets.begin(), s.bullets.end(),
                                                      [](const Bullet& b) { return b.alive == kTrue; }))
        << "ran out of ammunition after " << ticks << " ticks";
    const int now = Foresee(game, false, false, false, reach);
    bool left = false, right = false;
    if (Foresee(game, false, false, true, reach) >= now) {
      // No hit from here: turn toward the first alive object, where a bullet would meet it.
      Table ahead;
      ahead.game.state() = s;
      ahead.game.statics() = game.statics();
      for (auto& b : ahead.game.state().bullets) b.alive = kFalse;
      int target = 1;
      while (s.objects[target].alive != kTrue) ++target;
      double aim = 0;
      for (int k = 1; k <= reach; ++k) {
        ahead.game.Tick();
        const StageObject& o = ahead.game.state().objects[target];
        const double dx = o.x - kTurretX, dy = kTurretY - o.y;
        aim = std::atan2(dy, dx) / DegToRad;
        if (std::hypot(dx, dy) <= speed * (k + 3)) break;
      }
      const double diff = std::remainder(aim - s.turretAngle, 360.0);
      left = diff > 2.5;
      right = diff < -2.5;
    }
    const bool fire = Foresee(game, left, right, true, reach) < Foresee(game, left, right, false, reach);
    left ? game.KeyDown(kKeyLeft) : game.KeyUp(kKeyLeft);
    right ? game.KeyDown(kKeyRight) : game.KeyUp(kKeyRight);
    fire ? game.KeyDown(kKeySpace) : game.KeyUp(kKeySpace);
    game.Tick();
    ++ticks;
  }
  EXPECT_EQ(HitsLeft(s), 0) << "not cleared after " << ticks << " ticks";
  EXPECT_EQ(s.stageRunning, kFalse);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SampleStagePlay, ::testing::ValuesIn(SampleStages()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace tovarin
