/*
 * Turns key events into the array of keys a tick reads. Each physical key remembers in holds_ the
 * game key it took, while holders_ counts the physical keys on each game key, so letting go of one
 * of two leaves a shared game key down. read() merges those counts with the caller's keys and the
 * latch, then empties the latch.
 */
#include "platform/window/key_state.h"

#include "platform/window/key_bindings.h"
#include "platform/window/keys.h"

namespace platform::detail {

namespace {

bool isScancode(SDL_Scancode key) {
  return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES;
}

} // namespace

void KeyState::translate(SDL_Scancode key) {
  const int gameKey = bindings_ != nullptr ? bindings_->gameKeyOf(key)
                                           : gameKeyFromScancode(key);
  holds_[key] = static_cast<std::uint8_t>(gameKey);
  if (gameKey != 0)
    ++holders_[static_cast<std::size_t>(gameKey)];
}

void KeyState::keyHeld(SDL_Scancode key) {
  // A repeated down event must not raise the count again, or one release would leave the game key
  // held.
  if (!isScancode(key) || down_[key])
    return;
  down_[key] = true;
  translate(key);
}

void KeyState::keyPressed(SDL_Scancode key) {
  keyHeld(key);
  if (isScancode(key))
    pressed(holds_[key]);
}

void KeyState::keyReleased(SDL_Scancode key) {
  if (!isScancode(key) || !down_[key])
    return;
  down_[key] = false;
  if (holds_[key] != 0)
    --holders_[holds_[key]];
  holds_[key] = 0;
}

void KeyState::pressed(int gameKey) {
  if (gameKey > 0 && gameKey < kKeyCount)
    latched_[static_cast<std::size_t>(gameKey)] = 1;
}

void KeyState::read(const KeyArray &held, std::uint8_t keys[kKeyCount]) {
  for (std::size_t k = 0; k < held.size(); ++k)
    keys[k] = holders_[k] != 0 || held[k] != 0 || latched_[k] != 0 ? 1 : 0;
  latched_ = {};
}

void KeyState::useBindings(const KeyBindings *bindings) {
  bindings_ = bindings;
  // The counts start from zero because translate() counts every key still down anew.
  holders_ = {};
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key)
    if (down_[static_cast<std::size_t>(key)])
      translate(static_cast<SDL_Scancode>(key));
}

} // namespace platform::detail
