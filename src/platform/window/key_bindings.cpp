#include "platform/window/key_bindings.h"

#include "platform/api/key_codes.h"
#include "platform/window/keys.h"
#include "platform/window/player_commands.h"

#include <SDL.h>

namespace platform::detail {

namespace {

constexpr ActionRow kActionRows[kActions] = {
    {"left", KeyLeft, SDL_SCANCODE_LEFT},
    {"right", KeyRight, SDL_SCANCODE_RIGHT},
    {"food", KeyW, SDL_SCANCODE_W},
    {"net", KeyQ, SDL_SCANCODE_Q},
    {"confirm", KeyZ, SDL_SCANCODE_Z},
    {"back", KeyEscape, SDL_SCANCODE_ESCAPE},
};

// The game's keys that stay where they are: the menu's Up and Down, and the
// debug keys.
constexpr SDL_Scancode kFixedGameKeys[] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN,
                                           SDL_SCANCODE_O, SDL_SCANCODE_P,
                                           SDL_SCANCODE_G};

int actionOfGameKey(int gameKey) {
  for (std::size_t a = 0; a < kActions; ++a)
    if (kActionRows[a].gameKey == gameKey)
      return static_cast<int>(a);
  return -1;
}

} // namespace

const ActionRow &actionRow(Action action) {
  return kActionRows[static_cast<std::size_t>(action)];
}

bool isReservedKey(SDL_Scancode key) {
  if (isPlayerKey(key))
    return true;
  for (const SDL_Scancode reserved : kFixedGameKeys)
    if (key == reserved)
      return true;
  return false;
}

KeyBindings::Refusal KeyBindings::refusalOf(Action action, SDL_Scancode key) {
  if (key <= SDL_SCANCODE_UNKNOWN || key >= SDL_NUM_SCANCODES)
    return Refusal::NoSuchKey;
  if (isReservedKey(key) ||
      (key == SDL_SCANCODE_ESCAPE && action != Action::Back))
    return Refusal::Reserved;
  return Refusal::None;
}

KeyBindings::Refusal KeyBindings::bind(Action action, SDL_Scancode key) {
  if (const Refusal refusal = refusalOf(action, key); refusal != Refusal::None)
    return refusal;
  for (std::size_t a = 0; a < kActions; ++a)
    if (a != static_cast<std::size_t>(action) && bound_[a] == key)
      return Refusal::Taken;
  bound_[static_cast<std::size_t>(action)] = key;
  return Refusal::None;
}

int KeyBindings::gameKeyOf(SDL_Scancode key) const {
  if (key == SDL_SCANCODE_UNKNOWN)
    return 0;
  for (std::size_t a = 0; a < kActions; ++a)
    if (bound_[a] == key)
      return kActionRows[a].gameKey;
  // A key whose action moved elsewhere stands for nothing now.
  const int gameKey = gameKeyFromScancode(key);
  return actionOfGameKey(gameKey) >= 0 ? 0 : gameKey;
}

SDL_Scancode KeyBindings::physicalKeyOf(int gameKey) const {
  const int action = actionOfGameKey(gameKey);
  if (action >= 0)
    return bound_[static_cast<std::size_t>(action)];
  const SDL_Scancode key = scancodeFromGameKey(gameKey);
  for (const SDL_Scancode taken : bound_)
    if (taken == key)
      return SDL_SCANCODE_UNKNOWN;
  return key;
}

std::string keyFileName(SDL_Scancode key) { return SDL_GetScancodeName(key); }

SDL_Scancode keyFromFileName(const std::string &name) {
  return name.empty() ? SDL_SCANCODE_UNKNOWN
                      : SDL_GetScancodeFromName(name.c_str());
}

std::string keyLayoutName(SDL_Scancode key) {
  const char *name = SDL_GetKeyName(SDL_GetKeyFromScancode(key));
  return name != nullptr && name[0] != '\0' ? name : keyFileName(key);
}

} // namespace platform::detail
