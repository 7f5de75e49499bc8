#pragma once
// The playfield as pixels: a 400 x 400 image that is exactly what the client area
// shows. The game's drawing operations paint straight into it; the three retained
// elements (turret disc, barrel, ammunition label) are painted again only where
// the barrel or the label changes.
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringDecoder>
#include <array>

#include "core/game_state.h"
#include "core/playfield.h"
#include "ui/label_glyphs.h"
#include "ui/sprite_images.h"

namespace tovarin::ui {

// Told about every changed area, so the screen is updated there and only there.
class SurfaceListener {
 public:
  virtual ~SurfaceListener() = default;
  virtual void SurfaceChanged(const QRect& area) = 0;
};

class PlayfieldSurface : public Playfield {
 public:
  static constexpr int kSize = 400;
  static constexpr QRect kLabelBox{232, 0, 161, 25};
  static constexpr QRect kDiscBox{190, 190, 20, 20};
  static constexpr QPointF kBarrelFixedEnd{kTurretX, kTurretY};
  // Pointing up, as the window first shows it.
  static constexpr QPointF kBarrelStartEnd{kTurretX, kTurretY - kBarrelLength};
  static constexpr QRgb kBarrelColour = 0xff0000ffu;
  static constexpr QRgb kDiscColour = 0xff00ffffu;
  static constexpr QRgb kOutlineColour = 0xff000000u;
  static constexpr QRgb kBackgroundColour = 0xffffffffu;

  explicit PlayfieldSurface(SpriteSet sprites = LoadSpriteSet());

  const QImage& image() const { return image_; }
  // Moves the pixels into `canvas` (RGB32, kSize square, rows of kSize pixels, held by
  // no one else) and paints there from now on, for example in memory the window system
  // reads from. A copy of image() kept by someone later moves them out again.
  void paintInto(QImage canvas);
  void setListener(SurfaceListener* listener) { listener_ = listener; }

  // Playfield
  void DrawBullet(float x, float y) override;
  void EraseBullet(float x, float y, Rgb colour) override;
  void DrawSprite(int sprite, float x, float y) override;
  void EraseSprite(int sprite, float x, float y) override;
  void SetBarrelEnd(float x, float y) override;
  void SetAmmoLabel(const std::string& text) override;
  Rgb BackgroundColor() const override { return kWhite; }

  // The ring in any colour, as the game's erase uses it with the background colour.
  void Ring(float x, float y, QRgb colour);

  // What the window system does when it repaints an area: background, then the
  // retained elements that lie in it. Whatever the game painted there is gone.
  void RepaintArea(const QRect& area);

  // What the ammunition label and the barrel show now, as the window shows them.
  QString ammoLabelText() const { return labelText().toString(); }
  QPointF barrelEnd() const { return barrelEnd_; }

  // The pixels the barrel covers for a given free end (empty when it cannot be drawn).
  static QRect BarrelArea(QPointF freeEnd);

 private:
  void paintDisc(const QRect& clip);
  void paintBarrel(const QRect& clip);
  void paintLabel(const QRect& clip);
  void setLabelText(QStringView text);
  void stamp(const SpriteRuns& sprite, float x, float y);
  void changed(const QRect& area);
  // The image's pixels for one operation. Taken afresh each time, so a copy of image()
  // someone still holds is detached from, never written into; cheap when unshared.
  QRgb* pixels() { return reinterpret_cast<QRgb*>(image_.bits()); }
  static constexpr int kStride = kSize;  // RGB32 rows of 400 pixels have no padding

  QImage image_;
  std::array<SpriteRuns, kSpriteCount> drawRuns_;
  std::array<SpriteRuns, kSpriteCount> eraseRuns_;
  SurfaceListener* listener_ = nullptr;
  QPointF barrelEnd_ = kBarrelStartEnd;
  // The label's text in fixed storage, so that a new count allocates nothing; a text
  // too long for it (no count is) goes to labelLong_.
  std::array<QChar, 64> labelChars_{};
  QString labelLong_;
  qsizetype labelLength_ = -1;  // in labelChars_, or -1 for labelLong_
  QStringView labelText() const {
    return labelLength_ < 0 ? QStringView(labelLong_) : QStringView(labelChars_.data(), labelLength_);
  }
  std::array<QChar, 64> labelScratch_{};
  QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
  QFont labelFont_;
  LabelGlyphs labelGlyphs_;
};

// Coordinates beyond this cannot put anything of a ring or a sprite on the playfield,
// and keep every integer derived from them far from overflow.
inline constexpr float kFarAway = 100000.0f;

// Maps a playfield coordinate to the whole pixel that draw and erase both use: the
// floor of v + 0.5. Returns false for values that cannot land anywhere near the
// playfield (NaN, infinities, or so far out that nothing of a 32-pixel image could show).
// Inline and without std::floor, which is a library call on the baseline x86-64 target.
inline bool PixelOf(float v, int& pixel) {
  if (!(v > -kFarAway && v < kFarAway)) return false;  // NaN fails too
  const double t = static_cast<double>(v) + 0.5;       // exact: v is a float well inside double's range
  int whole = static_cast<int>(t);                      // toward zero...
  if (static_cast<double>(whole) > t) --whole;          // ...then down for negative fractions
  pixel = whole;
  return true;
}

}  // namespace tovarin::ui
