// A plain Qt window with one label, reporting when its first frame is on screen: the
// yardstick for the game's start-up (see first_frame_probe.h).
#include <QApplication>
#include <QLabel>

#include "bench/first_frame_probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("残り弾："));
  label.resize(400, 400);
  tovarin::bench::ReportFirstFrame(&label);
  label.show();
  return QApplication::exec();
}
