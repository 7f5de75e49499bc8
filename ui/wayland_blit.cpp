#include "ui/wayland_blit.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstring>

#if TOVARIN_HAVE_WAYLAND_SHM
#include <qpa/qplatformnativeinterface.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#endif

namespace tovarin::ui {

#if TOVARIN_HAVE_WAYLAND_SHM

struct WaylandBlit::Buffer {
  wl_buffer* buffer = nullptr;
  unsigned char* pixels = nullptr;
  // The tiles changed since this buffer last held the whole picture.
  DirtyTiles stale;
  bool busy = false;  // attached and not yet released by the compositor
};

namespace {

struct Globals {
  wl_compositor* compositor = nullptr;
  unsigned int compositorVersion = 0;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
};

void Announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* g = static_cast<Globals*>(data);
  if (!g->compositor && std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // Version 4 damages in buffer coordinates; the older kind is the same here (scale 1).
    g->compositorVersion = version < 4 ? version : 4;
    g->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, g->compositorVersion));
  } else if (!g->subcompositor && std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
    g->subcompositor = static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
  } else if (!g->shm && std::strcmp(interface, wl_shm_interface.name) == 0) {
    g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}
void Removed(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Announced, Removed};

QRect Whole(QSize size) { return QRect(QPoint(0, 0), size); }

}  // namespace

void* WaylandBlit::SurfaceOf(QWindow* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native && window && window->handle() ? native->nativeResourceForWindow("surface", window) : nullptr;
}

std::unique_ptr<WaylandBlit> WaylandBlit::Create(QWindow* window, QSize size, const char** whyNot) {
  const char* unused = nullptr;
  const char*& why = whyNot ? *whyNot : unused;
  why = "the window system is not Wayland";
  if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !window || size.isEmpty())
    return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
  if (!display || wl_display_get_error(display)) return nullptr;
  why = "the window has no Wayland surface";
  void* parent = SurfaceOf(window);
  if (!parent) return nullptr;

  std::unique_ptr<WaylandBlit> blit(new WaylandBlit);
  blit->display_ = display;
  blit->parent_ = parent;
  blit->size_ = size;
  // A queue of our own: Qt's event thread reads the connection and sorts our events into
  // it, but only this class dispatches them, on the thread that puts.
  blit->queue_ = wl_display_create_queue(display);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), blit->queue_);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  Globals globals;
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  const int roundtrip = wl_display_roundtrip_queue(display, blit->queue_);
  wl_registry_destroy(registry);
  blit->compositor_ = globals.compositor;
  blit->compositorVersion_ = globals.compositorVersion;
  blit->subcompositor_ = globals.subcompositor;
  blit->shm_ = globals.shm;
  why = "the compositor could not be asked for its interfaces";
  if (roundtrip < 0) return nullptr;
  why = "the compositor offers no wl_subcompositor";
  if (!blit->subcompositor_) return nullptr;
  why = "the compositor offers no wl_compositor or wl_shm";
  if (!blit->compositor_ || !blit->shm_) return nullptr;

  // One pool for every buffer there may be; pages of buffers never made are never touched.
  why = "no shared memory for the buffers";
  const std::size_t stride = std::size_t(size.width()) * 4;
  const std::size_t one = stride * std::size_t(size.height());
  blit->bytes_ = one * kMaxBuffers;
  const int fd = memfd_create("tovarin-playfield", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, off_t(blit->bytes_)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, blit->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  blit->memory_ = static_cast<unsigned char*>(memory);
  blit->pool_ = wl_shm_create_pool(blit->shm_, fd, int32_t(blit->bytes_));
  close(fd);  // the compositor has its own descriptor once the request is sent
  blit->buffersOwned_.reset(new Buffer[kMaxBuffers]);
  // Tile grids over the picture's size, and room for the most rectangles they can give.
  for (int i = 0; i < kMaxBuffers; ++i) blit->buffersOwned_[i].stale = DirtyTiles(size);
  blit->unshown_ = DirtyTiles(size);
  blit->rects_.resize(std::size_t(blit->unshown_.maxRects()));

  blit->surface_ = wl_compositor_create_surface(blit->compositor_);
  // No input: the pointer and keys keep going to the window beneath. Opaque: the compositor
  // need not draw what lies under it.
  wl_region* region = wl_compositor_create_region(blit->compositor_);
  wl_surface_set_input_region(blit->surface_, region);
  wl_region_add(region, 0, 0, size.width(), size.height());
  wl_surface_set_opaque_region(blit->surface_, region);
  wl_region_destroy(region);
  blit->subsurface_ = wl_subcompositor_get_subsurface(blit->subcompositor_, blit->surface_, static_cast<wl_surface*>(parent));
  blit->unshown_.add(Whole(size));
  wl_display_flush(display);
  why = nullptr;
  return blit;
}

