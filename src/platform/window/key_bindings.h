// Which physical key stands for each of the game's actions. A key the player
// chose enters the key state as the game key of its action, so a tick, a
// trace and a recording see the game's keys and never the player's layout.
#pragma once

// Only the scan codes: the program's start includes this, and SDL.h would
// rename its main on Windows.
#include <SDL_scancode.h>

#include <array>
#include <cstddef>
#include <string>

namespace platform::detail {

enum class Action : std::size_t { Left, Right, Food, Net, Confirm, Back };
inline constexpr std::size_t kActions = 6;

// The one table of the actions a player may give a key of their own: a new
// one is a row here (and its value in Action).
struct ActionRow {
  const char *name;   // in the settings file
  const char *label;  // on the options screen
  int gameKey;        // the game key it presses
  SDL_Scancode usual; // its key until the player chooses another
  // The gamepad buttons that press it (SDL_GameControllerButton), -1 for
  // none.
  int padButtons[2];
  // What those buttons do on the options screen, as the key there that
  // does it (the arrows, Z or Escape), SDL_SCANCODE_UNKNOWN for nothing.
  SDL_Scancode onOptions;
  // The touch button that presses it (a TouchButton, touch_buttons.h), -1
  // for none.
  int touchButton;
};
const ActionRow &actionRow(Action action);

class KeyBindings {
public:
  enum class Refusal { None, NoSuchKey, Reserved, Taken };

  // Whether `key` could ever be `action`'s: NoSuchKey, Reserved or None.
  static Refusal refusalOf(Action action, SDL_Scancode key);
  // Binds `action` to `key`; nothing changes unless None.
  Refusal bind(Action action, SDL_Scancode key);
  // Leaves `action` with no key, until bound again.
  void unbind(Action action) {
    bound_[static_cast<std::size_t>(action)] = SDL_SCANCODE_UNKNOWN;
  }
  SDL_Scancode boundTo(Action action) const {
    return bound_[static_cast<std::size_t>(action)];
  }

  // The game key a physical key stands for, 0 for none.
  int gameKeyOf(SDL_Scancode key) const;

  // Each action on its usual key.
  KeyBindings();

private:
  std::array<SDL_Scancode, kActions> bound_{};
};

// Keys no action may take: the player's own (player_commands.h's table)
// and the game's keys that cannot be moved: every key of key_codes.h that
// no row of the actions' table presses (today the menu's Up and Down, and
// O, P, G). Escape is only ever Back.
bool isReservedKey(SDL_Scancode key);

// The key's name in the settings file (SDL's name of the physical key, or
// "Scancode N" for a key whose name would not read back) and back;
// SDL_SCANCODE_UNKNOWN for a name of no key.
std::string keyFileName(SDL_Scancode key);
SDL_Scancode keyFromFileName(const std::string &name);
// The name the player's layout gives the key, for showing.
std::string keyLayoutName(SDL_Scancode key);

} // namespace platform::detail
