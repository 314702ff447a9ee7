#include "board/entry_rules.h"

#include "shell/daily_sea.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace board {

namespace {

// Strict UTF-8 to code points: no overlong forms, no surrogates, nothing
// past U+10FFFF.
bool decodeUtf8(std::string_view text, std::vector<char32_t> &out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07u;
    } else {
      return false;
    }
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())
      return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u)
        return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
        c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that turn the text around them: embeddings and overrides
// (U+202A to U+202E) and isolates (U+2066 to U+2069).
bool turnsText(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string written(std::chrono::year_month_day day) {
  char text[16];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

std::optional<std::chrono::year_month_day> dayOf(const std::string &date) {
  const std::optional<std::uint32_t> seed = seedOfDate(date);
  if (!seed)
    return std::nullopt;
  return std::chrono::year_month_day{
      std::chrono::year{static_cast<int>(*seed / 10000)},
      std::chrono::month{*seed / 100 % 100}, std::chrono::day{*seed % 100}};
}

} // namespace

std::optional<std::string> acceptedName(std::string_view given,
                                        std::string &why) {
  std::vector<char32_t> points;
  if (!decodeUtf8(given, points)) {
    why = "the name is not UTF-8 text";
    return std::nullopt;
  }
  std::size_t first = 0;
  std::size_t last = points.size();
  while (first < last && isWhiteSpace(points[first]))
    ++first;
  while (last > first && isWhiteSpace(points[last - 1]))
    --last;
  if (first == last) {
    why = "the name is empty";
    return std::nullopt;
  }
  if (last - first > kMostNameCharacters) {
    why = "the name is longer than 16 characters";
    return std::nullopt;
  }
  for (std::size_t i = first; i < last; ++i) {
    if (isControl(points[i])) {
      why = "the name holds a control character";
      return std::nullopt;
    }
    if (turnsText(points[i])) {
      why = "the name holds a character that turns the text's direction";
      return std::nullopt;
    }
  }
  // The bytes of the kept characters, as given.
  std::size_t from = 0;
  std::size_t index = 0;
  std::size_t begin = 0;
  std::size_t end = given.size();
  for (std::size_t i = 0; i <= points.size(); ++i) {
    if (index == first)
      begin = from;
    if (index == last) {
      end = from;
      break;
    }
    if (i == points.size())
      break;
    const auto lead = static_cast<unsigned char>(given[from]);
    from += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ++index;
  }
  return std::string(given.substr(begin, end - begin));
}

bool boardNow(BoardTime &now, std::string &error) {
  if (const char *hook = std::getenv("SEAHAUL_NOW")) {
    const std::string text = hook;
    int hour = -1;
    int minute = -1;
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
  return written(std::chrono::year_month_day{std::chrono::sys_days{*day} -
                                             std::chrono::days{1}});
}

std::string closedDayReason(const std::string &day, const BoardTime &now) {
  if (day == now.date)
    return {};
  if (day > now.date)
    return "the sea of " + day + " has not begun (today is " + now.date + ")";
  if (now.minutesIntoDay < 60 && day == dayBefore(now.date))
    return {};
  return "the sea of " + day + " is closed: the board takes today's sea, " +
         now.date;
}

} // namespace board
