// Checks the sprite images and the night-sky picture as the game loads them:
// through the compiled-in resources, decoded by QImage.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Every image checked here is this many pixels a side; Load rejects any other size, so the fixed
// arrays below are filled only within bounds.
constexpr int kSize = 32;

// The standard 16-colour palette.
const QMap<QRgb, QString>& Palette() {
  // Exact RGB values only. Load names each opaque pixel from this table and fails on any colour
  // missing from it, so the tests compare colours by these names rather than by numbers; the
  // static table is built on the first call.
  static const QMap<QRgb, QString> palette = {
      {qRgb(0, 0, 0), "black"},         {qRgb(128, 0, 0), "maroon"},
      {qRgb(0, 128, 0), "green"},       {qRgb(128, 128, 0), "olive"},
      {qRgb(0, 0, 128), "navy"},        {qRgb(128, 0, 128), "purple"},
      {qRgb(0, 128, 128), "teal"},      {qRgb(192, 192, 192), "silver"},
      {qRgb(128, 128, 128), "grey"},    {qRgb(255, 0, 0), "red"},
      {qRgb(0, 255, 0), "lime"},        {qRgb(255, 255, 0), "yellow"},
      {qRgb(0, 0, 255), "blue"},        {qRgb(255, 0, 255), "magenta"},
      {qRgb(0, 255, 255), "cyan"},      {qRgb(255, 255, 255), "white"},
  };
  return palette;
}

// A decoded image: the palette name of every pixel, empty where transparent.
struct Picture {
  // Rows are the outer index, while at(), opaque() and the tests take (column, row). A default
  // Picture, which Load returns after a failure, is empty everywhere, that is, all transparent.
  std::array<std::array<QString, kSize>, kSize> px;  // [row][column]

  // Unlike opaque(), there is no bounds check; the tests only pass points within the picture.
  const QString& at(int c, int r) const { return px[r][c]; }
  // Points beyond the picture count as transparent, so tests that look at neighbours near the
  // border need no checks of their own.
  bool opaque(int c, int r) const {
    return c >= 0 && r >= 0 && c < kSize && r < kSize && !px[r][c].isEmpty();
  }
  // Opaque pixels in the whole picture, e.g. 449 for sprite 0's draw image.
  int count() const {
    int n = 0;
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) n += opaque(c, r);
    return n;
  }
  // Pixels bearing that palette name; with "" it would count the transparent ones.
  int count(const QString& colour) const {
    int n = 0;
    for (const auto& row : px) n += int(std::count(row.begin(), row.end(), colour));
    return n;
  }
  // The distinct names of the opaque pixels, as a set so that order and repeats do not matter.
  QSet<QString> colours() const {
    QSet<QString> out;
    for (const auto& row : px)
      for (const QString& v : row)
        if (!v.isEmpty()) out.insert(v);
    return out;
  }
};

// Sprites are numbered 0 to 5 throughout the tests.
QString DrawFile(int n) { return QStringLiteral(":/sprites/sprite%1_draw.xpm").arg(n); }
QString EraseFile(int n) { return QStringLiteral(":/sprites/sprite%1_erase.xpm").arg(n); }
const QString kNightSky = QStringLiteral(":/sprites/nightsky.xpm");

// Loads an image and checks what holds for all of them: 32 x 32, every pixel
// either fully transparent or fully opaque in a palette colour.
Picture Load(const QString& file) {
  Picture pic;
  const QImage raw(file);
  // qFail records the failure under this file and line; the empty Picture returned then reads as
  // all transparent.
  if (raw.isNull()) {
    QTest::qFail(qPrintable("cannot load " + file), __FILE__, __LINE__);
    return pic;
  }
  if (raw.width() != kSize || raw.height() != kSize) {
    QTest::qFail(qPrintable(file + " is not 32 x 32"), __FILE__, __LINE__);
    return pic;
  }
  // Conversion brings any transparency of the decoded image into the alpha byte, so every pixel is
  // read the same way.
  const QImage img = raw.convertToFormat(QImage::Format_ARGB32);
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) {
      const QRgb v = img.pixel(c, r);
      // Alpha 0 leaves the entry empty, which marks the pixel transparent.
      if (qAlpha(v) == 0) continue;
      // Partial alpha fails just as a colour outside the table does: alpha 128 on pure red fails,
      // as does an opaque (1, 2, 3).
      if (qAlpha(v) != 255 || !Palette().contains(qRgb(qRed(v), qGreen(v), qBlue(v)))) {
        QTest::qFail(qPrintable(QStringLiteral("%1: pixel (%2, %3) is %4, not a palette colour")
                                    .arg(file).arg(c).arg(r)
                                    .arg(QColor::fromRgba(v).name(QColor::HexArgb))),
                     __FILE__, __LINE__);
        return pic;
      }
      // The key is rebuilt with qRgb, which sets alpha to 255, matching how the table's keys were
      // made.
      pic.px[r][c] = Palette().value(qRgb(qRed(v), qGreen(v), qBlue(v)));
    }
  }
  return pic;
}

