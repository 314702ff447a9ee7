// The tick's reading of the keys: the game keys the key state holds, with a
// recording played in their place or made from them. The direct key query
// answers from the same reading (window.cpp), so that within a tick the game
// sees one state of the keys, the one a recording holds.
#pragma once

#include "platform/window/session.h"

#include <cstdint>

namespace platform::detail {

// The keys of the next tick into `keys`: what the devices hold, or the
// recording's, and the recording made of them.
void readTickKeys(Session &s, std::uint8_t keys[]);

} // namespace platform::detail
