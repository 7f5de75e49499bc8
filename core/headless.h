#pragma once
// The game's outside world when nobody watches: nothing is painted, and every
// message box is answered at once with OK. (Nothing is heard either: such a game has
// no sound cues among its listeners.)
#include "core/playfield.h"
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

class NullWindow : public Window {
 public:
  void SetCaption(const std::string&) override {}
  int MessageBox(const std::string&, int, const std::string&) override { return mb::AnswerOk; }
  void ShowResults(const ResultsTexts&) override {}
};

// Both at once, for a game that runs unseen.
struct Headless {
  NullPlayfield playfield;
  NullWindow window;
};

}  // namespace tovarin
