#pragma once
// The areas of the playfield changed since the screen was last told, kept as a grid of
// 16 x 16 pixel tiles: marking an area is a few bit operations and never allocates, and
// however many rings and sprites a tick paints, the screen gets one region of at most
// a few dozen rectangles.
#include <QRect>
#include <array>
#include <cstdint>

namespace tovarin::ui {

class DirtyTiles {
 public:
  // Big enough that a heavy tick makes a few dozen rectangles, not a hundred; small
  // enough that they cover little more than what changed.
  static constexpr int kTile = 16;
  static constexpr int kSide = 400 / kTile;  // tiles per row and per column

  // Marks every tile the area touches; parts outside the playfield are ignored.
  void add(const QRect& area);
  bool empty() const { return !any_; }
  void clear();

  // Writes the marked tiles as rectangles into `out` and returns how many: rows of
  // tiles with the same marks share one band, and within a band each run of marked
  // tiles is one rectangle. Bands go top to bottom and rectangles left to right
  // without touching, the order QRegion::setRects asks for.
  static constexpr int kMaxRects = kSide * (kSide + 1) / 2;
  int rects(std::array<QRect, kMaxRects>& out) const;

  // Whether the tile holding pixel (x, y) is marked.
  bool marked(int x, int y) const;

 private:
  std::array<std::uint64_t, kSide> rows_{};  // bit c of row r: tile (c, r)
  bool any_ = false;
};

}  // namespace tovarin::ui
