// What a search may spend: the bytes it takes and borrows, and what counts against them.
#include "solver/budget.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "solver/cover.h"
#include "solver/model.h"
#include "stage_text.h"

namespace tovarin::solver {
namespace {

TEST(BudgetTest, TakingAndBorrowing) {
  enum Ask { kTake, kBorrow, kGive };
  const struct {
    const char* what;
    std::initializer_list<std::pair<Ask, std::size_t>> asks;
    bool lastGranted;
    Budget::Out out;
    std::size_t used;
  } cases[] = {
      {"within the limit", {{kTake, 40}, {kTake, 60}}, true, Budget::Out::No, 100},
      {"a take past the limit stops the search", {{kTake, 60}, {kTake, 41}}, false, Budget::Out::Memory, 101},
      {"a borrow past the limit is refused, the search goes on", {{kTake, 60}, {kBorrow, 41}}, false,
       Budget::Out::No, 60},
      {"a borrow that fits", {{kTake, 60}, {kBorrow, 40}}, true, Budget::Out::No, 100},
      {"what is given back makes room", {{kBorrow, 90}, {kGive, 50}, {kBorrow, 60}}, true, Budget::Out::No, 100},
  };
  for (const auto& c : cases) {
    Budget budget;
    budget.bytes = 100;
    bool granted = true;
    for (const auto& [ask, n] : c.asks) {
      if (ask == kTake) granted = budget.Take(n);
      if (ask == kBorrow) granted = budget.Borrow(n);
      if (ask == kGive) budget.Give(n);
    }
    EXPECT_EQ(granted, c.lastGranted) << c.what;
    EXPECT_EQ(budget.out(), c.out) << c.what;
    EXPECT_EQ(budget.Spent(), c.out != Budget::Out::No) << c.what;
    EXPECT_EQ(budget.used(), c.used) << c.what;
  }
}

TEST(BudgetTest, TheFirstReasonSticks) {
  Budget budget;
  budget.bytes = 10;
  budget.deadline = Budget::Clock::now() - std::chrono::seconds(1);
  EXPECT_TRUE(budget.Spent());
  EXPECT_FALSE(budget.Take(20));
  EXPECT_EQ(budget.out(), Budget::Out::Time);
}

// The cover bound's memory counts against the budget; with no room it forgets and
// answers the same, and gives back all it held when done.
TEST(BudgetTest, TheCoverBoundsMemoryCounts) {
  auto group = [](std::initializer_list<int> objects) {
    CoverBound::Mask m = 0;
    for (int j : objects) m |= static_cast<CoverBound::Mask>(1u << j);
    return m;
  };
  const std::vector<CoverBound::Mask> groups = {group({1, 2}), group({2, 3}), group({1, 3}), group({4, 5}),
                                                group({5, 6}), group({6, 7}), group({7, 8}), group({8, 9, 10})};
  CoverBound free(groups);
  for (const std::size_t room : {std::size_t{1} << 30, std::size_t{4096}, std::size_t{0}}) {
    Budget budget;
    budget.bytes = room;
    {
      CoverBound cover(groups, &budget);
      for (int h = 1; h <= 6; ++h) {
        const CoverBound::Need need{0, h, h + 1, h, 2 * h, h, h + 2, h, h, 1, h};
        EXPECT_EQ(cover.Fewest(need, 2'000'000), free.Fewest(need, 2'000'000)) << "room " << room << ", need " << h;
        EXPECT_LE(budget.used(), room);
      }
      if (room > 4096) EXPECT_GT(budget.used(), 0u) << "what it remembers is counted";
    }
    EXPECT_EQ(budget.used(), 0u) << "room " << room;
    EXPECT_FALSE(budget.Spent()) << "forgetting never stops the search";
  }
}

// A flying bullet's table and the scratch that builds it both count: over a long
// horizon the scratch is more than the tables.
TEST(BudgetTest, TheTablesAndTheirScratchCount) {
  const std::string stage = StillStage(-1, 1, 0, 2, {{1, 1, 200, 100}, {2, 1, 120, 150}, {3, 1, 280, 260}});
  Budget budget;
  Model model(Loaded(stage), 20000, &budget);
  const std::size_t paths = budget.used();
  EXPECT_GE(paths, 3u * 20000 * sizeof(Point));
  const AngleTable& table = model.table(90);
  ASSERT_FALSE(model.incomplete());
  EXPECT_GT(budget.used(), paths + table.Bytes()) << "the scratch is counted too";

  // Too little room for the scratch: the table is not built, and the search is told.
  Budget tight;
  tight.bytes = paths + table.Bytes();
  Model cut(Loaded(stage), 20000, &tight);
  cut.table(90);
  EXPECT_TRUE(cut.incomplete());
  EXPECT_EQ(tight.out(), Budget::Out::Memory);
}

}  // namespace
}  // namespace tovarin::solver
