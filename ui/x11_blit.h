#pragma once
// Areas of an image copied straight into an X window through shared memory: one
// request per rectangle and a single write to the X connection, with no repaint
// machinery, no round trip and nothing allocated per call. Only where the window
// system is X11 with the MIT-SHM extension and the window takes 32-bit pixels in the
// image's own byte layout; elsewhere Create gives nothing and the caller repaints as usual.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>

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

  // An RGB32 image of the size given to Create over the memory the server reads, once:
  // an image painted there needs no copying at all. The memory stays as long as the
  // image (or a copy of it) or this object does.
  QImage takeCanvas();

  // Sends `rects` (in the image's coordinates, inside it) of `image` (RGB32, of the size
  // given to Create) to the window, each moved by `offset`; copied into the shared
  // memory first unless `image` is painted there.
  void put(const QImage& image, const QRect* rects, int count, QPoint offset);

  struct Mapping;  // the shared memory as this process sees it

 private:
  X11Blit() = default;

  xcb_connection_t* connection_ = nullptr;
  unsigned long window_ = 0;
  std::uint8_t depth_ = 0;
  std::uint32_t gc_ = 0;
  std::uint32_t segment_ = 0;
  std::shared_ptr<Mapping> mapping_;
  unsigned char* memory_ = nullptr;
  QImage canvas_;
  QSize size_;
};

}  // namespace tovarin::ui
