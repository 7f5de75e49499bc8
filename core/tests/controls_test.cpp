/*
 * Checks how key presses and releases set the two turn flags and the trigger: a table replays each
 * sequence on a fresh game, and one more test shows the turn flags start empty and leave the
 * turret still.
 */
#include <gtest/gtest.h>

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

struct KeyCase {
  const char* name;
  std::vector<std::pair<bool, int>> events;  // (press?, key code)
  bool left, right;
  Flag trigger;
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, SetTheThreeFlags) {
  GameRig r;
  for (auto [down, code] : GetParam().events) {
    if (down) {
      r.game.KeyDown(code, 1);  // the shift state plays no part
    } else {
      r.game.KeyUp(code, 2);
    }
  }
  EXPECT_EQ(r.s.turnLeft.equalsTrue(), GetParam().left);
  EXPECT_EQ(r.s.turnRight.equalsTrue(), GetParam().right);
  EXPECT_EQ(r.s.triggerHeld, GetParam().trigger);
}

// Marks a press or a release in the event lists.
constexpr bool D = true, U = false;
// The last arrow pressed wins; releasing the active arrow clears both flags, releasing one not
// pressed changes nothing, and a held space reads as trigger -1.
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(KeyCase{"left", {{D, 37}}, true, false, 0},
                      KeyCase{"left_then_right", {{D, 37}, {D, 39}}, false, true, 0},
                      KeyCase{"right_then_left", {{D, 39}, {D, 37}}, true, false, 0},
                      KeyCase{"left_right_release_right", {{D, 37}, {D, 39}, {U, 39}}, false, false, 0},
                      KeyCase{"right_left_release_left", {{D, 39}, {D, 37}, {U, 37}}, false, false, 0},
                      KeyCase{"release_other_arrow", {{D, 37}, {U, 39}}, true, false, 0},
                      KeyCase{"repeats", {{D, 37}, {D, 37}, {D, 37}}, true, false, 0},
                      KeyCase{"space", {{D, 32}}, false, false, -1},
                      KeyCase{"space_released", {{D, 32}, {U, 32}}, false, false, 0},
                      KeyCase{"other_keys", {{D, 38}, {D, 40}, {D, 13}, {U, 37}}, false, false, 0},
                      KeyCase{"space_and_left", {{D, 32}, {D, 37}, {U, 13}}, true, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Keys, FlagsAreEmptyUntilTheFirstArrowAndEmptyIsNotTrue) {
  GameRig r;
  EXPECT_TRUE(r.s.turnLeft.isEmpty());
  r.ticks(3);
  // Empty turn flags count as not true, so three ticks leave the angle at 90.
  EXPECT_EQ(r.s.turretAngle, 90);
}

}  // namespace
}  // namespace tovarin::testing
