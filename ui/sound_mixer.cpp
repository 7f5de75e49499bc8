#include "ui/sound_mixer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tovarin::ui {

Q_LOGGING_CATEGORY(lcSound, "tovarin.sound", QtWarningMsg)

namespace {

quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
  quint32 v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr quint32 kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

std::int16_t SampleAt(const char* p, quint32 encoding, quint32 bits) {
  const auto* u = reinterpret_cast<const quint8*>(p);
  if (encoding == kFloat) {
    float f;
    quint32 raw = qFromLittleEndian<quint32>(u);
    std::memcpy(&f, &raw, 4);
    if (!std::isfinite(f)) return 0;
    return std::int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
  }
  switch (bits) {
    case 8: return std::int16_t((int(u[0]) - 128) * 256);  // 8-bit PCM is unsigned
    case 16: return std::int16_t(u[0] | u[1] << 8);
    case 24: return std::int16_t(u[1] | u[2] << 8);        // the top 16 of 24 bits
    default: return std::int16_t(u[2] | u[3] << 8);        // the top 16 of 32 bits
  }
}

// Whether a PulseAudio client configuration names a server of its own.
bool NamesAServer(const QString& clientConf) {
  QFile file(clientConf);
  if (!file.open(QIODevice::ReadOnly)) return false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine(4096).trimmed();
    if (line.startsWith("default-server") && line.contains('=')) return true;
  }
  return false;
}

// Whether a PulseAudio server (or PipeWire's) listens on the local socket the sound
// system would use. Qt's PulseAudio backend gives up for good when its first connection
// fails, so it is first used once a server is there. Where the server is named otherwise
// (a network address, a client configuration), Qt is left to find it.
bool SoundServerListens() {
  QByteArray path;
  const QByteArray named = qgetenv("PULSE_SERVER").trimmed();
  if (!named.isEmpty()) {
    // "{machine}unix:/path" or "/path" or "tcp:host", the first entry of a list.
    QByteArray first = named.split(' ').first();
    if (first.startsWith('{')) first = first.mid(first.indexOf('}') + 1);
    if (first.startsWith("unix:")) path = first.mid(5);
    else if (first.startsWith('/')) path = first;
    else return true;
  } else if (NamesAServer(QDir::homePath() + QStringLiteral("/.config/pulse/client.conf")) ||
             NamesAServer(QStringLiteral("/etc/pulse/client.conf"))) {
    return true;
  } else if (qEnvironmentVariableIsSet("PULSE_RUNTIME_PATH")) {
    path = qgetenv("PULSE_RUNTIME_PATH") + "/native";
  } else if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    path = qgetenv("XDG_RUNTIME_DIR") + "/pulse/native";
  } else {
    return true;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= qsizetype(sizeof(address.sun_path))) return true;
  std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  // A server that is alive but stopped still accepts (its backlog): that is found by the
  // output's opening, which waits on this thread only.
  const bool listens = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                       errno == EAGAIN || errno == EINPROGRESS;
  ::close(fd);
  return listens;
}

}  // namespace

