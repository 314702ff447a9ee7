#include "platform/window/key_state.h"

#include "platform/window/key_bindings.h"
#include "platform/window/keys.h"

#include <SDL.h>

namespace platform::detail {

namespace {

bool keyboardHolds(const Uint8 *state, const KeyBindings *bindings, int dik) {
  const SDL_Scancode scancode =
      bindings != nullptr ? bindings->physicalKeyOf(dik) : scancodeFromDik(dik);
  return scancode != SDL_SCANCODE_UNKNOWN && state[scancode] != 0;
}

} // namespace

void KeyState::pressed(int dik) {
  if (dik > 0 && dik < 256)
    latched_[static_cast<std::size_t>(dik)] = 1;
}

void KeyState::read(const KeyArray &held, std::uint8_t keys[256]) {
  const Uint8 *state = SDL_GetKeyboardState(nullptr);
  for (int k = 0; k < 256; ++k) {
    const auto index = static_cast<std::size_t>(k);
    keys[k] = keyboardHolds(state, bindings_, k) || held[index] != 0 ||
                      latched_[index] != 0
                  ? 1
                  : 0;
  }
  latched_ = {};
}

void KeyState::clear() { latched_ = {}; }

} // namespace platform::detail
