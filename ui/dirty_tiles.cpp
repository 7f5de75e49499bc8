/*
 * Records changed areas as one bit per tile and turns those marks back into rectangles. Each row
 * of tiles is packed into 64-bit words. add sets the bits for the tiles an area covers, and clear
 * resets them. rects merges neighbouring rows whose bits are identical into bands, then emits one
 * rectangle per run of marked tiles in each band, clipped to the picture. nextColumn finds runs by
 * scanning for the next set or clear bit.
 */
#include "ui/dirty_tiles.h"

#include <algorithm>
#include <bit>

namespace tovarin::ui {

// Sizes round up to whole tiles: a width of 100 gives 7 columns held in 1 word. An empty size
// gives no rows and no bits.
DirtyTiles::DirtyTiles(QSize size)
    : size_(size.isEmpty() ? QSize() : size),
      columns_(size_.isEmpty() ? 0 : (size_.width() + kTile - 1) / kTile),
      rows_(size_.isEmpty() ? 0 : (size_.height() + kTile - 1) / kTile),
      words_((columns_ + 63) / 64),
      bits_(std::size_t(rows_) * std::size_t(words_), 0) {}

void DirtyTiles::add(const QRect& area) {
  // With an empty size the right edge is -1, so left exceeds right and nothing is marked.
  const int left = std::max(area.left(), 0), right = std::min(area.right(), size_.width() - 1);
  const int top = std::max(area.top(), 0), bottom = std::min(area.bottom(), size_.height() - 1);
  if (left > right || top > bottom) return;
  const int c0 = left / kTile, c1 = right / kTile;
  for (int r = top / kTile, last = bottom / kTile; r <= last; ++r) {
    std::uint64_t* words = bits_.data() + std::size_t(r) * std::size_t(words_);
    for (int w = c0 / 64; w <= c1 / 64; ++w) {
      // Bits from..to of this word; to - from stays below 64, so the shift does too.
      const int from = w == c0 / 64 ? c0 % 64 : 0, to = w == c1 / 64 ? c1 % 64 : 63;
      // Example: from 3 to 5 shifts all ones right by 61, leaving 0b111, then left by 3, setting
      // bits 3 to 5.
      words[w] |= (~std::uint64_t{0} >> (63 - (to - from))) << from;
    }
  }
  any_ = true;
}

void DirtyTiles::clear() {
  std::fill(bits_.begin(), bits_.end(), 0);
  any_ = false;
}

bool DirtyTiles::marked(int x, int y) const {
  if (x < 0 || y < 0 || x >= size_.width() || y >= size_.height()) return false;
  const int c = x / kTile;
  return (row(y / kTile)[c / 64] >> (c % 64)) & 1u;
}

bool DirtyTiles::sameMarks(int a, int b) const { return std::equal(row(a), row(a) + words_, row(b)); }

int DirtyTiles::nextColumn(const std::uint64_t* marks, int from, bool set) const {
  for (int w = from / 64; w < words_; ++w) {
    std::uint64_t word = set ? marks[w] : ~marks[w];
    // Clears the bits of columns before `from` in the first word searched.
    if (w == from / 64) word &= ~std::uint64_t{0} << (from % 64);
    // Unused bits past the last column are zero, so a search for a clear bit finds them; the clamp
    // turns that into columns_.
    if (word) return std::min(w * 64 + std::countr_zero(word), columns_);
  }
  return columns_;
}

int DirtyTiles::rects(std::vector<QRect>& out) const {
  // The vector only grows, so it is never shrunk between calls.
  if (out.size() < std::size_t(maxRects())) out.resize(std::size_t(maxRects()));
  int n = 0;
  for (int r = 0; r < rows_;) {
    int end = r + 1;
    while (end < rows_ && sameMarks(end, r)) ++end;
    const int top = r * kTile, bottom = std::min(end * kTile, size_.height());
    for (int c = nextColumn(row(r), 0, true); c < columns_;) {
      const int stop = nextColumn(row(r), c, false);
      const int left = c * kTile, right = std::min(stop * kTile, size_.width());
      out[std::size_t(n++)] = QRect(left, top, right - left, bottom - top);
      // When the run reached the last column there is nothing left to search in this band.
      c = stop < columns_ ? nextColumn(row(r), stop, true) : columns_;
    }
    r = end;
  }
  return n;
}

}  // namespace tovarin::ui
