#include "ui/game_timer.h"

#include <algorithm>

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
}

void GameTimer::start() {
  if (active_) return;
  active_ = true;
  schedule_.reset();
  clock_.start();
  timer_.start(int(kTickPeriodNs / 1'000'000));
}

void GameTimer::stop() {
  active_ = false;
  timer_.stop();
}

void GameTimer::wake() {
  if (!active_) return;
  const std::int64_t now = clock_.nsecsElapsed();
  schedule_.limitBacklog(now);
  // Arm the next wake-up before ticking: a tick may wait in a modal window, and
  // the game goes on ticking meanwhile.
  const std::int64_t waitNs = schedule_.nextAfter(now) - now;
  timer_.start(int(std::max<std::int64_t>(1, (waitNs + 999'999) / 1'000'000)));
  while (active_ && schedule_.claim(now)) emit tick();
}

}  // namespace tovarin::ui
