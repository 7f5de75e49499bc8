#pragma once
// The drawing operations of the playfield: the game decides what to paint and
// when; the surface paints it at once, straight over whatever is there.
#include <cstdint>
#include <string>

namespace tovarin {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

class Playfield {
 public:
  virtual ~Playfield() = default;
  // Outline ring of radius 5 about (x, y), in black.
  virtual void DrawBullet(float x, float y) = 0;
  // The same ring in the given erase colour (the window's background colour).
  virtual void EraseBullet(float x, float y, Rgb colour) = 0;
  // Sprite 0..5, 32 x 32 with its top-left corner at (x - 16, y - 16), through its mask.
  virtual void DrawSprite(int sprite, float x, float y) = 0;
  virtual void EraseSprite(int sprite, float x, float y) = 0;
  // Moves the free end of the barrel; its fixed end stays at (200, 200).
  virtual void SetBarrelEnd(float x, float y) = 0;
  // The ammunition label's text (UTF-8).
  virtual void SetAmmoLabel(const std::string& text) = 0;
  virtual Rgb BackgroundColor() const = 0;
};

}  // namespace tovarin
