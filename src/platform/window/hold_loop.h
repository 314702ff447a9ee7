// The window's events taken between two ticks, and the hold: while anything
// holds the game still (minimised, unfocused, paused, the options screen,
// the key that closed it still down), the events are waited for here and no
// tick runs.
#pragma once

#include "platform/window/session.h"

namespace platform::detail {

// Every waiting event, then, while the game is held, every event until it
// is no more; true once the window closed.
bool takeEvents(Session &s);

} // namespace platform::detail
