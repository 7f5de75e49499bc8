// Fire counter, turning, firing and bullet flight.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

// Each tick of Left adds 5 with no wrap at 360, so 72 ticks from 90 reach 450. The exact checks
// repeat the game's steps (cosine and sine in double, then stored as float), and the near checks
// confirm that 450° points straight up, 20 above the centre.
TEST(Turning, SeventyTwoTicksOfLeftFromNinetyReach450AndPointUp) {
  GameRig r;
  r.game.KeyDown(kKeyLeft);
  r.ticks(72);
  EXPECT_EQ(r.s.turretAngle, 450);
  EXPECT_EQ(r.playfield.barrelX, static_cast<float>(200 + 20 * std::cos(450 * DegToRad)));
  EXPECT_EQ(r.playfield.barrelY, static_cast<float>(200 - 20 * std::sin(450 * DegToRad)));
  EXPECT_NEAR(r.playfield.barrelX, 200, 1e-3);
  EXPECT_NEAR(r.playfield.barrelY, 180, 1e-3);
}

// Eighteen steps of 5 take 90 to 0, which puts the barrel end 20 to the right of the centre. With
// neither key held, turn() returns before moving the barrel, so no Barrel paint is recorded.
TEST(Turning, RightTurnsClockwiseAndNoKeyLeavesTheBarrel) {
  GameRig r;
  r.game.KeyDown(kKeyRight);
  r.ticks(18);  // 90 - 90 = 0: pointing right
  EXPECT_EQ(r.s.turretAngle, 0);
  EXPECT_FLOAT_EQ(r.playfield.barrelX, 220);
  EXPECT_FLOAT_EQ(r.playfield.barrelY, 200);
  r.game.KeyUp(kKeyRight);
  r.clearRecords();
  r.ticks(5);
  EXPECT_EQ(r.s.turretAngle, 0);
  EXPECT_TRUE(r.playfield.of(PaintOp::Barrel).empty());
}

// turn() tests left first and handles right only in its else, so with both flags true only the
// left step applies: 90 + 5 = 95.
TEST(Turning, BothFlagsTrueTurnsLeft) {
  GameRig r;
  r.s.turnLeft = LooseValue::Boolean(true);
  r.s.turnRight = LooseValue::Boolean(true);
  r.ticks(1);
  EXPECT_EQ(r.s.turretAngle, 95);
}

// max - 2 lies above max - 5, so a left turn first subtracts 360 and then adds 5. min + 3 lies
// below min + 5, so a right turn first adds 360.
TEST(Turning, NearTheEndOfTheRangeStepsBackOneTurnInsteadOfOverflowing) {
  GameRig r;
  const auto max = std::numeric_limits<std::int32_t>::max();
  r.s.turretAngle = max - 2;
  r.game.KeyDown(kKeyLeft);
  r.ticks(1);
  EXPECT_EQ(r.s.turretAngle, max - 2 - 360 + 5);
  const auto min = std::numeric_limits<std::int32_t>::min();
  r.s.turretAngle = min + 3;
  r.game.KeyDown(kKeyRight);
  r.ticks(1);
  EXPECT_EQ(r.s.turretAngle, min + 3 + 360 - 5);
}

// countFire() runs on every tick whatever keys are held, and it stops at the int32 maximum instead
// of wrapping.
TEST(FireCounter, CountsEveryTickAndRestsAtItsLimit) {
  GameRig r;
  r.ticks(3);
  EXPECT_EQ(r.game.statics().fireCounter, 3);
  r.game.statics().fireCounter = std::numeric_limits<std::int32_t>::max();
  r.ticks(2);
  EXPECT_EQ(r.game.statics().fireCounter, std::numeric_limits<std::int32_t>::max());
}

TEST(Firing, NothingBeforeAStageIsLoaded) {
  GameRig r;
  r.game.KeyDown(kKeySpace);
  r.ticks(10);
  EXPECT_TRUE(r.sound.played.empty());
  EXPECT_EQ(r.s.shotsFired, LooseValue());
}

