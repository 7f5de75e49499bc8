// Plays a stage in the real main window for a few seconds and saves a picture of it.
//   tovarin_screenshot <output.png> <stage.TVD> [ticks]
// The stage is opened through File > Open with the chooser answered by the given
// path; message boxes are answered at once. Keys are pressed as a player would.
#include <QApplication>
#include <QKeyEvent>
#include <QTextStream>
#include <cstdio>

#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"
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

void Key(QWidget* to, QEvent::Type type, int key) {
  QKeyEvent e(type, key, Qt::NoModifier);
  QApplication::sendEvent(to, &e);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: tovarin_screenshot <output.png> <stage.TVD> [ticks]\n");
    return 2;
  }
  const QString output = args[1];
  const std::string stage = args[2].toStdString();
  const int ticks = args.size() > 3 ? args[3].toInt() : 100;
  QApplication::setWindowIcon(tovarin::ui::NightSkyIcon());
  tovarin::ui::InstallFontSubstitutes();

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
  if (!form.grab().save(output, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
    return 1;
  }
  return 0;
}
