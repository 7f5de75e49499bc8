// The firing scene shown through what Qt itself offers, for its CPU share under a Wayland
// compositor beside a plain clear-and-redraw loop (scripts/bench-wayland.py):
//   store   a QWindow with its own QBackingStore: each tick paints and flushes only the
//           region the tick changed;
//   paced   the same window, but the changed regions of the ticks are gathered and painted
//           and flushed only when the compositor asks for a frame (requestUpdate(), which
//           Qt's Wayland platform answers from the surface's frame callback);
//   raster  a QRasterWindow updating the changed region (Qt paces it the same way);
//   naive   a QRasterWindow that clears and redraws the whole scene every tick;
//   floor   the store window with no game: each tick one pixel changes and is flushed, the
//           least a program showing a frame 64 times a second through Qt's backing store costs;
//   floorpaced  the same pixel, flushed at the compositor's frames (as paced);
//   tick    the store window showing its first frame only, the game ticking and drawing into
//           its picture unseen: the game's own work, without the hand-over to the compositor;
//   subsurface  the store window showing its first frame, then each tick's region through
//           the game's own Wayland subsurface over it (ui/wayland_blit.h), as the game does;
//   floorsub    the same road with no game: one pixel changed and put every tick.
// The game ticks 64 times a second from a precise timer kept to a 15.625 ms grid.
//   tovarin_wayland_window MODE [SECONDS]   (default 10; then prints TICKS and FRAMES and quits)
#include <QBackingStore>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QRasterWindow>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "bench/heavy_scene.h"
#include "bench/naive_frame.h"
#include "core/game.h"
#include "core/headless.h"
#include "ui/fonts/fonts.h"
#include "ui/sprite_images.h"
#include "ui/wayland_blit.h"

namespace {

using tovarin::Rgb;

// The game's drawing calls kept in a 400 x 400 picture of the playfield, with the
// rectangles they touched gathered until taken.
class ScenePlayfield : public tovarin::Playfield {
 public:
  ScenePlayfield() : scene_(400, 400, QImage::Format_RGB32), font_(tovarin::ui::GothicFont(14.25)) {
    scene_.fill(Qt::white);
    const tovarin::ui::SpriteSet set = tovarin::ui::LoadSpriteSet();
    draw_ = set.draw;
    erase_ = set.erase;
  }

  // The game draws only between these two.
  void begin() { painter_.begin(&scene_); }
  void end() { painter_.end(); }
  // The touched 16 x 16 tiles, as one rectangle per run of tiles in a row: a few dozen
  // rectangles instead of hundreds of small overlapping ones.
  QRegion take() {
    QRegion region;
    for (int row = 0; row < kTiles; ++row)
      for (int col = 0; col < kTiles;) {
        if (!tiles_[row][col]) {
          ++col;
          continue;
        }
        const int first = col;
        while (col < kTiles && tiles_[row][col]) tiles_[row][col++] = false;
        region += QRect(first * 16, row * 16, (col - first) * 16, 16);
      }
    return region;
  }
  const QImage& scene() const { return scene_; }

  void DrawBullet(float x, float y) override { ring(x, y, Qt::black); }
  void EraseBullet(float x, float y, Rgb c) override { ring(x, y, QColor(c.r, c.g, c.b)); }
  void DrawSprite(int s, float x, float y) override { sprite(draw_, s, x, y); }
  void EraseSprite(int s, float x, float y) override { sprite(erase_, s, x, y); }
  void SetBarrelEnd(float x, float y) override {
    const QRect box(176, 176, 49, 49);
    painter_.fillRect(box, Qt::white);
    painter_.setPen(Qt::black);
    painter_.setBrush(Qt::cyan);
    painter_.drawEllipse(QRect(190, 190, 20, 20));
    painter_.setPen(QPen(Qt::blue, 2));
    painter_.drawLine(QPointF(200, 200), QPointF(x, y));
    mark(box);
  }
  void SetAmmoLabel(const std::string& text) override {
    const QRect box(232, 0, 161, 25);
    painter_.fillRect(box, Qt::white);
    painter_.setPen(Qt::black);
    painter_.setFont(font_);
    painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
    mark(box);
  }
  Rgb BackgroundColor() const override { return tovarin::kWhite; }

