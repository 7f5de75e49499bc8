// Form1 driven as a player drives it: its frame, menus, keys, quit question, timer,
// and whole stages played tick by tick.
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "core/game.h"
#include "stage/stage_loader.h"
#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"
#include "stage/file_follower.h"
#include "ui/follower_notifier.h"
#include "ui/tests/recording_dialogs.h"

using namespace tovarin;
using tovarin::ui::MainWindow;
using tovarin::uitest::Dialogs;

namespace {

// A stage as a loader leaves it: one object standing at (200, 100).
void OneObjectStage(GameState& s, double ammo, int hitPoints, float objectX) {
  s.stageTitle = "テスト面";
  s.ammoLeft = LooseValue::Number(ammo);
  s.bulletSlots = LooseValue::Number(3);
  s.fireInterval = 30;
  s.bulletSpeed = 10;
  s.objectCount = 1;
  StageObject& o = s.objects[1];
  o.sprite = 0;
  o.hitPoints = static_cast<std::int16_t>(hitPoints);
  o.x = objectX;
  o.y = 100;
  o.steps[1] = {static_cast<std::uint8_t>(MotionKind::Shift), 0, 0, 0, 1};
  o.stepEnd = 2;
  s.rankMessages[1] = "見事";
  for (int a = 2; a <= 5; ++a) {
    s.rankThresholds[a] = float(100 - 20 * (a - 1));
    s.rankMessages[a] = "ランク" + std::to_string(a);
  }
}

// A playable stage with the given title.
QByteArray StageText(const QString& title) {
  return "\"" + title.toUtf8() +
         "\"\r\n12\r\n2\r\n5\r\n8\r\n1\r\n1,2,200,100\r\n1,1,0,0,50\r\n4\r\n"
         "最高\r\n80\r\nよし\r\n60\r\nまあまあ\r\n40\r\nもう少し\r\n20\r\nがんばれ\r\n";
}

// Writes `bytes` into the file in place (truncating it), as most editors' plain save does.
bool WriteStage(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
bool AppendStage(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size();
}

void SendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(type, key, mods, QString(), autoRepeat);
  QApplication::sendEvent(to, &e);
}

// Answers the next modal window by pressing a key in it, once it is open.
void PressInNextModal(int key, int* seen) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, key, seen] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++*seen;
      QTest::keyClick(modal, Qt::Key(key));
      poll->deleteLater();
    }
  });
  poll->start();
}

