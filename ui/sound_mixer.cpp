#include "ui/sound_mixer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tovarin::ui {

Q_LOGGING_CATEGORY(lcSound, "tovarin.sound", QtWarningMsg)

namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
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

// The local socket the sound system would use for a PulseAudio server (or PipeWire's);
// empty where the server is named otherwise (a network address, a client configuration).
QByteArray SoundServerSocketPath() {
  const QByteArray named = qgetenv("PULSE_SERVER").trimmed();
  if (!named.isEmpty()) {
    // "{machine}unix:/path" or "/path" or "tcp:host", the first entry of a list.
    QByteArray first = named.split(' ').first();
    if (first.startsWith('{')) first = first.mid(first.indexOf('}') + 1);
    if (first.startsWith("unix:")) return first.mid(5);
    if (first.startsWith('/')) return first;
    return {};
  }
  if (NamesAServer(QDir::homePath() + QStringLiteral("/.config/pulse/client.conf")) ||
      NamesAServer(QStringLiteral("/etc/pulse/client.conf")))
    return {};
  if (qEnvironmentVariableIsSet("PULSE_RUNTIME_PATH")) return qgetenv("PULSE_RUNTIME_PATH") + "/native";
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return qgetenv("XDG_RUNTIME_DIR") + "/pulse/native";
  return {};
}

// Whether a server listens on that socket. Qt's PulseAudio backend gives up for good
// when its first connection fails, so it is first used once a server is there. Where
// the server is named otherwise, Qt is left to find it.
bool SoundServerListens() {
  const QByteArray path = SoundServerSocketPath();
  if (path.isEmpty()) return true;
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

std::atomic<bool> gAbandoned{false};

// Where an abandoned output's thread stays once it wakes from the sound server: it
// touches nothing more (Qt Multimedia least of all) until the process ends.
[[noreturn]] void Park() {
  for (;;) ::pause();
}

}  // namespace

std::function<SocketMark()> SoundServerSocketMark() {
  const QByteArray path = SoundServerSocketPath();
  if (path.isEmpty()) return {};
  return [path] {
    struct stat st{};
    if (::stat(path.constData(), &st) != 0) return SocketMark{0};
    // Device, inode and change time: a new server's socket differs in one of them.
    SocketMark mark = SocketMark(st.st_dev);
    for (SocketMark part : {SocketMark(st.st_ino), SocketMark(st.st_ctim.tv_sec), SocketMark(st.st_ctim.tv_nsec)})
      mark = mark * 1'000'003u + part;
    return mark | 1u;  // never 0, which is no socket
  };
}

bool SoundOutputAbandoned() { return gAbandoned.load(); }

// What the window thread and the output's thread share: the clips and the voices, under
// one lock that is only ever held for a mix or a play, never across a call to the server.
struct MixState {
  struct Voice {
    int clip = -1;
    std::size_t at = 0;  // next sample
    std::uint64_t started = 0;
    std::int64_t playedNs = 0;
  };

  // A clip is numbered when it is asked for and read later, on the output's thread.
  struct Slot {
    enum class Is { kLoading, kReady, kSilent };
    Is is = Is::kLoading;
    SoundClip clip;
  };

  std::mutex lock;
  std::vector<Slot> clips;
  // The output's format, set by the first clip that is ready; 0 until then.
  int rate = 0;
  int channels = 0;
  std::array<Voice, 16> voices{};
  std::uint64_t plays = 0;
  std::function<std::int64_t()> now = SteadyNs;
  std::atomic<std::int64_t> lastSoundNs{0};
  std::atomic<bool> outputOpen{false};
  std::atomic<bool> openAsked{false};
  // Set when the mixer went without its output's thread: that thread parks once it wakes.
  std::atomic<bool> abandoned{false};
  RetryGate gate{std::int64_t(SoundMixer::kRetryAfterMs) * 1'000'000, SoundServerSocketMark()};

