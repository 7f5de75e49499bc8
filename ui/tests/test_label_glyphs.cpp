// The ammunition label drawn from glyphs shaped once must give exactly the pixels of
// Qt's drawText for every text it takes on, and leave every other text to drawText.
#include <QPainter>
#include <QtTest>

#include "ui/fonts/fonts.h"
#include "ui/label_glyphs.h"
#include "ui/playfield_surface.h"

using tovarin::ui::LabelGlyphs;
using tovarin::ui::PlayfieldSurface;

namespace {

constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
const QRect kBox = PlayfieldSurface::kLabelBox;

QFont LabelFont() { return tovarin::ui::GothicFont(14.25); }

QImage Blank() {
  QImage image(PlayfieldSurface::kSize, PlayfieldSurface::kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

QImage ByDrawText(const QString& text, QRect clip = kBox, QImage image = Blank()) {
  QPainter p(&image);
  p.setClipRect(clip);
  p.setFont(LabelFont());
  p.setPen(Qt::black);
  p.drawText(kBox, kFlags, text);
  return image;
}

// Null when the glyphs decline the text.
QImage ByGlyphs(LabelGlyphs& glyphs, const QString& text, QRect clip = kBox, QImage image = Blank()) {
  const QImage before = image;
  if (!glyphs.draw(image, clip, text)) {
    if (image != before) return Blank().copy(0, 0, 1, 1);  // drew something and declined: wrong
    return {};
  }
  return image;
}

QString Label(const QString& number) { return QStringLiteral("残り弾数：") + number; }

}  // namespace

class LabelGlyphsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { tovarin::ui::InstallFontSubstitutes(); }

  void everyAmmunitionCountIsDrawnExactlyAsDrawText() {
    LabelGlyphs glyphs(LabelFont(), kBox, kFlags, QImage::Format_RGB32);
    QStringList numbers;
    for (int n = 0; n <= 1200; ++n) numbers << QStringLiteral(" %1").arg(n);
    for (int n : {1999, 9999, 10000, 12345, 39999, 40000, 65535, 99999, 100000, 999999, 1234567}) numbers << QStringLiteral(" %1").arg(n);
    for (int n : {1, 7, 10, 99, 1000, 32768, 2147483647}) numbers << QStringLiteral("-%1").arg(n);
    numbers << QStringLiteral(" 1.5") << QStringLiteral(" .25") << QStringLiteral("-.125") << QStringLiteral(" 3.14159265358979");
    int byGlyphs = 0;
    for (const QString& number : numbers) {
      const QString text = Label(number);
      const QImage mine = ByGlyphs(glyphs, text);
      if (mine.isNull()) continue;
      QVERIFY2(mine.size() == Blank().size(), qPrintable(text + " drew and then declined"));
      QVERIFY2(mine == ByDrawText(text), qPrintable(text));
      ++byGlyphs;
    }
    // With the game's fonts the usual counts do take the short road.
    QVERIFY(byGlyphs >= 1201);
  }

  void aPartOfTheBoxIsDrawnExactlyToo() {
    // A bullet erased inside the box repaints only that part of the label.
    LabelGlyphs glyphs(LabelFont(), kBox, kFlags, QImage::Format_RGB32);
    for (const QRect clip : {QRect(300, 5, 11, 11), QRect(232, 0, 40, 25), QRect(380, 20, 13, 5)}) {
      const QString text = Label(QStringLiteral(" 3987"));
      const QImage mine = ByGlyphs(glyphs, text, clip);
      QVERIFY(!mine.isNull());
      QCOMPARE(mine, ByDrawText(text, clip));
    }
  }

  // Where something other than white lies under the label (a sprite left there, say),
  // the words are drawn over it rather than copied.
  void theLabelOverOtherPixelsIsDrawnExactlyToo() {
    LabelGlyphs glyphs(LabelFont(), kBox, kFlags, QImage::Format_RGB32);
    QImage under = Blank();
    for (int y = 2; y < 20; ++y)
      for (int x = 240; x < 300; x += 3) under.setPixel(x, y, 0xff00c000u);
    const QString text = Label(QStringLiteral(" 25"));
    const QImage mine = ByGlyphs(glyphs, text, kBox, under);
    QVERIFY(!mine.isNull());
    QCOMPARE(mine, ByDrawText(text, kBox, under));
    // And on white again afterwards.
    QCOMPARE(ByGlyphs(glyphs, text), ByDrawText(text));
  }

  void otherTextsAreLeftToDrawText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("words alone") << QStringLiteral("残り弾：");
    QTest::newRow("empty") << QString();
    QTest::newRow("text ammunition") << Label(QStringLiteral("たくさん"));
    QTest::newRow("number then letters") << Label(QStringLiteral(" 12abc"));
    QTest::newRow("too long for one line") << Label(QStringLiteral(" 123456789012345678901234567890"));
  }

  void otherTextsAreLeftToDrawText() {
    QFETCH(QString, text);
    LabelGlyphs glyphs(LabelFont(), kBox, kFlags, QImage::Format_RGB32);
    QVERIFY(ByGlyphs(glyphs, text).isNull());
  }

  void newWordsAreCheckedOnlyAFewTimes() {
    // Numbers after ever new words: the first few sets are shaped and checked, later
    // ones are left to drawText instead of being checked on every change.
    LabelGlyphs glyphs(LabelFont(), kBox, kFlags, QImage::Format_RGB32);
    int byGlyphs = 0;
    for (int k = 0; k < 12; ++k) {
      const QString text = QStringLiteral("弾%1x 5").arg(k);
      const QImage mine = ByGlyphs(glyphs, text);
      if (mine.isNull()) continue;
      QCOMPARE(mine, ByDrawText(text));
      ++byGlyphs;
    }
    QVERIFY(byGlyphs <= 4);
  }

  void theSurfaceShowsTheLabelAsDrawTextWould() {
    PlayfieldSurface surface;
    for (const char* text : {"残り弾数： 40000", "残り弾数： 7", "残り弾数：-3", "残り弾数：たくさん"}) {
      surface.SetAmmoLabel(text);
      QCOMPARE(surface.image().copy(kBox), ByDrawText(QString::fromUtf8(text)).copy(kBox));
    }
  }
};

QTEST_MAIN(LabelGlyphsTest)
#include "test_label_glyphs.moc"
