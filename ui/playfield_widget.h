#pragma once
// The client area: shows the playfield surface and sends only changed areas to the screen.
#include <QLoggingCategory>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <memory>

#include "ui/dirty_tiles.h"
#include "ui/playfield_surface.h"
#include "ui/wayland_blit.h"
#include "ui/x11_blit.h"

class QWindow;

namespace tovarin::ui {

// Which road the playfield's changes take to the screen, and why ("tovarin.road";
// off unless enabled, for example QT_LOGGING_RULES="tovarin.road=true").
Q_DECLARE_LOGGING_CATEGORY(lcRoad)

// Set (to anything but "0") in the environment, they keep the playfield on Qt's repaint
// under X11 and under Wayland.
inline constexpr const char* kNoX11RoadVariable = "TOVARIN_NO_X11_ROAD";
inline constexpr const char* kNoWaylandRoadVariable = "TOVARIN_NO_WAYLAND_ROAD";

class PlayfieldWidget : public QWidget, public SurfaceListener {
  Q_OBJECT
 public:
  explicit PlayfieldWidget(PlayfieldSurface& surface, QWidget* parent = nullptr);
  ~PlayfieldWidget() override;

  QSize sizeHint() const override { return {PlayfieldSurface::kSize, PlayfieldSurface::kSize}; }

  // The surface's changes are gathered and go to the screen together, as one region,
  // when this is called (once a tick) rather than one repaint request per ring or sprite.
  // Under X11 they are put straight into the window (see X11Blit), under Wayland into a
  // subsurface of the window's (see WaylandBlit), elsewhere Qt repaints them.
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
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The road choice (playfield_road.cpp).
  enum class Road { kQt, kX11, kWayland };
  bool putStraight(int count);
  bool putX11(int count, QWidget* host);
  bool putWayland(int count, QWidget* host);
  // Lets go of the subsurface, whose parent surface Qt has let go of or is about to.
  void dropWaylandRoad();
  // Watches the windows the road depends on for exposure and for losing their surface.
  void watch(QWindow* top, QWindow* host);
  // The nearest widget from this one up that has a native window of its own.
  QWidget* nativeHost() const;
  // Whether some other widget is stacked over any part of the playfield.
  bool coveredByWidgets() const;
  // Says (once per change) which road is taken and why; `target` names the window or surface.
  void noteRoad(Road road, const char* reason, const void* target = nullptr);

  PlayfieldSurface& surface_;
  DirtyTiles dirty_;
  std::array<QRect, DirtyTiles::kMaxRects> rects_;
  QRegion region_;
  bool painted_ = false;
  std::unique_ptr<X11Blit> x11_;
  // The window the X11 road was last tried for (it stays closed for a window it failed for).
  WId x11TriedFor_ = 0;
  const char* x11Failure_ = nullptr;
  std::unique_ptr<WaylandBlit> wayland_;
  // Likewise the Wayland surface the Wayland road was last tried for.
  void* waylandTriedFor_ = nullptr;
  const char* waylandFailure_ = nullptr;
  Road lastRoad_ = Road::kQt;
  const char* lastReason_ = nullptr;
  const void* lastTarget_ = nullptr;
  bool wentStraight_ = false;
  // Set once the screen has been given pixels Qt's backing store of the window lacks.
  bool storeBehind_ = false;
  bool x11Off_ = false;
  bool waylandOff_ = false;
  QPointer<QWindow> watched_[2];
};

}  // namespace tovarin::ui
