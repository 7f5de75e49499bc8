#pragma once
// Short sound effects mixed into one audio output that stays open while they play.
// Playing a sound then costs a few additions per sample: no audio stream opened and
// closed for every shot (which is what one QSoundEffect per voice costs, 64 times a
// second when the trigger is held).
#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QAudioSink;

namespace tovarin::ui {

// A sound as 16-bit samples, interleaved when it has more than one channel.
struct SoundClip {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
};

// Reads a wave file of 16-bit PCM; nothing for anything else (other encodings are
// left to Qt's own player).
std::optional<SoundClip> DecodeWave(const QByteArray& bytes);

class SoundMixer : public QIODevice {
 public:
  // How many voices of one clip may overlap; a further play restarts the one that
  // started longest ago.
  static constexpr int kVoicesPerClip = 4;
  // The output closes after this long without a sound, so a quiet game costs nothing.
  static constexpr int kCloseAfterMs = 1500;

  SoundMixer();
  ~SoundMixer() override;

  // Takes a clip and returns its number; -1 when its rate or channels differ from the
  // first clip's (one output format for all).
  int addClip(SoundClip clip);
  // Starts a voice of the clip, opening the output if it is closed.
  void play(int clip);
  bool isPlaying() const;

  // Mixes the next `frames` frames of every voice into `out` (saturating), advancing them.
  void mix(std::int16_t* out, int frames);

  QAudioFormat format() const;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  struct Voice {
    int clip = -1;
    std::size_t at = 0;  // next sample
    std::uint64_t started = 0;
  };
  void closeWhenQuiet();

  std::vector<SoundClip> clips_;
  std::array<Voice, 16> voices_{};
  std::uint64_t plays_ = 0;
  std::unique_ptr<QAudioSink> sink_;
  bool sinkFailed_ = false;
  QTimer quiet_;
};

}  // namespace tovarin::ui