using Mask = std::array<std::array<bool, kSize>, kSize>;

// True where the picture has a colour; the flood fills work on this form.
Mask OpaqueMask(const Picture& pic) {
  Mask m{};
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) m[r][c] = pic.opaque(c, r);
  return m;
}

// Transparent pixels that a flood fill from beyond the cell reaches, through
// side neighbours only or also across corners.
Mask Outside(const Mask& opaque, bool diagonal) {
  // Seeds every transparent border pixel, then spreads depth-first through transparent neighbours,
  // four sides or all eight when diagonal is set. Transparent pixels it never reaches are holes
  // enclosed by the figure. A transparent pixel walled in on all four sides but with a transparent
  // corner neighbour that leads out is a hole for the side-only fill and outside for the diagonal
  // one.
  Mask seen{};
  std::vector<QPoint> stack;
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c)
      if ((r == 0 || c == 0 || r == kSize - 1 || c == kSize - 1) && !opaque[r][c]) {
        seen[r][c] = true;
        stack.emplace_back(c, r);
      }
  while (!stack.empty()) {
    const QPoint p = stack.back();
    stack.pop_back();
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        // Skips the pixel itself and, without diagonal, the four corner steps.
        if ((dr == 0 && dc == 0) || (!diagonal && dr != 0 && dc != 0)) continue;
        const int c = p.x() + dc, r = p.y() + dr;
        // Pixels are marked when pushed, so each enters the stack at most once.
        if (c < 0 || r < 0 || c >= kSize || r >= kSize || opaque[r][c] || seen[r][c]) continue;
        seen[r][c] = true;
        stack.emplace_back(c, r);
      }
  }
  return seen;
}

// Beyond the picture counts as outside, so a figure pixel on the border always has an edge.
bool IsOutside(const Mask& outside, int c, int r) {
  return c < 0 || r < 0 || c >= kSize || r >= kSize || outside[r][c];
}

struct Box {
  // c0 above any column and c1 below any make an inverted box; the first opaque pixel found sets
  // all four, and a picture with none keeps the inverted box.
  int c0 = kSize, c1 = -1, r0 = kSize, r1 = -1;
};

// The box is inclusive: c1 and r1 are the last opaque column and row.
Box Bounds(const Picture& pic) {
  Box b;
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c)
      if (pic.opaque(c, r)) {
        b.c0 = std::min(b.c0, c);
        b.c1 = std::max(b.c1, c);
        b.r0 = std::min(b.r0, r);
        b.r1 = std::max(b.r1, r);
      }
  return b;
}

}  // namespace

// QtTest runs each private slot in turn, and a slot with a _data twin once per row that twin adds.
class SpritesTest : public QObject {
  Q_OBJECT

 private slots:
  // If initTestCase fails, QtTest runs none of the test functions.
  void initTestCase() {
    // The images are there from the start, without a call to register them.
    QVERIFY(QFile::exists(kNightSky));
    QVERIFY(QFile::exists(DrawFile(0)));
  }

  // Thirteen rows: draw and erase for each of the six sprites, plus the night sky.
  void everyImageIs32x32InThePalette_data() {
    QTest::addColumn<QString>("file");
    for (int n = 0; n < 6; ++n) {
      QTest::addRow("draw %d", n) << DrawFile(n);
      QTest::addRow("erase %d", n) << EraseFile(n);
    }
    QTest::addRow("night sky") << kNightSky;
  }
  void everyImageIs32x32InThePalette() {
    QFETCH(QString, file);
    // Load does all the checking; the picture it returns is unused.
    Load(file);
  }

