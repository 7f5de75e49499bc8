/*
 * Tests stage results. RatingFor picks one of five rank messages from a hit rate and the
 * thresholds of entries 2 to 5. ComputeResults writes the required count, the fired count, the hit
 * rate and the rating as four texts. Rated() names the messages "m1" to "m5" so the chosen entry
 * can be read straight from the result.
 */
#include "core/stage_results.h"

#include <gtest/gtest.h>

#include "core/tests/fakes.h"

namespace tovarin::testing {
namespace {

// Entry 1 gets a message but no threshold; it is the rating when no threshold lies above the rate.
GameState Rated(std::array<float, 4> thresholds) {
  GameState s;
  for (int a = 1; a <= 5; ++a) s.rankMessages[a] = "m" + std::to_string(a);
  for (int a = 2; a <= 5; ++a) s.rankThresholds[a] = thresholds[a - 2];
  return s;
}

struct RatingCase {
  std::array<float, 4> thresholds;
  double rate;
  const char* message;
};
class Rating : public ::testing::TestWithParam<RatingCase> {};
// With thresholds 80, 60, 40, 20 and rate 50, entries 2 and 3 lie above it and 3 is the highest,
// so "m3". At 80, none lies above, so "m1".
TEST_P(Rating, TheHighestEntryWhoseThresholdLiesAboveTheRateWins) {
  GameState s = Rated(GetParam().thresholds);
  EXPECT_EQ(RatingFor(s, GetParam().rate), GetParam().message);
}
INSTANTIATE_TEST_SUITE_P(
    Table, Rating,
    ::testing::Values(RatingCase{{80, 60, 40, 20}, 50, "m3"}, RatingCase{{80, 60, 40, 20}, 80, "m1"},
                      RatingCase{{80, 60, 40, 20}, 95, "m1"}, RatingCase{{80, 60, 40, 20}, 19.9, "m5"},
                      RatingCase{{80, 60, 40, 20}, 60, "m2"},  // equal to a threshold: not below it
                      RatingCase{{20, 40, 60, 80}, 50, "m5"}, RatingCase{{20, 40, 60, 80}, 90, "m1"},
                      RatingCase{{66.7f, 0, 0, 0}, 200.0 / 3, "m2"},  // unrounded 66.666... < 66.7
                      RatingCase{{0, 0, 0, 0}, -5, "m5"}));

struct ResultsCase {
  int required;
  double fired;
  ResultsTexts texts;
};
class Results : public ::testing::TestWithParam<ResultsCase> {};
TEST_P(Results, Texts) {
  GameState s = Rated({80, 60, 40, 20});
  s.requiredShots = GetParam().required;
  s.shotsFired = LooseValue::Number(GetParam().fired);
  EXPECT_EQ(ComputeResults(s), GetParam().texts);
}
// The rate is required over fired times 100: 12 of 15 gives "80.", and -3 of 4 gives "-75.". With
// nothing fired there is no rate, shown as "---", and the rating is the first message.
INSTANTIATE_TEST_SUITE_P(Table, Results,
                         ::testing::Values(ResultsCase{12, 15, {"12 発", "15 発", "80. ％", "m1"}},
                                           ResultsCase{2, 3, {"2 発", "3 発", "66.7 ％", "m2"}},
                                           ResultsCase{3, 16, {"3 発", "16 発", "18.8 ％", "m5"}},
                                           ResultsCase{5, 2, {"5 発", "2 発", "250. ％", "m1"}},
                                           ResultsCase{0, 4, {"0 発", "4 発", ". ％", "m5"}},
                                           ResultsCase{-3, 4, {"-3 発", "4 発", "-75. ％", "m5"}},
                                           ResultsCase{7, 0, {"7 発", "0 発", "--- ％", "m1"}}));

// A default GameState has empty messages, so the chosen message is empty.
TEST(Results, AnEmptyMessageLeavesTheRatingEmpty) {
  GameState s;
  s.requiredShots = 1;
  s.shotsFired = LooseValue::Number(1);
  EXPECT_EQ(ComputeResults(s).rating, "");
}

}  // namespace
}  // namespace tovarin::testing
