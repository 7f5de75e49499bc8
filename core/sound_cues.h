#pragma once
// The game's two sound effects, cued by its events: a shot and a hit. The front end
// adds them to its game as a listener; a game nobody hears simply has none.
#include "core/game_events.h"
#include "core/sound.h"

namespace tovarin {

inline constexpr const char* kShotSound = "shot.wav";
inline constexpr const char* kHitSound = "hit.wav";

class SoundCues : public GameEvents {
 public:
  explicit SoundCues(Sound& sound) : sound_(sound) {}
  void ShotFired(int) override { sound_.PlaySoundFile(kShotSound); }
  void BulletHit(int, int, int) override { sound_.PlaySoundFile(kHitSound); }

 private:
  Sound& sound_;
};

}  // namespace tovarin