 private:
  static constexpr int kTiles = 25;
  void mark(const QRect& r) {
    const QRect c = r.intersected(QRect(0, 0, 400, 400));
    if (c.isEmpty()) return;
    for (int row = c.top() / 16; row <= c.bottom() / 16; ++row)
      for (int col = c.left() / 16; col <= c.right() / 16; ++col) tiles_[row][col] = true;
  }
  void ring(float x, float y, const QColor& colour) {
    painter_.setPen(colour);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(QPointF(x, y), 5, 5);
    mark(QRect(static_cast<int>(std::floor(x)) - 6, static_cast<int>(std::floor(y)) - 6, 14, 14));
  }
  void sprite(const std::array<QImage, tovarin::kSpriteCount>& set, int s, float x, float y) {
    if (s < 0 || s >= tovarin::kSpriteCount) return;
    const QPoint at(static_cast<int>(std::lround(x)) - 16, static_cast<int>(std::lround(y)) - 16);
    painter_.drawImage(at, set[s]);
    mark(QRect(at, QSize(32, 32)));
  }

  QImage scene_;
  QFont font_;
  QPainter painter_;
  bool tiles_[kTiles][kTiles] = {};
  std::array<QImage, tovarin::kSpriteCount> draw_, erase_;
};

// The firing scene played by the game's own tick, drawn into a ScenePlayfield.
struct Play {
  ScenePlayfield playfield;
  tovarin::NullWindow window;
  tovarin::Game game{playfield, window};
  Play() {
    playfield.begin();
    game.Load();
    tovarin::bench::SetUpFiringScene(game);
    playfield.end();
  }
  QRegion tick() {
    playfield.begin();
    game.Tick();
    playfield.end();
    return playfield.take().intersected(QRect(0, 0, 400, 400));
  }
};

// Calls `tick` on a 15.625 ms grid (64 Hz), from a precise single-shot timer.
class Clock : public QObject {
 public:
  explicit Clock(std::function<void()> tick) : tick_(std::move(tick)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
      ++ticks_;
      tick_();
      arm();
    });
    since_.start();
    arm();
  }
  long ticks() const { return ticks_; }

 private:
  void arm() {
    const qint64 due = (ticks_ + 1) * 15625000LL, now = since_.nsecsElapsed();
    timer_.start(static_cast<int>(std::max<qint64>(0, (due - now + 999999) / 1000000)));
  }
  std::function<void()> tick_;
  QTimer timer_;
  QElapsedTimer since_;
  long ticks_ = 0;
};

long frames = 0;

// A window with a backing store of its own; the tick's region is painted from the scene
// picture and flushed, at once or at the compositor's next frame.
class StoreWindow : public QWindow {
 public:
  StoreWindow(bool paced, bool floor, bool shown, bool sub = false)
      : store_(this), paced_(paced), floor_(floor), shown_(shown), sub_(sub) {
    resize(400, 400);
    setMinimumSize(size());
    setMaximumSize(size());
    if (floor_) pixel_ = QImage(400, 400, QImage::Format_RGB32), pixel_.fill(Qt::white);
    clock_ = std::make_unique<Clock>([this] { onTick(); });
  }
  long ticks() const { return clock_->ticks(); }

