// From the surface to the screen: the changed areas a tick gathers, the one region it
// hands to Qt, what the window finally shows, and the sounds made ready after the first frame.
#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QtTest>
#include <random>
#include <vector>

#include "ui/dirty_tiles.h"
#include "ui/fonts/fonts.h"
#include "ui/main_window.h"
#include "ui/playfield_surface.h"
#include "ui/playfield_widget.h"
#include "ui/qt_sound.h"
#include "ui/tests/firing_window.h"

using namespace tovarin;
using tovarin::uitest::FiringStage;
using tovarin::uitest::Quiet;
using tovarin::ui::DirtyTiles;
using tovarin::ui::PlayfieldSurface;
using tovarin::ui::PlayfieldWidget;

namespace {

// Counts the paint events a widget gets and keeps the region of the last one.
struct PaintCounter : QObject {
  int paints = 0;
  QRegion last;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      last = static_cast<QPaintEvent*>(e)->region();
    }
    return false;
  }
};

QRegion RegionOf(const DirtyTiles& tiles) {
  std::vector<QRect> rects;
  QRegion r;
  r.setRects(rects.data(), tiles.rects(rects));
  return r;
}

// The tiles an area touches on a picture of `size`, the edge tiles cut to the picture.
QRegion TilesOf(QRect area, QSize size) {
  const QRect on = area & QRect(QPoint(0, 0), size);
  if (on.isEmpty()) return {};
  constexpr int T = DirtyTiles::kTile;
  return QRect(QPoint(on.left() / T * T, on.top() / T * T), QPoint(on.right() / T * T + T - 1, on.bottom() / T * T + T - 1)) &
         QRect(QPoint(0, 0), size);
}

// What the window system was last handed for this window (the offscreen platform keeps it).
QImage OnScreen(QWidget* w) {
  return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ShownPlayfield(ui::MainWindow& form) {
  const QPoint at = form.playfield()->mapTo(&form, QPoint(0, 0));
  return OnScreen(&form).copy(QRect(at, QSize(400, 400)));
}

}  // namespace

class WindowPipelineTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui::InstallFontSubstitutes(); }

  void tilesCoverExactlyTheTouchedTiles_data() {
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRegion>("expected");
    constexpr int T = DirtyTiles::kTile, last = 400 - T;
    QTest::newRow("nothing") << QList<QRect>{} << QRegion();
    QTest::newRow("empty rect") << QList<QRect>{QRect(10, 10, 0, 5)} << QRegion();
    QTest::newRow("inside one tile") << QList<QRect>{QRect(T + 1, T + 1, 3, 3)} << QRegion(T, T, T, T);
    QTest::newRow("a ring across four tiles") << QList<QRect>{QRect(2 * T - 5, 2 * T - 5, 11, 11)}
                                              << QRegion(T, T, 2 * T, 2 * T);
    QTest::newRow("whole field") << QList<QRect>{QRect(0, 0, 400, 400)} << QRegion(0, 0, 400, 400);
    QTest::newRow("clipped at every edge")
        << QList<QRect>{QRect(-20, -20, 25, 25), QRect(395, 395, 40, 40), QRect(-5, 396, 3, 3), QRect(500, 0, 5, 5)}
        << (QRegion(0, 0, T, T) + QRegion(last, last, T, T));
    QTest::newRow("two runs in one band, one below")
        << QList<QRect>{QRect(0, 0, T, 2 * T), QRect(5 * T, 0, 2 * T, 2 * T), QRect(0, 2 * T, T, T)}
        << (QRegion(0, 0, T, 3 * T) + QRegion(5 * T, 0, 2 * T, 2 * T));
    QTest::newRow("last column") << QList<QRect>{QRect(399, 0, 1, 400)} << QRegion(last, 0, T, 400);
  }

  void tilesCoverExactlyTheTouchedTiles() {
    QFETCH(QList<QRect>, areas);
    QFETCH(QRegion, expected);
    DirtyTiles tiles(QSize(400, 400));
    for (const QRect& a : areas) tiles.add(a);
    QCOMPARE(tiles.empty(), expected.isEmpty());
    QCOMPARE(RegionOf(tiles), expected);
    tiles.clear();
    QVERIFY(tiles.empty());
    QCOMPARE(RegionOf(tiles), QRegion());
  }

  // The grid takes the picture's size: tiles cut where the picture ends, and rows of more
  // tiles than one 64-bit word holds.
  void tilesFollowThePicturesSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRegion>("expected");
    constexpr int T = DirtyTiles::kTile;
    QTest::newRow("edge tiles cut to the picture") << QSize(410, 37) << QList<QRect>{QRect(405, 30, 20, 20)}
                                                   << QRegion(400, 16, 10, 21);
    QTest::newRow("beyond the picture, inside the last whole tile")
        << QSize(410, 37) << QList<QRect>{QRect(412, 0, 3, 3), QRect(0, 40, 3, 3)} << QRegion();
    QTest::newRow("a run across two words") << QSize(1100, 32) << QList<QRect>{QRect(60 * T, T, 8 * T, T)}
                                            << QRegion(60 * T, T, 8 * T, T);
    QTest::newRow("the last word's tiles, cut") << QSize(1100, 40)
                                                << QList<QRect>{QRect(0, 0, T, T), QRect(1000, 0, 300, T)}
                                                << (QRegion(0, 0, T, T) + QRegion(62 * T, 0, 1100 - 62 * T, T));
    QTest::newRow("one pixel") << QSize(1, 1) << QList<QRect>{QRect(-5, -5, 50, 50)} << QRegion(0, 0, 1, 1);
    QTest::newRow("no picture") << QSize(0, 0) << QList<QRect>{QRect(0, 0, 50, 50)} << QRegion();
  }

  void tilesFollowThePicturesSize() {
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, areas);
    QFETCH(QRegion, expected);
    DirtyTiles tiles(size);
    QCOMPARE(tiles.size(), size.isEmpty() ? QSize() : size);
    for (const QRect& a : areas) tiles.add(a);
    QCOMPARE(tiles.empty(), expected.isEmpty());
    QCOMPARE(RegionOf(tiles), expected);
    for (const QRect& r : expected) QVERIFY(tiles.marked(r.left(), r.top()) && tiles.marked(r.right(), r.bottom()));
    QVERIFY(!tiles.marked(size.width(), 0) && !tiles.marked(0, size.height()));
  }

  void tilesMakeAValidRegionForAnyMix_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("playfield") << QSize(400, 400);
    QTest::newRow("cut edges") << QSize(410, 37);
    QTest::newRow("two words a row") << QSize(1100, 60);
    QTest::newRow("one tile") << QSize(16, 16);
  }

  void tilesMakeAValidRegionForAnyMix() {
    // The rectangles must be banded, sorted and apart, or QRegion would misread them:
    // compare against the region built by uniting the tiles one at a time.
    QFETCH(QSize, size);
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> x(-40, size.width() + 40), y(-40, size.height() + 40), extent(0, 60),
        count(1, 300);
    std::vector<QRect> rects;
    for (int round = 0; round < 200; ++round) {
      DirtyTiles tiles(size);
      QRegion united;
      const int n = count(rng);
      for (int i = 0; i < n; ++i) {
        const QRect a(x(rng), y(rng), extent(rng), extent(rng));
        tiles.add(a);
        united += TilesOf(a, size);
      }
      const int made = tiles.rects(rects);
      QVERIFY(made <= tiles.maxRects());
      for (int i = 1; i < made; ++i) {
        const bool sameBand = rects[i].top() == rects[i - 1].top();
        QVERIFY(sameBand ? rects[i].left() > rects[i - 1].right() + 1 : rects[i].top() > rects[i - 1].bottom());
        if (sameBand) QCOMPARE(rects[i].bottom(), rects[i - 1].bottom());
      }
      QCOMPARE(RegionOf(tiles), united);
    }
  }

  // A checkerboard of tiles: no two rows alike and no two marked tiles side by side, so
  // each marked tile is a rectangle of its own, as many as a grid gives; written into a
  // vector too small for them at first.
  void aCheckerboardGivesEveryTileItsOwnRectangle_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("expected");
    QTest::newRow("playfield") << QSize(400, 400) << 13 * 13 + 12 * 12;
    QTest::newRow("two words a row, cut") << QSize(1100, 33) << 35 + 34 + 35;
    QTest::newRow("a tile and a pixel") << QSize(17, 17) << 2;
  }

  void aCheckerboardGivesEveryTileItsOwnRectangle() {
    QFETCH(QSize, size);
    QFETCH(int, expected);
    constexpr int T = DirtyTiles::kTile;
    DirtyTiles tiles(size);
    QRegion marked;
    for (int r = 0; r * T < size.height(); ++r)
      for (int c = r % 2; c * T < size.width(); c += 2) {
        tiles.add(QRect(c * T, r * T, 1, 1));
        marked += TilesOf(QRect(c * T, r * T, 1, 1), size);
      }
    std::vector<QRect> rects(1);
    QCOMPARE(tiles.rects(rects), expected);
    QVERIFY(expected <= tiles.maxRects());
    QCOMPARE(RegionOf(tiles), marked);
  }

  void changesReachTheScreenOnlyWhenCommitted() {
    PlayfieldSurface surface;
    PlayfieldWidget w(surface);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    PaintCounter counter;
    w.installEventFilter(&counter);
    for (int k = 0; k < 100; ++k) surface.DrawBullet(30 + 3.3f * k, 40 + 3.1f * k);
    surface.DrawSprite(0, 330, 90);
    surface.DrawSprite(5, 50, 300);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    QCOMPARE(w.pendingChanges().size(), surface.image().size());
    QVERIFY(!w.pendingChanges().empty());
    QVERIFY(w.pendingChanges().marked(30, 40) && w.pendingChanges().marked(330, 90));
    w.commitChanges();
    QVERIFY(w.pendingChanges().empty());
    QCoreApplication::processEvents();
    // All of it in one paint, covering every item drawn.
    QCOMPARE(counter.paints, 1);
    QVERIFY(counter.last.contains(QRect(25, 35, 11, 11)));
    QVERIFY(counter.last.contains(QRect(314, 74, 32, 32)));
    QVERIFY(!counter.last.contains(QPoint(380, 20)));
    QCOMPARE(OnScreen(&w), surface.image());
    // Nothing changed, nothing sent.
    w.commitChanges();
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 1);
  }

  void theWindowShowsEveryTickExactly() {
    // Play with shots, hits, a moving object, the barrel turning and the label changing;
    // after each tick the window shows exactly the surface, in one paint at most.
    ui::MainWindow form(Quiet());
    form.Load();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    FiringStage(form.game().state());
    form.game().Shokika();
    PaintCounter counter;
    form.playfield()->installEventFilter(&counter);
    form.game().KeyDown(kKeySpace);
    for (int t = 0; t < 120; ++t) {
      if (t == 30) form.game().KeyDown(kKeyLeft);
      if (t == 70) form.game().KeyUp(kKeyLeft);
      const int before = counter.paints;
      form.onTimer1Tick();
      QVERIFY(form.playfield()->pendingChanges().empty());
      QCoreApplication::processEvents();
      QVERIFY(counter.paints - before <= 1);
      if (t % 10 == 9) QCOMPARE(ShownPlayfield(form), form.surface().image());
    }
    QVERIFY(form.game().state().shotsFired.number() > 10);
  }

  void theFirstFrameShowsTheSurfaceAfterLoad() {
    ui::MainWindow form(Quiet());
    form.Load();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    QCOMPARE(ShownPlayfield(form), form.surface().image());
  }

  void soundsAreMadeReadyAfterTheFirstFrame() {
    ui::MainWindow form(Quiet());
    QVERIFY(!form.sound().isReady(kShotSound));
    QVERIFY(!form.sound().isReady(kHitSound));
    form.Load();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.sound().isReady(kShotSound));
    QVERIFY(form.sound().isReady(kHitSound));
  }

  // The window's game cues its sounds through the window's player: a shot fired before the
  // first frame makes the shot sound ready on the spot, and the hit sound stays untouched.
  void theWindowsGameCuesItsSounds() {
    ui::MainWindow form(Quiet());
    FiringStage(form.game().state());
    form.game().Shokika();
    form.game().KeyDown(kKeySpace);
    QVERIFY(!form.sound().isReady(kShotSound));
    form.onTimer1Tick();
    QCOMPARE(form.game().state().shotsFired.number(), 1.0);
    QVERIFY(form.sound().isReady(kShotSound));
    QVERIFY(!form.sound().isReady(kHitSound));
  }

  void aSoundPlayedBeforeItIsReadyIsMadeReadyThen() {
    ui::QtSound sound;
    sound.Preload(kShotSound);
    QVERIFY(!sound.isReady(kShotSound));
    sound.PlaySoundFile(kShotSound);
    QVERIFY(sound.isReady(kShotSound));
    // Made ready once: a later preparation adds nothing twice and plays on.
    sound.PrepareWaiting();
    sound.PlaySoundFile(kShotSound);
    QVERIFY(sound.isReady(kShotSound));
    QVERIFY(!sound.isReady(kHitSound));
  }
};

QTEST_MAIN(WindowPipelineTest)
#include "test_window_pipeline.moc"
