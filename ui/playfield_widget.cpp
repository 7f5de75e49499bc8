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

PlayfieldWidget::PlayfieldWidget(PlayfieldSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface), dirty_(surface.image().size()),
      rects_(std::size_t(dirty_.maxRects())), road_(*this, surface) {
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
  wentStraight_ = road_.present(std::span<const QRect>(rects_.data(), std::size_t(n)));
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
