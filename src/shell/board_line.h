// What the game can tell a player about putting a recorded round of the
// sea of the day on a board, without ever opening the network itself: for
// the desktop game, the command line that sends the recording (HACKING.md,
// "The board on the page and the desktop"). The debug keys that keep a
// round off every board are entry/debug_keys.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where a board is looked for when the settings file names none: the one
// scripts/board.sh starts on the player's own machine.
inline constexpr const char *kLocalBoard = "http://127.0.0.1:8080";

// A text as one word for a POSIX shell: in single quotes, each single quote
// of its own closed, escaped and opened again.
std::string shellWord(std::string_view text);

// A text as a JSON string, quotes included: the quote, the backslash and
// every control character escaped; the rest (UTF-8 of any script) as it is.
std::string jsonString(std::string_view text);

// The curl line that posts a round to the board at `address` (its origin,
// with or without a trailing slash) as the board's API takes it.
std::string boardCommand(std::string_view address, std::string_view link,
                         std::string_view name, std::int32_t score);

// A recorded round of the sea of the day, as the game left it, and what the
// settings file keeps for the board.
struct BoardRound {
  std::string_view link; // the fragment after "#watch="
  std::int32_t score = 0;
  std::string_view address;             // where the board is
  std::optional<std::string_view> name; // "name" under [board], if kept
  std::string_view settingsPath;        // the settings file
  bool settingsFileExists = false;
};

// What the game prints for it on leaving: the line that puts it on the
// board under the kept name; or, when no name is kept or the board would
// refuse the one kept, how to keep one, and nothing to paste. A line posted
// as printed is on the board for good, so it never carries a stand-in.
std::string boardLineText(const BoardRound &round);
