#pragma once
// A sound effect as samples: read from a wave file and brought to the output's format,
// never longer than a sound effect needs to be. Plain functions, used on the sound
// output's thread (and by tests).
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovarin::ui {

// A sound as 16-bit samples, interleaved when it has more than one channel.
struct SoundClip {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
  // Frames in the file it was read from: more than the clip holds when it was cut short.
  std::size_t fileFrames = 0;

  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// No sound effect lasts longer: a longer wave is cut to its first seconds. So a sound
// costs at most this many seconds of samples at any rate (a 1 kHz wave of 16 MB would
// otherwise become gigabytes at the output's rate).
inline constexpr int kMaxClipSeconds = 4;

// Reads a wave file of integer PCM (8, 16, 24 or 32 bits) or 32-bit float, with one or
// two channels, as 16-bit samples, at most its first `maxSeconds`; nothing for anything else.
std::optional<SoundClip> DecodeWave(const QByteArray& bytes, int maxSeconds = kMaxClipSeconds);

// The same sound at another rate or channel count (linear interpolation; two channels
// are averaged into one, one is copied into two).
SoundClip ConvertClip(const SoundClip& clip, int sampleRate, int channels);

// The output's rate for a first sound of this rate: its own, within what every sound
// server plays (a 192 kHz wave would only cost four times the mixing at 192 kHz).
int OutputRateFor(int sampleRate);

// The clip converted to the output's format and cut to `maxSeconds` there.
SoundClip FitClip(const SoundClip& clip, int sampleRate, int channels, int maxSeconds = kMaxClipSeconds);

}  // namespace tovarin::ui
