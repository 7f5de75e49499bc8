// One stage's whole road through the real main window and its real dialogs:
// Ctrl+O, the chooser in the program's folder, the loader, play by key presses and
// ticks, the clear message and the results dialog; and the chooser cancelled or
// given a broken stage.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "ui/dialogs/chooser_dialog.h"
#include "stage/stage_loader.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "tests/window_driver/window_driver.h"

using namespace tovarin;
using tovarin::driver::ModalScript;
using tovarin::ui::MainWindow;

namespace {

// Both lie in the test's own folder, which the chooser opens on.
const QString kStage = QStringLiteral("RENSHU.TVD");
const QString kBroken = QStringLiteral("KOWARETA.TVD");

QString ProgramDir() { return QCoreApplication::applicationDirPath(); }
QString InProgramDir(const QString& name) { return ProgramDir() + u'/' + name; }

struct ChooserSeen {
  bool opened = false;
  QString title, dirPath, filePath;
  QStringList files;
};

struct MessageSeen {
  bool opened = false;
  QString title, text, details;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

struct ResultsSeen {
  bool opened = false;
  QString name, title;
  QStringList values;  // Label3(0), Label3(1), Label3(2), Label4
  bool openAfterEsc = false;
};

QWidget* KeyTarget(QWidget* modal) { return modal->focusWidget() ? modal->focusWidget() : modal; }

void Note(QWidget* modal, ChooserSeen& seen) {
  seen.opened = true;
  seen.title = modal->windowTitle();
  if (auto* chooser = qobject_cast<chooser::ChooserDialog*>(modal)) {
    seen.dirPath = chooser->DirPath();
    seen.filePath = chooser->FilePath();
  }
  if (auto* file1 = modal->findChild<QListWidget*>(QStringLiteral("File1")))
    for (int i = 0; i < file1->count(); ++i) seen.files << file1->item(i)->text();
}

void Note(QWidget* modal, MessageSeen& seen) {
  seen.opened = true;
  seen.title = modal->windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.text = box->text();
    seen.details = box->detailedText();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) != QMessageBox::ActionRole) seen.buttons << b->text();
  }
}

void Note(QWidget* modal, ResultsSeen& seen) {
  seen.opened = true;
  seen.name = modal->objectName();
  seen.title = modal->windowTitle();
  for (const char* name : {"Label3_0", "Label3_1", "Label3_2", "Label4"}) {
    const QLabel* label = modal->findChild<QLabel*>(QLatin1String(name));
    seen.values << (label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name)));
  }
}

// Picks `name` in File1 with a click and presses Enter, as a player does.
void ChooseByClick(QWidget* modal, const QString& name) {
  auto* file1 = modal->findChild<QListWidget*>(QStringLiteral("File1"));
  if (file1 == nullptr) return;
  const QList<QListWidgetItem*> found = file1->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  file1->scrollToItem(found[0]);
  QTest::mouseClick(file1->viewport(), Qt::LeftButton, Qt::NoModifier, file1->visualItemRect(found[0]).center());
  QTest::keyClick(KeyTarget(modal), Qt::Key_Return);
}

// Ctrl+O on the main window; the chooser's exec() runs inside this call.
void PressCtrlO(MainWindow& form) {
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
}

// Opens `name` from the program's folder through the chooser.
bool OpenByChooser(MainWindow& form, const QString& name) {
  ModalScript script(nullptr, 3000);
  script.Expect(QStringLiteral("chooser"), [&](QWidget* m) { ChooseByClick(m, name); });
  PressCtrlO(form);
  return script.Errors().isEmpty() && script.AllDone();
}

// Presses and releases the arrow keys and space on the window as `want` changes.
void Hold(QWidget* window, driver::HeldKeys& held, const driver::HeldKeys& want) {
  const auto change = [window](bool was, bool now, Qt::Key key) {
    if (was == now) return;
    if (now)
      QTest::keyPress(window, key);
    else
      QTest::keyRelease(window, key);
  };
  change(held.left, want.left, Qt::Key_Left);
  change(held.right, want.right, Qt::Key_Right);
  change(held.fire, want.fire, Qt::Key_Space);
  held = want;
}

QString ScriptTrouble(const ModalScript& script) {
  return script.Errors().join(QStringLiteral("; ")) + QStringLiteral(" | not opened: ") +
         script.Pending().join(QStringLiteral(", "));
}

}  // namespace

class StageRoadTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    ui::InstallFontSubstitutes();
    QVERIFY2(QFileInfo(InProgramDir(kStage)).isFile(), "the sample stage is copied beside the test");
  }

  void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

  void aStageClearedThroughTheRealWindows() {
    MainWindow form;
    form.Load();
    GameState& s = form.game().state();

    // Ctrl+O: the chooser opens in the program's folder; a click on the stage and Enter.
    ModalScript script(nullptr, 3000);
    ChooserSeen chooser;
    script.Expect(QStringLiteral("chooser"), [&](QWidget* m) {
      Note(m, chooser);
      ChooseByClick(m, kStage);
    });
    PressCtrlO(form);
    QVERIFY2(script.Errors().isEmpty() && script.AllDone(), qPrintable(ScriptTrouble(script)));
    QCOMPARE(chooser.title, QStringLiteral("ファイル選択"));
    QCOMPARE(chooser.dirPath, ProgramDir());
    QCOMPARE(chooser.filePath, ProgramDir());
    QCOMPARE(chooser.files, QStringList({kBroken, kStage}));
    QCOMPARE(form.chooserTags().openTag, std::string("C"));
    QCOMPARE(QString::fromStdString(form.chooserTags().pathTag), InProgramDir(kStage));

    // The stage runs: its title in the caption, its ammunition on the label.
    QCOMPARE(s.stageRunning, kTrue);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 練習ステージ"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovarin v1.0 練習ステージ"));
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 40"));
    QCOMPARE(s.requiredShots, 8);

    // Play: arrow keys and space on the window, one tick at a time, until the
    // clear message and the results dialog have come and gone.
    MessageSeen clear;
    ResultsSeen results;
    GameState atResults;
    script.Expect(QStringLiteral("clear message"), [&](QWidget* m) {
      Note(m, clear);
      QTest::keyClick(KeyTarget(m), Qt::Key_Return);
    });
    script.Expect(QStringLiteral("results dialog"), [&](QWidget* m) {
      atResults = s;
      Note(m, results);
      QTest::keyClick(KeyTarget(m), Qt::Key_Escape);  // no cancel button: it stays
      results.openAfterEsc = m->isVisible();
      QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    driver::AimingPlayer player;
    driver::HeldKeys held;
    int ticks = 0;
    while (s.stageRunning == kTrue && ticks < 6000 && script.Errors().isEmpty()) {
      Hold(&form, held, player.Next(s));
      form.onTimer1Tick();
      ++ticks;
    }
    QVERIFY2(script.Errors().isEmpty() && script.AllDone(), qPrintable(ScriptTrouble(script)));

    QCOMPARE(clear.text, QStringLiteral("敵は全滅しました"));
    QCOMPARE(clear.title, QStringLiteral("Tovarin v1.0"));
    QCOMPARE(clear.icon, QMessageBox::Information);
    QCOMPARE(clear.buttons, QStringList{QStringLiteral("OK")});

    QCOMPARE(results.name, QStringLiteral("Form4"));
    QCOMPARE(results.title, QStringLiteral("ステージクリア！！"));
    QVERIFY(results.openAfterEsc);
    // The player fired 16 of the 40 shots for the 3 + 5 hit points: 8 / 16 = 50 %, which is
    // not below the threshold 50 but below 70, so the rating is message 3.
    QCOMPARE(atResults.shotsFired.number(), 16.0);
    QCOMPARE(atResults.ammoLeft.number(), 24.0);
    const QStringList expected = {QStringLiteral("8 発"), QStringLiteral("16 発"), QStringLiteral("50. ％"),
                                  QStringLiteral("まずまず")};
    QCOMPARE(results.values, expected);

    // The game stays: the window is open with the stage over and its title kept.
    QCOMPARE(s.stageRunning, kFalse);
    QVERIFY(form.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 練習ステージ"));
    QCOMPARE(form.surface().ammoLabelText(), QStringLiteral("残り弾数： 24"));
    // Keys and ticks after the clear bring no second message.
    Hold(&form, held, {});
    Hold(&form, held, {false, true, true});
    for (int i = 0; i < 200; ++i) form.onTimer1Tick();
    Hold(&form, held, {});
    QVERIFY2(script.Errors().isEmpty(), qPrintable(ScriptTrouble(script)));
    QCOMPARE(s.stageRunning, kFalse);
    QVERIFY(form.isVisible());
  }

  void cancellingTheChooserChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("cancel button") << QStringLiteral("button");
    QTest::newRow("close box") << QStringLiteral("close");
  }

  void cancellingTheChooserChangesNothing() {
    QFETCH(QString, how);
    MainWindow form;
    form.Load();
    QVERIFY(OpenByChooser(form, kStage));
    // Mid-stage, with bullets in flight and the turret turned.
    driver::HeldKeys held;
    Hold(&form, held, {true, false, true});
    for (int i = 0; i < 12; ++i) form.onTimer1Tick();
    Hold(&form, held, {});
    const GameState before = form.game().state();
    const ChooserTags tagsBefore = form.chooserTags();
    const QString captionBefore = form.caption();

    ModalScript script(nullptr, 3000);
    ChooserSeen chooser;
    script.Expect(QStringLiteral("chooser"), [&](QWidget* m) {
      Note(m, chooser);
      if (how == QLatin1String("esc"))
        QTest::keyClick(KeyTarget(m), Qt::Key_Escape);
      else if (how == QLatin1String("button"))
        QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
      else
        m->close();
    });
    PressCtrlO(form);
    QVERIFY2(script.Errors().isEmpty() && script.AllDone(), qPrintable(ScriptTrouble(script)));
    QCOMPARE(chooser.dirPath, ProgramDir());
    QVERIFY(form.game().state() == before);
    QCOMPARE(form.chooserTags().openTag, std::string("NC"));
    QCOMPARE(form.chooserTags().pathTag, tagsBefore.pathTag);
    QCOMPARE(form.caption(), captionBefore);
    QCOMPARE(form.game().state().stageRunning, kTrue);
  }

  void aBrokenStageIsReportedWithItsDetails() {
    MainWindow form;
    form.Load();
    QVERIFY(OpenByChooser(form, kStage));
    form.onTimer1Tick();
    const GameState before = form.game().state();
    GameState scratch = before;
    const std::optional<LoadFailure> failure = ReadStageFile(InProgramDir(kBroken).toStdString(), scratch);
    QVERIFY(failure.has_value());

    // This time by keyboard: Tab from the folder list past the drive list to the
    // files, End and Home to select the first (the broken stage), Enter. (Tabbing in
    // only frames a file without selecting it.)
    ModalScript script(nullptr, 3000);
    MessageSeen message;
    script.Expect(QStringLiteral("chooser"), [&](QWidget* m) {
      QTest::keyClick(KeyTarget(m), Qt::Key_Tab);
      QTest::keyClick(KeyTarget(m), Qt::Key_Tab);
      QTest::keyClick(KeyTarget(m), Qt::Key_End);
      QTest::keyClick(KeyTarget(m), Qt::Key_Home);
      QTest::keyClick(KeyTarget(m), Qt::Key_Return);
    });
    script.Expect(QStringLiteral("load failure"), [&](QWidget* m) {
      Note(m, message);
      QTest::keyClick(KeyTarget(m), Qt::Key_Return);
    });
    PressCtrlO(form);
    QVERIFY2(script.Errors().isEmpty() && script.AllDone(), qPrintable(ScriptTrouble(script)));
    QCOMPARE(QString::fromStdString(form.chooserTags().pathTag), InProgramDir(kBroken));

    // One box, titled by the program, naming the object that went wrong; the
    // details say where.
    QCOMPARE(message.title, QStringLiteral("Tovarin v1.0"));
    QCOMPARE(message.text, QString::fromStdString(failure->message));
    QVERIFY(message.text.endsWith(QString::fromUtf8(kObjectFailedSuffix)));
    QVERIFY(message.text.contains(u'2'));
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(message.details, QString::fromStdString(failure->DetailsJapanese()));
    QVERIFY2(message.details.startsWith(QStringLiteral("場所: 10 行目、3 文字目")), qPrintable(message.details));
    QVERIFY(message.details.contains(QStringLiteral("たくさん")));

    // The stage that was running goes on as it was.
    QVERIFY(form.game().state() == before);
    QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 練習ステージ"));
  }
};

QTEST_MAIN(StageRoadTest)
#include "test_stage_road.moc"
