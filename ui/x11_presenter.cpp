/*
 * Makes an X11Blit for the host's native window at the surface image's size and has the surface
 * paint into the blit's canvas. Each show then puts the changed tiles, shifted from playfield to
 * host coordinates.
 */
#include "ui/x11_presenter.h"

#include <QWidget>

#include "ui/playfield_surface.h"

namespace tovarin::ui {

std::unique_ptr<X11Presenter> X11Presenter::Create(QWidget& playfield, QWidget& host, PlayfieldSurface& surface,
                                                   const char** whyNot) {
  std::unique_ptr<X11Blit> blit = X11Blit::Create(host.internalWinId(), surface.image().size(), whyNot);
  if (!blit) return nullptr;
  // The surface paints straight into the memory the server reads: nothing to copy.
  surface.paintInto(blit->takeCanvas());
  return std::unique_ptr<X11Presenter>(new X11Presenter(playfield, host, surface, std::move(blit)));
}

const void* X11Presenter::target() const { return reinterpret_cast<const void*>(blit_->window()); }

void X11Presenter::show(std::span<const QRect> tiles) {
  // Tiles are in playfield coordinates. A playfield at (10,20) inside the host moves tile (0,0) to
  // (10,20) in the window, and a playfield that is its own host needs no shift.
  const QPoint offset = &host_ == &playfield_ ? QPoint(0, 0) : playfield_.mapTo(&host_, QPoint(0, 0));
  blit_->put(surface_.image(), tiles.data(), int(tiles.size()), offset);
}

}  // namespace tovarin::ui
