// The solver's answer in English, the stage tool's default output.
#include "solver/solve_words.h"

namespace tovarin::solver {

namespace {

using std::to_string;

// Says each sentence that the shared logic in SolveWords chooses. It keeps no state, so one
// constant instance serves every caller.
class English final : public SolveWords {
 public:
  std::string Headline(bool cleared) const override { return cleared ? "cleared" : "no clear found"; }
  std::string PlanHeading() const override { return "plan:"; }
  // Only exactly 1 takes the singular: Shots(1) is "1 shot", while Shots(0) and Shots(3) are "0
  // shots" and "3 shots". The bound and the plan's shot counts in the sentences below go through
  // here.
  std::string Shots(long long n) const override { return to_string(n) + (n == 1 ? " shot" : " shots"); }
  // Starts with a space because GroupList appends it straight after the last set, giving "1+2, 3
  // and 4 more".
  std::string MoreGroups(long long n) const override { return " and " + to_string(n) + " more"; }
  std::string OutOfReach(int object, int ticks) const override {
    return "object " + to_string(object) + " never comes within reach of a bullet in " + to_string(ticks) + " ticks";
  }
  std::string NoSlot() const override { return "there is no bullet slot: no shot can leave"; }
  // For example, 100 ticks, room 2 and need 3 read "100 ticks leave room for 2 shots, fewer than
  // the 3 a clear within them takes".
  std::string NoRoom(int ticks, long long room, int needed) const override {
    return to_string(ticks) + " ticks leave room for " + to_string(room) + " shots, fewer than the " + to_string(needed) +
           " a clear within them takes";
  }
  std::string NoAmmo(long long ammo, int needed, int ticks) const override {
    return "the ammunition (" + to_string(ammo) + ") is less than the " + to_string(needed) +
           " shots a clear within " + to_string(ticks) + " ticks takes";
  }
  // Wraps the reason that WhyImpossible chose, for example "proven: no clear is possible: there is
  // no bullet slot: no shot can leave".
  std::string ProvenImpossible(const std::string& why) const override { return "proven: no clear is possible: " + why; }
  std::string NothingToHit() const override { return "proven fewest: there is nothing to hit"; }
  // The groups text comes from GroupList, already cut to twelve sets with any remainder counted.
  std::string FewestByGroups(int bound, int hits, const std::string& groups) const override {
    return "proven fewest: no clear can take fewer than " + Shots(bound) + ": the objects take " + to_string(hits) +
           " hits, one shot takes at most one from each object, and one bullet can reach no more objects at once "
           "than one of these sets: " + groups;
  }
  std::string FewestOneAtATime(int hits) const override {
    return "proven fewest: the objects take " + to_string(hits) +
           " hits and no bullet can hit two of them at once (they never come that close together)";
  }
  std::string FewestByHitsPerBullet(int bound, int hits, int perBullet, int coHitShots) const override {
    return "proven fewest: no clear can take fewer than " + Shots(bound) + ": the objects take " + to_string(hits) +
           " hits, one shot takes at most one from each object, one bullet hits at most " + to_string(perBullet) +
           " objects at once, and at most " + to_string(coHitShots) +
           " shots (the fire interval apart) can come near more than one";
  }
  // The seconds arrive already formatted by SecondsText, so the sentence adds only the unit.
  std::string TimeUp(const std::string& seconds) const override { return "the time ran out after " + seconds + " s"; }
  std::string WorkUp(long long work) const override {
    // The number is the work limit from SolveLimits, counted in search nodes, which these
    // sentences call shot lists.
    return "the search's work limit was reached (" + to_string(work) + " shot lists)";
  }
  std::string MemoryUp(long long megabytes) const override {
    return "the memory limit was reached (" + to_string(megabytes) + " MB of tables)";
  }
  std::string CalledOff(const std::string& seconds) const override {
    return "the search was called off after " + seconds + " s";
  }
  std::string AllTried() const override {
    return "every plan the search tries was tried (each shot the earliest that hits a chosen object from a chosen "
           "direction, turning the short way)";
  }
  std::string NoFewer(int bound) const override { return "no clear can take fewer than " + Shots(bound); }
  // Verdict passes the stop reason and NoFewer's text, joined by a semicolon: "best found, not
  // proven fewest: the time ran out after 60.0 s; no clear can take fewer than 4 shots".
  std::string BestNotFewest(const std::string& why, const std::string& bound) const override {
    return "best found, not proven fewest: " + why + "; " + bound;
  }
  std::string NoClear(const std::string& why, const std::string& bound) const override {
    return "no clear found: " + why + "; " + bound;
  }
  std::string ClearedOnTick(int tick, int shots) const override {
    return "cleared on tick " + to_string(tick) + " with " + Shots(shots);
  }
  // MostDestroyed picks among the next five. It uses MostProven when the maximum is proven, BestIn
  // or NothingIn after a cut-short search, and AtLeast or Nothing after one that ran its course.
  std::string MostProven(int destroyed, int objects, int shots) const override {
    return "most objects destroyed: " + to_string(destroyed) + " of " + to_string(objects) + " (with " + Shots(shots) +
           "), proven: no plan destroys more";
  }
  std::string AtLeast(int destroyed, int objects, int shots) const override {
    return "most objects destroyed: at least " + to_string(destroyed) + " of " + to_string(objects) + " (with " +
           Shots(shots) + ")";
  }
  std::string BestIn(const std::string& seconds, int destroyed, int objects, int shots) const override {
    return "not proven: the best found in " + seconds + " s destroys " + to_string(destroyed) + " of " +
           to_string(objects) + " (with " + Shots(shots) + ")";
  }
  std::string NothingIn(const std::string& seconds) const override {
    return "not proven: no shot found that destroys anything in " + seconds + " s";
  }
  std::string Nothing() const override { return "not proven: no shot found that destroys anything"; }
  std::string Within(int ticks) const override { return "within " + to_string(ticks) + " ticks"; }
  // Used when the node count depended on the machine; otherwise Within alone is printed.
  std::string WithinSearched(int ticks, long long nodes) const override {
    return "within " + to_string(ticks) + " ticks, " + to_string(nodes) + " shot lists searched";
  }
  std::string RejectedPlans(int plans) const override {
    // Rejected calls this only for a count above zero; zero yields an empty line instead.
    return to_string(plans) + " plans did not play in the game as the search expected; left out";
  }
  // The hit rate arrives as text from the replay's results and is shown as it is given.
  std::string QuickFewest(const std::string& hitRate, int shots) const override {
    return "best hit rate found: " + hitRate + " (" + Shots(shots) + ", proven fewest)";
  }
  std::string QuickFewestUndecided(const std::string& hitRate, int shots) const override {
    return "best hit rate found: " + hitRate + " (" + Shots(shots) +
           "; the fewest not decided within check's budget; run solve)";
  }
  std::string QuickImpossible(const std::string& why) const override {
    return "best hit rate found: none (no clear is possible: " + why + ")";
  }
  std::string QuickUndecided() const override { return "best hit rate found: not decided within check's budget"; }
  std::string QuickUndecidedWarning() const override { return "not decided within check's budget; run solve"; }
  std::string QuickNone() const override { return "best hit rate found: none"; }
  std::string QuickNoClear(int ticks, int destroyed, int objects) const override {
    // Reached only when nothing was cleared, no impossibility was proven, and the stop was not the
    // work limit. The counts come from the best plan's replay.
    return "a short search found no clear in " + to_string(ticks) + " ticks (its best plan destroys " +
           to_string(destroyed) + " of " + to_string(objects) + " objects); tovarin-stage solve searches longer";
  }
};

}  // namespace

// A function-local static: it is built once on the first call, even when threads call together,
// and it lives until the program exits. Every caller gets the same object.
const SolveWords& EnglishSolveWords() {
  static const English words;
  return words;
}

}  // namespace tovarin::solver