  // Per draw image: opaque pixel count, inclusive box columns c0..c1 and rows r0..r1, and colour
  // names in alphabetical order.
  void drawImageCountsPlacesAndColours_data() {
    QTest::addColumn<int>("sprite");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("c0");
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("r0");
    QTest::addColumn<int>("r1");
    QTest::addColumn<QStringList>("colours");
    const QStringList star{"black", "lime", "red", "yellow"};
    // 449 opaque pixels spanning all 32 columns and all 32 rows.
    QTest::newRow("0 large star") << 0 << 449 << 0 << 31 << 0 << 31 << star;
    QTest::newRow("1 smiley") << 1 << 812 << 0 << 31 << 0 << 31
                              << QStringList{"black", "cyan", "green", "red", "yellow"};
    QTest::newRow("2 snow crystal") << 2 << 473 << 2 << 28 << 1 << 31
                                    << QStringList{"black", "cyan", "teal", "white"};
    QTest::newRow("3 warning disc") << 3 << 749 << 0 << 30 << 0 << 30
                                    << QStringList{"black", "yellow"};
    QTest::newRow("4 sun badge") << 4 << 592 << 1 << 30 << 1 << 30
                                 << QStringList{"black", "olive", "white", "yellow"};
    QTest::newRow("5 small star") << 5 << 163 << 7 << 24 << 8 << 24 << star;
  }
  void drawImageCountsPlacesAndColours() {
    QFETCH(int, sprite);
    QFETCH(int, count);
    QFETCH(int, c0);
    QFETCH(int, c1);
    QFETCH(int, r0);
    QFETCH(int, r1);
    QFETCH(QStringList, colours);
    const Picture pic = Load(DrawFile(sprite));
    QCOMPARE(pic.count(), count);
    const Box b = Bounds(pic);
    QCOMPARE(b.c0, c0);
    QCOMPARE(b.c1, c1);
    QCOMPARE(b.r0, r0);
    QCOMPARE(b.r1, r1);
    // A QSet's values come in no set order, so they are sorted to match the alphabetical lists
    // above.
    QStringList got = pic.colours().values();
    got.sort();
    QCOMPARE(got, colours);
  }

  // Points of the figures that carry their description: which part has which colour.
  void drawImageLandmarks_data() {
    QTest::addColumn<int>("sprite");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<QString>("colour");  // "" transparent, "opaque" any colour
    // A sprite, a (column, row) point, the expected name, and a label that becomes part of the row
    // name, e.g. "0 star top point".
    struct Probe { int sprite, c, r; const char* colour; const char* what; };
    const Probe probes[] = {
        {0, 15, 6, "yellow", "star top point"},      {0, 4, 12, "yellow", "star left arm"},
        {0, 27, 12, "lime", "star right arm"},       {0, 16, 17, "lime", "star middle"},
        {0, 8, 27, "lime", "star left leg"},         {0, 22, 27, "red", "star right leg"},
        {0, 0, 0, "", "star corner"},                {0, 15, 31, "", "star between the legs"},
        {5, 15, 10, "yellow", "small star top point"}, {5, 9, 14, "yellow", "small star left arm"},
        {5, 22, 14, "lime", "small star right arm"}, {5, 16, 16, "lime", "small star middle"},
        {5, 11, 22, "lime", "small star left leg"},  {5, 18, 22, "red", "small star right leg"},
        {1, 10, 11, "cyan", "left eye"},             {1, 21, 11, "cyan", "right eye"},
        {1, 16, 4, "green", "forehead"},             {1, 16, 16, "green", "nose"},
        {1, 16, 24, "yellow", "bottom of the smile"}, {1, 16, 21, "red", "mouth"},
        {1, 4, 16, "yellow", "left end stroke"},     {1, 27, 16, "yellow", "right end stroke"},
        {1, 0, 16, "black", "outline"},              {1, 0, 0, "", "corner"},
        {2, 15, 16, "", "gap in the middle"},        {2, 15, 1, "black", "tip of the upper arm"},
        {2, 15, 4, "opaque", "upper arm"},           {2, 15, 28, "opaque", "lower arm"},
        {2, 25, 10, "opaque", "upper right arm"},    {2, 5, 10, "opaque", "upper left arm"},
        {2, 5, 22, "opaque", "lower left arm"},      {2, 25, 22, "opaque", "lower right arm"},
        {2, 3, 16, "", "no arm to the left"},        {2, 27, 16, "", "no arm to the right"},
        {2, 8, 5, "", "between the arms"},
        {3, 15, 15, "black", "disc centre"},         {3, 15, 7, "yellow", "top wedge"},
        {3, 8, 19, "yellow", "lower left wedge"},    {3, 22, 19, "yellow", "lower right wedge"},
        {3, 8, 11, "black", "upper left, no wedge"}, {3, 22, 11, "black", "upper right, no wedge"},
        {3, 15, 23, "black", "bottom, no wedge"},    {3, 15, 1, "black", "rim"},
        {4, 16, 16, "yellow", "middle disc"},        {4, 15, 8, "white", "ring above"},
        {4, 23, 16, "white", "ring right"},          {4, 15, 2, "", "no point up"},
        {4, 16, 29, "", "no point down"},            {4, 2, 15, "", "no point left"},
        {4, 29, 16, "", "no point right"},
    };
    for (const Probe& p : probes)
      QTest::addRow("%d %s", p.sprite, p.what) << p.sprite << p.c << p.r << QString(p.colour);
  }
  void drawImageLandmarks() {
    QFETCH(int, sprite);
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(QString, colour);
    const Picture pic = Load(DrawFile(sprite));
    // "opaque" accepts any colour; otherwise the name must match exactly, with "" meaning
    // transparent.
    if (colour == "opaque")
      QVERIFY(pic.opaque(c, r));
    else
      QCOMPARE(pic.at(c, r), colour);
  }

