/*
 * Checks that dates and seeds turn into each other, and that a seed taken from the clock never
 * reads as a date. Today's date comes from an environment variable when that is set, and must be a
 * valid date either way. The tests share that variable through the process.
 */
#include "shell/daily_sea.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DailySea, SeedIsTheDateAsANumber) {
  struct Case {
    const char *date;
    std::optional<std::uint32_t> seed;
  };
  // The digits are read as one number: 2026 * 10000 + 12 * 100 + 16 = 20261216. Years before 1970
  // and days missing from the calendar give no seed.
  const Case cases[] = {
      {"2026-12-16", 20261216u},    {"2026-12-17", 20261217u},
      {"1970-01-01", 19700101u},    {"9999-12-31", 99991231u},
      {"2028-02-29", 20280229u},    {"2026-02-29", std::nullopt},
      {"2026-13-01", std::nullopt}, {"2026-00-10", std::nullopt},
      {"1969-12-31", std::nullopt}, {"2026-1-16", std::nullopt},
      {"2026/12/16", std::nullopt}, {"2026-12-16 ", std::nullopt},
      {"+026-12-16", std::nullopt}, {"", std::nullopt},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(seedOfDate(c.date), c.seed) << c.date;
    if (c.seed) {
      EXPECT_EQ(dateOfSeed(*c.seed), std::optional<std::string>(c.date));
    }
  }
}

TEST(DailySea, ClockSeedsAreNeverADay) {
  for (const std::uint32_t seed :
       {0u, 1u, 20261216u, 19700101u, 99991231u, 4294967295u, 2147483648u}) {
    EXPECT_FALSE(dateOfSeed(clockSeed(seed))) << seed;
    if (!dateOfSeed(seed)) {
      EXPECT_EQ(clockSeed(seed), seed) << "a seed that is no day stays";
    }
  }
}

TEST(DailySea, TodayComesFromTheHook) {
  std::string date;
  std::string error;
  ASSERT_EQ(setenv(kDateHookVariable, "2026-12-16", 1), 0);
  EXPECT_TRUE(today(date, error));
  EXPECT_EQ(date, "2026-12-16");
  ASSERT_EQ(setenv(kDateHookVariable, "tomorrow\n", 1), 0);
  EXPECT_FALSE(today(date, error));
  EXPECT_NE(error.find("'tomorrow\\x0a'"), std::string::npos) << error;
  // Without this the bad date would stay set, and the call below would fail too.
  ASSERT_EQ(unsetenv(kDateHookVariable), 0);
  EXPECT_TRUE(today(date, error));
  EXPECT_TRUE(seedOfDate(date)) << date;
}

} // namespace
