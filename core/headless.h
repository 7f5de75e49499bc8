#pragma once
// The game's outside world when nobody watches: nothing is painted or heard, and
// every message box is answered at once with OK.
#include "core/playfield.h"
#include "core/sound.h"
#include "core/window.h"

namespace tovarin {

class NullPlayfield : public Playfield {
 public:
  void DrawBullet(float, float) override {}
  void EraseBullet(float, float, Rgb) override {}
  void DrawSprite(int, float, float) override {}
  void EraseSprite(int, float, float) override {}
  void SetBarrelEnd(float, float) override {}
  void SetAmmoLabel(const std::string&) override {}
  Rgb BackgroundColor() const override { return kWhite; }
};

class NullSound : public Sound {
 public:
  void PlaySoundFile(const std::string&) override {}
};

class NullWindow : public Window {
 public:
  void SetCaption(const std::string&) override {}
  int MessageBox(const std::string&, int, const std::string&) override { return mb::AnswerOk; }
  void ShowResults(const ResultsTexts&) override {}
};

// All three at once, for a game that runs unseen.
struct Headless {
  NullPlayfield playfield;
  NullSound sound;
  NullWindow window;
};

}  // namespace tovarin
