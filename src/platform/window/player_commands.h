// The player's own commands: they belong to the player's machine, never to
// a tick. Each row of the table is one key or gamepad button and the command
// it gives; the window carries them out as they come (carry_out.h), and a key
// that gives one holds no game key, not even while the options screen takes
// it. No action of the game may be bound to their keys. A new key for a
// command is a row here.
//
// (The game's actions, which do reach a tick, are key_bindings.h's table.)
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <optional>
#include <span>

namespace platform::detail {

enum class PlayerCommand {
  Fullscreen,
  Mute,
  VolumeDown,
  VolumeUp,
  Pause,
  Options
};

struct PlayerCommandRow {
  PlayerCommand command;
  // SDL_SCANCODE_UNKNOWN for a row of a gamepad's button alone.
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
  // The key gives the command only with Alt held (Alt+Enter), and then
  // both Alt keys are the player's.
  bool withAlt = false;
  SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
};

std::span<const PlayerCommandRow> playerCommandRows();

// The command a key pressed with these modifiers (SDL's KMOD_ bits) gives.
std::optional<PlayerCommand> playerCommandOfKey(SDL_Scancode key,
                                                unsigned modifiers);
// The command a gamepad's button gives.
std::optional<PlayerCommand>
playerCommandOfButton(SDL_GameControllerButton button);

// A key of the table's, alone or as its Alt: never a game action's.
bool isPlayerKey(SDL_Scancode key);

} // namespace platform::detail
