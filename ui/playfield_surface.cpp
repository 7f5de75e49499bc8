/*
 * Keeps the playfield as a 400 x 400 RGB32 image that the game's bullet and sprite calls write
 * into directly, and reports each touched rectangle to the listener. Rings come from a
 * midpoint-circle offset table built at compile time, and sprites from per-row run lists. The
 * disc, barrel and label are kept as state and painted only by RepaintArea, which fills an area
 * with background and then paints them in that order. SetBarrelEnd and SetAmmoLabel repaint just
 * what they change, so any bullet or sprite pixels there are lost.
 */
#include "ui/playfield_surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "ui/fonts/fonts.h"

namespace tovarin::ui {

namespace {

constexpr QRect kBounds{0, 0, PlayfieldSurface::kSize, PlayfieldSurface::kSize};
constexpr double kLabelPoints = 14.25;
constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The ring of radius 5 as fixed pixel offsets: the midpoint circle, so draw and
// erase always touch exactly the same 28 pixels.
struct RingPattern {
  std::array<QPoint, 64> offsets{};
  int count = 0;
};

// Walks one octant and mirrors each point into all eight; add skips duplicates, because the axis
// and diagonal points repeat under mirroring, which keeps the count at 28.
constexpr RingPattern MakeRing(int r) {
  RingPattern ring;
  auto add = [&ring](int dx, int dy) {
    for (int i = 0; i < ring.count; ++i)
      if (ring.offsets[i].x() == dx && ring.offsets[i].y() == dy) return;
    ring.offsets[ring.count++] = QPoint(dx, dy);
  };
  int x = 0, y = r, d = 1 - r;
  while (x <= y) {
    for (int sx : {1, -1})
      for (int sy : {1, -1}) {
        add(sx * x, sy * y);
        add(sx * y, sy * x);
      }
    ++x;
    // d is the midpoint decision value: negative keeps y, otherwise y steps inward toward the
    // centre.
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      --y;
      d += 2 * (x - y) + 1;
    }
  }
  return ring;
}

constexpr RingPattern kRing = MakeRing(5);
static_assert(kRing.count == 28);

// The same offsets as distances in the image's pixel array, in memory order so that
// neighbouring pixels of a row are written one after the other.
constexpr std::array<int, 28> MakeRingSteps() {
  std::array<int, 28> steps{};
  for (int i = 0; i < 28; ++i)
    steps[i] = kRing.offsets[i].y() * PlayfieldSurface::kSize + kRing.offsets[i].x();
  // Insertion sort at compile time. Since |dx| is at most 5, the sort orders by row first, then by
  // column.
  for (int i = 1; i < 28; ++i)
    for (int j = i; j > 0 && steps[j - 1] > steps[j]; --j) std::swap(steps[j - 1], steps[j]);
  return steps;
}
constexpr std::array<int, 28> kRingSteps = MakeRingSteps();

QRgb ToQRgb(Rgb c) { return qRgb(c.r, c.g, c.b); }

// The part of the playfield a w x h box at (x, y) covers, as QRect's & would give it,
// without a call into the library for each of the hundreds of items a tick draws.
QRect OnField(int x, int y, int w, int h) {
  // Example: x = -3, w = 11 gives left 0 and right 7. A box wholly off the field gives an empty
  // rect.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + w - 1, PlayfieldSurface::kSize - 1);
  const int bottom = std::min(y + h - 1, PlayfieldSurface::kSize - 1);
  if (left > right || top > bottom) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

PlayfieldSurface::PlayfieldSurface(SpriteSet sprites)
    : image_(kSize, kSize, QImage::Format_RGB32),
      labelFont_(GothicFont(kLabelPoints)),
      labelGlyphs_(labelFont_, kLabelBox.size(), kLabelFlags) {
  // Fills labelGlyphs_ before the full repaint below copies the label image.
  setLabelText(u"残り弾：");
  static_assert(kStride * sizeof(QRgb) == kSize * 4);
  Q_ASSERT(image_.bytesPerLine() == kStride * int(sizeof(QRgb)));
  for (int n = 0; n < kSpriteCount; ++n) {
    drawRuns_[n] = MakeSpriteRuns(sprites.draw[n]);
    eraseRuns_[n] = MakeSpriteRuns(sprites.erase[n]);
  }
  // No listener can be set yet, so this first full paint notifies nobody.
  RepaintArea(kBounds);
}

void PlayfieldSurface::changed(const QRect& area) {
  if (listener_ && !area.isEmpty()) listener_->SurfaceChanged(area);
}

void PlayfieldSurface::Ring(float x, float y, QRgb colour) {
  int cx = 0, cy = 0;
  if (!PixelOf(x, cx) || !PixelOf(y, cy)) return;
  const QRect area = OnField(cx - 5, cy - 5, 11, 11);
  if (area.isEmpty()) return;
  // Forces full alpha, so a ring drawn in any colour is opaque.
  colour |= 0xff000000u;
  QRgb* const bits = pixels();
  // The fast path applies only when the whole 11 x 11 box lies on the field, so every precomputed
  // step stays inside the image.
  if (area.width() == 11 && area.height() == 11) {
    QRgb* const centre = bits + cy * kStride + cx;
    for (const int step : kRingSteps) centre[step] = colour;
  } else {
    // Clipped case: only offsets inside the visible part are written. For a centre at x = 2, dx0 =
    // -2, so offsets at dx -5..-3 are skipped.
    const int dx0 = area.left() - cx, dx1 = area.right() - cx;
    const int dy0 = area.top() - cy, dy1 = area.bottom() - cy;
    for (int i = 0; i < kRing.count; ++i) {
      const int dx = kRing.offsets[i].x(), dy = kRing.offsets[i].y();
      if (dx < dx0 || dx > dx1 || dy < dy0 || dy > dy1) continue;
      bits[(cy + dy) * kStride + cx + dx] = colour;
    }
  }
  changed(area);
}

void PlayfieldSurface::DrawBullet(float x, float y) { Ring(x, y, kOutlineColour); }

void PlayfieldSurface::EraseBullet(float x, float y, Rgb colour) { Ring(x, y, ToQRgb(colour)); }

void PlayfieldSurface::DrawSprite(int sprite, float x, float y) {
  if (sprite < 0 || sprite >= kSpriteCount) return;
  stamp(drawRuns_[sprite], x, y);
}

void PlayfieldSurface::EraseSprite(int sprite, float x, float y) {
  if (sprite < 0 || sprite >= kSpriteCount) return;
  stamp(eraseRuns_[sprite], x, y);
}

void PlayfieldSurface::stamp(const SpriteRuns& src, float x, float y) {
  // src.null marks a sprite that has nothing to draw.
  if (src.null) return;
  int cx = 0, cy = 0;
  if (!PixelOf(x, cx) || !PixelOf(y, cy)) return;
  const QRect target(cx - kSpriteHalf, cy - kSpriteHalf, src.width, src.height);
  const QRect area = OnField(target.x(), target.y(), src.width, src.height);
  if (area.isEmpty()) return;
  QRgb* const bits = pixels();
  const int left = area.left(), end = area.right() + 1;
  for (int py = area.top(); py <= area.bottom(); ++py) {
    QRgb* const line = bits + py * kStride;
    const int row = py - target.top();
    // rowStart[row] up to rowStart[row + 1] indexes this row's runs, so rows that are clipped away
    // are never visited.
    for (int i = src.rowStart[row], last = src.rowStart[row + 1]; i < last; ++i) {
      const SpriteRuns::Run& run = src.runs[i];
      int from = target.left() + run.x;
      const int to = std::min(from + run.length, end);
      int skip = 0;
      // A run cut on the left skips its first pixels. Example: target.left -4 and run.x 1 give
      // from -3; skip becomes 3, and copying starts at colours[first + 3]. A solid run ignores
      // skip because all its pixels share colours[first].
      if (from < left) {
        skip = left - from;
        from = left;
      }
      // The run lies entirely beyond the left or the right edge.
      if (from >= to) continue;
      if (run.solid)
        std::fill(line + from, line + to, src.colours[run.first]);
      else
        std::memcpy(line + from, src.colours.data() + run.first + skip, std::size_t(to - from) * sizeof(QRgb));
    }
  }
  changed(area);
}

QRect PlayfieldSurface::BarrelArea(QPointF end) {
  // A non-finite end has no area, so paintBarrel then draws nothing.
  if (!std::isfinite(end.x()) || !std::isfinite(end.y())) return {};
  const double x0 = std::min(kBarrelFixedEnd.x(), end.x()), x1 = std::max(kBarrelFixedEnd.x(), end.x());
  const double y0 = std::min(kBarrelFixedEnd.y(), end.y()), y1 = std::max(kBarrelFixedEnd.y(), end.y());
  // Pixels whose centres lie within one pixel of the line: one pixel of margin each way.
  const double left = std::clamp(std::floor(x0) - 1.0, -1.0, double(kSize));
  const double top = std::clamp(std::floor(y0) - 1.0, -1.0, double(kSize));
  const double right = std::clamp(std::floor(x1) + 1.0, -1.0, double(kSize));
  const double bottom = std::clamp(std::floor(y1) + 1.0, -1.0, double(kSize));
  // Clamping to [-1, kSize] before the int conversion keeps far or huge coordinates from
  // overflowing int; the & then removes the margin that falls off the field.
  return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom))) & kBounds;
}

