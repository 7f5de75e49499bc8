/*
 * Turns a solver plan of shots into key holds, reads plan files and replays holds on a headless
 * game. PlanHolds and HoldText produce the "--hold KEY:FROM-TO" text, ReadPlanFile collects such
 * values with their line numbers, and ReplayPlan presses and releases keys tick by tick while an
 * Account listener counts shots, destroyed objects and the clear.
 */
#include "solve_plan.h"

#include <cstdlib>
#include <fstream>

#include "core/game.h"
#include "core/headless.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

// Follows the game through its own account of what happens.
class Account : public GameEvents {
 public:
  void ShotFired(int) override { ++shots; }
  void ObjectDestroyed(int) override { ++destroyed; }
  void StageCleared() override { cleared = true; }
  void ResultsShown(const ResultsTexts& texts) override { results = texts; }
  int shots = 0;
  int destroyed = 0;
  bool cleared = false;
  ResultsTexts results;
};

// Extends a hold of the same key that ends on the tick before `from`: space 10-10, then space
// 11-11, becomes space 10-11.
void AddHold(std::vector<Hold>& holds, int key, int from, int to) {
  for (Hold& h : holds) {
    if (h.keyCode == key && h.to + 1 == from) {
      h.to = to;
      return;
    }
  }
  holds.push_back({key, from, to});
}

}  // namespace

std::vector<Hold> PlanHolds(const std::vector<PlannedShot>& shots) {
  std::vector<Hold> holds;
  // The turret starts at 90; a positive turn is held on the left key, a negative one on right.
  int angle = 90;
  int free = 1;  // the first tick the turret is not yet spoken for
  for (const PlannedShot& s : shots) {
    const int turn = s.angle - angle;
    // One held tick turns one kTurnStep: three steps with free at 5 hold the key on ticks 5 to 7.
    const int ticks = std::abs(turn) / kTurnStep;
    // The turn starts as soon as the previous shot has left; a tick turns before it fires.
    if (ticks > 0) AddHold(holds, turn > 0 ? kKeyLeft : kKeyRight, free, free + ticks - 1);
    AddHold(holds, kKeySpace, s.tick, s.tick);
    angle = s.angle;
    free = s.tick + 1;
  }
  return holds;
}

std::string HoldText(const Hold& h) {
  // Any key other than left or right prints as space.
  const char* key = h.keyCode == kKeyLeft ? "left" : h.keyCode == kKeyRight ? "right" : "space";
  return std::string(key) + ':' + std::to_string(h.from) + '-' + std::to_string(h.to);
}

std::optional<std::string> ReadPlanFile(const std::string& path, std::vector<PlanLine>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Tr("Plan", "cannot read %1").arg(path).str();
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    const auto last = text.find_last_not_of(" \t");
    std::string word = text.substr(first, last - first + 1);
    if (word.rfind("--hold", 0) == 0) {
      // A space, tab or '=' must follow the six letters of --hold: "--hold=left:1-2" keeps
      // "left:1-2", while "--holdx" or a bare "--hold" is refused.
      const auto value = word.find_first_not_of(" \t=", 6);
      if (value == 6 || value == std::string::npos)
        return path + ':' + std::to_string(number) + ": " + Tr("Plan", "--hold wants KEY:FROM-TO");
      word = word.substr(value);
    } else if (word[0] == '-') {
      return path + ':' + std::to_string(number) + ": " + Tr("Plan", "a plan holds only --hold lines, not \"%1\"").arg(word);
    }
    lines.push_back({word, number});
  }
  return std::nullopt;
}

Replay ReplayPlan(const GameState& loaded, const std::vector<Hold>& holds, int ticks) {
  Headless io;
  Game game(io.playfield, io.window);
  Account account;
  game.Load();
  game.state() = loaded;
  game.Shokika();
  game.AddListener(account);
  Replay r;
  // Play stops on the tick the stage clears, so clearTick is the first clearing tick.
  for (int t = 1; t <= ticks && !account.cleared; ++t) {
    // Releases come before presses, so a key released and pressed on the same tick is pressed
    // anew.
    for (const Hold& h : holds)
      if (h.to == t - 1) game.KeyUp(h.keyCode);
    for (const Hold& h : holds)
      if (h.from == t) game.KeyDown(h.keyCode);
    game.Tick();
    if (account.cleared) r.clearTick = t;
  }
  r.cleared = account.cleared;
  r.results = account.results;
  r.shotsFired = account.shots;
  r.destroyed = account.destroyed;
  return r;
}

}  // namespace tovarin::stagetool
