#pragma once
// The client area: shows the playfield surface and sends only changed areas to the screen.
#include <QWidget>
#include <vector>

#include "ui/dirty_tiles.h"
#include "ui/playfield_surface.h"
#include "ui/road_chooser.h"

namespace tovarin::ui {

class PlayfieldWidget : public QWidget, public SurfaceListener {
  Q_OBJECT
 public:
  explicit PlayfieldWidget(PlayfieldSurface& surface, QWidget* parent = nullptr);
  ~PlayfieldWidget() override;

  QSize sizeHint() const override { return {PlayfieldSurface::kSize, PlayfieldSurface::kSize}; }

  // The surface's changes are gathered and go to the screen together, as one region,
  // when this is called (once a tick) rather than one repaint request per ring or sprite,
  // through the presenter the window takes (see RoadChooser): under X11 straight into the
  // window, under Wayland into a subsurface of the window's, elsewhere Qt's repaint.
  void commitChanges();
  // Changed areas not yet handed to the screen.
  const DirtyTiles& pendingChanges() const { return dirty_; }
  // Whether the last changes went straight to the screen (X11 or Wayland shared memory)
  // rather than through Qt's repaint.
  bool putsStraight() const { return wentStraight_; }
  // False on a screen of fewer than 16 bits per pixel, which cannot show the playfield's
  // colours: nothing is painted there at all.
  bool screenCanShow() const;

  void SurfaceChanged(const QRect& area) override;

  // The device pixels each playfield pixel takes at a device pixel ratio: the largest
  // whole number that fits, at least 1 (the playfield is centred in its area when the
  // ratio is not whole).
  static int WholeScale(qreal ratio);

 signals:
  // Once, when the first frame has been painted and handed to the window system.
  void firstFrameShown();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PlayfieldSurface& surface_;
  DirtyTiles dirty_;
  std::vector<QRect> rects_;
  bool painted_ = false;
  bool wentStraight_ = false;
  RoadChooser road_;
};

}  // namespace tovarin::ui
