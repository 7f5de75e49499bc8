#pragma once
// Playing a plan in the window: the keys of a plan pressed and released tick for tick,
// exactly as the stage tool's simulate presses them, in place of the player's keys.
#include <QMetaType>
#include <vector>

#include "core/game.h"
#include "solver/playback.h"

namespace tovarin::ui {

// A plan to play: its holds, and the ticks it needs (0 when not known: it then lasts
// until its holds are over and no bullet is in flight). The stage ending ends it sooner.
struct PlanHolds {
  std::vector<solver::Hold> holds;
  int ticks = 0;
};

// Whose plan is played: the solver's (a model play) or a play saved earlier.
enum class PlanPlayOrigin { Model, Replay };

class PlanPlayer {
 public:
  PlanPlayer(PlanHolds plan, PlanPlayOrigin origin) : plan_(std::move(plan)), origin_(origin) {}

  // Runs the play's next tick on `game`: the keys due are pressed and released, then the
  // game ticks. Once the play is over it runs nothing and returns false; it is over when
  // the stage has ended (a tick that runs while the clear's or loss's boxes are open
  // presses nothing) or the plan has run out, and then every key it held is let go.
  bool Step(Game& game);

  // Ends the play now (Esc, another stage loaded), letting go of every key it held.
  void Stop(Game& game) { finish(game); }

  bool finished() const { return finished_; }
  int ticksPlayed() const { return tick_; }
  PlanPlayOrigin origin() const { return origin_; }

 private:
  bool planOver(const Game& game) const;
  void finish(Game& game);

  PlanHolds plan_;
  PlanPlayOrigin origin_;
  int tick_ = 0;
  bool finished_ = false;
};

}  // namespace tovarin::ui

Q_DECLARE_METATYPE(tovarin::ui::PlanPlayOrigin)
