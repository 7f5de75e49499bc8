#pragma once
// The solver's answer worded, one table per language: English for the stage tool's default
// output, Japanese for the game's model play and the tool under a Japanese locale. Which
// sentence an answer takes is decided once, here; each table only says its sentences, from
// the numbers. Plain C++, so that the game and the tool print the very same words.
#include <string>
#include <vector>

#include "solver/search.h"

namespace tovarin::solver {

class SolveWords {
 public:
  virtual ~SolveWords() = default;

  // The answer as the tool prints it, one line each (the tool adds the file and the plan).
  // "cleared" / "no clear found"
  virtual std::string Headline(bool cleared) const = 0;
  virtual std::string PlanHeading() const = 0;  // "plan:"
  // "cleared on tick 412 with 3 shots"
  std::string ClearedOn(const SolveOutcome& o) const;
  // What the plan of a stage with no clear found destroys, and how sure that is: proven the
  // most, at least as many as a search that ran its course found, or only the best of a
  // search cut short after `seconds`.
  std::string MostDestroyed(const SolveOutcome& o, double seconds) const;
  // Why the answer is what it is, in one line.
  std::string Verdict(const SolveOutcome& o, const SolveLimits& limits, double seconds) const;
  // How far the search looked: the ticks, and the shot lists when the machine decided that.
  std::string Extent(const SolveOutcome& o, int ticks) const;
  // Plans the core did not play as the tables said; empty for none.
  std::string Rejected(const SolveOutcome& o) const;
  // Why no clear can exist, in the stage maker's terms; empty when one may.
  std::string WhyImpossible(const SolveOutcome& o) const;

  // The note and warning of check's short search, bounded by work.
  std::string QuickNote(const SolveOutcome& o) const;
  std::string QuickWarning(const SolveOutcome& o, int ticks) const;  // empty for none

  // The sentences themselves, from their numbers.
  virtual std::string Shots(long long n) const = 0;  // "1 shot", "3 shots"
  virtual std::string MoreGroups(long long n) const = 0;  // " and 4 more"
  virtual std::string OutOfReach(int object, int ticks) const = 0;
  virtual std::string NoSlot() const = 0;
  virtual std::string NoRoom(int ticks, long long room, int needed) const = 0;
  virtual std::string NoAmmo(long long ammo, int needed, int ticks) const = 0;
  virtual std::string ProvenImpossible(const std::string& why) const = 0;
  virtual std::string NothingToHit() const = 0;
  virtual std::string FewestByGroups(int bound, int hits, const std::string& groups) const = 0;
  virtual std::string FewestOneAtATime(int hits) const = 0;
  virtual std::string FewestByHitsPerBullet(int bound, int hits, int perBullet, int coHitShots) const = 0;
  virtual std::string TimeUp(const std::string& seconds) const = 0;
  virtual std::string WorkUp(long long work) const = 0;
  virtual std::string MemoryUp(long long megabytes) const = 0;
  virtual std::string CalledOff(const std::string& seconds) const = 0;
  virtual std::string AllTried() const = 0;
  virtual std::string NoFewer(int bound) const = 0;
  virtual std::string BestNotFewest(const std::string& why, const std::string& bound) const = 0;
  virtual std::string NoClear(const std::string& why, const std::string& bound) const = 0;
  virtual std::string ClearedOnTick(int tick, int shots) const = 0;
  virtual std::string MostProven(int destroyed, int objects, int shots) const = 0;
  virtual std::string AtLeast(int destroyed, int objects, int shots) const = 0;
  virtual std::string BestIn(const std::string& seconds, int destroyed, int objects, int shots) const = 0;
  virtual std::string NothingIn(const std::string& seconds) const = 0;
  virtual std::string Nothing() const = 0;
  virtual std::string Within(int ticks) const = 0;
  virtual std::string WithinSearched(int ticks, long long nodes) const = 0;
  virtual std::string RejectedPlans(int plans) const = 0;
  virtual std::string QuickFewest(const std::string& hitRate, int shots) const = 0;
  virtual std::string QuickFewestUndecided(const std::string& hitRate, int shots) const = 0;
  virtual std::string QuickImpossible(const std::string& why) const = 0;
  virtual std::string QuickUndecided() const = 0;
  virtual std::string QuickUndecidedWarning() const = 0;
  virtual std::string QuickNone() const = 0;
  virtual std::string QuickNoClear(int ticks, int destroyed, int objects) const = 0;

 private:
  std::string GroupList(const std::vector<std::uint16_t>& groups) const;
};

// Whether the search was cut short (time, work, memory, called off) rather than ending.
bool Unfinished(SolveOutcome::Stop stop);
// Seconds as the stage maker reads them: one decimal.
std::string SecondsText(double seconds);

const SolveWords& EnglishSolveWords();
const SolveWords& JapaneseSolveWords();
inline const SolveWords& SolveWordsIn(bool japanese) { return japanese ? JapaneseSolveWords() : EnglishSolveWords(); }

}  // namespace tovarin::solver
