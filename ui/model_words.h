#pragma once
// What model play says about a search that found no clear: the stage tool's words for
// the same answer, in Japanese, the game's language.
#include <string>

#include "solver/search.h"

namespace tovarin::ui {

// "クリアが見つかりません", the most objects a plan destroys, and why no clear was
// found (proven impossible, or the search stopped with `seconds` given), one a line.
std::string NoClearWords(const solver::SolveOutcome& outcome, double seconds);

}  // namespace tovarin::ui
