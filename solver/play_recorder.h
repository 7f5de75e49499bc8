#pragma once
// Recording a play: the controls each tick reads, from the stage's start to its end, as
// the holds that play them again, and what the play came to. Nothing is written: a play
// is kept in memory until the next stage starts.
#include <optional>
#include <vector>

#include "core/game_events.h"
#include "core/game_state.h"
#include "solver/playback.h"

namespace tovarin::solver {

// A play that ended in a clear or a loss.
struct RecordedPlay {
  std::vector<Hold> holds;
  int ticks = 0;  // the tick the stage ended on
  bool cleared = false;
  int shotsFired = 0;
  int destroyed = 0;
  ResultsTexts results;  // empty for a loss
};

class PlayRecorder : public GameEvents {
 public:
  // The play since the last stage start, once it has ended; empty while it runs.
  const std::optional<RecordedPlay>& ended() const { return ended_; }

  void StageStarted() override;
  void TickStarted(const HeldControls& controls) override;
  void ShotFired(int) override;
  void ObjectDestroyed(int) override;
  void StageCleared() override { end(true); }
  void StageLost() override { end(false); }
  void ResultsShown(const ResultsTexts& texts) override;

 private:
  void end(bool cleared);
  void hold(int key, int tick);

  bool recording_ = false;
  bool awaitingResults_ = false;
  RecordedPlay play_;
  std::optional<RecordedPlay> ended_;
};

// Whether `play`, played from a fresh start on the stage read into `loaded` (as the stage
// tool plays it), ends the same way on the same tick with the same results. A play that
// began with bullets in flight, the barrel turned or the gun not yet ready may not.
bool ReplaysTheSame(const RecordedPlay& play, const GameState& loaded);

}  // namespace tovarin::solver