 protected:
  void exposeEvent(QExposeEvent*) override {
    if (!isExposed()) return;
    store_.resize(size());
    paint(QRect(0, 0, 400, 400));
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) {
      waiting_ = false;
      if (!pending_.isEmpty()) present(std::exchange(pending_, QRegion()));
      return true;
    }
    return QWindow::event(e);
  }

 private:
  const QImage& source() const { return floor_ ? pixel_ : play_.playfield.scene(); }
  void onTick() {
    QRegion changed;
    if (floor_) {
      const int n = static_cast<int>(clock_->ticks() % 400);
      pixel_.setPixel(n, 200, clock_->ticks() % 800 < 400 ? 0xff000000u : 0xffffffffu);
      changed = QRect(n, 200, 1, 1);
    } else {
      changed = play_.tick();
    }
    if (!shown_ || !isExposed() || changed.isEmpty()) return;
    if (sub_) return putOnSubsurface(changed);
    if (!paced_) return present(changed);
    pending_ += changed;
    if (!waiting_) {
      waiting_ = true;
      requestUpdate();
    }
  }
  void present(const QRegion& region) {
    paint(region);
    ++frames;
  }
  void putOnSubsurface(const QRegion& region) {
    if (!blit_) {
      const char* why = nullptr;
      blit_ = tovarin::ui::WaylandBlit::Create(this, QSize(400, 400), &why);
      if (!blit_) {
        std::fprintf(stderr, "no subsurface: %s\n", why);
        std::exit(1);
      }
    }
    const QPoint offset(frameMargins().left(), frameMargins().top());
    // While the subsurface is being placed, the window's own commit (one pixel) shows it.
    if (blit_->put(source(), region.begin(), int(region.rectCount()), offset)) paint(QRect(0, 0, 1, 1));
    ++frames;
  }
  void paint(const QRegion& region) {
    store_.beginPaint(region);
    {
      QPainter p(store_.paintDevice());
      p.setCompositionMode(QPainter::CompositionMode_Source);
      for (const QRect& r : region) p.drawImage(r.topLeft(), source(), r);
    }
    store_.endPaint();
    store_.flush(region);
  }

  Play play_;
  QImage pixel_;
  QBackingStore store_;
  bool paced_, floor_, shown_, sub_, waiting_ = false;
  std::unique_ptr<tovarin::ui::WaylandBlit> blit_;
  QRegion pending_;
  std::unique_ptr<Clock> clock_;
};

// QRasterWindow: update(region) each tick; Qt paints what gathered at the next frame.
class RasterWindow : public QRasterWindow {
 public:
  explicit RasterWindow(bool naive) : naive_(naive) {
    setMinimumSize(QSize(400, 400));
    setMaximumSize(QSize(400, 400));
    resize(400, 400);
    if (naive_) naiveFrame_ = std::make_unique<tovarin::bench::NaiveFrame>();
    clock_ = std::make_unique<Clock>([this] {
      const QRegion changed = play_.tick();
      if (naive_) update();
      else if (!changed.isEmpty()) update(changed);
    });
  }
  long ticks() const { return clock_->ticks(); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    ++frames;
    if (naive_) {
      naiveFrame_->paint(play_.game.state(), QString::fromStdString(tovarin::AmmoLabelText(play_.game.state().ammoLeft)));
      p.drawImage(0, 0, naiveFrame_->image());
      return;
    }
    for (const QRect& r : e->region()) p.drawImage(r.topLeft(), play_.playfield.scene(), r);
  }

 private:
  bool naive_;
  Play play_;
  std::unique_ptr<tovarin::bench::NaiveFrame> naiveFrame_;
  std::unique_ptr<Clock> clock_;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  tovarin::ui::InstallFontSubstitutes();
  const char* mode = argc > 1 ? argv[1] : "";
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  std::unique_ptr<QWindow> window;
  std::function<long()> ticks;
  const auto is = [mode](const char* m) { return std::strcmp(mode, m) == 0; };
  if (is("store") || is("paced") || is("floor") || is("floorpaced") || is("tick") || is("subsurface") || is("floorsub")) {
    auto w = std::make_unique<StoreWindow>(is("paced") || is("floorpaced"), is("floor") || is("floorpaced") || is("floorsub"),
                                           !is("tick"), is("subsurface") || is("floorsub"));
    ticks = [p = w.get()] { return p->ticks(); };
    window = std::move(w);
  } else if (is("raster") || is("naive")) {
    auto w = std::make_unique<RasterWindow>(is("naive"));
    ticks = [p = w.get()] { return p->ticks(); };
    window = std::move(w);
  } else {
    std::fprintf(stderr, "usage: %s store|paced|raster|naive|floor|floorpaced|tick|subsurface|floorsub [SECONDS]\n", argv[0]);
    return 2;
  }
  window->show();
  QTimer::singleShot(seconds * 1000, &app, [&] {
    std::printf("TICKS %ld\nFRAMES %ld\n", ticks(), frames);
    QCoreApplication::quit();
  });
  return QGuiApplication::exec();
}
