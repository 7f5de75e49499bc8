// Model play's search (お手本を見る): on a thread of its own behind the progress dialog,
// while the window keeps ticking. Cancel, Esc and the close box end the wait at once and
// the search after them; a clear found is the one the stage tool's solve finds, and a
// stage with none gets the tool's own words in a box.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <functional>

#include "ui/dialogs/solve_progress_dialog.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/model_play.h"
#include "stage/stage_loader.h"
#include "ui/tests/recording_dialogs.h"

using namespace tovarin;
using tovarin::uitest::Dialogs;

namespace {

const QString kSamples = QStringLiteral(TOVARIN_SOURCE_DIR "/data/stages");
const QString kToolFixtures = QStringLiteral(TOVARIN_SOURCE_DIR "/tools/tovarin_stage/tests/fixtures");
// Ten objects of 30 hit points crossing the turret: the search goes on until its time is up.
const QString kCrossing = QStringLiteral(TOVARIN_SOURCE_DIR "/ui/tests/stages/CROSSING.TVD");

// What `tovarin-stage solve` prints for `stage`, in Japanese, line by line.
QStringList ToolSolve(const QString& stage) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("ja_JP.UTF-8"));
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral(TOVARIN_STAGE_TOOL), {QStringLiteral("solve"), stage, QStringLiteral("--time"), QStringLiteral("5")});
  if (!tool.waitForFinished(60000)) return {};
  QStringList lines;
  for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
    lines << line.trimmed();
  return lines;
}

// The four texts of the tool's "results" line.
QStringList ResultsLine(const QStringList& lines) {
  for (const QString& line : lines)
    if (line.startsWith(QLatin1String("results "))) {
      QStringList texts;
      const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
      for (auto m = quoted.globalMatch(line); m.hasNext();) texts << m.next().captured(1);
      return texts;
    }
  return {};
}

QStringList TextsOf(const ResultsTexts& r) {
  return {QString::fromStdString(r.requiredShots), QString::fromStdString(r.shotsFired), QString::fromStdString(r.hitRate),
          QString::fromStdString(r.rating)};
}

// Acts on the progress dialog once it is open and the window has ticked a few times
// under it; `act` then closes it somehow.
class WhileSolving : public QObject {
 public:
  WhileSolving(ui::MainWindow& form, std::function<void(ui::SolveProgressDialog*)> act) : act_(std::move(act)) {
    connect(form.timer1(), &ui::GameTimer::tick, this, [this] {
      if (dialog_) ++ticksUnder_;
    });
    poll_.setInterval(5);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start();
  }
  bool sawDialog() const { return sawDialog_; }
  int ticksUnder() const { return ticksUnder_; }
  QStringList elapsedTexts() const { return elapsed_; }

 private:
  void Poll() {
    auto* dialog = qobject_cast<ui::SolveProgressDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog_ = dialog;
    sawDialog_ = true;
    if (!elapsed_.contains(dialog->elapsedText())) elapsed_ << dialog->elapsedText();
    // The window ticks, and the dialog's clock moves, while the search works.
    if (ticksUnder_ < 5 || elapsed_.size() < 2 || acted_) return;
    acted_ = true;
    act_(dialog);
  }

  std::function<void(ui::SolveProgressDialog*)> act_;
  QTimer poll_;
  QPointer<ui::SolveProgressDialog> dialog_;
  bool sawDialog_ = false, acted_ = false;
  int ticksUnder_ = 0;
  QStringList elapsed_;
};

StageFileContents Read(const QString& path) { return StageFieldReader::ReadFile(QFile::encodeName(path).toStdString()); }

void Key(QWidget* to, QEvent::Type type, int key) {
  QKeyEvent e(type, key, Qt::NoModifier);
  QApplication::sendEvent(to, &e);
}

}  // namespace

class ModelPlayTest : public QObject {
  Q_OBJECT
 private slots:
  // Each sample stage: the search ends on its own, well within its bound, and its clear
  // is the tool's: the same shots, the same results.
  void aSampleStageIsSolvedAsTheToolSolvesIt_data() {
    QTest::addColumn<QString>("stage");
    for (const QString& name : QDir(kSamples).entryList({QStringLiteral("*.TVD")}, QDir::Files, QDir::Name))
      QTest::newRow(qPrintable(name)) << QDir(kSamples).filePath(name);
  }
  void aSampleStageIsSolvedAsTheToolSolvesIt() {
    QFETCH(QString, stage);
    Dialogs dialogs;
    ui::MainWindow form(dialogs.hooks());
    const auto found = ui::FindModelPlan(&form, form, Read(stage));
    QVERIFY2(dialogs.messages.empty(), dialogs.messages.empty() ? "" : qPrintable(dialogs.messages[0].text));
    QVERIFY(found.has_value());
    QVERIFY(found->cleared);
    QVERIFY(found->proven);
    QVERIFY(!found->holds.empty());
    QVERIFY(found->ticks > 0);
    const QStringList tool = ToolSolve(stage);
    QCOMPARE(TextsOf(found->results), ResultsLine(tool));
    QCOMPARE(QString::fromStdString(found->results.shotsFired), QString::number(found->shots) + " 発");
  }

