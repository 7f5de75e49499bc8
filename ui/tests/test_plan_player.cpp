// A plan played in the window: the same ticks, frames and results as the stage tool's
// play of the same holds, at every speed, with the player's keys shut out but Esc.
// The solver's headers come before Qt's, whose "slots" keyword would take a field's name.
#include "solver/plan.h"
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

  explicit Fixture(const QByteArray& stage = kStage) {
    const QString path = dir.filePath(QStringLiteral("stage.tvd"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(stage) != stage.size()) qFatal("cannot write the stage");
    f.close();
    form = std::make_unique<MainWindow>(dialogs.hooks());
    form->Load();
    form->OpenChosenFile(path.toLocal8Bit());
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

QTEST_MAIN(PlanPlayerTest)
#include "test_plan_player.moc"
