// The road the playfield's changes take to the screen: straight into the X11 window,
// into the game's own Wayland subsurface, or through Qt's repaint; and what makes the
// game leave a road or come back to it.
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include "ui/playfield_widget.h"

namespace tovarin::ui {

Q_LOGGING_CATEGORY(lcRoad, "tovarin.road", QtWarningMsg)

QWidget* PlayfieldWidget::nativeHost() const {
  QWidget* w = const_cast<PlayfieldWidget*>(this);
  while (w && !w->internalWinId()) w = w->isWindow() ? nullptr : w->parentWidget();
  return w;
}

bool PlayfieldWidget::coveredByWidgets() const {
  for (const QObject* o : children())
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isVisible() && !static_cast<const QWidget*>(o)->isWindow())
      return true;
  // Siblings later in a parent's list of children are stacked above.
  const QWidget* w = this;
  while (!w->isWindow() && w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    const QRect mine(mapTo(parent, QPoint(0, 0)), size());
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
      const QObject* o = siblings[i];
      if (!o->isWidgetType()) continue;
      const auto* sibling = static_cast<const QWidget*>(o);
      if (sibling->isVisible() && !sibling->isWindow() && sibling->geometry().intersects(mine)) return true;
    }
    w = parent;
  }
  return false;
}

void PlayfieldWidget::noteRoad(Road road, const char* reason, const void* target) {
  if (road == lastRoad_ && reason == lastReason_ && target == lastTarget_) return;
  lastRoad_ = road;
  lastReason_ = reason;
  lastTarget_ = target;
  switch (road) {
    case Road::kX11:
      qCInfo(lcRoad, "X11 road: put through shared memory into window 0x%lx (%s)", static_cast<unsigned long>(quintptr(target)),
             reason);
      break;
    case Road::kWayland:
      qCInfo(lcRoad, "Wayland road: shared-memory buffers of a subsurface over surface %p (%s)", target, reason);
      break;
    case Road::kQt:
      qCInfo(lcRoad, "Qt's repaint: %s", reason);
      break;
  }
}

// Qt's repaint of a few dozen rectangles costs far more than the pixels: an update
// request posted and dispatched, the paint machinery, under X11 a round trip to the server
// before every paint into the shared backing store, under Wayland a copy of the whole window
// into a fresh buffer for every frame. On the straight roads only the changed areas travel,
// with no paint event (see X11Blit and WaylandBlit).
bool PlayfieldWidget::putStraight(int count) {
  QWindow* top = window()->windowHandle();
  if (!top || !top->isExposed() || !isVisible() || !updatesEnabled()) {
    dropWaylandRoad();
    // Nothing is shown yet (or any more), so no road is taken: the choice is said once
    // the window is exposed, and said again when it is shown after being hidden.
    lastReason_ = nullptr;
    lastTarget_ = nullptr;
    return false;
  }
  const QString system = QGuiApplication::platformName();
  const bool x11 = system == QLatin1String("xcb");
  if (!x11 && !system.startsWith(QLatin1String("wayland"))) {
    noteRoad(Road::kQt, "the window system is neither X11 nor Wayland");
    return false;
  }
  if (x11 ? x11Off_ : waylandOff_) {
    noteRoad(Road::kQt, x11 ? "the X11 road is turned off by TOVARIN_NO_X11_ROAD"
                            : "the Wayland road is turned off by TOVARIN_NO_WAYLAND_ROAD");
    return false;
  }
  // Into the playfield's own native window when it has one, else its nearest native
  // parent's: putting into a parent would be clipped away by (or lie under) the playfield's window.
  QWidget* host = nativeHost();
  const char* why = nullptr;
  if (top->devicePixelRatio() != 1.0)
    why = "the screen is scaled: Qt enlarges the playfield";
  else if (coveredByWidgets())
    why = "a widget lies over the playfield";
  else if (surface_.image().format() != QImage::Format_RGB32)
    why = "the playfield is not a 32-bit picture";
  else if (!host)
    why = "no native window";
  if (why) {
    // Qt's repaint shows the playfield again, and the subsurface must not hide it.
    if (wayland_ && wayland_->hide()) update();
    noteRoad(Road::kQt, why);
    return false;
  }
  const bool straight = x11 ? putX11(count, host) : putWayland(count, host);
  if (straight) {
    storeBehind_ = true;
    // The backing store no longer holds what the window shows here; when the window
    // system asks for an area again, it must be painted from the surface first.
    watch(top, host->windowHandle());
  }
  return straight;
}

