// Where the window's events go: the player's own commands (player_commands.h)
// act at once; keys, buttons and fingers of the game go into the key state
// as its keys; the window's own events hold the game (minimised, unfocused)
// or have it drawn again. Then the hold: while anything holds the game
// still, the events are waited for here. And the tick's reading of the
// keys, with a recording played in their place or made from them.
#pragma once

#include "platform/window/session.h"

#include <SDL.h>

#include <cstdint>

namespace platform::detail {

void handleEvent(Session &s, const SDL_Event &event);

// Every waiting event, then, while the game is held, every event until it
// is no more; true once the window closed.
bool takeEvents(Session &s);

// The keys of the next tick into `keys`: what the devices hold, or the
// recording's, and the recording made of them.
void readTickKeys(Session &s, std::uint8_t keys[]);

} // namespace platform::detail
