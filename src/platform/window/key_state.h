// What the game sees of its keys in the window backend, from one place: the
// keyboard, the gamepads and the touch controls (whose buttons stand in for
// keys) and the tap latch.
// The frame loop reads it once a tick; the direct key query answers from that
// reading (in window.cpp).
#pragma once

#include "platform/api/key_codes.h"

#include <array>
#include <cstdint>

namespace platform::detail {

class KeyBindings;

using KeyArray = std::array<std::uint8_t, kKeyCount>;

class KeyState {
public:
  // A real press of a key (by DirectInput code), from any device; codes out
  // of 0..255 and 0 are ignored.
  void pressed(int gameKey);
  // The tick's reading: held on the keyboard, or in `held` (by a gamepad or
  // a finger), or pressed since the last reading, so a tap shorter than a
  // tick is down for one whole tick.
  void read(const KeyArray &held, std::uint8_t keys[kKeyCount]);
  void clear();
  // The player's keys for the game's actions (not owned); null for the
  // usual ones.
  void useBindings(const KeyBindings *bindings) { bindings_ = bindings; }

private:
  KeyArray latched_{};
  const KeyBindings *bindings_ = nullptr;
};

} // namespace platform::detail
