#pragma once
// Areas of an image copied straight into an X window through shared memory: one
// request per rectangle and a single write to the X connection, with no repaint
// machinery, no round trip and nothing allocated per call. Only where the window
// system is X11 with the MIT-SHM extension and the window takes 32-bit pixels in the
// image's own byte layout; elsewhere Create gives nothing and the caller repaints as usual.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>

class QImage;
class QWindow;
struct xcb_connection_t;

namespace tovarin::ui {

class X11Blit {
 public:
  // For `window` (a shown top-level window) and images of `size`; null when it cannot be done.
  static std::unique_ptr<X11Blit> Create(QWindow* window, QSize size);
  ~X11Blit();
  X11Blit(const X11Blit&) = delete;
  X11Blit& operator=(const X11Blit&) = delete;

  // The window it was made for; it must be made afresh when the window is.
  unsigned long window() const { return window_; }

  // Copies `rects` (in the image's coordinates, inside it) of `image` (RGB32, of the
  // size given to Create) to the window, each moved by `offset`.
  void put(const QImage& image, const QRect* rects, int count, QPoint offset);

 private:
  X11Blit() = default;

  xcb_connection_t* connection_ = nullptr;
  unsigned long window_ = 0;
  std::uint8_t depth_ = 0;
  std::uint32_t gc_ = 0;
  std::uint32_t segment_ = 0;
  unsigned char* memory_ = nullptr;
  std::size_t bytes_ = 0;
  QSize size_;
};

}  // namespace tovarin::ui
