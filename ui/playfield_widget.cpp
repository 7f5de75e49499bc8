#include "ui/playfield_widget.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace tovarin::ui {

Q_LOGGING_CATEGORY(lcRoad, "tovarin.road", QtWarningMsg)

namespace {

bool RoadTurnedOff() {
  const QByteArray value = qgetenv(kNoX11RoadVariable);
  return !value.isEmpty() && value != "0";
}

}  // namespace

PlayfieldWidget::PlayfieldWidget(PlayfieldSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface), roadOff_(RoadTurnedOff()) {
  setObjectName(QStringLiteral("Playfield"));
  setFixedSize(PlayfieldSurface::kSize, PlayfieldSurface::kSize);
  // Every pixel comes from the surface: no background fill before painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  surface_.setListener(this);
}

PlayfieldWidget::~PlayfieldWidget() { surface_.setListener(nullptr); }

bool PlayfieldWidget::screenCanShow() const {
  const QScreen* s = screen();
  return !s || s->depth() >= 16;
}

// Called for every ring and sprite a tick paints: only marks tiles.
void PlayfieldWidget::SurfaceChanged(const QRect& area) { dirty_.add(area); }

void PlayfieldWidget::commitChanges() {
  if (dirty_.empty()) return;
  const int n = dirty_.rects(rects_);
  dirty_.clear();
  if (!screenCanShow()) return;  // nothing can be painted there (the window has said so)
  wentStraight_ = putStraight(n);
  if (wentStraight_) return;
  if (devicePixelRatioF() != WholeScale(devicePixelRatioF())) {
    update();  // the playfield does not lie where the changed areas' logical places are
  } else if (n == 1) {
    update(rects_[0]);
  } else {
    region_.setRects(rects_.data(), n);
    update(region_);
  }
}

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

void PlayfieldWidget::noteRoad(const char* reason, WId window) {
  if (reason == lastReason_ && window == lastWindow_) return;
  lastReason_ = reason;
  lastWindow_ = window;
  if (window)
    qCInfo(lcRoad, "X11 road: put through shared memory into window 0x%lx (%s)", static_cast<unsigned long>(window), reason);
  else
    qCInfo(lcRoad, "Qt's repaint: %s", reason);
}

// Qt's repaint of a few dozen rectangles costs far more than the pixels: an update
// request posted and dispatched, the paint machinery, and under X11 a round trip to the
// server before every paint into the shared backing store. On the straight road the
// surface paints into memory the server reads, and the rectangles go to it as two
// requests: no copy, no round trip, no paint event.
bool PlayfieldWidget::putStraight(int count) {
  if (roadOff_) {
    noteRoad("the X11 road is turned off by TOVARIN_NO_X11_ROAD");
    return false;
  }
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    noteRoad("the window system is not X11");
    return false;
  }
  QWindow* top = window()->windowHandle();
  if (!top || !top->isExposed() || !isVisible() || !updatesEnabled()) {
    noteRoad("the window is not shown");
    return false;
  }
  if (top->devicePixelRatio() != 1.0) {
    noteRoad("the screen is scaled: Qt enlarges the playfield");
    return false;
  }
  if (coveredByWidgets()) {
    noteRoad("a widget lies over the playfield");
    return false;
  }
  const QImage& image = surface_.image();
  if (image.format() != QImage::Format_RGB32) return false;
  // Into the playfield's own native window when it has one, else its nearest native
  // parent's: putting into a parent would be clipped away by the playfield's window.
  QWidget* host = nativeHost();
  if (!host) {
    noteRoad("no native window");
    return false;
  }
  const WId target = host->internalWinId();
  if (!blit_ || blit_->window() != target) {
    if (blitTriedFor_ == target) {
      noteRoad(blitFailure_);
      return false;
    }
    blitTriedFor_ = target;
    blit_ = X11Blit::Create(target, image.size(), &blitFailure_);
    if (!blit_) {
      noteRoad(blitFailure_);
      return false;
    }
    // The surface paints straight into the memory the server reads: nothing to copy.
    surface_.paintInto(blit_->takeCanvas());
    // The backing store no longer holds what the window shows here; when the window
    // system asks for an area again, it must be painted from the surface first.
    for (QPointer<QWindow>& w : watched_)
      if (w) w->removeEventFilter(this);
    watched_[0] = top;
    watched_[1] = host->windowHandle();
    for (QPointer<QWindow>& w : watched_)
      if (w) w->installEventFilter(this);
  }
  noteRoad(host == this ? "the playfield's own window" : "the playfield's nearest native parent", target);
  blit_->put(image, rects_.data(), count, host == this ? QPoint(0, 0) : mapTo(host, QPoint(0, 0)));
  storeBehind_ = true;
  return true;
}

bool PlayfieldWidget::eventFilter(QObject* watched, QEvent* event) {
  // Runs before the window's own handling, which flushes its backing store to the screen.
  if (event->type() == QEvent::Expose && storeBehind_) update();
  return QWidget::eventFilter(watched, event);
}

int PlayfieldWidget::WholeScale(qreal ratio) { return std::max(1, int(std::floor(ratio + 1e-6))); }

void PlayfieldWidget::paintEvent(QPaintEvent* event) {
  if (!screenCanShow()) return;  // a painter there only warns, again and again
  QPainter painter(this);
  // On a scaled screen each playfield pixel becomes a block of whole device pixels.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const qreal ratio = devicePixelRatioF();
  const int whole = WholeScale(ratio);
  if (ratio == whole) {
    for (const QRect& r : event->region()) painter.drawImage(r, surface_.image(), r);
  } else {
    // A fractional scale would give the pixels uneven widths: the playfield is enlarged by
    // the largest whole factor that fits, in device pixels, centred on white.
    // In device pixels, from the whole device pixel at or before the widget's corner, so
    // that playfield pixels fall on device pixels, not across them.
    const QPointF corner = QPointF(mapTo(window(), QPoint(0, 0))) * ratio;
    const QPointF behind(corner.x() - std::floor(corner.x()), corner.y() - std::floor(corner.y()));
    painter.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio).translate(-behind.x(), -behind.y()));
    const int side = int(std::lround(PlayfieldSurface::kSize * ratio));
    const int margin = (side - PlayfieldSurface::kSize * whole) / 2;
    painter.fillRect(QRect(0, 0, side, side), Qt::white);
    painter.drawImage(QRect(margin, margin, PlayfieldSurface::kSize * whole, PlayfieldSurface::kSize * whole),
                      surface_.image());
  }
  if (!painted_) {
    painted_ = true;
    // The window system gets the frame once this paint has returned.
    QTimer::singleShot(0, this, &PlayfieldWidget::firstFrameShown);
  }
}

}  // namespace tovarin::ui
