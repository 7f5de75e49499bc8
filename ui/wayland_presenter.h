#pragma once
// The playfield's changes shown through a Wayland subsurface of the game's own laid over
// the playfield (WaylandBlit), a subsurface of the top-level window's surface.
#include <memory>

#include "ui/playfield_presenter.h"
#include "ui/wayland_blit.h"

class QWidget;

namespace tovarin::ui {

class PlayfieldSurface;

class WaylandPresenter final : public PlayfieldPresenter {
 public:
  // Over the Wayland surface of `window` (the playfield's top-level window); null when it
  // cannot be done there, with `whyNot` set to a short reason.
  static std::unique_ptr<WaylandPresenter> Create(QWidget& playfield, QWidget& window, const PlayfieldSurface& surface,
                                                  const char** whyNot);

  Road road() const override { return Road::kWayland; }
  const void* target() const override { return blit_->parent(); }
  void show(std::span<const QRect> tiles) override;
  void stepAside() override;

 private:
  WaylandPresenter(QWidget& playfield, QWidget& window, const PlayfieldSurface& surface, std::unique_ptr<WaylandBlit> blit)
      : playfield_(playfield), window_(window), surface_(surface), blit_(std::move(blit)) {}

  QWidget& playfield_;
  QWidget& window_;
  const PlayfieldSurface& surface_;
  std::unique_ptr<WaylandBlit> blit_;
};

}  // namespace tovarin::ui
