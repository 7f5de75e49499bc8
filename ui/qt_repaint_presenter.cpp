#include "ui/qt_repaint_presenter.h"

#include <QWidget>

#include "ui/playfield_widget.h"

namespace tovarin::ui {

void QtRepaintPresenter::show(std::span<const QRect> tiles) {
  if (tiles.empty()) return;
  const qreal ratio = playfield_.devicePixelRatioF();
  if (ratio != PlayfieldWidget::WholeScale(ratio)) {
    playfield_.update();  // the playfield does not lie where the changed areas' logical places are
  } else if (tiles.size() == 1) {
    playfield_.update(tiles[0]);
  } else {
    region_.setRects(tiles.data(), int(tiles.size()));
    playfield_.update(region_);
  }
}

}  // namespace tovarin::ui
