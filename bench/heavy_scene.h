#pragma once
// Scenes and stage files for the benchmarks, built through the real loader.
#include <string>

#include "core/game.h"

namespace tovarin::bench {

// The heaviest scene a stage can make: all 100 bullet slots in flight and ten objects
// orbiting the turret, with the turret turning and the trigger held every tick.
//
// It stays the same from tick to tick, so every timed tick does the same work: the
// bullet speed is 0, so bullets keep their places (spread over the middle of the
// playfield) yet are still erased, moved and drawn each tick; the objects circle at
// 150 to 180 pixels from the centre, out of reach of every bullet, so nothing is ever
// hit; with every slot taken the held trigger never fires, so the ammunition label is
// not repainted; the orbit steps last 32760 ticks, 273 full circles, so each ends where it
// began. The turret turns 5 degrees each tick, so the barrel is repainted every tick.
void SetUpHeavyScene(Game& game);

// The heaviest scene as played: ten objects orbiting the turret, 100 bullet slots and a
// shot every tick with the trigger held and the turret turning, so bullets fly out, hit
// and leave the playfield, and the ammunition label changes every tick. The objects take
// so many hits and the ammunition lasts so long that the stage runs for minutes.
void SetUpFiringScene(Game& game);
// The firing scene as a stage file, for the real program with its keys held.
std::string FiringSceneText();

// The largest stage that loads: ten objects of 100 steps each, and a title and five
// messages of 1000 characters.
std::string LargestStageText();

}  // namespace tovarin::bench
