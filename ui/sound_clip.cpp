/*
 * Turns the bytes of a RIFF wave into interleaved 16-bit samples, then brings a clip to another
 * rate and channel count. DecodeWave walks the chunks from offset 12. It needs a "fmt " chunk
 * before "data", and returns at the first "data" chunk. FitClip cuts the input to maxSeconds,
 * converts it through ConvertClip, and then cuts again at the output rate. OutputRateFor picks the
 * rate a first clip sets for the output.
 */
#include "ui/sound_clip.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovarin::ui {

namespace {

// Reads `bytes` bytes at `at` as a little-endian unsigned number, starting from the last byte. For
// example, 0x10 0x27 gives 0x2710, which is 10000. Callers keep at + bytes within b.
quint32 Le(const QByteArray& b, qsizetype at, int bytes) {
  quint32 v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b[at + i]);
  return v;
}

constexpr quint32 kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Float samples are clamped to [-1, 1] and scaled by 32767, and a NaN or infinity becomes silence.
// Integer samples keep their top two bytes. For 8-bit samples, 0x80 gives 0 and 0xFF gives 127 *
// 256 = 32512.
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

// Whether four bytes at `at` can be a chunk's name (printable ASCII, as every name is).
bool ChunkNameAt(const QByteArray& b, qsizetype at) {
  // Eight bytes are needed: the name and the size field that follows it.
  if (at + 8 > b.size()) return false;
  for (qsizetype i = at; i < at + 4; ++i)
    if (quint8(b[i]) < 0x20 || quint8(b[i]) > 0x7e) return false;
  return true;
}

// Whether one of the two chunks a sound needs begins at `at`.
bool NeededChunkAt(const QByteArray& b, qsizetype at) {
  const QByteArray id = b.mid(at, 4);
  return ChunkNameAt(b, at) && (id == "fmt " || id == "data");
}

}  // namespace

std::optional<SoundClip> DecodeWave(const QByteArray& bytes, int maxSeconds) {
  // The header is "RIFF", a total size that is never read, and "WAVE".
  if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  SoundClip clip;
  quint32 encoding = 0, bits = 0, blockAlign = 0;
  bool haveFormat = false;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype size = Le(bytes, at + 4, 4);
    const qsizetype body = at + 8;
    // A chunk that claims more bytes than remain makes the whole file unreadable, so every read
    // below stays inside bytes.
    if (size > bytes.size() - body) return std::nullopt;
    if (id == "fmt ") {
      // The format fields read below lie within its first 16 bytes.
      if (size < 16) return std::nullopt;
      encoding = Le(bytes, body, 2);
      const quint32 channels = Le(bytes, body + 2, 2), rate = Le(bytes, body + 4, 4);
      blockAlign = Le(bytes, body + 12, 2);
      bits = Le(bytes, body + 14, 2);
      // The extensible form names its encoding in the first two bytes of a sub-format.
      if (encoding == kExtensible && size >= 40) encoding = Le(bytes, body + 24, 2);
      const bool known = (encoding == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                         (encoding == kFloat && bits == 32);
      // blockAlign must equal channels * bits / 8, for example 4 for 16-bit stereo. This keeps it
      // nonzero for the division below and keeps it equal to channels times the per-sample step.
      if (!known || channels < 1 || channels > 2 || rate < 1000 || rate > 192000 ||
          blockAlign != channels * bits / 8)
        return std::nullopt;
      clip.sampleRate = int(rate);
      clip.channels = int(channels);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return std::nullopt;
      // A partial frame at the end is dropped. With maxSeconds 4 at 44100 Hz, at most 176400
      // frames are kept.
      const qsizetype frames = size / blockAlign;
      const qsizetype kept = std::min<qsizetype>(frames, qsizetype(maxSeconds) * clip.sampleRate);
      const qsizetype count = kept * clip.channels;
      // The file's full length is kept, so a caller can tell that the clip was cut.
      clip.fileFrames = std::size_t(frames);
      clip.samples.resize(std::size_t(count));
      const char* p = bytes.constData() + body;
      const int step = int(bits / 8);
      for (qsizetype i = 0; i < count; ++i, p += step) clip.samples[std::size_t(i)] = SampleAt(p, encoding, bits);
      return clip;
    }
    // Chunks are padded to even sizes. Some writers leave the pad byte out: the next
    // chunk's name then begins one byte early, where a pad byte would be.
    at = body + size;
    // For example, a 3-byte chunk whose body starts at 20 ends at 23. If a name is found at 23 but
    // not at 24, the pad byte is missing.
    if (size & 1) {
      const bool unpadded = (NeededChunkAt(bytes, at) && !NeededChunkAt(bytes, at + 1)) ||
                            (ChunkNameAt(bytes, at) && !ChunkNameAt(bytes, at + 1));
      if (!unpadded) ++at;
    }
  }
  // The chunks ran out before any "data" chunk.
  return std::nullopt;
}

SoundClip ConvertClip(const SoundClip& clip, int sampleRate, int channels) {
  // Nothing needs converting, so a copy is returned.
  if (clip.sampleRate == sampleRate && clip.channels == channels) return clip;
  const std::size_t inFrames = clip.frames();
  SoundClip out{sampleRate, channels, {}, clip.fileFrames};
  if (inFrames == 0) return out;
  auto at = [&](std::size_t frame, int ch) -> double {
    const std::int16_t* f = clip.samples.data() + frame * std::size_t(clip.channels);
    if (clip.channels == channels) return f[ch];
    if (clip.channels == 2) return (double(f[0]) + f[1]) / 2;  // two into one
    return f[0];                                                // one into two
  };
  // The frame count scales with the ratio of the rates and is at least 1. For example, 100 frames
  // at 22050 Hz become 200 at 44100 Hz.
  const std::size_t outFrames =
      std::max<std::size_t>(1, std::size_t(std::llround(double(inFrames) * sampleRate / clip.sampleRate)));
  out.samples.resize(outFrames * std::size_t(channels));
  for (std::size_t i = 0; i < outFrames; ++i) {
    // pos is the output frame's place in input frames. Going from 22050 to 44100, i = 3 gives pos
    // 1.5, so j = 1, k = 2 and f = 0.5. Clamping j and k repeats the last input frame at the end.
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

// A 192000 Hz clip sets the output to 48000, and a 4000 Hz clip sets it to 8000.
int OutputRateFor(int sampleRate) { return std::clamp(sampleRate, 8000, 48000); }

SoundClip FitClip(const SoundClip& clip, int sampleRate, int channels, int maxSeconds) {
  // Cut before converting, so no more is converted than is kept.
  const std::size_t inKeep = std::size_t(maxSeconds) * std::size_t(clip.sampleRate);
  SoundClip out;
  if (clip.frames() > inKeep) {
    SoundClip head{clip.sampleRate, clip.channels, {}, clip.fileFrames};
    head.samples.assign(clip.samples.begin(), clip.samples.begin() + std::ptrdiff_t(inKeep * std::size_t(clip.channels)));
    out = ConvertClip(head, sampleRate, channels);
  } else {
    out = ConvertClip(clip, sampleRate, channels);
  }
  // Rounding in ConvertClip can add a few frames, so the result is cut again, this time in
  // samples.
  const std::size_t outKeep = std::size_t(maxSeconds) * std::size_t(sampleRate) * std::size_t(channels);
  if (out.samples.size() > outKeep) out.samples.resize(outKeep);
  return out;
}

}  // namespace tovarin::ui