  bool isPlayingLocked() const {
    return std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.clip >= 0; });
  }

  QAudioFormat format() {
    std::lock_guard hold(lock);
    QAudioFormat f;
    if (rate == 0) return f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
  }

  int reserve() {
    std::lock_guard hold(lock);
    clips.emplace_back();
    return int(clips.size()) - 1;
  }

  // Converts a clip that was read (nothing: silent) and makes it ready. The work is done
  // outside the lock: plays and mixing go on meanwhile.
  void install(int index, std::optional<SoundClip> clip, const QString& name) {
    std::optional<SoundClip> fitted;
    if (clip && !clip->samples.empty() && clip->channels > 0 && clip->sampleRate > 0) {
      int toRate, toChannels;
      {
        std::lock_guard hold(lock);
        toRate = rate ? rate : OutputRateFor(clip->sampleRate);
        toChannels = rate ? channels : clip->channels;
      }
      const std::size_t full = std::max(clip->fileFrames, clip->frames());
      if (full > std::size_t(kMaxClipSeconds) * std::size_t(clip->sampleRate))
        qCWarning(lcSound).noquote().nospace() << name << " lasts " << double(full) / clip->sampleRate
                                     << " s: only its first " << kMaxClipSeconds << " s are played";
      fitted = FitClip(*clip, toRate, toChannels);
      clip.reset();
      qCDebug(lcSound) << name << "ready:" << fitted->frames() << "frames at" << toRate << "Hz," << toChannels
                       << "channel(s)";
    } else {
      qCDebug(lcSound) << name << "holds no sound this program reads: silent";
    }
    std::lock_guard hold(lock);
    Slot& slot = clips[std::size_t(index)];
    if (!fitted) {
      slot.is = Slot::Is::kSilent;
      for (Voice& v : voices)
        if (v.clip == index) v = Voice{};
      return;
    }
    if (rate == 0) {
      rate = fitted->sampleRate;
      channels = fitted->channels;
    }
    slot.clip = std::move(*fitted);
    slot.is = Slot::Is::kReady;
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
    std::size_t left = std::size_t(frames) * std::size_t(channels ? channels : 1);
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
        const Slot& slot = clips[std::size_t(v.clip)];
        if (slot.is != Slot::Is::kReady) continue;  // still being read: it starts once ready
        const std::vector<std::int16_t>& s = slot.clip.samples;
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

  // After anything that may have waited on the sound server: a thread whose mixer has
  // gone meanwhile goes no further.
  void parkIfAbandoned() {
    if (state_->abandoned) Park();
  }

  void load(int index, const std::function<std::optional<SoundClip>()>& read, const QString& name) {
    std::optional<SoundClip> clip = read();
    state_->install(index, std::move(clip), name);
  }

  // On the thread: watching the outputs may itself wait on the server. False while no
  // sound server is there to watch.
  bool watchOutputs() {
    if (devices_) return true;
    if (!SoundServerListens()) return false;
    qCDebug(lcSound) << "connecting to the sound server";
    devices_ = new QMediaDevices(this);  // connects to the server, and waits on it
    parkIfAbandoned();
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
    parkIfAbandoned();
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
    parkIfAbandoned();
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
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    parkIfAbandoned();
    if (sink_ && device != device_) {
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
}

SoundMixer::~SoundMixer() {
  if (!thread_) return;
  // The output is closed and deleted on its own thread, which then ends.
  QMetaObject::invokeMethod(
      output_, [o = output_, t = thread_, state = state_] {
        if (state->abandoned) Park();
        delete o;
        t->quit();
      },
      Qt::QueuedConnection);
  if (thread_->wait(kEndWaitMs)) {
    delete thread_;
    return;
  }
  // The thread is waiting on a stopped or silent server, inside libpulse, and nothing
  // interrupts that. It is left behind: it holds its own share of the clips and voices,
  // so nothing it may still touch of ours goes away, and it parks as soon as it is back
  // in our code. What it may touch of Qt's is the reason for SoundOutputAbandoned.
  state_->abandoned = true;
  gAbandoned = true;
  qCWarning(lcSound) << "the sound output did not close in time (is the sound server stopped?): left behind";
}

int SoundMixer::addClip(SoundClip clip) {
  if (clip.samples.empty() || clip.channels < 1 || clip.sampleRate < 1) return -1;
  const int index = state_->reserve();
  state_->install(index, std::move(clip), QStringLiteral("clip %1").arg(index));
  return index;
}

int SoundMixer::loadClip(const QString& name, std::function<std::optional<SoundClip>()> read) {
  const int index = state_->reserve();
  if (!output_) {
    state_->install(index, read(), name);
    return index;
  }
  QMetaObject::invokeMethod(
      output_, [o = output_, index, read = std::move(read), name] { o->load(index, read, name); },
      Qt::QueuedConnection);
  return index;
}

bool SoundMixer::clipReady(int clip) const {
  std::lock_guard hold(state_->lock);
  return clip >= 0 && clip < int(state_->clips.size()) &&
         state_->clips[std::size_t(clip)].is == MixState::Slot::Is::kReady;
}

void SoundMixer::watchOutputs() {
  if (output_) QMetaObject::invokeMethod(output_, [o = output_] { o->watchOutputs(); }, Qt::QueuedConnection);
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
    if (state_->clips[std::size_t(clip)].is == MixState::Slot::Is::kSilent) return;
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
