#pragma once
// Form1: the main window. It holds the game, shows the playfield, carries the
// menus and the game timer, and is the window the game talks to.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "core/game.h"
#include "core/sound_cues.h"
#include "core/window.h"
#include "stage/stage_chooser.h"
#include "ui/playfield_surface.h"
#include "ui/qt_sound.h"

class QAction;
class QMenu;

namespace tovarin::ui {

class GameTimer;
class PlayfieldWidget;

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

  static DialogHooks Real();
};

class MainWindow : public QMainWindow, public Window {
  Q_OBJECT
 public:
  explicit MainWindow(DialogHooks dialogs = DialogHooks::Real(), QWidget* parent = nullptr);
  ~MainWindow() override;

  // The Load event: shows the window, then points the barrel up.
  void Load();
  // Loads `path` as if the player had chosen it in the chooser and pressed OK.
  void OpenChosenFile(const QString& path);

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

 public slots:
  void onTimer1Tick();
  void onOpen();
  void onQuit();
  void onHelp();
  void onAbout();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void openHelpFile();
  QWidget* keyTarget();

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
};

}  // namespace tovarin::ui
