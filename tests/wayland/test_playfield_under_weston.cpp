// The playfield in a real Wayland compositor (a headless weston started by
// under_weston.sh, which offers its screenshooter): what the screen shows, read back with
// weston-screenshooter, against the game's own surface, on the game's subsurface and on
// the roads it must leave it for: a widget laid over the playfield, the window hidden and
// shown again (Qt makes a new surface), the playfield given a native window of its own.
// Run once as it comes and once with the road turned off (see CMakeLists.txt), told by
//   TOVARIN_EXPECT_ROAD   "straight" or "qt": the road a shown, uncovered playfield takes.
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/wayland/find_frame.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"
#include "ui/tests/firing_window.h"

using namespace tovarin;
using tovarin::uitest::ExpectStraight;
using tovarin::uitest::FiringStage;
using tovarin::uitest::PaintCounter;
using tovarin::uitest::Quiet;

namespace {

// The whole screen as weston shows it (null when the screenshooter fails).
QImage Screen() {
  QTemporaryDir dir;
  QProcess shooter;
  shooter.setWorkingDirectory(dir.path());
  shooter.start(QStringLiteral("weston-screenshooter"), {});
  // Qt's own connection must keep going while the compositor renders the shot.
  for (int i = 0; i < 200 && !shooter.waitForFinished(25); ++i) QCoreApplication::processEvents();
  if (shooter.state() != QProcess::NotRunning || shooter.exitCode() != 0) return {};
  const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
  if (shots.isEmpty()) return {};
  return QImage(dir.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows `frame` somewhere within ten seconds (the compositor shows a
// commit at its next repaint, later on a loaded machine), and where; else what it shows
// instead, for the message.
bool Shows(const QImage& frame, QString& what, QPoint* where = nullptr) {
  QElapsedTimer clock;
  clock.start();
  do {
    const QImage screen = Screen();
    if (screen.isNull()) {
      what = QStringLiteral("weston-screenshooter captured nothing");
    } else {
      const wltest::FrameSearch s = wltest::FindFrame(screen, frame);
      what = s.describe(screen, frame);
      if (s.found) {
        if (where) *where = s.at;
        return true;
      }
    }
    QTest::qWait(100);
  } while (clock.elapsed() < 10000);
  return false;
}

#define COMPARE_SHOWN(frame, ...)                                                              \
  do {                                                                                         \
    QString what_;                                                                             \
    QVERIFY2(Shows((frame).convertToFormat(QImage::Format_RGB32), what_, ##__VA_ARGS__), qPrintable(what_)); \
  } while (false)

void Tick(ui::MainWindow& form, int ticks) {
  for (int t = 0; t < ticks; ++t) {
    form.onTimer1Tick();
    QCoreApplication::processEvents();
  }
}

void StartFiring(ui::MainWindow& form) {
  form.Load();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  FiringStage(form.game().state());
  form.game().Shokika();
  form.game().KeyDown(kKeySpace);
  form.game().KeyDown(kKeyLeft);
}

}  // namespace

class PlayfieldUnderWestonTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    ui::InstallFontSubstitutes();
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) QSKIP("needs Qt's Wayland platform");
  }

  // Every tick's changes reach the screen through the subsurface, with no repaint of
  // the playfield by Qt once the subsurface is in place.
  void ticksReachTheScreen() {
    ui::MainWindow form(Quiet());
    StartFiring(form);
    Tick(form, 10);
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    COMPARE_SHOWN(form.surface().image());
    PaintCounter counter;
    form.playfield()->installEventFilter(&counter);
    for (int round = 0; round < 3; ++round) {
      Tick(form, 37);
      QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
      COMPARE_SHOWN(form.surface().image());
    }
    if (ExpectStraight()) QCOMPARE(counter.paints, 0);
  }

  // A widget stacked on the playfield stays visible: the subsurface is taken away and
  // Qt repaints the playfield with the widget on it; without the widget the subsurface
  // shows the game again, with what changed meanwhile. Qt's repaint puts the playfield
  // where the subsurface does (the window's decorations included).
  void aWidgetOverThePlayfieldIsNotCovered() {
    ui::MainWindow form(Quiet());
    StartFiring(form);
    Tick(form, 20);
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    QPoint before, covered, after;
    COMPARE_SHOWN(form.surface().image(), &before);
    auto* cover = new QLabel(form.playfield());
    cover->setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    cover->setPalette(red);
    cover->setGeometry(150, 150, 100, 100);
    cover->show();
    Tick(form, 20);
    QVERIFY(!form.playfield()->putsStraight());
    QImage expected = form.surface().image().copy();
    for (int y = 150; y < 250; ++y)
      for (int x = 150; x < 250; ++x) expected.setPixel(x, y, qRgb(255, 0, 0));
    COMPARE_SHOWN(expected, &covered);
    QCOMPARE(covered, before);
    delete cover;
    Tick(form, 20);
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    COMPARE_SHOWN(form.surface().image(), &after);
    QCOMPARE(after, before);
  }

  // Hidden, the window loses its surface; shown again, the game needs a subsurface of
  // the new one (the old one would show nothing).
  void aWindowShownAgainShowsTheGame() {
    ui::MainWindow form(Quiet());
    StartFiring(form);
    Tick(form, 20);
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    form.hide();
    QCoreApplication::processEvents();
    Tick(form, 3);
    QVERIFY(!form.playfield()->putsStraight());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Tick(form, 20);
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    COMPARE_SHOWN(form.surface().image());
  }

  // A native window made for the playfield once it is shown (Qt makes it a subsurface of
  // its own): the game leaves it to Qt's repaint, takes its subsurface away, and the
  // screen keeps following the game.
  void aPlayfieldGivenItsOwnWindowStillShowsTheGame() {
    ui::MainWindow form(Quiet());
    StartFiring(form);
    Tick(form, 10);
    QCOMPARE(form.playfield()->putsStraight(), ExpectStraight());
    (void)form.playfield()->winId();
    QVERIFY(form.playfield()->internalWinId());
    QCoreApplication::processEvents();
    Tick(form, 30);
    QVERIFY(!form.playfield()->putsStraight());
    COMPARE_SHOWN(form.surface().image());
  }
};

QTEST_MAIN(PlayfieldUnderWestonTest)
#include "test_playfield_under_weston.moc"