// File watches (inotify descriptors) this process holds open.
int InotifyDescriptors() {
  int n = 0;
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
    n += std::filesystem::read_symlink(fd.path(), error) == "anon_inode:inotify";
  return n;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui::InstallFontSubstitutes(); }

  void frameAndPlace() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovarin v1.0"));
    QCOMPARE(form.centralWidget(), form.playfield());
    QCOMPARE(form.playfield()->size(), QSize(400, 400));
    QCOMPARE(form.playfield()->mapTo(&form, QPoint(0, 0)), QPoint(0, form.menuBar()->height()));
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(form.pos(), QPoint(120, 63));
    QCOMPARE(form.game().state().turretAngle, 90);
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(form.findChild<QObject*>(QStringLiteral("Timer1")));
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾："));
    // The client area shows the surface: white, with the turret.
    const QImage shown = form.playfield()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, form.surface().image());
    QCOMPARE(shown.pixel(10, 390), 0xffffffffu);
    QCOMPARE(shown.pixel(200, 205), 0xff00ffffu);
  }

  void menusInOrderWithAccessKeysAndShortcuts() {
    Dialogs d;
    MainWindow form(d.hooks());
    const QList<QAction*> top = form.menuBar()->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(top[1]->text(), QStringLiteral("ヘルプ(&H)"));
    QCOMPARE(top[0]->menu()->objectName(), QStringLiteral("mnuL1_0"));
    QCOMPARE(top[1]->menu()->objectName(), QStringLiteral("mnuL1_1"));
    struct Item {
      const char* name;
      const char* text;
      QKeySequence keys;
      bool enabled = true;
      bool checkable = false;
    };
    // Reload, the watch, the replays and the speed of a plan's play sit between Open and
    // Quit, model play between Help and About; reload and model play wait for a first
    // stage, saving a replay for a play that has ended, the speed for a plan's play.
    const std::vector<std::vector<Item>> expected = {
        {{"mnuOpen", "ファイルを開く(&O)", QKeySequence(Qt::CTRL | Qt::Key_O)},
         {"mnuReload", "再読み込み(&R)", QKeySequence(Qt::Key_F5), false},
         {"mnuWatch", "ファイルの変更を監視(&W)", QKeySequence(), true, true},
         {"mnuSaveReplay", "リプレイを保存(&S)…", QKeySequence(), false},
         {"mnuPlayReplay", "リプレイを再生(&P)…", QKeySequence()},
         {"mnuSpeed", "再生速度(&V)", QKeySequence(), false},
         {"mnuQuit", "終了(&Q)", QKeySequence(Qt::CTRL | Qt::Key_Q)}},
        {{"mnuHelp", "ヘルプ(&H)", QKeySequence(Qt::CTRL | Qt::Key_H)},
         {"mnuModel", "お手本を見る(&M)", QKeySequence(), false},
         {"mnuAbout", "このソフトについて(&A)", QKeySequence(Qt::CTRL | Qt::Key_A)}}};
    for (int m = 0; m < 2; ++m) {
      const QList<QAction*> items = top[m]->menu()->actions();
      QCOMPARE(items.size(), int(expected[m].size()));
      for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i]->objectName(), QString::fromLatin1(expected[m][i].name));
        QCOMPARE(items[i]->text(), QString::fromUtf8(expected[m][i].text));
        QCOMPARE(items[i]->shortcut(), expected[m][i].keys);
        QCOMPARE(items[i]->isEnabled(), expected[m][i].enabled);
        QCOMPARE(items[i]->isCheckable(), expected[m][i].checkable);
        QVERIFY(items[i]->isVisible() && !items[i]->isChecked());
      }
    }
  }

  void shortcutsReachTheirItemsDuringAStage() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    OneObjectStage(form.game().state(), 5, 1, 200);
    form.game().Shokika();
    QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(d.abouts, 1);
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(d.chooserDirs, std::vector<QString>{QCoreApplication::applicationDirPath()});
    QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(d.helpFiles.empty());  // the F1 key is only posted
    QTRY_COMPARE(d.helpFiles.size(), size_t(1));
    QCOMPARE(d.helpFiles[0], QDir(QCoreApplication::applicationDirPath()).filePath("Tovarin.hlp"));
    QTest::keyClick(&form, Qt::Key_F1);
    QCOMPARE(d.helpFiles.size(), size_t(2));
    d.answer = mb::AnswerNo;
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(d.messages.size(), size_t(1));
    QVERIFY(form.isVisible());
    QCOMPARE(form.game().state().stageRunning, kTrue);
  }

  void quitAsksAndNoKeepsPlaying() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    form.timer1()->start();
    OneObjectStage(form.game().state(), 5, 1, 200);
    form.game().Shokika();
    // Ticks go on while the question is open.
    int ticksWhileOpen = 0;
    d.whileOpen = [&] {
      QMetaObject::Connection c = connect(form.timer1(), &ui::GameTimer::tick, [&] { ++ticksWhileOpen; });
      // However slowly a loaded machine runs the loop, a tick arrives while the box is open.
      QTest::qWaitFor([&] { return ticksWhileOpen > 0; }, 10000);
      disconnect(c);
    };
    d.answer = mb::AnswerNo;
    form.findChild<QAction*>(QStringLiteral("mnuQuit"))->trigger();
    QCOMPARE(d.messages.size(), size_t(1));
    QCOMPARE(d.messages[0].text, QStringLiteral("終了しますか？"));
    QCOMPARE(d.messages[0].style, 324);
    QVERIFY(ticksWhileOpen > 0);
    QVERIFY(form.isVisible());
    QVERIFY(form.timer1()->isActive());
    QCOMPARE(form.game().state().stageRunning, kTrue);
    // The close box asks the same.
    d.whileOpen = nullptr;
    QVERIFY(!form.close());
    QCOMPARE(d.messages.size(), size_t(2));
    QCOMPARE(d.messages[1].style, 324);
    QVERIFY(form.isVisible());
    // Yes ends it: the window closes and no tick runs any more.
    d.answer = mb::AnswerYes;
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.timer1()->isActive());
  }

  void enterAtTheRealQuitQuestionAnswersNo() {
    MainWindow form;  // the real message box
    form.Load();
    int answered = 0;
    PressInNextModal(Qt::Key_Return, &answered);
    QVERIFY(!form.close());
    QCOMPARE(answered, 1);
    QVERIFY(form.isVisible());
  }

  void gameKeysGoToTheGameFirst() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    const GameState& s = form.game().state();
    QTest::keyPress(&form, Qt::Key_Left);
    QVERIFY(s.turnLeft.equalsTrue());
    // A held key repeats as release + press pairs: the repeated release is not a release.
    SendKey(form.playfield(), QEvent::KeyRelease, Qt::Key_Left, true);
    SendKey(form.playfield(), QEvent::KeyPress, Qt::Key_Left, true);
    QVERIFY(s.turnLeft.equalsTrue());
    QTest::keyPress(form.playfield(), Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(s.turnRight.equalsTrue());
    QVERIFY(!s.turnLeft.equalsTrue());
    QTest::keyRelease(form.playfield(), Qt::Key_Right);
    QVERIFY(!s.turnRight.equalsTrue());
    QTest::keyPress(&form, Qt::Key_Space);
    QCOMPARE(s.triggerHeld, kTrue);
    QTest::keyRelease(&form, Qt::Key_Space);
    QCOMPARE(s.triggerHeld, kFalse);
    // Other keys leave the flags alone.
    const GameState before = s;
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_X, Qt::Key_Escape}) {
      QTest::keyPress(&form, Qt::Key(key));
      QTest::keyRelease(&form, Qt::Key(key));
    }
    QVERIFY(s == before);
  }

  void theMenuBarDoesNotTakeTheGameKeys() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    QMenuBar* bar = form.menuBar();
    bar->setFocus();
    QTest::keyPress(bar, Qt::Key_Right);
    QVERIFY(form.game().state().turnRight.equalsTrue());
    QVERIFY(!bar->activeAction());
    QTest::keyPress(bar, Qt::Key_Space);
    QCOMPARE(form.game().state().triggerHeld, kTrue);
    QVERIFY(!QApplication::activePopupWidget());
  }

  void keysOfOtherWindowsAreNotTheGamesKeys() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    QTest::keyPress(&form, Qt::Key_Space);
    QWidget other;
    other.show();
    QTest::keyRelease(&other, Qt::Key_Space);
    QTest::keyPress(&other, Qt::Key_Left);
    QCOMPARE(form.game().state().triggerHeld, kTrue);
    QVERIFY(!form.game().state().turnLeft.equalsTrue());
  }

  void captionIsPlainText() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string title = "Tovarin v1.0 <b>[*]面</b> & [*][*]";
    form.SetCaption(title);
    QCOMPARE(form.caption(), QString::fromStdString(title));
    QCOMPARE(form.windowHandle()->title(), QString::fromStdString(title));
  }

  void stagePlayedToAClear() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    GameState& s = form.game().state();
    OneObjectStage(s, 5, 2, 200);
    form.game().Shokika();
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 テスト面"));
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 5"));
    QTest::keyPress(&form, Qt::Key_Space);
    for (int i = 0; i < 200 && s.stageRunning == kTrue; ++i) form.onTimer1Tick();
    QCOMPARE(s.stageRunning, kFalse);
    QCOMPARE(d.messages.size(), size_t(1));
    QCOMPARE(d.messages[0].text, QStringLiteral("敵は全滅しました"));
    QCOMPARE(d.messages[0].style, mb::Information);
    QCOMPARE(d.results.size(), size_t(1));
    QVERIFY(d.results[0] == (ResultsTexts{"2 発", "2 発", "100. ％", "見事"}));
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 3"));
  }

  void stagePlayedToALoss() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    GameState& s = form.game().state();
    OneObjectStage(s, 1, 1, 20);  // out of the line of fire
    form.game().Shokika();
    QTest::keyPress(&form, Qt::Key_Space);
    for (int i = 0; i < 200 && s.stageRunning == kTrue; ++i) form.onTimer1Tick();
    QCOMPARE(s.stageRunning, kFalse);
    QCOMPARE(d.messages.size(), size_t(2));
    QCOMPARE(d.messages[0].text, QStringLiteral("弾が尽きた!!"));
    QCOMPARE(d.messages[1].text, QStringLiteral("地球は滅亡しました"));
    QCOMPARE(d.messages[0].style, mb::OkOnly);
    QCOMPARE(d.messages[1].style, mb::OkOnly);
    QVERIFY(d.results.empty());
    QCOMPARE(s.triggerHeld, kFalse);
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 0"));
  }

  void openLoadsTheChosenStage() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath("GOOD.TVD");
    const QString bad = dir.filePath("BAD.TVD");
    {
      QFile f(good);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("\"<i>練習</i>\"\r\n12\r\n2\r\n5\r\n8\r\n1\r\n1,2,200,100\r\n1,1,0,0,50\r\n4\r\n"
              "最高\r\n80\r\nよし\r\n60\r\nまあまあ\r\n40\r\nもう少し\r\n20\r\nがんばれ\r\n");
      QFile g(bad);
      QVERIFY(g.open(QIODevice::WriteOnly));
      g.write("\"壊れた面\"\r\n");
    }
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    // Cancel: nothing is read, nothing changes.
    const GameState before = form.game().state();
    form.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
    QCOMPARE(d.chooserDirs.size(), size_t(1));
    QVERIFY(form.game().state() == before);
    QVERIFY(d.messages.empty());
    // A good file starts its stage; its title shows as written.
    d.choose = [&](ChooserTags& t) {
      t.openTag = "C";
      t.pathTag = good.toStdString();
    };
    form.onOpen();
    QVERIFY(d.messages.empty());
    QCOMPARE(form.game().state().stageRunning, kTrue);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 <i>練習</i>"));
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 12"));
    // A broken file is reported in one box and leaves the running stage as it was.
    const GameState running = form.game().state();
    d.choose = [&](ChooserTags& t) {
      t.openTag = "C";
      t.pathTag = bad.toStdString();
    };
    form.onOpen();
    QCOMPARE(d.messages.size(), size_t(1));
    QCOMPARE(d.messages[0].text, QString::fromUtf8(kHeadFailedMessage));
    QCOMPARE(d.messages[0].style, mb::OkOnly);
    QVERIFY(!d.messages[0].details.isEmpty());
    QVERIFY(form.game().state() == running);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 <i>練習</i>"));
  }

  // F5 loads the stage last loaded again from its file, as the chooser's OK would; a
  // refused version gives the usual box and leaves the stage in play as it was.
  void reloadLoadsTheLastStageAgain() {
    QTemporaryDir dir;
    const QString path = dir.filePath("STAGE.TVD");
    QVERIFY(WriteStage(path, StageText("一番")));
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    QAction* reload = form.findChild<QAction*>(QStringLiteral("mnuReload"));
    QVERIFY(!reload->isEnabled());
    d.choose = uitest::ChooseOk(path.toStdString());
    form.onOpen();
    QVERIFY(reload->isEnabled());
    QVERIFY(WriteStage(path, StageText("二番")));
    reload->trigger();
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 二番"));
    QCOMPARE(d.chooserDirs.size(), size_t(1));  // no chooser for a reload
    QVERIFY(d.messages.empty());
    QVERIFY(WriteStage(path, "\"壊れた面\"\r\n"));
    const GameState running = form.game().state();
    reload->trigger();
    QCOMPARE(d.messages.size(), size_t(1));
    QCOMPARE(d.messages[0].text, QString::fromUtf8(kHeadFailedMessage));
    QVERIFY(!d.messages[0].details.isEmpty());
    QVERIFY(form.game().state() == running);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 二番"));
    QVERIFY(WriteStage(path, StageText("三番")));
    reload->trigger();
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 三番"));
  }

  // The watch follows every way an editor saves, once per save; a file caught
  // half-written is read again once whole; a refused version is reported once.
  void theWatchFollowsEachSave() {
    QTemporaryDir dir;
    const QString path = dir.filePath("STAGE.TVD");
    QVERIFY(WriteStage(path, StageText("最初")));
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    // Nothing is watched, so nothing holds a watch open (it would sit in every wait of
    // the event loop).
    const int unwatched = InotifyDescriptors();
    form.SetWatching(true);
    form.OpenChosenFile(QFile::encodeName(path));
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 最初"));
    QCOMPARE(InotifyDescriptors(), unwatched + 1);
    QSignalSpy saves(form.stageWatch(), &ui::FollowerNotifier::saved);
    const auto expectCaption = [&](const QString& title, int savesSoFar) {
      QTRY_COMPARE_WITH_TIMEOUT(form.caption(), "Tovarin v1.0 " + title, 1000);
      QTest::qWait(500);  // no second reload comes after
      QCOMPARE(saves.size(), savesSoFar);
    };
    // In place.
    QVERIFY(WriteStage(path, StageText("上書き")));
    expectCaption("上書き", 1);
    // A new file renamed over the old one.
    QVERIFY(WriteStage(path + ".new", StageText("改名")));
    QVERIFY(std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
    expectCaption("改名", 2);
    // Deleted, then made again after a while: only the folder tells that it came back.
    QVERIFY(QFile::remove(path));
    QTest::qWait(4 * FileFollower::kSettleMs);
    QVERIFY(WriteStage(path, StageText("再作成")));
    expectCaption("再作成", 3);
    // Another file in the folder is no save of the stage.
    QVERIFY(WriteStage(dir.filePath("OTHER.TVD"), StageText("別")));
    QTest::qWait(600);
    QCOMPARE(saves.size(), 3);
    QVERIFY(d.messages.empty());
    // Half written, then whole a moment later: no message, the whole version plays.
    const QByteArray whole = StageText("半分");
    QVERIFY(WriteStage(path, whole.left(whole.size() / 2)));
    QTest::qWait(2 * FileFollower::kSettleMs + 100);
    QVERIFY(AppendStage(path, whole.mid(whole.size() / 2)));
    QTRY_COMPARE_WITH_TIMEOUT(form.caption(), QStringLiteral("Tovarin v1.0 半分"), 1000);
    QTest::qWait(600);
    QVERIFY2(d.messages.empty(), "a file caught half-written was refused");
    // A refused version: one message, not again for the same bytes saved again.
    QVERIFY(WriteStage(path, "\"壊れた面\"\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(d.messages.size(), size_t(1), 1500);
    QCOMPARE(d.messages[0].text, QString::fromUtf8(kHeadFailedMessage));
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 半分"));
    QVERIFY(WriteStage(path, "\"壊れた面\"\r\n"));
    QTest::qWait(900);
    QCOMPARE(d.messages.size(), size_t(1));
    QVERIFY(WriteStage(path, "\"壊れた面\"\r\n1\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(d.messages.size(), size_t(2), 1500);
    // Fixed: it plays again. Turned off: saves are not followed.
    QVERIFY(WriteStage(path, StageText("直った")));
    QTRY_COMPARE_WITH_TIMEOUT(form.caption(), QStringLiteral("Tovarin v1.0 直った"), 1000);
    form.SetWatching(false);
    QCOMPARE(InotifyDescriptors(), unwatched);
    QVERIFY(WriteStage(path, StageText("見ない")));
    QTest::qWait(700);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 直った"));
  }

  // A name the file system watcher cannot take (Shift-JIS) is followed all the same.
  void theWatchFollowsANonUtf8Name() {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path()) + "/\x97\xfb\x8f\x4b.TVD";  // 練習.TVD
    const auto save = [](const QByteArray& to, const QByteArray& bytes) {
      const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return false;
      const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
      return ::close(fd) == 0 && written;
    };
    QVERIFY(save(path, StageText("最初")));
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    form.SetWatching(true);
    form.OpenChosenFile(path);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 最初"));
    QVERIFY(save(path, StageText("上書き")));
    QTRY_COMPARE_WITH_TIMEOUT(form.caption(), QStringLiteral("Tovarin v1.0 上書き"), 1000);
    QVERIFY(save(path + ".new", StageText("改名")));
    QVERIFY(std::rename((path + ".new").constData(), path.constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(form.caption(), QStringLiteral("Tovarin v1.0 改名"), 1000);
    QVERIFY(d.messages.empty());
  }

  // A save that lands while the game loads the version before it (here: when that version
  // sets the caption) is followed: the bytes loaded are the bytes remembered.
  void theWatchKeepsASaveDuringTheLoad() {
    QTemporaryDir dir;
    const QString path = dir.filePath("STAGE.TVD");
    QVERIFY(WriteStage(path, StageText("最初")));
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    form.SetWatching(true);
    form.OpenChosenFile(QFile::encodeName(path));
    bool injected = false;
    connect(&form, &QWidget::windowTitleChanged, [&](const QString& title) {
      if (title == QStringLiteral("Tovarin v1.0 二番") && !injected) {
        injected = true;
        QVERIFY(WriteStage(path, StageText("三番")));
      }
    });
    QVERIFY(WriteStage(path, StageText("二番")));
    QTRY_VERIFY_WITH_TIMEOUT(injected, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(form.caption(), QStringLiteral("Tovarin v1.0 三番"), 5000);
    QVERIFY(d.messages.empty());
  }

  // A stage saved empty is a version that does not load (not a file gone for a moment):
  // it gives the loader's box, once.
  void aStageSavedEmptyIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath("STAGE.TVD");
    QVERIFY(WriteStage(path, StageText("最初")));
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    form.SetWatching(true);
    form.OpenChosenFile(QFile::encodeName(path));
    QVERIFY(WriteStage(path, QByteArray()));
    QTRY_COMPARE_WITH_TIMEOUT(d.messages.size(), size_t(1), 5000);
    QCOMPARE(d.messages[0].text, QString::fromUtf8(kHeadFailedMessage));
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 最初"));
    QVERIFY(WriteStage(path, StageText("次")));
    QTRY_COMPARE_WITH_TIMEOUT(form.caption(), QStringLiteral("Tovarin v1.0 次"), 5000);
    QCOMPARE(d.messages.size(), size_t(1));
  }

  // A save that comes while the clear message or the results are open waits until the box
  // is closed: the game is inside it.
  void aSaveDuringTheClearWaitsForTheBox() {
    // The object standing still straight above the turret: two shots clear the stage.
    const auto stage = [](const QString& title) { return StageText(title).replace("1,1,0,0,50", "1,0,0,0,50"); };
    for (const bool results : {false, true}) {
      QTemporaryDir dir;
      const QString path = dir.filePath("STAGE.TVD");
      QVERIFY(WriteStage(path, stage("最初")));
      Dialogs d;
      ui::DialogHooks hooks = d.hooks();
      QString captionInside;
      MainWindow* window = nullptr;
      // Saved inside the box, and handed over by the follower before the box closes.
      const auto saveInside = [&] {
        QVERIFY(WriteStage(path, stage("箱の中")));
        QTRY_VERIFY_WITH_TIMEOUT(window->stageWatch()->lastSaved().contents.bytes == stage("箱の中").toStdString(), 5000);
        captionInside = window->caption();
      };
      if (results) {
        const auto record = hooks.showResults;
        hooks.showResults = [&, record](QWidget* w, const ResultsTexts& t) {
          record(w, t);
          saveInside();
        };
      } else {
        d.whileOpen = [&] {
          if (d.messages.size() == 1) saveInside();
        };
      }
      MainWindow form(hooks);
      window = &form;
      form.Load();
      form.SetWatching(true);
      form.OpenChosenFile(QFile::encodeName(path));
      GameState& s = form.game().state();
      QTest::keyPress(&form, Qt::Key_Space);
      for (int i = 0; i < 400 && s.stageRunning == kTrue; ++i) form.onTimer1Tick();
      QTest::keyRelease(&form, Qt::Key_Space);
      QCOMPARE(s.stageRunning, kFalse);
      QVERIFY2(d.messages.size() == 1, qPrintable(d.messages.back().text + " " + d.messages.back().details));
      QCOMPARE(d.messages[0].text, QStringLiteral("敵は全滅しました"));
      QCOMPARE(d.results.size(), size_t(1));
      QCOMPARE(captionInside, QStringLiteral("Tovarin v1.0 最初"));
      QTRY_COMPARE_WITH_TIMEOUT(form.caption(), QStringLiteral("Tovarin v1.0 箱の中"), 5000);
    }
  }

  // F5 after another file was chosen and refused loads the stage in play again, from its
  // own file.
  void reloadAfterARefusedOpenTakesTheStageInPlay() {
    QTemporaryDir dir;
    const QString good = dir.filePath("GOOD.TVD");
    const QString bad = dir.filePath("BAD.TVD");
    QVERIFY(WriteStage(good, StageText("一番")));
    QVERIFY(WriteStage(bad, "\"壊れた面\"\r\n"));
    for (const bool watching : {false, true}) {
      Dialogs d;
      MainWindow form(d.hooks());
      form.Load();
      form.SetWatching(watching);
      form.OpenChosenFile(QFile::encodeName(good));
      QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 一番"));
      form.OpenChosenFile(QFile::encodeName(bad));
      QCOMPARE(d.messages.size(), size_t(1));
      QVERIFY(WriteStage(good, StageText(watching ? "二番" : "弐番")));
      form.findChild<QAction*>(QStringLiteral("mnuReload"))->trigger();
      QCOMPARE(form.caption(), watching ? QStringLiteral("Tovarin v1.0 二番") : QStringLiteral("Tovarin v1.0 弐番"));
      QCOMPARE(d.messages.size(), size_t(1));
      QVERIFY(WriteStage(good, StageText("一番")));
    }
  }

  void turningMovesTheBarrelOnScreen() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    QTest::keyPress(&form, Qt::Key_Right);
    for (int i = 0; i < 18; ++i) form.onTimer1Tick();  // 90 degrees clockwise: pointing right
    QTest::keyRelease(&form, Qt::Key_Right);
    QCOMPARE(form.game().state().turretAngle, 0);
    const QImage& img = form.surface().image();
    QCOMPARE(img.pixel(215, 199), 0xff0000ffu);
    QCOMPARE(img.pixel(199, 185), 0xffffffffu);
    QCOMPARE(form.surface().barrelEnd().x(), 220.0);
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
