#pragma once
#include <iosfwd>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "solver/search.h"

namespace tovarin::stagetool {

struct SolveOptions {
  std::string file;
  int ticks = 3600;
  double seconds = 60.0;
  std::string planOut;  // where the plan is written too, when not empty
};

// tovarin-stage solve: 0 when a clear was found, 1 when none was (or the file did not
// load, or the plan could not be written).
int RunSolve(const SolveOptions& options, std::ostream& out, std::ostream& err);

// The short search of tovarin-stage check, bounded by work so that every machine says
// the same: a note of the best hit rate found, and a warning when no clear was found.
constexpr int kQuickTicks = 3600;
struct QuickSearch {
  std::string note;
  std::optional<std::string> warning;
  bool cleared = false;
  solver::SolveOutcome::Impossible impossible = solver::SolveOutcome::Impossible::None;
};
QuickSearch QuickSolve(const GameState& loaded);

}  // namespace tovarin::stagetool
