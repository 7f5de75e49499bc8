#include "solver/play_recorder.h"

#include "core/game.h"
#include "solver/plan.h"

namespace tovarin::solver {

void PlayRecorder::StageStarted() {
  recording_ = true;
  awaitingResults_ = false;
  play_ = {};
  ended_.reset();
}

void PlayRecorder::TickStarted(const HeldControls& c) {
  // Ticks while the clear's or the loss's boxes are open belong to no play.
  if (!recording_) return;
  const int tick = ++play_.ticks;
  if (c.left) hold(kKeyLeft, tick);
  if (c.right) hold(kKeyRight, tick);
  if (c.trigger) hold(kKeySpace, tick);
}

void PlayRecorder::hold(int key, int tick) {
  // A key held on the tick before goes on; otherwise it is pressed anew. Only a key's latest
  // hold can still be going on, and it is among the last few: looking from the end keeps a
  // tick's work the same however long the play has been.
  for (auto h = play_.holds.rbegin(); h != play_.holds.rend(); ++h) {
    if (h->keyCode != key) continue;
    if (h->to == tick - 1) {
      h->to = tick;
      return;
    }
    break;
  }
  play_.holds.push_back({key, tick, tick});
}

void PlayRecorder::ShotFired(int) {
  if (recording_) ++play_.shotsFired;
}

void PlayRecorder::ObjectDestroyed(int) {
  if (recording_) ++play_.destroyed;
}

void PlayRecorder::end(bool cleared) {
  if (!recording_) return;
  recording_ = false;
  play_.cleared = cleared;
  ended_ = play_;
  awaitingResults_ = cleared;
}

void PlayRecorder::ResultsShown(const ResultsTexts& texts) {
  if (!awaitingResults_ || !ended_) return;
  awaitingResults_ = false;
  ended_->results = texts;
}

bool ReplaysTheSame(const RecordedPlay& play, const GameState& loaded) {
  const Replay r = ReplayPlan(loaded, play.holds, play.ticks, true);
  return r.ticks == play.ticks && r.cleared == play.cleared && r.lost == !play.cleared &&
         r.shotsFired == play.shotsFired && r.destroyed == play.destroyed && r.results == play.results;
}

}  // namespace tovarin::solver
