// The key script of a replay: which keys go down or up, and when the window
// closes, tick by tick.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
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

// The last tick a script may name: a day of play at 30 ticks a second. A
// round lasts 2700 ticks; a longer tick is a damaged or hostile file, and
// keeping ticks this small keeps every sum with them far from wrapping.
inline constexpr std::uint32_t kMostTick = 30u * 60u * 60u * 24u;

// Far more than any script needs; an endless input ends here.
inline constexpr std::size_t kMostScriptBytes = std::size_t{64} << 20;

// Parses a whole script. On failure returns false with `error` set to one line
// (no newline) naming the script line and what is wrong with it; `events` then
// holds the events of the lines before it.
bool parseScript(std::string_view text, std::vector<Event> &events,
                 ScriptHeader &header, std::string &error);
// The same, for callers that have no use for the header.
bool parseScript(std::string_view text, std::vector<Event> &events,
                 std::string &error);

// Reads and parses a script from `in` a line at a time, handing each event to
// `each` as it comes, so that memory never holds the whole text. `name` (as
// it should appear in a message) names the input in errors. False with
// `error` set for an input that cannot be read, one longer than
// kMostScriptBytes, or a bad line.
bool readScript(std::FILE *in, std::string_view name, ScriptHeader &header,
                std::string &error,
                const std::function<void(const Event &)> &each);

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