// The tests below rely on this head's ten rounds, three bullet slots and fire interval of 2, and
// shotsFired starts at a number so that it counts.
struct ShotFixture : ::testing::Test {
  GameRig r;
  void SetUp() override {
    SetHead(r.s, "t", 10, 3, 2, 6, 0);
    r.s.shotsFired = LooseValue::Number(0);
  }
};

// A shot needs fireCounter above the interval, so the first comes on tick 3 and resets the
// counter. fire() keeps the last free index it meets, which gives the highest free slot: 2 while 3
// is busy, then 1 on tick 6.
TEST_F(ShotFixture, ShotsComeEveryIntervalPlusOneTicksIntoTheHighestFreeSlot) {
  r.game.KeyDown(kKeySpace);
  r.s.bullets[3].alive = kTrue;  // 3 busy: the shot takes slot 2
  r.s.bullets[3].x = 200;
  r.s.bullets[3].y = 200;
  r.ticks(3);  // fireCounter 3 > 2 on the third tick
  EXPECT_EQ(r.sound.played, std::vector<std::string>{kShotSound});
  EXPECT_EQ(r.s.bullets[2].alive, kTrue);
  EXPECT_EQ(r.s.bullets[2].angle, 90);
  EXPECT_EQ(r.s.bullets[1].alive, kFalse);
  EXPECT_EQ(r.s.ammoLeft, LooseValue::Number(9));
  EXPECT_EQ(r.s.shotsFired, LooseValue::Number(1));
  EXPECT_EQ(r.playfield.label, "残り弾数： 9");
  EXPECT_EQ(r.game.statics().fireCounter, 0);
  r.ticks(2);
  EXPECT_EQ(r.sound.played.size(), 1u);
  r.ticks(1);
  EXPECT_EQ(r.sound.played.size(), 2u);
  EXPECT_EQ(r.s.bullets[1].alive, kTrue);
}

// At speed 0 the bullets stay at the centre, inside the bounds, so slots 3, 2 and 1 fill on the
// first three ticks and then firing stops with 7 rounds left.
TEST_F(ShotFixture, AllSlotsBusyHoldsTheShotUntilOneFrees) {
  r.s.bulletSpeed = 0;  // bullets stay at the centre for ever
  r.s.fireInterval = 0;
  r.game.KeyDown(kKeySpace);
  r.ticks(10);
  EXPECT_EQ(r.sound.played.size(), 3u);
  EXPECT_EQ(r.s.ammoLeft, LooseValue::Number(7));
  r.s.bullets[2].alive = kFalse;
  r.ticks(1);
  EXPECT_EQ(r.sound.played.size(), 4u);
  EXPECT_EQ(r.s.bullets[2].alive, kTrue);
}

// The one shot brings ammoLeft to 0, isZero then blocks every later tick, and the label still
// shows that 0.
TEST_F(ShotFixture, TheLastShotShowsZeroAndThenNothingFires) {
  r.s.ammoLeft = LooseValue::Number(1);
  r.s.fireInterval = 0;
  r.game.KeyDown(kKeySpace);
  r.ticks(5);
  EXPECT_EQ(r.sound.played.size(), 1u);
  EXPECT_EQ(r.playfield.label, "残り弾数： 0");
}

TEST_F(ShotFixture, TheAmmunitionLabelShowsEveryDigitOfALargeStock) {
  r.s.ammoLeft = LooseValue::Number(1000000000000000);
  r.s.objectCount = 1;  // out of the line of fire, so the stage runs on
  SetObject(r.s, 1, 0, 1, 20, 20, {});
  r.game.Shokika();
  EXPECT_EQ(r.playfield.label, "残り弾数： 1000000000000000");
  r.game.KeyDown(kKeySpace);
  r.ticks(3);
  EXPECT_EQ(r.playfield.label, "残り弾数： 999999999999999");
}

