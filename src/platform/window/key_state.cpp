#include "platform/window/key_state.h"

#include "platform/window/key_bindings.h"
#include "platform/window/keys.h"

#include <SDL.h>

namespace platform::detail {

namespace {

bool keyboardHolds(const Uint8 *state, const KeyBindings *bindings,
                   int gameKey) {
  const SDL_Scancode scancode = bindings != nullptr
                                    ? bindings->physicalKeyOf(gameKey)
                                    : scancodeFromGameKey(gameKey);
  return scancode != SDL_SCANCODE_UNKNOWN && state[scancode] != 0;
}

} // namespace

void KeyState::pressed(int gameKey) {
  if (gameKey > 0 && gameKey < kKeyCount)
    latched_[static_cast<std::size_t>(gameKey)] = 1;
}

void KeyState::read(const KeyArray &held, std::uint8_t keys[kKeyCount]) {
  const Uint8 *state = SDL_GetKeyboardState(nullptr);
  for (int k = 0; k < kKeyCount; ++k) {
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
