// The two ways the player holds the game with something over the picture:
// the pause, with its line, and the options screen (F1, or the touch
// controls' gear), with its panel. While either shows no tick runs; the
// options screen takes every key, button, click and tap, and the key that
// closed it holds the game on until it is let go.
#pragma once

#include "platform/window/session.h"

#include <SDL.h>

namespace platform::detail {

void togglePause(Session &s);

void openOptions(Session &s);
// While the options screen shows: a key, a gamepad's button, a click of
// the mouse, a finger.
void optionsKey(Session &s, SDL_Scancode key);
void optionsButton(Session &s, Uint8 button);
void optionsClick(Session &s, const SDL_MouseButtonEvent &event);
void optionsFinger(Session &s, const SDL_TouchFingerEvent &event);
// The page's gear, pressed between frames: what the window's own gear does.
void takePageGear(Session &s);

// The key of the options screen that a gamepad's button stands for there,
// SDL_SCANCODE_UNKNOWN for none.
SDL_Scancode optionsKeyOfButton(Uint8 button);

} // namespace platform::detail
