#pragma once
// The plain way to show a game with Qt, for comparison: every frame clear a 400 x 400
// image, draw everything in it with QPainter, and hand the whole image to the window.
#include <QFont>
#include <QImage>
#include <QWidget>
#include <array>

#include "core/game_state.h"

namespace tovarin::bench {

// Draws the scene of `state` from scratch: background, turret, label, every bullet in
// flight as a ring and every live object as its sprite.
class NaiveFrame {
 public:
  NaiveFrame();
  void paint(const GameState& state, const QString& label);
  const QImage& image() const { return image_; }

 private:
  QImage image_;
  std::array<QImage, kSpriteCount> sprites_;
  QFont font_;
};

// A widget that repaints all of itself from a NaiveFrame on every update().
class NaiveWidget : public QWidget {
 public:
  explicit NaiveWidget(const GameState& state);
  void setLabel(const QString& label) { label_ = label; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const GameState& state_;
  NaiveFrame frame_;
  QString label_;
};

}  // namespace tovarin::bench
