// The tick schedule: 64 ticks a second on average, a bounded catch-up, no tick twice.
#include <QtTest>

#include "ui/game_timer.h"

using tovarin::ui::kTickPeriodNs;
using tovarin::ui::TickSchedule;

namespace {
constexpr std::int64_t kMs = 1'000'000;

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
};

QTEST_MAIN(GameTimerTest)
#include "test_game_timer.moc"