std::optional<SoundClip> DecodeWave(const QByteArray& bytes) {
  if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  SoundClip clip;
  quint32 encoding = 0, bits = 0, blockAlign = 0;
  bool haveFormat = false;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype size = Le(bytes, at + 4, 4);
    const qsizetype body = at + 8;
    if (size > bytes.size() - body) return std::nullopt;
    if (id == "fmt ") {
      if (size < 16) return std::nullopt;
      encoding = Le(bytes, body, 2);
      const quint32 channels = Le(bytes, body + 2, 2), rate = Le(bytes, body + 4, 4);
      blockAlign = Le(bytes, body + 12, 2);
      bits = Le(bytes, body + 14, 2);
      // The extensible form names its encoding in the first two bytes of a sub-format.
      if (encoding == kExtensible && size >= 40) encoding = Le(bytes, body + 24, 2);
      const bool known = (encoding == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                         (encoding == kFloat && bits == 32);
      if (!known || channels < 1 || channels > 2 || rate < 1000 || rate > 192000 ||
          blockAlign != channels * bits / 8)
        return std::nullopt;
      clip.sampleRate = int(rate);
      clip.channels = int(channels);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return std::nullopt;
      const qsizetype frames = size / blockAlign;
      const qsizetype count = frames * clip.channels;
      clip.samples.resize(std::size_t(count));
      const char* p = bytes.constData() + body;
      const int step = int(bits / 8);
      for (qsizetype i = 0; i < count; ++i, p += step) clip.samples[std::size_t(i)] = SampleAt(p, encoding, bits);
      return clip;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

SoundClip ConvertClip(const SoundClip& clip, int sampleRate, int channels) {
  if (clip.sampleRate == sampleRate && clip.channels == channels) return clip;
  const std::size_t inFrames = clip.samples.size() / std::size_t(clip.channels);
  SoundClip out{sampleRate, channels, {}};
  if (inFrames == 0) return out;
  auto at = [&](std::size_t frame, int ch) -> double {
    const std::int16_t* f = clip.samples.data() + frame * std::size_t(clip.channels);
    if (clip.channels == channels) return f[ch];
    if (clip.channels == 2) return (double(f[0]) + f[1]) / 2;  // two into one
    return f[0];                                                // one into two
  };
  const std::size_t outFrames =
      std::max<std::size_t>(1, std::size_t(std::llround(double(inFrames) * sampleRate / clip.sampleRate)));
  out.samples.resize(outFrames * std::size_t(channels));
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double pos = double(i) * clip.sampleRate / sampleRate;
    const std::size_t j = std::min(std::size_t(pos), inFrames - 1);
    const std::size_t k = std::min(j + 1, inFrames - 1);
    const double f = pos - double(j);
    for (int ch = 0; ch < channels; ++ch) {
      const double v = at(j, ch) + (at(k, ch) - at(j, ch)) * f;
      out.samples[i * std::size_t(channels) + std::size_t(ch)] = std::int16_t(std::clamp(std::lround(v), -32768L, 32767L));
    }
  }
  return out;
}

// What the window thread and the output's thread share: the clips and the voices, under
// one lock that is only ever held for a mix or a play, never across a call to the server.
struct MixState {
  struct Voice {
    int clip = -1;
    std::size_t at = 0;  // next sample
    std::uint64_t started = 0;
    std::int64_t playedNs = 0;
  };

  std::mutex lock;
  std::vector<SoundClip> clips;
  std::array<Voice, 16> voices{};
  std::uint64_t plays = 0;
  std::function<std::int64_t()> now = SteadyNs;
  std::atomic<std::int64_t> lastSoundNs{0};
  std::atomic<bool> outputOpen{false};
  std::atomic<bool> openAsked{false};
  RetryGate gate{std::int64_t(SoundMixer::kRetryAfterMs) * 1'000'000};

  bool isPlayingLocked() const {
    return std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.clip >= 0; });
  }

  QAudioFormat format() {
    std::lock_guard hold(lock);
    QAudioFormat f;
    if (clips.empty()) return f;
    f.setSampleRate(clips[0].sampleRate);
    f.setChannelCount(clips[0].channels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
  }

  void mix(std::int16_t* out, int frames) {
    std::lock_guard hold(lock);
    const std::int64_t nowNs = now();
    for (Voice& v : voices) {
      if (v.clip >= 0 && v.at == 0 && nowNs - v.playedNs > SoundMixer::kLateAfterNs) {
        qCDebug(lcSound) << "dropped a play the output could not start in time";
        v = Voice{};
      }
    }
    const int channels = clips.empty() ? 1 : clips[0].channels;
    std::size_t left = std::size_t(frames) * std::size_t(channels);
    // In blocks: every voice summed, then limited to 16 bits once.
    constexpr std::size_t kBlock = 512;
    std::array<int, kBlock> sum;
    bool sounded = false;
    while (left > 0) {
      const std::size_t count = std::min(left, kBlock);
      std::fill_n(sum.begin(), count, 0);
      for (Voice& v : voices) {
        if (v.clip < 0) continue;
        sounded = true;
        const std::vector<std::int16_t>& s = clips[std::size_t(v.clip)].samples;
        const std::size_t n = std::min(count, s.size() - v.at);
        for (std::size_t i = 0; i < n; ++i) sum[i] += s[v.at + i];
        v.at += n;
        if (v.at >= s.size()) v = Voice{};
      }
      for (std::size_t i = 0; i < count; ++i) out[i] = std::int16_t(std::clamp(sum[i], -32768, 32767));
      out += count;
      left -= count;
    }
    if (sounded) lastSoundNs = nowNs;
  }
};

// The output and everything that may wait on the sound server; lives on the mixer's thread.
class SoundOutput : public QObject {
 public:
  explicit SoundOutput(std::shared_ptr<MixState> state)
      : state_(std::move(state)), gate_(state_->gate) {
    feed_.setTimerType(Qt::PreciseTimer);
    feed_.setInterval(SoundMixer::kFeedEveryMs);
    connect(&feed_, &QTimer::timeout, this, [this] { feed(); });
  }
  ~SoundOutput() override { close(true); }

  // On the thread: watching the outputs may itself wait on the server. False while no
  // sound server is there to watch.
  bool watchOutputs() {
    if (devices_) return true;
    if (!SoundServerListens()) return false;
    devices_ = new QMediaDevices(this);
    connect(devices_, &QMediaDevices::audioOutputsChanged, this, [this] { outputsChanged(); });
    return true;
  }

  // A play found the output closed.
  void wanted() {
    state_->openAsked = false;
    if (sink_) return;
    const std::int64_t now = state_->now();
    if (!gate_.mayTry(now)) return;
    open(now);
  }

 private:
  void open(std::int64_t now) {
    const QAudioFormat format = state_->format();
    if (!format.isValid()) return;
    const QAudioDevice device = watchOutputs() ? QMediaDevices::defaultAudioOutput() : QAudioDevice();
    if (device.isNull()) {
      qCDebug(lcSound) << "no sound output; trying again at a shot in" << SoundMixer::kRetryAfterMs << "ms";
      gate_.failed(now);
      return;
    }
    sink_ = new QAudioSink(device, format, this);
    sink_->setBufferSize(format.bytesForDuration(SoundMixer::kBufferMs * 1000));
    // Written to (push), not read from: the output's own pulling reads one fixed period at
    // a time and only when a whole period fits, and PulseAudio starts playing only once its
    // prebuffer is full; with a short buffer the prebuffer can exceed what the pulling
    // ever writes, and the stream is fed once and never again.
    stream_ = sink_->start();
    if (!stream_ || sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
      qCDebug(lcSound) << "the sound output" << device.description() << "did not open:" << sink_->error();
      close();
      gate_.failed(state_->now());
      return;
    }
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
      if (s == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) {
        qCDebug(lcSound) << "the sound output broke:" << sink_->error();
        close();
        gate_.failed(state_->now());
      }
    });
    device_ = device;
    gate_.clear();
    state_->outputOpen = true;
    state_->lastSoundNs = state_->now();
    qCDebug(lcSound) << "sound output open:" << device.description() << "buffer" << sink_->bufferSize() << "bytes";
    feed();
    feed_.start();
  }

  void feed() {
    if (!sink_ || !stream_) return;
    const int frameBytes = 2 * sink_->format().channelCount();
    const int frames = int(sink_->bytesFree()) / frameBytes;
    if (frames > 0) {
      buffer_.resize(std::size_t(frames) * std::size_t(frameBytes / 2));
      state_->mix(buffer_.data(), frames);
      stream_->write(reinterpret_cast<const char*>(buffer_.data()), qint64(frames) * frameBytes);
    }
    // Silence between sounds keeps the output open and ready; it closes once quiet a while.
    const std::int64_t quietNs = state_->now() - state_->lastSoundNs;
    if (quietNs > std::int64_t(SoundMixer::kCloseAfterMs) * 1'000'000) {
      {
        // Marked closed under the lock: a play from now on asks for the output again.
        std::lock_guard hold(state_->lock);
        if (state_->isPlayingLocked()) return;
        state_->outputOpen = false;
      }
      qCDebug(lcSound) << "sound output closed after a quiet while";
      close();
    }
  }

  void outputsChanged() {
    // A server that came up, or came back, is tried at the next shot, without a pause.
    gate_.clear();
    if (sink_ && QMediaDevices::defaultAudioOutput() != device_) {
      qCDebug(lcSound) << "the default sound output changed: reopening";
      close();
      if (state_->lastSoundNs > state_->now() - SoundMixer::kLateAfterNs) open(state_->now());
    }
  }

  // `now`: from the destructor, where no signal of the output can be running.
  void close(bool now = false) {
    feed_.stop();
    state_->outputOpen = false;
    if (!sink_) return;
    QAudioSink* sink = sink_;
    sink_ = nullptr;
    stream_ = nullptr;
    sink->disconnect(this);
    sink->stop();
    if (now) delete sink;
    else sink->deleteLater();  // close() may run inside one of its signals
  }

  std::shared_ptr<MixState> state_;
  RetryGate& gate_;
  QTimer feed_{this};
  QMediaDevices* devices_ = nullptr;
  QAudioSink* sink_ = nullptr;
  QIODevice* stream_ = nullptr;
  QAudioDevice device_;
  std::vector<std::int16_t> buffer_;
};

