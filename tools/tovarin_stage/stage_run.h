#pragma once
// Reading a stage file and running it unseen through the game's own loader and core.
#include <array>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/headless.h"
#include "stage/stage_loader.h"

namespace tovarin::stagetool {

// Longest run the tool makes to follow one pass of a motion program.
constexpr int kPassCap = 10000;

struct StageFile {
  std::string path;  // as given on the command line
  GameState state;   // as read, on a game fresh from its Load event; not started
  StageFieldPositions positions;
  std::optional<LoadFailure> failure;

  // Where a field starts; {0, 0} for a field the file did not reach.
  FieldPosition at(const std::string& field) const;
};

std::unique_ptr<StageFile> ReadStage(const std::string& path);

// "FILE:LINE:COL: message" and the field, what was expected and what was found.
void PrintFailure(std::ostream& out, const std::string& path, const LoadFailure& failure);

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
  std::vector<Point> points;       // [0] the start, [t] the place after tick t
  std::vector<int> stepOnTick;     // [t] the step the object ran on tick t ([0] unused)
  int passTicks = 0;               // ticks of one pass of its motion program (or the cap)
  bool passComplete = false;       // false when the cap came first
};

// The stage started from `loaded` and run with no key pressed. With ticks < 0 each
// object is followed for one pass of its motion program (back at its first step's
// first tick), at most kPassCap ticks; otherwise every object for `ticks` ticks.
// Index 0 is unused, objects are numbered from 1 as in the game.
std::vector<ObjectPath> TraceObjects(const GameState& loaded, int ticks);

// The least number of shots the game counts for the stage (its own stage start).
std::int32_t ShotsNeeded(const GameState& loaded);

// Where a bullet fired in each turret direction 90 + 5k degrees (k = 0..71) is after
// each tick while it is in play, from the core's own firing and flight.
using Rays = std::array<std::vector<Point>, 72>;
Rays BulletRays(std::int16_t bulletSpeed);

// The first tick of the path at which the object stands within `radius` of some place
// a bullet passes: whether a shot timed right could hit it there.
std::optional<int> FirstTickInReach(const ObjectPath& path, double radius, const Rays& rays);

}  // namespace tovarin::stagetool
