#include "ui/sprite_images.h"

#include <QFile>
#include <QString>

#include "ui/sprites/sprite_resources.h"

namespace tovarin::ui {

namespace {

QImage LoadSpriteImage(int sprite, const char* kind) {
  const QString path = QStringLiteral(":/sprites/sprite%1_%2.xpm").arg(sprite).arg(QLatin1String(kind));
  QImage image;
  if (!QFile::exists(path) || !image.load(path)) return {};
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

SpriteSet LoadSpriteSet() {
  InitSpriteResources();
  SpriteSet set;
  for (int i = 0; i < kSpriteCount; ++i) {
    set.draw[i] = LoadSpriteImage(i, "draw");
    set.erase[i] = LoadSpriteImage(i, "erase");
  }
  return set;
}

QIcon NightSkyIcon() {
  InitSpriteResources();
  const QString path = QStringLiteral(":/sprites/nightsky.xpm");
  if (!QFile::exists(path)) return {};
  return QIcon(path);
}

}  // namespace tovarin::ui
