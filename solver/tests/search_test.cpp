// The search's verdicts on small stages, each checked against the core's own replay.
#include "solver/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/reach.h"
#include "stage_text.h"

namespace tovarin::solver {
namespace {

using Stop = SolveOutcome::Stop;
using Impossible = SolveOutcome::Impossible;

SolveOutcome Solved(const std::string& stage, int ticks = 600) {
  SolveLimits limits;
  limits.ticks = ticks;
  limits.seconds = 0;
  limits.work = 200000;
  limits.threads = 1;
  return Solve(Loaded(stage), limits);
}

TEST(SearchTest, Verdicts) {
  const StillObject up{1, 1, 200, 100}, left{1, 1, 100, 200}, right{1, 1, 300, 200};
  const struct {
    const char* what;
    std::string stage;
    int ticks;
    bool cleared;
    Stop stop;
    Impossible impossible;
    int shots;      // of the plan shown (the clear, or the most destroyed)
    int destroyed;  // by that plan, played through the core
    bool mostProven;  // no plan destroys more (for a stage with no clear)
  } cases[] = {
      {"one object, one shot", StillStage(5, 1, 0, 8, {up}), 600, true, Stop::Proven, Impossible::None, 1, 1, false},
      {"three apart, three shots", StillStage(5, 3, 2, 8, {up, left, right}), 600, true, Stop::Proven,
       Impossible::None, 3, 3, false},
      {"hit points add up", StillStage(9, 2, 0, 8, {{1, 4, 200, 100}}), 600, true, Stop::Proven, Impossible::None, 4,
       1, false},
      // Ammunition of exactly the fewest shots is enough: the last shot clears.
      {"ammunition at the fewest shots", StillStage(3, 3, 2, 8, {up, left, right}), 600, true, Stop::Proven,
       Impossible::None, 3, 3, false},
      // Two objects side by side, both within reach of one bullet as it passes between
      // them: one shot is a clear.
      {"one bullet through two objects", StillStage(1, 1, 0, 8, {{1, 1, 190, 100}, {1, 1, 210, 100}}), 600, true,
       Stop::Proven, Impossible::None, 1, 2, false},
      {"no bullet slot", StillStage(5, 0, 0, 8, {up}), 600, false, Stop::Proven, Impossible::NoSlot, 0, 0, true},
      // No ammunition counts as none, not as shots without end.
      {"no ammunition", StillStage(0, 1, 0, 8, {up}), 600, false, Stop::Proven, Impossible::NoAmmo, 0, 0, true},
      {"an object where no bullet goes", StillStage(5, 1, 0, 8, {{1, 1, 2000, 2000}}), 600, false, Stop::Proven,
       Impossible::OutOfReach, 0, 0, true},
      // Only two of three can fall: the plan shown destroys both.
      {"ammunition for two of three", StillStage(2, 3, 2, 8, {up, left, right}), 600, false, Stop::Proven,
       Impossible::NoAmmo, 2, 2, true},
      // Four shots for three objects of two hit points: spread one at a time over all
      // three they destroy one; two objects fall only to shots spent on them alone.
      {"ammunition for two of three, two hit points each",
       StillStage(4, 3, 2, 8, {{1, 2, 200, 100}, {1, 2, 100, 200}, {1, 2, 300, 200}}), 600, false, Stop::Proven,
       Impossible::NoAmmo, 4, 2, true},
      // Three shots fit the ticks, yet the turning leaves time for two: nothing proves
      // that two is the most.
      {"ticks for two of three", StillStage(9, 3, 20, 20, {up, left, right}), 50, false, Stop::Proven,
       Impossible::NoRoom, 2, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SolveOutcome o = Solved(c.stage, c.ticks);
    EXPECT_EQ(o.cleared, c.cleared);
    EXPECT_EQ(o.stop, c.stop);
    EXPECT_EQ(o.impossible, c.impossible);
    EXPECT_EQ(static_cast<int>(o.shots.size()), c.shots);
    // The replay is the core's: it fired the plan's shots and destroyed what it says.
    EXPECT_EQ(o.replay.cleared, c.cleared);
    EXPECT_EQ(o.replay.shotsFired, c.shots);
    EXPECT_EQ(o.replay.destroyed, c.destroyed);
    EXPECT_EQ(o.mostProven, c.mostProven);
    EXPECT_LE(o.replay.destroyed, o.mostBound);
    if (c.cleared) EXPECT_LE(o.lowerBound, c.shots);
  }
}

// A still object just beyond the hit radius of every base direction's path: DegToRad is
// not exactly pi/180, so the same direction 33 whole turns on flies a path rotated by
// rounding that passes within reach. Found by a scan of whole-number places.
TEST(SearchTest, AnObjectOnlyWholeTurnsAwayReachIsCleared) {
  constexpr int kSpeed = 55, kX = 22, kY = 150;
  const GameState loaded = Loaded(StillStage(5, 1, 0, kSpeed, {{1, 1, kX, kY}}));
  // The fixture's premise, from the core's own flights: every base direction, either
  // way round, misses; the one 33 turns on does not.
  auto nearest = [&](int angle) {
    int retire = 0;
    double best = 1e9;
    for (const Point p : BulletRay(kSpeed, angle, 100, retire)) best = std::min(best, CentreDistance(p.x, p.y, kX, kY));
    return best;
  };
  for (int k = 0; k < kDirections; ++k) {
    EXPECT_GE(nearest(90 + 5 * k), 20.0) << 90 + 5 * k;
    EXPECT_GE(nearest(90 + 5 * k - 360), 20.0) << 90 + 5 * k - 360;
  }
  EXPECT_LT(nearest(165 + 33 * 360), 20.0);

  const SolveOutcome o = Solved(StillStage(5, 1, 0, kSpeed, {{1, 1, kX, kY}}), 3600);
  EXPECT_EQ(o.impossible, Impossible::None);
  ASSERT_TRUE(o.cleared);
  EXPECT_EQ(o.shots.size(), 1u);
  EXPECT_EQ(o.replay.destroyed, 1);
  EXPECT_EQ(o.stop, Stop::Proven);
}

TEST(SearchTest, TheSameAnswerEveryRunAndOnAnyNumberOfThreads) {
  const std::string stage = StillStage(9, 2, 3, 6, {{1, 2, 200, 100}, {2, 1, 120, 150}, {3, 1, 280, 260}});
  const SolveOutcome once = Solved(stage);
  SolveLimits two;
  two.ticks = 600;
  two.seconds = 0;
  two.threads = 2;
  const SolveOutcome twice = Solve(Loaded(stage), two);
  ASSERT_TRUE(once.cleared);
  EXPECT_EQ(once.shots.size(), twice.shots.size());
  EXPECT_EQ(once.replay.results, twice.replay.results);
  EXPECT_EQ(Solved(stage).shots, once.shots);
}

TEST(SearchTest, ATimeLimitIsKeptWhateverTheTicks) {
  // Many ticks: the tables alone would take far longer than the limit.
  SolveLimits limits;
  limits.ticks = 100000;
  limits.seconds = 0.5;
  const auto started = std::chrono::steady_clock::now();
  const SolveOutcome o = Solve(Loaded(StillStage(-1, 1, 0, 1, {{1, 60, 200, 100}, {2, 60, 100, 200}})), limits);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(seconds, 1.5);
  EXPECT_EQ(o.impossible, Impossible::None) << "nothing is proven from tables cut short";
}

// A caller on another thread ends the search through its flag: the answer says so and
// proves nothing.
TEST(SearchTest, ACancelledSearchSaysSo) {
  std::atomic<bool> cancel{true};
  SolveLimits limits;
  limits.ticks = 3600;
  limits.seconds = 0;
  limits.cancel = &cancel;
  const SolveOutcome o = Solve(Loaded(StillStage(5, 1, 0, 2, {{1, 1, 200, 100}, {1, 1, 100, 200}})), limits);
  EXPECT_EQ(o.stop, Stop::Cancelled);
  EXPECT_FALSE(o.cleared);
  EXPECT_EQ(o.impossible, Impossible::None);
  EXPECT_FALSE(o.mostProven);
}

// With a time limit and no clear, the search for the most destroyed goes on until the
// time is up or it has as many as any plan can destroy: here two of three objects of two
// hit points for four shots, which its first plan already destroys.
TEST(SearchTest, TheMostDestroyedStopsOnceItMeetsItsBound) {
  SolveLimits limits;
  limits.ticks = 600;
  limits.seconds = 30;
  limits.threads = 1;
  const SolveOutcome o =
      Solve(Loaded(StillStage(4, 3, 2, 8, {{1, 2, 200, 100}, {1, 2, 100, 200}, {1, 2, 300, 200}})), limits);
  EXPECT_EQ(o.impossible, Impossible::NoAmmo);
  EXPECT_EQ(o.replay.destroyed, 2);
  EXPECT_EQ(o.mostBound, 2);
  EXPECT_TRUE(o.mostProven);
  EXPECT_LT(o.nodes, 100) << "it went on searching after the bound was met";
}

TEST(SearchTest, AMemoryLimitStopsTheTables) {
  SolveLimits limits;
  limits.ticks = 3000;
  limits.seconds = 0;
  limits.bytes = 1 << 20;
  const SolveOutcome o = Solve(Loaded(StillStage(5, 1, 0, 2, {{1, 1, 200, 100}, {1, 1, 100, 200}})), limits);
  EXPECT_EQ(o.stop, Stop::MemoryUp);
  EXPECT_FALSE(o.cleared);
  EXPECT_EQ(o.impossible, Impossible::None);
}

}  // namespace
}  // namespace tovarin::solver