void PlayfieldSurface::SetBarrelEnd(float x, float y) {
  QPointF end(x, y);
  if (std::isfinite(end.x()) && std::isfinite(end.y())) {
    // Keep a far-off end's direction but bring it within reach of whole-pixel arithmetic.
    const QPointF d = end - kBarrelFixedEnd;
    const double reach = std::max(std::abs(d.x()), std::abs(d.y()));
    // Scales the vector so its larger component is exactly kFarAway, keeping its direction.
    if (reach > kFarAway) end = kBarrelFixedEnd + d * (kFarAway / reach);
  }
  // Unchanged ends cost nothing; otherwise the old and new areas are both repainted, which clears
  // the old barrel and redraws the disc and label under it.
  if (end.x() == barrelEnd_.x() && end.y() == barrelEnd_.y()) return;
  const QRect before = BarrelArea(barrelEnd_);
  barrelEnd_ = end;
  RepaintArea(before | BarrelArea(barrelEnd_));
}

void PlayfieldSurface::SetAmmoLabel(const std::string& text) {
  // UTF-8 never takes fewer bytes than UTF-16 takes units, so a text that fits in bytes fits.
  if (text.size() <= labelScratch_.size()) {
    // Decodes into fixed scratch storage, so an ordinary count update allocates nothing.
    QChar* const end = utf8_.appendToBuffer(labelScratch_.data(), QByteArrayView(text.data(), qsizetype(text.size())));
    const QStringView t(labelScratch_.data(), end);
    // An identical text skips the label repaint entirely.
    if (t == labelText()) return;
    setLabelText(t);
  } else {
    const QString t = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (t == labelText()) return;
    setLabelText(t);
  }
  RepaintArea(kLabelBox);
}

