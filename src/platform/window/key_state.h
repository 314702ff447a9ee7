// What the game sees of its keys in the window backend, from one place: the
// keyboard, whose keys become game keys as their events arrive; the gamepads
// and the touch controls, whose buttons stand in for keys; and the tap latch.
// Everything in it is a game key: the tick's reading (tick_keys.h) takes it
// as it is, and the direct key query answers from that reading (window.cpp).
#pragma once

#include "platform/api/key_codes.h"

#include <SDL_scancode.h>

#include <array>
#include <cstdint>

namespace platform::detail {

class KeyBindings;

using KeyArray = std::array<std::uint8_t, kKeyCount>;

class KeyState {
public:
  // A key of the keyboard went down for the game: from now until it goes up
  // it holds the game key it stands for, and the press is latched.
  void keyPressed(SDL_Scancode key);
  // A key went down that the options screen took: held as keyPressed holds
  // it, in case it is still down once the screen has closed, but no press.
  void keyHeld(SDL_Scancode key);
  void keyReleased(SDL_Scancode key);
  // A real press of a game key (by DirectInput code) from a gamepad or a
  // finger; codes out of 1..255 are ignored.
  void pressed(int gameKey);
  // The tick's reading: held on the keyboard, or in `held` (by a gamepad or
  // a finger), or pressed since the last reading, so a tap shorter than a
  // tick is down for one whole tick.
  void read(const KeyArray &held, std::uint8_t keys[kKeyCount]);
  // Forgets the presses latched; the keys held stay held.
  void clear() { latched_ = {}; }
  // The player's keys for the game's actions (not owned); null for the
  // usual ones. Given again after they change, so that a key held across
  // the change stands for its new game key, as it would if pressed now.
  void useBindings(const KeyBindings *bindings);

private:
  // Takes a key that is down as the game key it stands for now.
  void translate(SDL_Scancode key);

  // The game key each key of the keyboard holds while down (0 while up, or
  // when it stands for none), and whether it is down at all.
  std::array<std::uint8_t, SDL_NUM_SCANCODES> holds_{};
  std::array<bool, SDL_NUM_SCANCODES> down_{};
  // How many keys of the keyboard hold each game key.
  std::array<std::uint8_t, kKeyCount> holders_{};
  KeyArray latched_{};
  const KeyBindings *bindings_ = nullptr;
};

} // namespace platform::detail