  // No clear: a box (information, OK) in the tool's own words, line for line, and nothing to play.
  void noClearIsSaidInTheToolsWords_data() {
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("why");
    QTest::newRow("too little ammunition") << "solve_noammo.TVD" << "弾数（3）";
    QTest::newRow("an object out of reach") << "solve_unreachable.TVD" << "弾が届きません";
    QTest::newRow("every plan tried") << "solve_toolate.TVD" << "試す撃ち方をすべて試しました";
    QTest::newRow("two of three can fall") << "solve_some.TVD" << "3 個中 2 個";
  }
  void noClearIsSaidInTheToolsWords() {
    QFETCH(QString, stage);
    QFETCH(QString, why);
    const QString path = QDir(kToolFixtures).filePath(stage);
    Dialogs dialogs;
    ui::MainWindow form(dialogs.hooks());
    const auto found = ui::FindModelPlan(&form, form, Read(path));
    QVERIFY(!found.has_value());
    QCOMPARE(dialogs.messages.size(), size_t(1));
    const uitest::ShownMessage& box = dialogs.messages[0];
    QCOMPARE(box.style, mb::Information);
    QVERIFY2(box.text.contains(why), qPrintable(box.text));
    const QStringList tool = ToolSolve(path);
    QVERIFY(!tool.isEmpty());
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(path + QStringLiteral(": ") + lines[0], tool[0]);
    for (const QString& line : lines.mid(1)) QVERIFY2(tool.contains(line), qPrintable(line + u'\n' + tool.join(u'\n')));
  }

