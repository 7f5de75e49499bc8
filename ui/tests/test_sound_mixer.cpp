// The mixer behind the sound effects: which waves it takes, and what it sends to the output
// when voices start, overlap, run out, are restarted or come too late; when it tries a
// failed output again. (That the output is fed and heard on a real sound server is
// checked by tests/sound_server.)
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QtTest>
#include <vector>

#include "ui/sound_mixer.h"

using tovarin::ui::ConvertClip;
using tovarin::ui::DecodeWave;
using tovarin::ui::FitClip;
using tovarin::ui::kMaxClipSeconds;
using tovarin::ui::SocketMark;
using tovarin::ui::SoundServerSocketMark;
using tovarin::ui::RetryGate;
using tovarin::ui::SoundClip;
using tovarin::ui::SoundMixer;

Q_DECLARE_METATYPE(std::vector<std::int16_t>)

namespace {

void PutLe(QByteArray& b, quint32 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xff));
}

QByteArray Chunk(const QByteArray& id, const QByteArray& body, bool padded = true) {
  QByteArray chunk = id;
  PutLe(chunk, quint32(body.size()), 4);
  chunk += body;
  if (padded && (body.size() & 1)) chunk += '\0';
  return chunk;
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

// Voluntary context switches of this process's thread named "sound output"; -1 if none.
qint64 OutputThreadWakeUps() {
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "sound output") continue;
    QFile status(tasks.filePath(task + QStringLiteral("/status")));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLongLong();
  }
  return -1;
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
    QVERIFY(!DecodeWave(Wave(1, 1, 8000, 12, "abc")));         // 12-bit
    QVERIFY(!DecodeWave(Wave(2, 1, 8000, 16, three)));         // ADPCM
    QVERIFY(!DecodeWave(Wave(3, 1, 8000, 64, QByteArray(16, 0))));  // double
    QVERIFY(!DecodeWave(Wave(1, 3, 8000, 16, three)));         // three channels
    QVERIFY(!DecodeWave("RIFF"));
    QVERIFY(!DecodeWave(QByteArray()));
    QByteArray cut = Wave(1, 1, 8000, 16, three);
    cut.chop(4);  // the data chunk claims more than is there
    QVERIFY(!DecodeWave(cut));
  }

  void readsTheDataAfterChunksOfOddSize_data() {
    QTest::addColumn<QByteArray>("wave");
    const QByteArray data = Chunk("data", Samples({1000, -2000, 3000}));
    QByteArray fmt = Wave(1, 1, 8000, 16, {}).mid(12, 24);
    auto riff = [](const QByteArray& body) {
      QByteArray r("RIFF");
      PutLe(r, quint32(4 + body.size()), 4);
      return r + "WAVE" + body;
    };
    // A LIST/INFO chunk of text names the sound; its odd length is padded to even.
    const QByteArray info = Chunk("LIST", "INFO" + Chunk("INAM", "shot\0") + Chunk("ISFT", "Lavf58.76.100\0"));
    QVERIFY((info.size() & 1) == 0);
    QTest::newRow("LIST/INFO, padded, before the data") << riff(fmt + info + data);
    QTest::newRow("odd chunk, padded, before the format") << riff(Chunk("junk", "abc") + fmt + data);
    QTest::newRow("odd chunk, padded, with a zero byte inside") << riff(fmt + Chunk("bext", QByteArray("a\0data", 7)) + data);
    QTest::newRow("odd chunk left unpadded by its writer") << riff(fmt + Chunk("LIST", "INFOabc", false) + data);
    QTest::newRow("odd chunk left unpadded, before the format") << riff(Chunk("junk", "abc", false) + fmt + data);
  }
  void readsTheDataAfterChunksOfOddSize() {
    QFETCH(QByteArray, wave);
    const auto clip = DecodeWave(wave);
    QVERIFY(clip);
    QCOMPARE(clip->sampleRate, 8000);
    QCOMPARE(clip->samples, (std::vector<std::int16_t>{1000, -2000, 3000}));
  }

  void longWavesAreCutToTheirFirstSeconds_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("seconds");  // of the file
    QTest::addColumn<int>("toRate");
    QTest::addColumn<int>("toChannels");
    QTest::newRow("1 kHz, 1000 s, to 48 kHz") << 1000 << 1 << 1000 << 48000 << 1;
    QTest::newRow("1 kHz, 1000 s, to 48 kHz stereo") << 1000 << 1 << 1000 << 48000 << 2;
    QTest::newRow("192 kHz stereo, 6 s, to 8 kHz mono") << 192000 << 2 << 6 << 8000 << 1;
    QTest::newRow("8 kHz, 100 s, as it is") << 8000 << 1 << 100 << 8000 << 1;
    QTest::newRow("short: whole") << 22050 << 1 << 1 << 44100 << 2;
  }
  void longWavesAreCutToTheirFirstSeconds() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, seconds);
    QFETCH(int, toRate);
    QFETCH(int, toChannels);
    const qsizetype frames = qsizetype(rate) * seconds;
    // A ramp, so what is kept shows it is the beginning.
    QByteArray data;
    data.reserve(frames * channels * 2);
    for (qsizetype i = 0; i < frames * channels; ++i) PutLe(data, quint16(i / channels % 30000), 2);
    const auto clip = DecodeWave(Wave(1, channels, rate, 16, data));
    QVERIFY(clip);
    const int kept = std::min(seconds, kMaxClipSeconds);
    QCOMPARE(clip->fileFrames, std::size_t(frames));
    QCOMPARE(clip->frames(), std::size_t(rate) * std::size_t(kept));
    QCOMPARE(clip->samples[0], std::int16_t(0));
    QCOMPARE(clip->samples[std::size_t(channels) * 5], std::int16_t(5));
    const SoundClip fitted = FitClip(*clip, toRate, toChannels);
    QCOMPARE(fitted.sampleRate, toRate);
    QCOMPARE(fitted.channels, toChannels);
    QCOMPARE(double(fitted.frames()), std::round(double(toRate) * kept));
  }

  void otherSampleFormatsBecome16Bits_data() {
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<std::vector<std::int16_t>>("expected");
    QTest::newRow("8-bit, unsigned") << 1 << 8 << QByteArray("\x80\xff\x00", 3)
                                     << std::vector<std::int16_t>{0, 127 * 256, -32768};
    QTest::newRow("24-bit") << 1 << 24 << QByteArray("\x99\x34\x12\x00\x00\x80", 6)
                            << std::vector<std::int16_t>{0x1234, -32768};
    QTest::newRow("32-bit") << 1 << 32 << QByteArray("\x00\x00\x34\x12\xff\xff\xff\xff", 8)
                            << std::vector<std::int16_t>{0x1234, -1};
    QByteArray floats;
    for (float f : {0.5f, -1.0f, 2.0f}) {
      quint32 raw;
      std::memcpy(&raw, &f, 4);
      PutLe(floats, raw, 4);
    }
    QTest::newRow("float, limited") << 3 << 32 << floats << std::vector<std::int16_t>{16384, -32767, 32767};
  }
  void otherSampleFormatsBecome16Bits() {
    QFETCH(int, encoding);
    QFETCH(int, bits);
    QFETCH(QByteArray, data);
    QFETCH(std::vector<std::int16_t>, expected);
    const auto clip = DecodeWave(Wave(encoding, 1, 11025, bits, data));
    QVERIFY(clip);
    QCOMPARE(clip->samples, expected);
  }

  void clipsAreConvertedToTheOutputFormat() {
    // Twice the rate: every other sample halfway between its neighbours; the end held.
    QCOMPARE(ConvertClip(Clip({0, 100, 300}, 8000), 16000, 1).samples,
             (std::vector<std::int16_t>{0, 50, 100, 200, 300, 300}));
    QCOMPARE(ConvertClip(Clip({0, 1, 2, 3, 4, 5}, 16000), 8000, 1).samples, (std::vector<std::int16_t>{0, 2, 4}));
    QCOMPARE(ConvertClip(Clip({100, 300, -5, -7}, 8000, 2), 8000, 1).samples, (std::vector<std::int16_t>{200, -6}));
    QCOMPARE(ConvertClip(Clip({9, -9}, 8000, 1), 8000, 2).samples, (std::vector<std::int16_t>{9, 9, -9, -9}));
    // The mixer converts a later clip to the first one's format instead of refusing it.
    SoundMixer m(SoundMixer::Output::kNone);
    QCOMPARE(m.addClip(Clip({1, 2})), 0);
    QCOMPARE(m.addClip(Clip({10, 20, 30, 40}, 44100)), 1);
    m.play(1);
    QCOMPARE(Mix(m, 3), (std::vector<std::int16_t>{10, 30, 0}));
  }

  void oneOutputFormatForAllClips() {
    SoundMixer m(SoundMixer::Output::kNone);
    QCOMPARE(m.addClip(Clip({1, 2})), 0);
    QCOMPARE(m.addClip(Clip({3})), 1);
    QCOMPARE(m.addClip(Clip({3}, 44100)), 2);
    QCOMPARE(m.addClip(Clip({3, 4}, 22050, 2)), 3);
    QCOMPARE(m.addClip(Clip({})), -1);
    QCOMPARE(m.format().sampleRate(), 22050);
    QCOMPARE(m.format().channelCount(), 1);
  }

  void voicesAreSummedAndLimited() {
    SoundMixer m(SoundMixer::Output::kNone);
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

  void theFirstClipSetsTheOutputFormatWithinCommonRates_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("outputRate");
    QTest::newRow("192 kHz stereo") << 192000 << 2 << 48000;
    QTest::newRow("48 kHz") << 48000 << 1 << 48000;
    QTest::newRow("22.05 kHz") << 22050 << 1 << 22050;
    QTest::newRow("1 kHz") << 1000 << 2 << 8000;
  }
  void theFirstClipSetsTheOutputFormatWithinCommonRates() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, outputRate);
    SoundMixer m(SoundMixer::Output::kNone);
    QVERIFY(!m.format().isValid());
    QCOMPARE(m.addClip(Clip(std::vector<std::int16_t>(std::size_t(rate / 100 * channels), 7), rate, channels)), 0);
    QCOMPARE(m.format().sampleRate(), outputRate);
    QCOMPARE(m.format().channelCount(), channels);
    // A hundredth of a second, then a tenth of a second at 1 kHz: the later clip meets
    // the same format, at the same speed.
    QCOMPARE(m.addClip(Clip(std::vector<std::int16_t>(100, 9), 1000, 1)), 1);
    m.play(0);
    m.play(1);
    std::vector<std::int16_t> out(std::size_t(outputRate / 10 * channels) + 2, 1);
    m.mix(out.data(), outputRate / 10);
    QCOMPARE(std::count(out.begin(), out.end(), std::int16_t(16)), outputRate / 100 * channels);
    QCOMPARE(std::count(out.begin(), out.end(), std::int16_t(9)), outputRate / 10 * channels - outputRate / 100 * channels);
    QCOMPARE(out.back(), std::int16_t(1));  // nothing written past the frames asked for
    QVERIFY(!m.isPlaying());
  }

  void wavesAreReadOffTheCallersThreadAndLongOnesCut() {
    // Reading and converting take as long as the files do: the mixer's thread does it.
    // A play asked for before the clip is ready starts once it is.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("nobody"))));
    SoundMixer m;
    m.setClock([] { return std::int64_t(0); });  // no play turns late however slow this machine is
    std::atomic<QThread*> readOn{nullptr};
    QSemaphore go;
    const std::size_t frames = std::size_t(1000) * 1000;  // 1000 s at 1 kHz
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^long\\.wav lasts 1000 s: only its first 4 s are played$")));
    const int c = m.loadClip(QStringLiteral("long.wav"), [&] {
      readOn = QThread::currentThread();
      go.acquire();  // held until the window thread has gone on
      SoundClip clip = Clip(std::vector<std::int16_t>(frames, 50), 1000);
      clip.fileFrames = frames;
      return std::optional<SoundClip>(std::move(clip));
    });
    QVERIFY(c >= 0);
    QTRY_VERIFY(readOn.load() != nullptr);
    QVERIFY(readOn.load() != QThread::currentThread());
    QVERIFY(!m.clipReady(c));
    m.play(c);  // waits in the mixer, not here
    go.release();
    QTRY_VERIFY(m.clipReady(c));
    QCOMPARE(m.format().sampleRate(), 8000);
    std::vector<std::int16_t> out(std::size_t(8000) * (kMaxClipSeconds + 1), 1);
    m.mix(out.data(), int(out.size()));
    QCOMPARE(std::count(out.begin(), out.end(), std::int16_t(50)), 8000 * kMaxClipSeconds);
    QVERIFY(!m.isPlaying());
    qunsetenv("PULSE_SERVER");
  }

  void aWaveWithNoSoundIsSilent() {
    SoundMixer m(SoundMixer::Output::kNone);
    const int silent = m.loadClip(QStringLiteral("empty.wav"), [] { return std::optional<SoundClip>(); });
    const int empty = m.loadClip(QStringLiteral("none.wav"), [] { return std::optional<SoundClip>(Clip({})); });
    const int heard = m.loadClip(QStringLiteral("one.wav"), [] { return std::optional<SoundClip>(Clip({4})); });
    QVERIFY(silent >= 0 && empty >= 0 && heard >= 0);
    QVERIFY(!m.clipReady(silent) && !m.clipReady(empty) && m.clipReady(heard));
    m.play(silent);
    m.play(empty);
    QVERIFY(!m.isPlaying());
    m.play(heard);
    QCOMPARE(Mix(m, 2), (std::vector<std::int16_t>{4, 0}));
  }

  void aFifthVoiceRestartsTheOldest() {
    SoundMixer m(SoundMixer::Output::kNone);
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

  void aPlayTheOutputCannotStartInTimeIsDropped() {
    // The output is opening, or the sound server is frozen: a shot is heard when it is
    // fired or not at all, never seconds late.
    SoundMixer m(SoundMixer::Output::kNone);
    std::int64_t now = 1'000'000'000;
    m.setClock([&now] { return now; });
    const int c = m.addClip(Clip({5, 6, 7}));
    m.play(c);
    now += SoundMixer::kLateAfterNs;  // just in time
    QCOMPARE(Mix(m, 1), (std::vector<std::int16_t>{5}));
    now += SoundMixer::kLateAfterNs * 10;  // a voice under way goes on
    QCOMPARE(Mix(m, 1), (std::vector<std::int16_t>{6}));
    Mix(m, 1);
    m.play(c);
    m.play(c);
    now += SoundMixer::kLateAfterNs + 1;
    QCOMPARE(Mix(m, 2), (std::vector<std::int16_t>{0, 0}));
    QVERIFY(!m.isPlaying());
  }

  void aFailedOutputIsTriedAgainAfterAPause_data() {
    // "fail@ms", "clear", "may@ms", "not@ms"; "socket=N": what stands at the server's
    // socket from then on (0: nothing), "blind": a server not reached by a known socket.
    QTest::addColumn<QList<QByteArray>>("steps");
    using L = QList<QByteArray>;
    QTest::newRow("never failed") << L{"may@0", "may@1"};
    QTest::newRow("not at every shot") << L{"fail@100", "not@100", "not@115", "not@2099", "may@2100", "may@5000"};
    QTest::newRow("failed again") << L{"fail@0", "fail@2000", "not@3999", "may@4000"};
    QTest::newRow("the outputs changed") << L{"fail@0", "clear", "may@1"};
    QTest::newRow("a server starts in the pause") << L{"socket=0", "fail@0", "not@10", "socket=7", "may@20", "may@21"};
    QTest::newRow("and fails too: a new pause") << L{"socket=0", "fail@0", "socket=7", "fail@20", "not@30", "may@2020"};
    // A server that goes is tried once more (finding no socket costs no wait).
    QTest::newRow("a server goes and comes back")
        << L{"socket=5", "fail@0", "socket=0", "may@10", "fail@10", "not@15", "socket=6", "may@20"};
    QTest::newRow("the same server stays") << L{"socket=5", "fail@0", "not@10", "not@1999", "may@2000"};
    QTest::newRow("no socket to look at") << L{"blind", "fail@0", "not@10", "may@2000"};
  }
  void aFailedOutputIsTriedAgainAfterAPause() {
    QFETCH(QList<QByteArray>, steps);
    SocketMark socket = 0;
    bool blind = false;
    RetryGate gate(std::int64_t(SoundMixer::kRetryAfterMs) * 1'000'000,
                   [&] { return blind ? SocketMark(0) : socket; });
    for (const QByteArray& step : steps) {
      if (step.startsWith("socket=")) {
        socket = step.mid(7).toULongLong();
        continue;
      }
      if (step == "blind") {
        blind = true;
        socket = 9;
        continue;
      }
      const QList<QByteArray> parts = step.split('@');
      const std::int64_t ns = parts.size() > 1 ? parts[1].toLongLong() * 1'000'000 : 0;
      if (parts[0] == "fail") gate.failed(ns);
      else if (parts[0] == "clear") gate.clear();
      else QVERIFY2(gate.mayTry(ns) == (parts[0] == "may"), step.constData());
    }
  }

  void theServerSocketIsMarkedAnewByEachServer() {
    // The mark the pause is cut short by: nothing, a socket, the same socket, a new one
    // at the same path (a restarted server).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("native")));
    qputenv("PULSE_SERVER", "unix:" + path);
    const auto mark = SoundServerSocketMark();
    qunsetenv("PULSE_SERVER");
    QVERIFY(mark);
    QCOMPARE(mark(), SocketMark(0));
    auto listen = [&] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
      if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
      return fd;
    };
    const int first = listen();
    QVERIFY(first >= 0);
    const SocketMark firstMark = mark();
    QVERIFY(firstMark != 0);
    QCOMPARE(mark(), firstMark);
    ::close(first);
    QVERIFY(::unlink(path.constData()) == 0);
    QCOMPARE(mark(), SocketMark(0));
    const int second = listen();
    QVERIFY(second >= 0);
    QVERIFY(mark() != 0);
    QVERIFY(mark() != firstMark);
    ::close(second);
    // A server named by address has no socket to look at.
    qputenv("PULSE_SERVER", "tcp:localhost");
    QVERIFY(!SoundServerSocketMark());
    qunsetenv("PULSE_SERVER");
  }

  void aSoundServerThatNeverAnswersDoesNotHoldUpPlays() {
    // A socket that takes connections and never answers, as a stopped server does: the
    // output's thread waits on it for good, plays return at once all the same.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("native")));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
    QVERIFY(::listen(fd, 16) == 0);
    qputenv("PULSE_SERVER", "unix:" + path);
    {
      SoundMixer m;
      const int c = m.addClip(Clip(std::vector<std::int16_t>(2000, 100)));
      QElapsedTimer clock;
      clock.start();
      qint64 longest = 0;
      for (int i = 0; i < 100; ++i) {
        QElapsedTimer one;
        one.start();
        m.play(c);
        longest = std::max(longest, one.nsecsElapsed());
        QTest::qWait(10);  // ticks go on; the output's thread is waiting on the server meanwhile
      }
      QVERIFY2(longest < 20'000'000, qPrintable(QString::number(longest / 1e6) + " ms"));
      QVERIFY(!m.outputOpen());
    }  // the mixer goes without waiting for the stuck thread for more than a moment
    qunsetenv("PULSE_SERVER");
    ::close(fd);
  }

  void shotsWithNoSoundServerLeaveTheOutputThreadAsleep() {
    // With nothing listening, a held trigger must not wake the output's thread at every
    // shot only to be told it is not yet time to try again.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("nobody"))));
    {
      SoundMixer m;
      const int c = m.addClip(Clip(std::vector<std::int16_t>(2000, 100)));
      m.play(c);  // the first try, which fails
      QTest::qWait(200);
      const qint64 before = OutputThreadWakeUps();
      QVERIFY2(before >= 0, "no thread named \"sound output\"");
      for (int i = 0; i < 150; ++i) {
        m.play(c);
        QTest::qWait(5);
      }
      const qint64 woken = OutputThreadWakeUps() - before;
      // At most the one retry the pause allows within this second, and some slack.
      QVERIFY2(woken < 20, qPrintable(QString::number(woken) + " wake-ups for 150 shots"));
      QVERIFY(!m.outputOpen());
    }
    qunsetenv("PULSE_SERVER");
  }

  void playingFromAnotherThreadWhileMixing() {
    // The window thread starts voices while the output's thread mixes them.
    SoundMixer m(SoundMixer::Output::kNone);
    std::vector<std::int16_t> ones(50, 1);
    const int c = m.addClip(Clip(ones));
    std::atomic<bool> done{false};
    std::thread player([&] {
      for (int i = 0; i < 20000; ++i) m.play(c);
      done = true;
    });
    std::vector<std::int16_t> out(64);
    while (!done) {
      m.mix(out.data(), 64);
      for (std::int16_t v : out) QVERIFY(v >= 0 && v <= SoundMixer::kVoicesPerClip);
    }
    player.join();
  }
};

// As the game does: a process that left a sound thread waiting on a stuck server ends
// without running its exit-time destructors under that thread.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  SoundMixerTest test;
  const int status = QTest::qExec(&test, argc, argv);
  if (tovarin::ui::SoundOutputAbandoned()) {
    std::fflush(nullptr);
    ::_exit(status);
  }
  return status;
}
#include "test_sound_mixer.moc"
