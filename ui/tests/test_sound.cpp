// Sound effects: where a name is found, silence when it is not, and the generated waves.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/qt_sound.h"

using tovarin::ui::QtSound;

namespace {

quint32 Le(const QByteArray& b, int at, int bytes) {
  quint32 v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

bool Touch(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write("RIFF") == 4;
}

// Runs with the current folder set to `dir`, and back.
struct InFolder {
  QString previous = QDir::currentPath();
  explicit InFolder(const QString& dir) { QDir::setCurrent(dir); }
  ~InFolder() { QDir::setCurrent(previous); }
};

}  // namespace

class SoundTest : public QObject {
  Q_OBJECT
 private slots:
  void looksInTheCurrentFolderThenBesideTheProgram() {
    const QString name = QStringLiteral("tovarin-lookup-test.wav");
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    QTemporaryDir here;
    QVERIFY(here.isValid());
    InFolder cd(here.path());
    QVERIFY(Touch(besideProgram));
    QVERIFY(Touch(QDir(here.path()).filePath(name)));
    QCOMPARE(QtSound::Locate(name), QFileInfo(QDir(here.path()).filePath(name)).absoluteFilePath());
    QFile::remove(QDir(here.path()).filePath(name));
    QCOMPARE(QtSound::Locate(name), QFileInfo(besideProgram).absoluteFilePath());
    QFile::remove(besideProgram);
    QCOMPARE(QtSound::Locate(name), QString());
    // A folder of that name is not a sound.
    QVERIFY(QDir(here.path()).mkdir(name));
    QCOMPARE(QtSound::Locate(name), QString());
    QCOMPARE(QtSound::Locate(QString()), QString());
  }

  void missingSoundsAreSilentAndHarmless() {
    QtSound sound;
    for (int i = 0; i < 50; ++i) {
      sound.PlaySoundFile("no-such-sound.wav");
      sound.PlaySoundFile("");
      sound.PlaySoundFile("/nonexistent/folder/x.wav");
    }
    QCoreApplication::processEvents();
  }

  void playingNeverWaits() {
    // With or without an audio device, rapid overlapping plays return at once.
    InFolder cd(QStringLiteral(TOVARIN_GAME_DIR));
    QtSound sound;
    sound.Preload("shot.wav");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i) {
      sound.PlaySoundFile("shot.wav");
      sound.PlaySoundFile("hit.wav");
    }
    QVERIFY(clock.elapsed() < 2000);
    QTest::qWait(50);
  }

  void generatedWavesArePcmMono16_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("shot") << QStringLiteral("shot.wav");
    QTest::newRow("hit") << QStringLiteral("hit.wav");
  }
  void generatedWavesArePcmMono16() {
    QFETCH(QString, name);
    QFile f(QDir(QStringLiteral(TOVARIN_GAME_DIR)).filePath(name));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QByteArray b = f.readAll();
    QVERIFY(b.size() > 44);
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(Le(b, 4, 4), quint32(b.size() - 8));
    QCOMPARE(Le(b, 20, 2), 1u);   // PCM
    QCOMPARE(Le(b, 22, 2), 1u);   // mono
    QCOMPARE(Le(b, 34, 2), 16u);  // bits
    QCOMPARE(b.mid(36, 4), QByteArray("data"));
    const quint32 dataBytes = Le(b, 40, 4);
    QCOMPARE(dataBytes, quint32(b.size() - 44));
    const double seconds = dataBytes / 2.0 / Le(b, 24, 4);
    QVERIFY(seconds > 0.05 && seconds < 0.5);  // short effects
    // Not silent.
    int loud = 0;
    for (int i = 44; i + 1 < b.size(); i += 2) loud += std::abs(qint16(Le(b, i, 2))) > 3000;
    QVERIFY(loud > 100);
  }
};

QTEST_MAIN(SoundTest)
#include "test_sound.moc"
