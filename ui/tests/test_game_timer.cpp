// The tick schedule: 64 ticks a second on average, a bounded catch-up, no tick twice.
#include <QtTest>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "ui/game_timer.h"

using tovarin::ui::kMaxCatchUpTicks;
using tovarin::ui::kTickPeriodNs;
using tovarin::ui::TickSchedule;

namespace {
constexpr std::int64_t kMs = 1'000'000;

std::int64_t Ns(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

std::int64_t ProcessCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int ClaimAll(TickSchedule& s, std::int64_t now) {
  s.limitBacklog(now);
  int n = 0;
  while (s.claim(now)) ++n;
  return n;
}
}  // namespace

class GameTimerTest : public QObject {
  Q_OBJECT
 private slots:
  void sixtyFourTicksASecond() {
    QCOMPARE(kTickPeriodNs, std::int64_t(15'625'000));
    // Woken every 4 ms for ten seconds: exactly 640 ticks, never more than one per wake-up.
    TickSchedule s;
    int total = 0, most = 0;
    for (std::int64_t t = 0; t <= 10'000 * kMs; t += 4 * kMs) {
      const int n = ClaimAll(s, t);
      total += n;
      most = std::max(most, n);
    }
    QCOMPARE(total, 640);
    QCOMPARE(most, 1);
  }

  void unevenWakeUpsKeepTheAverage() {
    TickSchedule s;
    int total = 0;
    std::int64_t t = 0;
    for (int i = 0; i < 1000; ++i) {
      t += (i % 3 == 0 ? 21 : 13) * kMs;  // late and early wake-ups
      total += ClaimAll(s, t);
    }
    QCOMPARE(std::int64_t(total), t / kTickPeriodNs);
  }

  void aStallIsNotPlayedBackAtSpeed() {
    TickSchedule s(kTickPeriodNs, 8);
    QCOMPARE(ClaimAll(s, 100 * kMs), 6);
    QCOMPARE(ClaimAll(s, 5'000 * kMs), 8);       // five seconds lost: eight ticks, not 314
    QCOMPARE(ClaimAll(s, 5'000 * kMs + kTickPeriodNs), 1);  // then on as before
  }

  void nestedWakeUpsShareTheCount() {
    // A tick that waits in a modal window lets later wake-ups run the ticks that
    // come due meanwhile; the waiting wake-up must not run them again.
    TickSchedule s;
    const std::int64_t outer = 50 * kMs;  // three ticks due
    s.limitBacklog(outer);
    QVERIFY(s.claim(outer));                       // first tick: opens a modal window
    QCOMPARE(ClaimAll(s, 150 * kMs), 8);           // the nested loop runs ticks 2..9
    QVERIFY(!s.claim(outer));                      // back outside: nothing left to run
    QCOMPARE(s.accounted(), std::int64_t(9));
  }

  void nextWakeUpIsTheNextTick() {
    TickSchedule s;
    QCOMPARE(s.nextAfter(0), kTickPeriodNs);
    QCOMPARE(s.nextAfter(kTickPeriodNs - 1), kTickPeriodNs);
    QCOMPARE(s.nextAfter(kTickPeriodNs), 2 * kTickPeriodNs);
  }

  void timerTicksSteadily() {
    tovarin::ui::GameTimer timer;
    QCOMPARE(timer.objectName(), QStringLiteral("Timer1"));
    int ticks = 0;
    connect(&timer, &tovarin::ui::GameTimer::tick, [&] { ++ticks; });
    timer.start();
    QVERIFY(timer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 5000);
    timer.stop();
    const int stopped = ticks;
    QTest::qWait(100);
    QCOMPARE(ticks, stopped);
  }

  // Each wake-up takes the clock's expiries: one left unread wakes the loop again at once,
  // and the process spins at a whole core while the ticks still look right.
  void wakeUpsLeaveTheLoopIdle() {
    tovarin::ui::GameTimer timer;
    int ticks = 0;
    connect(&timer, &tovarin::ui::GameTimer::tick, [&] { ++ticks; });
    const auto wallStart = std::chrono::steady_clock::now();
    const std::int64_t cpuStart = ProcessCpuNs();
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 128, 30000);  // two seconds of play
    const std::int64_t cpu = ProcessCpuNs() - cpuStart;
    const std::int64_t wall = Ns(std::chrono::steady_clock::now() - wallStart);
    timer.stop();
    // 128 wake-ups cost a few milliseconds; a spinning loop takes all the time it is given.
    QVERIFY2(cpu * 10 < wall, qPrintable(QString("%1 ms of CPU in %2 ms").arg(cpu / 1e6).arg(wall / 1e6)));
  }

  // A wake-up late by less than the catch-up bound runs every tick owed. The loop is
  // blocked twice for 100 ms (6.4 ticks, within the bound of eight), so the count keeps up
  // with the clock: the ticks due since the start, and a dozen fewer without the catch-up.
  void aLateWakeUpCatchesUp() {
    tovarin::ui::GameTimer timer;
    int ticks = 0;
    std::vector<std::chrono::steady_clock::time_point> tickTimes;
    connect(&timer, &tovarin::ui::GameTimer::tick, [&] {
      ++ticks;
      tickTimes.push_back(std::chrono::steady_clock::now());
      if (ticks == 20 || ticks == 70) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    const auto start = std::chrono::steady_clock::now();
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 134, 30000);
    const std::int64_t due = Ns(std::chrono::steady_clock::now() - start) / kTickPeriodNs;
    const int counted = ticks;
    timer.stop();
    // Only a wake-up later than the bound drops ticks, by design; a busy machine may add
    // such a stall to the two blocks. A wake-up `gap` after the last owes at most
    // gap / period + 1 ticks.
    std::int64_t dropped = 0;
    for (std::size_t i = 1; i < tickTimes.size(); ++i) {
      const std::int64_t owed = (Ns(tickTimes[i] - tickTimes[i - 1]) + 1'000'000) / kTickPeriodNs + 1;
      dropped += std::max<std::int64_t>(0, owed - kMaxCatchUpTicks);
    }
    // One tick may be due but not yet woken for; the timer started a moment after `start`.
    const std::int64_t least = due - 2 - dropped;
    QVERIFY2(counted <= due && counted >= least,
             qPrintable(QString("%1 ticks, %2 due, at least %3 expected").arg(counted).arg(due).arg(least)));
  }
};

QTEST_MAIN(GameTimerTest)
#include "test_game_timer.moc"
