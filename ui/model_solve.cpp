/*
 * Runs the model-play search on a thread of its own and hands its answer back to the window's
 * thread. Start launches Run once. Run solves the copied state with cancelled_ as the solver's
 * cancel flag, fills answer_, stores the end time and done_, then queues finished(). Cancel and
 * the destructor set that flag, and the destructor also joins.
 */
#include "ui/model_solve.h"

#include <QMetaObject>
#include <algorithm>

#include "solver/plan.h"
#include "solver/search.h"
#include "ui/model_words.h"

namespace tovarin::ui {

// hardware_concurrency may report 0, and max keeps at least one thread: 8 reported gives 7, and 0
// gives 1.
int ModelThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1); }

ModelSolve::ModelSolve(const GameState& loaded, ModelLimits limits, QObject* parent)
    : QObject(parent),
      loaded_(std::make_unique<GameState>(loaded)),
      limits_(limits) {}

ModelSolve::~ModelSolve() {
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

void ModelSolve::Start() {
  // The thread stays joinable until the destructor joins it, so a second Start does nothing.
  if (thread_.joinable()) return;
  started_ = std::chrono::steady_clock::now();
  thread_ = std::thread([this] { Run(); });
}

void ModelSolve::Cancel() {
  cancelled_ = true;
}

double ModelSolve::Elapsed() const {
  // Before Start nothing has run, so this reads 0 seconds.
  if (!thread_.joinable() && !Done()) return 0.0;
  const long long ended = endedNs_.load();
  // endedNs_ stays -1 while the search runs, so the clock keeps moving until Run stores the time
  // it took.
  const auto ns = ended >= 0 ? std::chrono::nanoseconds(ended) : std::chrono::steady_clock::now() - started_;
  return std::chrono::duration<double>(ns).count();
}

void ModelSolve::Run() {
  solver::SolveLimits limits;
  limits.ticks = limits_.ticks;
  limits.seconds = limits_.seconds;
  limits.threads = limits_.threads;
  limits.cancel = &cancelled_;
  const solver::SolveOutcome o = solver::Solve(*loaded_, limits);

  ModelAnswer a;
  a.cleared = o.cleared;
  a.proven = o.cleared && o.stop == solver::SolveOutcome::Stop::Proven;
  a.holds = solver::PlanHolds(o.shots);
  a.ticks = o.replay.ticks;
  a.shots = o.replay.shotsFired;
  a.destroyed = o.replay.destroyed;
  a.objects = o.objects;
  a.results = o.replay.results;
  const auto took = std::chrono::steady_clock::now() - started_;
  // The time the search took, as the tool says it: it may end before its limit.
  if (!o.cleared) a.words = NoClearWords(o, limits, std::chrono::duration<double>(took).count());
  answer_ = std::move(a);
  endedNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
  // Stored with release after answer_ is written, so a Done() that reads true sees the full
  // answer.
  done_.store(true, std::memory_order_release);
  // Queued to the window's thread; dropped if this object is gone by then.
  QMetaObject::invokeMethod(this, [this] { Q_EMIT finished(); }, Qt::QueuedConnection);
}

}  // namespace tovarin::ui
