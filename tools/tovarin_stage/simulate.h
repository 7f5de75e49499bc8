#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "solver/playback.h"

namespace tovarin::stagetool {

using solver::Hold;

struct SimulateOptions {
  std::string file;
  int ticks = 600;
  int leastTicks = 0;  // a plan's own: played at least this long whatever `ticks` says
  std::vector<Hold> holds;
  std::string frame;  // PNG of the playfield after the last tick, when not empty
};

// tovarin-stage simulate: one line per event, then "end: tick N STATE".
// 0 when the stage loaded (and the frame, if asked for, was written), 1 otherwise.
int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tovarin::stagetool
