/*
 * Tells the board's date and minute, and from them whether a day's sea still takes rounds.
 * boardNow takes the time from a test variable or the system clock, and closedDayReason compares
 * the day with it. Dates travel as YYYY-MM-DD text and become calendar days just for the step back
 * in dayBefore.
 */
#include "board/entry_rules.h"

#include "shell/daily_sea.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace board {

namespace {

std::string written(std::chrono::year_month_day day) {
  char text[16];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

// Splits the number seedOfDate gives: 20240305 becomes year 2024, month 3, day 5.
std::optional<std::chrono::year_month_day> dayOf(const std::string &date) {
  const std::optional<std::uint32_t> seed = seedOfDate(date);
  if (!seed)
    return std::nullopt;
  return std::chrono::year_month_day{
      std::chrono::year{static_cast<int>(*seed / 10000)},
      std::chrono::month{*seed / 100 % 100}, std::chrono::day{*seed % 100}};
}

} // namespace

bool boardNow(BoardTime &now, std::string &error) {
  if (const char *hook = std::getenv("SEAHAUL_NOW")) {
    const std::string text = hook;
    int hour = -1;
    int minute = -1;
    // The size comes first, so the fixed positions exist. The colon's place is tested too, as
    // sscanf alone would read T1:234 as 1:23.
    if (text.size() != 16 || text[10] != 'T' ||
        !seedOfDate(text.substr(0, 10)) ||
        std::sscanf(text.c_str() + 11, "%2d:%2d", &hour, &minute) != 2 ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || text[13] != ':') {
      error = "SEAHAUL_NOW holds \"" + text.substr(0, 40) +
              "\", not a time YYYY-MM-DDTHH:MM";
      return false;
    }
    now.date = text.substr(0, 10);
    now.minutesIntoDay = hour * 60 + minute;
    return true;
  }
  if (std::getenv(kDateHookVariable) != nullptr) {
    now.minutesIntoDay = 12 * 60;
    return today(now.date, error);
  }
  const auto clock = std::chrono::system_clock::now();
  const auto midnight = std::chrono::floor<std::chrono::days>(clock);
  now.date = written(std::chrono::year_month_day{midnight});
  now.minutesIntoDay = static_cast<int>(
      std::chrono::duration_cast<std::chrono::minutes>(clock - midnight)
          .count());
  return true;
}

std::string dayBefore(const std::string &date) {
  const auto day = dayOf(date);
  if (!day)
    return {};
  // Counting in days crosses months and years: 2024-03-01 gives 2024-02-29.
  return written(std::chrono::year_month_day{std::chrono::sys_days{*day} -
                                             std::chrono::days{1}});
}

std::string closedDayReason(const std::string &day, const BoardTime &now) {
  if (day == now.date)
    return {};
  // Text order is date order in this format.
  if (day > now.date)
    return "the sea of " + day + " has not begun (today is " + now.date + ")";
  // At 00:59 the count is 59 and yesterday is open; at 01:00 it is 60 and closed.
  if (now.minutesIntoDay < 60 && day == dayBefore(now.date))
    return {};
  return "the sea of " + day + " is closed: the board takes today's sea, " +
         now.date;
}

} // namespace board
