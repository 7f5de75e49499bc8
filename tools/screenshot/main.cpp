// Pictures of the real game for the documentation (scripts/screenshot.sh).
//   tovarin_screenshot <output.png> <stage.TVD> [ticks]
//     Plays the stage in the main window for a while and saves the window. The stage
//     is opened through File > Open with the chooser answered by the given path;
//     message boxes are answered at once. Keys are pressed as a player would.
//   tovarin_screenshot --dialogs <docs-folder> <game-folder> [stage file name]
//     Opens the real menus and dialogs as a player does and saves each while it is
//     open: screenshot-menu.png (the File menu over the window), screenshot-quit.png
//     (the quit question, answered No), screenshot-about.png (Help > About), screenshot-chooser.png (File > Open in the
//     game folder, the stage selected), screenshot-results.png (the results after
//     that stage is played to a clear), screenshot-model-search.png (Help > お手本を見る:
//     the search's progress dialog) and screenshot-model-play.png (the window halfway
//     through the model play).
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QPushButton>
#include <QTextStream>
#include <cstdio>

#include "ui/desktop_look.h"
#include "ui/dialogs/dialogs.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"
#include "tests/window_driver/window_driver.h"
#include "ui/sprite_images.h"

namespace {

class GivenFileChooser : public tovarin::StageChooser {
 public:
  explicit GivenFileChooser(std::string path) : path_(std::move(path)) {}
  void ShowModal(tovarin::ChooserTags& tags) override {
    static const std::string chosen = "C";  // a literal here trips a false GCC 12 warning
    tags.openTag = chosen;
    tags.pathTag = path_;
  }

