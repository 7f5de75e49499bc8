// Looks for a playfield frame inside a capture of the whole screen, pixel for pixel.
//   find_playfield CAPTURE.png FRAME.png
// Prints "found X Y" and exits 0 when the frame appears exactly. Otherwise exits 1 and
// names the nearest place (where at least one whole row of the frame matches) with the
// number of pixels that differ there and their bounding box, so a failure says what broke.
// Exits 2 when a picture cannot be read.
#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

QImage Opaque(const char* path) {
  QImage image(QString::fromLocal8Bit(path));
  if (image.isNull()) return image;
  // Compare colours only: the capture's alpha byte says nothing about what is shown.
  image = image.convertToFormat(QImage::Format_RGB32);
  return image;
}

bool RowMatches(const QImage& capture, const QImage& frame, int x, int y, int row) {
  const auto* a = reinterpret_cast<const QRgb*>(capture.constScanLine(y + row)) + x;
  const auto* b = reinterpret_cast<const QRgb*>(frame.constScanLine(row));
  for (int i = 0; i < frame.width(); ++i)
    if ((a[i] ^ b[i]) & 0xFFFFFF) return false;
  return true;
}

int Differences(const QImage& capture, const QImage& frame, int x, int y, QRect& box) {
  int count = 0;
  for (int row = 0; row < frame.height(); ++row) {
    const auto* a = reinterpret_cast<const QRgb*>(capture.constScanLine(y + row)) + x;
    const auto* b = reinterpret_cast<const QRgb*>(frame.constScanLine(row));
    for (int i = 0; i < frame.width(); ++i)
      if ((a[i] ^ b[i]) & 0xFFFFFF) {
        ++count;
        box |= QRect(i, row, 1, 1);
      }
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: find_playfield CAPTURE.png FRAME.png\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const QImage capture = Opaque(argv[1]), frame = Opaque(argv[2]);
  if (capture.isNull() || frame.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", capture.isNull() ? argv[1] : argv[2]);
    return 2;
  }
  const int rows[] = {0, frame.height() / 4, frame.height() / 2, frame.height() * 3 / 4, frame.height() - 1};
  int best = std::numeric_limits<int>::max(), bestX = -1, bestY = -1;
  QRect bestBox;
  for (int y = 0; y + frame.height() <= capture.height(); ++y)
    for (int x = 0; x + frame.width() <= capture.width(); ++x) {
      bool candidate = false;
      for (int row : rows) candidate = candidate || RowMatches(capture, frame, x, y, row);
      if (!candidate) continue;
      QRect box;
      const int differ = Differences(capture, frame, x, y, box);
      if (differ == 0) {
        std::printf("found %d %d\n", x, y);
        return 0;
      }
      if (differ < best) best = differ, bestX = x, bestY = y, bestBox = box;
    }
  if (bestX < 0) {
    std::printf("not found: no row of the %dx%d frame appears in the %dx%d capture\n", frame.width(), frame.height(),
                capture.width(), capture.height());
  } else {
    std::printf("nearest at %d %d: %d pixels differ, within x %d-%d, y %d-%d of the frame\n", bestX, bestY, best,
                bestBox.left(), bestBox.right(), bestBox.top(), bestBox.bottom());
  }
  return 1;
}
