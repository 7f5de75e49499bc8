#pragma once
// The sprite images and the night-sky picture, read from the program's resources.
#include <QIcon>
#include <QImage>
#include <array>
#include <vector>

#include "core/game_state.h"

namespace tovarin::ui {

struct SpriteSet {
  // Draw and erase image of each sprite, 32 x 32, ARGB with the mask in alpha;
  // a null image where a picture is missing, which then paints nothing.
  std::array<QImage, kSpriteCount> draw;
  std::array<QImage, kSpriteCount> erase;
};

SpriteSet LoadSpriteSet();

// A sprite image as the horizontal runs of its opaque pixels (alpha 128 or more), so a
// stamp is a copy or a fill per run instead of a test per pixel.
struct SpriteRuns {
  struct Run {
    int x = 0;          // first pixel of the run in its row
    int length = 0;
    int first = 0;      // index of the run's first colour in colours
    bool solid = false; // every pixel of the run has the same colour
  };
  bool null = true;  // a missing picture: stamps nothing and reports nothing
  int width = 0;
  int height = 0;
  std::vector<Run> runs;      // row by row, left to right
  std::vector<int> rowStart;  // runs of row y are runs[rowStart[y]] up to runs[rowStart[y + 1]]
  std::vector<QRgb> colours;  // opaque colours of every run's pixels, in order
};

SpriteRuns MakeSpriteRuns(const QImage& image);

// The picture of the window and of the program (an empty icon when missing).
QIcon NightSkyIcon();

}  // namespace tovarin::ui
