// Translation between SDL's keyboard scancodes and the DirectInput scan codes
// by which the game names its keys.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>

namespace platform::detail {

struct KeyRow {
  SDL_Scancode sdl;
  std::uint8_t gameKey;
};

// Every key the game can see; each SDL scancode and each game key code at most
// once.
std::span<const KeyRow> keyTable();

// 0 when the key has no game key code.
int gameKeyFromScancode(SDL_Scancode scancode);
// SDL_SCANCODE_UNKNOWN when no key has this code (or it is out of 0..255).
SDL_Scancode scancodeFromGameKey(int gameKey);

} // namespace platform::detail
