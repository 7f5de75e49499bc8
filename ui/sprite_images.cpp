#include "ui/sprite_images.h"

#include <QFile>
#include <QString>

#if __has_include("ui/sprites/sprite_resources.h")
#include "ui/sprites/sprite_resources.h"
#define TOVARIN_INIT_SPRITE_RESOURCES() ::tovarin::ui::InitSpriteResources()
#else
#define TOVARIN_INIT_SPRITE_RESOURCES() ((void)0)
#endif

namespace tovarin::ui {

namespace {

void EnsureResources() {
  static const bool done = [] {
    TOVARIN_INIT_SPRITE_RESOURCES();
    return true;
  }();
  (void)done;
}

QImage LoadSpriteImage(int sprite, const char* kind) {
  const QString path = QStringLiteral(":/sprites/sprite%1_%2.xpm").arg(sprite).arg(QLatin1String(kind));
  QImage image;
  if (!QFile::exists(path) || !image.load(path)) return {};
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

SpriteSet LoadSpriteSet() {
  EnsureResources();
  SpriteSet set;
  for (int i = 0; i < kSpriteCount; ++i) {
    set.draw[i] = LoadSpriteImage(i, "draw");
    set.erase[i] = LoadSpriteImage(i, "erase");
  }
  return set;
}

QIcon NightSkyIcon() {
  EnsureResources();
  const QString path = QStringLiteral(":/sprites/nightsky.xpm");
  if (!QFile::exists(path)) return {};
  return QIcon(path);
}

}  // namespace tovarin::ui
