#pragma once
// Form1: the main window. It holds the game, shows the playfield, carries the
// menus and the game timer, and is the window the game talks to.
#include <QMainWindow>
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/game.h"
#include "core/sound_cues.h"
#include "core/window.h"
#include "solver/play_recorder.h"
#include "stage/file_follower.h"
#include "stage/stage_chooser.h"
#include "ui/model_solve.h"
#include "ui/plan_player.h"
#include "ui/playfield_surface.h"
#include "ui/qt_sound.h"

class QAction;
class QActionGroup;
class QMenu;
class QTimer;

namespace tovarin::ui {

class GameTimer;
class PlayfieldWidget;
class FollowerNotifier;

inline constexpr const char* kHelpFileName = "Tovarin.hlp";
inline constexpr const char* kQuitQuestion = "終了しますか？";
inline constexpr int kQuitStyle = mb::YesNo | mb::Information | mb::DefaultButton2;  // 324

// The modal windows the main window opens; the real ones unless replaced (tests, tools).
struct DialogHooks {
  std::function<int(QWidget*, const QString& text, int style, const QString& details)> messageBox;
  std::function<void(QWidget*, const ResultsTexts&)> showResults;
  std::function<void(QWidget*)> showAbout;
  std::function<void(QWidget*, const QString& helpFile)> showHelp;
  std::function<std::unique_ptr<StageChooser>(QWidget*, const QString& programDir)> makeChooser;
  // A replay's file: where to save one (`suggested` first), which to play. Empty: cancelled.
  std::function<QString(QWidget*, const QString& suggested)> choosePlanToSave;
  std::function<QString(QWidget*, const QString& folder)> choosePlanToOpen;

  static DialogHooks Real();
};

class MainWindow : public QMainWindow, public Window {
  Q_OBJECT
 public:
  explicit MainWindow(DialogHooks dialogs = DialogHooks::Real(), QWidget* parent = nullptr);
  ~MainWindow() override;

  // The Load event: shows the window, then points the barrel up.
  void Load();
  // Loads `path` (the file system's bytes, relative to the current folder or absolute)
  // as if the player had chosen it in the chooser and pressed OK.
  void OpenChosenFile(const QByteArray& path);
  // Turns following the stage's file on or off, as File > "ファイルの変更を監視(&W)" does.
  void SetWatching(bool on);
  FollowerNotifier* stageWatch() const { return watch_; }

  // Starts the stage in play again from the bytes it was loaded from, as fresh as the
  // stage tool starts it (barrel up, no bullet, playfield repainted), and plays `plan`
  // on it tick for tick as if its keys were held: the player's keys do nothing but Esc,
  // which stops the play and starts the stage again ready to play. A clear ends in the
  // ordinary message and results dialog. planPlayEnded() is emitted once the play is
  // over, however it ended. False, and nothing played, when no stage is in play.
  bool playPlan(const PlanHolds& plan, PlanPlayOrigin origin);
  // Esc during a plan's play.
  void stopPlan();
  // Plays the replay at `planPath` on the stage at `stagePath` (loaded first, as if
  // chosen), or, when that is empty, on the stage in play or else the stage the replay
  // names beside it. A replay recorded on other bytes than the stage has is refused.
  bool PlayReplayFile(const QByteArray& planPath, const QByteArray& stagePath = {});
  // The play of the stage in play since it started, once it has ended.
  const solver::PlayRecorder& recorder() const { return recorder_; }
  bool planPlaying() const { return player_ && !player_->finished(); }
  // The bytes the stage in play was last loaded from (none before the first stage).
  const std::optional<StageFileContents>& stageInPlay() const { return inPlay_; }
  // The plan model play last found and started to play.
  const std::optional<ModelAnswer>& lastModel() const { return model_; }
  // Ticks run per period of the timer during a plan's play: 1, 2 or 4; 0 while paused.
  int playSpeed() const;
  void setPlaySpeed(int ticksPerPeriod);
  void setPlayPaused(bool paused);

  Game& game() { return game_; }
  PlayfieldSurface& surface() { return surface_; }
  QtSound& sound() { return sound_; }
  PlayfieldWidget* playfield() const { return playfield_; }
  GameTimer* timer1() const { return timer1_; }
  ChooserTags& chooserTags() { return tags_; }
  // The caption as set, before the title bar's own handling of special characters.
  const QString& caption() const { return caption_; }

  // Window
  void SetCaption(const std::string& caption) override;
  int MessageBox(const std::string& text, int style, const std::string& details = {}) override;
  void ShowResults(const ResultsTexts& texts) override;

 signals:
  void planPlayEnded(tovarin::ui::PlanPlayOrigin origin);

 public slots:
  void onTimer1Tick();
  void onOpen();
  void onQuit();
  void onHelp();
  void onAbout();
  void onReload();
  // Help > "お手本を見る(&M)": the solver's plan for the stage in play, played in the window.
  void onModelPlay();
  void onSaveReplay();
  void onPlayReplay();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void openHelpFile();
  QWidget* keyTarget();
  void afterOpen(bool loaded, const StageFileContents& read);
  void onStageSaved();
  void takeWaitingSave();
  void runTick();
  void endPlan();
  void showPlaySpeed();

  PlayfieldSurface surface_;
  QtSound sound_;
  SoundCues cues_{sound_};
  Game game_;
  ChooserTags tags_;
  DialogHooks dialogs_;
  QString caption_;
  PlayfieldWidget* playfield_ = nullptr;
  GameTimer* timer1_ = nullptr;
  bool confirmingQuit_ = false;
  solver::PlayRecorder recorder_;
  QAction* saveReplayItem_ = nullptr;
  // Reloading and following the file (F5, "ファイルの変更を監視"): extensions for stage makers.
  QAction* reloadItem_ = nullptr;
  QAction* watchItem_ = nullptr;
  QAction* modelItem_ = nullptr;  // model play: an extension for players
  FollowerNotifier* watch_ = nullptr;
  QByteArray loaded_;         // the file of the stage last loaded, for F5
  QByteArray chosen_;         // the file last chosen, loaded or not: what the watch follows
  StageFileContents chosenRead_;  // what was read from it then
  // A save that came while a message or dialog was open, and the wait for it to close.
  std::optional<FileFollower::Saved> waitingSave_;
  QTimer* watchWait_ = nullptr;
  int modalDepth_ = 0;  // the game's own boxes open (the tests' stand-ins are not modal)
  // The stage in play, as the bytes it was last loaded from: what a plan's play starts from.
  std::optional<StageFileContents> inPlay_;
  // A plan's play and its speed: extensions for players.
  std::unique_ptr<PlanPlayer> player_;
  std::optional<ModelAnswer> model_;
  int tickDepth_ = 0;  // ticks on the stack (one waits in the clear's boxes while others run)
  int speed_ = 1;
  bool paused_ = false;
  QMenu* speedMenu_ = nullptr;
  QActionGroup* speedItems_ = nullptr;
  QAction* pauseItem_ = nullptr;
};

}  // namespace tovarin::ui
