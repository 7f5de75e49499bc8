#pragma once
// Timer1: the game's clock. The speed of play is counted in ticks, and the game was
// tuned to 64 ticks a second, so ticks come every 15.625 ms on average, measured
// against a monotonic clock rather than trusting the timer's own intervals.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>

class QSocketNotifier;

namespace tovarin::ui {

inline constexpr std::int64_t kTickPeriodNs = 15'625'000;  // 1/64 s
// After a stall (a busy machine, a suspended process) at most this many ticks run
// back to back; the rest are dropped rather than played at high speed.
inline constexpr int kMaxCatchUpTicks = 8;

// Which ticks are due, as plain arithmetic on elapsed time.
class TickSchedule {
 public:
  explicit TickSchedule(std::int64_t periodNs = kTickPeriodNs, int maxCatchUp = kMaxCatchUpTicks)
      : period_(periodNs), maxCatchUp_(maxCatchUp) {}

  void reset() { accounted_ = 0; }
  // Once per wake-up, before claiming: forgets a backlog beyond the catch-up limit.
  void limitBacklog(std::int64_t nowNs);
  // True when one more tick is due by `nowNs`; it then counts as run. Nested
  // wake-ups (a tick waiting in a modal window) share the count, so no tick runs twice.
  bool claim(std::int64_t nowNs);
  // Time of the first tick after those due by `nowNs`.
  std::int64_t nextAfter(std::int64_t nowNs) const { return (nowNs / period_ + 1) * period_; }
  std::int64_t accounted() const { return accounted_; }

 private:
  std::int64_t period_;
  int maxCatchUp_;
  std::int64_t accounted_ = 0;
};

// Wakes at the tick times themselves through a timerfd, to the microsecond; only where
// the kernel will not give one, through a QTimer, which rounds each wait up to a whole
// millisecond and so wakes up to a millisecond late.
class GameTimer : public QObject {
  Q_OBJECT
 public:
  explicit GameTimer(QObject* parent = nullptr);
  ~GameTimer() override;

  void start();
  void stop();
  bool isActive() const { return active_; }

 signals:
  // One game tick.
  void tick();

 private:
  void wake();
  std::int64_t elapsedNs() const;

  QTimer timer_;
  int timerFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::chrono::steady_clock::time_point started_;
  TickSchedule schedule_;
  bool active_ = false;
};

}  // namespace tovarin::ui