WaylandBlit::~WaylandBlit() {
  // The connection goes with the application; after that there is nothing to free.
  if (!qGuiApp || !display_) return;
  // The surface goes before the buffers it may still show; every object of the queue
  // before the queue.
  if (placing_) wl_callback_destroy(placing_);
  if (subsurface_) wl_subsurface_destroy(subsurface_);
  if (surface_) wl_surface_destroy(surface_);
  for (int i = 0; i < bufferCount_; ++i) wl_buffer_destroy(buffersOwned_[i].buffer);
  if (pool_) wl_shm_pool_destroy(pool_);
  if (shm_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shm_));
  if (subcompositor_) wl_subcompositor_destroy(subcompositor_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (memory_) munmap(memory_, bytes_);
  if (queue_) wl_event_queue_destroy(queue_);
  wl_display_flush(display_);
}

void WaylandBlit::Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

void WaylandBlit::Shown(void* data, wl_callback* callback, unsigned int) {
  auto* blit = static_cast<WaylandBlit*>(data);
  wl_callback_destroy(callback);
  blit->placing_ = nullptr;
  // The window has committed the place with the picture: from now on each put appears on
  // its own commit.
  wl_subsurface_set_desync(blit->subsurface_);
  blit->desync_ = true;
}

WaylandBlit::Buffer* WaylandBlit::freeBuffer() {
  for (int i = 0; i < bufferCount_; ++i)
    if (!buffersOwned_[i].busy) return &buffersOwned_[i];
  // None free: the compositor holds the one shown and lets go of the one before only
  // once another replaces it (a synchronized subsurface's replacement waits for the
  // window's commit). A further buffer, up to a few, costs a copy of the whole picture once.
  if (bufferCount_ == kMaxBuffers) return nullptr;
  static const wl_buffer_listener kListener = {Released};
  Buffer& b = buffersOwned_[bufferCount_];
  const int stride = size_.width() * 4;
  const int offset = bufferCount_ * stride * size_.height();
  b.buffer = wl_shm_pool_create_buffer(pool_, offset, size_.width(), size_.height(), stride, WL_SHM_FORMAT_XRGB8888);
  b.pixels = memory_ + offset;
  b.stale.add(Whole(size_));
  wl_buffer_add_listener(b.buffer, &kListener, &b);
  ++bufferCount_;
  return &b;
}

void WaylandBlit::synchronize() {
  if (desync_) {
    wl_subsurface_set_sync(subsurface_);
    desync_ = false;
  }
  if (placing_) {
    wl_callback_destroy(placing_);
    placing_ = nullptr;
  }
}

void WaylandBlit::placeAt(QPoint offset) {
  // Synchronized, the new place and the picture there appear together at the window's
  // next commit; the frame callback of that commit says when to let go again.
  synchronize();
  wl_subsurface_set_position(subsurface_, offset.x(), offset.y());
  offset_ = offset;
  placed_ = true;
}

