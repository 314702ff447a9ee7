// The key script of a replay: which keys go down or up, and when the window
// closes, tick by tick.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class Action : std::uint8_t { Down, Up, Close };

// One effect on one key (a line naming three keys gives three events), or a
// close, in the order the script gives them.
struct Event {
  std::uint32_t tick;
  Action action;
  std::uint8_t scanCode; // 0 for Close
};

// The scan code of a key name or of a decimal scan code from 0 to 255;
// -1 for anything else.
int keyFromName(std::string_view name);

// Parses a whole script. On failure returns false with `error` set to one line
// (no newline) naming the script line and what is wrong with it; `events` then
// holds the events of the lines before it.
bool parseScript(std::string_view text, std::vector<Event> &events,
                 std::string &error);

// Applies the events in order and advances `next` past them, up to and
// including `tick`; the events before `next` must be done already.
void applyEventsUpTo(const std::vector<Event> &events, std::size_t &next,
                     std::uint32_t tick);

// A field quoted for an error message: printable ASCII as it is, every other
// byte as \xNN, cut after a few dozen bytes so the message stays one short
// line.
std::string quoteField(std::string_view field);

} // namespace sim
