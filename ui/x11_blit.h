#pragma once
// Areas of an image put straight into an X window through shared memory: the areas
// become the clip of one ShmPutImage of their bounds, two requests and a single write
// to the X connection whatever their number, with no repaint machinery, no round trip
// and nothing allocated per call. Only where the window system is X11 with MIT-SHM 1.2
// (the server makes the segment, attaches it read-only and hands this process a file
// descriptor, so it never works across a network) and the window takes 32-bit pixels in
// the image's own byte layout; elsewhere Create gives nothing, says why, and the caller
// repaints as usual.
//
// The server reads the segment when it gets to the request, not when the request is
// sent, and nothing waits for it: pixels painted into the segment after a put (the next
// tick, when the image is painted there) may be what it picks up, so the window can
// briefly show part of a later tick. Every pixel changed since is put again at the end of
// that tick, so the window always settles on exactly the image.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace tovarin::ui {

class X11Blit {
 public:
  // For the X window `window` (shown) and images of `size`; null when it cannot be done,
  // with `whyNot` set to a short reason.
  static std::unique_ptr<X11Blit> Create(unsigned long window, QSize size, const char** whyNot);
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
  // memory first unless `image` is painted there. The window's child windows clip it.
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