bool WaylandBlit::put(const QImage& image, const QRect* rects, int count, QPoint offset) {
  // Releases and the placing callback, read from the connection by Qt's event thread.
  wl_display_dispatch_queue_pending(display_, queue_);
  const bool moved = !placed_ || offset != offset_;
  if (moved) placeAt(offset);
  for (int i = 0; i < count; ++i) {
    unshown_.add(rects[i]);
    for (int b = 0; b < bufferCount_; ++b) buffersOwned_[b].stale.add(rects[i]);
  }
  Buffer* buffer = freeBuffer();
  if (!buffer) {
    // Puts faster than the compositor answers (a busy machine): it let go of a buffer when
    // it took the next one, and the release is on its way. One round trip brings it in;
    // the game does not wait on the compositor otherwise. Should none come (the window's
    // commits held back), the changes wait in every buffer's tiles for the next put:
    // nothing is ever drawn into memory the compositor may be reading.
    wl_display_roundtrip_queue(display_, queue_);
    buffer = freeBuffer();
  }
  if (buffer) {
    // Only the tiles this buffer lacks: those of this tick and of the puts it missed.
    const int n = buffer->stale.rects(rects_);
    buffer->stale.clear();
    const unsigned char* source = image.constBits();
    const qsizetype sourceStride = image.bytesPerLine();
    const std::size_t stride = std::size_t(size_.width()) * 4;
    for (int i = 0; i < n; ++i) {
      const QRect& r = rects_[i];
      const std::size_t bytes = std::size_t(r.width()) * 4;
      for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(buffer->pixels + y * stride + std::size_t(r.left()) * 4, source + y * sourceStride + r.left() * 4, bytes);
    }
    commit(*buffer);
  }
  wl_display_flush(display_);
  // Synchronized, this commit waits for the window's; the callback that ends that may be
  // read only at a later put, and none may come for a while.
  return moved || !desync_;
}

void WaylandBlit::commit(Buffer& buffer) {
  wl_surface_attach(surface_, buffer.buffer, 0, 0);
  const int n = unshown_.rects(rects_);
  for (int i = 0; i < n; ++i) {
    const QRect& r = rects_[i];
    if (compositorVersion_ >= 4)
      wl_surface_damage_buffer(surface_, r.x(), r.y(), r.width(), r.height());
    else
      wl_surface_damage(surface_, r.x(), r.y(), r.width(), r.height());
  }
  unshown_.clear();
  if (!desync_ && !placing_) {
    static const wl_callback_listener kListener = {Shown};
    placing_ = wl_surface_frame(surface_);
    wl_callback_add_listener(placing_, &kListener, this);
  }
  wl_surface_commit(surface_);
  buffer.busy = true;
  mapped_ = true;
}

bool WaylandBlit::hide() {
  if (!mapped_) return false;
  synchronize();
  wl_surface_attach(surface_, nullptr, 0, 0);
  wl_surface_commit(surface_);
  mapped_ = false;
  placed_ = false;
  // Shown again, the whole picture is new to the compositor; and no put tells the buffers
  // what changes meanwhile.
  unshown_.add(Whole(size_));
  for (int b = 0; b < bufferCount_; ++b) buffersOwned_[b].stale.add(Whole(size_));
  wl_display_flush(display_);
  return true;
}

#else  // built without the Wayland client headers: always the usual repaint

struct WaylandBlit::Buffer {};
std::unique_ptr<WaylandBlit> WaylandBlit::Create(QWindow*, QSize, const char** whyNot) {
  if (whyNot) *whyNot = "built without the Wayland client headers";
  return nullptr;
}
void* WaylandBlit::SurfaceOf(QWindow*) { return nullptr; }
WaylandBlit::~WaylandBlit() = default;
bool WaylandBlit::put(const QImage&, const QRect*, int, QPoint) { return false; }
bool WaylandBlit::hide() { return false; }

#endif

}  // namespace tovarin::ui
