#pragma once
// Short sound effects mixed into one audio output that stays open while they play.
// Playing a sound then costs a few additions per sample: no audio stream opened and
// closed for every shot (which is what one QSoundEffect per voice costs, 64 times a
// second when the trigger is held).
//
// Everything that can wait on the sound server (finding the default output, opening,
// feeding and closing it) runs on a thread of the mixer's own, which owns the output.
// So does reading the wave files and converting them to the output's format, which
// costs time in proportion to the files. The window thread only starts voices, so
// neither the waves nor a frozen or absent sound server ever stop the game's ticks; a
// shot that cannot sound at once is dropped, never waited for.
#include <QAudioFormat>
#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/sound_clip.h"

class QThread;

namespace tovarin::ui {

// Plays, and the output opening, failing and closing (QT_LOGGING_RULES="tovarin.sound.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcSound)

// What stands at the sound server's socket: 0 for nothing, else a value that changes
// whenever a server makes its socket anew (it starts, or comes back after a restart).
// Always 0 where the server is not reached through a socket of a known path.
using SocketMark = std::uint64_t;
std::function<SocketMark()> SoundServerSocketMark();

// When to try the output again after it could not be opened or broke: at a later shot
// after a pause, neither on every shot (each try may wait on the server) nor never (a
// sound server may start, or come back, while the game runs). A server that starts or
// comes back in the pause is tried at the next shot: its socket is looked at (one
// stat, no waiting) by the shots in the pause. Read by the window thread before it asks
// the output's thread for anything, so shots with no sound server do not wake that
// thread 64 times a second; set by the output's thread.
class RetryGate {
 public:
  explicit RetryGate(std::int64_t pauseNs, std::function<SocketMark()> mark = {})
      : pause_(pauseNs), mark_(std::move(mark)) {}
  bool mayTry(std::int64_t nowNs) const {
    if (nowNs >= retryAt_.load(std::memory_order_relaxed)) return true;
    return mark_ && mark_() != markAtFailure_.load(std::memory_order_relaxed);
  }
  void failed(std::int64_t nowNs) {
    markAtFailure_.store(mark_ ? mark_() : 0, std::memory_order_relaxed);
    retryAt_.store(nowNs + pause_, std::memory_order_relaxed);
  }
  // A success, or news that the outputs changed: the next shot may try at once.
  void clear() { retryAt_.store(kAnyTime, std::memory_order_relaxed); }

 private:
  static constexpr std::int64_t kAnyTime = INT64_MIN;
  std::int64_t pause_;
  std::function<SocketMark()> mark_;
  std::atomic<std::int64_t> retryAt_{kAnyTime};
  std::atomic<SocketMark> markAtFailure_{0};
};

// Whether a mixer went while its output's thread was still waiting on the sound server
// (libpulse waits up to 30 s on a stopped or silent server, and cannot be interrupted).
// That thread may wake inside Qt Multimedia at any time, so the process must not run
// its exit-time destructors under it: the program then ends with _exit.
bool SoundOutputAbandoned();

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

  // How long the mixer's end waits for its output's thread to close the output; a thread
  // stuck on the sound server longer is abandoned (SoundOutputAbandoned).
  static constexpr int kEndWaitMs = 300;

  // Takes a clip, converted to the output's format and cut to kMaxClipSeconds there, and
  // returns its number; -1 for an empty clip. The first clip sets the output's format
  // (its channels, and its rate within what OutputRateFor allows).
  int addClip(SoundClip clip);
  // Numbers a clip at once and reads it (`read`, which may take long) on the output's
  // thread, converting and cutting it as addClip does; `name` is for the log. A play
  // of it before it is ready starts once it is (if not late); a clip `read` finds
  // nothing in stays silent. Without an output, it is read at once.
  int loadClip(const QString& name, std::function<std::optional<SoundClip>()> read);
  // Whether the clip has been read and holds sound.
  bool clipReady(int clip) const;
  // From now on, news that the outputs changed (a server came or went) is followed.
  void watchOutputs();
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
