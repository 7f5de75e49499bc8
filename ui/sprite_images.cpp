/*
 * Loads each sprite's draw and erase pictures from the compiled-in resources as ARGB32 images,
 * turns an image into rows of opaque runs, and loads the night-sky icon. LoadSpriteSet calls
 * LoadSpriteImage once per sprite and kind. MakeSpriteRuns works on any image, including those the
 * set holds.
 */
#include "ui/sprite_images.h"

#include <QFile>
#include <QString>

namespace tovarin::ui {

namespace {

// For sprite 3 and kind "erase" the path is ":/sprites/sprite3_erase.xpm"; a missing file or a
// failed decode both give a null image, which the set keeps as a picture that paints nothing.
QImage LoadSpriteImage(int sprite, const char* kind) {
  const QString path = QStringLiteral(":/sprites/sprite%1_%2.xpm").arg(sprite).arg(QLatin1String(kind));
  QImage image;
  if (!QFile::exists(path) || !image.load(path)) return {};
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

SpriteSet LoadSpriteSet() {
  SpriteSet set;
  for (int i = 0; i < kSpriteCount; ++i) {
    set.draw[i] = LoadSpriteImage(i, "draw");
    set.erase[i] = LoadSpriteImage(i, "erase");
  }
  return set;
}

// A run is a longest stretch of pixels with alpha at least 128. For the alphas 0, 200, 255, 50,
// 130 a row gives runs at x=1 (length 2) and x=4 (length 1).
SpriteRuns MakeSpriteRuns(const QImage& image) {
  SpriteRuns out;
  if (image.isNull()) return out;
  const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  out.null = false;
  out.width = argb.width();
  out.height = argb.height();
  out.rowStart.reserve(std::size_t(out.height) + 1);
  for (int y = 0; y < out.height; ++y) {
    out.rowStart.push_back(int(out.runs.size()));
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < out.width;) {
      if (qAlpha(line[x]) < 128) {
        ++x;
        continue;
      }
      SpriteRuns::Run run;
      run.x = x;
      run.first = int(out.colours.size());
      run.solid = true;
      for (; x < out.width && qAlpha(line[x]) >= 128; ++x) {
        // Alpha is forced to 255, so colours holds only opaque values.
        const QRgb c = line[x] | 0xff000000u;
        // Each later pixel is compared with the run's first colour; one difference clears solid
        // for the whole run.
        if (x > run.x && c != out.colours[std::size_t(run.first)]) run.solid = false;
        out.colours.push_back(c);
      }
      run.length = x - run.x;
      out.runs.push_back(run);
    }
  }
  // A closing entry, height + 1 in all, so rowStart[y + 1] exists even for the last row.
  out.rowStart.push_back(int(out.runs.size()));
  return out;
}

QIcon NightSkyIcon() {
  const QString path = QStringLiteral(":/sprites/nightsky.xpm");
  if (!QFile::exists(path)) return {};
  return QIcon(path);
}

}  // namespace tovarin::ui
