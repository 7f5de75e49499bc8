// The playfield surface, pixel by pixel.
#include <QGuiApplication>
#include <QSet>
#include <QtTest>
#include <cmath>
#include <array>
#include <limits>
#include <random>
#include <vector>

#include "ui/fonts/fonts.h"
#include "ui/playfield_surface.h"
#include "ui/playfield_widget.h"

using tovarin::kWhite;
using tovarin::ui::PlayfieldSurface;
using tovarin::ui::SpriteSet;

namespace {

constexpr QRgb kWhitePx = 0xffffffffu;
constexpr QRgb kBlackPx = 0xff000000u;
constexpr QRgb kRedPx = 0xffff0000u;

QRgb At(const PlayfieldSurface& s, int x, int y) { return s.image().pixel(x, y); }

// Sprite 0: a red 32 x 32 square whose 4 x 4 corners are transparent; its erase
// image is white over the same pixels. Sprite 3 is missing altogether.
SpriteSet TestSprites() {
  SpriteSet set;
  for (int n = 0; n < tovarin::kSpriteCount; ++n) {
    if (n == 3) continue;
    QImage draw(32, 32, QImage::Format_ARGB32), erase(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool corner = (x < 4 || x >= 28) && (y < 4 || y >= 28);
        draw.setPixel(x, y, corner ? 0u : kRedPx);
        erase.setPixel(x, y, corner ? 0u : kWhitePx);
      }
    set.draw[n] = draw;
    set.erase[n] = erase;
  }
  return set;
}

struct Recorder : tovarin::ui::SurfaceListener {
  std::vector<QRect> areas;
  void SurfaceChanged(const QRect& a) override { areas.push_back(a); }
};

// Pixels that differ between two images.
QSet<QPair<int, int>> Diff(const QImage& a, const QImage& b) {
  QSet<QPair<int, int>> out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) out.insert({x, y});
  return out;
}

QRect InkBounds(const QImage& img, const QRect& box) {
  QRect ink;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (img.pixel(x, y) != kWhitePx) ink |= QRect(x, y, 1, 1);
  return ink;
}

// The surface's drawing as it was first written, one pixel at a time through QImage's
// own accessors: what the fast paths must reproduce exactly.
namespace reference {

std::vector<QPoint> RingOffsets() {
  std::vector<QPoint> out;
  auto add = [&out](int dx, int dy) {
    if (std::find(out.begin(), out.end(), QPoint(dx, dy)) == out.end()) out.emplace_back(dx, dy);
  };
  int x = 0, y = 5, d = 1 - 5;
  while (x <= y) {
    for (int sx : {1, -1})
      for (int sy : {1, -1}) {
        add(sx * x, sy * y);
        add(sx * y, sy * x);
      }
    ++x;
    if (d < 0) {
      d += 2 * x + 1;
    } else {
      --y;
      d += 2 * (x - y) + 1;
    }
  }
  return out;
}

const QRect kBounds(0, 0, 400, 400);

bool PixelOf(float v, int& pixel) {
  if (!(v > -100000.0f && v < 100000.0f)) return false;
  pixel = static_cast<int>(std::floor(static_cast<double>(v) + 0.5));
  return true;
}

// The area reported as changed, or an empty rectangle when nothing is painted.
QRect Ring(QImage& img, float x, float y, QRgb colour) {
  int cx = 0, cy = 0;
  if (!PixelOf(x, cx) || !PixelOf(y, cy)) return {};
  const QRect area = QRect(cx - 5, cy - 5, 11, 11) & kBounds;
  if (area.isEmpty()) return {};
  for (const QPoint& o : RingOffsets()) {
    const int px = cx + o.x(), py = cy + o.y();
    if (px < 0 || py < 0 || px >= 400 || py >= 400) continue;
    reinterpret_cast<QRgb*>(img.scanLine(py))[px] = colour | 0xff000000u;
  }
  return area;
}

QRect Stamp(QImage& img, const QImage& sprite, float x, float y) {
  if (sprite.isNull()) return {};
  const QImage src = sprite.convertToFormat(QImage::Format_ARGB32);
  int cx = 0, cy = 0;
  if (!PixelOf(x, cx) || !PixelOf(y, cy)) return {};
  const QRect target(cx - 16, cy - 16, src.width(), src.height());
  const QRect area = target & kBounds;
  if (area.isEmpty()) return {};
  for (int py = area.top(); py <= area.bottom(); ++py)
    for (int px = area.left(); px <= area.right(); ++px) {
      const QRgb c = src.pixel(px - target.left(), py - target.top());
      if (qAlpha(c) >= 128) img.setPixel(px, py, c | 0xff000000u);
    }
  return area;
}

}  // namespace reference