void PlayfieldSurface::setLabelText(QStringView text) {
  if (text.size() <= qsizetype(labelChars_.size())) {
    std::copy(text.begin(), text.end(), labelChars_.begin());
    labelLength_ = text.size();
  } else {
    labelLong_ = text.toString();
    // -1 tells labelText() to read labelLong_ instead of labelChars_.
    labelLength_ = -1;
  }
  // Glyphs are rendered once here; paintLabel only copies them.
  labelGlyphs_.render(labelText());
}

void PlayfieldSurface::paintInto(QImage canvas) {
  // A canvas of any other shape is ignored, and painting stays in the current image.
  if (canvas.size() != image_.size() || canvas.format() != image_.format() || canvas.bytesPerLine() != image_.bytesPerLine())
    return;
  // Equal bytesPerLine lets the whole image be copied in one block.
  std::memcpy(canvas.bits(), image_.constBits(), std::size_t(image_.sizeInBytes()));
  // The same resolution, so the label's text keeps its size in pixels.
  canvas.setDotsPerMeterX(image_.dotsPerMeterX());
  canvas.setDotsPerMeterY(image_.dotsPerMeterY());
  // From here on, pixels() and every paint write into the canvas's memory.
  image_ = std::move(canvas);
}

void PlayfieldSurface::RepaintArea(const QRect& requested) {
  // Any requested area is cut to the field, so callers may pass rects that stick out.
  const QRect area = requested & kBounds;
  if (area.isEmpty()) return;
  QRgb* const bits = pixels();
  for (int py = area.top(); py <= area.bottom(); ++py) {
    QRgb* const line = bits + py * kStride;
    std::fill(line + area.left(), line + area.right() + 1, kBackgroundColour);
  }
  // The order matters: the label is painted last and covers anything else inside kLabelBox.
  paintDisc(area);
  paintBarrel(area);
  paintLabel(area);
  changed(area);
}

