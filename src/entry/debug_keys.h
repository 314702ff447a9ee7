// The debug keys the game always had (G, P, O; HACKING.md, "Kept on
// purpose") keep a round off every board: the game says so before it
// offers a round, and the board refuses one, in the same words.
#pragma once

#include "replay/script.h"

#include <string>
#include <vector>

namespace entry {

// Empty when no debug key goes down in the recording, else the reason it is
// no board round, naming the first ("the round used the debug key P, so it
// is no board round").
std::string debugKeyRefusal(const std::vector<replay::Event> &events);

} // namespace entry
