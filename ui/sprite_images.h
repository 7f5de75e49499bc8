#pragma once
// The sprite images and the night-sky picture, read from the program's resources.
#include <QIcon>
#include <QImage>
#include <array>

#include "core/game_state.h"

namespace tovarin::ui {

struct SpriteSet {
  // Draw and erase image of each sprite, 32 x 32, ARGB with the mask in alpha;
  // a null image where a picture is missing, which then paints nothing.
  std::array<QImage, kSpriteCount> draw;
  std::array<QImage, kSpriteCount> erase;
};

SpriteSet LoadSpriteSet();

// The picture of the window and of the program (an empty icon when missing).
QIcon NightSkyIcon();

}  // namespace tovarin::ui
