#pragma once
// The playfield's changes shown through Qt's repaint: the widget is asked to repaint the
// tiles, as one region, and paints them from the surface in its paint event.
#include <QRegion>

#include "ui/playfield_presenter.h"

class QWidget;

namespace tovarin::ui {

class QtRepaintPresenter final : public PlayfieldPresenter {
 public:
  explicit QtRepaintPresenter(QWidget& playfield) : playfield_(playfield) {}
  Road road() const override { return Road::kQt; }
  void show(std::span<const QRect> tiles) override;

 private:
  QWidget& playfield_;
  QRegion region_;
};

}  // namespace tovarin::ui
