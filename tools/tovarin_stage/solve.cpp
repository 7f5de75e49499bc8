// tovarin-stage solve: the fewest shots that clear a stage, proven where it can be, as
// a plan that simulate plays back.
#include "solve.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "output_file.h"
#include "solve_plan.h"
#include "stage_run.h"
#include "text.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

using solver::SolveLimits;
using solver::SolveOutcome;
using Impossible = SolveOutcome::Impossible;

// check's short search: small enough to answer at once, the same on every machine.
constexpr long long kQuickWork = 1000;
constexpr long long kQuickCoverWork = 50'000;
constexpr long long kQuickNodeCoverWork = 2'000;
// Clears that take more shots than this are left to solve: a plan that long is not
// found, let alone proven, within the work above.
constexpr int kQuickShots = 100;

std::string Shots(int n) { return (n == 1 ? Tr("Solve", "%1 shot") : Tr("Solve", "%1 shots")).arg(n); }
// The plan file's comment stays the same in every locale, like its holds.
std::string PlanShots(int n) { return std::to_string(n) + (n == 1 ? " shot" : " shots"); }

// "1+2, 3, 4": the sets of objects one bullet can reach at once.
std::string GroupList(const std::vector<std::uint16_t>& groups) {
  constexpr std::size_t kShown = 12;
  std::string list;
  for (std::size_t i = 0; i < groups.size() && i < kShown; ++i) {
    if (i > 0) list += ", ";
    std::string set;
    for (int j = 1; j <= 10; ++j)
      if (groups[i] & (1u << j)) set += (set.empty() ? "" : "+") + std::to_string(j);
    list += set;
  }
  if (groups.size() > kShown) list += Tr("Solve", " and %1 more").arg(static_cast<int>(groups.size() - kShown)).str();
  return list;
}

// Why no clear can exist, in the stage maker's terms.
std::string WhyImpossible(const SolveOutcome& o) {
  switch (o.impossible) {
    case Impossible::OutOfReach:
      return Tr("Solve", "object %1 never comes within reach of a bullet in %2 ticks").arg(o.unreachable).arg(o.ticks);
    case Impossible::NoSlot:
      return Tr("Solve", "there is no bullet slot: no shot can leave");
    case Impossible::NoRoom:
      return Tr("Solve", "%1 ticks leave room for %2 shots, fewer than the %3 a clear within them takes")
          .arg(o.ticks).arg(o.room).arg(o.lowerBound);
    case Impossible::NoAmmo:
      return Tr("Solve", "the ammunition (%1) is less than the %2 shots a clear within %3 ticks takes")
          .arg(o.ammo).arg(o.lowerBound).arg(o.ticks);
    case Impossible::None:
      break;
  }
  return {};
}

// Seconds as the stage maker reads them: one decimal.
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

bool Unfinished(SolveOutcome::Stop stop) {
  using Stop = SolveOutcome::Stop;
  return stop == Stop::TimeUp || stop == Stop::WorkUp || stop == Stop::MemoryUp || stop == Stop::Cancelled;
}

// What the plan of a stage with no clear found destroys, and how sure that is: proven
// the most, at least as many as a search that ran its course found, or only the best of
// a search cut short.
std::string MostDestroyed(const SolveOutcome& o, double seconds) {
  const int destroyed = o.replay.destroyed;
  if (o.mostProven)
    return Tr("Solve", "most objects destroyed: %1 of %2 (with %3), proven: no plan destroys more")
        .arg(destroyed).arg(o.objects).arg(Shots(o.replay.shotsFired));
  if (Unfinished(o.stop)) {
    if (destroyed == 0) return Tr("Solve", "not proven: no shot found that destroys anything in %1 s").arg(Seconds(seconds));
    return Tr("Solve", "not proven: the best found in %1 s destroys %2 of %3 (with %4)")
        .arg(Seconds(seconds)).arg(destroyed).arg(o.objects).arg(Shots(o.replay.shotsFired));
  }
  if (destroyed == 0) return Tr("Solve", "not proven: no shot found that destroys anything");
  return Tr("Solve", "most objects destroyed: at least %1 of %2 (with %3)")
      .arg(destroyed).arg(o.objects).arg(Shots(o.replay.shotsFired));
}

