#pragma once
// Looks for a playfield frame inside a capture of the whole screen, pixel for pixel
// (colours only: the capture's alpha byte says nothing about what is shown).
#include <QImage>
#include <QRect>
#include <QString>
#include <limits>

namespace tovarin::wltest {

struct FrameSearch {
  bool found = false;
  QPoint at{-1, -1};  // where it was found, or the nearest place (-1, -1 when none)
  int differ = 0;     // pixels that differ at the nearest place
  QRect box;          // their bounds, in the frame's coordinates
  QString describe(const QImage& capture, const QImage& frame) const {
    if (found) return QStringLiteral("found %1 %2").arg(at.x()).arg(at.y());
    if (at.x() < 0)
      return QStringLiteral("not found: no row of the %1x%2 frame appears in the %3x%4 capture")
          .arg(frame.width()).arg(frame.height()).arg(capture.width()).arg(capture.height());
    return QStringLiteral("nearest at %1 %2: %3 pixels differ, within x %4-%5, y %6-%7 of the frame")
        .arg(at.x()).arg(at.y()).arg(differ).arg(box.left()).arg(box.right()).arg(box.top()).arg(box.bottom());
  }
};

namespace detail {
inline bool RowMatches(const QImage& capture, const QImage& frame, int x, int y, int row) {
  const auto* a = reinterpret_cast<const QRgb*>(capture.constScanLine(y + row)) + x;
  const auto* b = reinterpret_cast<const QRgb*>(frame.constScanLine(row));
  for (int i = 0; i < frame.width(); ++i)
    if ((a[i] ^ b[i]) & 0xFFFFFF) return false;
  return true;
}
inline int Differences(const QImage& capture, const QImage& frame, int x, int y, QRect& box) {
  int count = 0;
  for (int row = 0; row < frame.height(); ++row) {
    const auto* a = reinterpret_cast<const QRgb*>(capture.constScanLine(y + row)) + x;
    const auto* b = reinterpret_cast<const QRgb*>(frame.constScanLine(row));
    for (int i = 0; i < frame.width(); ++i)
      if ((a[i] ^ b[i]) & 0xFFFFFF) {
        ++count;
        box |= QRect(i, row, 1, 1);
      }
  }
  return count;
}
}  // namespace detail

// Both images RGB32. Places where one of five spread rows matches whole are candidates;
// the frame is found where every pixel matches, else the candidate with the fewest
// differences is named.
inline FrameSearch FindFrame(const QImage& capture, const QImage& frame) {
  FrameSearch s;
  const int rows[] = {0, frame.height() / 4, frame.height() / 2, frame.height() * 3 / 4, frame.height() - 1};
  int best = std::numeric_limits<int>::max();
  for (int y = 0; y + frame.height() <= capture.height(); ++y)
    for (int x = 0; x + frame.width() <= capture.width(); ++x) {
      bool candidate = false;
      for (int row : rows) candidate = candidate || detail::RowMatches(capture, frame, x, y, row);
      if (!candidate) continue;
      QRect box;
      const int differ = detail::Differences(capture, frame, x, y, box);
      if (differ == 0) {
        s.found = true;
        s.at = QPoint(x, y);
        s.differ = 0;
        s.box = QRect();
        return s;
      }
      if (differ < best) best = differ, s.at = QPoint(x, y), s.differ = differ, s.box = box;
    }
  return s;
}

}  // namespace tovarin::wltest
