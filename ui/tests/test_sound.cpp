// Sound effects: where a name is found, which file is taken (none too large to be a sound
// effect), silence when none is, and the generated waves.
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

void PutLe(QByteArray& b, quint32 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xff));
}

// A mono 16-bit wave file of `bytes` bytes in all (44 of them the header) whose first and
// last samples are `value`, the others silence; written sparsely, so 16 MB cost nothing.
bool WriteWave(const QString& path, qint64 bytes, qint16 value) {
  const quint32 dataBytes = quint32(bytes - 44);
  QByteArray b("RIFF");
  PutLe(b, 36 + dataBytes, 4);
  b += "WAVEfmt ";
  for (auto [v, n] : {std::pair{16, 4}, {1, 2}, {1, 2}, {8000, 4}, {16000, 4}, {2, 2}, {16, 2}}) PutLe(b, quint32(v), n);
  b += "data";
  PutLe(b, dataBytes, 4);
  QByteArray sample;
  PutLe(sample, quint16(value), 2);
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(b) == 44 && f.write(sample) == 2 && f.resize(bytes) &&
         f.seek(bytes - 2) && f.write(sample) == 2;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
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
    QCOMPARE(QtSound::Candidates(name), (QStringList{QFileInfo(QDir(here.path()).filePath(name)).absoluteFilePath(),
                                                     QFileInfo(besideProgram).absoluteFilePath()}));
    QFile::remove(QDir(here.path()).filePath(name));
    QCOMPARE(QtSound::Locate(name), QFileInfo(besideProgram).absoluteFilePath());
    QFile::remove(besideProgram);
    QCOMPARE(QtSound::Locate(name), QString());
    // A folder of that name is not a sound.
    QVERIFY(QDir(here.path()).mkdir(name));
    QCOMPARE(QtSound::Locate(name), QString());
    QCOMPARE(QtSound::Locate(QString()), QString());
  }

  void aFileTooLargeForASoundEffectIsPassedOver_data() {
    QTest::addColumn<qint64>("hereBytes");
    QTest::addColumn<int>("expected");  // the value of the samples taken; 0: none
    // The wave in the current folder holds 1s, the one beside the program 2s.
    QTest::newRow("small: taken") << qint64(1000) << 1;
    QTest::newRow("16 MB exactly: taken") << QtSound::kMaxWaveBytes << 1;
    QTest::newRow("two bytes more: the program's own") << QtSound::kMaxWaveBytes + 2 << 2;
    QTest::newRow("not a wave: the program's own") << qint64(-1) << 2;
  }
  void aFileTooLargeForASoundEffectIsPassedOver() {
    QFETCH(qint64, hereBytes);
    QFETCH(int, expected);
    const QString name = QStringLiteral("tovarin-size-test.wav");
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    QTemporaryDir here;
    QVERIFY(here.isValid());
    InFolder cd(here.path());
    const QString local = QDir(here.path()).filePath(name);
    if (hereBytes < 0) QVERIFY(Write(local, "RIFF....WAVEjunk"));
    else QVERIFY(WriteWave(local, hereBytes, 1));
    if (hereBytes >= 0) QCOMPARE(QFileInfo(local).size(), hereBytes);
    QVERIFY(WriteWave(besideProgram, 64, 2));
    const auto clip = QtSound::LoadWave(name);
    QFile::remove(besideProgram);
    QVERIFY(clip);
    QCOMPARE(int(clip->samples.front()), expected);
    // The whole of the file taken was read; a long one is kept only to its first seconds.
    const qint64 takenBytes = expected == 1 ? hereBytes : 64;
    QCOMPARE(qint64(clip->fileFrames), (takenBytes - 44) / 2);
    if (clip->frames() == clip->fileFrames) QCOMPARE(int(clip->samples.back()), expected);
    else QCOMPARE(qint64(clip->frames()), qint64(tovarin::ui::kMaxClipSeconds) * 8000);
    // Neither readable: silent.
    QVERIFY(WriteWave(local, QtSound::kMaxWaveBytes + 2, 3));
    QVERIFY(!QtSound::LoadWave(name));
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

  void preparedSoundsAreReadInTheBackground() {
    // The window thread only asks: the waves are read on the sound thread, and a file
    // that is no wave leaves its sound silent.
    QTemporaryDir here;
    QVERIFY(here.isValid());
    InFolder cd(here.path());
    QVERIFY(QFile::copy(QStringLiteral(TOVARIN_GAME_DIR "/shot.wav"), QDir(here.path()).filePath("good.wav")));
    QVERIFY(Write(QDir(here.path()).filePath("bad.wav"), "RIFF....WAVEjunk"));
    QtSound sound;
    sound.Preload("bad.wav");  // read first: once the good one is heard, the bad one is read
    sound.Preload("good.wav");
    QVERIFY(!sound.isReady("good.wav"));
    sound.PrepareWaiting();
    QVERIFY(sound.isReady("good.wav") && sound.isReady("bad.wav"));
    QTRY_VERIFY(sound.isHeard("good.wav"));
    sound.PlaySoundFile("bad.wav");
    QVERIFY(!sound.isHeard("bad.wav"));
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
