/*
 * Tests how bullets hit stage objects, driving a GameRig whose state `r.s` is edited directly,
 * whose game `r.game` runs it, and whose records capture paint operations and sounds. Objects and
 * bullets are placed first. Then `start()` calls Shokika and drops the records, and `r.ticks`
 * advances play. The fixture pushes the fire counter far negative so no new shot is fired, except
 * in the last test, which resets it to fire on purpose. Assertions read hit points, alive flags,
 * played sounds and the recorded erase operations.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

// Objects that stand still and bullets that do not move, so that distances are exact.
struct HitFixture : ::testing::Test {
  GameRig r;
  void SetUp() override {
    // By the argument order the other stage tests use, this sets 50 ammunition, 4 bullet slots, a
    // fire interval of 1000, a bullet speed of 0 and no objects; object() raises the count later.
    SetHead(r.s, "h", 50, 4, 1000, 0, 0);
    // Shokika leaves the fire counter alone, so this value set before start() holds through the
    // test; half the minimum stays far from any firing point yet leaves room to step without
    // overflow.
    r.game.statics().fireCounter = std::numeric_limits<std::int32_t>::min() / 2;  // no shots here
  }
  // Raises objectCount to at least i so slot i takes part, and gives the object one Shift step of
  // (0, 0) lasting one tick, so it never moves.
  void object(int i, int sprite, int hp, float x, float y) {
    r.s.objectCount = static_cast<std::uint8_t>(std::max<int>(r.s.objectCount, i));
    SetObject(r.s, i, sprite, hp, x, y, {Step(MotionKind::Shift, 0, 0, 0, 1)});
  }
  // Speed 0 from SetHead keeps these bullets where they are placed, so distances to objects stay
  // exact.
  void bullet(int i, float x, float y) { r.s.bullets[i] = {x, y, 0, kTrue}; }
  // Clearing after Shokika leaves only what the ticks paint and play.
  void start() {
    r.game.Shokika();
    r.clearRecords();
  }
};

// A sprite, the bullet's distance to the right of the object's centre, and whether one tick should
// hit.
struct RadiusCase {
  int sprite;
  float distance;
  bool hit;
};
class HitRadius : public HitFixture, public ::testing::WithParamInterface<RadiusCase> {};
// A hit costs one point and retires the bullet; a miss leaves both as they were.
TEST_P(HitRadius, IsStrictlyBelowTheSpritesRadius) {
  object(1, GetParam().sprite, 5, 100, 100);
  bullet(1, 100 + GetParam().distance, 100);
  start();
  r.ticks(1);
  EXPECT_EQ(r.s.objects[1].hitPoints, GetParam().hit ? 4 : 5);
  EXPECT_EQ(r.s.bullets[1].alive, GetParam().hit ? kFalse : kTrue);
}
// The boundaries show the hit is strictly inside: sprite 0 is hit at 19.99 but not at 20, and
// sprite 5 is hit at 11.99 but not at 12 or 15. Sprites 6 and 255 are not hit even at distance 0.
INSTANTIATE_TEST_SUITE_P(Table, HitRadius,
                         ::testing::Values(RadiusCase{0, 20, false}, RadiusCase{0, 19.99f, true},
                                           RadiusCase{1, 20, false}, RadiusCase{2, 19.5f, true},
                                           RadiusCase{3, 0, true}, RadiusCase{4, 19.99f, true},
                                           RadiusCase{5, 12, false}, RadiusCase{5, 11.99f, true},
                                           RadiusCase{5, 15, false}, RadiusCase{6, 0, false},
                                           RadiusCase{255, 0, false}));

TEST_F(HitFixture, AnObjectTakesAsManyHitsAsItsHitPointsButAtLeastOne) {
  // Zero, negative and the int16 minimum must all still fall to a single hit.
  for (int hp : {3, 1, 0, -7, int{std::numeric_limits<std::int16_t>::min()}}) {
    object(1, 0, hp, 100, 100);
    start();
    int hits = 0;
    // The cap of 10 keeps the loop finite if the object never falls.
    while (r.s.objects[1].alive == kTrue && hits < 10) {
      // Each hit retires the bullet, so a fresh one is set on the object before every tick.
      bullet(1, 100, 100);
      r.ticks(1);
      ++hits;
    }
    EXPECT_EQ(hits, std::max(hp, 1)) << hp;
    auto erases = r.playfield.of(PaintOp::EraseSprite);
    ASSERT_FALSE(erases.empty());
    EXPECT_EQ(erases.back().x, 100);  // erased at once where it stood
  }
}

// The bullet at x 105 lies 5 px from both near objects and far from the third. Both near objects
// lose a point and play one hit sound each on the same tick.
TEST_F(HitFixture, OneBulletHitsEveryObjectInReachOnTheSameTick) {
  object(1, 0, 3, 100, 100);
  object(2, 1, 3, 110, 100);
  object(3, 0, 3, 300, 300);
  bullet(1, 105, 100);
  start();
  r.ticks(1);
  EXPECT_EQ(r.s.objects[1].hitPoints, 2);
  EXPECT_EQ(r.s.objects[2].hitPoints, 2);
  EXPECT_EQ(r.s.objects[3].hitPoints, 3);
  EXPECT_EQ(r.sound.played, (std::vector<std::string>{kHitSound, kHitSound}));
}

// Slots are tested in index order. With 2 hit points both bullets land. With 1, slot 1 destroys
// the object and slot 2 finds nothing to hit.
TEST_F(HitFixture, TwoBulletsTakeTwoPointsAndASecondPassesAFallenObject) {
  object(1, 0, 2, 100, 100);
  bullet(1, 100, 101);
  bullet(2, 101, 100);
  start();
  r.ticks(1);
  EXPECT_EQ(r.s.objects[1].hitPoints, 0);
  EXPECT_EQ(r.s.objects[1].alive, kFalse);

  // Re-placing the object and calling start() again revives it for the second half.
  object(1, 0, 1, 100, 100);
  bullet(1, 100, 101);
  bullet(2, 101, 100);
  start();
  r.ticks(1);
  EXPECT_EQ(r.s.bullets[2].alive, kTrue);  // slot 2 came second: the object was gone
  EXPECT_EQ(r.s.bullets[1].alive, kFalse);
}

// Shokika does not clear bullets, so a bullet placed before it hits the new object. shotsFired
// stays 0 because no shot was fired in this stage.
TEST_F(HitFixture, BulletsCarriedOverFromAnEarlierStageHitTheNewObjects) {
  object(1, 0, 1, 100, 100);
  bullet(3, 100, 100);  // in flight before this stage started
  start();
  r.ticks(1);
  EXPECT_EQ(r.s.objects[1].alive, kFalse);
  EXPECT_EQ(r.s.shotsFired, LooseValue::Number(0));
}

// One slot, speed 10, no fire interval and 10 rounds, with the object 50 px above the firing
// point. Shots are fired until one hits, and the tick after the hit is then checked.
TEST_F(HitFixture, ASlotRefilledRightAfterAHitAlsoErasesTheRetiredRing) {
  object(1, 0, 5, 200, 150);
  r.s.bulletSlots = LooseValue::Number(1);
  r.s.bulletSpeed = 10;
  r.s.fireInterval = 0;
  // Starts the counter at 0 instead of the fixture's far negative value, so shots are fired.
  r.game.statics().fireCounter = 0;
  r.s.ammoLeft = LooseValue::Number(10);
  start();
  r.game.KeyDown(kKeySpace);
  // Shots fly up: 190, 180, 170 (hit at distance 20? no: strictly below) ...
  int guard = 0;
  while (r.s.objects[1].hitPoints == 5 && guard++ < 20) r.ticks(1);
  ASSERT_EQ(r.s.objects[1].hitPoints, 4);
  // The retired bullet's last position, where its ring must be erased.
  const float lastX = r.s.bullets[1].x, lastY = r.s.bullets[1].y;
  r.clearRecords();
  r.ticks(1);  // the slot is refilled and flies from the centre
  auto erases = r.playfield.of(PaintOp::EraseBullet);
  // First the retired ring is erased, then the refilled bullet's erase at its starting y of 200.
  // One tick later there is only one erase, so the retired ring is not erased again.
  ASSERT_EQ(erases.size(), 2u);
  EXPECT_EQ(erases[0].x, lastX);
  EXPECT_EQ(erases[0].y, lastY);
  EXPECT_EQ(erases[1].y, 200);
  r.clearRecords();
  r.ticks(1);  // only once
  EXPECT_EQ(r.playfield.of(PaintOp::EraseBullet).size(), 1u);
}

}  // namespace
}  // namespace tovarin::testing
