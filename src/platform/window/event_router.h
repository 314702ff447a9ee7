// Where each of the window's events goes: a key that gives one of the
// player's own commands (player_commands.h) carries it out at once; the
// game's keys, buttons and fingers go into the key state as the game keys
// they stand for; while the options screen shows, they are its own; the
// window's own events hold the game (minimised, unfocused) or have it drawn
// again.
#pragma once

#include "platform/window/session.h"

#include <SDL.h>

namespace platform::detail {

void handleEvent(Session &s, const SDL_Event &event);

} // namespace platform::detail
