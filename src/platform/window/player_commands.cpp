/*
 * Answers from one constant table which command a key or gamepad button gives, and which keys the
 * game's own actions may not have. Both command lookups take the first row that matches. They turn
 * away SDL's "none" values before the walk, because rows use those values for the half they leave
 * out.
 */
#include "platform/window/player_commands.h"

#include <SDL_keyboard.h>

namespace platform::detail {

namespace {

using enum PlayerCommand;

constexpr PlayerCommandRow kPlayerCommandRows[] = {
    {Fullscreen, SDL_SCANCODE_F11},
    {Fullscreen, SDL_SCANCODE_RETURN, true},
    {Fullscreen, SDL_SCANCODE_KP_ENTER, true},
    {Options, SDL_SCANCODE_F1},
    {Mute, SDL_SCANCODE_M},
    {VolumeDown, SDL_SCANCODE_MINUS},
    {VolumeDown, SDL_SCANCODE_KP_MINUS},
    {VolumeUp, SDL_SCANCODE_EQUALS},
    {VolumeUp, SDL_SCANCODE_KP_PLUS},
    {Pause, SDL_SCANCODE_PAUSE},
    {Pause, SDL_SCANCODE_UNKNOWN, false, SDL_CONTROLLER_BUTTON_GUIDE},
};

} // namespace

std::span<const PlayerCommandRow> playerCommandRows() {
  return kPlayerCommandRows;
}

std::optional<PlayerCommand> playerCommandOfKey(SDL_Scancode key,
                                                unsigned modifiers) {
  // The guide button's row has this value as its key, so without the check an unknown key would
  // give Pause.
  if (key == SDL_SCANCODE_UNKNOWN)
    return std::nullopt;
  // Modifiers count only for withAlt rows: plain Enter gives nothing, while Alt+M still gives
  // Mute.
  for (const PlayerCommandRow &row : kPlayerCommandRows)
    if (row.key == key && (!row.withAlt || (modifiers & KMOD_ALT) != 0))
      return row.command;
  return std::nullopt;
}

std::optional<PlayerCommand>
playerCommandOfButton(SDL_GameControllerButton button) {
  // Rows for keys alone hold this value, so an invalid button would otherwise match the first row,
  // Fullscreen.
  if (button == SDL_CONTROLLER_BUTTON_INVALID)
    return std::nullopt;
  for (const PlayerCommandRow &row : kPlayerCommandRows)
    if (row.button == button)
      return row.command;
  return std::nullopt;
}

bool isPlayerKey(SDL_Scancode key) {
  if (key == SDL_SCANCODE_UNKNOWN)
    return false;
  for (const PlayerCommandRow &row : kPlayerCommandRows) {
    if (row.key == key && !row.withAlt)
      return true;
    // Alt+Enter gives the command; Enter alone would be taken for it half
    // the time, so Alt is kept rather than Enter.
    if (row.withAlt && (key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT))
      return true;
  }
  return false;
}

} // namespace platform::detail