// Why the answer is what it is, in one line.
std::string Verdict(const SolveOutcome& o, const SolveLimits& limits, double seconds) {
  using Stop = SolveOutcome::Stop;
  if (o.impossible != Impossible::None)
    return Tr("Solve", "proven: no clear is possible: %1").arg(WhyImpossible(o));
  if (o.cleared && o.stop == Stop::Proven) {
    if (o.hitsNeeded == 0) return Tr("Solve", "proven fewest: there is nothing to hit");
    if (o.coverBound)
      return Tr("Solve", "proven fewest: no clear can take fewer than %1: the objects take %2 hits, one shot takes at "
                         "most one from each object, and one bullet can reach no more objects at once than one of "
                         "these sets: %3")
          .arg(Shots(o.lowerBound)).arg(o.hitsNeeded).arg(GroupList(o.groups));
    if (o.hitsPerBullet == 1)
      return Tr("Solve", "proven fewest: the objects take %1 hits and no bullet can hit two of them at once "
                         "(they never come that close together)").arg(o.hitsNeeded);
    return Tr("Solve", "proven fewest: no clear can take fewer than %1: the objects take %2 hits, one shot takes at "
                       "most one from each object, one bullet hits at most %3 objects at once, and at most %4 shots "
                       "(the fire interval apart) can come near more than one")
        .arg(Shots(o.lowerBound)).arg(o.hitsNeeded).arg(o.hitsPerBullet).arg(o.coHitShots);
  }
  std::string why;
  switch (o.stop) {
    case Stop::TimeUp:
      why = Tr("Solve", "the time ran out after %1 s").arg(Seconds(seconds));
      break;
    case Stop::WorkUp:
      why = Tr("Solve", "the search's work limit was reached (%1 shot lists)").arg(limits.work);
      break;
    case Stop::MemoryUp:
      why = Tr("Solve", "the memory limit was reached (%1 MB of tables)").arg(static_cast<long long>(limits.bytes >> 20));
      break;
    case Stop::Cancelled:
      why = Tr("Solve", "the search was called off after %1 s").arg(Seconds(seconds));
      break;
    default:
      why = Tr("Solve", "every plan the search tries was tried (each shot the earliest that hits a chosen object "
                        "from a chosen direction, turning the short way)");
      break;
  }
  const std::string bound = Tr("Solve", "no clear can take fewer than %1").arg(Shots(o.lowerBound));
  return (o.cleared ? Tr("Solve", "best found, not proven fewest: %1; %2") : Tr("Solve", "no clear found: %1; %2"))
      .arg(why).arg(bound);
}

void WritePlan(std::ostream& out, const std::vector<Hold>& holds, const char* indent) {
  for (const Hold& h : holds) out << indent << "--hold " << HoldText(h) << '\n';
}

}  // namespace

