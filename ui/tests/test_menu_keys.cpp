// The menus by keyboard: once the menu bar or a menu has the keyboard, the arrows,
// Enter, Esc and the space bar work the menus and never the turret or the trigger;
// when the menus let go, the keys play again.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "core/game.h"
#include "ui/desktop_look.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"

using namespace tovarin;
using tovarin::ui::DialogHooks;
using tovarin::ui::MainWindow;

namespace {

DialogHooks SilentDialogs(int* abouts) {
  DialogHooks h;
  h.messageBox = [](QWidget*, const QString&, int, const QString&) { return mb::AnswerNo; };
  h.showResults = [](QWidget*, const ResultsTexts&) {};
  h.showAbout = [abouts](QWidget*) { ++*abouts; };
  h.showHelp = [](QWidget*, const QString&) {};
  return h;
}

// Where a real keyboard's keys go now: the open menu, else the focus widget.
QWidget* KeyboardHolder(QWidget* window) {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return window;
}

void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyPress(KeyboardHolder(window), key, mods);
}
void Release(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyRelease(KeyboardHolder(window), key, mods);
}
void Click(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Press(window, key, mods);
  Release(window, key, mods);
}

// Alt pressed and released on its own: the menu bar takes the keyboard.
void TapAlt(QWidget* window) {
  Press(window, Qt::Key_Alt, Qt::AltModifier);
  Release(window, Qt::Key_Alt);
}

bool HasColour(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

struct Fixture {
  int abouts = 0;
  MainWindow form{SilentDialogs(&abouts)};
  QMenuBar* bar = form.menuBar();
  QAction* fileMenu = bar->actions().value(0);
  QAction* helpMenu = bar->actions().value(1);

  Fixture() {
    form.Load();
    form.activateWindow();
  }
  const GameState& state() { return form.game().state(); }
  // Ticks as the timer would: whatever flag is set shows in the turret angle.
  void tick(int n = 5) {
    for (int i = 0; i < n; ++i) form.onTimer1Tick();
  }
  QMenu* openMenu() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
};

}  // namespace

class MenuKeysTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui::SetUpDesktopLook(); }

  void cleanup() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  void altThenArrowsWalkTheMenusAndNotTheTurret() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    const int angle = f.state().turretAngle;
    TapAlt(&f.form);
    QCOMPARE(f.bar->activeAction(), f.fileMenu);
    QCOMPARE(QApplication::focusWidget(), f.bar);
    // The chosen menu shows as chosen before it drops down.
    const QColor highlight = f.bar->palette().color(QPalette::Highlight);
    QVERIFY(HasColour(f.bar->grab(f.bar->actionGeometry(f.fileMenu)).toImage(), highlight));
    QVERIFY(!HasColour(f.bar->grab(f.bar->actionGeometry(f.helpMenu)).toImage(), highlight));

    Click(&f.form, Qt::Key_Right);
    QCOMPARE(f.bar->activeAction(), f.helpMenu);
    Click(&f.form, Qt::Key_Left);
    QCOMPARE(f.bar->activeAction(), f.fileMenu);
    QVERIFY(!f.state().turnLeft.equalsTrue());
    QVERIFY(!f.state().turnRight.equalsTrue());

    // ↓ opens the File menu and walks it; → moves on to the Help menu.
    Click(&f.form, Qt::Key_Down);
    QVERIFY(f.openMenu());
    QCOMPARE(f.openMenu()->objectName(), QStringLiteral("mnuL1_0"));
    QCOMPARE(f.openMenu()->activeAction()->objectName(), QStringLiteral("mnuOpen"));
    Click(&f.form, Qt::Key_Down);  // over the reload item, disabled until a stage has loaded
    QCOMPARE(f.openMenu()->activeAction()->objectName(), QStringLiteral("mnuWatch"));
    Click(&f.form, Qt::Key_Up);
    QCOMPARE(f.openMenu()->activeAction()->objectName(), QStringLiteral("mnuOpen"));
    Press(&f.form, Qt::Key_Right);
    QVERIFY(!f.state().turnRight.equalsTrue());
    Release(&f.form, Qt::Key_Right);
    QVERIFY(f.openMenu());
    QCOMPARE(f.openMenu()->objectName(), QStringLiteral("mnuL1_1"));
    Press(&f.form, Qt::Key_Space);
    QCOMPARE(f.state().triggerHeld, kFalse);
    Release(&f.form, Qt::Key_Space);
    f.tick();
    QCOMPARE(f.state().turretAngle, angle);
    QCOMPARE(f.state().triggerHeld, kFalse);

    // Esc closes the menu, a second Esc lets go of the menu bar.
    Click(&f.form, Qt::Key_Escape);
    QVERIFY(!f.openMenu());
    Click(&f.form, Qt::Key_Escape);
    QVERIFY(!f.bar->activeAction());
    QCOMPARE(f.state().turretAngle, angle);

    // The keys play again.
    Press(&f.form, Qt::Key_Left);
    QVERIFY(f.state().turnLeft.equalsTrue());
    f.tick(1);
    QCOMPARE(f.state().turretAngle, angle + 5);
    Release(&f.form, Qt::Key_Left);
    QVERIFY(!f.state().turnLeft.equalsTrue());
  }

  void enterInAMenuChoosesTheItemOnly() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    Click(&f.form, Qt::Key_H, Qt::AltModifier);  // the Help menu's access key
    QVERIFY(f.openMenu());
    QCOMPARE(f.openMenu()->objectName(), QStringLiteral("mnuL1_1"));
    Click(&f.form, Qt::Key_Down);
    QCOMPARE(f.openMenu()->activeAction()->objectName(), QStringLiteral("mnuAbout"));
    Click(&f.form, Qt::Key_Return);
    QTRY_COMPARE(f.abouts, 1);
    QVERIFY(!f.openMenu());
    QVERIFY(!f.state().turnLeft.equalsTrue());
    QVERIFY(!f.state().turnRight.equalsTrue());
    QCOMPARE(f.state().triggerHeld, kFalse);
    Press(&f.form, Qt::Key_Space);
    QCOMPARE(f.state().triggerHeld, kTrue);
    Release(&f.form, Qt::Key_Space);
  }

  void f10OpensTheFirstMenu() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    const int angle = f.state().turretAngle;
    Click(&f.form, Qt::Key_F10);
    QVERIFY(f.openMenu());
    QCOMPARE(f.openMenu()->objectName(), QStringLiteral("mnuL1_0"));
    Click(&f.form, Qt::Key_Right);
    QCOMPARE(f.openMenu()->objectName(), QStringLiteral("mnuL1_1"));
    f.tick();
    QCOMPARE(f.state().turretAngle, angle);
    Click(&f.form, Qt::Key_Escape);
    Click(&f.form, Qt::Key_Escape);
    QVERIFY(!f.openMenu());
    QVERIFY(!f.bar->activeAction());
    Press(&f.form, Qt::Key_Right);
    QVERIFY(f.state().turnRight.equalsTrue());
    Release(&f.form, Qt::Key_Right);
  }

  // A key pressed before the menus took the keyboard and released inside them stays
  // held for the game, like a key released while another window has the keyboard,
  // until it is released in the main window again.
  void keyReleasedInsideTheMenusStaysHeld() {
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    Press(&f.form, Qt::Key_Left);
    Press(&f.form, Qt::Key_Space);
    TapAlt(&f.form);
    QCOMPARE(f.bar->activeAction(), f.fileMenu);
    Release(&f.form, Qt::Key_Left);
    Release(&f.form, Qt::Key_Space);
    QVERIFY(f.state().turnLeft.equalsTrue());
    QCOMPARE(f.state().triggerHeld, kTrue);
    Click(&f.form, Qt::Key_Escape);
    QVERIFY(!f.bar->activeAction());
    Release(&f.form, Qt::Key_Left);
    Release(&f.form, Qt::Key_Space);
    QVERIFY(!f.state().turnLeft.equalsTrue());
    QCOMPARE(f.state().triggerHeld, kFalse);
  }

  // The menu bar keeps the desktop's colours; only the window behind the playfield is white.
  void menuBarKeepsTheDesktopColours() {
    Fixture f;
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    QVERIFY(desktop != QColor(Qt::white));
    QCOMPARE(f.form.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(f.bar->palette().color(QPalette::Window), desktop);
    QCOMPARE(f.bar->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
    const QImage bar = f.bar->grab().toImage();
    QCOMPARE(bar.pixelColor(bar.width() - 2, bar.height() / 2), desktop);
  }
};

QTEST_MAIN(MenuKeysTest)
#include "test_menu_keys.moc"
