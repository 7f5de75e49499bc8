// A plain Qt window that redraws on a key, the yardstick for the game's key-to-screen
// latency: each press of ← turns a line 5 degrees and repaints the whole 400 x 400 window
// (update(), Qt's backing store). At once, with no clock in between; or, with --tick, at
// the next wake-up of a 64 Hz clock (15 and 16 ms in turn), as a plain Qt game loop that
// reads its keys once a tick would.
//   tovarin_key_window [--tick] [SECONDS]   (default 60; then it quits)
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

class KeyWindow : public QWidget {
 public:
  explicit KeyWindow(bool ticking) {
    setFixedSize(400, 400);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("tovarin key window"));
    if (!ticking) return;
    clock_.setTimerType(Qt::PreciseTimer);
    clock_.setSingleShot(true);
    connect(&clock_, &QTimer::timeout, this, [this] {
      clock_.start(++ticks_ % 2 ? 15 : 16);
      if (held_) turn();
    });
    clock_.start(15);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() != Qt::Key_Left) return QWidget::keyPressEvent(e);
    if (clock_.isActive())
      held_ = true;
    else
      turn();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Left && !e->isAutoRepeat()) held_ = false;
    QWidget::keyReleaseEvent(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(QPen(Qt::white, 3));
    const double a = angle_ * 0.017453292;
    p.drawLine(QPointF(200, 200), QPointF(200 + 24 * std::cos(a), 200 - 24 * std::sin(a)));
  }

 private:
  void turn() {
    angle_ += 5;
    update();
  }

  QTimer clock_;
  long ticks_ = 0;
  bool held_ = false;
  int angle_ = 90;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool ticking = argc > 1 && std::strcmp(argv[1], "--tick") == 0;
  KeyWindow window(ticking);
  window.show();
  QTimer::singleShot((argc > 1 + ticking ? std::atoi(argv[1 + ticking]) : 60) * 1000, &app, &QApplication::quit);
  return QApplication::exec();
}
