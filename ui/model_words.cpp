/*
 * Joins the solver's Japanese headline for no clear, the most-destroyed line and the verdict, one
 * per line.
 */
#include "ui/model_words.h"

#include "solver/solve_words.h"

namespace tovarin::ui {

std::string NoClearWords(const solver::SolveOutcome& o, const solver::SolveLimits& limits, double seconds) {
  const solver::SolveWords& words = solver::JapaneseSolveWords();
  return words.Headline(false) + "\n" + words.MostDestroyed(o, seconds) + "\n" + words.Verdict(o, limits, seconds);
}

}  // namespace tovarin::ui
