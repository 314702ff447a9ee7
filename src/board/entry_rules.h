// What an entry must be besides its round: a name people may see, and a day
// whose board is open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace board {

inline constexpr std::size_t kMostNameCharacters = 16;

// The name trimmed of white space at both ends, or nothing with `why`: it
// must be UTF-8 of 1 to 16 characters of any script, with no control
// characters, no bidi overrides, embeddings or isolates, and no surrogates.
std::optional<std::string> acceptedName(std::string_view given,
                                        std::string &why);

// The board's clock: the UTC date and the minutes since its midnight.
struct BoardTime {
  std::string date; // YYYY-MM-DD
  int minutesIntoDay = 0;
};

// Tests set SEAHAUL_NOW=YYYY-MM-DDTHH:MM to stand for now, or SEAHAUL_DATE
// (as the game does) for noon of that day. False with `error` for a value
// that is no such time.
bool boardNow(BoardTime &now, std::string &error);

// The day before a date YYYY-MM-DD.
std::string dayBefore(const std::string &date);

// Empty when a round of the sea of `day` may go on the board at `now`:
// today's sea, and yesterday's for the first hour after midnight, so that a
// round finished at 23:59 still counts. Else the reason.
std::string closedDayReason(const std::string &day, const BoardTime &now);

} // namespace board
