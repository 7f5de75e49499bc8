#pragma once
// Areas of an image shown under Wayland through a surface of the program's own: a
// wl_subsurface of the window's surface, placed over the playfield, whose few shared-memory
// buffers this class fills itself. Each put copies only the tiles a free buffer lacks (the
// tiles changed since that buffer was last brought up to date), damages only the tick's
// areas and commits the subsurface alone: no repaint machinery, no copy of the whole
// picture into a fresh buffer each frame, no frame callbacks once placed. Only where the
// window system is Wayland with wl_compositor, wl_subcompositor and wl_shm; elsewhere
// Create gives nothing, says why, and the caller repaints as usual.
//
// The subsurface takes no input (its input region is empty): pointer and keys go to the
// window beneath as before. While it is placed or moved it stays synchronized with the
// window's surface, so its picture and its position appear together at the window's next
// commit (the caller makes the window repaint something then); once the compositor has
// shown it there, it goes desynchronized and each put appears on its own commit.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

#include "ui/dirty_tiles.h"

class QWindow;
struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_shm_pool;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace tovarin::ui {

class WaylandBlit {
 public:
  // Over the Wayland surface of `window` (shown), for images of `size`; null when it cannot
  // be done, with `whyNot` set to a short reason.
  static std::unique_ptr<WaylandBlit> Create(QWindow* window, QSize size, const char** whyNot);
  ~WaylandBlit();
  WaylandBlit(const WaylandBlit&) = delete;
  WaylandBlit& operator=(const WaylandBlit&) = delete;

  // The window's surface as the window system names it now (null when it has none): the
  // blit must be made afresh when this is no longer parent().
  static void* SurfaceOf(QWindow* window);
  void* parent() const { return parent_; }

  // Shows `rects` (in the image's coordinates, inside it) of `image` (RGB32, of the size
  // given to Create) with the image's corner at `offset` in the window surface's
  // coordinates (which include any decorations Qt draws). Returns true when the window's
  // surface must commit for the picture to appear where it belongs (placed or moved
  // lately, the subsurface is still synchronized with it): the caller makes the window
  // repaint a little.
  bool put(const QImage& image, const QRect* rects, int count, QPoint offset);

  // Takes the picture off the screen, together with the window's next commit (which the
  // caller brings about by repainting the area beneath). A later put shows it again.
  // Returns whether it was on the screen.
  bool hide();

  static constexpr int kMaxBuffers = 3;

  struct Buffer;

 private:
  WaylandBlit() = default;
  Buffer* freeBuffer();
  // Back to moving with the window's commits, no longer waiting to be shown.
  void synchronize();
  void placeAt(QPoint offset);
  void commit(Buffer& buffer);
  static void Released(void* data, wl_buffer* buffer);
  static void Shown(void* data, wl_callback* callback, unsigned int time);

  wl_display* display_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  void* parent_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  unsigned int compositorVersion_ = 0;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  wl_shm_pool* pool_ = nullptr;
  wl_callback* placing_ = nullptr;  // asked for at the first commit after a move
  unsigned char* memory_ = nullptr;
  std::size_t bytes_ = 0;
  QSize size_;
  std::unique_ptr<Buffer[]> buffersOwned_;
  int bufferCount_ = 0;
  // Changes no commit has shown yet (a tick with no free buffer leaves them for the next).
  DirtyTiles unshown_;
  std::vector<QRect> rects_;
  QPoint offset_;
  bool placed_ = false;   // the window's surface has been asked to commit at offset_
  bool desync_ = false;
  bool mapped_ = false;
};

}  // namespace tovarin::ui
