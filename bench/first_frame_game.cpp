// The game's start-up, step for step as the program does it, reporting when the
// playfield's first frame is on screen (see first_frame_probe.h).
#include <QApplication>

#include "bench/first_frame_probe.h"
#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/playfield_widget.h"
#include "ui/sprite_images.h"

int main(int argc, char** argv) {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tovarin"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  QApplication::setWindowIcon(tovarin::ui::NightSkyIcon());
  tovarin::ui::InstallFontSubstitutes();

  tovarin::ui::MainWindow form1;
  tovarin::bench::ReportFirstFrame(form1.playfield());
  form1.Load();
  form1.timer1()->start();
  return QApplication::exec();
}
