#include "ui/wayland_presenter.h"

#include <QWidget>
#include <QWindow>

#include "ui/playfield_surface.h"

namespace tovarin::ui {

std::unique_ptr<WaylandPresenter> WaylandPresenter::Create(QWidget& playfield, QWidget& window,
                                                           const PlayfieldSurface& surface, const char** whyNot) {
  std::unique_ptr<WaylandBlit> blit = WaylandBlit::Create(window.windowHandle(), surface.image().size(), whyNot);
  if (!blit) return nullptr;
  return std::unique_ptr<WaylandPresenter>(new WaylandPresenter(playfield, window, surface, std::move(blit)));
}

void WaylandPresenter::show(std::span<const QRect> tiles) {
  // In the surface's coordinates, which include the decorations Qt draws around a window.
  const QMargins frame = window_.windowHandle()->frameMargins();
  const QPoint offset = playfield_.mapTo(&window_, QPoint(0, 0)) + QPoint(frame.left(), frame.top());
  // A new place, and the picture while synchronized, take effect when the window's surface
  // commits: a repaint of one pixel (the same pixel as the playfield's) makes Qt commit it.
  if (blit_->put(surface_.image(), tiles.data(), int(tiles.size()), offset)) playfield_.update(QRect(0, 0, 1, 1));
}

void WaylandPresenter::stepAside() {
  // Qt's repaint shows the playfield again, and the subsurface must not hide it.
  if (blit_->hide()) playfield_.update();
}

}  // namespace tovarin::ui
