// Writes the night-sky picture as the program's icon in the sizes icon themes use:
//   tovarin_icongen NIGHTSKY.xpm OUTPUT_DIR SIZE...
// gives OUTPUT_DIR/hicolor/<SIZE>x<SIZE>/apps/tovarin.png. Each pixel of an icon takes
// the colour of the picture's pixel under its centre (nearest neighbour), so the pixel
// art stays sharp; a size that is a multiple of 32 is the picture enlarged by whole
// pixels.
#include <QDir>
#include <QImage>
#include <QString>
#include <QTextStream>

namespace {

QImage Enlarged(const QImage& picture, int size) {
  QImage icon(size, size, QImage::Format_RGB32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int px = (2 * x + 1) * picture.width() / (2 * size);
      const int py = (2 * y + 1) * picture.height() / (2 * size);
      icon.setPixel(x, y, picture.pixel(px, py));
    }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  QTextStream err(stderr);
  if (argc < 4) {
    err << "usage: tovarin_icongen NIGHTSKY.xpm OUTPUT_DIR SIZE...\n";
    return 2;
  }
  QImage picture;
  if (!picture.load(QString::fromLocal8Bit(argv[1]))) {
    err << "cannot read " << argv[1] << "\n";
    return 1;
  }
  picture = picture.convertToFormat(QImage::Format_RGB32);
  for (int i = 3; i < argc; ++i) {
    bool number = false;
    const int size = QString::fromLatin1(argv[i]).toInt(&number);
    if (!number || size < 1 || size > 1024) {
      err << "not an icon size: " << argv[i] << "\n";
      return 2;
    }
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    const QString file = dir + QStringLiteral("/tovarin.png");
    if (!QDir().mkpath(dir) || !Enlarged(picture, size).save(file, "PNG")) {
      err << "cannot write " << file << "\n";
      return 1;
    }
  }
  return 0;
}
