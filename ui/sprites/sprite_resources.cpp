#include "ui/sprites/sprite_resources.h"

#include <QtCore/qglobal.h>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterSpriteResources() { Q_INIT_RESOURCE(sprites); }

namespace tovarin::ui {

void InitSpriteResources() {
  static std::once_flag once;
  std::call_once(once, RegisterSpriteResources);
}

}  // namespace tovarin::ui
