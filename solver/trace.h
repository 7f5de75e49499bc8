#pragma once
// A stage run unseen through the game's own core: where each object is after each tick
// with no key pressed, and where a bullet fired in each base direction flies.
#include <array>
#include <cstdint>
#include <vector>

#include "core/game.h"
#include "core/game_state.h"
#include "core/headless.h"
#include "solver/budget.h"

namespace tovarin::solver {

// Longest run followed for one pass of a motion program.
constexpr int kPassCap = 10000;
// Turret directions one full turn holds, kTurnStep degrees apart.
constexpr int kDirections = 360 / kTurnStep;

// A game as the program starts it (Load run), with nothing to show it.
struct UnseenGame {
  Headless io;
  Game game{io.playfield, io.window};
  UnseenGame() { game.Load(); }
  UnseenGame(const UnseenGame&) = delete;
  UnseenGame& operator=(const UnseenGame&) = delete;
};

struct Point {
  float x = 0.0f, y = 0.0f;
};

struct ObjectPath {
  std::vector<Point> points;    // [0] the start, [t] the place after tick t
  std::vector<int> stepOnTick;  // [t] the step the object ran on tick t ([0] unused)
  int passTicks = 0;            // ticks of one pass of its motion program (or the cap)
  bool passComplete = false;    // false when the cap came first
};

// The stage started from `loaded` and run with no key pressed. With ticks < 0 each
// object is followed for one pass of its motion program (back at its first step's
// first tick), at most kPassCap ticks; otherwise every object for `ticks` ticks.
// Index 0 is unused, objects are numbered from 1 as in the game. With a budget that
// runs out on the way, the paths stop short (the caller sees fewer places than asked).
std::vector<ObjectPath> TraceObjects(const GameState& loaded, int ticks, Budget* budget = nullptr);

// The least number of shots the game counts for the stage (its own stage start).
std::int32_t ShotsNeeded(const GameState& loaded);

// Where a bullet fired at turret angle `angle` is after each flight step while it is in
// play (at most `steps` places), from the core's own firing and flight. `retireAfter`:
// the steps after which the flight takes it out of play, or -1 when it stays longer.
std::vector<Point> BulletRay(std::int16_t bulletSpeed, int angle, int steps, int& retireAfter);

// The same for the base directions 90 + 5k degrees (k = 0..71), each until it leaves
// play (a standing bullet: its one place).
using Rays = std::array<std::vector<Point>, kDirections>;
Rays BulletRays(std::int16_t bulletSpeed);

}  // namespace tovarin::solver
