#include "platform/window/key_bindings.h"

#include "platform/api/key_codes.h"
#include "platform/os/settings_file.h"
#include "platform/window/keys.h"
#include "platform/window/player_commands.h"
#include "platform/window/touch_buttons.h"

#include <SDL.h>

#include <charconv>
#include <string_view>

namespace platform::detail {

namespace {

// A (the bottom face) both drops food in play and confirms in the menus.
// Confirm has no touch button: a tap on the picture chooses. On the options
// screen B backs out, as a gamepad's right face does in menus.
constexpr int button(TouchButton b) { return static_cast<int>(b); }

// clang-format off
constexpr ActionRow kActionRows[kActions] = {
    // name     label      game key   usual key             gamepad buttons                                         on the options screen  touch button
    {"left",    "Left",    KeyLeft,   SDL_SCANCODE_LEFT,    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1},                  SDL_SCANCODE_LEFT,     button(TouchButton::Left)},
    {"right",   "Right",   KeyRight,  SDL_SCANCODE_RIGHT,   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1},                 SDL_SCANCODE_RIGHT,    button(TouchButton::Right)},
    {"food",    "Food",    KeyW,      SDL_SCANCODE_W,       {SDL_CONTROLLER_BUTTON_A, -1},                          SDL_SCANCODE_UNKNOWN,  button(TouchButton::Food)},
    {"net",     "Net",     KeyQ,      SDL_SCANCODE_Q,       {SDL_CONTROLLER_BUTTON_B, -1},                          SDL_SCANCODE_ESCAPE,   button(TouchButton::Net)},
    {"confirm", "Confirm", KeyZ,      SDL_SCANCODE_Z,       {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START}, SDL_SCANCODE_Z,        -1},
    {"back",    "Back",    KeyEscape, SDL_SCANCODE_ESCAPE,  {SDL_CONTROLLER_BUTTON_BACK, -1},                       SDL_SCANCODE_ESCAPE,   button(TouchButton::Back)},
};
// clang-format on

// A key stored by its number: "Scancode 100".
constexpr std::string_view kScancodePrefix = "Scancode ";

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
  // The game's keys that no action stands for (the menu's Up and Down, and
  // O, P, G) stay where they are.
  const int gameKey = gameKeyFromScancode(key);
  for (const KeyName &name : kKeyNames)
    if (name.key == gameKey)
      return actionOfGameKey(gameKey) < 0;
  return false;
}

KeyBindings::KeyBindings() {
  for (std::size_t a = 0; a < kActions; ++a)
    bound_[a] = kActionRows[a].usual;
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

std::string keyFileName(SDL_Scancode key) {
  const std::string name = SDL_GetScancodeName(key);
  if (!name.empty() && SettingsFile::readsBack(name) &&
      SDL_GetScancodeFromName(name.c_str()) == key)
    return name;
  // SDL names some keys not at all (the ISO key beside the left Shift, the
  // Japanese ones) or as a comment would start ("Keypad #"): those go by
  // their number.
  return std::string(kScancodePrefix) + std::to_string(static_cast<int>(key));
}

SDL_Scancode keyFromFileName(const std::string &name) {
  if (name.compare(0, kScancodePrefix.size(), kScancodePrefix) == 0) {
    const std::string number = name.substr(kScancodePrefix.size());
    int code = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), code);
    return error == std::errc{} && end == number.data() + number.size() &&
                   !number.empty() && code > SDL_SCANCODE_UNKNOWN &&
                   code < SDL_NUM_SCANCODES
               ? static_cast<SDL_Scancode>(code)
               : SDL_SCANCODE_UNKNOWN;
  }
  return name.empty() ? SDL_SCANCODE_UNKNOWN
                      : SDL_GetScancodeFromName(name.c_str());
}

std::string keyLayoutName(SDL_Scancode key) {
  const char *name = SDL_GetKeyName(SDL_GetKeyFromScancode(key));
  return name != nullptr && name[0] != '\0' ? name : keyFileName(key);
}

} // namespace platform::detail
