#pragma once
// What a search may spend: wall-clock time and memory (and whether its caller still
// wants it). Both are checked while the
// tables are built, so that precomputation counts against them. The memory counted is
// all that grows with the stage, the horizon or the time: the objects' paths, the
// tables of bullet paths and the scratch that builds them, and what the search
// remembers as it goes.
#include <atomic>
#include <chrono>
#include <cstddef>

namespace tovarin::solver {

struct Budget {
  enum class Out { No, Time, Memory, Cancelled };

  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::time_point::max();
  std::size_t bytes = static_cast<std::size_t>(-1);  // for the tables of bullet paths
  const std::atomic<bool>* cancel = nullptr;          // set by the caller to end the search

  // Whether the time or the memory has run out; the first reason sticks.
  bool Spent() {
    if (out_.load(std::memory_order_relaxed) != 0) return true;
    if (cancel && cancel->load(std::memory_order_relaxed)) Stop(Out::Cancelled);
    if (deadline != Clock::time_point::max() && Clock::now() > deadline) Stop(Out::Time);
    return out_.load(std::memory_order_relaxed) != 0;
  }
  bool Spent() const { return out_.load(std::memory_order_relaxed) != 0; }
  // Takes `n` bytes; false (and spent) when that goes past the limit.
  bool Take(std::size_t n) {
    if (used_.fetch_add(n) + n > bytes) {
      Stop(Out::Memory);
      return false;
    }
    return true;
  }
  // Takes `n` bytes for something the search can do without (a memory of answers):
  // false, with nothing taken and the search going on, when they do not fit.
  bool Borrow(std::size_t n) {
    std::size_t used = used_.load();
    do {
      if (used + n > bytes) return false;
    } while (!used_.compare_exchange_weak(used, used + n));
    return true;
  }
  // Gives back bytes taken or borrowed.
  void Give(std::size_t n) { used_.fetch_sub(n); }
  void Stop(Out why) {
    int none = 0;
    out_.compare_exchange_strong(none, static_cast<int>(why));
  }
  Out out() const { return static_cast<Out>(out_.load()); }
  std::size_t used() const { return used_.load(); }

 private:
  std::atomic<int> out_{0};
  std::atomic<std::size_t> used_{0};
};

}  // namespace tovarin::solver
