#pragma once
// The client area: shows the playfield surface and sends only changed areas to the screen.
#include <QRegion>
#include <QWidget>
#include <array>
#include <memory>

#include "ui/dirty_tiles.h"
#include "ui/playfield_surface.h"
#include "ui/x11_blit.h"

namespace tovarin::ui {

// Named stand-ins for the barrel and the label, so tools can read them by name. Declared
// properties, set directly: moving the barrel every tick allocates nothing.
class RetainedLine : public QObject {
  Q_OBJECT
  Q_PROPERTY(double x1 MEMBER x1)
  Q_PROPERTY(double y1 MEMBER y1)
  Q_PROPERTY(double x2 MEMBER x2)
  Q_PROPERTY(double y2 MEMBER y2)
 public:
  using QObject::QObject;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class RetainedLabel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text MEMBER text)
 public:
  using QObject::QObject;
  QString text;
};

class PlayfieldWidget : public QWidget, public SurfaceListener {
  Q_OBJECT
 public:
  explicit PlayfieldWidget(PlayfieldSurface& surface, QWidget* parent = nullptr);
  ~PlayfieldWidget() override;

  QSize sizeHint() const override { return {PlayfieldSurface::kSize, PlayfieldSurface::kSize}; }

  // The surface's changes are gathered and go to the screen together, as one region,
  // when this is called (once a tick) rather than one repaint request per ring or sprite.
  // Under X11 they are put straight into the window (see X11Blit), elsewhere Qt repaints them.
  void commitChanges();
  // Changed areas not yet handed to the screen.
  const DirtyTiles& pendingChanges() const { return dirty_; }
  // Whether changes go straight to the window (X11 with shared memory) rather than
  // through Qt's repaint.
  bool putsStraight() const { return blit_ != nullptr; }

  void SurfaceChanged(const QRect& area) override;
  void RetainedElementsChanged() override;

 signals:
  // Once, when the first frame has been painted and handed to the window system.
  void firstFrameShown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void describeRetainedElements();
  bool putStraight(int count);

  PlayfieldSurface& surface_;
  // Named stand-ins for the retained elements, so tools can find them by name.
  RetainedLabel* label1_;
  RetainedLine* line1_;
  QObject* shape1_;
  DirtyTiles dirty_;
  std::array<QRect, DirtyTiles::kMaxRects> rects_;
  QRegion region_;
  bool painted_ = false;
  std::unique_ptr<X11Blit> blit_;
  // The window the straight road was last tried for (it stays closed for a window it failed for).
  WId blitTriedFor_ = 0;
  // Set once the screen has been given pixels Qt's backing store of the window lacks.
  bool storeBehind_ = false;
};

}  // namespace tovarin::ui