 private:
  std::string path_;
};

void Key(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(type, key, mods);
  QApplication::sendEvent(to, &e);
}

// Presses Enter in a modal window: its default button answers.
void PressEnter(QWidget* modal) {
  QWidget* to = modal->focusWidget() ? modal->focusWidget() : modal;
  Key(to, QEvent::KeyPress, Qt::Key_Return);
  Key(to, QEvent::KeyRelease, Qt::Key_Return);
}

bool Save(QWidget* widget, const QString& path) {
  QApplication::processEvents();
  if (widget->grab().save(path, "PNG")) {
    QTextStream(stdout) << "Wrote " << path << "\n";
    return true;
  }
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

int PlayAndSave(const QString& output, const std::string& stage, int ticks) {
  tovarin::ui::DialogHooks hooks = tovarin::ui::DialogHooks::Real();
  hooks.messageBox = [](QWidget*, const QString& text, int style, const QString&) {
    QTextStream(stderr) << "message: " << text << "\n";
    return (style & 7) == tovarin::mb::YesNo ? tovarin::mb::AnswerYes : tovarin::mb::AnswerOk;
  };
  hooks.showResults = [](QWidget*, const tovarin::ResultsTexts&) {};
  hooks.makeChooser = [stage](QWidget*, const QString&) -> std::unique_ptr<tovarin::StageChooser> {
    return std::make_unique<GivenFileChooser>(stage);
  };

  tovarin::ui::MainWindow form(std::move(hooks));
  form.Load();
  QApplication::processEvents();
  form.onOpen();
  if (form.game().state().stageRunning != tovarin::kTrue) {
    std::fprintf(stderr, "the stage %s did not start\n", stage.c_str());
    return 1;
  }

  // Fire all along while the turret sweeps 60 degrees either side of straight up.
  QWidget* keys = form.playfield();
  Key(keys, QEvent::KeyPress, Qt::Key_Space);
  for (int t = 0; t < ticks; ++t) {
    if (t % 48 == 0) Key(keys, QEvent::KeyPress, Qt::Key_Left);
    if (t % 48 == 12) Key(keys, QEvent::KeyPress, Qt::Key_Right);
    if (t % 48 == 36) Key(keys, QEvent::KeyPress, Qt::Key_Left);
    form.onTimer1Tick();
    QApplication::processEvents();
  }
  QApplication::processEvents();
  return Save(&form, output) ? 0 : 1;
}

// The real dialogs, opened from the real main window's menus.
int SaveDialogs(const QString& docs, const QString& gameDir, const QString& stageName) {
  using tovarin::driver::ModalScript;
  tovarin::ui::DialogHooks hooks = tovarin::ui::DialogHooks::Real();
  // This tool does not live in the game folder; the chooser opens there all the same.
  hooks.makeChooser = [gameDir](QWidget* parent, const QString&) {
    return tovarin::ui::MakeStageChooser(parent, gameDir);
  };
  tovarin::ui::MainWindow form(std::move(hooks));
  form.Load();
  QApplication::processEvents();
  bool ok = true;
  ModalScript script(nullptr, 5000);

  // The File menu open over the window, as the screen shows it.
  {
    QMenuBar* bar = form.menuBar();
    bar->setActiveAction(bar->actions().value(0));
    QApplication::processEvents();
    QWidget* menu = QApplication::activePopupWidget();
    if (menu == nullptr) {
      std::fprintf(stderr, "the File menu did not open\n");
      return 1;
    }
    QApplication::processEvents();
    const QRect area = form.frameGeometry().united(menu->geometry());
    const QString path = QDir(docs).filePath("screenshot-menu.png");
    const bool saved = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path, "PNG");
    if (saved) QTextStream(stdout) << "Wrote " << path << "\n";
    ok &= saved;
    menu->close();
    QApplication::processEvents();
  }

  // The quit question: its buttons carry their words only; No keeps the game going.
  script.Expect("quit question", [&](QWidget* m) {
    ok &= Save(m, QDir(docs).filePath("screenshot-quit.png"));
    PressEnter(m);
  });
  form.close();

  script.Expect("About box", [&](QWidget* m) {
    ok &= Save(m, QDir(docs).filePath("screenshot-about.png"));
    PressEnter(m);
  });
  form.findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();

  script.Expect("chooser", [&](QWidget* m) {
    auto* file1 = m->findChild<QListWidget*>(QStringLiteral("File1"));
    const QList<QListWidgetItem*> found = file1 ? file1->findItems(stageName, Qt::MatchExactly) : QList<QListWidgetItem*>{};
    if (found.isEmpty()) {
      std::fprintf(stderr, "%s is not listed in %s\n", qPrintable(stageName), qPrintable(gameDir));
      ok = false;
      tovarin::driver::CloseModal(m);
      return;
    }
    // As after a click on the file: the list has the focus and the file is selected.
    file1->setFocus();
    file1->setCurrentItem(found[0]);
    ok &= Save(m, QDir(docs).filePath("screenshot-chooser.png"));
    PressEnter(m);
  });
  form.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
  tovarin::GameState& s = form.game().state();
  if (!ok || s.stageRunning != tovarin::kTrue) {
    std::fprintf(stderr, "the stage %s did not start: %s\n", qPrintable(stageName),
                 qPrintable(script.Errors().join("; ")));
    return 1;
  }

  script.Expect("clear message", [](QWidget* m) { PressEnter(m); });
  script.Expect("results dialog", [&](QWidget* m) {
    ok &= Save(m, QDir(docs).filePath("screenshot-results.png"));
    if (auto* button = m->findChild<QPushButton*>(QStringLiteral("Command1"))) button->click();
  });
  tovarin::driver::AimingPlayer player;
  tovarin::driver::HeldKeys held;
  QWidget* keys = form.playfield();
  for (int t = 0; t < 20000 && s.stageRunning == tovarin::kTrue && script.Errors().isEmpty(); ++t) {
    const tovarin::driver::HeldKeys want = player.Next(s);
    const auto change = [keys](bool was, bool now, int key) {
      if (was != now) Key(keys, now ? QEvent::KeyPress : QEvent::KeyRelease, key);
    };
    change(held.left, want.left, Qt::Key_Left);
    change(held.right, want.right, Qt::Key_Right);
    change(held.fire, want.fire, Qt::Key_Space);
    held = want;
    form.onTimer1Tick();
    QApplication::processEvents();
  }
  if (!script.Errors().isEmpty() || !script.AllDone()) {
    std::fprintf(stderr, "the stage was not cleared as planned: %s %s\n", qPrintable(script.Errors().join("; ")),
                 qPrintable(script.Pending().join(", ")));
    return 1;
  }

  // Model play: the progress dialog as it opens, then the window halfway through the plan.
  script.Expect("model play's progress dialog", [&](QWidget* m) {
    ok &= Save(m, QDir(docs).filePath("screenshot-model-search.png"));
  });
  form.findChild<QAction*>(QStringLiteral("mnuModel"))->trigger();
  if (!form.planPlaying() || !form.lastModel()) {
    std::fprintf(stderr, "model play did not start: %s\n", qPrintable(script.Errors().join("; ")));
    return 1;
  }
  // Halfway, then on to a tick with bullets in flight (before the clear's tick).
  const auto inFlight = [&s] {
    for (int i = 1; i <= tovarin::kMaxBullets; ++i)
      if (s.bullets[i].alive == tovarin::kTrue) return true;
    return false;
  };
  for (int t = 0; t < form.lastModel()->ticks - 1 && (t < form.lastModel()->ticks / 2 || !inFlight()); ++t) {
    form.onTimer1Tick();
    QApplication::processEvents();
  }
  ok &= Save(&form, QDir(docs).filePath("screenshot-model-play.png"));
  form.stopPlan();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  QApplication::setWindowIcon(tovarin::ui::NightSkyIcon());
  tovarin::ui::InstallFontSubstitutes();
  tovarin::ui::SetUpDesktopLook();

  if (args.size() >= 4 && args[1] == QLatin1String("--dialogs"))
    return SaveDialogs(args[2], QDir(args[3]).absolutePath(), args.size() > 4 ? args[4] : QStringLiteral("RENSHU.TVD"));
  if (args.size() < 3 || args[1].startsWith(QLatin1String("--"))) {
    std::fprintf(stderr,
                 "usage: tovarin_screenshot <output.png> <stage.TVD> [ticks]\n"
                 "       tovarin_screenshot --dialogs <docs-folder> <game-folder> [stage file name]\n");
    return 2;
  }
  return PlayAndSave(args[1], args[2].toStdString(), args.size() > 3 ? args[3].toInt() : 100);
}
