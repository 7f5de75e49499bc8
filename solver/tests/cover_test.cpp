// The bound on shots from the groups of objects one bullet can reach at once.
#include "solver/cover.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tovarin::solver {
namespace {

CoverBound::Mask Group(std::initializer_list<int> objects) {
  CoverBound::Mask m = 0;
  for (int j : objects) m |= static_cast<CoverBound::Mask>(1u << j);
  return m;
}

TEST(CoverBoundTest, FewestGroupsThatTakeEveryHit) {
  const struct {
    const char* what;
    std::vector<CoverBound::Mask> groups;
    CoverBound::Need need;
    int fewest;
  } cases[] = {
      {"nothing to hit", {Group({1})}, {}, 0},
      {"one object alone", {Group({1})}, {0, 3}, 3},
      {"no two together: the hits add up", {Group({1}), Group({2}), Group({3})}, {0, 2, 2, 3}, 7},
      {"the pair takes both at once", {Group({1, 2})}, {0, 2, 2}, 2},
      {"the stronger of a pair sets the count", {Group({1, 2}), Group({3})}, {0, 2, 5, 1}, 6},
      // Three objects of two hits, reachable two at a time: a triangle of pairs takes
      // them in three shots (1+2, 2+3, 1+3); a chain 1+2, 2+3 needs four.
      {"a triangle of pairs", {Group({1, 2}), Group({2, 3}), Group({1, 3})}, {0, 2, 2, 2}, 3},
      {"a chain of pairs", {Group({1, 2}), Group({2, 3})}, {0, 2, 2, 2}, 4},
      {"smaller groups inside larger ones change nothing", {Group({1}), Group({1, 2, 3}), Group({2, 3})}, {0, 3, 1, 2}, 3},
      {"ten objects in one group", {Group({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
  };
  for (const auto& c : cases) {
    CoverBound cover(c.groups);
    EXPECT_EQ(cover.Fewest(c.need, 1'000'000), c.fewest) << c.what;
    // Asked again, from its memory: the same.
    EXPECT_EQ(cover.Fewest(c.need, 1'000'000), c.fewest) << c.what;
  }
}

TEST(CoverBoundTest, AnObjectNoBulletReachesCannotBeTaken) {
  CoverBound cover({Group({1, 2})});
  EXPECT_EQ(cover.Fewest({0, 1, 1, 1}, 1'000'000), CoverBound::kNone);
  EXPECT_EQ(cover.Fewest({0, 1, 1, 0}, 1'000'000), 1);
}

// Hit points beyond what the bound tracks still give a sound (lower) answer.
TEST(CoverBoundTest, HugeHitPointsStillGiveALowerBound) {
  CoverBound cover({Group({1}), Group({2})});
  const int f = cover.Fewest({0, 30000, 5}, 1'000'000);
  EXPECT_GE(f, 5);
  EXPECT_LE(f, 30005);
}

// Out of work, it says so rather than guess, and says the same whatever came before.
TEST(CoverBoundTest, GivesUpTheSameWayEveryTime) {
  std::vector<CoverBound::Mask> pairs;
  for (int a = 1; a <= 10; ++a)
    for (int b = a + 1; b <= 10; ++b)
      if ((a + b) % 3 != 0) pairs.push_back(Group({a, b}));
  const CoverBound::Need need{0, 7, 9, 4, 8, 6, 5, 9, 3, 8, 7};
  CoverBound fresh(pairs);
  const int alone = fresh.Fewest(need, 50);
  CoverBound used(pairs);
  used.Fewest({0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, 1'000'000);
  EXPECT_EQ(used.Fewest(need, 50), alone);
  EXPECT_EQ(alone, -1);
}

}  // namespace
}  // namespace tovarin::solver
