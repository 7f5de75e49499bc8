#pragma once
// The playfield's changes put straight into an X window through shared memory (X11Blit):
// the playfield's own native window, or its nearest native parent's.
#include <memory>

#include "ui/playfield_presenter.h"
#include "ui/x11_blit.h"

class QWidget;

namespace tovarin::ui {

class PlayfieldSurface;

class X11Presenter final : public PlayfieldPresenter {
 public:
  // Into the native window of `host` (the playfield or a parent of it); null when it cannot
  // be done there, with `whyNot` set to a short reason. The surface paints into the memory
  // the server reads from then on.
  static std::unique_ptr<X11Presenter> Create(QWidget& playfield, QWidget& host, PlayfieldSurface& surface,
                                              const char** whyNot);

  Road road() const override { return Road::kX11; }
  const void* target() const override;
  void show(std::span<const QRect> tiles) override;

 private:
  X11Presenter(QWidget& playfield, QWidget& host, PlayfieldSurface& surface, std::unique_ptr<X11Blit> blit)
      : playfield_(playfield), host_(host), surface_(surface), blit_(std::move(blit)) {}

  QWidget& playfield_;
  QWidget& host_;
  PlayfieldSurface& surface_;
  std::unique_ptr<X11Blit> blit_;
};

}  // namespace tovarin::ui
