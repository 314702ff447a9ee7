// The sea of the day: a seed that is the same for everyone on one UTC date,
// so that players can compare rounds. The seed is the date written as a
// number, year * 10000 + month * 100 + day (2026-12-16 is 20261216), which
// anyone can check against a shared recording's "seed" line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Tests set this to a date "YYYY-MM-DD" to stand for today (UTC).
inline constexpr const char *kDateHookVariable = "SEAHAUL_DATE";

// The seed of a date "YYYY-MM-DD" (years 1970 to 9999, a real day), or
// nothing.
std::optional<std::uint32_t> seedOfDate(std::string_view date);

// The date "YYYY-MM-DD" whose sea this seed is, or nothing.
std::optional<std::string> dateOfSeed(std::uint32_t seed);

// Today's date in UTC, or the hook's when it is set; false with `error` set
// to one line when the hook holds no date.
bool today(std::string &date, std::string &error);

// A seed of the clock's that is never a date's, so that only a round of the
// sea of the day is named after one.
std::uint32_t clockSeed(std::uint32_t fromClock);
