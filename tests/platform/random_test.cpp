// The random reduction: it must match its fixed definition exactly, or
// replays drift.
#include "platform/api/platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

namespace {

TEST(platformRandom, SeedOneGivesTheFixedSequence) {
  // Worked out by hand from MT19937's first outputs for seed 1
  // (1791095845, 4282876139, 3093770124, 4005303368, 491263).
  platform::seedRandom(1);
  for (int expected : {250, 599, 432, 560, 0})
    EXPECT_EQ(platform::randomUpTo(600), expected);
}

TEST(platformRandom, MatchesTheMultiplyShiftReduction) {
  std::mt19937 reference(12345);
  platform::seedRandom(12345);
  for (int n : {0, 1, 2, 600, 1000, INT_MAX}) {
    for (int i = 0; i < 200; ++i) {
      const std::uint64_t draw = reference();
      const int expected = static_cast<int>(
          static_cast<std::uint32_t>((draw * (std::uint64_t(n) + 1)) >> 32));
      const int got = platform::randomUpTo(n);
      ASSERT_EQ(got, expected) << "n=" << n << " i=" << i;
      ASSERT_GE(got, 0);
      ASSERT_LE(got, n);
    }
  }
}

TEST(platformRandom, EveryCallTakesOneDrawEvenForZeroOrNegative) {
  platform::seedRandom(7);
  EXPECT_EQ(platform::randomUpTo(0), 0);
  EXPECT_EQ(platform::randomUpTo(-5), 0);
  const int third = platform::randomUpTo(600);
  platform::seedRandom(7);
  platform::randomUpTo(600);
  platform::randomUpTo(600);
  EXPECT_EQ(platform::randomUpTo(600), third);
}

} // namespace
