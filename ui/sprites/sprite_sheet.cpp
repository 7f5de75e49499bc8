// Renders the sprite images and the night-sky picture, enlarged, into one PNG
// so they can be looked at without running the game:
//   tovarin_sprite_sheet OUTPUT.png
// Top row: the six draw images and the night sky; bottom row: the six erase images.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextStream>

namespace {

constexpr int kScale = 8;
constexpr int kImage = 32 * kScale;
constexpr int kMargin = 16;
constexpr int kLabel = 24;
constexpr int kColumns = 7;

struct Cell {
  QString file;
  QString label;
  int column;
  int row;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 2) {
    err << "usage: tovarin_sprite_sheet OUTPUT.png\n";
    return 2;
  }
  QList<Cell> cells;
  for (int n = 0; n < 6; ++n) {
    cells.append({QStringLiteral(":/sprites/sprite%1_draw.xpm").arg(n),
                  QStringLiteral("sprite %1 draw").arg(n), n, 0});
    cells.append({QStringLiteral(":/sprites/sprite%1_erase.xpm").arg(n),
                  QStringLiteral("sprite %1 erase").arg(n), n, 1});
  }
  cells.append({QStringLiteral(":/sprites/nightsky.xpm"), QStringLiteral("night sky"), 6, 0});

  const int cellW = kImage + kMargin;
  const int cellH = kImage + kLabel + kMargin;
  QImage sheet(kMargin + kColumns * cellW, kMargin + 2 * cellH, QImage::Format_RGB32);
  sheet.fill(QColor(0xD8, 0xD8, 0xD8));

  QPainter p(&sheet);
  QFont font = p.font();
  font.setPixelSize(15);
  p.setFont(font);
  for (const Cell& cell : cells) {
    QImage image(cell.file);
    if (image.isNull()) {
      err << "cannot load " << cell.file << "\n";
      return 1;
    }
    const int x = kMargin + cell.column * cellW;
    const int y = kMargin + cell.row * cellH;
    // Nearest neighbour, so every pixel of the image stays a sharp square.
    p.drawImage(QRect(x, y, kImage, kImage), image.scaled(kImage, kImage, Qt::IgnoreAspectRatio,
                                                          Qt::FastTransformation));
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(x - 1, y - 1, kImage + 1, kImage + 1);
    p.setPen(Qt::black);
    p.drawText(QRect(x, y + kImage, kImage, kLabel), Qt::AlignCenter, cell.label);
  }
  p.end();

  if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    err << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
