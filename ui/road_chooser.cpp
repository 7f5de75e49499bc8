#include "ui/road_chooser.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

#include "ui/playfield_surface.h"
#include "ui/wayland_presenter.h"
#include "ui/x11_presenter.h"

namespace tovarin::ui {

Q_LOGGING_CATEGORY(lcRoad, "tovarin.road", QtWarningMsg)

namespace {

bool TurnedOff(const char* variable) {
  const QByteArray value = qgetenv(variable);
  return !value.isEmpty() && value != "0";
}

}  // namespace

WindowSystem RoadChooser::CurrentSystem() {
  const QString system = QGuiApplication::platformName();
  if (system == QLatin1String("xcb")) return WindowSystem::kX11;
  if (system.startsWith(QLatin1String("wayland"))) return WindowSystem::kWayland;
  return WindowSystem::kOther;
}

RoadChooser::RoadChooser(QWidget& playfield, PlayfieldSurface& surface, WindowSystem system, StraightMaker make)
    : playfield_(playfield), surface_(surface), system_(system),
      turnedOff_(system == WindowSystem::kX11       ? TurnedOff(kNoX11RoadVariable)
                 : system == WindowSystem::kWayland ? TurnedOff(kNoWaylandRoadVariable)
                                                    : false),
      make_(std::move(make)), qt_(playfield) {
  if (!make_)
    make_ = [this](Road road, QWidget& host, const char** whyNot) -> std::unique_ptr<PlayfieldPresenter> {
      if (road == Road::kX11) return X11Presenter::Create(playfield_, host, surface_, whyNot);
      return WaylandPresenter::Create(playfield_, host, surface_, whyNot);
    };
}

RoadChooser::~RoadChooser() = default;

// Qt's repaint of a few dozen rectangles costs far more than the pixels: an update
// request posted and dispatched, the paint machinery, under X11 a round trip to the server
// before every paint into the shared backing store, under Wayland a copy of the whole window
// into a fresh buffer for every frame. On the straight roads only the changed areas travel,
// with no paint event (see X11Blit and WaylandBlit).
bool RoadChooser::present(std::span<const QRect> tiles) {
  current_ = &choose();
  current_->show(tiles);
  if (current_ == &qt_) return false;
  // The backing store no longer holds what the window shows here; when the window
  // system asks for an area again, it must be painted from the surface first.
  storeBehind_ = true;
  watch(top_, host_->windowHandle());
  return true;
}

PlayfieldPresenter& RoadChooser::choose() {
  QWindow* top = playfield_.window()->windowHandle();
  if (!top || !top->isExposed() || !playfield_.isVisible() || !playfield_.updatesEnabled()) {
    dropWaylandRoad();
    // Nothing is shown yet (or any more), so no road is taken: the choice is said once
    // the window is exposed, and said again when it is shown after being hidden.
    lastReason_ = nullptr;
    lastTarget_ = nullptr;
    return useQt();
  }
  if (system_ == WindowSystem::kOther) {
    noteRoad(Road::kQt, "the window system is neither X11 nor Wayland");
    return useQt();
  }
  const bool x11 = system_ == WindowSystem::kX11;
  if (turnedOff_) {
    noteRoad(Road::kQt, x11 ? "the X11 road is turned off by TOVARIN_NO_X11_ROAD"
                            : "the Wayland road is turned off by TOVARIN_NO_WAYLAND_ROAD");
    return useQt();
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
  // Qt shows a native child window through a subsurface of its own, which it may leave
  // unmapped or behind (Qt 6.4 does): one laid on it would not show for sure.
  else if (!x11 && !host->isWindow())
    why = "the playfield lies in a native child window";
  if (why) {
    noteRoad(Road::kQt, why);
    return useQt();
  }
  const Road road = x11 ? Road::kX11 : Road::kWayland;
  const void* target = x11 ? reinterpret_cast<const void*>(host->internalWinId()) : WaylandBlit::SurfaceOf(host->windowHandle());
  if (!target) {
    noteRoad(Road::kQt, "the window has no Wayland surface yet");
    return useQt();
  }
  if (!straight_ || straight_->target() != target) {
    // Made for a window or surface Qt has since replaced.
    if (current_ == straight_.get()) current_ = nullptr;
    straight_.reset();
    if (triedFor_ == target) {
      noteRoad(Road::kQt, failure_);
      return useQt();
    }
    triedFor_ = target;
    failure_ = nullptr;
    straight_ = make_(road, *host, &failure_);
    if (!straight_) {
      noteRoad(Road::kQt, failure_);
      return useQt();
    }
  }
  if (x11)
    noteRoad(road, host == &playfield_ ? "the playfield's own window" : "the playfield's nearest native parent", target);
  else
    noteRoad(road, "the window's surface", target);
  top_ = top;
  host_ = host;
  return *straight_;
}

PlayfieldPresenter& RoadChooser::useQt() {
  if (straight_ && current_ == straight_.get()) straight_->stepAside();
  return qt_;
}

void RoadChooser::dropWaylandRoad() {
  if (system_ != WindowSystem::kWayland) return;
  // The window's surface is gone or going: the subsurface goes with it, and the next
  // surface is tried afresh (it may even lie at the same address).
  triedFor_ = nullptr;
  if (!straight_) return;
  if (current_ == straight_.get()) current_ = &qt_;
  straight_.reset();
  playfield_.update();
}

QWidget* RoadChooser::nativeHost() const {
  QWidget* w = &playfield_;
  while (w && !w->internalWinId()) w = w->isWindow() ? nullptr : w->parentWidget();
  return w;
}

bool RoadChooser::coveredByWidgets() const {
  for (const QObject* o : playfield_.children())
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isVisible() && !static_cast<const QWidget*>(o)->isWindow())
      return true;
  // Siblings later in a parent's list of children are stacked above.
  const QWidget* w = &playfield_;
  while (!w->isWindow() && w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    const QRect mine(playfield_.mapTo(parent, QPoint(0, 0)), playfield_.size());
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

void RoadChooser::noteRoad(Road road, const char* reason, const void* target) {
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

void RoadChooser::watch(QWindow* top, QWindow* host) {
  if (watched_[0] == top && watched_[1] == host) return;
  for (QPointer<QWindow>& w : watched_)
    if (w) w->removeEventFilter(this);
  watched_[0] = top;
  watched_[1] = host;
  for (QPointer<QWindow>& w : watched_)
    if (w) w->installEventFilter(this);
}

bool RoadChooser::eventFilter(QObject* watched, QEvent* event) {
  // Runs before the window's own handling, which flushes its backing store to the screen.
  if (event->type() == QEvent::Expose && storeBehind_) playfield_.update();
  // Qt lets go of a window's Wayland surface when the window is hidden or re-created.
  if (event->type() == QEvent::Hide ||
      (event->type() == QEvent::PlatformSurface &&
       static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))
    dropWaylandRoad();
  return QObject::eventFilter(watched, event);
}

}  // namespace tovarin::ui