// A sprite set whose pixels vary in every way the runs must keep: colours changing
// within a run, alpha either side of the threshold, runs at both edges, empty rows.
SpriteSet MottledSprites() {
  SpriteSet set;
  std::mt19937 rng(7);
  for (int n = 0; n < tovarin::kSpriteCount; ++n) {
    QImage draw(32, 32, QImage::Format_ARGB32), erase(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int alpha = y == 5 + n ? 0 : int(rng() % 4) * 64 + (rng() % 2 ? 63 : 0);  // 0..255 across 127/128
        const QRgb colour = n % 2 ? 0x123456u + (rng() % 3) : rng() & 0xffffffu;
        draw.setPixel(x, y, qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        erase.setPixel(x, y, qRgba(255, 255, 255, alpha));
      }
    set.draw[n] = draw;
    set.erase[n] = erase;
  }
  return set;
}

}  // namespace

class PlayfieldSurfaceTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { tovarin::ui::InstallFontSubstitutes(); }

  void startsWithTheTurretAndLabelOnWhite() {
    PlayfieldSurface s(TestSprites());
    QCOMPARE(s.image().size(), QSize(400, 400));
    QCOMPARE(s.image().format(), QImage::Format_RGB32);
    QCOMPARE(s.ammoLabelText(), QStringLiteral("残り弾："));
    QCOMPARE(s.barrelEnd(), QPointF(200, 180));
    // Disc: cyan inside, black rim, white outside its square.
    QCOMPARE(At(s, 200, 205), 0xff00ffffu);
    QCOMPARE(At(s, 195, 195), 0xff00ffffu);
    QCOMPARE(At(s, 190, 199), kBlackPx);
    QCOMPARE(At(s, 209, 200), kBlackPx);
    QCOMPARE(At(s, 199, 209), kBlackPx);
    QCOMPARE(At(s, 189, 199), kWhitePx);
    QCOMPARE(At(s, 190, 190), kWhitePx);  // the square's corner is outside the circle
    // Barrel: two pixels wide, straight up from the centre to y = 180, over the disc.
    for (int y = 180; y < 200; ++y) {
      QCOMPARE(At(s, 199, y), 0xff0000ffu);
      QCOMPARE(At(s, 200, y), 0xff0000ffu);
      QCOMPARE(At(s, 198, y) == 0xff0000ffu, false);
      QCOMPARE(At(s, 201, y) == 0xff0000ffu, false);
    }
    QCOMPARE(At(s, 199, 179), kWhitePx);
    // The label's text shows inside its box, and nothing else is painted anywhere.
    const QRect ink = InkBounds(s.image(), s.image().rect());
    const QRect labelInk = InkBounds(s.image(), PlayfieldSurface::kLabelBox);
    QVERIFY(!labelInk.isEmpty());
    QVERIFY(labelInk.left() < 240);  // left-aligned
    QCOMPARE(ink, labelInk | QRect(190, 180, 20, 30));
  }

  void ringDrawAndEraseTouchTheSamePixels_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("expected");  // black pixels after the draw
    QTest::newRow("whole pixel") << 100.0f << 100.0f << 28;
    QTest::newRow("fractions round alike") << 100.4f << 99.6f << 28;
    QTest::newRow("exact half") << 100.5f << 100.5f << 28;
    QTest::newRow("negative half") << 50.0f << -0.5f << 15;
    QTest::newRow("clipped left") << -3.0f << 50.0f << 9;
    QTest::newRow("clipped corner") << 399.9f << 399.9f << 6;
    QTest::newRow("just outside") << -5.6f << 200.0f << 0;
    QTest::newRow("far outside") << 1000.0f << -2000.0f << 0;
  }
  void ringDrawAndEraseTouchTheSamePixels() {
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, expected);
    PlayfieldSurface s(TestSprites());
    const QImage before = s.image();
    s.DrawBullet(x, y);
    const auto drawn = Diff(before, s.image());
    QCOMPARE(drawn.size(), expected);
    int cx = 0, cy = 0;
    QVERIFY(tovarin::ui::PixelOf(x, cx) && tovarin::ui::PixelOf(y, cy));
    for (const auto& p : drawn) {
      QCOMPARE(At(s, p.first, p.second), kBlackPx);
      // On the circle of radius 5 about the rounded centre, within half a pixel.
      const double r = std::hypot(p.first - cx, p.second - cy);
      QVERIFY2(std::abs(r - 5.0) < 0.75, qPrintable(QString("r=%1").arg(r)));
    }
    s.EraseBullet(x, y, kWhite);
    QCOMPARE(s.image(), before);
  }

  void ringIsAnOutline() {
    PlayfieldSurface s(TestSprites());
    s.DrawBullet(100, 100);
    QCOMPARE(At(s, 100, 95), kBlackPx);
    QCOMPARE(At(s, 105, 100), kBlackPx);
    QCOMPARE(At(s, 100, 100), kWhitePx);
    QCOMPARE(At(s, 102, 102), kWhitePx);
    QCOMPARE(At(s, 100, 94), kWhitePx);
    // Erasing in another colour paints the same ring in that colour.
    s.EraseBullet(100, 100, tovarin::Rgb{0, 255, 0});
    QCOMPARE(At(s, 100, 95), 0xff00ff00u);
  }

  void ringOverTheTurretStaysUntilTheBarrelMoves() {
    PlayfieldSurface s(TestSprites());
    s.DrawBullet(200, 185);  // across the barrel and the disc's rim
    QCOMPARE(At(s, 200, 180), kBlackPx);
    QCOMPARE(At(s, 195, 185), kBlackPx);
    QCOMPARE(At(s, 205, 185), kBlackPx);
    const QRect before = PlayfieldSurface::BarrelArea({200, 180});
    s.SetBarrelEnd(220.0f, 200.0f);
    const QRect wiped = before | PlayfieldSurface::BarrelArea({220, 200});
    QVERIFY(wiped.contains(200, 180) && wiped.contains(205, 185));
    // Inside the repainted area the ring is gone and the retained elements are back.
    PlayfieldSurface reference(TestSprites());
    reference.SetBarrelEnd(220.0f, 200.0f);
    for (int y = wiped.top(); y <= wiped.bottom(); ++y)
      for (int x = wiped.left(); x <= wiped.right(); ++x) QCOMPARE(At(s, x, y), At(reference, x, y));
    // Outside it the ring is untouched.
    QVERIFY(!wiped.contains(195, 185));
    QCOMPARE(At(s, 195, 185), kBlackPx);
    // And the barrel now points right.
    QCOMPARE(At(s, 215, 199), 0xff0000ffu);
    QCOMPARE(At(s, 215, 200), 0xff0000ffu);
    QCOMPARE(At(s, 199, 185), kWhitePx);
  }

  void barrelTurnsAndRepaintsOnlyItsArea() {
    PlayfieldSurface s(TestSprites());
    Recorder rec;
    s.setListener(&rec);
    // 45 degrees as the game computes it: 200 + 20 cos, 200 - 20 sin.
    const double a = 45 * tovarin::DegToRad;
    s.SetBarrelEnd(float(200 + 20 * std::cos(a)), float(200 - 20 * std::sin(a)));
    QCOMPARE(int(rec.areas.size()), 1);
    QVERIFY(rec.areas[0].width() < 30 && rec.areas[0].height() < 30);
    QCOMPARE(At(s, 207, 192), 0xff0000ffu);  // on the diagonal
    QCOMPARE(At(s, 200, 185), kWhitePx);     // where the barrel stood
    // Setting the same end again changes nothing.
    s.SetBarrelEnd(float(200 + 20 * std::cos(a)), float(200 - 20 * std::sin(a)));
    QCOMPARE(int(rec.areas.size()), 1);
    s.setListener(nullptr);
  }

  void labelChangeRepaintsItsBox() {
    PlayfieldSurface s(TestSprites());
    Recorder rec;
    s.setListener(&rec);
    s.DrawBullet(300, 10);   // inside the label's box
    s.DrawBullet(300, 40);   // below it
    rec.areas.clear();
    s.SetAmmoLabel("残り弾数： 9");
    QCOMPARE(s.ammoLabelText(), QStringLiteral("残り弾数： 9"));
    QCOMPARE(int(rec.areas.size()), 1);
    QCOMPARE(rec.areas[0], PlayfieldSurface::kLabelBox);
    PlayfieldSurface reference(TestSprites());
    reference.SetAmmoLabel("残り弾数： 9");
    const QRect box = PlayfieldSurface::kLabelBox;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) QCOMPARE(At(s, x, y), At(reference, x, y));
    QCOMPARE(At(s, 300, 35), kBlackPx);  // the ring below the box is still there
    // Same text again: nothing is repainted.
    s.SetAmmoLabel("残り弾数： 9");
    QCOMPARE(int(rec.areas.size()), 1);
    s.setListener(nullptr);
  }

  void labelShowsMarkupAsWritten() {
    PlayfieldSurface plain(TestSprites()), markup(TestSprites());
    plain.SetAmmoLabel("x");
    markup.SetAmmoLabel("<b>x</b>");
    QCOMPARE(markup.ammoLabelText(), QStringLiteral("<b>x</b>"));
    const int plainWidth = InkBounds(plain.image(), PlayfieldSurface::kLabelBox).width();
    const int markupWidth = InkBounds(markup.image(), PlayfieldSurface::kLabelBox).width();
    QVERIFY2(markupWidth > 3 * plainWidth, "the tags are drawn as characters");
  }

  void spriteDrawsThroughItsMaskAndErasesWhite() {
    PlayfieldSurface s(TestSprites());
    s.DrawBullet(40, 50);  // under the sprite's transparent corner
    const QImage before = s.image();
    s.DrawSprite(0, 50.3f, 60.0f);  // top-left at (34, 44)
    QCOMPARE(At(s, 34 + 4, 44), kRedPx);
    QCOMPARE(At(s, 34, 44 + 4), kRedPx);
    QCOMPARE(At(s, 34 + 31, 44 + 27), kRedPx);
    QCOMPARE(At(s, 33, 50), kWhitePx);
    QCOMPARE(At(s, 66, 50), kWhitePx);
    QCOMPARE(At(s, 36, 46), before.pixel(36, 46));  // transparent corner keeps what was there
    QCOMPARE(At(s, 37, 46), kBlackPx);              // the ring's pixel in that corner
    QCOMPARE(Diff(before, s.image()).size(), qsizetype(32 * 32 - 4 * 16));
    s.EraseSprite(0, 50.3f, 60.0f);
    const auto changed = Diff(before, s.image());
    for (const auto& p : changed) QCOMPARE(At(s, p.first, p.second), kWhitePx);
    QCOMPARE(At(s, 37, 46), kBlackPx);  // the erase leaves the transparent corner alone
  }

  void spriteIsClippedAtEveryEdge_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QRect>("visible");
    QTest::newRow("left") << 5.0f << 100.0f << QRect(0, 84, 21, 32);
    QTest::newRow("top") << 100.0f << 0.0f << QRect(84, 0, 32, 16);
    QTest::newRow("right") << 399.0f << 100.0f << QRect(383, 84, 17, 32);
    QTest::newRow("bottom-right") << 410.0f << 410.0f << QRect(394, 394, 6, 6);
    QTest::newRow("gone") << -16.6f << 100.0f << QRect();
  }
  void spriteIsClippedAtEveryEdge() {
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QRect, visible);
    PlayfieldSurface s(TestSprites());
    Recorder rec;
    s.setListener(&rec);
    const QImage before = s.image();
    s.DrawSprite(1, x, y);
    QRect changed;
    for (const auto& p : Diff(before, s.image())) changed |= QRect(p.first, p.second, 1, 1);
    // The corners are transparent, so compare the painted bounds with the visible cell.
    QVERIFY(visible.isEmpty() ? changed.isEmpty() : visible.contains(changed));
    if (visible.isEmpty()) {
      QVERIFY(rec.areas.empty());
    } else {
      QCOMPARE(int(rec.areas.size()), 1);
      QCOMPARE(rec.areas[0], visible);
    }
    s.setListener(nullptr);
  }

  void spritesOutsideTheSetPaintNothing() {
    PlayfieldSurface s(TestSprites());
    const QImage before = s.image();
    for (int n : {-1, 3, 6, 255, 1000, std::numeric_limits<int>::min()}) {
      s.DrawSprite(n, 100, 100);
      s.EraseSprite(n, 100, 100);
    }
    QCOMPARE(s.image(), before);
  }

  void unusablePositionsAreHarmless() {
    PlayfieldSurface s(TestSprites());
    const QImage before = s.image();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    for (float v : {inf, -inf, nan, big, -big, 3e9f, -3e9f, 1e5f}) {
      s.DrawBullet(v, 100);
      s.DrawBullet(100, v);
      s.EraseBullet(v, v, kWhite);
      s.DrawSprite(0, v, 100);
      s.DrawSprite(0, 100, v);
      s.EraseSprite(0, v, v);
    }
    QCOMPARE(s.image(), before);
  }

  void unusableBarrelEndsAreHarmless() {
    PlayfieldSurface s(TestSprites());
    const QImage start = s.image();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    s.SetBarrelEnd(nan, 180);  // cannot be drawn: the barrel is gone, the disc stays
    QCOMPARE(At(s, 200, 185), kWhitePx);
    QCOMPARE(At(s, 200, 205), 0xff00ffffu);
    s.SetBarrelEnd(3e38f, 200.0f);  // a far end: the barrel runs to the right edge
    QCOMPARE(At(s, 399, 199), 0xff0000ffu);
    QCOMPARE(At(s, 399, 200), 0xff0000ffu);
    QCOMPARE(At(s, 200, 185), kWhitePx);
    s.SetBarrelEnd(-std::numeric_limits<float>::infinity(), 0);
    s.SetBarrelEnd(200.0f, 180.0f);
    QCOMPARE(s.image(), start);
  }

  void theProgramsSpritesDrawAndEraseCleanly() {
    const SpriteSet real = tovarin::ui::LoadSpriteSet();
    PlayfieldSurface s;  // with the program's own images
    const QImage blank = s.image();
    const int expectedPixels[] = {449, 812, -1, -1, -1, 163};  // as the sprite table gives them
    for (int n = 0; n < tovarin::kSpriteCount; ++n) {
      QVERIFY2(!real.draw[n].isNull() && !real.erase[n].isNull(), qPrintable(QString::number(n)));
      QCOMPARE(real.draw[n].size(), QSize(32, 32));
      s.DrawSprite(n, 100.0f, 300.0f);
      const auto painted = Diff(blank, s.image());
      if (expectedPixels[n] > 0) QCOMPARE(int(painted.size()), expectedPixels[n] - [&] {
        int white = 0;  // opaque white pixels of the figure do not show on white
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x)
            white += qAlpha(real.draw[n].pixel(x, y)) >= 128 && (real.draw[n].pixel(x, y) | 0xff000000u) == kWhitePx;
        return white;
      }());
      QVERIFY(!painted.isEmpty());
      for (const auto& p : painted) QVERIFY(QRect(84, 284, 32, 32).contains(p.first, p.second));
      s.EraseSprite(n, 100.0f, 300.0f);
      QCOMPARE(s.image(), blank);
    }
  }

  // Every drawing operation against the one-pixel-at-a-time reference, at random
  // positions on, across and beyond every edge, with fractions and exact halves.
  void fastPathsMatchThePerPixelReference_data() {
    QTest::addColumn<bool>("programsImages");
    QTest::newRow("the program's sprites") << true;
    QTest::newRow("mottled sprites") << false;
  }
  void fastPathsMatchThePerPixelReference() {
    QFETCH(bool, programsImages);
    const SpriteSet sprites = programsImages ? tovarin::ui::LoadSpriteSet() : MottledSprites();
    PlayfieldSurface s(sprites);
    Recorder rec;
    s.setListener(&rec);
    QImage expected = s.image().copy();
    std::mt19937 rng(programsImages ? 1 : 2);
    const float edges[] = {-21.5f, -16.5f, -16.49f, -15.5f, -5.5f, -5.49f, -4.5f, -0.5f, -0.49f, 0.0f, 0.5f,
                           15.5f,  16.0f,  384.5f,  394.5f, 399.49f, 399.5f, 404.5f, 405.5f, 415.5f, 416.5f, 420.0f};
    auto position = [&]() -> float {
      switch (rng() % 4) {
        case 0: return edges[rng() % std::size(edges)];
        case 1: return float(int(rng() % 480) - 40) + 0.5f;  // exact halves round up
        default: return std::uniform_real_distribution<float>(-40.0f, 440.0f)(rng);
      }
    };
    for (int i = 0; i < 6000; ++i) {
      const float x = position(), y = position();
      const int sprite = int(rng() % tovarin::kSpriteCount);
      const int op = int(rng() % 4);
      rec.areas.clear();
      QRect area;
      switch (op) {
        case 0:
          s.DrawBullet(x, y);
          area = reference::Ring(expected, x, y, kBlackPx);
          break;
        case 1: {
          const QRgb colour = rng() & 0xffffffu;
          s.EraseBullet(x, y, tovarin::Rgb{quint8(qRed(colour)), quint8(qGreen(colour)), quint8(qBlue(colour))});
          area = reference::Ring(expected, x, y, colour);
          break;
        }
        case 2:
          s.DrawSprite(sprite, x, y);
          area = reference::Stamp(expected, sprites.draw[sprite], x, y);
          break;
        default:
          s.EraseSprite(sprite, x, y);
          area = reference::Stamp(expected, sprites.erase[sprite], x, y);
          break;
      }
      const QString where = QString("step %1: op %2, sprite %3 at (%4, %5)").arg(i).arg(op).arg(sprite).arg(x).arg(y);
      QVERIFY2(s.image() == expected, qPrintable(where));
      QCOMPARE(int(rec.areas.size()), area.isEmpty() ? 0 : 1);
      if (!area.isEmpty()) QCOMPARE(rec.areas[0], area);
    }
    s.setListener(nullptr);
  }

  void pixelOfRoundsHalvesUpAndRefusesTheUnusable() {
    std::mt19937 rng(3);
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 0.49999997f, -0.49999997f, -0.50000006f,
                                 99999.99f, -99999.99f, 100000.0f, -100000.0f, 1e-30f, -1e-30f,
                                 std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max()};
    for (int i = 0; i < 100000; ++i) values.push_back(std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng));
    for (int i = 0; i < 2000; ++i) values.push_back(float(int(rng() % 200001) - 100000) + 0.5f);
    for (float v : values) {
      int got = 12345, want = 12345;
      const bool ok = tovarin::ui::PixelOf(v, got);
      QCOMPARE(ok, reference::PixelOf(v, want));
      if (ok) QVERIFY2(got == want, qPrintable(QString("%1 -> %2, not %3").arg(double(v), 0, 'g', 10).arg(got).arg(want)));
    }
  }

  void aCopyOfTheImageIsNeverWrittenThrough() {
    PlayfieldSurface s(TestSprites());
    const QImage held = s.image();  // shares the pixels until the surface writes
    const QImage snapshot = held.copy();
    s.DrawBullet(100, 100);
    s.DrawSprite(0, 120, 120);
    s.EraseSprite(0, 120, 120);
    s.SetBarrelEnd(220.0f, 200.0f);
    s.SetAmmoLabel("残り弾数： 1");
    QCOMPARE(held, snapshot);
    QVERIFY(s.image() != held);
    // And the surface goes on writing into its own pixels after the copy is gone.
    const QImage again = s.image().copy();
    s.DrawBullet(300, 300);
    QCOMPARE(At(s, 300, 295), kBlackPx);
    QCOMPARE(Diff(again, s.image()).size(), qsizetype(28));
  }

  void widgetShowsTheSurface() {
    PlayfieldSurface s(TestSprites());
    tovarin::ui::PlayfieldWidget w(s);
    QCOMPARE(w.size(), QSize(400, 400));
    s.DrawBullet(30, 30);
    s.DrawSprite(2, 300, 300);
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, s.image());
    // A new label and barrel reach the screen at the next commit.
    s.SetAmmoLabel("残り弾数： 3");
    s.SetBarrelEnd(220, 200);
    w.commitChanges();
    QCOMPARE(w.grab().toImage().convertToFormat(QImage::Format_RGB32), s.image());
  }
};

QTEST_MAIN(PlayfieldSurfaceTest)
#include "test_playfield_surface.moc"
