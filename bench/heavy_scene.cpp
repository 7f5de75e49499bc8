#include "bench/heavy_scene.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "stage/stage_loader.h"

namespace tovarin::bench {
namespace {

std::string Line(const std::string& s) { return s + "\r\n"; }

std::string Steps(int a, int b, int c, int d, int e) {
  return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) + "," +
         std::to_string(e);
}

std::string Ratings(const std::string& text) {
  return Line(text) + Line("90") + Line(text) + Line("70") + Line(text) + Line("50") + Line(text) + Line("30") +
         Line(text);
}

// Ten objects orbiting the turret, each on a circle of its own, turning alternately
// one way and the other; the head gives ammunition, bullet speed and hit points.
std::string OrbitingSceneText(const std::string& title, const std::string& ammo, const std::string& speed,
                              const std::string& hitPoints) {
  std::string s = Line(title) + Line(ammo) + Line("100") + Line("0") + Line(speed) + Line("10");
  for (int i = 0; i < kMaxObjects; ++i) {
    const double radius = 150 + 3 * i;
    const double a = i * 36 * DegToRad;
    const int x = static_cast<int>(std::lround(kTurretX + radius * std::cos(a)));
    const int y = static_cast<int>(std::lround(kTurretY - radius * std::sin(a)));
    const int turn = i % 2 ? -3 : 3;
    s += Line(std::to_string(i % kSpriteCount + 1) + "," + hitPoints + "," + std::to_string(x) + "," +
              std::to_string(y));
    // Orbit about the turret: the centre lies (200 - x, 200 - y) away from the start.
    s += Line(Steps(2, static_cast<int>(kTurretX) - x, static_cast<int>(kTurretY) - y, turn, 32760));
    s += Line("4");
  }
  return s + Ratings("評価");
}

std::string HeavySceneText() { return OrbitingSceneText("重い場面", "1000", "0", "100"); }

}  // namespace

// Ammunition for ten minutes of a shot every tick; speed 2 keeps all 100 slots busy.
std::string FiringSceneText() { return OrbitingSceneText("撃ち続ける場面", "40000", "2", "30000"); }

void SetUpFiringScene(Game& game) {
  if (const auto failure = ReadStageBytes(FiringSceneText(), game.state()))
    throw std::runtime_error("firing scene did not load: " + failure->Details());
  game.Shokika();
  game.KeyDown(kKeyLeft);
  game.KeyDown(kKeySpace);
}

void SetUpHeavyScene(Game& game) {
  if (const auto failure = ReadStageBytes(HeavySceneText(), game.state()))
    throw std::runtime_error("heavy scene did not load: " + failure->Details());
  game.Shokika();
  // Bullets on rings 30 to 100 pixels about the centre; objects stay 150 or more away.
  for (int k = 1; k <= kMaxBullets; ++k) {
    const double radius = 30 + (k % 8) * 10;
    const double a = k * 37 * DegToRad;
    Bullet& b = game.state().bullets[k];
    b.x = static_cast<float>(kTurretX + radius * std::cos(a));
    b.y = static_cast<float>(kTurretY - radius * std::sin(a));
    b.angle = k * 37;
    b.alive = kTrue;
  }
  game.KeyDown(kKeyLeft);
  game.KeyDown(kKeySpace);
}

std::string LargestStageText() {
  std::string longText;
  for (int i = 0; i < 1000; ++i) longText += "敵";
  std::string s = Line(longText) + Line("1000") + Line("100") + Line("3") + Line("6") + Line("10");
  for (int i = 1; i <= kMaxObjects; ++i) {
    s += Line(std::to_string((i - 1) % kSpriteCount + 1) + ",30,123.5,-67.25");
    for (int j = 1; j <= kMaxSteps; ++j) s += Line(Steps(j % 3 + 1, -j * 7, j * 13, j % 11 - 5, j * 3));
    s += Line("4");
  }
  return s + Ratings(longText);
}

}  // namespace tovarin::bench
