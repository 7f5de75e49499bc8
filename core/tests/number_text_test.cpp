/*
 * Tests how numbers become text. NumberText writes a leading space for zero or positive values and
 * a minus sign for negatives, drops the zero before a decimal point, writes whole numbers with
 * every digit, and shows text values as they are. FormatHitRate writes at most one decimal place,
 * ending a whole value with a bare point. The last test covers LooseValue's rules for being empty,
 * zero and true.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "core/game_state.h"

namespace tovarin {
namespace {

// The bit pattern pins the constant exactly, and the second check ties it to 3.1415926 divided by
// 180 in double.
TEST(DegToRad, IsTheDoubleOfThePlayfieldsPi) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(DegToRad), 0x3F91DF469D353918ull);
  EXPECT_EQ(DegToRad, 3.1415926 / 180);
}

struct WholeCase {
  std::int64_t n;
  const char* text;
};
class WholeNumberText : public ::testing::TestWithParam<WholeCase> {};
TEST_P(WholeNumberText, BlankForZeroOrMoreMinusOtherwise) {
  EXPECT_EQ(NumberText(GetParam().n), GetParam().text);
}
// The int32 minimum still prints with all its digits.
INSTANTIATE_TEST_SUITE_P(Table, WholeNumberText,
                         ::testing::Values(WholeCase{0, " 0"}, WholeCase{9, " 9"}, WholeCase{30, " 30"},
                                           WholeCase{-3, "-3"}, WholeCase{123456, " 123456"},
                                           WholeCase{-2147483648LL, "-2147483648"}));

struct LooseCase {
  LooseValue v;
  const char* text;
};
class LooseNumberText : public ::testing::TestWithParam<LooseCase> {};
TEST_P(LooseNumberText, ShowsAsTheGameWrites) { EXPECT_EQ(NumberText(GetParam().v), GetParam().text); }
// An empty value and -0.0 both print " 0". The literal 9007199254740993 is 2^53 + 1, which a
// double cannot hold, so it rounds to 2^53 and prints as ...992.
INSTANTIATE_TEST_SUITE_P(Table, LooseNumberText,
                         ::testing::Values(LooseCase{LooseValue(), " 0"}, LooseCase{LooseValue::Number(40), " 40"},
                                           LooseCase{LooseValue::Number(-1), "-1"},
                                           LooseCase{LooseValue::Number(1.5), " 1.5"},
                                           LooseCase{LooseValue::Number(0.5), " .5"},
                                           LooseCase{LooseValue::Number(-0.25), "-.25"},
                                           // Whole numbers with every digit, however large.
                                           LooseCase{LooseValue::Number(1e15), " 1000000000000000"},
                                           LooseCase{LooseValue::Number(-9007199254740993.0), "-9007199254740992"},
                                           LooseCase{LooseValue::Number(1e20), " 100000000000000000000"},
                                           LooseCase{LooseValue::Number(-0.0), " 0"},
                                           // Fractions keep all 15 significant digits.
                                           LooseCase{LooseValue::Number(1.23456789012345), " 1.23456789012345"},
                                           LooseCase{LooseValue::Number(-0.123456789012345), "-.123456789012345"},
                                           LooseCase{LooseValue::Number(98765.4321098765), " 98765.4321098765"},
                                           LooseCase{LooseValue::Text("x"), "x"}));

struct RateCase {
  double rate;
  const char* text;
};
class HitRatePattern : public ::testing::TestWithParam<RateCase> {};
TEST_P(HitRatePattern, Writes) { EXPECT_EQ(FormatHitRate(GetParam().rate), GetParam().text); }
// For example, 3/16 of 100 is 18.75 and shows "18.8". 99.95 rounds up to "100.", while 0.04 and
// -0.04 round to nothing and show "." with no sign.
INSTANTIATE_TEST_SUITE_P(
    Table, HitRatePattern,
    ::testing::Values(RateCase{100, "100."}, RateCase{80, "80."}, RateCase{2.0 / 3 * 100, "66.7"},
                      RateCase{62.5, "62.5"}, RateCase{1.0 / 3 * 100, "33.3"}, RateCase{250, "250."},
                      RateCase{0.5, ".5"}, RateCase{0, "."},
                      // halves round away from zero on the decimal digits
                      RateCase{3.0 / 16 * 100, "18.8"}, RateCase{0.25, ".3"}, RateCase{0.15, ".2"},
                      RateCase{99.95, "100."}, RateCase{0.04, "."}, RateCase{0.05, ".1"},
                      RateCase{-300, "-300."}, RateCase{-12.5 / 100 * 100, "-12.5"}, RateCase{-0.04, "."},
                      RateCase{32767000, "32767000."}, RateCase{1e20, "100000000000000000000."}));

// Empty adds like 0 and is never true. Boolean false counts as zero, but the text "0" does not.
TEST(LooseValue, EmptyCountsAsZeroAndIsNeverTrue) {
  LooseValue empty;
  EXPECT_TRUE(empty.isZero());
  EXPECT_FALSE(empty.equalsTrue());
  EXPECT_EQ(empty.plus(1), LooseValue::Number(1));
  EXPECT_TRUE(LooseValue::Boolean(true).equalsTrue());
  EXPECT_FALSE(LooseValue::Boolean(false).equalsTrue());
  EXPECT_TRUE(LooseValue::Boolean(false).isZero());
  EXPECT_FALSE(LooseValue::Text("0").isZero());
  EXPECT_EQ(LooseValue::Number(1).plus(-1), LooseValue::Number(0));
}

}  // namespace
}  // namespace tovarin
