#include "ui/playfield_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace tovarin::ui {

PlayfieldWidget::PlayfieldWidget(PlayfieldSurface& surface, QWidget* parent)
    : QWidget(parent), surface_(surface), label1_(new RetainedLabel(this)), line1_(new RetainedLine(this)), shape1_(new QObject(this)) {
  setObjectName(QStringLiteral("Playfield"));
  setFixedSize(PlayfieldSurface::kSize, PlayfieldSurface::kSize);
  // Every pixel comes from the surface: no background fill before painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  label1_->setObjectName(QStringLiteral("Label1"));
  line1_->setObjectName(QStringLiteral("Line1"));
  shape1_->setObjectName(QStringLiteral("Shape1"));
  shape1_->setProperty("geometry", PlayfieldSurface::kDiscBox);
  label1_->setProperty("geometry", PlayfieldSurface::kLabelBox);
  // The barrel's fixed end never moves; only its free end and the label change.
  line1_->x2 = PlayfieldSurface::kBarrelFixedEnd.x();
  line1_->y2 = PlayfieldSurface::kBarrelFixedEnd.y();
  describeRetainedElements();
  surface_.setListener(this);
}

PlayfieldWidget::~PlayfieldWidget() { surface_.setListener(nullptr); }

// Called for every ring and sprite a tick paints: only marks tiles.
void PlayfieldWidget::SurfaceChanged(const QRect& area) { dirty_.add(area); }

void PlayfieldWidget::commitChanges() {
  if (dirty_.empty()) return;
  const int n = dirty_.rects(rects_);
  dirty_.clear();
  if (putStraight(n)) return;
  if (n == 1) {
    update(rects_[0]);
  } else {
    region_.setRects(rects_.data(), n);
    update(region_);
  }
}

// Qt's repaint of a few dozen rectangles costs far more than the pixels: an update
// request posted and dispatched, the paint machinery, and under X11 a round trip to the
// server before every paint into the shared backing store. On the straight road the
// surface paints into memory the server reads, and the rectangles go to it as two
// requests: no copy, no round trip, no paint event.
bool PlayfieldWidget::putStraight(int count) {
  QWidget* top = window();
  QWindow* handle = top->windowHandle();
  if (!handle || !handle->isExposed() || !isVisible() || !updatesEnabled() || handle->devicePixelRatio() != 1.0)
    return false;
  const QImage& image = surface_.image();
  if (image.format() != QImage::Format_RGB32) return false;
  if (!blit_ || blit_->window() != handle->winId()) {
    if (blitTriedFor_ == handle->winId()) return false;
    blitTriedFor_ = handle->winId();
    blit_ = X11Blit::Create(handle, image.size());
    if (!blit_) return false;
    // The surface paints straight into the memory the server reads: nothing to copy.
    surface_.paintInto(blit_->takeCanvas());
    // The backing store no longer holds what the window shows here; when the window
    // system asks for an area again, it must be painted from the surface first.
    handle->installEventFilter(this);
  }
  blit_->put(image, rects_.data(), count, mapTo(top, QPoint(0, 0)));
  storeBehind_ = true;
  return true;
}

bool PlayfieldWidget::eventFilter(QObject* watched, QEvent* event) {
  // Runs before the window's own handling, which flushes its backing store to the screen.
  if (event->type() == QEvent::Expose && storeBehind_) update();
  return QWidget::eventFilter(watched, event);
}

void PlayfieldWidget::RetainedElementsChanged() { describeRetainedElements(); }

void PlayfieldWidget::describeRetainedElements() {
  label1_->text = surface_.ammoLabelText();
  line1_->x1 = surface_.barrelEnd().x();
  line1_->y1 = surface_.barrelEnd().y();
}

void PlayfieldWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // On a scaled screen each playfield pixel becomes a block of whole device pixels.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const QRect& r : event->region()) painter.drawImage(r, surface_.image(), r);
  if (!painted_) {
    painted_ = true;
    // The window system gets the frame once this paint has returned.
    QTimer::singleShot(0, this, &PlayfieldWidget::firstFrameShown);
  }
}

}  // namespace tovarin::ui
