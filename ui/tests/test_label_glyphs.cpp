// The ammunition label's pixels must be exactly those of Qt's drawText for every text
// it takes on, whether they come from the glyphs shaped once or from drawText itself.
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

// drawText on the playfield itself, in the label's box, on white.
QImage ByDrawText(const QString& text) {
  QImage image(PlayfieldSurface::kSize, PlayfieldSurface::kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setClipRect(kBox);
  p.setFont(LabelFont());
  p.setPen(Qt::black);
  p.drawText(kBox, kFlags, text);
  p.end();
  return image.copy(kBox);
}

QString Label(const QString& number) { return QStringLiteral("残り弾数：") + number; }

}  // namespace

class LabelGlyphsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { tovarin::ui::InstallFontSubstitutes(); }

  void everyAmmunitionCountIsDrawnExactlyAsDrawText() {
    LabelGlyphs glyphs(LabelFont(), kBox.size(), kFlags);
    QStringList numbers;
    for (int n = 0; n <= 1200; ++n) numbers << QStringLiteral(" %1").arg(n);
    for (int n : {1999, 9999, 10000, 12345, 39999, 40000, 65535, 99999, 100000, 999999, 1234567}) numbers << QStringLiteral(" %1").arg(n);
    for (int n : {1, 7, 10, 99, 1000, 32768, 2147483647}) numbers << QStringLiteral("-%1").arg(n);
    numbers << QStringLiteral(" 1.5") << QStringLiteral(" .25") << QStringLiteral("-.125") << QStringLiteral(" 3.14159265358979");
    int byGlyphs = 0, byCells = 0;
    for (const QString& number : numbers) {
      const QString text = Label(number);
      QVERIFY2(glyphs.render(text) == ByDrawText(text), qPrintable(text));
      byGlyphs += glyphs.lastFromGlyphs();
      byCells += glyphs.lastFromCells();
    }
    // With the game's fonts the usual counts do take the short road, and the shortest.
    QVERIFY(byGlyphs >= 1201);
    QVERIFY2(byCells >= 1201, qPrintable(QString::number(byCells)));
  }

  void otherTextsAreDrawnByDrawText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("words alone") << QStringLiteral("残り弾：");
    QTest::newRow("empty") << QString();
    QTest::newRow("text ammunition") << Label(QStringLiteral("たくさん"));
    QTest::newRow("number then letters") << Label(QStringLiteral(" 12abc"));
    QTest::newRow("too long for one line") << Label(QStringLiteral(" 123456789012345678901234567890"));
    QTest::newRow("markup") << QStringLiteral("<b>x</b>");
  }

  void otherTextsAreDrawnByDrawText() {
    QFETCH(QString, text);
    LabelGlyphs glyphs(LabelFont(), kBox.size(), kFlags);
    glyphs.render(Label(QStringLiteral(" 5")));  // glyphs shaped: they must not be used
    QCOMPARE(glyphs.render(text), ByDrawText(text));
    QVERIFY(!glyphs.lastFromGlyphs());
  }

  void newWordsAreCheckedOnlyAFewTimes() {
    // Numbers after ever new words: the first few sets are shaped and checked, later
    // ones are left to drawText instead of being checked on every change.
    LabelGlyphs glyphs(LabelFont(), kBox.size(), kFlags);
    int byGlyphs = 0;
    for (int k = 0; k < 12; ++k) {
      const QString text = QStringLiteral("弾%1x 5").arg(k);
      QCOMPARE(glyphs.render(text), ByDrawText(text));
      byGlyphs += glyphs.lastFromGlyphs();
    }
    QVERIFY(byGlyphs <= 4);
  }

  void aCopyOfTheLabelKeepsItsPixels() {
    // The label is painted while a copy someone took is still held.
    LabelGlyphs glyphs(LabelFont(), kBox.size(), kFlags);
    const QImage first = glyphs.render(Label(QStringLiteral(" 40")));
    const QImage kept = first;
    glyphs.render(Label(QStringLiteral(" 39")));
    QCOMPARE(kept, ByDrawText(Label(QStringLiteral(" 40"))));
    QCOMPARE(glyphs.image(), ByDrawText(Label(QStringLiteral(" 39"))));
  }

  void theSurfaceShowsTheLabelAsDrawTextWould() {
    PlayfieldSurface surface;
    for (const char* text : {"残り弾数： 40000", "残り弾数： 7", "残り弾数：-3", "残り弾数：たくさん"}) {
      surface.SetAmmoLabel(text);
      QCOMPARE(surface.image().copy(kBox), ByDrawText(QString::fromUtf8(text)));
      // A part of the box repainted (a ring erased there) shows the same part again.
      surface.DrawBullet(300, 10);
      surface.RepaintArea(QRect(294, 4, 13, 13));
      QCOMPARE(surface.image().copy(kBox), ByDrawText(QString::fromUtf8(text)));
    }
  }
};

QTEST_MAIN(LabelGlyphsTest)
#include "test_label_glyphs.moc"
