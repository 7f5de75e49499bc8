#pragma once
// When a bullet hits an object: the rule the tick's hit phase goes by, shared with the
// stage tool, which predicts hits from the same places.
#include <cmath>
#include <cstdint>

namespace tovarin {

// Distance below which a bullet hits an object showing `sprite`; sprites that do not
// exist are never hit (0).
inline double HitRadius(std::uint8_t sprite) {
  if (sprite <= 4) return 20.0;
  if (sprite == 5) return 12.0;
  return 0.0;
}

// Distance between a bullet and an object, worked out in double precision from the
// single-precision places the game keeps.
inline double CentreDistance(float bx, float by, float ox, float oy) {
  const double dx = static_cast<double>(bx) - static_cast<double>(ox);
  const double dy = static_cast<double>(by) - static_cast<double>(oy);
  return std::sqrt(dx * dx + dy * dy);
}

// Strictly below: a distance of exactly the radius is no hit.
inline bool WithinReach(float bx, float by, float ox, float oy, std::uint8_t sprite) {
  return CentreDistance(bx, by, ox, oy) < HitRadius(sprite);
}

}  // namespace tovarin
