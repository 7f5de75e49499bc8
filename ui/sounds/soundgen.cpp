// Writes the game's two sound effects, shot.wav and hit.wav, into a folder:
// short 16-bit PCM mono waves, computed here so the project ships no binary audio.
//   tovarin_soundgen <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void PutLe(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteWave(const std::string& path, const std::vector<double>& samples) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  PutLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);        // fmt chunk size
  PutLe(out, 1, 2);         // PCM
  PutLe(out, 1, 2);         // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);  // bytes per second
  PutLe(out, 2, 2);         // block align
  PutLe(out, 16, 2);        // bits per sample
  out.write("data", 4);
  PutLe(out, dataBytes, 4);
  for (double s : samples) {
    const double clipped = s > 1.0 ? 1.0 : (s < -1.0 ? -1.0 : s);
    PutLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32767.0))), 2);
  }
  return static_cast<bool>(out);
}

// A quick falling chirp: the turret's shot.
std::vector<double> Shot() {
  const int n = kRate * 110 / 1000;
  std::vector<double> s(n);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n;
    const double freq = 1400.0 - 1000.0 * t;
    phase += 2.0 * kPi * freq / kRate;
    const double envelope = (i < 40 ? i / 40.0 : 1.0) * (1.0 - t) * (1.0 - t);
    s[i] = 0.5 * envelope * (std::sin(phase) >= 0.0 ? 1.0 : -1.0) * 0.6 + 0.2 * envelope * std::sin(phase);
  }
  return s;
}

// A short noisy thud: a bullet striking an object.
std::vector<double> Hit() {
  const int n = kRate * 180 / 1000;
  std::vector<double> s(n);
  std::uint32_t seed = 12345;
  double phase = 0.0, noise = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / n;
    seed = seed * 1664525u + 1013904223u;
    const double white = (seed >> 8) / double(1u << 24) * 2.0 - 1.0;
    noise = 0.7 * noise + 0.3 * white;  // soften the hiss
    phase += 2.0 * kPi * (180.0 - 100.0 * t) / kRate;
    const double envelope = (i < 20 ? i / 20.0 : 1.0) * std::exp(-5.0 * t);
    s[i] = envelope * (0.55 * noise + 0.45 * std::sin(phase));
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  if (!WriteWave(dir + "/shot.wav", Shot()) || !WriteWave(dir + "/hit.wav", Hit())) {
    std::fprintf(stderr, "cannot write the sounds into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
