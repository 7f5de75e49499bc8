/*
 * Redraws a whole scene from scratch on every call, with no record of what changed: NaiveFrame
 * paints the game state into its own 400 x 400 image, and NaiveWidget repaints from that image on
 * each paint event.
 */
#include "bench/naive_frame.h"

#include <QPainter>
#include <cmath>

#include "ui/fonts/fonts.h"
#include "ui/sprite_images.h"

namespace tovarin::bench {

NaiveFrame::NaiveFrame() : image_(400, 400, QImage::Format_RGB32), font_(ui::GothicFont(14.25)) {
  const ui::SpriteSet set = ui::LoadSpriteSet();
  sprites_ = set.draw;
}

void NaiveFrame::paint(const GameState& s, const QString& label) {
  image_.fill(Qt::white);
  QPainter p(&image_);
  p.setPen(Qt::black);
  p.setBrush(Qt::cyan);
  p.drawEllipse(QRect(190, 190, 20, 20));
  // Screen y grows downward, so the sine is subtracted: at 90 degrees the barrel ends at (200,
  // 180).
  const double a = s.turretAngle * DegToRad;
  p.setPen(QPen(Qt::blue, 2));
  p.drawLine(QPointF(200, 200), QPointF(200 + 20 * std::cos(a), 200 - 20 * std::sin(a)));
  p.setPen(Qt::black);
  p.setFont(font_);
  p.drawText(QRect(232, 0, 161, 25), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);
  p.setBrush(Qt::NoBrush);
  for (int k = 1; k <= kMaxBullets; ++k)
    if (s.bullets[k].alive == kTrue) p.drawEllipse(QPointF(s.bullets[k].x, s.bullets[k].y), 5, 5);
  for (int i = 1; i <= kMaxObjects; ++i) {
    const StageObject& o = s.objects[i];
    // The bound check keeps sprites_ from being indexed past its end.
    if (o.alive == kTrue && o.sprite < kSpriteCount)
      p.drawImage(QPointF(o.x - 16, o.y - 16), sprites_[o.sprite]);
  }
}

// Only a reference is kept, so the GameState must outlive the widget.
NaiveWidget::NaiveWidget(const GameState& state) : state_(state) {
  setFixedSize(400, 400);
  // The image covers the whole fixed size, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void NaiveWidget::paintEvent(QPaintEvent*) {
  frame_.paint(state_, label_);
  QPainter(this).drawImage(0, 0, frame_.image());
}

}  // namespace tovarin::bench