bool PlayfieldWidget::putX11(int count, QWidget* host) {
  const QImage& image = surface_.image();
  const WId target = host->internalWinId();
  if (!x11_ || x11_->window() != target) {
    if (x11TriedFor_ == target) {
      noteRoad(Road::kQt, x11Failure_);
      return false;
    }
    x11TriedFor_ = target;
    x11_ = X11Blit::Create(target, image.size(), &x11Failure_);
    if (!x11_) {
      noteRoad(Road::kQt, x11Failure_);
      return false;
    }
    // The surface paints straight into the memory the server reads: nothing to copy.
    surface_.paintInto(x11_->takeCanvas());
  }
  noteRoad(Road::kX11, host == this ? "the playfield's own window" : "the playfield's nearest native parent",
           reinterpret_cast<const void*>(target));
  x11_->put(image, rects_.data(), count, host == this ? QPoint(0, 0) : mapTo(host, QPoint(0, 0)));
  return true;
}

bool PlayfieldWidget::putWayland(int count, QWidget* host) {
  // Qt shows a native child window through a subsurface of its own, which it may leave
  // unmapped or behind (Qt 6.4 does): one laid on it would not show for sure.
  if (!host->isWindow()) {
    if (wayland_ && wayland_->hide()) update();
    noteRoad(Road::kQt, "the playfield lies in a native child window");
    return false;
  }
  QWindow* hostWindow = host->windowHandle();
  void* parent = WaylandBlit::SurfaceOf(hostWindow);
  if (!parent) {
    noteRoad(Road::kQt, "the window has no Wayland surface yet");
    return false;
  }
  if (!wayland_ || wayland_->parent() != parent) {
    wayland_.reset();  // made for a surface Qt has since replaced
    if (waylandTriedFor_ == parent) {
      noteRoad(Road::kQt, waylandFailure_);
      return false;
    }
    waylandTriedFor_ = parent;
    wayland_ = WaylandBlit::Create(hostWindow, surface_.image().size(), &waylandFailure_);
    if (!wayland_) {
      noteRoad(Road::kQt, waylandFailure_);
      return false;
    }
  }
  // In the surface's coordinates, which include the decorations Qt draws around a window.
  const QMargins frame = hostWindow->frameMargins();
  const QPoint offset = mapTo(host, QPoint(0, 0)) + QPoint(frame.left(), frame.top());
  noteRoad(Road::kWayland, "the window's surface", parent);
  // A new place, and the picture while synchronized, take effect when the window's surface
  // commits: a repaint of one pixel (the same pixel as the playfield's) makes Qt commit it.
  if (wayland_->put(surface_.image(), rects_.data(), count, offset)) update(QRect(0, 0, 1, 1));
  return true;
}

void PlayfieldWidget::dropWaylandRoad() {
  // The window's surface is gone or going: the subsurface goes with it, and the next
  // surface is tried afresh (it may even lie at the same address).
  waylandTriedFor_ = nullptr;
  if (!wayland_) return;
  wayland_.reset();
  update();
}

void PlayfieldWidget::watch(QWindow* top, QWindow* host) {
  if (watched_[0] == top && watched_[1] == host) return;
  for (QPointer<QWindow>& w : watched_)
    if (w) w->removeEventFilter(this);
  watched_[0] = top;
  watched_[1] = host;
  for (QPointer<QWindow>& w : watched_)
    if (w) w->installEventFilter(this);
}

bool PlayfieldWidget::eventFilter(QObject* watched, QEvent* event) {
  // Runs before the window's own handling, which flushes its backing store to the screen.
  if (event->type() == QEvent::Expose && storeBehind_) update();
  // Qt lets go of a window's Wayland surface when the window is hidden or re-created.
  if (event->type() == QEvent::Hide ||
      (event->type() == QEvent::PlatformSurface &&
       static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))
    dropWaylandRoad();
  return QWidget::eventFilter(watched, event);
}

}  // namespace tovarin::ui