  // Bytes that do not load give the loader's message; no search is started.
  void bytesThatDoNotLoadGiveTheLoadersMessage() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GONE.TVD"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Title\r\n10\r\n");
    file.close();
    Dialogs dialogs;
    ui::MainWindow form(dialogs.hooks());
    QVERIFY(!ui::FindModelPlan(&form, form, Read(path)).has_value());
    QCOMPARE(dialogs.messages.size(), size_t(1));
    QCOMPARE(dialogs.messages[0].text, QString::fromUtf8(kHeadFailedMessage));
    QVERIFY(!dialogs.messages[0].details.isEmpty());
    QVERIFY(form.findChildren<ui::ModelSolve*>().isEmpty());
  }

  // Cancel, Esc and the close box: the wait ends and nothing is played; the search
  // (given ten minutes) ends too, by itself on its thread, with nothing waiting for it.
  void cancellingEndsTheWaitAndTheSearch_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
  }
  void cancellingEndsTheWaitAndTheSearch() {
    QFETCH(QString, how);
    Dialogs dialogs;
    ui::MainWindow form(dialogs.hooks());
    form.Load();
    form.OpenChosenFile(QFile::encodeName(kCrossing));
    QCOMPARE(form.game().state().stageRunning, kTrue);
    form.timer1()->start();
    WhileSolving driver(form, [how](ui::SolveProgressDialog* dialog) {
      if (how == QLatin1String("cancel"))
        dialog->cancelButton()->click();
      else if (how == QLatin1String("esc")) {
        Key(dialog->focusWidget() ? dialog->focusWidget() : dialog, QEvent::KeyPress, Qt::Key_Escape);
        Key(dialog->focusWidget() ? dialog->focusWidget() : dialog, QEvent::KeyRelease, Qt::Key_Escape);
      } else
        dialog->close();
    });
    const auto found = ui::FindModelPlan(&form, form, Read(kCrossing), {600.0, 3600, 1});
    QVERIFY(driver.sawDialog());
    QVERIFY2(driver.ticksUnder() >= 5, "the window did not tick while the search worked");
    QVERIFY(!found.has_value());
    QVERIFY(dialogs.messages.empty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Left to end on its own; with ten minutes given, only the cancel ends it this soon.
    QTRY_VERIFY_WITH_TIMEOUT(form.findChildren<ui::ModelSolve*>().isEmpty(), 60000);
    QCOMPARE(form.game().state().stageRunning, kTrue);
  }

  // Keys held since before the dialog opened (the player firing) do not cancel it: their
  // repeats and their releases press nothing.
  void aHeldSpaceDoesNotCancel() {
    Dialogs dialogs;
    ui::MainWindow form(dialogs.hooks());
    form.Load();
    form.timer1()->start();
    int ticksAfter = 0;
    bool released = false;
    WhileSolving driver(form, [&](ui::SolveProgressDialog* dialog) {
      QWidget* to = dialog->focusWidget() ? dialog->focusWidget() : dialog;
      // Repeats of keys held since before, and their releases: space (firing) and Enter.
      for (const int key : {Qt::Key_Space, Qt::Key_Return}) {
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(to, &repeat);
        Key(to, QEvent::KeyRelease, key);
      }
      released = true;
      // Still open some ticks later; then Cancel.
      connect(form.timer1(), &ui::GameTimer::tick, dialog, [&ticksAfter, dialog] {
        if (++ticksAfter == 5) {
          QVERIFY(dialog->isVisible());
          dialog->cancelButton()->click();
        }
      });
    });
    const auto found = ui::FindModelPlan(&form, form, Read(kCrossing), {600.0, 3600, 1});
    QVERIFY(released);
    QCOMPARE(ticksAfter >= 5, true);
    QVERIFY(!found.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(form.findChildren<ui::ModelSolve*>().isEmpty(), 60000);
  }

  // A search of a bound of its own ends by itself; a window closed meanwhile waits only
  // for the search to notice.
  void aWindowGoneBeforeTheSearchEndsStopsIt() {
    Dialogs dialogs;
    auto* form = new ui::MainWindow(dialogs.hooks());
    GameState loaded = form->game().state();
    QVERIFY(!ReadStageFile(QFile::encodeName(kCrossing).toStdString(), loaded).has_value());
    auto* solve = new ui::ModelSolve(loaded, {600.0, 3600, 1}, form);
    solve->Start();
    // Ends the search and waits for its thread: ten minutes, were it not told.
    delete form;
  }

  // The item is there from the start, usable once a stage has loaded.
  void theMenuItemWaitsForAStage() {
    Dialogs dialogs;
    dialogs.choose = uitest::ChooseOk(QFile::encodeName(QDir(kSamples).filePath(QStringLiteral("RENSHU.TVD"))).toStdString());
    ui::MainWindow form(dialogs.hooks());
    auto* item = form.findChild<QAction*>(QStringLiteral("mnuModel"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("お手本を見る(&M)"));
    QVERIFY(!item->isEnabled());
    form.onOpen();
    QVERIFY(item->isEnabled());
  }

  // Through the menu: the stage in play is solved and its plan played from a fresh start,
  // to the ordinary clear message and results, which are the search's; the stage is then
  // over as any cleared stage is.
  void theMenuItemPlaysTheSolversPlanToItsResults() {
    Dialogs dialogs;
    dialogs.choose = uitest::ChooseOk(QFile::encodeName(QDir(kSamples).filePath(QStringLiteral("KESSEN.TVD"))).toStdString());
    ui::MainWindow form(dialogs.hooks());
    form.Load();
    form.onOpen();
    // Some play by hand first: the model starts afresh all the same.
    form.game().KeyDown(kKeySpace);
    form.game().KeyDown(kKeyLeft);
    for (int t = 0; t < 50; ++t) form.onTimer1Tick();
    form.game().KeyUp(kKeySpace);
    form.game().KeyUp(kKeyLeft);
    form.findChild<QAction*>(QStringLiteral("mnuModel"))->trigger();
    QVERIFY(form.planPlaying());
    QVERIFY(form.lastModel().has_value());
    const ui::ModelAnswer model = *form.lastModel();
    QCOMPARE(form.game().state().shotsFired.number(), 0.0);
    int ticks = 0;
    while (form.planPlaying() && ticks < 100000) {
      form.onTimer1Tick();
      ++ticks;
    }
    QCOMPARE(ticks, model.ticks);
    QCOMPARE(dialogs.results.size(), size_t(1));
    QCOMPARE(dialogs.results[0], model.results);
    QCOMPARE(dialogs.messages.size(), size_t(1));
    QCOMPARE(dialogs.messages[0].text, QStringLiteral("敵は全滅しました"));
    QCOMPARE(form.game().state().stageRunning, 0);
  }

  void theDialogSaysWhatItDoesAndHowLong() {
    ui::SolveProgressDialog dialog(nullptr, QStringLiteral("<b>面</b>"), 5.0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("お手本を見る"));
    auto* title = dialog.findChild<QLabel*>(QStringLiteral("StageTitle"));
    QVERIFY(title);
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Doing"))->text(), QString::fromUtf8(ui::kSolvingText));
    QCOMPARE(dialog.elapsedText(), QStringLiteral("経過時間: 0.0 秒（最長 5 秒）"));
    dialog.SetElapsed(1.25);
    QCOMPARE(dialog.elapsedText(), QStringLiteral("経過時間: 1.3 秒（最長 5 秒）"));
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("キャンセル"));
  }
};

QTEST_MAIN(ModelPlayTest)
#include "test_model_play.moc"
