/*
 * Converts between dates and seeds, and finds today's date. seedOfDate and dateOfSeed undo each
 * other, and both pass through realDay, so they agree on which dates exist. today takes the hook's
 * date before the clock's, and clockSeed uses dateOfSeed to keep a clock seed from being read as a
 * date.
 */
#include "shell/daily_sea.h"

#include "replay/script.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

std::optional<std::chrono::year_month_day>
realDay(unsigned year, unsigned month, unsigned day) {
  const std::chrono::year_month_day date{
      std::chrono::year{static_cast<int>(year)}, std::chrono::month{month},
      std::chrono::day{day}};
  // The year is tested as it came in: dateOfSeed can pass one as high as 429496, more than
  // chrono::year can hold. ok() turns away days such as 30 February.
  if (year < 1970 || year > 9999 || !date.ok())
    return std::nullopt;
  return date;
}

std::string written(unsigned year, unsigned month, unsigned day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
  return text;
}

} // namespace

std::optional<std::uint32_t> seedOfDate(std::string_view date) {
  // The length comes first, since the two indexes and the substr calls below rely on it.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-')
    return std::nullopt;
  std::uint64_t year = 0;
  std::uint64_t month = 0;
  std::uint64_t day = 0;
  if (!replay::parseDecimal(date.substr(0, 4), 9999, year) ||
      !replay::parseDecimal(date.substr(5, 2), 99, month) ||
      !replay::parseDecimal(date.substr(8, 2), 99, day))
    return std::nullopt;
  const auto y = static_cast<unsigned>(year);
  const auto m = static_cast<unsigned>(month);
  const auto d = static_cast<unsigned>(day);
  if (!realDay(y, m, d))
    return std::nullopt;
  return y * 10000u + m * 100u + d;
}

std::optional<std::string> dateOfSeed(std::uint32_t seed) {
  const unsigned year = seed / 10000u;
  // For 20240229, seed / 100 is 202402 and the remainder 2 is the month; the day is 29, which 2024
  // has. 20230229 gives nothing.
  const unsigned month = seed / 100u % 100u;
  const unsigned day = seed % 100u;
  if (!realDay(year, month, day))
    return std::nullopt;
  return written(year, month, day);
}

bool today(std::string &date, std::string &error) {
  // A variable that is set but empty still counts as the hook, and is refused as no date.
  if (const char *hook = std::getenv(kDateHookVariable)) {
    if (!seedOfDate(hook)) {
      error = std::string(kDateHookVariable) + " holds " +
              replay::quoteField(hook, 40) +
              ", not a date YYYY-MM-DD from 1970 to 9999";
      return false;
    }
    date = hook;
    return true;
  }
  // system_clock counts in UTC, so the day changes at midnight UTC wherever the player is.
  const auto now =
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day utc{now};
  date = written(static_cast<unsigned>(static_cast<int>(utc.year())),
                 static_cast<unsigned>(utc.month()),
                 static_cast<unsigned>(utc.day()));
  return true;
}

// For example, 20240229 becomes 2167723877, whose year part, 216772, is past 9999, so dateOfSeed
// finds no date in it.
std::uint32_t clockSeed(std::uint32_t fromClock) {
  // Every date's seed is below 2^27; this one is then above 2^31.
  return dateOfSeed(fromClock) ? fromClock | 0x80000000u : fromClock;
}
