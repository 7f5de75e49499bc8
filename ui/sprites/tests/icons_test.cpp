// Checks the program's icon files made at build time against the night-sky picture:
// each size exists, is square, and is the picture scaled without blending a colour;
// a multiple of 32 is the picture enlarged by whole pixels.
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace {

QImage Picture() { return QImage(QStringLiteral(":/sprites/nightsky.xpm")).convertToFormat(QImage::Format_RGB32); }

QImage Icon(int size) {
  return QImage(QStringLiteral(TOVARIN_ICON_DIR "/hicolor/%1x%1/apps/tovarin.png").arg(size))
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class IconsTest : public QObject {
  Q_OBJECT

 private slots:
  void everySize_data() {
    QTest::addColumn<int>("size");
    const QStringList sizes = QStringLiteral(TOVARIN_ICON_SIZES).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(sizes.contains(QStringLiteral("48")));  // the one size icon themes require
    for (const QString& size : sizes) QTest::addRow("%s", qPrintable(size)) << size.toInt();
  }

  void everySize() {
    QFETCH(int, size);
    const QImage picture = Picture();
    QCOMPARE(picture.size(), QSize(32, 32));
    const QImage icon = Icon(size);
    QVERIFY2(!icon.isNull(), "icon missing or unreadable");
    QCOMPARE(icon.size(), QSize(size, size));

    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) colours.insert(picture.pixel(x, y));
    QSet<QRgb> used;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (!colours.contains(icon.pixel(x, y)))
          QFAIL(qPrintable(QStringLiteral("blended colour at %1,%2").arg(x).arg(y)));
        used.insert(icon.pixel(x, y));
      }
    // Even the smallest keeps the moon and the stars on the sky.
    QCOMPARE(used, colours);

    if (size % 32 != 0) return;
    const int k = size / 32;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (icon.pixel(x, y) != picture.pixel(x / k, y / k))
          QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is not picture pixel %3,%4").arg(x).arg(y).arg(x / k).arg(y / k)));
  }
};

QTEST_GUILESS_MAIN(IconsTest)
#include "icons_test.moc"
