/*
 * Scans a recording in order and words the refusal from the first press of P, O or G.
 */
#include "entry/debug_keys.h"

#include "platform/api/key_codes.h"

namespace entry {

namespace {

const char *debugKeyName(std::uint8_t code) {
  switch (code) {
  case platform::KeyP:
    return "P";
  case platform::KeyO:
    return "O";
  case platform::KeyG:
    return "G";
  default:
    return nullptr;
  }
}

} // namespace

std::string debugKeyRefusal(const std::vector<replay::Event> &events) {
  for (const replay::Event &e : events) {
    // An event with another action is skipped, even when it carries a debug key's code.
    if (e.action != replay::Action::Down)
      continue;
    if (const char *key = debugKeyName(e.scanCode))
      return std::string("the round used the debug key ") + key +
             ", so it is no board round";
  }
  return {};
}

} // namespace entry
