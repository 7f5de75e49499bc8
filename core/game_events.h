#pragma once
// What happens in a game, told as it happens: the one account of shots, hits, the
// windows the game opens and the end of a stage. The front end plays the sounds from
// it (SoundCues), and anything else that follows a game (the stage tool) listens to it
// too, rather than working events out from what is drawn. A game has any number of
// listeners (Game::AddListener), told one after another in the order they were added.
//
// Listeners run inside nested ticks: while a modal window is open (one of the game's
// message boxes, the results dialog, or a dialog of the front end such as the stage
// chooser), the window system goes on delivering timer ticks, and what those ticks do is
// told at once. So a listener may be told more after a MessageShown or ResultsShown and
// before that window closes; it must not wait, nor open a window of its own.
#include <string>

#include "core/window.h"

namespace tovarin {

// The three controls as a tick reads them: turn left, turn right, trigger.
struct HeldControls {
  bool left = false, right = false, trigger = false;
  friend bool operator==(const HeldControls&, const HeldControls&) = default;
};

class GameEvents {
 public:
  virtual ~GameEvents() = default;
  // A stage has been put into play (Shokika); its first tick is the next.
  virtual void StageStarted() {}
  // A tick begins, and reads these controls (a play's keys are these, tick by tick).
  virtual void TickStarted(const HeldControls& controls) { (void)controls; }
  // A bullet leaves bullet slot `slot` (the shot has been counted and the
  // ammunition spent; the bullet is put into its slot right after).
  virtual void ShotFired(int slot) { (void)slot; }
  // The bullet in `slot` hits object `object`, which has `hitPointsLeft` left.
  // One bullet may hit several objects in the same tick.
  virtual void BulletHit(int slot, int object, int hitPointsLeft) { (void)slot, (void)object, (void)hitPointsLeft; }
  // Object `object` is destroyed (told right after the hit that did it).
  virtual void ObjectDestroyed(int object) { (void)object; }
  // The stage is won or lost: it stops running now, before the messages.
  virtual void StageCleared() {}
  virtual void StageLost() {}
  // A message box is about to open with `text` and `style`.
  virtual void MessageShown(const std::string& text, int style) { (void)text, (void)style; }
  // The results dialog is about to open with these four texts.
  virtual void ResultsShown(const ResultsTexts& texts) { (void)texts; }
};

}  // namespace tovarin
