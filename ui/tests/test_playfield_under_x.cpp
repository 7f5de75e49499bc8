// The playfield on a real X server (run through under_xvfb.sh): a tick's changes go
// straight to the window, and what the window shows is exactly the surface, after every
// few ticks, after it has been covered and uncovered, and while a modal window is open.
#include <QApplication>
#include <QDialog>
#include <QPaintEvent>
#include <QScreen>
#include <QtTest>

#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"
#include "ui/tests/firing_window.h"

using namespace tovarin;
using tovarin::uitest::FiringStage;
using tovarin::uitest::Quiet;

namespace {

struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// What the X server holds for the playfield's part of the window.
QImage ShownPlayfield(ui::MainWindow& form) {
  const QPoint at = form.playfield()->mapTo(&form, QPoint(0, 0));
  return form.screen()->grabWindow(form.winId(), at.x(), at.y(), 400, 400).toImage().convertToFormat(QImage::Format_RGB32);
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

class PlayfieldUnderXTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    ui::InstallFontSubstitutes();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the X11 platform");
  }

  void ticksGoStraightToTheWindow() {
    ui::MainWindow form(Quiet());
    StartFiring(form);
    PaintCounter counter;
    form.playfield()->installEventFilter(&counter);
    for (int t = 0; t < 120; ++t) {
      form.onTimer1Tick();
      QVERIFY(form.playfield()->pendingChanges().empty());
      if (t % 20 == 19) QCOMPARE(ShownPlayfield(form), form.surface().image());
    }
    QVERIFY(form.playfield()->putsStraight());
    QCoreApplication::processEvents();
    // No repaint through Qt: the window got every change without one.
    QCOMPARE(counter.paints, 0);
    QVERIFY(form.game().state().shotsFired.number() > 10);
  }

  void anUncoveredPlayfieldShowsTheSurface() {
    // The window system forgets what lay under another window; when it asks for the area
    // again it must get the surface as it is now, not what Qt last painted.
    ui::MainWindow form(Quiet());
    StartFiring(form);
    for (int t = 0; t < 10; ++t) form.onTimer1Tick();
    QVERIFY(form.playfield()->putsStraight());
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    cover.setPalette(black);
    const QPoint at = form.playfield()->mapToGlobal(QPoint(0, 0));
    cover.setGeometry(at.x() + 20, at.y() + 20, 360, 360);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    for (int t = 0; t < 60; ++t) {
      form.onTimer1Tick();
      QCoreApplication::processEvents();
    }
    cover.hide();
    QTRY_COMPARE(ShownPlayfield(form), form.surface().image());
    // Playing on afterwards still goes straight and stays exact.
    for (int t = 0; t < 30; ++t) form.onTimer1Tick();
    QCOMPARE(ShownPlayfield(form), form.surface().image());
  }

  void theTimerPaintsWhileAModalWindowIsOpen() {
    // The game's own clock keeps playing under a message box, and the window keeps up.
    ui::MainWindow form(Quiet());
    StartFiring(form);
    int ticks = 0;
    QObject::connect(form.timer1(), &ui::GameTimer::tick, &form, [&ticks] { ++ticks; });
    form.timer1()->start();
    QDialog modal(&form);
    modal.resize(120, 60);
    QTimer::singleShot(500, &modal, &QDialog::accept);
    modal.exec();
    QVERIFY(ticks > 10);
    form.timer1()->stop();
    QCoreApplication::processEvents();
    QTRY_COMPARE(ShownPlayfield(form), form.surface().image());
  }
};

QTEST_MAIN(PlayfieldUnderXTest)
#include "test_playfield_under_x.moc"
