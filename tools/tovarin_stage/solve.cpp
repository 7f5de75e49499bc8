// tovarin-stage solve: the fewest shots that clear a stage, proven where it can be, as
// a plan that simulate plays back.
#include "solve.h"

#include <chrono>
#include <ostream>
#include <sstream>

#include "output_file.h"
#include "solve_plan.h"
#include "stage_run.h"
#include "text.h"
#include "solver/solve_words.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

using solver::SolveLimits;
using solver::SolveOutcome;

// check's short search: small enough to answer at once, the same on every machine.
constexpr long long kQuickWork = 1000;
constexpr long long kQuickCoverWork = 50'000;
constexpr long long kQuickNodeCoverWork = 2'000;
// Clears that take more shots than this are left to solve: a plan that long is not
// found, let alone proven, within the work above.
constexpr int kQuickShots = 100;

// The plan file's comment stays the same in every locale, like its holds.
std::string PlanShots(int n) { return std::to_string(n) + (n == 1 ? " shot" : " shots"); }

const solver::SolveWords& Words() { return solver::SolveWordsIn(ToolJapanese()); }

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

  const solver::SolveWords& words = Words();
  out << options.file << ": " << words.Headline(o.cleared) << '\n';
  out << "  " << words.PlanHeading() << '\n';
  if (planTicks > 0) out << "    --ticks " << planTicks << '\n';
  WritePlan(out, holds, "    ");
  if (o.cleared) {
    const ResultsTexts& r = o.replay.results;
    out << "  results " << Quote(r.requiredShots) << ' ' << Quote(r.shotsFired) << ' ' << Quote(r.hitRate) << ' '
        << Quote(r.rating) << '\n';
    out << "  " << words.ClearedOn(o) << '\n';
  } else {
    out << "  " << words.MostDestroyed(o, seconds) << '\n';
  }
  out << "  " << words.Verdict(o, limits, seconds) << '\n';
  out << "  " << words.Extent(o, options.ticks) << '\n';
  if (const std::string rejected = words.Rejected(o); !rejected.empty()) out << "  " << rejected << '\n';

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
  const solver::SolveWords& words = Words();
  q.note = words.QuickNote(o);
  if (std::string warning = words.QuickWarning(o, limits.ticks); !warning.empty()) q.warning = std::move(warning);
  return q;
}

}  // namespace tovarin::stagetool
