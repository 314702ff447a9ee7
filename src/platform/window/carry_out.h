// What each of the player's own commands does in the running window: the
// fullscreen, the sound's volumes and mute, the pause and the options
// screen. The keys and buttons that give them are player_commands.h's table.
#pragma once

#include "platform/window/player_commands.h"
#include "platform/window/session.h"

namespace platform::detail {

void carryOut(Session &s, PlayerCommand command);

} // namespace platform::detail