SoundMixer::SoundMixer(Output output) : state_(std::make_shared<MixState>()) {
  if (output == Output::kNone) return;
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("sound output"));
  output_ = new SoundOutput(state_);
  output_->moveToThread(thread_);
  thread_->start();
  QMetaObject::invokeMethod(output_, [o = output_] { o->watchOutputs(); }, Qt::QueuedConnection);
}

SoundMixer::~SoundMixer() {
  if (!thread_) return;
  // The output is closed and deleted on its own thread, which then ends.
  QMetaObject::invokeMethod(
      output_, [o = output_, t = thread_] {
        delete o;
        t->quit();
      },
      Qt::QueuedConnection);
  // A thread still waiting on a frozen server is left to the end of the process: it holds
  // its own share of the voices, so nothing it may still touch goes away.
  if (thread_->wait(1000)) delete thread_;
  else qCWarning(lcSound) << "the sound output did not close in time (is the sound server stopped?)";
}

int SoundMixer::addClip(SoundClip clip) {
  if (clip.samples.empty() || clip.channels < 1 || clip.sampleRate < 1) return -1;
  std::lock_guard hold(state_->lock);
  if (!state_->clips.empty()) clip = ConvertClip(clip, state_->clips[0].sampleRate, state_->clips[0].channels);
  state_->clips.push_back(std::move(clip));
  return int(state_->clips.size()) - 1;
}

