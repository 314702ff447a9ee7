// What an entry must be besides its round and its name (entry/): a day
// whose board is open.
#pragma once

#include <string>

namespace board {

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
