#pragma once
// Fakes of the outside world that record what the game painted, sounded and showed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/sound_cues.h"
#include "core/tests/print_values.h"

namespace tovarin::testing {

struct PaintOp {
  enum Kind { DrawBullet, EraseBullet, DrawSprite, EraseSprite, Barrel, Label } kind;
  float x = 0, y = 0;
  int sprite = -1;
  std::string text = {};
};

class FakePlayfield : public Playfield {
 public:
  void DrawBullet(float x, float y) override { ops.push_back({PaintOp::DrawBullet, x, y}); }
  void EraseBullet(float x, float y, Rgb colour) override {
    eraseColours.push_back(colour);
    ops.push_back({PaintOp::EraseBullet, x, y});
  }
  void DrawSprite(int sprite, float x, float y) override { ops.push_back({PaintOp::DrawSprite, x, y, sprite}); }
  void EraseSprite(int sprite, float x, float y) override { ops.push_back({PaintOp::EraseSprite, x, y, sprite}); }
  void SetBarrelEnd(float x, float y) override {
    barrelX = x;
    barrelY = y;
    ops.push_back({PaintOp::Barrel, x, y});
  }
  void SetAmmoLabel(const std::string& text) override {
    label = text;
    ops.push_back({PaintOp::Label, 0, 0, -1, text});
  }
  Rgb BackgroundColor() const override { return background; }

  std::vector<PaintOp> of(PaintOp::Kind kind) const {
    std::vector<PaintOp> out;
    for (const auto& op : ops)
      if (op.kind == kind) out.push_back(op);
    return out;
  }

  std::vector<PaintOp> ops;
  std::vector<Rgb> eraseColours;
  Rgb background = kWhite;
  float barrelX = 200, barrelY = 180;
  std::string label = "残り弾：";
};

class FakeSound : public Sound {
 public:
  void PlaySoundFile(const std::string& name) override { played.push_back(name); }
  std::vector<std::string> played;
};

// Modal calls run `whileOpen` before they return, as ticks delivered by the
// window system during a modal wait would.
class FakeWindow : public Window {
 public:
  // Ticks inside a modal wait may open one more modal window at most; deeper nesting
  // means each nested tick opens the same window again (a stage still running while
  // its own end is shown), which would otherwise only end in a stack overflow.
  static constexpr int kMaxNesting = 2;

  void SetCaption(const std::string& c) override { caption = c; }
  int MessageBox(const std::string& text, int style, const std::string& details) override {
    messages.push_back(text);
    styles.push_back(style);
    lastDetails = details;
    runWhileOpen("message box \"" + text + "\"");
    return answer;
  }
  void ShowResults(const ResultsTexts& texts) override {
    results.push_back(texts);
    runWhileOpen("results dialog");
  }

  std::string caption = kAppTitle;
  std::vector<std::string> messages;
  std::vector<int> styles;
  std::string lastDetails;
  std::vector<ResultsTexts> results;
  std::function<void()> whileOpen;
  int answer = mb::AnswerOk;
  int depth = 0;

 private:
  void runWhileOpen(const std::string& what) {
    if (!whileOpen) return;
    if (depth >= kMaxNesting) {
      ADD_FAILURE() << "The " << what << " opened inside " << depth
                    << " modal waits: a tick during a modal wait opened it again";
      return;
    }
    ++depth;
    whileOpen();
    --depth;
  }
};

// A game on fakes, started as the window starts it: with the sound cues listening.
struct GameRig {
  FakePlayfield playfield;
  FakeSound sound;
  SoundCues cues{sound};
  FakeWindow window;
  Game game{playfield, window};
  GameState& s = game.state();

  GameRig() {
    game.AddListener(cues);
    game.Load();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) game.Tick();
  }
  void clearRecords() {
    playfield.ops.clear();
    sound.played.clear();
  }
};

inline MotionStep Step(MotionKind kind, int px, int py, int angle, int duration) {
  return {static_cast<std::uint8_t>(kind), px, py, angle, static_cast<std::int16_t>(duration)};
}

// Sets object i with the given motion program (stepEnd = steps + 1).
inline void SetObject(GameState& s, int i, int sprite, int hitPoints, float x, float y,
                      std::vector<MotionStep> steps) {
  StageObject& o = s.objects[i];
  o.sprite = static_cast<std::uint8_t>(sprite);
  o.hitPoints = static_cast<std::int16_t>(hitPoints);
  o.x = x;
  o.y = y;
  for (std::size_t j = 0; j < steps.size(); ++j) o.steps[j + 1] = steps[j];
  o.stepEnd = static_cast<std::int16_t>(steps.size() + 1);
}

// The head fields of a stage, as a loader would leave them.
inline void SetHead(GameState& s, std::string title, double ammo, double slots, int fireInterval, int speed,
                    int objects) {
  s.stageTitle = std::move(title);
  s.ammoLeft = LooseValue::Number(ammo);
  s.bulletSlots = LooseValue::Number(slots);
  s.fireInterval = static_cast<std::int16_t>(fireInterval);
  s.bulletSpeed = static_cast<std::int16_t>(speed);
  s.objectCount = static_cast<std::uint8_t>(objects);
}

}  // namespace tovarin::testing
