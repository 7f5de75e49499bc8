#pragma once
// The game: its state, the tick and the handlers of the main window, with the
// outside world reached only through Playfield and Window. What happens is told to
// the listeners added to it (GameEvents); the front end's sound cues are one of them.
#include <vector>

#include "game_events.h"
#include "game_state.h"
#include "playfield.h"
#include "window.h"

namespace tovarin {

// Virtual-key codes the turret answers to.
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeySpace = 32;

inline constexpr const char* kAppTitle = "Tovarin v1.0";

class Game {
 public:
  Game(Playfield& playfield, Window& window);

  GameState& state() { return state_; }
  const GameState& state() const { return state_; }
  TickStatics& statics() { return statics_; }
  const TickStatics& statics() const { return statics_; }

  // The main window's Load event: the barrel points up.
  void Load();
  // One timer event: the eight phases in their fixed order.
  void Tick();
  void KeyDown(int keyCode, int shift = 0);
  void KeyUp(int keyCode, int shift = 0);
  // Puts the loaded stage into play.
  void Shokika();
  // Ends a won stage and shows its results.
  void StageClear();

  // Tells `listener` what happens from now on, after the listeners added before it.
  // It must outlive the game, or at least the game's last call.
  void AddListener(GameEvents& listener) { listeners_.push_back(&listener); }

  // True while the two loss messages are open (a nested tick must not report again).
  bool lossBeingReported() const { return lossReporting_; }

 private:
  void countFire();
  void turn();
  void fire();
  void flyBullets();
  void moveObjects();
  void moveObject(int i);
  void resolveHits();
  void testClear();
  void testLoss();
  // Sets the ammunition label from the state; the text is built in a buffer kept for it,
  // so a shot allocates nothing.
  void showAmmo();

  // A message box of the game's own, told before it opens; returns the answer.
  int showMessage(const char* text, int style);
  // Tells every listener, in the order they were added.
  template <typename Call>
  void tell(Call call) {
    for (GameEvents* listener : listeners_) call(*listener);
  }

  Playfield& playfield_;
  Window& window_;
  std::vector<GameEvents*> listeners_;
  GameState state_;
  TickStatics statics_;
  bool lossReporting_ = false;
  std::string ammoText_;

  // Where a bullet retired by a hit was last drawn, until the next flight phase.
  struct LastRing {
    float x = 0.0f, y = 0.0f;
    bool pending = false;
  };
  std::array<LastRing, kMaxBullets + 1> hitRetired_{};
};

// "残り弾数：" followed by the number text of the ammunition.
std::string AmmoLabelText(const LooseValue& ammoLeft);

// Number of passes of "for i = 1 to n" over a table of `limit` entries:
// none for empty, 0 or negative n, whole passes while i <= n, never beyond the table.
int PassCount(const LooseValue& n, int limit);
int PassCount(long long n, int limit);

}  // namespace tovarin
