// tovarin-stage solve: the fewest shots that clear a stage, proven where it can be, as
// a plan that simulate plays back.
#include "solve.h"

#include <ostream>
#include <sstream>

#include "output_file.h"
#include "solve_search.h"
#include "stage_run.h"
#include "text.h"

namespace tovarin::stagetool {

namespace {

constexpr long long kQuickWork = 3000;

std::string Shots(int n) { return std::to_string(n) + (n == 1 ? " shot" : " shots"); }

// Why the answer is what it is, in one line.
std::string Verdict(const SolveOutcome& o, const SolveLimits& limits) {
  using Stop = SolveOutcome::Stop;
  if (!o.impossible.empty()) return "proven: no clear is possible: " + o.impossible;
  if (o.cleared && o.stop == Stop::Proven) {
    if (o.hitsNeeded == 0) return "proven fewest: there is nothing to hit";
    if (o.hitsPerBullet == 1)
      return "proven fewest: the objects take " + std::to_string(o.hitsNeeded) +
             " hits and no bullet can hit two of them at once (they never come that close together)";
    return "proven fewest: no clear can take fewer than " + Shots(o.lowerBound) + ": the objects take " +
           std::to_string(o.hitsNeeded) + " hits, one shot takes at most one from each object, one bullet hits at " +
           "most " + std::to_string(o.hitsPerBullet) + " objects at once, and at most " +
           std::to_string(o.coHitShots) + " shots (the fire interval apart) can come near more than one";
  }
  std::string why;
  switch (o.stop) {
    case Stop::TimeUp:
      why = "the time ran out (" + Num(limits.seconds) + " s)";
      break;
    case Stop::WorkUp:
      why = "the search's work limit was reached (" + std::to_string(limits.work) + " shot lists)";
      break;
    default:
      why = "every plan the search tries was tried (each shot the earliest that hits a chosen object "
            "from a chosen direction, turning the short way)";
      break;
  }
  const std::string bound = "no clear can take fewer than " + Shots(o.lowerBound);
  return (o.cleared ? "best found, not proven fewest: " : "no clear found: ") + why + "; " + bound;
}

void WritePlan(std::ostream& out, const std::vector<Hold>& holds, const char* indent) {
  for (const Hold& h : holds) out << indent << "--hold " << HoldText(h) << '\n';
}

}  // namespace

int RunSolve(const SolveOptions& options, std::ostream& out, std::ostream& err) {
  // Refused before a search that may take a minute, not after it.
  if (!options.planOut.empty() && OutputRefused(options.planOut, {options.file}, err)) return 1;
  const auto f = ReadStage(options.file);
  if (f->failure) {
    PrintFailure(out, options.file, *f->failure);
    return 1;
  }
  SolveLimits limits;
  limits.ticks = options.ticks;
  limits.seconds = options.seconds;
  const SolveOutcome o = Solve(f->state, limits);
  const std::vector<Hold> holds = PlanHolds(o.shots);

  out << options.file << ": " << (o.cleared ? "cleared" : "no clear found") << '\n';
  out << "  plan:\n";
  WritePlan(out, holds, "    ");
  if (o.cleared) {
    const ResultsTexts& r = o.replay.results;
    out << "  results " << Quote(r.requiredShots) << ' ' << Quote(r.shotsFired) << ' ' << Quote(r.hitRate) << ' '
        << Quote(r.rating) << '\n';
    out << "  cleared on tick " << o.replay.clearTick << " with " << Shots(o.replay.shotsFired) << '\n';
  } else {
    out << "  most objects destroyed: " << o.replay.destroyed << " of " << o.objects << " (with "
        << Shots(o.replay.shotsFired) << ")\n";
  }
  out << "  " << Verdict(o, limits) << '\n';
  // How far the search got when it was cut short depends on the machine; the rest does not.
  out << "  within " << options.ticks << " ticks";
  if (o.stop == SolveOutcome::Stop::TimeUp) out << ", " << o.nodes << " shot lists searched";
  out << '\n';
  if (o.rejected > 0) out << "  " << o.rejected << " plans did not play in the game as the search expected; left out\n";

  if (!options.planOut.empty()) {
    std::ostringstream plan;
    plan << "# tovarin-stage solve " << options.file << " (" << (o.cleared ? "cleared" : "no clear") << ", "
         << Shots(o.replay.shotsFired) << ")\n";
    WritePlan(plan, holds, "");
    if (const auto why = WriteOutputFile(options.planOut, {options.file}, plan.str())) {
      err << "tovarin-stage: " << *why << '\n';
      return 1;
    }
  }
  return o.cleared ? 0 : 1;
}

QuickSearch QuickSolve(const GameState& loaded) {
  SolveLimits limits;
  limits.seconds = 0;
  limits.work = kQuickWork;
  limits.threads = 1;
  const SolveOutcome o = Solve(loaded, limits);
  QuickSearch q;
  if (o.cleared) {
    q.note = "best hit rate found: " + o.replay.results.hitRate + " (" + Shots(o.replay.shotsFired) +
             (o.stop == SolveOutcome::Stop::Proven ? ", proven fewest)" : ", a short search)");
  } else if (!o.impossible.empty()) {
    // The warnings above already say why, in the stage maker's terms.
    q.note = "best hit rate found: none (no clear is possible: " + o.impossible + ")";
  } else {
    q.note = "best hit rate found: none";
    q.warning = "a short search found no clear in " + std::to_string(limits.ticks) + " ticks (at most " +
                std::to_string(o.replay.destroyed) + " of " + std::to_string(o.objects) +
                " objects destroyed); tovarin-stage solve searches longer";
  }
  return q;
}

}  // namespace tovarin::stagetool