// Firing stops only at exactly zero, and stepping down by one from -1 or from 0.5 never lands on
// it.
TEST_F(ShotFixture, AmmunitionThatNeverReachesZeroNeverRunsOut) {
  r.s.fireInterval = 0;
  r.s.bulletSpeed = 100;  // bullets leave play quickly and free their slots
  for (double ammo : {-1.0, 0.5}) {
    r.s.ammoLeft = LooseValue::Number(ammo);
    r.sound.played.clear();
    r.game.KeyDown(kKeySpace);
    r.ticks(30);
    EXPECT_GT(r.sound.played.size(), 10u) << ammo;
  }
}

// Tick 1 fires and then flies the bullet 100 up before drawing it, so its first draw is at y 100.
// Drawing comes before the bounds test, so the bullet is drawn at -100 and only then retired.
TEST_F(ShotFixture, ABulletMovesBeforeItIsFirstDrawnAndIsDrawnOnceBeyondABound) {
  r.s.fireInterval = 0;
  r.s.bulletSpeed = 100;
  r.s.bulletSlots = LooseValue::Number(1);
  r.game.KeyDown(kKeySpace);
  r.ticks(1);
  r.game.KeyUp(kKeySpace);
  auto draws = r.playfield.of(PaintOp::DrawBullet);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].y, 100);
  r.ticks(2);  // y 0, then -100: drawn there once and retired
  draws = r.playfield.of(PaintOp::DrawBullet);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_FLOAT_EQ(draws[2].y, -100);
  EXPECT_EQ(r.s.bullets[1].alive, kFalse);
  r.clearRecords();
  r.ticks(1);  // erased where it was, moves on unseen
  auto erases = r.playfield.of(PaintOp::EraseBullet);
  ASSERT_EQ(erases.size(), 1u);
  EXPECT_FLOAT_EQ(erases[0].y, -100);
  EXPECT_TRUE(r.playfield.of(PaintOp::DrawBullet).empty());
  EXPECT_FLOAT_EQ(r.s.bullets[1].y, -200);
}

// The position is computed in double from the stored float and then cast back, so the expected
// values take the same steps and are compared exactly.
TEST_F(ShotFixture, FlightArithmeticIsDoubleStoredAsSingle) {
  r.s.bulletSlots = LooseValue::Number(1);
  r.s.bulletSpeed = 7;
  Bullet& b = r.s.bullets[1];
  b = {123.4f, 56.7f, 33, kTrue};
  r.ticks(1);
  const double a = 33 * DegToRad;
  EXPECT_EQ(b.x, static_cast<float>(123.4f + 7 * std::cos(a)));
  EXPECT_EQ(b.y, static_cast<float>(56.7f - 7 * std::sin(a)));
}

// Only slots 1 to bulletSlots are flown, so slot 3 keeps its place, while slots 1 and 2 each get
// one erase in the background colour.
TEST_F(ShotFixture, EraseUsesTheBackgroundColourAndSlotsAboveTheCountAreUntouched) {
  r.s.bulletSlots = LooseValue::Number(2);
  r.s.bullets[3] = {50, 50, 0, kTrue};
  r.playfield.background = Rgb{1, 2, 3};
  r.ticks(1);
  EXPECT_EQ(r.s.bullets[3].x, 50);
  EXPECT_EQ(r.playfield.of(PaintOp::EraseBullet).size(), 2u);
  for (Rgb c : r.playfield.eraseColours) EXPECT_EQ(c, (Rgb{1, 2, 3}));
}

// The shot takes slot 3 at angle 90: y = 200 - (-6) * sin 90° = 206, below the centre.
TEST_F(ShotFixture, NegativeSpeedFliesAwayFromTheBarrel) {
  r.s.bulletSpeed = -6;
  r.s.fireInterval = 0;
  r.game.KeyDown(kKeySpace);
  r.ticks(1);
  EXPECT_FLOAT_EQ(r.s.bullets[3].y, 206);
}

