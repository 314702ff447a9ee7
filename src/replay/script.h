// The key script of a replay: which keys go down or up, and when the window
// closes, tick by tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

enum class Action : std::uint8_t { Down, Up, Close };

// One effect on one key (a line naming three keys gives three events), or a
// close, in the order the script gives them.
struct Event {
  std::uint32_t tick;
  Action action;
  std::uint8_t scanCode; // 0 for Close

  bool operator==(const Event &) const = default;
};

// The scan code of a key name or of a decimal scan code from 0 to 255;
// -1 for anything else.
int keyFromName(std::string_view name);

// What a recording says about the game it was made from: the seed it ran
// with and the best score it found in "HiScore.dat" at start.
struct ScriptHeader {
  std::optional<std::uint32_t> seed;
  std::optional<std::int32_t> best;

  bool operator==(const ScriptHeader &) const = default;
};

// Parses a whole script. On failure returns false with `error` set to one line
// (no newline) naming the script line and what is wrong with it; `events` then
// holds the events of the lines before it.
bool parseScript(std::string_view text, std::vector<Event> &events,
                 ScriptHeader &header, std::string &error);
// The same, for callers that have no use for the header.
bool parseScript(std::string_view text, std::vector<Event> &events,
                 std::string &error);

// A whole decimal number from 0 to `max`: digits only, no sign, no spaces.
bool parseDecimal(std::string_view text, std::uint64_t max,
                  std::uint64_t &value);

// A whole decimal number from -2147483648 to 2147483647: an optional minus,
// then digits only.
bool parseSigned32(std::string_view text, std::int32_t &value);

// Text quoted for an error message: printable ASCII as it is, every other
// byte as \xNN, cut after `shown` bytes, so the message stays one line.
std::string quoteField(std::string_view field, std::size_t shown = 40);

} // namespace replay
