// Model play on a real X server (run through under_xvfb.sh), on each sample stage: Help >
// お手本を見る solves the stage behind the progress dialog while the window keeps
// ticking, then plays the plan from a fresh start to the ordinary clear message and
// results dialog, which show the fewest shots the stage tool's solve proves and the
// plan's hit rate as the tool's simulate plays it. At chosen ticks the screen shows the
// very frame `tovarin-stage simulate STAGE --plan PLAN --frame` draws for that tick.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

#include "core/game.h"
#include "tests/window_driver/window_driver.h"
#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"

using namespace tovarin;
using tovarin::driver::ModalScript;

namespace {

const QString kSamples = QStringLiteral(TOVARIN_SOURCE_DIR "/data/stages");

// Runs the stage tool; its standard output, or a null string when it failed.
QString Tool(const QStringList& arguments) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral(TOVARIN_STAGE_TOOL), arguments);
  if (!tool.waitForFinished(60000)) return {};
  const QString out = QString::fromUtf8(tool.readAllStandardOutput());
  return out.isEmpty() ? QString() : out;
}

// The four texts of the first results line in a tool's output ("results" or "tick N: results").
QStringList ResultsLine(const QString& output) {
  const QRegularExpression line(QStringLiteral("^(?:tick \\d+: |\\s*)results (.*)$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = line.match(output);
  if (!m.hasMatch()) return {};
  QStringList texts;
  const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
  for (auto q = quoted.globalMatch(m.captured(1)); q.hasNext();) texts << q.next().captured(1);
  return texts;
}

// The plan as a plan file: one hold a line, and the ticks it needs when given.
QString WritePlan(const QString& path, const std::vector<solver::Hold>& holds, int ticks) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  QTextStream out(&file);
  if (ticks > 0) out << "--ticks " << ticks << '\n';
  for (const solver::Hold& h : holds)
    out << "--hold " << (h.keyCode == kKeyLeft ? "left" : h.keyCode == kKeyRight ? "right" : "space") << ':' << h.from
        << '-' << h.to << '\n';
  return path;
}

// What the screen shows where the window's playfield is.
QImage ShownPlayfield(ui::MainWindow& form) {
  const QPoint at = form.playfield()->mapToGlobal(QPoint(0, 0));
  return form.screen()->grabWindow(0, at.x(), at.y(), 400, 400).toImage().convertToFormat(QImage::Format_RGB32);
}

QString Difference(const QImage& shown, const QImage& expected) {
  if (shown.size() != expected.size()) return QStringLiteral("sizes differ");
  int count = 0;
  QPoint first;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixel(x, y) != expected.pixel(x, y) && count++ == 0) first = QPoint(x, y);
  return QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(count).arg(first.x()).arg(first.y());
}

void PressEnter(QWidget* modal) {
  QWidget* to = modal->focusWidget() ? modal->focusWidget() : modal;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(to, &release);
}

}  // namespace

class ModelPlayUnderXTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    ui::InstallFontSubstitutes();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the X11 platform");
  }

  void aSampleStageIsPlayedAsTheToolPlaysIt_data() {
    QTest::addColumn<QString>("stage");
    for (const QString& name : QDir(kSamples).entryList({QStringLiteral("*.TVD")}, QDir::Files, QDir::Name))
      QTest::newRow(qPrintable(name)) << QDir(kSamples).filePath(name);
  }
  void aSampleStageIsPlayedAsTheToolPlaysIt() {
    QFETCH(QString, stage);
    QTemporaryDir dir;
    ui::MainWindow form;
    form.Load();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenChosenFile(QFile::encodeName(stage));
    QCOMPARE(form.game().state().stageRunning, kTrue);

    // The search, its dialog answered by no one: it closes when the search ends. The
    // window's timer runs meanwhile.
    ModalScript script(nullptr, 20000);
    int ticksWhileSolving = 0;
    connect(form.timer1(), &ui::GameTimer::tick, &form, [&ticksWhileSolving] {
      if (QApplication::activeModalWidget()) ++ticksWhileSolving;
    });
    bool sawProgress = false;
    script.Expect("progress dialog", [&sawProgress](QWidget* modal) {
      sawProgress = modal->objectName() == QLatin1String("SolveProgress");
    });
    form.timer1()->start();
    form.findChild<QAction*>(QStringLiteral("mnuModel"))->trigger();
    // From here the test runs the ticks itself, and looks at the screen between them.
    form.timer1()->stop();
    QVERIFY(sawProgress);
    QVERIFY2(form.planPlaying(), qPrintable(script.Errors().join(u'\n')));
    QVERIFY(form.lastModel().has_value());
    const ui::ModelAnswer model = *form.lastModel();
    QVERIFY(model.cleared && model.ticks > 2);

    // The tool's frames at chosen ticks, from the plan the window plays.
    const QString holdsOnly = WritePlan(dir.filePath(QStringLiteral("holds.plan")), model.holds, 0);
    const QString plan = WritePlan(dir.filePath(QStringLiteral("model.plan")), model.holds, model.ticks);
    QVERIFY(!holdsOnly.isEmpty() && !plan.isEmpty());
    const std::set<int> chosen{1, 2, model.ticks / 3, 2 * model.ticks / 3, model.ticks - 1};
    std::map<int, QImage> frames;
    for (const int t : chosen) {
      const QString out = dir.filePath(QStringLiteral("frame-%1.png").arg(t));
      QVERIFY(!Tool({QStringLiteral("simulate"), stage, QStringLiteral("--plan"), holdsOnly, QStringLiteral("--ticks"),
                     QString::number(t), QStringLiteral("--frame"), out})
                   .isNull());
      frames[t] = QImage(out).convertToFormat(QImage::Format_RGB32);
      QVERIFY(!frames[t].isNull());
    }

    QStringList shownResults;
    script.Expect("clear message", [](QWidget* modal) { PressEnter(modal); });
    script.Expect("results dialog", [&shownResults](QWidget* modal) {
      for (const char* name : {"Label3_0", "Label3_1", "Label3_2", "Label4"})
        if (const auto* label = modal->findChild<QLabel*>(QLatin1String(name))) shownResults << label->text();
      if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("Command1"))) ok->click();
    });
    int tick = 0;
    while (form.planPlaying() && tick < 100000) {
      form.onTimer1Tick();
      ++tick;
      if (chosen.count(tick)) {
        const QImage& expected = frames[tick];
        QTRY_VERIFY2_WITH_TIMEOUT(ShownPlayfield(form) == expected,
                                  qPrintable(QStringLiteral("tick %1: %2").arg(tick).arg(Difference(ShownPlayfield(form), expected))),
                                  10000);
      }
    }
    QVERIFY2(script.AllDone() && script.Errors().isEmpty(),
             qPrintable((script.Errors() + script.Pending()).join(u'\n')));
    QCOMPARE(tick, model.ticks);

    // The fewest shots the tool's solve proves, and the hit rate of the plan as the tool plays it.
    const QStringList solved = ResultsLine(Tool({QStringLiteral("solve"), stage, QStringLiteral("--time"), QStringLiteral("5")}));
    const QStringList simulated = ResultsLine(Tool({QStringLiteral("simulate"), stage, QStringLiteral("--plan"), plan}));
    QCOMPARE(shownResults.size(), 4);
    QCOMPARE(shownResults, simulated);
    QCOMPARE(shownResults.mid(0, 3), solved.mid(0, 3));
    QCOMPARE(shownResults[1], QString::number(model.shots) + QStringLiteral(" 発"));
  }
};

QTEST_MAIN(ModelPlayUnderXTest)
#include "test_model_play_under_x.moc"
