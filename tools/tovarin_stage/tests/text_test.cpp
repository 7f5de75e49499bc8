// How the stage tool writes numbers and texts from a stage file.
#include "../text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace tovarin::stagetool {
namespace {

// The table fixes the expected text for doubles: -0.0 loses its sign, and whole values up to 1e20
// print in full with no fraction. 1e21 and 1e-7 switch to exponent form with at least two exponent
// digits, and the largest double keeps seventeen significant digits.
TEST(NumTest, WritesNumbersAsStageMakersWriteThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},           {-0.0, "0"},          {60.0, "60"},
      {-2.5, "-2.5"},       {0.1, "0.1"},         {1000000.0, "1000000"},
      {-1000000.0, "-1000000"}, {123456789012.0, "123456789012"}, {0.0001, "0.0001"},
      {0.000001, "0.000001"}, {1e20, "100000000000000000000"}, {1e21, "1e+21"},
      {1e-7, "1e-07"},      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(Num(c.value), c.text) << c.text;
}

TEST(NumTest, SinglesReadBackExactly) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {80.0f, "80"}, {0.1f, "0.1"}, {1000000.0f, "1000000"}, {16777216.0f, "16777216"},
      {-3.4028235e38f, "-3.4028235e+38"}, {1e-10f, "1e-10"},
  };
  // Each float must print as the table says, and strtof must read that text back to the identical
  // float, so 0.1f comes out as "0.1" rather than the longer digits of its value widened to
  // double.
  for (const auto& c : cases) {
    EXPECT_EQ(Num(c.value), c.text) << c.text;
    EXPECT_EQ(std::strtof(Num(c.value).c_str(), nullptr), c.value) << c.text;
  }
}

TEST(NumTest, LooseValuesKeepTheirKind) {
  // A number prints bare, an empty value prints as "(empty)", and a text prints quoted with its
  // inner quote backslash-escaped.
  EXPECT_EQ(Loose(LooseValue::Number(1000000)), "1000000");
  EXPECT_EQ(Loose(LooseValue{}), "(empty)");
  EXPECT_EQ(Loose(LooseValue::Text("12\"")), "\"12\\\"\"");
}

}  // namespace
}  // namespace tovarin::stagetool
