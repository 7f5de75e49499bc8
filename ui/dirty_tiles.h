#pragma once
// The areas of a picture changed since the screen was last told, kept as a grid of
// 16 x 16 pixel tiles over the picture's size: marking an area is a few bit operations and
// never allocates, and however many rings and sprites a tick paints, the screen gets one
// region of at most a few dozen rectangles.
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

namespace tovarin::ui {

class DirtyTiles {
 public:
  // Big enough that a heavy tick makes a few dozen rectangles, not a hundred; small
  // enough that they cover little more than what changed.
  static constexpr int kTile = 16;

  DirtyTiles() = default;
  // Over a picture of `size`; the tiles of the right and bottom edges end where it does.
  explicit DirtyTiles(QSize size);

  QSize size() const { return size_; }

  // Marks every tile the area touches; parts outside the picture are ignored.
  void add(const QRect& area);
  bool empty() const { return !any_; }
  void clear();

  // The most rectangles rects() can write: every band of tiles with every other tile marked.
  int maxRects() const { return rows_ * ((columns_ + 1) / 2); }

  // Writes the marked tiles as rectangles into `out` (grown to maxRects() when smaller,
  // so a vector kept by the caller is allocated once) and returns how many: rows of tiles
  // with the same marks share one band, and within a band each run of marked tiles is one
  // rectangle, cut to the picture. Bands go top to bottom and rectangles left to right
  // without touching, the order QRegion::setRects asks for.
  int rects(std::vector<QRect>& out) const;

  // Whether the tile holding pixel (x, y) is marked.
  bool marked(int x, int y) const;

 private:
  const std::uint64_t* row(int r) const { return bits_.data() + std::size_t(r) * std::size_t(words_); }
  bool sameMarks(int a, int b) const;
  // The first column from `from` on whose mark is `set`, or columns_ when there is none.
  int nextColumn(const std::uint64_t* row, int from, bool set) const;

  QSize size_;
  int columns_ = 0;
  int rows_ = 0;
  int words_ = 0;                    // 64-bit words per row of tiles
  std::vector<std::uint64_t> bits_;  // bit c % 64 of word c / 64 of row r: tile (c, r)
  bool any_ = false;
};

}  // namespace tovarin::ui
