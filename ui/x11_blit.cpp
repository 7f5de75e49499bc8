#include "ui/x11_blit.h"

#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <cstdlib>
#include <cstring>

#if TOVARIN_HAVE_XCB_SHM
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#endif

namespace tovarin::ui {

#if TOVARIN_HAVE_XCB_SHM

struct X11Blit::Mapping {
  void* address;
  std::size_t bytes;
  ~Mapping() { munmap(address, bytes); }
};

namespace {

// The canvas image holds one reference to the mapping; the last holder unmaps it.
void ReleaseMapping(void* info) { delete static_cast<std::shared_ptr<X11Blit::Mapping>*>(info); }

// A reply freed when it goes out of scope.
template <typename T>
struct Reply {
  T* p;
  ~Reply() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Whether the window's pixels are 32-bit words laid out as in an RGB32 image.
bool TakesRgb32(xcb_connection_t* c, xcb_window_t window, std::uint8_t& depth) {
  Reply<xcb_get_window_attributes_reply_t> attributes{
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)};
  Reply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr)};
  if (!attributes || !geometry || geometry->depth != 24) return false;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const auto wanted = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != wanted) return false;
  bool wordPixels = false;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == 24) wordPixels = f.data->bits_per_pixel == 32;
  if (!wordPixels) return false;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
      if (d.data->depth != 24) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == attributes->visual)
          if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000u &&
              v.data->green_mask == 0x00ff00u && v.data->blue_mask == 0x0000ffu) {
            depth = 24;
            return true;
          }
    }
  return false;
}

}  // namespace

std::unique_ptr<X11Blit> X11Blit::Create(unsigned long window, QSize size, const char** whyNot) {
  const char* unused = nullptr;
  const char*& why = whyNot ? *whyNot : unused;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  why = "the window system is not X11";
  if (!x11 || !window || size.isEmpty()) return nullptr;
  xcb_connection_t* c = x11->connection();
  if (!c || xcb_connection_has_error(c)) return nullptr;
  why = "the X server has no MIT-SHM extension";
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (!shm || !shm->present) return nullptr;
  // Version 1.2 or later: the server hands the memory over as a file descriptor.
  why = "the X server's MIT-SHM is older than 1.2";
  Reply<xcb_shm_query_version_reply_t> version{xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr)};
  if (!version || (version->major_version == 1 && version->minor_version < 2) || version->major_version < 1)
    return nullptr;
  std::unique_ptr<X11Blit> blit(new X11Blit);
  blit->connection_ = c;
  blit->window_ = window;
  blit->size_ = size;
  why = "the window does not take 32-bit RGB pixels";
  if (!TakesRgb32(c, xcb_window_t(blit->window_), blit->depth_)) return nullptr;

  // Read-only for the server: it only ever reads what this process paints.
  why = "the X server made no shared segment for this process (a remote display?)";
  const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
  const std::uint32_t segment = xcb_generate_id(c);
  Reply<xcb_shm_create_segment_reply_t> created{xcb_shm_create_segment_reply(
      c, xcb_shm_create_segment(c, segment, std::uint32_t(bytes), /*read_only=*/1), nullptr)};
  if (!created) return nullptr;
  int* fds = xcb_shm_create_segment_reply_fds(c, created.p);
  if (created->nfd != 1) {
    for (int i = 0; i < created->nfd; ++i) close(fds[i]);
    xcb_shm_detach(c, segment);
    return nullptr;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fds[0], 0);
  close(fds[0]);
  if (memory == MAP_FAILED) {
    why = "the shared segment could not be mapped";
    xcb_shm_detach(c, segment);
    return nullptr;
  }
  blit->segment_ = segment;
  blit->mapping_ = std::shared_ptr<Mapping>(new Mapping{memory, bytes});
  blit->memory_ = static_cast<unsigned char*>(memory);
  blit->canvas_ = QImage(blit->memory_, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32, ReleaseMapping,
                         new std::shared_ptr<Mapping>(blit->mapping_));
  blit->gc_ = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(c, blit->gc_, xcb_window_t(blit->window_), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  why = nullptr;
  return blit;
}

X11Blit::~X11Blit() {
  // The connection goes with the application; after that there is nothing to free on the server.
  if (qGuiApp && connection_ && !xcb_connection_has_error(connection_)) {
    if (gc_) xcb_free_gc(connection_, gc_);
    if (segment_) xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
  }
}

QImage X11Blit::takeCanvas() { return std::move(canvas_); }

void X11Blit::put(const QImage& image, const QRect* rects, int count, QPoint offset) {
  const unsigned char* source = image.constBits();
  const bool inPlace = source == memory_;
  const qsizetype sourceStride = image.bytesPerLine();
  const std::size_t stride = std::size_t(size_.width()) * 4;
  // The server may read these rows only when it gets to the request, by which time the
  // next tick may have painted here: see the header. Whatever it picks up is put again
  // after that tick, so the window settles on exactly the image.
  QRect bounds;
  for (int i = 0; i < count; ++i) {
    const QRect& r = rects[i];
    bounds |= r;
    if (inPlace) continue;
    const std::size_t bytes = std::size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::memcpy(memory_ + y * stride + std::size_t(r.left()) * 4, source + y * sourceStride + r.left() * 4, bytes);
  }
  if (bounds.isEmpty()) return;
  // Two requests however many rectangles: the rectangles as the clip, then their bounds.
  constexpr int kMaxClip = 512;
  xcb_rectangle_t clip[kMaxClip];
  if (count > kMaxClip) {
    count = 1;
    clip[0] = {std::int16_t(bounds.left()), std::int16_t(bounds.top()), std::uint16_t(bounds.width()), std::uint16_t(bounds.height())};
  } else {
    for (int i = 0; i < count; ++i)
      clip[i] = {std::int16_t(rects[i].left()), std::int16_t(rects[i].top()), std::uint16_t(rects[i].width()),
                 std::uint16_t(rects[i].height())};
  }
  xcb_set_clip_rectangles(connection_, XCB_CLIP_ORDERING_UNSORTED, gc_, std::int16_t(offset.x()), std::int16_t(offset.y()),
                          std::uint32_t(count), clip);
  xcb_shm_put_image(connection_, xcb_window_t(window_), gc_, std::uint16_t(size_.width()), std::uint16_t(size_.height()),
                    std::uint16_t(bounds.left()), std::uint16_t(bounds.top()), std::uint16_t(bounds.width()),
                    std::uint16_t(bounds.height()), std::int16_t(bounds.left() + offset.x()),
                    std::int16_t(bounds.top() + offset.y()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  xcb_flush(connection_);
}

#else  // built without the X11 shared-memory headers: always the usual repaint

std::unique_ptr<X11Blit> X11Blit::Create(unsigned long, QSize, const char** whyNot) {
  if (whyNot) *whyNot = "built without the X11 shared-memory headers";
  return nullptr;
}
struct X11Blit::Mapping {};
X11Blit::~X11Blit() = default;
QImage X11Blit::takeCanvas() { return {}; }
void X11Blit::put(const QImage&, const QRect*, int, QPoint) {}

#endif

}  // namespace tovarin::ui
