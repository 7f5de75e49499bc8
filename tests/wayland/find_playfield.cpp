// Looks for a playfield frame inside a capture of the whole screen, pixel for pixel.
//   find_playfield CAPTURE.png FRAME.png
// Prints "found X Y" and exits 0 when the frame appears exactly. Otherwise exits 1 and
// names the nearest place (where at least one whole row of the frame matches) with the
// number of pixels that differ there and their bounding box, so a failure says what broke.
// Exits 2 when a picture cannot be read.
#include <QCoreApplication>
#include <QImage>
#include <cstdio>

#include "tests/wayland/find_frame.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: find_playfield CAPTURE.png FRAME.png\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const QImage capture = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  const QImage frame = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
  if (capture.isNull() || frame.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", capture.isNull() ? argv[1] : argv[2]);
    return 2;
  }
  const tovarin::wltest::FrameSearch s = tovarin::wltest::FindFrame(capture, frame);
  std::printf("%s\n", qPrintable(s.describe(capture, frame)));
  return s.found ? 0 : 1;
}
