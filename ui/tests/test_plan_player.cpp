// A plan played in the window: the same ticks, frames and results as the stage tool's
// play of the same holds, at every speed, with the player's keys shut out but Esc.
// The solver's headers come before Qt's, whose "slots" keyword would take a field's name.
#include "solver/plan.h"
#include "solver/plan_file.h"
#include "solver/trace.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/game.h"
#include "core/headless.h"
#include "stage/stage_loader.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/plan_player.h"
#include "ui/playfield_widget.h"
#include "ui/tests/recording_dialogs.h"

using namespace tovarin;
using tovarin::ui::MainWindow;
using tovarin::ui::PlanHolds;
using tovarin::ui::PlanPlayOrigin;
using tovarin::uitest::Dialogs;

namespace {

// One object of 2 hit points straight above the turret; 12 shots, 2 slots, a shot at most
// every 6 ticks, bullets of speed 8.
const QByteArray kStage =
    "\"真上\"\r\n12\r\n2\r\n5\r\n8\r\n1\r\n1,2,200,100\r\n1,0,0,0,50\r\n4\r\n"
    "最高\r\n80\r\nよし\r\n60\r\nまあまあ\r\n40\r\nもう少し\r\n20\r\nがんばれ\r\n";

// Fires straight up, the trigger held from the start (the first shot waits for the fire
// interval); a turn left and back first, so turning is played too.
const PlanHolds kClearingPlan{{{kKeyLeft, 1, 3}, {kKeyRight, 4, 6}, {kKeySpace, 1, 40}}, 0};

// The stage as the stage tool reads it: on a game fresh from its Load event.
GameState ToolLoaded(const QByteArray& bytes) {
  GameState state = solver::UnseenGame().game.state();
  const auto failure = ReadStageBytes(std::string_view(bytes.constData(), size_t(bytes.size())), state);
  if (failure) qFatal("stage does not load: %s", failure->message.c_str());
  return state;
}

// What the stage tool's play of the holds draws, after each of `ticks`.
class ToolFrames : public NullWindow {
 public:
  ToolFrames(const QByteArray& stage, const PlanHolds& plan, int ticks) {
    ui::PlayfieldSurface surface;
    Game game(surface, *this);
    game.Load();
    solver::PlayStage(game, ToolLoaded(stage), plan.holds, ticks, {},
                      [&](int) { frames.push_back(surface.image().copy()); });
  }
  std::vector<QImage> frames;  // [t - 1]: after tick t
};

struct Fixture {
  QTemporaryDir dir;
  Dialogs dialogs;
  std::unique_ptr<MainWindow> form;
  QString stagePath;

  explicit Fixture(const QByteArray& stage = kStage) {
    const QString path = stagePath = dir.filePath(QStringLiteral("stage.tvd"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(stage) != stage.size()) qFatal("cannot write the stage");
    f.close();
    form = std::make_unique<MainWindow>(dialogs.hooks());
    form->Load();
    form->OpenChosenFile(path.toLocal8Bit());
  }
  // Ticks by hand with the trigger held from tick `from` until the stage ends.
  void playByHand(int from) {
    for (int t = 1; t < from; ++t) form->onTimer1Tick();
    form->game().KeyDown(kKeySpace);
    for (int i = 0; i < 2000 && form->game().state().stageRunning == kTrue; ++i) form->onTimer1Tick();
    form->game().KeyUp(kKeySpace);
  }
  // Saves the ended play through File > リプレイを保存 into `name`; the text written, or
  // empty when nothing was.
  QByteArray saveReplay(const QString& name) {
    const QString path = dir.filePath(name);
    dialogs.saveAs = path;
    form->onSaveReplay();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Timer periods until the play is over, at most `limit`.
  int runPlay(int limit = 2000) {
    int periods = 0;
    while (form->planPlaying() && periods < limit) {
      form->onTimer1Tick();
      ++periods;
    }
    return periods;
  }
};

}  // namespace

class PlanPlayerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui::InstallFontSubstitutes(); }