  // The outline: every pixel of a figure that touches the outside is black.
  void figuresHaveABlackOutline_data() {
    // The flag says black lies only on the outline. For sprites 2, 3 and 4 black may also lie
    // inside the figure, but their edge pixels must still be black.
    QTest::addColumn<int>("sprite");
    QTest::addColumn<bool>("onlyOutlineIsBlack");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("3") << 3 << false;
    QTest::newRow("4") << 4 << false;
    QTest::newRow("5") << 5 << true;
  }
  void figuresHaveABlackOutline() {
    QFETCH(int, sprite);
    QFETCH(bool, onlyOutlineIsBlack);
    const Picture pic = Load(DrawFile(sprite));
    // Side-only fill, so a transparent pixel that reaches the outside only across a corner stays a
    // hole.
    const Mask outside = Outside(OpaqueMask(pic), false);
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        if (!pic.opaque(c, r)) continue;
        // An edge pixel has a side neighbour beyond the picture or reached by the fill; a pixel
        // that borders only an enclosed hole is not an edge.
        const bool edge = IsOutside(outside, c - 1, r) || IsOutside(outside, c + 1, r) ||
                          IsOutside(outside, c, r - 1) || IsOutside(outside, c, r + 1);
        if (edge) QVERIFY2(pic.at(c, r) == "black", qPrintable(QStringLiteral("(%1, %2)").arg(c).arg(r)));
        if (onlyOutlineIsBlack && !edge)
          QVERIFY2(pic.at(c, r) != "black", qPrintable(QStringLiteral("(%1, %2)").arg(c).arg(r)));
      }
  }

  // Sprite 0's first and last columns must be opaque in rows 10 and 11 and in no other row.
  void largeStarArmsReachBothSidesInRows10And11() {
    const Picture pic = Load(DrawFile(0));
    for (int c : {0, kSize - 1}) {
      QList<int> rows;
      for (int r = 0; r < kSize; ++r)
        if (pic.opaque(c, r)) rows.append(r);
      QCOMPARE(rows, (QList<int>{10, 11}));
    }
  }

  void smileyIsTransparentOnlyInTheCornersOutsideTheDisc() {
    const Picture pic = Load(DrawFile(1));
    QMap<int, int> perCorner;
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        if (pic.opaque(c, r)) continue;
        // Pixel centres are measured from (16, 16), so every transparent pixel must lie outside a
        // circle of radius 15.5.
        const double dx = c + 0.5 - 16, dy = r + 0.5 - 16;
        QVERIFY2(dx * dx + dy * dy > 15.5 * 15.5, qPrintable(QStringLiteral("(%1, %2)").arg(c).arg(r)));
        // The key is 0 to 3 by quadrant; four keys mean transparent pixels in all four corners.
        ++perCorner[(c < 16) + 2 * (r < 16)];
      }
    QCOMPARE(perCorner.size(), 4);
    // More than half of the opaque pixels are green.
    QVERIFY(pic.count("green") > pic.count() / 2);
  }

  void warningDiscIsARoundBlackDisc() {
    const Picture pic = Load(DrawFile(3));
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        // The disc is centred on pixel (15, 15): within 14.5 everything is opaque, at 16 or more
        // everything is transparent, and the band between is left free; (0, 15) lies at 15, so it
        // may be either.
        const double d = std::hypot(c - 15.0, r - 15.0);
        if (d <= 14.5) QVERIFY2(pic.opaque(c, r), qPrintable(QStringLiteral("(%1, %2)").arg(c).arg(r)));
        if (d >= 16.0) QVERIFY2(!pic.opaque(c, r), qPrintable(QStringLiteral("(%1, %2)").arg(c).arg(r)));
      }
    QVERIFY(pic.count("black") > pic.count("yellow"));
    // Three wedges, each its own patch of yellow.
    Mask notYellow{};
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) notYellow[r][c] = pic.at(c, r) != "yellow";
    // Counting patches: flood each unvisited yellow pixel's patch in turn.
    Mask seen{};
    int patches = 0;
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        // Each unvisited yellow pixel starts a new patch, which the side-only fill then marks; two
        // patches that meet only at a corner count as two.
        if (notYellow[r][c] || seen[r][c]) continue;
        ++patches;
        std::vector<QPoint> stack{QPoint(c, r)};
        seen[r][c] = true;
        while (!stack.empty()) {
          const QPoint p = stack.back();
          stack.pop_back();
          for (auto [dc, dr] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            const int c2 = p.x() + dc, r2 = p.y() + dr;
            if (c2 < 0 || r2 < 0 || c2 >= kSize || r2 >= kSize || notYellow[r2][c2] || seen[r2][c2]) continue;
            seen[r2][c2] = true;
            stack.emplace_back(c2, r2);
          }
        }
      }
    QCOMPARE(patches, 3);
  }

  // Every side-by-side or stacked pair of cyan and white pixels must differ; more than 20 pairs
  // must be found, so the test cannot pass on an image with no lattice at all.
  void snowCrystalLatticeIsACheckerboard() {
    const Picture pic = Load(DrawFile(2));
    int pairs = 0;
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c + 1 < kSize; ++c)
        for (auto [c2, r2] : {std::pair{c + 1, r}, std::pair{c, r + 1}}) {
          // The loop bound keeps c + 1 in range; this line skips the stacked pair below the last
          // row.
          if (r2 >= kSize) continue;
          const QString& a = pic.at(c, r);
          const QString& b = pic.at(c2, r2);
          if ((a == "cyan" || a == "white") && (b == "cyan" || b == "white")) {
            QVERIFY2(a != b, qPrintable(QStringLiteral("(%1, %2)").arg(c).arg(r)));
            ++pairs;
          }
        }
    QVERIFY(pairs > 20);
  }

  void sunBadgeHighlightIsDitheredAtTheUpperLeft() {
    const Picture pic = Load(DrawFile(4));
    int highlight = 0;
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        // Only white pixels within 5.5 of the centre count as the highlight.
        if (std::hypot(c + 0.5 - 16, r + 0.5 - 16) > 5.5 || pic.at(c, r) != "white") continue;
        ++highlight;
        // Every such pixel lies in the upper-left quadrant and has no white neighbour to its right
        // or below, so no two sit side by side or one above the other; at least three must exist.
        QVERIFY(c < 16 && r < 16);
        QVERIFY(pic.at(c + 1, r) != "white" && pic.at(c, r + 1) != "white");
      }
    QVERIFY(highlight >= 3);
  }

  void eraseImagesAreWhiteSilhouettesOfTheirDrawImages_data() {
    QTest::addColumn<int>("sprite");
    for (int n = 0; n < 6; ++n) QTest::addRow("%d", n) << n;
  }
  // The erase image is all white, and its opaque pixels are exactly the draw image's, plus, for
  // sprite 2 only, the holes the side-only fill left.
  void eraseImagesAreWhiteSilhouettesOfTheirDrawImages() {
    QFETCH(int, sprite);
    const Picture draw = Load(DrawFile(sprite));
    const Picture erase = Load(EraseFile(sprite));
    QCOMPARE(erase.colours(), QSet<QString>{"white"});
    // Sprite 2's erase image also fills the gaps inside the crystal; for the
    // others it is exactly the draw image's figure.
    const Mask opaque = OpaqueMask(draw);
    const Mask outside = Outside(opaque, false);
    const Mask outsideAcrossCorners = Outside(opaque, true);
    int filled = 0;
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) {
        // A hole is transparent in the draw image and unreached by the side-only fill.
        const bool hole = !opaque[r][c] && !outside[r][c];
        // A gap must be closed even at its corners, so how it is filled never matters.
        QCOMPARE(outside[r][c], outsideAcrossCorners[r][c]);
        const bool expected = opaque[r][c] || (sprite == 2 && hole);
        QVERIFY2(erase.opaque(c, r) == expected, qPrintable(QStringLiteral("(%1, %2)").arg(c).arg(r)));
        filled += hole;
      }
    // For sprite 2: 46 holes on top of 473 figure pixels give 519.
    if (sprite == 2) {
      QCOMPARE(filled, 46);
      QCOMPARE(erase.count(), 519);
    } else {
      QCOMPARE(erase.count(), draw.count());
    }
  }

  void nightSkyIsBlueWithAMoonAndThreeStars() {
    const Picture pic = Load(kNightSky);
    // All 1024 pixels are opaque, in blue and yellow only, with blue over 768 and in all four
    // corners.
    QCOMPARE(pic.count(), kSize * kSize);
    QCOMPARE(pic.colours(), (QSet<QString>{"blue", "yellow"}));
    QVERIFY(pic.count("blue") > kSize * kSize * 3 / 4);
    for (auto [c, r] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}})
      QCOMPARE(pic.at(c, r), QString("blue"));

    // Yellow by region: the moon in the upper right, a star in each of the
    // other three places, nothing elsewhere.
    auto yellowIn = [&](int c0, int c1, int r0, int r1) {
      int n = 0;
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) n += pic.at(c, r) == "yellow";
      return n;
    };
    // Quadrants split at 16: the upper right holds the moon, over 25 yellow pixels; each other
    // quadrant holds one star of 10 to 30.
    const int moon = yellowIn(16, 31, 0, 15);
    const int upperLeft = yellowIn(0, 15, 0, 15);
    const int lowerLeft = yellowIn(0, 15, 16, 31);
    const int lowerRight = yellowIn(16, 31, 16, 31);
    QVERIFY(moon > 25);
    for (int star : {upperLeft, lowerLeft, lowerRight}) QVERIFY(star >= 10 && star <= 30);
    QCOMPARE(moon + upperLeft + lowerLeft + lowerRight, pic.count("yellow"));

    // The crescent's hollow faces the upper left: the yellow lies to the lower
    // right of the middle of its box, and that middle is sky.
    Box b;
    double sx = 0, sy = 0;
    for (int r = 0; r < 16; ++r)
      for (int c = 16; c < kSize; ++c)
        if (pic.at(c, r) == "yellow") {
          b.c0 = std::min(b.c0, c), b.c1 = std::max(b.c1, c);
          b.r0 = std::min(b.r0, r), b.r1 = std::max(b.r1, r);
          sx += c, sy += r;
        }
    // The middle of the moon's inclusive box; the yellow's mean position must be more than one
    // pixel right of it and below it.
    const double mx = (b.c0 + b.c1) / 2.0, my = (b.r0 + b.r1) / 2.0;
    QVERIFY(sx / moon > mx + 1);
    QVERIFY(sy / moon > my + 1);
    // The middle, rounded down to a pixel, is sky, so the crescent is hollow there.
    QCOMPARE(pic.at(int(mx), int(my)), QString("blue"));
    // A star right of the centre lies below the moon.
    const Box star = [&] {
      Box s;
      for (int r = 16; r < kSize; ++r)
        for (int c = 16; c < kSize; ++c)
          if (pic.at(c, r) == "yellow") {
            s.c0 = std::min(s.c0, c), s.c1 = std::max(s.c1, c);
            s.r0 = std::min(s.r0, r), s.r1 = std::max(s.r1, r);
          }
      return s;
    }();
    // The lower-right star's box keeps to columns 17 to 27, and its top row lies below the moon's
    // bottom row.
    QVERIFY(star.c0 > 16 && star.c1 < 28 && star.r0 > b.r1);
  }
};

// QTEST_MAIN makes the application object and runs every slot; the moc include is there because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SpritesTest)
#include "sprites_test.moc"
