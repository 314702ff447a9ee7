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
  platform::RandomState random;
  platform::seedRandom(random, 1);
  for (int expected : {250, 599, 432, 560, 0})
    EXPECT_EQ(platform::randomUpTo(random, 600), expected);
}

TEST(platformRandom, MatchesTheMultiplyShiftReduction) {
  std::mt19937 reference(12345);
  platform::RandomState random;
  platform::seedRandom(random, 12345);
  for (int n : {0, 1, 2, 600, 1000, INT_MAX}) {
    for (int i = 0; i < 200; ++i) {
      const std::uint64_t draw = reference();
      const int expected = static_cast<int>(
          static_cast<std::uint32_t>((draw * (std::uint64_t(n) + 1)) >> 32));
      const int got = platform::randomUpTo(random, n);
      ASSERT_EQ(got, expected) << "n=" << n << " i=" << i;
      ASSERT_GE(got, 0);
      ASSERT_LE(got, n);
    }
  }
}

TEST(platformRandom, EveryCallTakesOneDrawEvenForZeroOrNegative) {
  platform::RandomState random;
  platform::seedRandom(random, 7);
  EXPECT_EQ(platform::randomUpTo(random, 0), 0);
  EXPECT_EQ(platform::randomUpTo(random, -5), 0);
  const int third = platform::randomUpTo(random, 600);
  platform::seedRandom(random, 7);
  platform::randomUpTo(random, 600);
  platform::randomUpTo(random, 600);
  EXPECT_EQ(platform::randomUpTo(random, 600), third);
}

// The state is a value: a copy goes on with the same numbers and leaves the
// original where it was, and two states never draw from each other.
TEST(platformRandom, ACopyDrawsTheSameNumbersAsItsOriginal) {
  platform::RandomState original;
  platform::seedRandom(original, 99);
  platform::randomUpTo(original, 600);
  platform::RandomState copy = original;
  int fromCopy[50];
  for (int &n : fromCopy)
    n = platform::randomUpTo(copy, 1000);
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(platform::randomUpTo(original, 1000), fromCopy[i]) << "i=" << i;
}

// A fresh game state holds a generator nobody seeded yet; it must draw like
// the generator's own default, not from an all-zero state (which gives zeros).
TEST(platformRandom, AnUnseededStateStartsAtTheDefaultSeed) {
  platform::RandomState unseeded;
  platform::RandomState seeded;
  platform::seedRandom(seeded, std::mt19937::default_seed);
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(platform::randomUpTo(unseeded, INT_MAX),
              platform::randomUpTo(seeded, INT_MAX));
}

} // namespace