QAudioFormat SoundMixer::format() const { return state_->format(); }

bool SoundMixer::isPlaying() const {
  std::lock_guard hold(state_->lock);
  return state_->isPlayingLocked();
}

bool SoundMixer::outputOpen() const { return state_->outputOpen; }

void SoundMixer::setClock(std::function<std::int64_t()> nowNs) {
  std::lock_guard hold(state_->lock);
  state_->now = std::move(nowNs);
}

void SoundMixer::play(int clip) {
  std::int64_t now = 0;
  {
    std::lock_guard hold(state_->lock);
    if (clip < 0 || clip >= int(state_->clips.size())) return;
    qCDebug(lcSound) << "play" << clip;
    // A free slot if the clip has fewer than its share of voices, else its oldest voice.
    MixState::Voice* oldestOfClip = nullptr;
    MixState::Voice* free = nullptr;
    int ofClip = 0;
    for (MixState::Voice& v : state_->voices) {
      if (v.clip == clip) {
        ++ofClip;
        if (!oldestOfClip || v.started < oldestOfClip->started) oldestOfClip = &v;
      } else if (v.clip < 0 && !free) {
        free = &v;
      }
    }
    MixState::Voice* voice = ofClip >= kVoicesPerClip || !free ? oldestOfClip : free;
    if (!voice) return;  // every slot taken by other clips' voices (cannot happen with two clips)
    now = state_->now();
    *voice = {clip, 0, ++state_->plays, now};
    state_->lastSoundNs = now;
  }
  // One request in flight at most: a thread stuck on a frozen server is not flooded.
  if (output_ && !state_->outputOpen && state_->gate.mayTry(now) && !state_->openAsked.exchange(true))
    QMetaObject::invokeMethod(output_, [o = output_] { o->wanted(); }, Qt::QueuedConnection);
}

void SoundMixer::mix(std::int16_t* out, int frames) { state_->mix(out, frames); }

}  // namespace tovarin::ui
