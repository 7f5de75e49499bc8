#pragma once
// The one data model of the game: plain records and fixed tables, index 0 unused.
#include <array>
#include <cstdint>
#include <string>

#include "loose_value.h"

namespace tovarin {

// Flags hold -1 for true and 0 for false.
using Flag = std::int16_t;
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;

constexpr int kMaxBullets = 100;
constexpr int kMaxObjects = 10;
constexpr int kMaxSteps = 100;
constexpr int kRankEntries = 5;
constexpr int kSpriteCount = 6;

// 3.1415926 / 180 as a double; every degree-to-radian conversion uses it,
// never the exact pi / 180 (the game's motion depends on it to the last bit).
constexpr double DegToRad = 0.017453292222222222;

constexpr double kTurretX = 200.0;
constexpr double kTurretY = 200.0;
constexpr double kBarrelLength = 20.0;
constexpr int kTurnStep = 5;
constexpr float kBulletRadius = 5.0f;
constexpr float kBulletLow = -10.0f;
constexpr float kBulletHigh = 410.0f;
constexpr int kSpriteHalf = 16;

enum class MotionKind : std::uint8_t { Shift = 1, Orbit = 2, Place = 3, StepListEnd = 4 };

struct Bullet {
  float x = 0.0f;
  float y = 0.0f;
  std::int32_t angle = 0;
  Flag alive = kFalse;

  friend bool operator==(const Bullet&, const Bullet&) = default;
};

struct MotionStep {
  std::uint8_t kind = 0;
  std::int32_t paramX = 0;
  std::int32_t paramY = 0;
  std::int32_t paramAngle = 0;
  std::int16_t duration = 0;

  friend bool operator==(const MotionStep&, const MotionStep&) = default;
};

struct StageObject {
  float x = 0.0f;
  float y = 0.0f;
  std::int16_t stepIndex = 0;
  std::int16_t stepTick = 0;
  std::int16_t stepEnd = 0;
  std::uint8_t sprite = 0;
  std::int16_t hitPoints = 0;
  std::array<MotionStep, kMaxSteps + 1> steps{};
  Flag alive = kFalse;

  friend bool operator==(const StageObject&, const StageObject&) = default;
};

struct GameState {
  std::int32_t turretAngle = 0;
  std::uint8_t objectCount = 0;
  std::string stageTitle;
  std::array<Bullet, kMaxBullets + 1> bullets{};
  LooseValue ammoLeft;
  LooseValue bulletSlots;
  std::int16_t fireInterval = 0;
  LooseValue shotsFired;
  std::int16_t bulletSpeed = 0;
  LooseValue turnLeft;
  LooseValue turnRight;
  Flag triggerHeld = kFalse;
  std::array<StageObject, kMaxObjects + 1> objects{};
  Flag stageRunning = kFalse;
  std::int32_t requiredShots = 0;
  std::array<std::string, kRankEntries + 1> rankMessages{};
  std::array<float, kRankEntries + 1> rankThresholds{};

  friend bool operator==(const GameState&, const GameState&) = default;
};

// Values that belong to the tick alone and persist from tick to tick.
struct TickStatics {
  std::array<LooseValue, kMaxObjects + 1> orbitCenterX{};
  std::array<float, kMaxObjects + 1> orbitCenterY{};
  std::int32_t fireCounter = 0;

  friend bool operator==(const TickStatics&, const TickStatics&) = default;
};

}  // namespace tovarin
