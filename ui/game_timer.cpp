#include "ui/game_timer.h"

#include <QSocketNotifier>
#include <algorithm>

#include <sys/timerfd.h>
#include <unistd.h>

namespace tovarin::ui {

void TickSchedule::limitBacklog(std::int64_t nowNs) {
  const std::int64_t due = nowNs / period_;
  if (due - accounted_ > maxCatchUp_) accounted_ = due - maxCatchUp_;
}

bool TickSchedule::claim(std::int64_t nowNs) {
  if (accounted_ >= nowNs / period_) return false;
  ++accounted_;
  return true;
}

GameTimer::GameTimer(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("Timer1"));
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &GameTimer::wake);
  // steady_clock is CLOCK_MONOTONIC here, so its times can arm the timerfd directly.
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd_ >= 0) {
    notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &GameTimer::wake);
  }
}

GameTimer::~GameTimer() {
  delete notifier_;
  if (timerFd_ >= 0) ::close(timerFd_);
}

std::int64_t GameTimer::elapsedNs() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started_).count();
}

void GameTimer::start() {
  if (active_) return;
  active_ = true;
  schedule_.reset();
  started_ = std::chrono::steady_clock::now();
  if (notifier_) {
    // One periodic timer on the tick grid: no re-arming, and the kernel keeps the phase.
    const std::int64_t first = std::chrono::duration_cast<std::chrono::nanoseconds>(started_.time_since_epoch()).count() +
                               kTickPeriodNs;
    itimerspec grid{};
    grid.it_value = {time_t(first / 1'000'000'000), long(first % 1'000'000'000)};
    grid.it_interval = {0, long(kTickPeriodNs)};
    if (::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &grid, nullptr) == 0) {
      notifier_->setEnabled(true);
      return;
    }
    delete notifier_;  // an unusable clock: the QTimer from now on
    notifier_ = nullptr;
  }
  timer_.start(int(kTickPeriodNs / 1'000'000));
}

void GameTimer::stop() {
  active_ = false;
  timer_.stop();
  if (notifier_) {
    notifier_->setEnabled(false);
    const itimerspec off{};
    ::timerfd_settime(timerFd_, 0, &off, nullptr);
  }
}

void GameTimer::wake() {
  if (notifier_) {
    // Taken before ticking, so a tick that waits in a modal window is not woken again
    // for the same expiry; how many passed does not matter, the clock says what is due.
    std::uint64_t expiries = 0;
    [[maybe_unused]] const ssize_t got = ::read(timerFd_, &expiries, sizeof expiries);
  }
  if (!active_) return;
  const std::int64_t now = elapsedNs();
  schedule_.limitBacklog(now);
  if (!notifier_) {
    // Arm the next wake-up before ticking: a tick may wait in a modal window, and
    // the game goes on ticking meanwhile.
    const std::int64_t waitNs = schedule_.nextAfter(now) - now;
    timer_.start(int(std::max<std::int64_t>(1, (waitNs + 999'999) / 1'000'000)));
  }
  while (active_ && schedule_.claim(now)) emit tick();
}

}  // namespace tovarin::ui
