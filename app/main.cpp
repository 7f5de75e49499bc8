// Start-up: the application, the fonts of the design, the main window and its timer.
#include <QApplication>

#include "ui/desktop_look.h"
#include "ui/fonts/fonts.h"
#include "ui/game_timer.h"
#include "ui/main_window.h"
#include "ui/sprite_images.h"

int main(int argc, char** argv) {
  // A scaled screen enlarges the playfield by whole pixels only, so it stays sharp.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tovarin"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tovarin"));  // ties the window to tovarin.desktop
  QApplication::setWindowIcon(tovarin::ui::NightSkyIcon());
  tovarin::ui::InstallFontSubstitutes();
  tovarin::ui::SetUpDesktopLook();

  tovarin::ui::MainWindow form1;
  form1.Load();
  form1.timer1()->start();
  return QApplication::exec();
}
