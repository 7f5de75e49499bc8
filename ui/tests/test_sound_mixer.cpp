// The mixer behind the sound effects: which waves it takes, and what it sends to the output
// when voices start, overlap, run out and are restarted.
#include <QFile>
#include <QtTest>
#include <vector>

#include "ui/sound_mixer.h"

using tovarin::ui::DecodeWave;
using tovarin::ui::SoundClip;
using tovarin::ui::SoundMixer;

namespace {

void PutLe(QByteArray& b, quint32 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xff));
}

QByteArray Wave(int encoding, int channels, int rate, int bits, const QByteArray& data, bool formatFirst = true) {
  QByteArray fmt("fmt ");
  PutLe(fmt, 16, 4);
  PutLe(fmt, encoding, 2);
  PutLe(fmt, channels, 2);
  PutLe(fmt, rate, 4);
  PutLe(fmt, rate * channels * bits / 8, 4);
  PutLe(fmt, channels * bits / 8, 2);
  PutLe(fmt, bits, 2);
  QByteArray chunk("data");
  PutLe(chunk, quint32(data.size()), 4);
  chunk += data;
  if (data.size() & 1) chunk += '\0';
  QByteArray body = "WAVE" + (formatFirst ? fmt + chunk : chunk + fmt);
  QByteArray riff("RIFF");
  PutLe(riff, quint32(body.size()), 4);
  return riff + body;
}

QByteArray Samples(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) PutLe(b, quint32(quint16(qint16(v))), 2);
  return b;
}

SoundClip Clip(std::vector<std::int16_t> samples, int rate = 22050, int channels = 1) {
  return SoundClip{rate, channels, std::move(samples)};
}

std::vector<std::int16_t> Mix(SoundMixer& m, int frames) {
  std::vector<std::int16_t> out(std::size_t(frames), 12345);
  m.mix(out.data(), frames);
  return out;
}

}  // namespace

class SoundMixerTest : public QObject {
  Q_OBJECT
 private slots:
  void takesTheGeneratedWaves_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("shot") << QStringLiteral("shot.wav");
    QTest::newRow("hit") << QStringLiteral("hit.wav");
  }

  void takesTheGeneratedWaves() {
    QFETCH(QString, name);
    QFile f(QStringLiteral(TOVARIN_GAME_DIR "/") + name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto clip = DecodeWave(bytes);
    QVERIFY(clip);
    QCOMPARE(clip->sampleRate, 22050);
    QCOMPARE(clip->channels, 1);
    QCOMPARE(qsizetype(clip->samples.size()), (bytes.size() - 44) / 2);
    QCOMPARE(clip->samples[10], std::int16_t(quint8(bytes[44 + 20]) | quint8(bytes[44 + 21]) << 8));
  }

  void readsChunksInAnyOrderAndLeavesOtherEncodingsAlone() {
    const QByteArray three = Samples({1, -2, 32767});
    auto plain = DecodeWave(Wave(1, 1, 8000, 16, three));
    QVERIFY(plain);
    QCOMPARE(plain->samples, (std::vector<std::int16_t>{1, -2, 32767}));
    auto stereo = DecodeWave(Wave(1, 2, 44100, 16, Samples({1, 2, 3, 4})));
    QVERIFY(stereo);
    QCOMPARE(stereo->channels, 2);
    QVERIFY(!DecodeWave(Wave(1, 1, 8000, 16, three, false)));  // data before its format
    QVERIFY(!DecodeWave(Wave(1, 1, 8000, 8, "abc")));          // 8-bit
    QVERIFY(!DecodeWave(Wave(3, 1, 8000, 32, "abcd")));        // float
    QVERIFY(!DecodeWave(Wave(1, 3, 8000, 16, three)));         // three channels
    QVERIFY(!DecodeWave("RIFF"));
    QVERIFY(!DecodeWave(QByteArray()));
    QByteArray cut = Wave(1, 1, 8000, 16, three);
    cut.chop(4);  // the data chunk claims more than is there
    QVERIFY(!DecodeWave(cut));
  }

  void oneOutputFormatForAllClips() {
    SoundMixer m;
    QCOMPARE(m.addClip(Clip({1, 2})), 0);
    QCOMPARE(m.addClip(Clip({3})), 1);
    QCOMPARE(m.addClip(Clip({3}, 44100)), -1);
    QCOMPARE(m.addClip(Clip({3, 4}, 22050, 2)), -1);
    QCOMPARE(m.addClip(Clip({})), -1);
    QCOMPARE(m.format().sampleRate(), 22050);
    QCOMPARE(m.format().channelCount(), 1);
  }

  void voicesAreSummedAndLimited() {
    SoundMixer m;
    const int a = m.addClip(Clip({100, 200, 300, 30000, 5}));
    const int b = m.addClip(Clip({-1, -2}));
    QCOMPARE(Mix(m, 3), (std::vector<std::int16_t>{0, 0, 0}));  // nothing playing: silence
    m.play(a);
    QVERIFY(m.isPlaying());
    QCOMPARE(Mix(m, 2), (std::vector<std::int16_t>{100, 200}));
    m.play(a);
    m.play(b);
    // The first voice goes on where it was; the second starts from the beginning.
    QCOMPARE(Mix(m, 4), (std::vector<std::int16_t>{300 + 100 - 1, 30000 + 200 - 2, 5 + 300, 30000}));
    QVERIFY(m.isPlaying());
    QCOMPARE(Mix(m, 3), (std::vector<std::int16_t>{5, 0, 0}));
    QVERIFY(!m.isPlaying());
    m.play(a);
    m.play(a);
    m.play(a);
    QCOMPARE(Mix(m, 4)[3], std::int16_t(32767));  // 3 × 30000, limited
  }

  void aFifthVoiceRestartsTheOldest() {
    SoundMixer m;
    std::vector<std::int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[std::size_t(i)] = std::int16_t(i + 1);
    const int c = m.addClip(Clip(ramp));
    // Voices started 10 frames apart: at 1, 11, 21, 31 frames into the ramp...
    for (int k = 0; k < SoundMixer::kVoicesPerClip; ++k) {
      m.play(c);
      Mix(m, 10);
    }
    // ...now at 41, 31, 21, 11 (1-based sample values); a fifth play restarts the one at 41.
    QCOMPARE(Mix(m, 1)[0], std::int16_t(41 + 31 + 21 + 11));
    m.play(c);
    QCOMPARE(Mix(m, 1)[0], std::int16_t(1 + 32 + 22 + 12));
  }

  void theOutputIsAskedForSamplesItCanPlay() {
    // The output reads bytes; whole frames of 16-bit samples come back, silence included.
    SoundMixer m;
    m.addClip(Clip({7, 8}));
    m.play(0);
    char buffer[9];
    QCOMPARE(m.read(buffer, 9), qint64(8));
    QCOMPARE(std::int16_t(quint8(buffer[0]) | quint8(buffer[1]) << 8), std::int16_t(7));
    QCOMPARE(std::int16_t(quint8(buffer[6]) | quint8(buffer[7]) << 8), std::int16_t(0));
  }
};

QTEST_MAIN(SoundMixerTest)
#include "test_sound_mixer.moc"
