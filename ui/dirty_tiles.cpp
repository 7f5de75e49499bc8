#include "ui/dirty_tiles.h"

#include <algorithm>
#include <bit>

namespace tovarin::ui {

void DirtyTiles::add(const QRect& area) {
  const int left = std::max(area.left(), 0), right = std::min(area.right(), kSide * kTile - 1);
  const int top = std::max(area.top(), 0), bottom = std::min(area.bottom(), kSide * kTile - 1);
  if (left > right || top > bottom) return;
  const int c0 = left / kTile, c1 = right / kTile;
  // Bits c0 to c1 set; at most kSide (25) bits, so the shift stays below 64.
  const std::uint64_t bits = ((std::uint64_t{1} << (c1 - c0 + 1)) - 1) << c0;
  for (int r = top / kTile, last = bottom / kTile; r <= last; ++r) rows_[r] |= bits;
  any_ = true;
}

void DirtyTiles::clear() {
  rows_.fill(0);
  any_ = false;
}

bool DirtyTiles::marked(int x, int y) const {
  if (x < 0 || y < 0 || x >= kSide * kTile || y >= kSide * kTile) return false;
  return (rows_[y / kTile] >> (x / kTile)) & 1u;
}

int DirtyTiles::rects(std::array<QRect, kMaxRects>& out) const {
  int n = 0;
  for (int r = 0; r < kSide;) {
    const std::uint64_t mask = rows_[r];
    int end = r + 1;
    while (end < kSide && rows_[end] == mask) ++end;
    for (std::uint64_t m = mask; m;) {
      const int from = std::countr_zero(m);
      const int length = std::countr_one(m >> from);
      out[n++] = QRect(from * kTile, r * kTile, length * kTile, (end - r) * kTile);
      m &= length + from >= 64 ? 0 : ~std::uint64_t{0} << (from + length);
    }
    r = end;
  }
  return n;
}

}  // namespace tovarin::ui