void PlayfieldSurface::paintDisc(const QRect& clip) {
  const QRect area = clip & kDiscBox;
  const double cx = kDiscBox.x() + kDiscBox.width() / 2.0;
  const double cy = kDiscBox.y() + kDiscBox.height() / 2.0;
  const double r = kDiscBox.width() / 2.0;
  QRgb* const bits = pixels();
  for (int py = area.top(); py <= area.bottom(); ++py) {
    QRgb* const line = bits + py * kStride;
    for (int px = area.left(); px <= area.right(); ++px) {
      const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
      const double d2 = dx * dx + dy * dy;
      // Pixel centres more than r from the centre stay background. With kDiscBox, cx = cy = 200
      // and r = 10.
      if (d2 > r * r) continue;
      // The outermost pixel-wide band is outline. Example: pixel (190, 200) has d2 = 90.5, which
      // lies between 81 and 100, so it is outline.
      line[px] = d2 > (r - 1.0) * (r - 1.0) ? kOutlineColour : kDiscColour;
    }
  }
}

void PlayfieldSurface::paintBarrel(const QRect& clip) {
  const QRect area = clip & BarrelArea(barrelEnd_);
  if (area.isEmpty()) return;
  const double ax = kBarrelFixedEnd.x(), ay = kBarrelFixedEnd.y();
  const double vx = barrelEnd_.x() - ax, vy = barrelEnd_.y() - ay;
  const double len2 = vx * vx + vy * vy;
  // A barrel of zero length draws nothing, which also avoids the divisions implied by the tests
  // below.
  if (len2 == 0.0) return;
  // A 2-pixel pen with flat ends: every pixel whose centre lies less than one
  // pixel from the segment, between its two ends.
  QRgb* const bits = pixels();
  for (int py = area.top(); py <= area.bottom(); ++py) {
    QRgb* const line = bits + py * kStride;
    for (int px = area.left(); px <= area.right(); ++px) {
      const double wx = px + 0.5 - ax, wy = py + 0.5 - ay;
      const double along = wx * vx + wy * vy;
      // along is the projection times the length, so 0..len2 keeps the pixel between the two ends
      // and leaves both ends flat.
      if (along < 0.0 || along > len2) continue;
      const double cross = wx * vy - wy * vx;
      // cross / length is the perpendicular distance, so cross² < len2 means a distance under one
      // pixel. Example: v = (0, -40), w = (0.5, -10.5) gives cross = -20 and 400 < 1600, so the
      // pixel is painted. At w.x = 1.5, 3600 fails.
      if (cross * cross < len2) line[px] = kBarrelColour;
    }
  }
}

void PlayfieldSurface::paintLabel(const QRect& clip) {
  // The label's text in black on white, drawn when it was set: copied, as the window
  // paints a label over the background just filled.
  const QRect area = clip & kLabelBox;
  if (area.isEmpty()) return;
  const QImage& label = labelGlyphs_.image();
  QRgb* const bits = pixels();
  for (int py = area.top(); py <= area.bottom(); ++py) {
    // Rows and columns of the label image are counted from kLabelBox's corner.
    const auto* from = reinterpret_cast<const QRgb*>(label.constScanLine(py - kLabelBox.top())) + (area.left() - kLabelBox.left());
    std::memcpy(bits + py * kStride + area.left(), from, std::size_t(area.width()) * sizeof(QRgb));
  }
}

}  // namespace tovarin::ui