int RunSolve(const SolveOptions& options, std::ostream& out, std::ostream& err) {
  // Refused before a search that may take a minute, not after it.
  if (!options.planOut.empty() && OutputRefused(options.planOut, {options.file}, Made::Plan, err)) return 1;
  const auto f = ReadStage(options.file);
  if (f->failure) {
    PrintFailure(out, options.file, *f->failure);
    return 1;
  }
  SolveLimits limits;
  limits.ticks = options.ticks;
  limits.seconds = options.seconds;
  const auto started = std::chrono::steady_clock::now();
  const SolveOutcome o = Solve(f->state, limits);
  // The time the search took, not the time it was given: it may end sooner.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::vector<Hold> holds = PlanHolds(o.shots);
  // The ticks the plan needs: to its clear, or until its last bullet has left play.
  const int planTicks = o.replay.ticks;

  out << options.file << ": " << (o.cleared ? Tr("Solve", "cleared") : Tr("Solve", "no clear found")) << '\n';
  out << "  " << Tr("Solve", "plan:") << '\n';
  if (planTicks > 0) out << "    --ticks " << planTicks << '\n';
  WritePlan(out, holds, "    ");
  if (o.cleared) {
    const ResultsTexts& r = o.replay.results;
    out << "  results " << Quote(r.requiredShots) << ' ' << Quote(r.shotsFired) << ' ' << Quote(r.hitRate) << ' '
        << Quote(r.rating) << '\n';
    out << "  " << Tr("Solve", "cleared on tick %1 with %2").arg(o.replay.clearTick).arg(Shots(o.replay.shotsFired))
        << '\n';
  } else {
    out << "  " << MostDestroyed(o, seconds) << '\n';
  }
  out << "  " << Verdict(o, limits, seconds) << '\n';
  // How far the search got when it was cut short depends on the machine; the rest does not.
  out << "  "
      << (Unfinished(o.stop) && o.stop != SolveOutcome::Stop::WorkUp ? Tr("Solve", "within %1 ticks, %2 shot lists searched")
                                                : Tr("Solve", "within %1 ticks"))
             .arg(options.ticks).arg(o.nodes) << '\n';
  if (o.rejected > 0)
    out << "  " << Tr("Solve", "%1 plans did not play in the game as the search expected; left out").arg(o.rejected)
        << '\n';

  if (!options.planOut.empty()) {
    const std::string comment = "tovarin-stage solve " + options.file + " (" + (o.cleared ? "cleared" : "no clear") +
                                ", " + PlanShots(o.replay.shotsFired) + ")";
    const std::string plan = solver::PlanText({holds, planTicks, {}, {}}, comment);
    if (const auto why = WriteOutputFile(options.planOut, {options.file}, Made::Plan, plan)) {
      err << "tovarin-stage: " << *why << '\n';
      return 1;
    }
  }
  return o.cleared ? 0 : 1;
}

QuickSearch QuickSolve(const GameState& loaded) {
  SolveLimits limits;
  limits.ticks = kQuickTicks;
  limits.seconds = 0;
  limits.work = kQuickWork;
  limits.coverWork = kQuickCoverWork;
  limits.nodeCoverWork = kQuickNodeCoverWork;
  limits.searchShots = kQuickShots;
  limits.threads = 1;
  const SolveOutcome o = Solve(loaded, limits);
  QuickSearch q;
  q.cleared = o.cleared;
  q.impossible = o.impossible;
  if (o.cleared) {
    q.note = (o.stop == SolveOutcome::Stop::Proven ? Tr("Solve", "best hit rate found: %1 (%2, proven fewest)")
                                                    : Tr("Solve", "best hit rate found: %1 (%2; the fewest not decided within check's budget; run solve)"))
                 .arg(o.replay.results.hitRate).arg(Shots(o.replay.shotsFired));
  } else if (o.impossible != Impossible::None) {
    // The warnings above already say why, in the stage maker's terms.
    q.note = Tr("Solve", "best hit rate found: none (no clear is possible: %1)").arg(WhyImpossible(o));
  } else if (o.stop == SolveOutcome::Stop::WorkUp) {
    q.note = Tr("Solve", "best hit rate found: not decided within check's budget");
    q.warning = Tr("Solve", "not decided within check's budget; run solve").str();
  } else {
    q.note = Tr("Solve", "best hit rate found: none");
    q.warning = Tr("Solve", "a short search found no clear in %1 ticks (its best plan destroys %2 of %3 objects); "
                            "tovarin-stage solve searches longer")
                    .arg(limits.ticks).arg(o.replay.destroyed).arg(o.objects).str();
  }
  return q;
}

}  // namespace tovarin::stagetool
