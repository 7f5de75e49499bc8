// A short soak in every test run; the long one is scripts/soak.sh.
#include <gtest/gtest.h>

#include "core/soak/soak.h"

namespace tovarin::soak {
namespace {

class Soak : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(Soak, KeepsEveryInvariant) {
  const SoakResult r = RunSoak(GetParam(), 150000);
  EXPECT_TRUE(r.ok) << "seed " << GetParam() << ": " << r.failure;
  EXPECT_GT(r.stages, 5);
  EXPECT_GT(r.clears + r.losses, 0);
}

// Seeds that once found a fault stay here for good, beside a few plain ones.
INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

}  // namespace
}  // namespace tovarin::soak