  void nothingToPlayWithoutAStage() {
    Dialogs d;
    MainWindow form(d.hooks());
    form.Load();
    QVERIFY(!form.playPlan(kClearingPlan, PlanPlayOrigin::Model));
    QVERIFY(!form.planPlaying());
  }

  // Whatever the game did before (turned, fired, bullets still flying), the play starts as
  // the tool's does and draws the same frames; the results are the tool's, at any speed.
  void playsAsTheToolAtEverySpeed_data() {
    QTest::addColumn<int>("speed");
    QTest::newRow("x1") << 1;
    QTest::newRow("x2") << 2;
    QTest::newRow("x4") << 4;
  }
  void playsAsTheToolAtEverySpeed() {
    QFETCH(int, speed);
    Fixture f;
    // Leave the game far from fresh: turned, fired, a bullet in flight.
    Game& game = f.form->game();
    game.KeyDown(kKeyRight);
    game.KeyDown(kKeySpace);
    for (int i = 0; i < 9; ++i) f.form->onTimer1Tick();
    QVERIFY(solver::BulletsInPlay(game.state()));

    const solver::Replay tool = solver::ReplayPlan(ToolLoaded(kStage), kClearingPlan.holds, 1000);
    QVERIFY(tool.cleared);
    const ToolFrames frames(kStage, kClearingPlan, tool.ticks);

    QSignalSpy ended(f.form.get(), &MainWindow::planPlayEnded);
    QVERIFY(f.form->playPlan(kClearingPlan, PlanPlayOrigin::Replay));
    f.form->setPlaySpeed(speed);
    QCOMPARE(f.form->playSpeed(), speed);
    // Every frame the window shows between periods is the tool's at the same tick.
    int tick = 0;
    while (f.form->planPlaying() && tick < tool.ticks) {
      f.form->onTimer1Tick();
      tick = std::min(tick + speed, tool.ticks);
      if (f.form->planPlaying()) QCOMPARE(f.form->surface().image(), frames.frames[size_t(tick - 1)]);
    }
    QVERIFY(!f.form->planPlaying());
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).value<PlanPlayOrigin>(), PlanPlayOrigin::Replay);
    QCOMPARE(f.dialogs.messages.size(), size_t(1));
    QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("敵は全滅しました"));
    QCOMPARE(f.dialogs.results.size(), size_t(1));
    QCOMPARE(f.dialogs.results[0], tool.results);
    // Speed is for plays only: the game ticks once a period again.
    QCOMPARE(f.form->playSpeed(), 1);
  }

  void pauseRunsNoTick() {
    Fixture f;
    QVERIFY(f.form->playPlan(kClearingPlan, PlanPlayOrigin::Model));
    f.form->onTimer1Tick();
    f.form->setPlayPaused(true);
    const GameState before = f.form->game().state();
    for (int i = 0; i < 20; ++i) f.form->onTimer1Tick();
    QVERIFY(f.form->game().state() == before);
    f.form->setPlayPaused(false);
    f.form->onTimer1Tick();
    QVERIFY(!(f.form->game().state() == before));
  }

  // The player's game keys do nothing while a plan plays; Esc ends it and the stage is
  // ready to play by hand.
  void keysShutOutButEsc() {
    Fixture f;
    QSignalSpy ended(f.form.get(), &MainWindow::planPlayEnded);
    QVERIFY(f.form->playPlan(kClearingPlan, PlanPlayOrigin::Model));
    QWidget* target = f.form->playfield();
    QTest::keyPress(target, Qt::Key_Right);
    f.form->onTimer1Tick();
    QTest::keyRelease(target, Qt::Key_Right);
    QVERIFY(!f.form->game().state().turnRight.equalsTrue());
    QVERIFY(f.form->game().state().turnLeft.equalsTrue());  // the plan's key
    for (int i = 0; i < 10; ++i) f.form->onTimer1Tick();
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!f.form->planPlaying());
    QCOMPARE(ended.count(), 1);
    const GameState& s = f.form->game().state();
    QCOMPARE(s.stageRunning, kTrue);
    QCOMPARE(s.shotsFired.number(), 0.0);
    QVERIFY(!s.turnLeft.equalsTrue() && !s.turnRight.equalsTrue());
    QCOMPARE(s.triggerHeld, kFalse);
    QCOMPARE(f.form->surface().ammoLabelText(), QStringLiteral("残り弾数： 12"));
    // The keys are the player's again.
    QTest::keyPress(target, Qt::Key_Space);
    QCOMPARE(f.form->game().state().triggerHeld, kTrue);
    QTest::keyRelease(target, Qt::Key_Space);
    QVERIFY(f.dialogs.results.empty());
  }

  // A plan that does not clear ends when its ticks have run; the stage goes on by hand.
  void endsWhenItsTicksHaveRun() {
    Fixture f;
    const PlanHolds turnOnly{{{kKeyLeft, 1, 100}}, 7};
    QVERIFY(f.form->playPlan(turnOnly, PlanPlayOrigin::Model));
    QCOMPARE(f.runPlay(), 7);
    QCOMPARE(f.form->game().state().turretAngle, 90 + 7 * kTurnStep);
    QVERIFY(!f.form->game().state().turnLeft.equalsTrue());  // let go at the end
    QCOMPARE(f.form->game().state().stageRunning, kTrue);
  }

  // Loading a stage by hand ends the play.
  void loadingAStageEndsIt() {
    Fixture f;
    QSignalSpy ended(f.form.get(), &MainWindow::planPlayEnded);
    QVERIFY(f.form->playPlan(kClearingPlan, PlanPlayOrigin::Model));
    f.form->onTimer1Tick();
    f.form->onReload();
    QVERIFY(!f.form->planPlaying());
    QCOMPARE(ended.count(), 1);
  }
};

class ReplayTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui::InstallFontSubstitutes(); }

  // A play by hand is saved as a plan naming its stage and the stage's checksum; it plays
  // back in the window to the same results, and the tool's replay of it agrees.
  void savedPlayPlaysBackTheSame() {
    Fixture f;
    f.playByHand(10);  // the gun is ready by then, as on a fresh start
    QCOMPARE(f.dialogs.results.size(), size_t(1));
    const auto& play = f.form->recorder().ended();
    QVERIFY(play && play->cleared);
    QCOMPARE(play->results, f.dialogs.results[0]);
    const QByteArray text = f.saveReplay(QStringLiteral("mine.plan"));
    QCOMPARE(f.dialogs.saveSuggestions, QStringList{f.dir.filePath(QStringLiteral("stage.plan"))});
    const std::string sum = solver::StageSum(std::string_view(kStage.constData(), size_t(kStage.size())));
    QVERIFY2(text.contains("\n--stage stage.tvd\n--stage-sum " + QByteArray::fromStdString(sum) + "\n--ticks " +
                           QByteArray::number(play->ticks) + "\n--hold space:10-" + QByteArray::number(play->ticks) + "\n"),
             text.constData());
    const solver::Replay tool = solver::ReplayPlan(ToolLoaded(kStage), play->holds, play->ticks);
    QCOMPARE(tool.results, play->results);

    QVERIFY(f.form->PlayReplayFile(f.dir.filePath(QStringLiteral("mine.plan")).toLocal8Bit()));
    f.runPlay();
    QCOMPARE(f.dialogs.results.size(), size_t(2));
    QCOMPARE(f.dialogs.results[1], f.dialogs.results[0]);
    // The replay's own play is a play like any: recorded again, the same.
    QVERIFY(f.form->recorder().ended());
    QCOMPARE(f.form->recorder().ended()->holds, play->holds);
  }

  // A play that began on what came before (the gun fired at once, before a fresh start's
  // gun is ready) would not play back the same: it is not saved, and the player is told.
  void aPlayThatDoesNotReplayIsNotSaved() {
    Fixture f;
    for (int i = 0; i < 20; ++i) f.form->onTimer1Tick();  // the gun is ready long since
    f.form->onReload();
    f.playByHand(1);
    QCOMPARE(f.dialogs.results.size(), size_t(1));
    QVERIFY(f.saveReplay(QStringLiteral("mine.plan")).isEmpty());
    QVERIFY(f.dialogs.saveSuggestions.isEmpty());
    QCOMPARE(f.dialogs.messages.size(), size_t(2));  // the clear, then the refusal
    QVERIFY(f.dialogs.messages[1].text.contains(QStringLiteral("リプレイとして保存できません")));
  }

  // Nothing to save before a play has ended.
  void nothingToSaveWhileAPlayRuns() {
    Fixture f;
    f.form->onTimer1Tick();
    QVERIFY(!f.form->recorder().ended());
    QVERIFY(f.saveReplay(QStringLiteral("mine.plan")).isEmpty());
    QVERIFY(f.dialogs.messages.empty());
  }

  // A replay of a stage whose bytes have changed is refused, naming both.
  void aChangedStageIsRefused() {
    Fixture f;
    f.playByHand(10);
    QVERIFY(!f.saveReplay(QStringLiteral("mine.plan")).isEmpty());
    QFile stage(f.stagePath);
    QVERIFY(stage.open(QIODevice::Append) && stage.write("\r\n") == 2);
    stage.close();
    f.form->onReload();
    QVERIFY(!f.form->PlayReplayFile(f.dir.filePath(QStringLiteral("mine.plan")).toLocal8Bit()));
    QVERIFY(!f.form->planPlaying());
    const QString said = f.dialogs.messages.back().text;
    QVERIFY2(said.contains(f.dir.filePath(QStringLiteral("mine.plan"))) && said.contains(QStringLiteral("「stage.tvd」")) &&
                 said.contains(f.stagePath) && said.contains(QStringLiteral("再生できません")),
             qPrintable(said));
  }

  // With no stage in play, the replay's stage is looked for beside it; a stage given
  // with it (the command line's STAGE) is loaded first.
  void theStageComesFromBesideOrAsGiven() {
    Fixture f;
    f.playByHand(10);
    QVERIFY(!f.saveReplay(QStringLiteral("mine.plan")).isEmpty());
    const QString plan = f.dir.filePath(QStringLiteral("mine.plan"));
    {
      Dialogs d;
      MainWindow form(d.hooks());
      form.Load();
      QVERIFY(form.PlayReplayFile(plan.toLocal8Bit()));
      QVERIFY(form.planPlaying());
      QCOMPARE(form.caption(), QStringLiteral("Tovarin v1.0 真上"));
    }
    {
      const QString copy = f.dir.filePath(QStringLiteral("copy.tvd"));
      QVERIFY(QFile::copy(f.stagePath, copy));
      Dialogs d;
      MainWindow form(d.hooks());
      form.Load();
      QVERIFY(form.PlayReplayFile(plan.toLocal8Bit(), copy.toLocal8Bit()));
      QVERIFY(form.planPlaying());
    }
    {
      Dialogs d;
      MainWindow form(d.hooks());
      form.Load();
      QVERIFY(!form.PlayReplayFile(f.dir.filePath(QStringLiteral("none.plan")).toLocal8Bit()));
      QCOMPARE(d.messages.size(), size_t(1));
      QVERIFY(d.messages[0].text.startsWith(QStringLiteral("リプレイを読めません")));
    }
  }

  // A plan that is no plan is named with its line, and nothing plays.
  void aBrokenPlanIsNamed() {
    Fixture f;
    QFile plan(f.dir.filePath(QStringLiteral("bad.plan")));
    QVERIFY(plan.open(QIODevice::WriteOnly) && plan.write("--ticks 5\n--hold up:1-2\n") > 0);
    plan.close();
    QVERIFY(!f.form->PlayReplayFile(plan.fileName().toLocal8Bit()));
    QVERIFY(!f.form->planPlaying());
    QVERIFY2(f.dialogs.messages.back().text.contains(QStringLiteral("2 行目の「up」")), qPrintable(f.dialogs.messages.back().text));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PlanPlayerTest plans;
  ReplayTest replays;
  return QTest::qExec(&plans, argc, argv) | QTest::qExec(&replays, argc, argv);
}
#include "test_plan_player.moc"
