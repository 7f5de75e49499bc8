// The game window playing the heaviest scene in real time: the program's own start-up,
// then the stage of bench/heavy_scene.h (a shot every tick, ten objects orbiting) with
// the turret turning and the trigger held, driven by the game's own timer.
//   tovarin_heavy_play [SECONDS]   (default 10; then it quits)
// Run it from the game folder, so that the sounds are found as the game finds them.
#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "bench/heavy_scene.h"
#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/sprite_images.h"

int main(int argc, char** argv) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  QApplication::setWindowIcon(tovarin::ui::NightSkyIcon());
  tovarin::ui::InstallFontSubstitutes();
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

  tovarin::ui::MainWindow form1;
  form1.Load();
  form1.timer1()->start();
  tovarin::bench::SetUpFiringScene(form1.game());
  // Ends without the quit question the window asks on close.
  QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
  return QApplication::exec();
}
