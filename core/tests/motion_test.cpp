/*
 * Tests how an object's list of motion steps moves it each tick. Shift adds its two parameters,
 * Place sets the point, and Orbit rotates about a centre fixed on the step's first tick and kept
 * in `statics().orbitCenterX/Y`. Other kinds, and an angle of 0, keep the point still. `start()`
 * writes a stage with one object, calls Shokika and clears the records. `stepIndex` and `stepTick`
 * then track the current step and restart at 1 after the last one. Further tests cover paint
 * order, skipped objects and indexes kept in range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

struct MotionFixture : ::testing::Test {
  GameRig r;
  // Bound to slot 1 of the rig's state, so it sees every change the ticks make.
  StageObject& o = r.s.objects[1];
  void start(std::vector<MotionStep> steps, float x = 100, float y = 200, int sprite = 0) {
    // The last argument makes object 1 the only one that takes part.
    SetHead(r.s, "m", 0, 0, 0, 0, 1);
    SetObject(r.s, 1, sprite, 1, x, y, std::move(steps));
    r.game.Shokika();
    r.clearRecords();
  }
};

// Ten ticks of (3, -2) from (50, 60) give (80, 40).
TEST_F(MotionFixture, ShiftMovesByItsParametersEveryTick) {
  start({Step(MotionKind::Shift, 3, -2, 0, 10)}, 50, 60);
  r.ticks(10);
  EXPECT_EQ(o.x, 80);
  EXPECT_EQ(o.y, 40);
  EXPECT_EQ(o.stepIndex, 1);
  EXPECT_EQ(o.stepTick, 1);  // the list of one step starts again
}

// Each of the five Place ticks sets (300, 40); the Shift step after it then moves to 301.
TEST_F(MotionFixture, PlaceSetsThePointOnEveryTickOfTheStep) {
  start({Step(MotionKind::Place, 300, 40, 0, 5), Step(MotionKind::Shift, 1, 0, 0, 1)});
  for (int t = 1; t <= 5; ++t) {
    r.ticks(1);
    EXPECT_EQ(o.x, 300) << t;
    EXPECT_EQ(o.y, 40) << t;
  }
  r.ticks(1);
  EXPECT_EQ(o.x, 301);
}

// The step's (50, 0) is the centre's offset from the point, so the centre is (150, 200). Four
// turns of 90 degrees visit below, right and above it, then return to the start, with y growing
// downwards.
TEST_F(MotionFixture, OrbitTurnsCounterClockwiseAboutACentreFixedAtItsFirstTick) {
  start({Step(MotionKind::Orbit, 50, 0, 90, 4)}, 100, 200);
  const float expected[4][2] = {{150, 250}, {200, 200}, {150, 150}, {100, 200}};
  for (auto& p : expected) {
    r.ticks(1);
    EXPECT_NEAR(o.x, p[0], 1e-3);
    EXPECT_NEAR(o.y, p[1], 1e-3);
  }
  // The x centre is held as a LooseValue and the y centre as a plain number.
  EXPECT_EQ(r.game.statics().orbitCenterX[1], LooseValue::Number(150));
  EXPECT_EQ(r.game.statics().orbitCenterY[1], 200);
}

// Start point, centre offset from it, and turn angle in degrees.
struct OrbitCase {
  const char* name;
  float x, y;
  int px, py, angle;
};
class OrbitArithmetic : public MotionFixture, public ::testing::WithParamInterface<OrbitCase> {};
// Recomputes every tick of a 30-tick orbit with the mixed precision the rule uses and requires
// bit-exact equality. The centre's x stays a double, its y is rounded to float, dy is a float
// difference, and each result is rounded to float.
TEST_P(OrbitArithmetic, MatchesTheRuleToTheBit) {
  const auto& c = GetParam();
  start({Step(MotionKind::Orbit, c.px, c.py, c.angle, 30)}, c.x, c.y);
  const double cx = c.x + static_cast<double>(c.px);
  const float cy = static_cast<float>(c.y + static_cast<double>(c.py));
  float x = c.x, y = c.y;
  const double a = c.angle * DegToRad;
  for (int t = 0; t < 30; ++t) {
    const double dx = x - cx;
    const float dy = y - cy;  // rounded to single precision
    const float nx = static_cast<float>((dx * std::cos(a) + dy * std::sin(a)) + cx);
    const float ny = static_cast<float>((-dx * std::sin(a) + dy * std::cos(a)) + cy);
    x = nx;
    y = ny;
    r.ticks(1);
    ASSERT_EQ(o.x, x) << t;
    ASSERT_EQ(o.y, y) << t;
  }
}
// The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, OrbitArithmetic,
    ::testing::Values(OrbitCase{"ExactDifference", 123.25f, 77.5f, 37, -11, 7},
                      // A centre far below a point with many fraction bits: y - cy in single
                      // precision drops bits that a double difference would keep.
                      OrbitCase{"InexactSingleDifference", 251.7f, 33.3f, -40, 1000, 13}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the table: if this difference were exact, the second row would test nothing beyond the
// first.
TEST(OrbitArithmetic, TheSecondRowsDifferenceIsInexactInSinglePrecision) {
  const float y = 33.3f, cy = static_cast<float>(33.3f + 1000.0);
  EXPECT_NE(static_cast<double>(y - cy), static_cast<double>(y) - static_cast<double>(cy));
}

// With duration 1, each tick starts the Orbit anew and takes the centre 50 below the current
// point. From (100, 100) about (100, 150), dx 0 and dy -50 turn 90 degrees to (50, 150). From
// there the centre is (50, 200) and the point moves to (0, 200).
TEST_F(MotionFixture, ARepeatedOrbitTakesANewCentreEachTimeAndDrifts) {
  start({Step(MotionKind::Orbit, 0, 50, 90, 1)}, 100, 100);
  r.ticks(1);  // centre (100, 150): the point above goes to the left
  EXPECT_NEAR(o.x, 50, 1e-3);
  EXPECT_NEAR(o.y, 150, 1e-3);
  r.ticks(1);  // new centre (50, 200)
  EXPECT_NEAR(r.game.statics().orbitCenterX[1].number(), 50, 1e-3);
  EXPECT_NEAR(o.x, 0, 1e-3);
  EXPECT_NEAR(o.y, 200, 1e-3);
}

TEST_F(MotionFixture, StillKindsAndZeroAngleKeepThePlaceButCountTheTicks) {
  for (int kind : {0, 5, 255}) {
    // Raw kinds 0, 5 and 255 are not named motions; Orbit at 0 degrees has cos 1 and sin 0, so the
    // point is unchanged.
    start({MotionStep{static_cast<std::uint8_t>(kind), 9, 9, 9, 3}, Step(MotionKind::Orbit, 10, 0, 0, 2)});
    r.ticks(3);
    EXPECT_EQ(o.x, 100) << kind;
    // The still step still counts its three ticks and hands over to step 2.
    EXPECT_EQ(o.stepIndex, 2) << kind;
    r.ticks(2);
    EXPECT_EQ(o.x, 100) << kind;
    EXPECT_EQ(o.y, 200) << kind;
  }
}

// A duration of 0 or less never ends the step. Forty Shift ticks reach x 140, and a stepTick
// forced to the int16 maximum stays there instead of wrapping.
TEST_F(MotionFixture, ADurationOfZeroOrBelowHoldsTheStepForGoodWithoutOverflow) {
  for (int duration : {0, -5}) {
    // Shokika resets stepIndex and stepTick, so each loop pass starts clean.
    start({Step(MotionKind::Shift, 1, 0, 0, duration), Step(MotionKind::Place, 0, 0, 0, 1)});
    r.ticks(40);
    EXPECT_EQ(o.x, 140);
    EXPECT_EQ(o.stepIndex, 1);
    o.stepTick = std::numeric_limits<std::int16_t>::max();
    r.ticks(2);
    EXPECT_EQ(o.stepTick, std::numeric_limits<std::int16_t>::max());
    EXPECT_EQ(o.stepIndex, 1);
  }
}

// Pushing stepTick next to the int16 maximum must not end the held step, so the centre taken on
// the first tick stays.
TEST_F(MotionFixture, AnOrbitHeldForGoodIsNotRestartedAtTheCounterLimit) {
  start({Step(MotionKind::Orbit, 10, 0, 3, 0)});
  r.ticks(1);
  const double centre = r.game.statics().orbitCenterX[1].number();
  o.stepTick = std::numeric_limits<std::int16_t>::max() - 1;
  r.ticks(5);
  EXPECT_EQ(r.game.statics().orbitCenterX[1].number(), centre);
}

// steps[1] is left from an earlier stage, but with an empty list stepEnd is 1 and the step is
// never run.
TEST_F(MotionFixture, AnEmptyListStandsStillEvenWithStepsLeftByAnEarlierStage) {
  o.steps[1] = Step(MotionKind::Shift, 5, 5, 0, 1);  // left over from before
  start({}, 70, 80);
  EXPECT_EQ(o.stepEnd, 1);
  r.ticks(300);
  EXPECT_EQ(o.x, 70);
  EXPECT_EQ(o.y, 80);
  EXPECT_EQ(r.playfield.of(PaintOp::DrawSprite).size(), 300u);  // still painted every tick
}

// Only the one Shift step runs: 50 ticks from x 10 give 60, and the leftover Place in steps[2] is
// never reached.
TEST_F(MotionFixture, StepsBeyondTheListAreNeverRun) {
  o.steps[2] = Step(MotionKind::Place, 0, 0, 0, 1);  // an earlier stage's longer list
  start({Step(MotionKind::Shift, 1, 0, 0, 1)}, 10, 10);
  r.ticks(50);
  EXPECT_EQ(o.x, 60);
}

// Each object is erased at its old place and drawn at its new one before the next object is
// touched, so the order is erase and draw for object 1, then for object 2.
TEST_F(MotionFixture, ObjectsAreErasedAndDrawnOneAtATimeInIndexOrder) {
  SetHead(r.s, "m", 0, 0, 0, 0, 2);
  SetObject(r.s, 1, 2, 1, 10, 10, {Step(MotionKind::Shift, 1, 0, 0, 1)});
  SetObject(r.s, 2, 5, 1, 20, 20, {Step(MotionKind::Shift, 0, 1, 0, 1)});
  r.game.Shokika();
  r.clearRecords();
  r.ticks(1);
  const auto& ops = r.playfield.ops;
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].kind, PaintOp::EraseSprite);
  EXPECT_EQ(ops[0].sprite, 2);
  EXPECT_EQ(ops[0].x, 10);
  EXPECT_EQ(ops[1].kind, PaintOp::DrawSprite);
  EXPECT_EQ(ops[1].x, 11);
  EXPECT_EQ(ops[2].kind, PaintOp::EraseSprite);
  EXPECT_EQ(ops[2].sprite, 5);
  EXPECT_EQ(ops[3].kind, PaintOp::DrawSprite);
  EXPECT_EQ(ops[3].y, 21);
}

// Object 1 is destroyed and object 2 lies above the count of 1. Neither is painted, and object 2
// is not moved.
TEST_F(MotionFixture, DestroyedObjectsAndObjectsAboveTheCountAreNotPainted) {
  start({Step(MotionKind::Shift, 1, 0, 0, 1)});
  r.s.objects[2] = r.s.objects[1];  // alive but above the count
  o.alive = kFalse;
  r.ticks(3);
  EXPECT_TRUE(r.playfield.ops.empty());
  EXPECT_EQ(r.s.objects[2].x, 100);
}

// An object count, sprite, stepEnd and stepIndex all past their tables must not index beyond them.
TEST_F(MotionFixture, ValuesOutsideTheTablesAreNeverUsedAsIndexes) {
  SetHead(r.s, "m", 0, 0, 0, 0, 255);  // only the ten objects of the table take part
  SetObject(r.s, 1, 200, 1, 100, 200, {Step(MotionKind::Shift, 1, 0, 0, 1)});
  for (int i = 2; i <= kMaxObjects; ++i)
    SetObject(r.s, i, i % kSpriteCount, 1, 30.0f * i, 50, {Step(MotionKind::Shift, 0, 2, 0, 1)});
  r.game.Shokika();
  o.sprite = 200;  // no such sprite: moved, never painted
  o.stepEnd = 3000;
  o.stepIndex = 900;
  r.clearRecords();
  r.ticks(5);
  // After five ticks the out-of-range index ends within 1 to kMaxSteps.
  EXPECT_GE(o.stepIndex, 1);
  EXPECT_LE(o.stepIndex, kMaxSteps);
  // Objects 2 to 10 move 2 down a tick and are erased and drawn every tick.
  for (int i = 2; i <= kMaxObjects; ++i) {
    const StageObject& other = r.s.objects[i];
    EXPECT_EQ(other.x, 30.0f * i) << i;
    EXPECT_EQ(other.y, 60) << i;
  }
  // Object 1's sprite 200 is never painted, so only the nine others are drawn, once per tick each.
  const auto draws = r.playfield.of(PaintOp::DrawSprite);
  ASSERT_EQ(draws.size(), 5u * 9);
  ASSERT_EQ(r.playfield.of(PaintOp::EraseSprite).size(), 5u * 9);
  for (std::size_t k = 0; k < draws.size(); ++k) {
    // Draws come in blocks of nine per tick: k % 9 picks the object and k / 9 the tick, so at k =
    // 9 object 2 is on tick 2 with y 54.
    const int i = 2 + static_cast<int>(k % 9);
    EXPECT_EQ(draws[k].sprite, i % kSpriteCount) << k;
    EXPECT_EQ(draws[k].x, 30.0f * i) << k;
    EXPECT_EQ(draws[k].y, 50 + 2 * static_cast<float>(k / 9 + 1)) << k;
  }
}

}  // namespace
}  // namespace tovarin::testing
