#include "ui/sound_mixer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace tovarin::ui {

namespace {

quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
  quint32 v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

}  // namespace

std::optional<SoundClip> DecodeWave(const QByteArray& bytes) {
  if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  SoundClip clip;
  bool haveFormat = false;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype size = Le(bytes, at + 4, 4);
    const qsizetype body = at + 8;
    if (size > bytes.size() - body) return std::nullopt;
    if (id == "fmt ") {
      if (size < 16) return std::nullopt;
      const quint32 encoding = Le(bytes, body, 2), channels = Le(bytes, body + 2, 2), rate = Le(bytes, body + 4, 4);
      const quint32 blockAlign = Le(bytes, body + 12, 2), bits = Le(bytes, body + 14, 2);
      if (encoding != 1 || bits != 16 || channels < 1 || channels > 2 || rate < 1000 || rate > 192000 ||
          blockAlign != channels * 2)
        return std::nullopt;
      clip.sampleRate = int(rate);
      clip.channels = int(channels);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return std::nullopt;
      const qsizetype frames = size / (2 * clip.channels);
      clip.samples.resize(std::size_t(frames * clip.channels));
      std::memcpy(clip.samples.data(), bytes.constData() + body, clip.samples.size() * 2);
      if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (auto& s : clip.samples) s = std::int16_t(qFromLittleEndian(quint16(s)));
      return clip;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

SoundMixer::SoundMixer() {
  // Unbuffered: samples are mixed when the output asks for them, never read ahead.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  quiet_.setSingleShot(true);
  quiet_.setInterval(kCloseAfterMs);
  connect(&quiet_, &QTimer::timeout, this, [this] { closeWhenQuiet(); });
}

SoundMixer::~SoundMixer() {
  if (sink_) sink_->stop();
}

int SoundMixer::addClip(SoundClip clip) {
  if (clip.samples.empty() || clip.channels < 1) return -1;
  if (!clips_.empty() && (clip.sampleRate != clips_[0].sampleRate || clip.channels != clips_[0].channels)) return -1;
  clips_.push_back(std::move(clip));
  return int(clips_.size()) - 1;
}

QAudioFormat SoundMixer::format() const {
  QAudioFormat f;
  if (clips_.empty()) return f;
  f.setSampleRate(clips_[0].sampleRate);
  f.setChannelCount(clips_[0].channels);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

bool SoundMixer::isPlaying() const {
  return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip >= 0; });
}

void SoundMixer::play(int clip) {
  if (clip < 0 || clip >= int(clips_.size())) return;
  // A free slot if the clip has fewer than its share of voices, else its oldest voice.
  Voice* oldestOfClip = nullptr;
  Voice* free = nullptr;
  int ofClip = 0;
  for (Voice& v : voices_) {
    if (v.clip == clip) {
      ++ofClip;
      if (!oldestOfClip || v.started < oldestOfClip->started) oldestOfClip = &v;
    } else if (v.clip < 0 && !free) {
      free = &v;
    }
  }
  Voice* voice = ofClip >= kVoicesPerClip || !free ? oldestOfClip : free;
  if (!voice) return;  // every slot taken by other clips' voices (cannot happen with two clips)
  *voice = {clip, 0, ++plays_};
  quiet_.stop();

  if (sinkFailed_) return;
  if (!sink_) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
      sinkFailed_ = true;
      return;
    }
    sink_ = std::make_unique<QAudioSink>(device, format());
    // Short enough that a shot is heard at once, long enough not to run dry.
    sink_->setBufferSize(format().bytesForDuration(40000));
  }
  if (sink_->state() == QAudio::StoppedState) {
    // The output reads from this device on this thread (Qt's pull timer), so the voices
    // need no lock.
    sink_->start(this);
    // An output that cannot be opened is not tried again for every shot.
    if (sink_->error() == QAudio::OpenError) sinkFailed_ = true;
  }
}

void SoundMixer::mix(std::int16_t* out, int frames) {
  const int channels = clips_.empty() ? 1 : clips_[0].channels;
  std::size_t left = std::size_t(frames) * std::size_t(channels);
  // In blocks: every voice summed, then limited to 16 bits once.
  constexpr std::size_t kBlock = 512;
  std::array<int, kBlock> sum;
  while (left > 0) {
    const std::size_t count = std::min(left, kBlock);
    std::fill_n(sum.begin(), count, 0);
    for (Voice& v : voices_) {
      if (v.clip < 0) continue;
      const std::vector<std::int16_t>& s = clips_[std::size_t(v.clip)].samples;
      const std::size_t n = std::min(count, s.size() - v.at);
      for (std::size_t i = 0; i < n; ++i) sum[i] += s[v.at + i];
      v.at += n;
      if (v.at >= s.size()) v = Voice{};
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = std::int16_t(std::clamp(sum[i], -32768, 32767));
    out += count;
    left -= count;
  }
}

qint64 SoundMixer::readData(char* data, qint64 maxSize) {
  const int channels = clips_.empty() ? 1 : clips_[0].channels;
  const int frames = int(maxSize / (2 * channels));
  if (frames <= 0) return 0;
  // Silence between sounds keeps the output open and ready; it closes once quiet for a while.
  const bool wasPlaying = isPlaying();
  mix(reinterpret_cast<std::int16_t*>(data), frames);
  if (wasPlaying && !isPlaying()) quiet_.start();
  return qint64(frames) * 2 * channels;
}

void SoundMixer::closeWhenQuiet() {
  if (!isPlaying() && sink_) sink_->stop();
}

}  // namespace tovarin::ui
