/*
 * Builds the stage-clear dialog texts from the game state and ends a cleared stage with them.
 * ComputeResults formats the counts without blanks, derives the hit rate and picks a rating.
 */
#include "core/stage_results.h"

#include "core/game.h"
#include "core/number_text.h"

namespace tovarin {

namespace {

std::string WithoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

}  // namespace

const std::string& RatingFor(const GameState& state, double hitRate) {
  int entry = 1;
  for (int a = 2; a <= kRankEntries; ++a) {
    // Later entries overwrite earlier ones: thresholds 60, 40, 20, 0 with rate 30 give entry 3.
    if (hitRate < static_cast<double>(state.rankThresholds[a])) entry = a;
  }
  return state.rankMessages[entry];
}

ResultsTexts ComputeResults(const GameState& state) {
  ResultsTexts texts;
  // Drops NumberText's leading blank: " 30" becomes "30".
  texts.requiredShots = WithoutBlanks(NumberText(std::int64_t{state.requiredShots})) + " 発";
  texts.shotsFired = WithoutBlanks(NumberText(state.shotsFired)) + " 発";
  if (state.shotsFired.isZero() || state.shotsFired.isText()) {
    // Nothing fired (no objects, or all destroyed by bullets from before the
    // stage began): there is no rate to show or to rate by.
    texts.hitRate = "--- ％";
    texts.rating = state.rankMessages[1];
    return texts;
  }
  // E.g. 2 required and 1 fired give 200.
  const double hitRate = state.requiredShots / state.shotsFired.number() * 100;
  texts.hitRate = FormatHitRate(hitRate) + " ％";
  texts.rating = RatingFor(state, hitRate);
  return texts;
}

void Game::StageClear() {
  state_.triggerHeld = kFalse;
  state_.turnLeft = LooseValue::Boolean(false);
  state_.turnRight = LooseValue::Boolean(false);
  // Stopped before the message so that ticks run during its modal wait find the stage stopped.
  state_.stageRunning = kFalse;
  tell([](GameEvents& e) { e.StageCleared(); });
  showMessage("敵は全滅しました", mb::Information);
  const ResultsTexts results = ComputeResults(state_);
  tell([&](GameEvents& e) { e.ResultsShown(results); });
  window_.ShowResults(results);
}

}  // namespace tovarin
