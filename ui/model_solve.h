#pragma once
// The search behind model play (お手本を見る), on a thread of its own so that the window
// keeps ticking meanwhile: the fewest shots that clear a stage as its file has it, as
// the keys to hold. Cancel ends it at the search's next check; nothing waits for that.
#include <QObject>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "core/window.h"
#include "solver/playback.h"

namespace tovarin::ui {

// A few seconds at most: the player waits in front of a dialog.
struct ModelLimits {
  double seconds = 5.0;
  int ticks = 3600;  // the plan must clear within these ticks
  int threads = 1;   // threads of the search, besides the window's own
};

// The search's threads on this machine: one core is left to the window.
int ModelThreads();

// What model play needs from the search.
struct ModelAnswer {
  bool cleared = false;
  bool proven = false;  // no clear takes fewer shots
  std::vector<solver::Hold> holds;  // the plan, from a fresh start
  int ticks = 0;                    // ticks the plan needs: to its clear, or until nothing more can fall
  int shots = 0;                    // shots it fires
  int destroyed = 0, objects = 0;
  ResultsTexts results;  // what its clear shows
  std::string words;     // when no clear was found: the solver's words on why, in Japanese
};

class ModelSolve : public QObject {
  Q_OBJECT
 public:
  // `loaded`: the stage as read from its file into a fresh game, not started.
  ModelSolve(const GameState& loaded, ModelLimits limits, QObject* parent = nullptr);
  // Ends the search and waits for its thread.
  ~ModelSolve() override;

  void Start();
  // Asks the search to end; returns at once. finished() still follows, and the answer
  // then does not count.
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }
  // Whether the thread has ended (finished() may still be on its way).
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // The answer, once finished() has come.
  const ModelAnswer& Answer() const { return answer_; }
  // Seconds since Start, until the search ended.
  double Elapsed() const;
  const ModelLimits& Limits() const { return limits_; }

 Q_SIGNALS:
  // On the window's thread, once the search's thread has ended (also after Cancel).
  void finished();

 private:
  void Run();

  std::unique_ptr<GameState> loaded_;
  ModelLimits limits_;
  ModelAnswer answer_;
  std::chrono::steady_clock::time_point started_;
  std::atomic<long long> endedNs_{-1};  // since started_, once ended
  std::atomic<bool> cancelled_{false};  // read by the search at its checks
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace tovarin::ui
