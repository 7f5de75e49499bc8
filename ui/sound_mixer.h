#pragma once
// Short sound effects mixed into one audio output that stays open while they play.
// Playing a sound then costs a few additions per sample: no audio stream opened and
// closed for every shot (which is what one QSoundEffect per voice costs, 64 times a
// second when the trigger is held).
//
// Everything that can wait on the sound server (finding the default output, opening,
// feeding and closing it) runs on a thread of the mixer's own, which owns the output.
// The window thread only starts voices, so a frozen or absent sound server never stops
// the game's ticks; a shot that cannot sound at once is dropped, never waited for.
#include <QAudioFormat>
#include <QByteArray>
#include <QLoggingCategory>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace tovarin::ui {

// Plays, and the output opening, failing and closing (QT_LOGGING_RULES="tovarin.sound.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcSound)

// A sound as 16-bit samples, interleaved when it has more than one channel.
struct SoundClip {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
};

// Reads a wave file of integer PCM (8, 16, 24 or 32 bits) or 32-bit float, with one or
// two channels, as 16-bit samples; nothing for anything else.
std::optional<SoundClip> DecodeWave(const QByteArray& bytes);

// The same sound at another rate or channel count (linear interpolation; two channels
// are averaged into one, one is copied into two).
SoundClip ConvertClip(const SoundClip& clip, int sampleRate, int channels);

// When to try the output again after it could not be opened or broke: at a later shot
// after a pause, neither on every shot (each try may wait on the server) nor never (a
// sound server may start, or come back, while the game runs). Read by the window thread
// before it asks the output's thread for anything, so shots with no sound server do not
// wake that thread 64 times a second; set by the output's thread.
class RetryGate {
 public:
  explicit RetryGate(std::int64_t pauseNs) : pause_(pauseNs) {}
  bool mayTry(std::int64_t nowNs) const { return nowNs >= retryAt_.load(std::memory_order_relaxed); }
  void failed(std::int64_t nowNs) { retryAt_.store(nowNs + pause_, std::memory_order_relaxed); }
  // A success, or news that the outputs changed: the next shot may try at once.
  void clear() { retryAt_.store(kAnyTime, std::memory_order_relaxed); }

 private:
  static constexpr std::int64_t kAnyTime = INT64_MIN;
  std::int64_t pause_;
  std::atomic<std::int64_t> retryAt_{kAnyTime};
};

struct MixState;
class SoundOutput;

class SoundMixer {
 public:
  // How many voices of one clip may overlap; a further play restarts the one that
  // started longest ago.
  static constexpr int kVoicesPerClip = 4;
  // The output closes after this long without a sound, so a quiet game costs nothing.
  static constexpr int kCloseAfterMs = 1500;
  // After the output failed to open, or broke, it is tried again at a shot this long after.
  static constexpr int kRetryAfterMs = 2000;
  // A voice that the output has not begun this long after its play is dropped: a shot
  // sounds when it is fired or not at all (the output still opening, the server frozen).
  static constexpr std::int64_t kLateAfterNs = 500'000'000;
  // What the sound server holds ahead of what is heard, and how often it is topped up.
  static constexpr int kBufferMs = 80;
  static constexpr int kFeedEveryMs = 20;

  // Without an output, nothing is played: the samples are only what mix() returns (tests).
  enum class Output { kOpen, kNone };
  explicit SoundMixer(Output output = Output::kOpen);
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Takes a clip, converted to the first clip's rate and channels (one output format for
  // all), and returns its number; -1 for an empty clip.
  int addClip(SoundClip clip);
  // Starts a voice of the clip and, if the output is closed, asks for it to be opened.
  // Never waits for the sound server.
  void play(int clip);
  bool isPlaying() const;

  // Mixes the next `frames` frames of every voice into `out` (saturating), advancing them.
  // The output does this on its own thread; tests call it directly.
  void mix(std::int16_t* out, int frames);

  QAudioFormat format() const;

  // Whether the output is open and being fed.
  bool outputOpen() const;
  // Replaces the clock that stamps and ages voices (tests).
  void setClock(std::function<std::int64_t()> nowNs);

 private:
  std::shared_ptr<MixState> state_;
  QThread* thread_ = nullptr;
  SoundOutput* output_ = nullptr;  // lives on thread_
};

}  // namespace tovarin::ui