// The first shot with the trigger held from a fresh fire counter comes on tick interval + 1.
class FirstShot : public ::testing::TestWithParam<std::pair<int, int>> {};
// The counter reaches k after k ticks, so the first shot needs k > interval, which happens on tick
// interval + 1. Any negative interval fires on tick 1.
TEST_P(FirstShot, ComesOnTheTickAfterTheInterval) {
  const auto [interval, tick] = GetParam();
  GameRig r;
  SetHead(r.s, "t", 10, 3, interval, 6, 0);
  r.game.KeyDown(kKeySpace);
  r.ticks(tick - 1);
  EXPECT_TRUE(r.sound.played.empty());
  r.ticks(1);
  EXPECT_EQ(r.sound.played.size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(Table, FirstShot,
                         ::testing::Values(std::pair{0, 1}, std::pair{1, 2}, std::pair{7, 8}, std::pair{-5, 1}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so -5
                           // becomes IntervalMinus5.
                           const int interval = info.param.first;
                           return "Interval" + std::string(interval < 0 ? "Minus" : "") + std::to_string(std::abs(interval));
                         });

// A bullet is retired once it lies beyond -10 or 410 on either axis, and not on the bound.
struct BoundCase {
  const char* name;
  float x, y;
  bool inPlay;
};
class BulletBounds : public ::testing::TestWithParam<BoundCase> {};
// flyBullets draws a live bullet before it tests the bounds, so the bullet is drawn even on the
// tick it is retired.
TEST_P(BulletBounds, AreStrictOnAllFourSides) {
  GameRig r;
  r.s.bulletSlots = LooseValue::Number(1);  // bullet speed 0: the bullet stays where it is put
  r.s.bullets[1] = {GetParam().x, GetParam().y, 0, kTrue};
  r.ticks(1);
  EXPECT_EQ(r.s.bullets[1].alive, GetParam().inPlay ? kTrue : kFalse);
  EXPECT_EQ(r.playfield.of(PaintOp::DrawBullet).size(), 1u);  // drawn once either way
}
const float kPastHigh = std::nextafter(410.0f, 500.0f);
const float kPastLow = std::nextafter(-10.0f, -20.0f);
INSTANTIATE_TEST_SUITE_P(Table, BulletBounds,
                         ::testing::Values(BoundCase{"OnTheRight", 410, 200, true},
                                           BoundCase{"PastTheRight", kPastHigh, 200, false},
                                           BoundCase{"OnTheLeft", -10, 200, true},
                                           BoundCase{"PastTheLeft", kPastLow, 200, false},
                                           BoundCase{"OnTheBottom", 200, 410, true},
                                           BoundCase{"PastTheBottom", 200, kPastHigh, false},
                                           BoundCase{"OnTheTop", 200, -10, true},
                                           BoundCase{"PastTheTop", 200, kPastLow, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlotCountCase {
  LooseValue slots;
  int passes;
};
class BulletSlotPasses : public ::testing::TestWithParam<SlotCountCase> {};
// With no trigger and no pending hit rings, each pass erases exactly one bullet, so the number of
// erases equals the number of slots PassCount walks.
TEST_P(BulletSlotPasses, CountOnlyWholeSlotsInsideTheTable) {
  GameRig r;
  r.s.bulletSlots = GetParam().slots;
  r.ticks(1);
  EXPECT_EQ(static_cast<int>(r.playfield.of(PaintOp::EraseBullet).size()), GetParam().passes);
}
// Empty, zero, negative and text counts walk no slot, 2.5 walks 2, and 5000 is held to the
// 100-slot table.
INSTANTIATE_TEST_SUITE_P(Table, BulletSlotPasses,
                         ::testing::Values(SlotCountCase{LooseValue(), 0}, SlotCountCase{LooseValue::Number(0), 0},
                                           SlotCountCase{LooseValue::Number(-4), 0},
                                           SlotCountCase{LooseValue::Number(2.5), 2},
                                           SlotCountCase{LooseValue::Number(100), 100},
                                           SlotCountCase{LooseValue::Number(5000), 100},
                                           SlotCountCase{LooseValue::Text("x"), 0}));

}  // namespace
}  // namespace tovarin::testing
