#pragma once
// What model play says about a search that found no clear: the solver's Japanese words,
// the very lines the stage tool prints for the same answer.
#include <string>

#include "solver/search.h"

namespace tovarin::ui {

// "クリアが見つかりません", the most objects a plan destroys, and why no clear was
// found (proven impossible, or the search stopped after `seconds`), one a line.
std::string NoClearWords(const solver::SolveOutcome& outcome, const solver::SolveLimits& limits, double seconds);

}  // namespace tovarin::ui
