#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "solver/playback.h"

namespace tovarin::stagetool {

using solver::Hold;

struct SimulateOptions {
  std::string file;
  int ticks = 600;
  int leastTicks = 0;  // a plan's own: played at least this long whatever `ticks` says
  std::vector<Hold> holds;
  std::string frame;  // PNG of the playfield after the last tick, when not empty
  int traceEvery = 0;  // a trace line after every this many ticks; 0: none
  std::vector<std::string> plans;  // the plan files the holds came from
  // A plan recorded on a stage: played only on the very bytes it was recorded on.
  struct RecordedOn {
    std::string plan;
    std::string stageName;
    std::string stageSum;
  };
  std::vector<RecordedOn> stages;
};

// "tick N: trace" and, for each live object, " object J X Y H" (its place and hit
// points), then for each bullet in flight " bullet S X Y": the state after tick N.
void WriteTrace(std::ostream& out, int tick, const GameState& state);

// tovarin-stage simulate: one line per event, then "end: tick N STATE".
// 0 when the stage loaded (and the frame, if asked for, was written), 1 otherwise.
int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tovarin::stagetool
