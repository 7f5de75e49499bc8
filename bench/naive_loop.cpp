// A plain Qt game loop, the yardstick for the game's CPU share under a real X server:
// every 15 ms it clears a 400 x 400 image, draws 10 discs and 100 rings into it with
// QPainter and has the whole widget repainted from it. With --idle the same window only
// wakes 64 times a second and does nothing: the least any program that keeps the game's
// clock costs, the yardstick for the game with no stage.
//   tovarin_naive_loop [--idle] [SECONDS]   (default 10; then it quits)
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

class Loop : public QWidget {
 public:
  explicit Loop(bool idle) : image_(400, 400, QImage::Format_RGB32) {
    setFixedSize(400, 400);
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_.fill(Qt::white);
    if (idle) {
      // 15 and 16 ms in turn: 64 wake-ups a second, as the game's clock.
      timer_.setTimerType(Qt::PreciseTimer);
      timer_.setSingleShot(true);
      connect(&timer_, &QTimer::timeout, this, [this] { timer_.start(++frame_ % 2 ? 15 : 16); });
    } else {
      connect(&timer_, &QTimer::timeout, this, [this] {
        ++frame_;
        update();
      });
    }
    timer_.start(15);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (timer_.isSingleShot()) {
      QPainter(this).drawImage(0, 0, image_);
      return;
    }
    image_.fill(Qt::white);
    QPainter p(&image_);
    p.setPen(Qt::black);
    p.setBrush(Qt::green);
    for (int i = 0; i < 10; ++i) {
      const double a = (frame_ * 3 + i * 36) * 0.017453292;
      p.drawEllipse(QPointF(200 + 165 * std::cos(a), 200 - 165 * std::sin(a)), 16, 16);
    }
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 100; ++k) {
      const double a = k * 37 * 0.017453292, r = 30 + (k % 8) * 10 + frame_ % 40;
      p.drawEllipse(QPointF(200 + r * std::cos(a), 200 - r * std::sin(a)), 5, 5);
    }
    p.end();
    QPainter(this).drawImage(0, 0, image_);
  }

 private:
  QImage image_;
  QTimer timer_;
  long frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool idle = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
  const int seconds = argc > 1 + idle ? std::atoi(argv[1 + idle]) : 10;
  Loop loop(idle);
  loop.show();
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  return QApplication::exec();
}
